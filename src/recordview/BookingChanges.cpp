/*
 * Changes a booking's date and time, and moves an inmate to another facility. ChangeBookDate
 * questions the officer and checks the rules, then hands the moment to ApplyBookingDate, which
 * stores it in one transaction. The transfer borrows the booking module's facility fields to tell
 * the registered cell assignment where to look, then puts them back. The registered functions sit
 * in one static that starts empty, so they are tested before each call. Both actions raise
 * failures again with the procedure's name added, so their callers must be ready to catch.
 */
#include "BookingChanges.h"
#include "RecordViewRights.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmTimeStampEntry.h"
#include "frmChangeJurisdiction.h"
#include "frmTvxInmRecView.h"
#include "platform/db/Formats.h"
#include "platform/ui/LookupDialog.h"
#include "platform/ui/MessageBox.h"

namespace {
// A static inside a function is built on first use, so registering doesn't depend on the order in
// which source files set up their globals.
TFacilityTransferLink &transferLink() {
    static TFacilityTransferLink link;
    return link;
}

QString messageOf(const std::exception &e) {
    return QString::fromUtf8(e.what());
}

// Only the text survives, not the exception's type: "Timeout" raised in ChangeBookDate arrives as
// a db::Error reading "Timeout / procedure: TfrmTvxInmRecView.ChangeBookDate".
[[noreturn]] void raiseFromHandler(const std::exception &e, const char *procedure) {
    throw db::Error(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxInmRecView.") +
                    QLatin1String(procedure));
}
} // namespace

// Replaces the whole link, so both functions have to be given in the same call.
void SetFacilityTransferLink(TFacilityTransferLink link) {
    transferLink() = std::move(link);
}

const TFacilityTransferLink &FacilityTransferLink() {
    return transferLink();
}

// Counted in the database at each call, so a facility added meanwhile is noticed.
int ConfiguredFacilityCount() {
    return dtmTarvex->dbJAIL->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGFACI")).toInt();
}

// Expects a valid moment; ChangeBookDate makes sure of that. The two count checks throw inside the
// transaction, which undoes the posted booking row along with the updates.
void ApplyBookingDate(const QDateTime &value) {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *b = t->tblTarvex;
    TKvxMSQuery *q = t->qryGeneric;
    const QString bookNo = t->xsTvxNO;
    try {
        db::inTransaction(*t->dbJAIL, [&] {
            if (!b->isEditing()) b->edit();
            b->fieldByName(QStringLiteral("BOOKTIMESTAMP"))->setValue(value);
            // A moment at 14:30 is stored three ways: whole, as its day at 00:00, and as 14:30 on
            // one fixed day. All three have to change together or the columns disagree.
            b->fieldByName(QStringLiteral("BOOKDATE"))->setValue(QDateTime(value.date(), QTime(0, 0)));
            b->fieldByName(QStringLiteral("BOOKTIME"))
                ->setValue(QDateTime(QDate(1899, 12, 30), value.time()));
            b->post();
            q->close();
            const db::Params p{{QStringLiteral("newCheckInTime"), value},
                               {QStringLiteral("bookingNumber"), bookNo}};
            int n = t->dbJAIL->execute(
                QStringLiteral("Update [CHECKINOUT]\nSet [CheckInTime] = :newCheckInTime\n"
                               "Where [BookNo] = :bookingNumber\nAnd [CheckInReasonCode] = -1"),
                p);
            // No matching check-in and two of them are equally refused: the change is only good
            // when exactly one row moved.
            if (n != 1)
                throw db::Error(
                    QStringLiteral(
                        "Failed to update check in date for the booking record. [RowsAffected = %1]")
                        .arg(n));
            n = t->dbJAIL->execute(
                QStringLiteral(
                    "Update [JurisdictionHistory]\nSet [StartDate] = dbo.JustTheDate(:newCheckInTime),\n"
                    "[StartTime] = dbo.JustTheTime(:newCheckInTime)\nWhere [BookNo] = :bookingNumber\n"
                    "and dbo.fnkvx_DateTime(StartDate, StartTime) < :newCheckInTime"),
                p);
            // With a period that started at 09:00, a new time of 10:00 moves one row and a new
            // time of 08:00 moves none. Both are accepted; two rows or more undo everything.
            if (n > 1)
                throw db::Error(
                    QStringLiteral(
                        "Failed to update jurisdiction date for the booking record. [RowsAffected = %1]")
                        .arg(n));
            t->WriteTarvexTransLog(bookNo, t->xsTvxMNINO, QString(), QStringLiteral("Change Booking Number"),
                                   QStringLiteral("TARVEX"), etUpdate);
        });
    } catch (...) {
        // The dataset may still be in edit, or show posted values the database has rolled back, so
        // it is cancelled and read again. A failure in that is swallowed so that the last throw
        // raises the first error.
        try {
            if (b->isEditing()) b->cancel();
            b->refreshRecord();
        } catch (...) {
        }
        throw;
    }
}

