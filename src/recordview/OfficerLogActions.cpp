// The Related Officer Log tab's View Record, and the consulate notification of the Info tab: an
// officer log entry tied to the booking.
#include "booking/OfficerLog.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxInmRecView.h"
#include "frmOfficerLogView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QPushButton>

namespace {

// Shows the officer log entry behind the selected cross-reference row, and writes a new entry when
// the consulate of the inmate's country has been dealt with. Viewing goes from the row's JAILOGNO
// to qryOfficerLog and then to a modal window. Notifying goes from the country row through a
// confirmation and a log code check to a country dialog, which calls back to store the number, the
// link row and the entry in one unit of work. Both roads share qryOfficerLog: viewing closes it,
// storing leaves it open. The build method has to run before the update method has any effect.
const char *const kNoConsulateCode = "The consulate notification cannot be recorded.  No log code has been marked "
                                     "for consulate notifications in Jail Configuration.";

} // namespace

void TfrmTvxInmRecView::buildOfficerLogActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    actViewOfficerLog = new QAction(QStringLiteral("View Record"), this);
    actViewOfficerLog->setObjectName(QStringLiteral("actViewOfficerLog"));
    connect(actViewOfficerLog, &QAction::triggered, this, &TfrmTvxInmRecView::actViewOfficerLogExecute);
    // The click goes through the action rather than straight to the handler, so disabling the
    // action would also stop the button.
    connect(f->btnViewOfficerLog, &QPushButton::clicked, actViewOfficerLog, &QAction::trigger);
    connect(f->btnConsulateNotification, &QPushButton::clicked, this, &TfrmTvxInmRecView::ConsulateNotification);
}

void TfrmTvxInmRecView::updateOfficerLogActions() {
    // The pointer is null until buildOfficerLogActions has run, and an update arriving earlier has
    // nothing to set.
    if (!actViewOfficerLog) return;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // View stays enabled even for an empty list; the handler answers that case with a message.
    f->btnViewOfficerLog->setEnabled(true);
    const TRecordEditRules r = EditRules();
    // The notification needs full access, a booking that is neither released, view-only nor new,
    // and a country code. The code is trimmed, so one made of blanks counts as none.
    f->btnConsulateNotification->setEnabled(IsFull(dtmTarvex->xsTvxAccessLevel) && !r.Modes.Released &&
                                            !r.Modes.ViewOnly && !r.Modes.NewBooking &&
                                            !CurrentRowText(booking(), "INSCOUNTRYCODE").trimmed().isEmpty());
}

// Looks up the entry by the selected row's number and keeps the query open while the modal window
// runs. An empty list and a number without an entry still end in a transaction log row, the first
// with an empty number.
void TfrmTvxInmRecView::actViewOfficerLogExecute() {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *list = t->qryJL_TVX_XRef;
    db::DataSet *log = t->qryOfficerLog;
    try {
        QString logNo;
        if (!list->isActive() || list->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
        } else {
            logNo = CurrentRowText(list, "JAILOGNO");
            // Closing first makes open() fetch the entry of the new number instead of keeping rows
            // from an earlier view.
            log->close();
            log->setParam(QStringLiteral("JailLogNo"), logNo);
            log->open();
            // A link row whose log entry is not found opens no window and shows no message.
            if (!log->isEmpty()) {
                // The booking counts as released when the module currently reads from the history
                // source.
                const bool released = t->xsJailDataSourceInUse == t->dtsJailHistory;
                TfrmOfficerLogView dlg(CurrentRowText(booking(), "BOOKNO"), released, parentWidget());
                dlg.exec();
            }
            log->close();
        }
        db::DataSet *b = booking();
        t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), logNo,
                               QStringLiteral("View Related Officer Log Record"), QStringLiteral("JL_TVX_XREF"),
                               etView);
    } catch (const std::exception &e) {
        // A failure may come while the query is open, so it is closed here before the warning.
        log->close();
        warn(e, "fraTvxGenericGrid7wwDBGrid1DblClick");
    }
}

// Returns the first marked code in LogCode order: with B and A both marked, the result is A. An
// empty string means either that no code is marked or that the query failed, in which case the
// user has already seen the error.
QString TfrmTvxInmRecView::GetValidConsulateNotificationLogCode() {
    try {
        const auto code = dtmTarvex->dbJAIL->rows(
            QStringLiteral("SELECT LogCode FROM CfgLog (READUNCOMMITTED) WHERE ConsulateNotificationLogCode = 1 "
                           "ORDER BY LogCode"));
        return code.isEmpty() ? QString() : code.first().value(0).toString();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) + QStringLiteral(" / function: GetValidNotificationLogCode"));
        return {};
    }
}

