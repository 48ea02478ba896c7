/*
 * Prints the jail's rosters, warrant list, head count and inmate counts. A print asks for its
 * range or filters where it has them, builds one SQL statement on a query of the shared booking
 * module, binds the values and opens it; printOrSay then audits and previews the rows, or shows a
 * message when there are none. PromptedPrint closes the query and frees the range prompt on the
 * way out, so rows and range texts outlive the running layout. Nothing is caught here: an invalid
 * date or a failing query reaches the caller as an exception, after that cleanup.
 */
#include "JailFormReports.h"
#include "KvxReportModule.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmAsOfDateTime.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "foundation/signin/SealedCases.h"
#include "frmTarvexReports.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <stdexcept>

namespace {

// Throws on a text that gives no valid date, so an invalid QDate is never bound to a query. The
// message quotes the text as entered.
QDate rangeDate(const QString &text) {
    const QDate d = TfrmDateTimeEntry::ParseRangeDate(text);
    if (!d.isValid()) throw std::runtime_error(("'" + text + "' is not a valid date").toStdString());
    return d;
}

// The same rule for times: the caller gets a valid time or an exception.
QTime rangeTime(const QString &text) {
    const QTime t = TfrmDateTimeEntry::ParseRangeTime(text);
    if (!t.isValid()) throw std::runtime_error(("'" + text + "' is not a valid time").toStdString());
    return t;
}

// The range prompt lives in its global while the layout prints (its labels read the texts) and is
// freed with the query closed and the cursor restored, whatever happens.
struct PromptedPrint {
    // Not owned: the query belongs to the booking module and is only closed here, never deleted.
    db::DataSet *query;
    // Set once askRange has made the prompt. Prints that never ask leave a prompt created
    // elsewhere alone.
    bool ownsPrompt = false;
    explicit PromptedPrint(db::DataSet *q) : query(q) {}
    ~PromptedPrint() {
        if (query) query->close();
        if (ownsPrompt) delete std::exchange(frmDateTimeEntry, nullptr);
        ui::setScreenCursor(Qt::ArrowCursor);
    }
    // Shows the range prompt; false unless confirmed.
    bool askRange(bool datesOnly = false) {
        // A prompt left in the global is freed first, since the assignment below would otherwise
        // lose it.
        delete std::exchange(frmDateTimeEntry, nullptr);
        frmDateTimeEntry = new TfrmDateTimeEntry(QApplication::activeWindow());
        ownsPrompt = true;
        if (datesOnly) frmDateTimeEntry->SetDatesOnly(true);
        ui::setScreenCursor(Qt::ArrowCursor);
        return frmDateTimeEntry->exec() == QDialog::Accepted;
    }
    // Compares the entered texts. It reads the global prompt without a null check, so askRange
    // must have been called before; the same holds for bindRange.
    bool sameDay() const { return frmDateTimeEntry->xsDateStart == frmDateTimeEntry->xsDateEnd; }
    // Parses all four texts before binding, so one invalid text throws and the query is not opened
    // with half a range.
    void bindRange() const {
        BindBookingWindow(*query, rangeDate(frmDateTimeEntry->xsDateStart), rangeTime(frmDateTimeEntry->xsTimeStart),
                          rangeDate(frmDateTimeEntry->xsDateEnd), rangeTime(frmDateTimeEntry->xsTimeEnd));
    }
};

QString facility() {
    return dtmTarvex->xsFacilityID.trimmed();
}

// The question is about including, the answer about excluding, hence the negation: Yes gives false
// and adds no condition, anything else gives true and the callers add NAMERELEAS = 0.
bool excludeCheckedOut() {
    return !ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
}

// The booking keys stay empty because these reports cover many inmates and not one booking.
void audit(const QString &action, const QString &table) {
    dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(), action, table, etPrint);
}

// Binds the layout's pipeline to the query, audits the print and previews it; an empty result
// shows `emptyText` instead.
bool printOrSay(db::DataSet &q, report::Pipeline &pipeline, const QString &layout, const QString &action,
                const QString &table, const QString &emptyText) {
    // The query must already be open. An empty result leaves before the audit, so it writes no
    // row.
    if (q.isEmpty()) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::information(emptyText);
        return false;
    }
    q.first();
    // The pipeline has to be bound before PrintLayout runs. The caller keeps the query open until
    // this method returns and closes it through its PromptedPrint.
    pipeline.dataSet = &q;
    audit(action, table);
    JailReportForm().PrintLayout(layout);
    return true;
}

