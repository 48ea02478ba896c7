/*
 * Works out the answers the incident screens and the report need from the values passed in,
 * without database access or state, so the functions can be called in any order. Text codes are
 * compared exactly, apart from the trimming shown. The two functions on occurrence build on each
 * other: one joins date and time, the other compares the result with the present.
 */
#include "IncidentRules.h"
#include "platform/os/LocalTime.h"

TIncidentActions IncidentActions(const QString &accessLevel, const QString &approveLevel, bool approved,
                                 bool hasPersons) {
    const bool full = accessLevel == QLatin1String("FA");
    TIncidentActions a;
    a.Edit = full && !approved;
    a.AddPerson = full && !approved;
    a.DeletePerson = full && !approved && hasPersons;
    // Needs neither full access nor an open report, only a person to show it for.
    a.Statement = hasPersons;
    a.MniRecord = full && !approved && hasPersons;
    a.Approve = approveLevel == QLatin1String("FA");
    return a;
}

QDateTime IncidentMoment(const QDateTime &date, const QDateTime &time, const QDateTime &now) {
    // The year 1 lies before any present moment, so a missing date never counts as future,
    // whatever the time says.
    if (!date.isValid()) return QDateTime(QDate(1, 1, 1), QTime(0, 0));
    return os::localMoment(QDateTime(date.date(), time.isValid() ? time.time() : QTime(0, 0)), now);
}

bool IncidentOccurrenceInFuture(const QDateTime &fromDate, const QDateTime &fromTime, const QDateTime &toDate,
                                const QDateTime &toTime, const QDateTime &now) {
    return IncidentMoment(fromDate, fromTime, now) > now || IncidentMoment(toDate, toTime, now) > now;
}

QString IncidentPersonName(const QString &lname, const QString &fname, const QString &mname) {
    return (lname.trimmed() + QStringLiteral(", ") + fname.trimmed() + QStringLiteral(" ") + mname.trimmed())
        .trimmed();
}

bool MayChangeNarrative(const QString &author, const QString &userName, const QString &approveLevel) {
    return author.trimmed().compare(userName.trimmed(), Qt::CaseInsensitive) == 0 ||
           approveLevel == QLatin1String("FA");
}

QString NarrativeTypeName(const QString &code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("I")) return QStringLiteral("INITIAL");
    if (c == QLatin1String("S")) return QStringLiteral("SUPPLEMENT");
    if (c == QLatin1String("N")) return QStringLiteral("INVESTIGATIVE");
    if (c == QLatin1String("P")) return QStringLiteral("PROBABLE CAUSE");
    return QString();
}

QVariant FitColumn(const QString &v, int width) {
    // Trims first and cuts afterwards, so leading blanks use up no width: "  ABCDEF" at width 3
    // gives "ABC".
    const QString s = v.trimmed().left(width);
    return s.isEmpty() ? QVariant() : QVariant(s);
}
