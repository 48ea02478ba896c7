/*
 * Shows check-in/out stays in a modal log and lets the log of one booking delete a stay. The two
 * static View methods take a dataset of dtmTarvex, have prepareLog give it its SQL, calculated
 * field and date formats, open it, run the window over it and close it again. These datasets
 * outlive the window, so the calculated field set on them is still there at the next opening. The
 * window follows the dataset's signals to switch the Delete button, and a deletion goes through a
 * stored procedure, after which the log is reopened.
 */
#include "frmCheckInOut.h"
#include "HousingGrid.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The stays with their reasons' texts; the days out are counted as the log opens.
const char *const kStayColumns =
    "C.BookNo, C.CheckInOutId, C.CheckInTime, C.CheckInReasonCode, C.CheckInOfficerName, "
    "C.CheckInOfficerNumber, C.CheckOutTime, C.CheckOutReasonCode, C.CheckOutOfficerName, "
    "C.CheckOutOfficerNumber, C.UniqueKey, RI.CheckInOutReasonString AS CheckInReason, "
    "RO.CheckInOutReasonString AS CheckOutReason";
// The reasons table is joined twice because a stay has a check-in code and a check-out code. Left
// joins keep a stay in the log when a code is null or has no entry there; its reason text is then
// null.
const char *const kStayJoins =
    " FROM CheckInOut C (READUNCOMMITTED) LEFT JOIN CfgCheckInOutReasons RI (READUNCOMMITTED) ON "
    "RI.CheckInOutReasonCode = C.CheckInReasonCode LEFT JOIN CfgCheckInOutReasons RO (READUNCOMMITTED) ON "
    "RO.CheckInOutReasonCode = C.CheckOutReasonCode";

// The log's SQL, its days-out field (declared once per dataset) and its date formats.
void prepareLog(db::DataSet *log, const QString &sql) {
    log->close();
    log->setSql(sql);
    // The dataset belongs to dtmTarvex and is used again at the next opening, so a property on it
    // records that the field is there. Without the mark a second opening would add TotalOutDays
    // again.
    if (!log->property("tvxTotalOutDays").toBool()) {
        log->addCalculatedField(QStringLiteral("TotalOutDays"), db::FieldType::Integer);
        // Whole days, counted by calendar date as the server's day difference counts them.
        log->onCalcFields = [](db::DataSet &d) {
            // In on 1 May at 23:50 and out on 2 May at 00:10 gives 1; in at 08:00 and out at 20:00
            // on the same day gives 0. A stay that lacks one of the times gets null, not 0.
            const db::Field *in = d.fieldByName(QStringLiteral("CheckInTime"));
            const db::Field *out = d.fieldByName(QStringLiteral("CheckOutTime"));
            db::Field *days = d.fieldByName(QStringLiteral("TotalOutDays"));
            if (in->isNull() || out->isNull())
                days->setValue(QVariant());
            else
                days->setValue(int(in->asDateTime().date().daysTo(out->asDateTime().date())));
        };
        ShowDateAndShortTime(log, {QStringLiteral("CheckInTime"), QStringLiteral("CheckOutTime")});
        log->setProperty("tvxTotalOutDays", true);
    }
}

// Opens the log with the hourglass; the window closes it, also after an error.
struct LogOpen {
    // Has to be declared before the window: destructors run in reverse, so the window goes first
    // and the log it shows is closed after it. An early return closes the log too, and after an
    // exception it is closed before the catch block runs.
    db::DataSet *log;
    ~LogOpen() { log->close(); }
};

// The fixed description goes to the error log, while the officer sees the exception's own text
// with the procedure appended.
void showFailure(const std::exception &e, const char *description, const char *procedure) {
    ui::setScreenCursor(Qt::ArrowCursor);
    try {
        dtmTarvex->ErroLoggingEntry(QLatin1String(description), QStringLiteral("Tarvex"),
                                    QStringLiteral("Check In/Check Out"));
    } catch (const std::exception &) {
        // The message below still tells the officer.
    }
    ui::MessageBox::warning(QString::fromUtf8(e.what()) + QLatin1String(procedure));
}

} // namespace

