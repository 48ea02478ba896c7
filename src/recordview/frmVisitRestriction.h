#pragma once
// Visit restrictions of a booking (TvxVisitRestrictionLog): the dialog of one restriction and the
// routines that add, change and cancel one, keeping the booking's ALLOWVISIT in step. A
// restriction and its booking flag are written in one transaction, with their audit row.
#include "foundation/forms/VtxThemeForm.h"
#include <QDateTime>

class QPlainTextEdit;
class QPushButton;
namespace db {
class DataSet;
}
namespace ui {
class DateTimeEdit;
}

class TfrmVisitRestriction : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmVisitRestriction(QWidget *owner = nullptr);

    ui::DateTimeEdit *dtpExpireDate = nullptr;
    QPlainTextEdit *memComment = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

protected:
    void done(int r) override;

private:
    void changed();
    QDateTime m_keptExpireDate;
};

// The routines answer true when a restriction was written. `booking` is the booking row (its
// ALLOWVISIT follows), `officerNo` the signed-in officer.
bool AddVisitRestriction(db::DataSet *booking, const QString &officerNo);
bool EditVisitRestriction();
bool CancelVisitRestriction(db::DataSet *booking, const QString &officerNo);

// The list's texts: the expiry as "mm/dd/yyyy" or "Indefinite", the status as a word.
void PrepareVisitRestrictionList(db::DataSet &list);
