/*
 * Checks a picked visit time, looks for clashes with visits already scheduled, and stores new
 * ones. A setting becomes a duplicate rule, and the rule decides both the time window and whose
 * visits are compared. One clash query answers for a single visitor with a number, the other names
 * the clashing visitors of a group; both share the same window and no-show filter. Storing tests
 * neither clashes nor past times, so a caller that wants those checks makes them first.
 */
#include "ScheduledVisits.h"
#include "VisitorLink.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/db/Connection.h"
#include "platform/db/Formats.h"
#include <QMap>

namespace {

// The visits of the chosen owner in [From, To) that count: not the one being moved, not a
// confirmed no-show.
const char *const kCountedVisits = "COALESCE(S.ConfirmedNoShow, 0) = 0 AND S.ScheduledDateTime >= :From AND "
                                   "S.ScheduledDateTime < :To";

// The window a clash is looked for in: the day, or for the same-time rule the picked minute.
std::pair<QDateTime, QDateTime> clashWindow(const QDateTime &at, TScheduleDuplicateRule rule) {
    // Seconds are cut off to find the minute: 14:35:20 gives 14:35:00 up to, but not including,
    // 14:36:00.
    if (rule == TScheduleDuplicateRule::SameRowSameMinute) {
        const QDateTime minute(at.date(), QTime(at.time().hour(), at.time().minute()));
        return {minute, minute.addSecs(60)};
    }
    // Runs from midnight to the next midnight, with the end excluded, so a visit at 00:00 belongs
    // to the day it opens.
    const QDateTime day(at.date(), QTime(0, 0));
    return {day, day.addDays(1)};
}

// Null parts count as empty, and the final trim turns three nulls into an empty name, as for a
// visitor whose booking is not found in TARVEX.
QString joinedName(const QVariant &last, const QVariant &first, const QVariant &middle) {
    QStringList parts;
    for (const QVariant &v : {last, first, middle})
        parts << v.toString().trimmed();
    return parts.join(QLatin1Char(' ')).trimmed();
}

} // namespace

// Only 0 and 2 choose a special rule. 1 and every unknown number fall to the same row on the same
// day.
TScheduleDuplicateRule ScheduleDuplicateRule(int settingValue) {
    switch (settingValue) {
    case 0:
        return TScheduleDuplicateRule::SamePersonSameDay;
    case 2:
        return TScheduleDuplicateRule::SameRowSameMinute;
    default:
        return TScheduleDuplicateRule::SameRowSameDay;
    }
}

// A missing setting or a missing dtmSharedINI both read as 1, the same row on the same day.
TScheduleDuplicateRule ScheduleMultipleVisitsOption() {
    const int value = dtmSharedINI ? dtmSharedINI->GetIntegerValue(QStringLiteral("Tarvex"),
                                                                    QStringLiteral("ScheduleMultipleVisitsOptions"), 1)
                                   : 1;
    return ScheduleDuplicateRule(value);
}

// Offers the next full hour: 14:10 and 14:00 both give 15:00.
QDateTime ProposedVisitTime(const QDateTime &now) {
    return QDateTime(now.date(), QTime((now.time().hour() + 1) % 24, 0));
}

QDateTime ScheduledVisitMoment(const QDate &date, const QTime &time) {
    return QDateTime(date, QTime(time.hour(), time.minute()));
}

// Returns the text to show, or an empty string when the time is acceptable.
QString ScheduledVisitRefusal(const QDate &date, const QTime &time, const QDateTime &now) {
    if (!date.isValid() || !time.isValid()) return QStringLiteral("Please enter a date and time.");
    // The picked time is cut to the minute but now is not. At 14:30:20 a pick of 14:30 is refused,
    // as 14:30:00 lies before now, while 14:31 passes.
    if (date < now.date() || (date == now.date() && ScheduledVisitMoment(date, time).time() < now.time()))
        return QStringLiteral("The scheduled time frame cannot be before ") + db::dateTimeToString(now) +
               QLatin1Char('.');
    return {};
}

QString ScheduledVisitText(const QDateTime &at) {
    const db::DisplayFormats &f = db::displayFormats();
    return db::formatDateTime(f.shortDateFormat + QLatin1Char(' ') + f.shortTimeFormat, at);
}

// Counts the visits that clash with the proposed time; 0 means it is free under the rule.
int ScheduledVisitClashes(db::Connection &jail, const QString &visitorKey, const QString &excludeKey,
                          const QDateTime &at, TScheduleDuplicateRule rule) {
    const auto [from, to] = clashWindow(at, rule);
    // The person's rows: every visitor row of the same person, and the row itself (a visitor row
    // without a person number is its own person).
    const QString owner =
        rule == TScheduleDuplicateRule::SamePersonSameDay
            ? QStringLiteral("S.TvxVisitFKey IN (SELECT V.UNIQUEKEY FROM TVXVISIT V (READUNCOMMITTED) WHERE "
                             "V.UNIQUEKEY = :Visitor OR V.VKORVID = (SELECT W.VKORVID FROM TVXVISIT W "
                             "(READUNCOMMITTED) WHERE W.UNIQUEKEY = :Visitor2))")
            : QStringLiteral("S.TvxVisitFKey = :Visitor");
    QString sql = QStringLiteral("SELECT COUNT(*) FROM TvxVisitScheduled S (READUNCOMMITTED) WHERE ") + owner +
                  QStringLiteral(" AND ") + QLatin1String(kCountedVisits);
    db::Params p{{QStringLiteral("Visitor"), visitorKey},
                 {QStringLiteral("From"), from},
                 {QStringLiteral("To"), to}};
    // The same key is bound under a second name because the person's condition uses it twice; the
    // other condition has no such parameter.
    if (rule == TScheduleDuplicateRule::SamePersonSameDay) p.set(QStringLiteral("Visitor2"), visitorKey);
    // When a visit is moved its own row would count as a clash, so its key is passed to leave it
    // out.
    if (!excludeKey.isEmpty()) {
        sql += QStringLiteral(" AND S.UniqueKey <> :Exclude");
        p.set(QStringLiteral("Exclude"), excludeKey);
    }
    return jail.scalar(sql, p).toInt();
}