void TfrmTvxInmRecView::ConsulateNotification() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *b = booking();
        // Trimmed because the value is compared with COUNTRYCODE as a bound parameter.
        const QString countryCode = CurrentRowText(b, "INSCOUNTRYCODE").trimmed();
        const auto country = t->dbJAIL->rows(
            QStringLiteral("SELECT COUNTRY, Notification FROM CFGINSCOUNTRYCODE (READUNCOMMITTED) WHERE "
                           "COUNTRYCODE = :CODE"),
            {{QStringLiteral("CODE"), countryCode}});
        // A code without a country row and a country whose flag is off or null end the same way,
        // with nothing to notify.
        if (country.isEmpty() || !country.first().value(1).toBool()) {
            ui::MessageBox::information(
                QStringLiteral("The consulate of this inmate's country does not need to be notified."));
            return;
        }
        if (!ui::MessageBox::confirm(QStringLiteral("The consulate of ") + country.first().value(0).toString().trimmed() +
                                     QStringLiteral(" must be notified.  Do you want to record the notification now?")))
            return;
        // Checked before the dialog opens, so the officer does not fill it in for an entry that
        // has no code to be stored under.
        const QString logCode = GetValidConsulateNotificationLogCode();
        if (logCode.isEmpty()) {
            ui::MessageBox::warning(QLatin1String(kNoConsulateCode));
            return;
        }
        // These values are read before the dialog runs, so the stored rows belong to the booking
        // the officer started from.
        const QString bookNo = CurrentRowText(b, "BOOKNO"), personNo = CurrentRowText(b, "KORVID");
        const bool hasCell = !CurrentRowText(b, "CellKey").isEmpty();
        // The callback needs the dialog and the dialog's constructor needs the callback. The
        // pointer is captured by reference and set after construction, before exec() can lead to a
        // save.
        TfrmINSCountrySelection *dialog = nullptr;
        // The entry, its number and its tie to the booking are stored together or not at all.
        auto store = [&, t](bool successful) {
            db::DataSet *log = t->qryOfficerLog;
            try {
                db::Connection &c = *t->dbJAIL;
                // The code is read again at the moment of saving, now with its description; a mark
                // removed while the dialog was open stops the save here.
                const auto code = c.rows(QStringLiteral("SELECT LogCode, CodeDesc FROM CfgLog (READUNCOMMITTED) "
                                                        "WHERE ConsulateNotificationLogCode = 1 ORDER BY LogCode"));
                if (code.isEmpty()) {
                    ui::MessageBox::warning(QLatin1String(kNoConsulateCode));
                    return false;
                }
                const TOfficerLogDorm dorm = hasCell ? BookingCellDorm(c, bookNo) : TOfficerLogDorm{};
                // The entry goes to the jail database while its number comes from the
                // configuration module, so the unit spans both.
                QList<db::Connection *> databases{t->dbJAIL};
                if (dtmMastCfg) databases << dtmMastCfg->dbCFG;
                db::UnitOfWork unit(databases);
                QString number;
                // Without the module or a number the callback returns before the first insert, and
                // the unit is left uncommitted.
                if (!dtmMastCfg || !dtmMastCfg->GetNextNumber(QStringLiteral("JLG"), QString(), number)) return false;
                c.execute(QStringLiteral("INSERT INTO JL_Tvx_XRef (JAILOGNO, MNINO, BOOKNO, UNIQUEKEY) VALUES "
                                         "(:JAILOGNO, :MNINO, :BOOKNO, :UNIQUEKEY)"),
                          {{QStringLiteral("JAILOGNO"), number},
                           {QStringLiteral("MNINO"), personNo},
                           {QStringLiteral("BOOKNO"), bookNo},
                           {QStringLiteral("UNIQUEKEY"), NewUniqueKey()}});
                if (!log->isActive()) log->open();
                log->append();
                auto set = [log](const char *name, const QVariant &v) {
                    log->fieldByName(QLatin1String(name))->setValue(v);
                };
                // One clock reading serves the three time fields: at 14:30, DATE holds the day at
                // 00:00, while TIME and OccurrenceDateTime hold 14:30.
                const QDateTime now = TdtmTarvex::Now();
                const QString perNo = dtmAccess ? dtmAccess->GetLoginPERNO(t->xsTvxUserName) : QString();
                set("JailLogNo", number);
                set("DATE", QDateTime(now.date(), QTime(0, 0)));
                set("TIME", now);
                set("UserName", t->xsTvxUserName);
                set("PerNo", perNo);
                set("Officer", dtmAccess ? dtmAccess->GetLoginName(perNo) : QString());
                set("FaciCode", t->xsFacilityID);
                set("Facility", t->xsFacilityDesc);
                set("LogCode", code.first().value(0));
                set("CodeDesc", code.first().value(1));
                set("DoormsCode", dorm.Code);
                set("DoormsDesc", dorm.Desc);
                set("Priority", false);
                set("OccurrenceDateTime", now);
                set("LogEntry", ConsulateNotificationText(*dialog->qryCountry, successful));
                // The post has to come before the commit, or the entry would fall outside the unit
                // that holds its link row.
                log->post();
                unit.commit();
                return true;
            } catch (const std::exception &e) {
                // Drops a half-filled entry, so that the shared dataset does not stay in edit
                // state for its next user.
                if (log->isEditing()) log->cancel();
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                        QStringLiteral(" / function: GetValidNotificationLogCode"));
                return false;
            }
        };
        TfrmINSCountrySelection dlg(countryCode, store, parentWidget());
        dialog = &dlg;
        dlg.exec();
        // Reopened however the dialog ended, so that a new link row appears in the list.
        ReopenWithParam(t->qryJL_TVX_XRef, QStringLiteral("BOOKNO"), bookNo);
    } catch (const std::exception &e) {
        warn(e, "btnConsulateNotificationClick");
    }
    UpdateActions();
}
