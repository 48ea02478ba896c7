#pragma once
// The "Saved Searches" panel: the signed-in officer's named searches of this program. Saving
// stores the search bar's search string with its printable summary; opening one hands the string
// back to the owner, which loads it into the search bar and runs it.
#include <QAction>
#include <QFrame>
#include <QPointer>
#include <QSplitter>
#include <functional>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTimer;
class TKvxMSQuery;
namespace db {
class Connection;
}

class TKvxSavedSearch {
public:
    TKvxSavedSearch() = default;
    TKvxSavedSearch(const QString &AStateStr, const QString &ASummary); // a new unique key
    TKvxSavedSearch(const QString &AStateStr, const QString &AUniqueKey, const QString &ASummary);
    QString FStateStr, FSummary, FUniqueKey;
};
Q_DECLARE_METATYPE(TKvxSavedSearch)

class TfraSavedSearches : public QFrame {
    Q_OBJECT
public:
    explicit TfraSavedSearches(QWidget *AOwner = nullptr);
    ~TfraSavedSearches() override;

    QGroupBox *gbSavedSearches = nullptr;
    QListWidget *lvSavedSearches = nullptr;
    QMenu *pmSavedSearches = nullptr;
    QAction *miSavedSearchOpen = nullptr;
    QAction *miSavedSearchDelete = nullptr;
    QAction *miSavedSearchRename = nullptr;
    QAction *miRefreshSearches = nullptr;
    TKvxMSQuery *qrySavedSearches = nullptr;

    std::function<void(const QString &Value)> OnOpenSearch;

    QString ProgramName() const { return FProgramName; }
    void SetProgramName(const QString &v);
    QString PerNo() const { return FPerNo; }
    void SetPerNo(const QString &v);
    db::Connection *Connection() const;
    void SetConnection(db::Connection *c);
    void SetVisible(bool Value);
    bool IsPanelVisible() const { return FVisible; }
    void SetShowHideSavedSearchesMenuItem(QAction *item);
    void SetSavedSearchesSplitter(QSplitter *splitter) { FSavedSearchesSplitter = splitter; }
    bool UseWindowsFontsAndColors() const { return FUseWindowsFontsAndColors; }
    void SetUseWindowsFontsAndColors(bool Value);

    // The search bar's save event.
    void SaveSearch(const QString &ASearchState, const QString &ASearchSummary);
    void LoadSearchList();
    void RefreshSavedList();
    void OpenSelectedSearch();
    void ToggleVisible() { SetVisible(!FVisible); }
    void LoadPerNoFromLogin(QObject *sender = nullptr);

    // Handlers bound by name.
    void miSavedSearchOpenClick() { OpenSelectedSearch(); }
    void miSavedSearchDeleteClick();
    void miSavedSearchRenameClick();
    void miRefreshSearchesClick() { RefreshSavedList(); }
    void lvSavedSearchesEdited(QListWidgetItem *item);
    void FMakeVisibleTimerTimer();

private:
    void fill();
    bool locateKey(const QString &key);

    QPointer<QAction> FShowHideSavedSearchesMenuItem;
    QPointer<QSplitter> FSavedSearchesSplitter;
    QString FProgramName;
    QString FPerNo;
    bool FUseWindowsFontsAndColors = false;
    bool FVisible = true;
    bool FFilling = false;
    QTimer *FMakeVisibleTimer = nullptr;
};