void TfrmTvxInmRecView::actChangeJurisdictionExecute() {
    ShowChangeJurisdiction(this);
    UpdateActions();
}

// Each refusal returns before anything is written; without the right to edit the date it returns
// without a word.
void TfrmTvxInmRecView::ChangeBookDate() {
    TdtmTarvex *t = dtmTarvex;
    if (!IsFull(t->xsCanEditBookDate)) return;
    try {
        const QList<QVariantList> checks =
            t->dbJAIL->rows(QStringLiteral("SELECT CheckOutTime FROM CheckInOut WHERE BookNo = :BookNo"),
                            {{QStringLiteral("BookNo"), t->xsTvxNO}});
        // No row, or one row with no check-out time, passes. One row with a time, or two rows of
        // any kind, is refused.
        if (checks.size() > 1 || (checks.size() == 1 && !checks.first().value(0).isNull())) {
            ui::MessageBox::warning(
                QStringLiteral("System can't change the booking date for inmates with check outs."));
            return;
        }
        if (ui::MessageBox::ask(
                ui::BoxIcon::Information,
                QStringLiteral("Changing the Book Date/Time may affect sentencing information.\r\n\r\n"
                               "Are you sure you want to continue?"),
                {ui::Yes, ui::No}) != ui::Yes)
            return;
        QDateTime value;
        if (EnterTimeStamp(QStringLiteral("New Booking"), QStringLiteral("Change Book Date/Time"), value) !=
            ui::Ok)
            return;
        // Validity is tested first because an invalid moment can't be compared; it falls through
        // to the next message. A moment equal to now is allowed.
        if (value.isValid() && value > TdtmTarvex::Now()) {
            ui::MessageBox::warning(
                QStringLiteral("You entered ") +
                db::formatDateTime(db::displayFormats().shortDateFormat + QLatin1Char(' ') +
                                       db::displayFormats().longTimeFormat,
                                   value) +
                QStringLiteral("\r\nThe Booking date and time may not be set in the future."));
            return;
        }
        if (!value.isValid()) {
            ui::MessageBox::warning(QStringLiteral(
                "Date and time entered is invalid.\r\nThe Book date and time was not changed."));
            return;
        }
        // Zero or one record passes, in step with ApplyBookingDate, which accepts at most one
        // updated period.
        if (t->dbJAIL
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM JurisdictionHistory WHERE BookNo = :BookNo"),
                         {{QStringLiteral("BookNo"), t->xsTvxNO}})
                .toInt() > 1) {
            ui::MessageBox::warning(QStringLiteral(
                "System can't change the booking date for inmates with multiple Jurisdiction records."));
            return;
        }
        ApplyBookingDate(value);
    } catch (const std::exception &e) {
        raiseFromHandler(e, "ChangeBookDate");
    }
}