// Rows without a dorm or a cell first, on either backend.
const QString kNullsFirst = QStringLiteral(
    "CASE WHEN POD IS NULL THEN 0 ELSE 1 END,POD,CASE WHEN CELLNO IS NULL THEN 0 ELSE 1 END,CELLNO,LNAME,FNAME");

const QString kNoDates = QStringLiteral("No records match the selected dates and times.");

} // namespace

// Both ends are exclusive. From the 1st 08:00 to the 3rd 17:00, the first arm takes all of the
// 2nd, the second takes the 1st after 08:00, the third the 3rd before 17:00. On a single day the
// first arm is empty, and OR would let 20:00 into a window of 08:00 to 17:00, since it is after
// 08:00; AND demands both times. The outer parentheses let the text follow another AND. An alias
// must bring its own dot, as in "TVX.".
QString BookingWindowCondition(const QString &alias, bool sameDay) {
    return QStringLiteral("((%1BOOKDATE > :BOOKDATE AND %1BOOKDATE < :BOOKDATE2) OR (%1BOOKDATE = :BOOKDATE AND "
                          "%1BOOKTIME > :BOOKTIME) %2 (%1BOOKDATE = :BOOKDATE2 AND %1BOOKTIME < :BOOKTIME2))")
        .arg(alias, sameDay ? QStringLiteral("AND") : QStringLiteral("OR"));
}

// The four names must match those written by BookingWindowCondition. A name can occur several
// times in a statement, twice over when two tables are joined by a union, but is set once.
void BindBookingWindow(db::DataSet &q, const QDate &startDate, const QTime &startTime, const QDate &endDate,
                       const QTime &endTime) {
    // Dates at midnight and times of day, as the booking row stores them.
    q.setParam(QStringLiteral("BOOKDATE"), startDate);
    q.setParam(QStringLiteral("BOOKDATE2"), endDate);
    q.setParam(QStringLiteral("BOOKTIME"), startTime);
    q.setParam(QStringLiteral("BOOKTIME2"), endTime);
}

// There is no date range, so PromptedPrint serves only to close the query and restore the cursor.
// Released inmates come from the history table, the others from tarvex, and each case has its own
// pipeline and layout.
void PrintFacilityRoster(bool released) {
    db::DataSet *q = dtmTarvex->qryGeneric;
    PromptedPrint run(q);
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmTarvexReports &form = JailReportForm();
    q->close();
    const QString columns = QStringLiteral(
        "SELECT BOOKNO,KORVID,LNAME, FNAME,MNAME,TITLE,FACILITY,CLASSCODEDESC,CELLNO,POD,CELLKEY, SEX,RACE,AGE FROM ");
    QStringList lines;
    if (released) {
        // The shared sort text starts without a comma, so the text before it has to end in one.
        lines << columns + QStringLiteral("TVXHISTO (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND NAMERELEAS = 1 "
                                          "ORDER BY FACILITY,") + kNullsFirst;
    } else {
        lines << columns + QStringLiteral("tarvex (READUNCOMMITTED) WHERE FACICODE = :FACICODE");
        // The question is put only for the active roster; the released one has a fixed condition.
        if (excludeCheckedOut()) lines << QStringLiteral(" AND NAMERELEAS = 0");
        lines << QStringLiteral(" ORDER BY FACILITY,") + kNullsFirst;
    }
    q->setSqlLines(lines);
    q->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID);
    q->open();
    if (released)
        printOrSay(*q, *form.dbpJailHistory, QStringLiteral("rptInmFacilityRel"),
                   QStringLiteral("Jail Reports, Inmate Rosters, By Facility, Released"), QStringLiteral("TVXHISTO"),
                   QStringLiteral("There are no inmates."));
    else
        printOrSay(*q, *form.ppTarvex2, QStringLiteral("rptInmFacility"),
                   QStringLiteral("Jail Reports, Inmate Rosters, By Facility, Active"), QStringLiteral("TARVEX"),
                   QStringLiteral("There are no inmates."));
}

