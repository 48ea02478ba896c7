#pragma once
// Group visit scheduling: one date and time for visitors chosen across the facility's inmates.
// The inmate list is above; the visitors of the current inmate open below it, and the visitors
// marked there are kept in the selection while the officer moves from inmate to inmate.
#include "foundation/forms/VtxThemeForm.h"
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TKvxGridSorter;
namespace db {
class DataSet;
}
namespace ui {
class DateTimeEdit;
class LookupCombo;
} // namespace ui

class TfrmGroupScheduleVisitDateTime : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmGroupScheduleVisitDateTime(QWidget *owner = nullptr);
    ui::DateTimeEdit *dtpVisitDate = nullptr, *dtpVisitTime = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;
    QDateTime Chosen() const;

protected:
    void done(int r) override;
};

// The date and time of the visits; nothing after Cancel.
std::optional<QDateTime> AskGroupScheduleDateTime(QWidget *owner);

class TfrmGroupScheduleVisit : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmGroupScheduleVisit(QWidget *owner = nullptr);
    ~TfrmGroupScheduleVisit() override;

    QTableView *grdInmates = nullptr, *grdVisitors = nullptr;
    QLineEdit *edtLastName = nullptr, *edtFirstName = nullptr, *edtMiddleName = nullptr;
    ui::LookupCombo *cmbDormCode = nullptr;
    QPushButton *btnSearch = nullptr, *btnClearSearch = nullptr, *btnClearAll = nullptr,
                *btnScheduleVisit = nullptr, *btnClose = nullptr;
    QLabel *lblSelectedVisitors = nullptr;
    TKvxGridSorter *GridSorter = nullptr;

    QStringList FSelectedVisitorsList; // sorted TVXVISIT keys, no duplicates
    int FSelectedVisitorsCount = 0;

    // The inmate list of the facility (juveniles left out when `noJuveniles`).
    void OpenList(const QString &facility, bool noJuveniles);
    // The visitors of the current inmate, their marks taken from the selection.
    void ExpandVisitors();
    // The marks of the open visitors into the selection, and the visitors closed.
    void CollapseVisitors();
    void ClearAllClick();
    void SearchClick();
    void ClearSearchClick();
    void ScheduleVisitClick();
    // The duplicate check of the chosen moment: false stops the scheduling; the listed visitors
    // are dropped from the selection when the officer goes on without them.
    bool DuplicateCheck(const QDateTime &at);

private:
    void showCount();
    void marksChanged();
    bool m_updatingSelectedRecords = false;
    db::DataSet *m_dorms = nullptr;
    std::function<void(db::DataSet &)> m_savedBeforeScroll, m_savedAfterScroll;
};

// Opens the window on the facility of the booking module, modally, and frees it.
void ViewGroupScheduleVisit();
