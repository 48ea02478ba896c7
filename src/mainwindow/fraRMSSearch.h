#pragma once
// The search bar: search pages in a page control, one filter group per page, a hidden advanced
// page that lists the whole search as text, Search (F8), Save Search (F9) and Clear (F10), an
// advanced-search switch and the result count. Descendants build the pages and the filters.
#include "utFilter.h"
#include <QFrame>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

using TKvxSaveSearchEvent = std::function<void(const QString &ASearchState, const QString &ASearchSummary)>;
using TKvxSearchCompleteEvent = std::function<void(QObject *Sender)>;

class TfraRMSSearch : public QFrame {
    Q_OBJECT
public:
    explicit TfraRMSSearch(QWidget *AOwner = nullptr);
    ~TfraRMSSearch() override;

    QTabWidget *pcSearch = nullptr;
    QWidget *tsAdvancedSearch = nullptr;
    QPlainTextEdit *mmSummary = nullptr;
    QWidget *Panel2 = nullptr;
    QCheckBox *ckAdvancedSearchEnabled = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblResultCount = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClearAll = nullptr;
    QAction *actApply = nullptr;
    QAction *actSave = nullptr;
    QAction *actClearAll = nullptr;

    TFilterList *FilterList() const { return FFilterList.get(); }
    db::DataSet *DataSet() const { return FFilterList->DataSet; }
    void SetDataSet(db::DataSet *ds) { FFilterList->DataSet = ds; }
    TKvxSaveSearchEvent OnSaveSearch;
    TKvxSearchCompleteEvent OnSearchComplete;
    QString sSearchSummary;
    bool AdvancedSearchEnabled() const { return FAdvancedSearchEnabled; }
    // The search as text: page index, advanced flag, the filter list's state string.
    QString SearchString();
    // Puts the search of that text in place and runs it.
    void SetSearchString(const QString &Value);
    // Puts it in place without running it (false, the bar cleared, when the text is refused), for
    // the list that runs the search itself.
    bool LoadSearchString(const QString &Value);

    virtual void ExecuteSearch();
    virtual void BeforeSearch() {}
    virtual void DoSearchComplete();
    virtual void SetAdvancedSearchEnabled(bool Value);
    virtual void ClearSearchResults();
    void ClearAll();
    void FocusFirstSearchField();
    void UpdateResultCountDisplay(bool ShowWarning);
    void RefreshSummary();

    // Handlers bound by name.
    void actApplyExecute();
    void actClearAllExecute() { ClearAll(); }
    void actSaveExecute();
    void pcSearchChange();
    void ckAdvancedSearchEnabledClick();
    void EditExit() { FFilterList->UpdateAllFromControls(); }
    void CheckBoxClick();

protected:
    virtual void InitializeFilters(TFilterList *AFilterList) = 0;
    // Adds a search page before the advanced page; its index is its filter group.
    QWidget *AddSearchPage(const QString &objectName, const QString &caption);
    int SearchPageCount() const;
    // Binds the frame's handlers to the controls of the filters: edits read the controls when
    // left.
    void WireEdit(QWidget *edit);
    void WireCheckBox(QCheckBox *box, void (TfraRMSSearch::*handler)());
    // Enter in any control of the bar (buttons aside) searches; call once the controls exist.
    void WireEnterKey();
    // Tab goes from the pages' fields to the switch and the buttons; call once the pages exist.
    void WireTabOrder();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void DetachControls();

private:
    std::unique_ptr<TFilterList> FFilterList;
    bool FAdvancedSearchEnabled = false;
    bool FChangingPage = false;
};

// Length of the longest line of a text.
int MaxLineLength(const QString &text);