// The range is asked first, so a cancelled prompt ends before the report form is fetched or any
// SQL is built. The status then decides the table, the columns and the layout.
void PrintBookDateShortRoster(TJailRosterStatus status) {
    db::DataSet *q = dtmTarvex->qryGeneric;
    PromptedPrint run(q);
    if (!run.askRange()) return;
    const bool sameDay = run.sameDay();
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmTarvexReports &form = JailReportForm();
    q->close();
    QStringList lines;
    switch (status) {
    case TJailRosterStatus::Active:
        lines << QStringLiteral("SELECT BOOKNO,BOOKDATE,BOOKTIME,KORVID, LNAME,FNAME,MNAME,SEX,CELLNO,CLASSCODEDESC,"
                                "RACE,AGE,TITLE,FACILITY FROM tarvex (READUNCOMMITTED) WHERE FACICODE = :FACICODE");
        // The condition has to be added here, between the facility test and the window, while the
        // WHERE clause is still open.
        if (excludeCheckedOut()) lines << QStringLiteral(" AND NAMERELEAS = 0");
        lines << QStringLiteral(" AND ") + BookingWindowCondition(QString(), sameDay) +
                     QStringLiteral(" ORDER BY BOOKDATE,LNAME,FNAME");
        break;
    case TJailRosterStatus::Inactive:
        // RELDATE is selected from the history table only; the active roster has no such column in
        // its statement.
        lines << QStringLiteral("SELECT BOOKNO,BOOKDATE,BOOKTIME,KORVID,LNAME,FNAME,MNAME,SEX, CELLNO,CLASSCODEDESC,"
                                "RACE,AGE,TITLE,FACILITY,RELDATE FROM tvxhisto (READUNCOMMITTED) WHERE FACICODE = "
                                ":FACICODE AND NAMERELEAS = :NAMERELEAS AND ") +
                     BookingWindowCondition(QString(), sameDay) + QStringLiteral(" ORDER BY BOOKDATE,LNAME,FNAME");
        q->setParam(QStringLiteral("NAMERELEAS"), true);
        break;
    case TJailRosterStatus::Both: {
        // One WHERE text serves both halves, so they always cover the same facility and window and
        // share the same parameters.
        const QString where = QStringLiteral("WHERE FACICODE = :FACICODE AND ") + BookingWindowCondition(QString(), sameDay);
        // The placeholders are the release date, the active flag and the table. The Tarvex half
        // supplies Null as RelDate, because both halves of a union need the same columns in the
        // same order.
        const QString select = QStringLiteral("SELECT BOOKNO, BOOKDATE, BOOKTIME, KORVID, LNAME, FNAME, MNAME, SEX ,"
                                              "CELLNO, CLASSCODEDESC, RACE, AGE, TITLE, FACILITY, %1, %2 as "
                                              "IsActiveInmate From %3 (READUNCOMMITTED) ");
        // Both halves in one ordered statement: the layout groups by the booking date.
        lines << QStringLiteral("SELECT * FROM (") +
                     select.arg(QStringLiteral("Null as RelDate"), QStringLiteral("1"), QStringLiteral("Tarvex")) + where;
        // Applies to the Tarvex half alone, as it is added before the Union.
        if (excludeCheckedOut()) lines << QStringLiteral(" AND NAMERELEAS = 0");
        // Union drops identical rows, but IsActiveInmate is 1 in one half and 0 in the other, so a
        // booking found in both tables keeps both of its rows.
        lines << QStringLiteral(" Union ")
              << select.arg(QStringLiteral("RelDate"), QStringLiteral("0"), QStringLiteral("tvxhisto")) + where
              << QStringLiteral(" And NAMERELEAS = 1) U ORDER BY BOOKDATE, LNAME, FNAME");
        break;
    }
    }
    q->setSqlLines(lines);
    q->setParam(QStringLiteral("FACICODE"), facility());
    run.bindRange();
    q->open();
    if (status == TJailRosterStatus::Active) {
        printOrSay(*q, *form.ppTarvex2, QStringLiteral("rptBookDateShort"),
                   QStringLiteral("Jail Reports, Inmate Rosters, By BookDate, Active, Short"), QStringLiteral("TARVEX"),
                   kNoDates);
        return;
    }
    const bool inactive = status == TJailRosterStatus::Inactive;
    // Inactive and Both share one layout, so its title and header must be set on each run, before
    // printing; otherwise the texts of the previous run could remain.
    form.lblByBookDateRelShort_ReportTitle = form.lblByBookDateRelShort_ReportHeader =
        inactive ? QStringLiteral("Inactive Inmates By Booking Date/Time") : QStringLiteral("All Inmates By Booking Date/Time");
    printOrSay(*q, *form.dbpJailHistory, QStringLiteral("rptBookDateRelShort"),
               inactive ? QStringLiteral("Jail Reports, Inmate Rosters, By BookDate, Inactive, Short")
                        : QStringLiteral("Jail Reports, Inmate Rosters, By BookDate, Both, Short"),
               inactive ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX"), kNoDates);
}

// The inner block fixes the order of the cleanup. Locals are destroyed in reverse, so
// PromptedPrint first closes the query and frees the prompt, and AfterRun then frees the report
// form and refreshes the details.
void PrintWarrantRoster() {
    db::DataSet *q = dtmTarvex->qryGeneric;
    bool refresh = true;
    {
        // The form is freed after every run, and the detail panels refreshed unless the range was
        // cancelled (also after a failure).
        struct AfterRun {
            // Held by reference, so a change made to the flag later in the run is seen when the
            // destructor reads it.
            bool &refresh;
            ~AfterRun() {
                FreeJailReportForm();
                if (refresh && dtmTarvex) dtmTarvex->RefreshDetailTablesInUse();
            }
        } after{refresh};
        PromptedPrint run(q);
        // Any answer but Yes prints without a range and never creates the prompt.
        const bool useRange =
            ui::MessageBox::ask(ui::BoxIcon::Question, QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"),
                                {ui::Yes, ui::No}, ui::No, QStringLiteral("Confirm")) == ui::Yes;
        if (useRange && !run.askRange()) {
            refresh = false;
            return;
        }
        ui::setScreenCursor(Qt::WaitCursor);
        TfrmTarvexReports &form = JailReportForm();
        // Set on each run, with or without a range, so the form knows whether there are range
        // texts to show.
        form.xbUseInputDateRange = useRange;
        q->close();
        QStringList lines;
        // The WHERE tests on M and AR drop inmates without an active warrant flag or a matching
        // arrest row, despite the outer joins. Only the case join keeps inmates who have no match.
        // The visibility test sits inside that subquery for this reason: in the outer WHERE it
        // would remove the inmate along with the case. Cases and arrests are joined independently,
        // so two visible cases and three matching arrests give six rows. A null NAMERELEAS counts
        // as present.
        lines << QStringLiteral(
                     "SELECT TVX.BOOKTIME, TVX.BOOKDATE, TVX.BOOKNO, TVX.KORVID, TVX.LNAME, TVX.MNAME, "
                     "TVX.FNAME, TVX.TITLE, "
                     "TVX.CLASSCODE, TVX.CLASSCODEDESC, TVX.SEX, TVX.RACE, TVX.AGE, TVX.DOB, TVX.FACILITY, "
                     "B.CASENO, "
                     "B.ARR_DATE, B.ARR_TIME, B.AGENCY, B.ARROFFNAME, B.ARROFFNO, AR.WARRANTNO, AR.ARRESTNO, "
                     "AR.SERVEBY, "
                     "AR.ARRESTTYPE, AR.WARSTATUS, AR.REPORTDATE, AR.REPORTTIME FROM TARVEX TVX LEFT OUTER "
                     "JOIN (SELECT "
                     "KORVID, WARACT FROM MNI..MNI) M ON M.KORVID = TVX.KORVID LEFT OUTER JOIN (SELECT "
                     "BOOKNO, KORVID, "
                     "ARR_DATE, ARR_TIME, CASENO, AGENCY, ARROFFNAME, ARROFFNO FROM TVXCASE C WHERE ") +
                     sealedcases::CaseVisible(QStringLiteral("C")) +
                     QStringLiteral(") B ON TVX.BOOKNO = B.BOOKNO "
                                    "LEFT OUTER JOIN (SELECT KORVID, ARRESTNO, WARRANTNO, SERVEBY, "
                                    "ARRESTTYPE, WARSTATUS, REPORTDATE, "
                                    "REPORTTIME FROM ARREST..ARREST) AR ON AR.KORVID = TVX.KORVID AND "
                                    "AR.KORVID = M.KORVID WHERE "
                                    "(TVX.NAMERELEAS = 0 OR TVX.NAMERELEAS IS NULL) AND M.WARACT = :WARACT "
                                    "AND AR.ARRESTTYPE <> 'A' AND "
                                    "TVX.FACICODE =  :FACICODE");
        // The condition is qualified with TVX. so that the window applies to the inmate's booking
        // and not to the arrest dates.
        if (useRange) lines << QStringLiteral(" AND ") + BookingWindowCondition(QStringLiteral("TVX."), run.sameDay());
        lines << QStringLiteral(" ORDER BY TVX.LNAME, TVX.FNAME, B.CASENO");
        q->setSqlLines(lines);
        q->setParam(QStringLiteral("FACICODE"), facility());
        q->setParam(QStringLiteral("WARACT"), true);
        // A sealed case the user may not see is left out: its inmate and warrants are listed alone.
        sealedcases::Bind(*q, ReportUserSeesSealed());
        // The window's parameters occur in the statement only when a range was asked for, so they
        // are bound under the same test.
        if (useRange) run.bindRange();
        q->open();
        printOrSay(*q, *form.ppTarvex2, QStringLiteral("rptWarrant"), QStringLiteral("Jail Reports, Inmates with Warrants"),
                   QStringLiteral("TARVEX"), QStringLiteral("There are no inmates with warrants."));
    }
}

// Uses its own query, qryHeadCount, and not the scratch query of the other prints. Without a date
// it counts all present inmates; with one, only those present inmates who were booked within the
// entered days.
void PrintHeadCount(bool specifyDate) {
    db::DataSet *q = dtmTarvex->qryHeadCount;
    PromptedPrint run(q);
    // Closes qryHighestCase when the print ends, also after a cancelled prompt or an exception.
    // This method does not open that query itself.
    struct CloseHighestCase {
        ~CloseHighestCase() {
            if (dtmTarvex && dtmTarvex->qryHighestCase) dtmTarvex->qryHighestCase->close();
        }
    } closeHighest;
    if (specifyDate && !run.askRange(true)) return;
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmTarvexReports &form = JailReportForm();
    q->close();
    // The statuses of each booking's cases whose level is the lowest among them. A case sealed from
    // the user takes no part: the booking counts under its highest case he may see, or, when every
    // ranked case of it is sealed from him, under the "Unknown" line.
    const QString columns = QStringLiteral(
        "j.SEX,j.RACE, j.JUVENILE,j.ADULT,j.KORVID,j.LNAME,j.FNAME,j.MNAME,j.TITLE, j.CELLNO,j.WORKRELEASE,"
        "j.WORKRELTYPE,j.TRUSTYSTATUS, j.CLASSCODE,j.CLASSCODEDESC,j.AGE,j.FACILITY");
    // Used in both halves of the union, so known and "Unknown" lines are drawn from the same
    // inmates.
    const QString present =
        QStringLiteral("(j.NAMERELEAS = 0 OR j.NAMERELEAS IS NULL) AND j.FACICODE = :FACICODE") +
        (specifyDate ? QStringLiteral(" AND j.BOOKDATE >= :DATESTART AND j.BOOKDATE <= :DATEEND")
                     : QString());
    // With visible cases at levels 2, 2 and 5, the minimum is 2: the level 5 case drops out, and
    // DISTINCT merges the other two if they share a status, while two different statuses give two
    // rows. The visibility test is needed inside the MIN as well; otherwise a sealed case at level
    // 1 would set the minimum, no visible case would match it and the booking would vanish from
    // the count. WITHHELD puts the "Unknown" rows after the others within each JUVENILE group.
    const QString sql =
        QStringLiteral(
            "SELECT * FROM (SELECT DISTINCT(c.STATUS) AS STATUS,c.BOOKNO ,c.STATUSDESC, 0 AS WITHHELD,") +
        columns +
        QStringLiteral(
            " FROM TVXCASE c (READUNCOMMITTED) LEFT OUTER JOIN CFGCASST s (READUNCOMMITTED) ON "
            "s.CASE_STATUS_CODE = c.STATUS LEFT OUTER JOIN Tarvex j (READUNCOMMITTED) ON c.BOOKNO = "
            "j.BOOKNO WHERE ") +
        present + QStringLiteral(" AND ") + sealedcases::CaseVisible(QStringLiteral("c")) +
        QStringLiteral(
            " AND s.[LEVEL] IN (SELECT MIN(CFGCASST.[LEVEL]) FROM TVXCASE (READUNCOMMITTED) LEFT OUTER "
            "JOIN CFGCASST (READUNCOMMITTED) ON TVXCASE.STATUS = CFGCASST.CASE_STATUS_CODE WHERE "
            "TVXCASE.BOOKNO = c.BOOKNO AND ") +
        sealedcases::CaseVisible(QStringLiteral("TVXCASE")) +
        QStringLiteral(
            ") UNION ALL SELECT NULL AS STATUS, j.BOOKNO, 'Unknown' AS STATUSDESC, 1 AS WITHHELD,") +
        columns + QStringLiteral(" FROM Tarvex j (READUNCOMMITTED) WHERE ") + present +
        QStringLiteral(" AND ") + sealedcases::RankedCasesAllHidden(QStringLiteral("j")) +
        QStringLiteral(") h ORDER BY JUVENILE, WITHHELD, STATUS, SEX, RACE");
    q->setSql(sql);
    sealedcases::Bind(*q, ReportUserSeesSealed());
    // DATESTART and DATEEND are part of the statement only when a date is specified, so only this
    // branch binds them.
    if (specifyDate) {
        q->setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID);
        // Both dates inclusive: bookings of the start and of the end day count.
        q->setParam(QStringLiteral("DATESTART"), rangeDate(frmDateTimeEntry->xsDateStart));
        q->setParam(QStringLiteral("DATEEND"), rangeDate(frmDateTimeEntry->xsDateEnd));
    } else {
        q->setParam(QStringLiteral("FACICODE"), facility());
    }
    q->open();
    // Set on both paths, so a plain head count does not keep the range display or the title of an
    // earlier dated one.
    form.HeadCountRangeShown = specifyDate;
    form.ppLabel7 = specifyDate ? QStringLiteral("Head Count Report") : QStringLiteral("Head Count Report As of Now");
    printOrSay(*q, *form.ppHeadCount, QStringLiteral("rptHeadCount"),
               specifyDate ? QStringLiteral("Misc Reports, Head Count, Specify Date Report")
                           : QStringLiteral("Misc Reports, Head Count, AsOfNow Report"),
               QStringLiteral("TVXCASE"),
               QStringLiteral("There are no historical statistics to report, please try later. If this\r\nproblem "
                              "continues, please contact your supervisor."));
}

