#pragma once
// The rules of the incident screens that depend on nothing but their inputs: which actions a user
// may take, whether a signer is shown, and whether a range of occurrence lies in the future.
#include <QDateTime>
#include <QString>
#include <QVariant>

// What the incident window enables, from the user's level for the incident module, his level for
// approving reports, the report's state and whether it lists any person.
struct TIncidentActions {
    bool Edit = false, AddPerson = false, DeletePerson = false, Statement = false, MniRecord = false,
         Approve = false;
};
TIncidentActions IncidentActions(const QString &accessLevel, const QString &approveLevel, bool approved,
                                 bool hasPersons);

// A signer is shown unless the site configured an empty label for him.
inline bool IncidentSignerShown(const QString &label) {
    return !label.isEmpty();
}

// The moment a date column and a time column stand for together: the date's day and the time's
// time of day, read as typed at `now` (a time of the hour the clock repeats names two moments). An
// empty date counts as the beginning of the calendar.
QDateTime IncidentMoment(const QDateTime &date, const QDateTime &time, const QDateTime &now);
// Whether the start or the end of the range of occurrence lies after `now`.
bool IncidentOccurrenceInFuture(const QDateTime &fromDate, const QDateTime &fromTime, const QDateTime &toDate,
                                const QDateTime &toTime, const QDateTime &now);

// The name of a person as the incident screens ask about it: "LAST, FIRST MIDDLE", trimmed.
QString IncidentPersonName(const QString &lname, const QString &fname, const QString &mname);

// May the user change a narrative that `author` wrote (his login name) with this approval level?
bool MayChangeNarrative(const QString &author, const QString &userName, const QString &approveLevel);

// The printed name of a narrative type: "I" INITIAL, "S" SUPPLEMENT, "N" INVESTIGATIVE, "P" PROBABLE
// CAUSE; empty for any other code.
QString NarrativeTypeName(const QString &code);

// A text as a column of that width stores it: trimmed and cut; NULL when nothing is left.
QVariant FitColumn(const QString &v, int width);