// Keeps a plain pointer to the log, which must outlive the window. Delete starts disabled, because
// FCanDelete is false until SetCanDelete is called.
TfrmCheckInOut::TfrmCheckInOut(db::DataSet *log, bool allInmates, QWidget *owner)
    : TVtxThemeForm(owner), m_log(log) {
    setObjectName(QStringLiteral("frmCheckInOut"));
    setWindowTitle(QStringLiteral("Check In/Out"));
    // As wide as the workstation's screen allows: the log's columns need it.
    resize(1340, 740);
    auto *layout = new QVBoxLayout(this);
    // The three name columns add 45 characters and the two reason columns give back 10 each, so
    // the full list is 203 characters wide instead of 178.
    const int reason = allInmates ? 20 : 30;
    QList<THousingColumn> columns;
    if (allInmates)
        columns << THousingColumn{"LName", "Last", 15, "Inmate Name"}
                << THousingColumn{"FName", "First", 15, "Inmate Name"}
                << THousingColumn{"MName", "Middle", 15, "Inmate Name"};
    columns << THousingColumn{"CheckInTime", "Check In Time", 19}
            << THousingColumn{"CheckInReason", "Reason", reason}
            << THousingColumn{"CheckInOfficerName", "Officer Name", 20}
            << THousingColumn{"CheckInOfficerNumber", "Officer Number", 17}
            << THousingColumn{"CheckOutTime", "Check Out Time", 19}
            << THousingColumn{"CheckOutReason", "Reason", reason}
            << THousingColumn{"CheckOutOfficerName", "Officer Name", 20}
            << THousingColumn{"CheckOutOfficerNumber", "Officer Number", 17}
            << THousingColumn{"TotalOutDays", "Total Days", 6};
    dgrCheckInOut = NewHousingGridInChars(this, "dgrCheckInOut", log, columns);
    layout->addWidget(dgrCheckInOut, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnDelete = new QPushButton(QStringLiteral("&Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Push buttons in a dialog are auto-default, so without this Enter could press Delete.
    btnDelete->setAutoDefault(false);
    btnDelete->setVisible(!allInmates);
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCheckInOut::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(log, &db::DataSet::currentChanged, this, &TfrmCheckInOut::updateDelete);
    connect(log, &db::DataSet::dataReset, this, &TfrmCheckInOut::updateDelete);
    updateDelete();
}

void TfrmCheckInOut::SetCanDelete(bool v) {
    FCanDelete = v;
    updateDelete();
}

// The codes are compared only when not null, so a stay that is still open can be deleted: in 5 and
// out null gives true, in -1 and out 5 gives false, in 5 and out -2 gives false. The first line
// returns early so that no field is read without a current row.
bool TfrmCheckInOut::DeleteAllowed() const {
    if (!FCanDelete || !m_log->isActive() || m_log->isEmpty()) return false;
    const db::Field *in = m_log->fieldByName(QStringLiteral("CheckInReasonCode"));
    const db::Field *out = m_log->fieldByName(QStringLiteral("CheckOutReasonCode"));
    return !(!in->isNull() && in->asInteger() == -1) && !(!out->isNull() && out->asInteger() == -2);
}

void TfrmCheckInOut::updateDelete() {
    btnDelete->setEnabled(DeleteAllowed());
}

void TfrmCheckInOut::btnDeleteClick() {
    if (!DeleteAllowed()) return;
    if (!ui::MessageBox::confirm(
            QStringLiteral("Are you sure you want to delete the selected check in/out record?")))
        return;
    TKvxMSStoredProc *del = dtmTarvex->spkvxDeleteCheckInOutRecord;
    del->setParam(QStringLiteral("CheckInOutUniqueKey"),
                  m_log->fieldByName(QStringLiteral("UniqueKey"))->value());
    del->setParam(QStringLiteral("BookNo"), m_log->fieldByName(QStringLiteral("BookNo"))->value());
    del->setParam(QStringLiteral("CheckOutTime"),
                  m_log->fieldByName(QStringLiteral("CheckOutTime"))->value());
    del->ExecProc();
    // Return value 1 means the record is gone, and the log is reopened to drop its row. After the
    // last stay the log is empty, so DeleteAllowed turns the button off. Other values leave the
    // list as it is.
    if (del->param(QStringLiteral("RETURN_VALUE")).toInt() == 1) {
        m_log->close();
        m_log->open();
        updateDelete();
    } else {
        ui::MessageBox::warning(QStringLiteral("The check in/out record was not able to be deleted."));
    }
}

void TfrmCheckInOut::ViewCheckInOut(const QString &BookNo, bool InmateReleased, bool CanDelete) {
    db::DataSet *log = dtmTarvex->qryCheckInOutLog;
    try {
        LogOpen closeLog{log};
        {
            // The inner block ends the hourglass before a message or the window appears.
            ui::WaitCursor wait;
            prepareLog(log, QStringLiteral("SELECT ") + QLatin1String(kStayColumns) +
                                QLatin1String(kStayJoins) +
                                QStringLiteral(" WHERE C.BookNo = :BOOKNO ORDER BY C.CheckInTime DESC"));
            log->setParam(QStringLiteral("BOOKNO"), BookNo);
            log->open();
        }
        if (log->isEmpty()) {
            ui::MessageBox::information(QStringLiteral("This inmate has no check in/out information."));
            return;
        }
        TfrmCheckInOut window(log, false);
        // The log of a released inmate allows no deletion, whatever CanDelete says.
        window.SetCanDelete(!InmateReleased && CanDelete);
        window.exec();
    } catch (const std::exception &e) {
        showFailure(e, "Error Viewing Check In/Out Log", " / procedure: TfrmCheckInOut.ViewCheckInOut");
    }
}

void TfrmCheckInOut::ViewCheckInOutAllInmates() {
    db::DataSet *log = dtmTarvex->qryCheckInOut;
    const QString before = log->sql();
    try {
        // Declared before closeLog, so the log is closed first and then gets its former SQL back,
        // also after an exception.
        struct Restore {
            db::DataSet *log;
            QString sql;
            ~Restore() { log->setSql(sql); }
        } restore{log, before};
        LogOpen closeLog{log};
        {
            ui::WaitCursor wait;
            prepareLog(log,
                       QStringLiteral("SELECT T.LName, T.FName, T.MName, ") + QLatin1String(kStayColumns) +
                           QLatin1String(kStayJoins) +
                           QStringLiteral(" JOIN TARVEX T (READUNCOMMITTED) ON T.BOOKNO = C.BookNo ORDER BY "
                                          "T.LName, T.FName, T.MName, C.CheckInTime DESC"));
            log->open();
        }
        if (log->isEmpty()) {
            ui::MessageBox::information(
                QStringLiteral("There are no inmates that have check in/out information."));
            return;
        }
        TfrmCheckInOut window(log, true);
        window.exec();
    } catch (const std::exception &e) {
        showFailure(e, "Error Viewing All Inmate Check In/Out Log",
                    " / procedure: TfrmCheckInOut.ViewCheckInOut All Inmates");
    }
}