// Gives one row per booking date with the bookings of that day counted by sex. The window is the
// same exclusive one as in the rosters.
void PrintInmateCountRange(TJailRosterStatus status) {
    db::DataSet *q = dtmTarvex->qryGeneric;
    PromptedPrint run(q);
    if (!run.askRange()) return;
    const bool sameDay = run.sameDay();
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmTarvexReports &form = JailReportForm();
    q->close();
    // Each CASE turns a row into 1 or 0, so the sums are counts: a day with sexes M, M and F gives
    // 2, 1 and 0.
    const QString sums = QStringLiteral(
        "SELECT BookDate,  SUM (CASE WHEN Sex = 'M' THEN 1 ELSE 0 END) AS Male, SUM (CASE WHEN Sex = 'F' THEN 1 "
        "ELSE 0 END) AS Female, SUM (CASE WHEN Sex <> 'M' AND Sex <> 'F' THEN 1 ELSE 0 END) AS Unknown FROM ");
    // Begins with the table hint, so it has to follow a table name directly, as it does in each
    // use below.
    const QString where = QStringLiteral(" (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND ") +
                          BookingWindowCondition(QString(), sameDay);
    QString from;
    if (status == TJailRosterStatus::Both)
        // Both tables in one count, with the values bound as in the single-table counts.
        from = QStringLiteral("(SELECT BookDate, Sex FROM tarvex") + where +
               QStringLiteral(" UNION ALL SELECT BookDate, Sex FROM tvxhisto") + where + QStringLiteral(") a");
    else
        from = (status == TJailRosterStatus::Active ? QStringLiteral("tarvex") : QStringLiteral("tvxhisto")) + where;
    // The grouping is done outside the union, so a date found in both tables still gives a single
    // row.
    q->setSql(sums + from + QStringLiteral(" GROUP BY BookDate ORDER BY BookDate"));
    q->setParam(QStringLiteral("FACICODE"), facility());
    run.bindRange();
    q->open();
    printOrSay(*q, *form.ppTarvex2, QStringLiteral("rptInmateCount"),
               QStringLiteral("Jail Reports, Inmate Count, Specify, Range of Date/Time"), QStringLiteral("TARVEX"),
               kNoDates);
}

