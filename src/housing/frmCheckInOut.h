#pragma once
// The check-in/out log: one booking's stays (check-in to check-out) with their reasons, officers and
// days out, or those of every current booking. The log of one booking may delete a stay, but never
// the check-in of the booking's creation nor the check-out of its release.
#include "foundation/forms/VtxThemeForm.h"

class QPushButton;
class QTableView;
namespace db {
class DataSet;
}

class TfrmCheckInOut : public TVtxThemeForm {
    Q_OBJECT
public:
    TfrmCheckInOut(db::DataSet *log, bool allInmates, QWidget *owner = nullptr);

    QTableView *dgrCheckInOut = nullptr;
    QPushButton *btnDelete = nullptr, *btnClose = nullptr;

    bool CanDelete() const { return FCanDelete; }
    void SetCanDelete(bool v);
    // Deleting is on, a row is current and it is neither the booking's first check-in nor the
    // check-out of its release.
    bool DeleteAllowed() const;
    void btnDeleteClick();

    static void ViewCheckInOut(const QString &BookNo, bool InmateReleased, bool CanDelete);
    static void ViewCheckInOutAllInmates();

private:
    void updateDelete();
    db::DataSet *m_log;
    bool FCanDelete = false;
};
