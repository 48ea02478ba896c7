/*
 * Adds, changes and cancels a booking's visit restriction, using a small dialog for the expiry
 * date and comment. The dialog works on the current row of a shared list dataset: its done()
 * copies the inputs into that row without posting it, and the calling routine then posts or
 * cancels. Writing goes through whole(), which puts the restriction, the booking's ALLOWVISIT
 * where it is set, and the audit row into one transaction. A failed write leaves the routines as
 * an exception, after an attempt to read the screen data again; false means that the request was
 * refused or cancelled before anything was written.
 */
#include "frmVisitRestriction.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kRestrictionTable = "TvxVisitRestrictionLog";

// The list that the dialog and the routines share. Its current row is the restriction being worked
// on, so that row must be in place before the dialog is built.
db::DataSet *restrictions() {
    return dtmTarvex->qryTvxVisitRestrictionLog;
}

// Used on the booking row as well as on restrictions.
QString restrictionText(db::DataSet *d, const char *field) {
    return d->fieldByName(QLatin1String(field))->asString();
}

// The restriction's audit row; a row that cannot be written undoes the change it records.
void logRestriction(db::DataSet *booking, const QString &key, const char *action, TkvxTransEventType event) {
    // A false answer has to become an exception here, because whole() undoes the earlier posts
    // only when the work throws.
    if (!dtmTarvex->WriteTarvexTransLog(restrictionText(booking, "BOOKNO"), restrictionText(booking, "KORVID"), key,
                                        QLatin1String(action), QLatin1String(kRestrictionTable), event))
        throw db::Error(QLatin1String(kTransLogErrorText));
}

// Sets the booking's ALLOWVISIT and posts the booking row (with whatever the officer has pending on
// it, as a save would).
void setAllowVisit(db::DataSet *booking, bool allowed) {
    if (!booking->isEditing()) booking->edit();
    booking->fieldByName(QStringLiteral("ALLOWVISIT"))->setValue(allowed);
    booking->post();
}