// Asks for one moment instead of a range, so the prompt is a local form and PromptedPrint only
// closes the query and restores the cursor.
void PrintInmateCountAsOf(TJailRosterStatus status) {
    db::DataSet *q = dtmTarvex->qryGeneric;
    PromptedPrint run(q);
    TfrmAsOfDateTime prompt(QApplication::activeWindow());
    if (prompt.exec() != QDialog::Accepted) return;
    ui::setScreenCursor(Qt::WaitCursor);
    TfrmTarvexReports &form = JailReportForm();
    q->close();
    // Every booking made up to and including the moment.
    const QString part = QStringLiteral(
        "SELECT BOOKNO,SEX,LNAME,FNAME,MNAME,TITLE,count(*) as number, KORVID,FACILITY FROM %1 (READUNCOMMITTED) "
        "WHERE ((BOOKDATE < :BOOKDATE) OR (BOOKDATE = :BOOKDATE AND BOOKTIME <= :BOOKTIME)) AND FACICODE = "
        ":FACICODE GROUP BY BOOKNO,SEX,LNAME,FNAME,MNAME,TITLE,KORVID,FACILITY");
    // For both tables the sort is applied once, outside the union, so active and past bookings are
    // listed in one sequence.
    if (status == TJailRosterStatus::Both)
        q->setSql(QStringLiteral("SELECT * FROM (") + part.arg(QStringLiteral("tarvex")) + QStringLiteral(" UNION ALL ") +
                  part.arg(QStringLiteral("tvxhisto")) + QStringLiteral(") U ORDER BY SEX,LNAME,FNAME,BOOKNO"));
    else
        q->setSql(part.arg(status == TJailRosterStatus::Active ? QStringLiteral("tarvex") : QStringLiteral("tvxhisto")) +
                  QStringLiteral(" ORDER BY SEX,LNAME,FNAME"));
    q->setParam(QStringLiteral("FACICODE"), facility());
    q->setParam(QStringLiteral("BOOKDATE"), rangeDate(prompt.xsAsOfDate));
    // The moment is entered to the minute: bookings within that minute count.
    const QTime asOf = rangeTime(prompt.xsAsOfTime);
    // An entered 14:30 is bound as 14:30:59: a booking at 14:30:40 counts, one at 14:31:00 does
    // not.
    q->setParam(QStringLiteral("BOOKTIME"), QTime(asOf.hour(), asOf.minute(), 59));
    q->open();
    // The label repeats the texts as entered, so it shows 14:30 and not the 14:30:59 used in the
    // query.
    form.pplblAsofCount =
        QStringLiteral("Inmate Count As Of ") + prompt.xsAsOfDate + QLatin1Char(' ') + prompt.xsAsOfTime + QLatin1Char(' ');
    printOrSay(*q, *form.ppTarvex2, QStringLiteral("rptInmateCountAsofDate"),
               QStringLiteral("Jail Reports, Inmate Count, Specify, As of Date/Time"), QStringLiteral("TARVEX"),
               QStringLiteral("No records match the selected date and time."));
}
