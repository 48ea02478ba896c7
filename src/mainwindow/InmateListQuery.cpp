/*
 * Turns the tab, time window and facility into SQL pieces and bound values, then puts them into a
 * dataset. BuildInmateListQuery touches no dataset, and ApplyInmateListQuery fills in macros and
 * parameters without opening anything. RunInmateListOnce chains the two on a temporary dataset and
 * opens it.
 */
#include "InmateListQuery.h"
#include "booking/dtmTarvex.h"
#include "platform/db/DataSet.h"

int TimeWindowDays(int item) {
    switch (item) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 7;
    case 3:
        return 14;
    // Covers kTimeWindowAll and any unknown item; 0 makes BuildInmateListQuery leave the window
    // condition out.
    default:
        return 0;
    }
}

TInmateListQuery BuildInmateListQuery(const TInmateListChoice &c) {
    TInmateListQuery q;
    const bool released = c.Tab == itReleased;
    q.TableName = released ? QStringLiteral("TvxHisto") : QStringLiteral("Tarvex");
    q.AdditionalFields = released
                             ? QStringLiteral("dbo.fnkvx_DaysConfined(BOOKDATE, RELDATE) as ConfinmentDays, ")
                             : QStringLiteral("dbo.fnkvx_DaysConfined(BOOKDATE, NULL) as ConfinmentDays, ");
    q.ScreeningDue = InmateListScreeningDueColumn(released);
    q.ResultsLimit = released ? kReleasedListLimit : 0;

    // The facility and the window's start travel as values, never inside the text.
    const QString facility = QStringLiteral(" AND FACICODE = :LISTFACICODE");
    q.Params.set(QStringLiteral("LISTFACICODE"), c.FacilityID);
    QString window;
    if (const int days = TimeWindowDays(c.TimeWindowItem); days > 0) {
        const QDateTime since = c.Now.addDays(-days);
        q.Params.set(QStringLiteral("LISTSINCE"), since);
        if (released) {
            // The plain RELDATE range lets the facility/release-date index narrow the rows first.
            // Its upper end changes no result; it is there because SQLite, which keeps no value
            // statistics, thinks a one-sided range keeps a quarter of the table and would rather
            // walk the whole name-ordered index.
            q.Params.set(QStringLiteral("LISTSINCEDAY"), QDateTime(since.date(), QTime(0, 0)));
            q.Params.set(QStringLiteral("LISTUNTILDAY"), QDateTime(QDate(9999, 12, 31), QTime(0, 0)));
            // With item 2 at 10:30 on 15 March, LISTSINCE is 10:30 on 8 March and LISTSINCEDAY is
            // midnight that day. The date range keeps all of 8 March, and the exact test then
            // drops releases before 10:30.
            window = QStringLiteral(" AND RELDATE >= :LISTSINCEDAY AND RELDATE <= :LISTUNTILDAY"
                                    " AND dbo.fnkvx_DateTime(RELDATE, RELTIME) >= :LISTSINCE");
        } else {
            window = QStringLiteral(" AND BOOKTIMESTAMP >= :LISTSINCE");
        }
    }

    // Holds for both values of the flag, so it drops only rows where NAMERELEAS is NULL.
    const QString current = QStringLiteral(" AND (NAMERELEAS = 1 OR NAMERELEAS = 0)");
    switch (c.Tab) {
    case itWeekenders:
        q.UserFilter = current + QStringLiteral(" AND WEEKENER = 1") + facility + window;
        break;
    case itFederal:
        q.UserFilter = current + QStringLiteral(" AND FEDERAL <> 0") + facility + window;
        break;
    case itOtherJurisdictions:
        q.UserFilter = current + QStringLiteral(" AND OTHERCOUNTY <> 0") + facility +
                       QStringLiteral(" AND JURISDICTIONCODE <> :LISTAGENCY") + window;
        // Bound only here, because no other tab's text names :LISTAGENCY.
        q.Params.set(QStringLiteral("LISTAGENCY"), c.AgencyAbbrev);
        break;
    case itReleased:
        // ShowArchived wins when both boxes are set; with neither, archived bookings are hidden
        // and a NULL flag counts as not archived.
        if (c.ShowArchived)
            q.UserFilter = QStringLiteral(" AND ARCHIVED = 1 and NAMERELEAS <> 0") + facility + window;
        else if (c.ShowArchUnArch)
            q.UserFilter = QStringLiteral(" AND NAMERELEAS <> 0") + facility + window;
        else
            q.UserFilter = QStringLiteral(" AND (ARCHIVED = 0 OR ARCHIVED IS NULL) AND NAMERELEAS <> 0") +
                           facility + window;
        break;
    default:
        q.UserFilter = current + facility + window;
        break;
    }
    return q;
}

void ApplyInmateListQuery(db::DataSet &list, const TInmateListQuery &q) {
    list.setMacro(QStringLiteral("TableName"), q.TableName);
    list.setMacro(QStringLiteral("ScreeningDue"), q.ScreeningDue);
    list.setMacro(QStringLiteral("AdditionalFields"), q.AdditionalFields);
    list.setMacro(QStringLiteral("UserFilter"), q.UserFilter);
    for (const db::Param &p : q.Params.items())
        list.setParam(p.name, p.value);
}

void RunInmateListOnce(const db::DataSet &list, const QString &facilityID) {
    // A separate dataset on the same connection leaves the rows and position of `list` alone.
    db::DataSet once(list.connection());
    once.setSqlLines(list.sqlLines());
    once.readOnly = true;
    TInmateListChoice choice;
    // The default item 0 would limit the run to one day. The tab keeps its default, itAllInmates,
    // so the statement reads Tarvex.
    choice.TimeWindowItem = kTimeWindowAll;
    choice.FacilityID = facilityID;
    choice.Now = QDateTime::currentDateTime();
    ApplyInmateListQuery(once, BuildInmateListQuery(choice));
    // The rows go when `once` leaves scope; a failure to open is not caught here and reaches the
    // caller.
    once.open();
}