QList<TScheduledVisitClash> ScheduledVisitClashesOf(db::Connection &jail, const QStringList &visitorKeys,
                                                    const QDateTime &at, TScheduleDuplicateRule rule) {
    // An empty list would build IN (), which is not valid SQL.
    if (visitorKeys.isEmpty()) return {};
    const auto [from, to] = clashWindow(at, rule);
    db::Params p{{QStringLiteral("From"), from}, {QStringLiteral("To"), to}};
    QStringList names;
    // Each key gets its own parameter: three keys give :K0,:K1,:K2 in the IN list.
    for (int i = 0; i < visitorKeys.size(); ++i) {
        names << QStringLiteral(":K%1").arg(i);
        p.set(QStringLiteral("K%1").arg(i), visitorKeys[i]);
    }
    // EXISTS lists a visitor once however many visits clash. Its bracket stays open here and is
    // closed after the shared filter is appended, just before ORDER BY.
    const QString visits = rule == TScheduleDuplicateRule::SamePersonSameDay
                               ? QStringLiteral("EXISTS (SELECT 1 FROM TvxVisitScheduled S (READUNCOMMITTED) JOIN "
                                                "TVXVISIT O (READUNCOMMITTED) ON O.UNIQUEKEY = S.TvxVisitFKey "
                                                "WHERE (O.UNIQUEKEY = C.UNIQUEKEY OR O.VKORVID = C.VKORVID) AND ")
                               : QStringLiteral("EXISTS (SELECT 1 FROM TvxVisitScheduled S (READUNCOMMITTED) "
                                                "WHERE S.TvxVisitFKey = C.UNIQUEKEY AND ");
    // A juvenile visitor is named to a user without the juvenile right only as "[JUVENILE]".
    juvenilepersons::Bind(p, juvenilepersons::UserSees());
    const QString shown = juvenilepersons::Visible(QString(), QStringLiteral("C.VKORVID"));
    // For a masked person the last name becomes the mask text and the other two parts null, so
    // joinedName leaves the mask alone.
    const QString visitor =
        QStringLiteral("CASE WHEN %1 THEN C.LNAME ELSE '%2' END, CASE WHEN %1 THEN C.FNAME END, "
                       "CASE WHEN %1 THEN C.MNAME END")
            .arg(shown, QLatin1String(juvenilepersons::kMaskText));
    const QString sql =
        QStringLiteral("SELECT C.UNIQUEKEY, ") + visitor +
        QStringLiteral(", T.LNAME, T.FNAME, T.MNAME "
                       "FROM TVXVISIT C (READUNCOMMITTED) LEFT OUTER JOIN TARVEX T (READUNCOMMITTED) ON "
                       "T.BOOKNO = C.INM_BOOKNO WHERE C.UNIQUEKEY IN (") +
        names.join(QLatin1Char(',')) + QStringLiteral(") AND ") + visits + QLatin1String(kCountedVisits) +
        QStringLiteral(") ORDER BY C.UNIQUEKEY");
    QList<TScheduledVisitClash> out;
    for (const QVariantList &r : jail.rows(sql, p))
        out << TScheduledVisitClash{r[0].toString().trimmed(), joinedName(r[1], r[2], r[3]),
                                    joinedName(r[4], r[5], r[6])};
    return out;
}

// Stores one visit per visitor, all in a single transaction, so a failure at the third takes back
// the first two. The moment is stored as given; cutting it to the minute is left to the caller,
// for instance with ScheduledVisitMoment.
void InsertScheduledVisits(const QStringList &visitorKeys, const QDateTime &at, const QString &action) {
    TdtmTarvex *t = dtmTarvex;
    db::Connection &jail = *t->dbJAIL;
    const QString text = action + ScheduledVisitText(at);
    db::inTransaction(jail, [&] {
        for (const QString &key : visitorKeys) {
            jail.execute(QStringLiteral("INSERT INTO TvxVisitScheduled (UniqueKey, TvxVisitFKey, ScheduledDateTime, "
                                        "ConfirmedNoShow) VALUES (:UniqueKey, :TvxVisitFKey, :ScheduledDateTime, 0)"),
                         {{QStringLiteral("UniqueKey"), NewUniqueKey()},
                          {QStringLiteral("TvxVisitFKey"), key},
                          {QStringLiteral("ScheduledDateTime"), at}});
            // The audit row belongs to the visit: without it the visit is not kept either.
            if (!t->WriteTarvexTransLog(key, QString(), QString(), text, QStringLiteral("TVXVISITSCHEDULED"), etAdd))
                throw db::Error(QLatin1String(kTransLogErrorText));
        }
    });
}

bool ScheduledVisitorBanned(db::Connection &jail, const QString &personNo, const QDate &today) {
    // A visitor without a person number counts as not banned, and no bans are read.
    if (personNo.trimmed().isEmpty()) return false;
    return ReadVisitorBans(jail, personNo, today).Banned;
}
