#pragma once
// Scheduled visits (TvxVisitScheduled): the rules that every window scheduling a visit shares, the
// proposed time, the past-time refusal and the duplicate rule of the site's
// Tarvex/ScheduleMultipleVisitsOptions, and the writing of a group's visits in one transaction.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// Which earlier visits make a new one a duplicate (a confirmed no-show never does).
enum class TScheduleDuplicateRule {
    SamePersonSameDay, // 0: the visitor person, any inmate's visitor row
    SameRowSameDay,    // 1 and any other value
    SameRowSameMinute, // 2: the visitor row, the same day at the same time
};
TScheduleDuplicateRule ScheduleDuplicateRule(int settingValue);
// The site's setting, read on each check (default 1).
TScheduleDuplicateRule ScheduleMultipleVisitsOption();

// The proposal for a new visit: the next full hour after `now` (at 14:20, 15:00; after 23:00 the
// hour wraps to 00:00 of the same day, which the past-time rule then refuses).
QDateTime ProposedVisitTime(const QDateTime &now);
// Empty when the moment may be scheduled; else the refusal text ("Please enter a date and time."
// for an empty date or time, the past-time text otherwise).
QString ScheduledVisitRefusal(const QDate &date, const QTime &time, const QDateTime &now);
// The moment the pickers stand for: the date with the picked hour and minute.
QDateTime ScheduledVisitMoment(const QDate &date, const QTime &time);

// Visits that clash with a visit of visitor row `visitorKey` at `at` under `rule`; the row
// `excludeKey` (the visit being moved) is left out.
int ScheduledVisitClashes(db::Connection &jail, const QString &visitorKey, const QString &excludeKey,
                          const QDateTime &at, TScheduleDuplicateRule rule);

struct TScheduledVisitClash {
    QString UniqueKey; // the TVXVISIT row
    QString VisitorName, InmateName;
};
// The chosen visitor rows that are already scheduled for `at` under `rule`.
QList<TScheduledVisitClash> ScheduledVisitClashesOf(db::Connection &jail, const QStringList &visitorKeys,
                                                    const QDateTime &at, TScheduleDuplicateRule rule);

// Inserts one scheduled visit per visitor row at `at`, with an audit row each (event add, table
// "TVXVISITSCHEDULED", `action` + the date and time), in one transaction: all of them or none.
void InsertScheduledVisits(const QStringList &visitorKeys, const QDateTime &at, const QString &action);

// The audit text of a visit moment: the workstation's short date and short time.
QString ScheduledVisitText(const QDateTime &at);

// Whether the person is banned from visiting anyone: a ban row that is permanent, or whose expiry
// lies after today. Every ban row counts.
bool ScheduledVisitorBanned(db::Connection &jail, const QString &personNo, const QDate &today);
