#pragma once
// What the event screens and their tests share about events beyond the booking module's datasets:
// the kinds of person involved, the narrative handed to an incident report, and the link to the
// incident module (which comes with a later part of the program and registers itself at start-up).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
class Params;
} // namespace db

// The person column PERSONTYPE: "I" inmate, "O" officer, "V" visitor.
enum class TEventPersonType { Inmate, Officer, Visitor };
QString EventPersonTypeCode(TEventPersonType type);

// The narrative of an incident report raised from an event: the use-of-force answers and the
// comments, each after its label, joined by two line breaks. `value` answers a TVXEVENT column.
QString EventIncidentNarrative(const std::function<QVariant(const QString &column)> &value);

// Stores a TVXEVENT row of `columns` (their values bound from `params`) under the booking's next
// event number, drawn in the transaction that stores it; answers the number stored.
QString InsertEventWithNextNumber(db::Connection &connection, const QString &bookNo,
                                  const QStringList &columns, const db::Params &params);

// The places an event or incident report is recorded at: the rows of CFGMOVE that are no
// movement, by description, and the row :KEEP (the place chosen before) whatever it is.
extern const char *const kCfgLocationsSql;

// Deletes the incident report numbered `incidentNo` with everything it holds (persons, narratives,
// charges, attachments and their signatures); the event's persons are no longer marked as on it.
// Runs on the caller's connection, inside the caller's transaction.
void DeleteIncidentReportRows(db::Connection &connection, const QString &incidentNo);

// Why the incident report numbered `incidentNo` may not be deleted, as the incident window says it:
// a completed report (`completed`) or one with an approver (`approvedBy`, his personnel number).
// Empty when it may go.
QString IncidentDeleteRefusal(const QString &incidentNo, bool completed, const QString &approvedBy);

// The incident module's side of an event. Each member may be empty: the event frame greys the
// action until it is there.
struct TEventIncidentLinks {
    // Opens the incident report of the event `eventKey` on that booking, or the one numbered.
    std::function<void(const QString &userName, const QString &bookNo, const QString &personNo,
                       const QString &facilityId, const QString &accessLevel, const QString &eventKey,
                       const QString &incidentNo)>
        ViewIncidentFromOutside;
    // Raises the incident report of the event (numbered, filled from the event and booking, its
    // persons offered, its window opened); answers whether it did its work. The facts are read
    // from the booking module (the event current in qryEvent, the booking in use) and the
    // narrative given.
    std::function<bool(const QString &narrative)> AddIncidentFromOutside;
    // The incident number of the report last raised (the audit row's key 3).
    std::function<QString()> LastIncidentNo;
};
void RegisterEventIncidentLinks(TEventIncidentLinks links);
const TEventIncidentLinks &EventIncidentLinks();

// The disciplinary reports of the event current in the booking module; registered on its own, so
// that the event frame offers them whether or not the incident reports are there. Empty: greyed.
void RegisterEventDisciplinaryForms(std::function<void()> view);
const std::function<void()> &EventDisciplinaryForms();
