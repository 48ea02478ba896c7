#pragma once
// The property record: where an inmate's belongings are stored, who took them in and when, who
// got them back, and the items themselves (in containers of the storage location, kept by the
// inmate, or cash in the inmate's account). Shown and edited inside the detail host (kind 1) on
// the booking module's current row of qryProperty, with its items in qryPropItems.
#include "PropertyItemCommon.h"
#include "recordview/IDetailFrameControl.h"
#include <QFrame>
#include <initializer_list>
#include <utility>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfraJailButton;
class TfraTvxGenericGrid;
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfraPropertyRec : public QFrame, public IDetailFrameControl {
    Q_OBJECT
public:
    explicit TfraPropertyRec(QWidget *owner);
    ~TfraPropertyRec() override;

    // IDetailFrameControl: in add mode the record starts editing; the host may always close.
    void OnContainerShow(bool inAddMode) override;
    bool OnContainerCloseQuery(int ContainerModalResult) override;
    void OnContainerSetup(QWidget *aParentForm) override;
    void OnContainerAfterHide() override;

    // Prepares the frame for the current record (a new one gets the default location).
    void InitializePropGUI();
    // Refuses a record without location or receiving officer (told); else saves it with its
    // storage place. False when refused.
    bool SaveProperty();
    // The item dialog's callback: reloads the items.
    void AfterItemAdded();
    // The enabling rules, run after every change.
    void UpdateActions();
    // The record as the item dialogs see it.
    TPropertyGroup PropertyGroup() const;
    // The items marked in the grid, or the current one when none is marked (bookmarks of
    // qryPropItems).
    QList<db::Bookmark> SelectedItems() const;

    QTabWidget *pgProperty = nullptr;
    QGroupBox *gbRecord = nullptr, *gbRelease = nullptr, *gbItems = nullptr, *gbComments = nullptr;
    ui::DateTimeEdit *dtpRecDate = nullptr, *dtpRecTime = nullptr, *dtpRetDate = nullptr,
                     *dtpRetTime = nullptr;
    ui::LookupCombo *cbLocation = nullptr, *cbRecOfficer = nullptr, *cbRetOfficer = nullptr;
    QLineEdit *edtRecOffNo = nullptr, *edtRetOffNo = nullptr, *edtReleasedTo = nullptr,
              *edtReleaseMNINo = nullptr;
    QCheckBox *chkReleaseAllItems = nullptr;
    QPushButton *btnReleaseToInmate = nullptr, *btnReleaseToRelative = nullptr;
    TfraTvxGenericGrid *fraItems = nullptr;
    QPushButton *btnViewItem = nullptr, *btnAddItems = nullptr, *btnDeleteItem = nullptr,
                *btnSelectAll = nullptr, *btnClearSelected = nullptr;
    QPlainTextEdit *memComments = nullptr;
    QPushButton *btnEditRecord = nullptr, *btnPrintPropertyReport = nullptr, *btnSaveSoFar = nullptr,
                *btnSaveAndExit = nullptr, *btnSpellCheck = nullptr;
    TfraJailButton *fraJailButton1 = nullptr;
    // The items grid's pop-up menu.
    QAction *actReleaseSelectedItem = nullptr, *actUnrelease = nullptr, *actSwapContainer = nullptr;
    // The "Release All Items" box and the whole-record releases it opens.
    QAction *actReleaseAllProperties = nullptr, *actReleaseToInmate = nullptr,
            *actReleaseToRelative = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void editRecord();
    void locationChosen();
    void officerChosen(ui::LookupCombo *combo, const char *numberField);
    void addItems();
    void viewItem();
    void deleteItems();
    void printReport();
    void releaseSelectedItems();
    void unreleaseItems();
    void releaseAllChanged(bool ticked);
    void releaseToInmate();
    void releaseToRelative();
    // Releases the record and all its items still in the jail to the person (number empty for a
    // typed name), frees their containers and writes the log row `note`, in one transaction.
    void releaseRecord(const QString &name, const QString &number, const QString &note);
    void swapContainer();
    // The return date, time and officer: open (white) while the record is being released.
    void setReturnFieldsOpen(bool open);
    // The complete record's receive date, time and officer are there.
    bool receiptComplete() const;
    // A whole-record release goes on: the record is complete (else `incomplete` is told), not yet
    // released, and the officer said Yes to `question`.
    bool confirmWholeRelease(const char *incomplete, const char *question) const;
    // The marked items (or the current one) as a release or a container switch sees them.
    QList<TItemForRelease> describeSelected(TItemForRelease (*describe)(db::DataSet &)) const;
    // The grid rows the item actions work on: the marked ones, else the current one.
    QList<int> selectedRows() const;
    // One of those rows has the flags wanted (field name, value).
    bool anySelectedItem(std::initializer_list<std::pair<const char *, bool>> flags) const;
    // "No rights to change this record." on a read-only booking or without the run level (told).
    bool refuseWithoutRights() const;
    QString inmateName() const;
    void spellCheck();
    void closeButton();
    bool editing() const;
    bool recordReleased() const;
    bool mayChangeItems(const QString &right) const;
    bool requireLocationAndOfficer();
    void fail(const std::exception &e, const char *procedure);
};

// Plugs the property record into the detail host (kind 1).
void RegisterPropertyFrame();