// Runs `work` in one transaction of the jail; after a failure the restriction list and the booking
// row are read again, so that nothing on the screen claims what was rolled back.
void whole(db::DataSet *booking, const std::function<void()> &work) {
    try {
        db::inTransaction(*dtmTarvex->dbJAIL, work);
    } catch (...) {
        db::DataSet *list = restrictions();
        // Pending edits are dropped before the re-read, since they hold values that the
        // transaction did not keep.
        if (list->isEditing()) list->cancel();
        if (booking->isEditing()) booking->cancel();
        // A second failure during the re-read is swallowed, so that the throw below still hands
        // the caller the first one, which tells why the write failed.
        try {
            ReopenKeepPosition(list);
            booking->refreshRecord();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

TfrmVisitRestriction::TfrmVisitRestriction(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmVisitRestriction"));
    setWindowTitle(QStringLiteral("Inmate Visitation Restriction"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Select Expire Date (Leave blank for an indefinite restriction period.)"), this));
    dtpExpireDate = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
    dtpExpireDate->setObjectName(QStringLiteral("dtpExpireDate"));
    dtpExpireDate->setCalendarPopup(true);
    layout->addWidget(dtpExpireDate);
    layout->addWidget(new QLabel(QStringLiteral("Comment"), this));
    memComment = new QPlainTextEdit(this);
    memComment->setObjectName(QStringLiteral("memComment"));
    layout->addWidget(memComment, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnSave->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 260);

    db::DataSet *r = restrictions();
    // Kept as the reference for changed(), which compares the picker with the date the row had
    // when the dialog opened.
    m_keptExpireDate = r->fieldByName(QStringLiteral("ExpireDate"))->asDateTime();
    dtpExpireDate->setValue(m_keptExpireDate);
    memComment->setPlainText(restrictionText(r, "Comment"));
    // Connected after the fields are filled, so that loading the row's own comment does not fire
    // textChanged and enable Save.
    connect(dtpExpireDate, &ui::DateTimeEdit::valueEdited, this, &TfrmVisitRestriction::changed);
    connect(memComment, &QPlainTextEdit::textChanged, this, [this] { btnSave->setEnabled(true); });
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    dtpExpireDate->setFocus();
}

// Enables Save once the date differs from the kept one and does not disable it again, as a changed
// comment may be what enabled it. Two blank dates count as the same, a blank and a date as
// different, and two dates are compared by day without their time.
void TfrmVisitRestriction::changed() {
    const QDateTime now = dtpExpireDate->value();
    const bool same = (now.isValid() == m_keptExpireDate.isValid()) &&
                      (!now.isValid() || now.date() == m_keptExpireDate.date());
    btnSave->setEnabled(!same || btnSave->isEnabled());
}

// Both accept() and reject() end here. On Accepted the inputs are checked and copied into the
// current row, which stays unposted for the caller. Returning before the base call keeps the
// dialog open with what was typed.
void TfrmVisitRestriction::done(int r) {
    if (r == QDialog::Accepted) {
        const QDateTime expire = dtpExpireDate->value();
        // Today itself is refused: on 10 March the earliest date that passes is 11 March. A blank
        // date skips the test and stands for an indefinite restriction.
        if (expire.isValid() && expire.date() <= TdtmTarvex::Now().date()) {
            ui::MessageBox::information(QStringLiteral("The expire date must fall after today's date."));
            return;
        }
        db::DataSet *d = restrictions();
        if (!d->isEditing()) d->edit();
        // The time is cut to 00:00, and a blank date is written as an empty value, which the list
        // shows as "Indefinite".
        d->fieldByName(QStringLiteral("ExpireDate"))
            ->setValue(expire.isValid() ? QVariant(QDateTime(expire.date(), QTime(0, 0))) : QVariant());
        d->fieldByName(QStringLiteral("Comment"))->setValue(memComment->toPlainText());
    }
    TVtxThemeForm::done(r);
}

namespace {

bool showDialog() {
    TfrmVisitRestriction dlg;
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

// Both refusals come before append(), so they leave no half-filled row behind. After that the
// dialog fills the new row, and cancelling it discards the row.
bool AddVisitRestriction(db::DataSet *booking, const QString &officerNo) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = restrictions();
    if (t->InmateVisitorsAreCurrentlyVisiting(t->xsTvxNO)) {
        ui::MessageBox::information(QStringLiteral(
            "The inmate has active visitors.  Visits cannot be restricted while an inmate has active visitors"));
        return false;
    }
    // An active restriction blocks a new one, whatever its expiry date says.
    for (list->first(); !list->eof(); list->next())
        if (list->fieldByName(QStringLiteral("Status"))->asInteger() == 0) {
            ui::MessageBox::information(QStringLiteral(
                "There is already an active restriction.  Only one restriction can be active at a time."));
            return false;
        }
    list->append();
    list->fieldByName(QStringLiteral("BookNo"))->setValue(restrictionText(booking, "BOOKNO"));
    // Status 0 marks the row active: the loop above looks for it, and CancelVisitRestriction
    // replaces it with 2.
    list->fieldByName(QStringLiteral("Status"))->setValue(0);
    list->fieldByName(QStringLiteral("EnteredOn"))->setValue(TdtmTarvex::Now());
    list->fieldByName(QStringLiteral("EnteredByPerNo"))->setValue(officerNo);
    if (!showDialog()) {
        list->cancel();
        return false;
    }
    // Read while the new row is still current: the audit row needs the key, and locate() uses it
    // to find the row again after the list is reopened.
    const QString key = restrictionText(list, "UNIQUEKEY");
    whole(booking, [&] {
        list->post();
        // A flag that is already off is left alone, so the booking row is posted here only when
        // visits were still allowed.
        if (booking->fieldByName(QStringLiteral("ALLOWVISIT"))->asBoolean()) setAllowVisit(booking, false);
        logRestriction(booking, key, "Add Visit Restriction", etAdd);
    });
    ReopenKeepPosition(list);
    list->locate(QStringLiteral("UNIQUEKEY"), key);
    return true;
}

// Works on the restriction the list stands on. ALLOWVISIT is not touched, as a new expiry date or
// comment leaves the status as it was; the booking row serves the audit entry and the re-read
// after a failure.
bool EditVisitRestriction() {
    db::DataSet *list = restrictions();
    if (!list->isActive() || list->isEmpty()) return false;
    list->edit();
    if (!showDialog()) {
        list->cancel();
        return false;
    }
    const QString key = restrictionText(list, "UNIQUEKEY");
    db::DataSet *booking = dtmTarvex->tblTarvex;
    whole(booking, [&] {
        list->post();
        logRestriction(booking, key, "Edit Visit Restriction", etUpdate);
    });
    ReopenKeepPosition(list);
    return true;
}

// The restriction is marked, not deleted: its row stays with status 2, the time and the officer
// who cancelled it.
bool CancelVisitRestriction(db::DataSet *booking, const QString &officerNo) {
    db::DataSet *list = restrictions();
    if (!list->isActive() || list->isEmpty()) return false;
    if (!ui::MessageBox::confirm(
            QStringLiteral("Are you sure you want to cancel the visitation restriction and allow visits?")))
        return false;
    const QString key = restrictionText(list, "UNIQUEKEY");
    whole(booking, [&] {
        // Editing starts after the confirmation and inside the transaction, so a "no" has nothing
        // to undo and a failure in these steps is cleaned up by whole().
        list->edit();
        list->fieldByName(QStringLiteral("Status"))->setValue(2);
        list->fieldByName(QStringLiteral("CancelOn"))->setValue(TdtmTarvex::Now());
        list->fieldByName(QStringLiteral("CancelByPerNo"))->setValue(officerNo);
        list->post();
        // Visits are allowed again, even where the flag was off for another reason.
        setAllowVisit(booking, true);
        logRestriction(booking, key, "Cancel Visit Restriction", etCancel);
    });
    ReopenKeepPosition(list);
    return true;
}

void PrepareVisitRestrictionList(db::DataSet &list) {
    // The display texts are attached on each open, when the fields can be looked up. A list that
    // lacks one of the two fields simply goes without that text.
    db::chainEvent(list.afterOpen, [](db::DataSet &d) {
        if (db::Field *f = d.findField(QStringLiteral("ExpireDateDisp")))
            f->onGetText = [](const db::Field &v) {
                return v.isNull() ? QStringLiteral("Indefinite")
                                  : db::formatDateTime(QStringLiteral("mm/dd/yyyy"), v.asDateTime());
            };
        if (db::Field *f = d.findField(QStringLiteral("StatusDisp")))
            f->onGetText = [](const db::Field &v) {
                // Any status other than 0 reads as "Canceled", including the 2 written by
                // CancelVisitRestriction.
                return v.asInteger() == 0 ? QStringLiteral("Active") : QStringLiteral("Canceled");
            };
    });
}