void TfrmTvxInmRecView::actTransferToFacilityExecute() {
    TdtmTarvex *t = dtmTarvex;
    const TFacilityTransferLink &link = FacilityTransferLink();
    if (ConfiguredFacilityCount() <= 1) {
        ui::MessageBox::information(
            QStringLiteral("This is the only Facility in the System. \r\n\r\nA transfer to "
                           "another Facility can't be done."));
        return;
    }
    const QString person = t->xsTvxMNINO;
    const QString keepFrom = QStringLiteral("KORVID = :KORVID");
    const db::Params personParam{{QStringLiteral("KORVID"), person}};
    const QString facilityId = t->xsFacilityID, facilityDesc = t->xsFacilityDesc;
    // Tells the handler whether the lock was obtained: if locking itself fails, it must not unlock
    // rows this call never held.
    bool locked = false;
    try {
        // Held while the officer chooses and assigns, until the keep-from rows have been updated.
        LockRecordsWhere(t->dbJAIL, QStringLiteral("TVXKPFROM"), keepFrom, nullptr, personParam);
        locked = true;
        ui::MessageBox::information(QStringLiteral(
            "Be aware that when the process of transferring an inmate to another facility is complete, "
            "this inmate's record will be closed and the main Booking window will appear.\r\n\r\n* This "
            "record will not be listed on the main window until you access the correct facility "
            "because it no longer belongs to the facility you are viewing."));
        db::DataSet *facilities = dtmJAILCFG->tblCFGFACI;
        if (!facilities->isActive()) facilities->open();
        ui::LookupDialog chooser(facilities, QStringLiteral("Select Your Facility"),
                                 {{QStringLiteral("FACILITYID"), QStringLiteral("Facility"), 10},
                                  {QStringLiteral("FACILITYDESC"), QStringLiteral("Description"), 45}},
                                 false, this);
        chooser.setObjectName(QStringLiteral("dlstTransferFacility"));
        bool moved = false;
        // Accepting the dialog over an empty facility table chooses nothing, so no field is read
        // from a missing row.
        if (chooser.exec() == QDialog::Accepted && !facilities->isEmpty()) {
            t->xsFacilityID = facilities->fieldByName(QStringLiteral("FACILITYID"))->asString().trimmed();
            t->xsFacilityDesc = facilities->fieldByName(QStringLiteral("FACILITYDESC"))->asString().trimmed();
            // Stays false when no assignment is registered or no cell was assigned; the steps
            // below then only restore and unlock.
            moved = link.AssignCellForTransfer && link.AssignCellForTransfer();
        }
        // Restored after a cancelled choice and a completed one alike, since the rest of the
        // program goes on in the officer's own facility.
        t->xsFacilityID = facilityId;
        t->xsFacilityDesc = facilityDesc;
        if (moved) {
            db::DataSet *b = booking();
            // Read again so that the facility and cell handed on are those stored by the
            // assignment, not the ones from before it.
            b->refreshRecord();
            if (link.UpdateKeepFromListInmateCell)
                link.UpdateKeepFromListInmateCell(person,
                                                  b->fieldByName(QStringLiteral("FACILITY"))->asString(),
                                                  b->fieldByName(QStringLiteral("CELLNO"))->asString());
        }
        UnlockRecordsWhere(t->dbJAIL, QStringLiteral("TVXKPFROM"), keepFrom, personParam);
        // The view closes only after a move; a cancelled transfer leaves the record open.
        if (moved) done(ui::Ok);
    } catch (const std::exception &e) {
        t->xsFacilityID = facilityId;
        t->xsFacilityDesc = facilityDesc;
        // An unlock that fails is swallowed, so the officer is told of the failure that started
        // it.
        if (locked) {
            try {
                UnlockRecordsWhere(t->dbJAIL, QStringLiteral("TVXKPFROM"), keepFrom, personParam);
            } catch (...) {
            }
        }
        raiseFromHandler(e, "acttransferToFacilityExecute");
    }
}
