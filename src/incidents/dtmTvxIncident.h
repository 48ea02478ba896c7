#pragma once
// The incident report open at the moment, with its persons involved, narratives and institutional
// charges; the pick lists used while it is edited (bookings, employees, visitors, locations); the
// signer labels of the site's jail configuration file; and the audit writer of the incident screens.
// One process-wide instance, made at start-up. Only one incident is open at a time: the windows
// read and edit these datasets directly.
#include "foundation/data/TransLog.h"
#include <QObject>
#include <QString>
#include <QVariant>

class QDateTime;

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSTable;

namespace db {
class DataSet;
}

// The eight signer labels of section "REPORTS" of JailConfig.Ini: a missing file or key reads
// "Not Applicable"; a key present with an empty value hides its signer.
struct TIncidentSignatureLabels {
    QString ReportingOfficer, Supervisor, SecuritySergeant, ShiftCommander, Lieutenant, DivisionCommander,
        DepartmentDirector, BureauSupervisor;
};
extern const char *const kNotApplicableLabel; // "Not Applicable"
// Reads the labels from JailConfig.Ini in `folder` (its name found without regard to case).
TIncidentSignatureLabels ReadIncidentSignatureLabels(const QString &folder);

// A person about to be added to the open incident, as read from the list he was chosen in.
struct TIncidentPerson {
    QString type;   // "I", "O" or "V"
    QString number; // PERKORVID: the name-index number, or the officer's personnel number
    QString bookNo; // an inmate's own booking
    QString lname, fname, mname, address, city, state, zip, phone, race, sex, height, hair, eyes;
    QVariant weight;
};
// The person of the current row of a booking list (tblTarvex), of the employee list, or of the
// name index (a visitor, by number; address and main phone included).
TIncidentPerson IncidentPersonFromBooking(const db::DataSet *bookings);
TIncidentPerson IncidentPersonFromEmployee(const db::DataSet *employees);
TIncidentPerson IncidentPersonFromNameIndex(const QString &korvid);

// What an incident raised from an inmate event is filled from: the event, its booking and the
// caller's context.
struct TIncidentFromEvent {
    QString EventKey, BookNo, MNINo, EventNo, AccessLevel, UserName;
    QString InmLName, InmFName, InmMName, Location, CfgMoveKey;
    QString RepOffName, RepOffNo, SupOffName, SupOffNo;
    QString PhysicalAddress, City, State, Zip, Phone, Race, Sex, Height, Hair, Eyes, SSN;
    QString FaciCode, FaciDesc, Narrative;
    QVariant Weight;
    QVariant ReptOnDate, ReptOnTime, OccurFromD, OccurFromT, OccurToD, OccurToT;
};
// The facts of the event current in the booking module (qryEvent) on the booking in use.
TIncidentFromEvent IncidentFromBookingEvent(const QString &narrative);
// "Last,First Middle" as the incident keeps its primary inmate's name.
QString IncidentInmateAllName(const QString &last, const QString &first, const QString &middle);

class TdtmTvxIncident : public QObject {
    Q_OBJECT
public:
    explicit TdtmTvxIncident(QObject *owner = nullptr);
    ~TdtmTvxIncident() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJail = nullptr;    // "JAIL": every incident dataset
    TKvxSQLDatabase *dbEmpMast = nullptr; // "EMPMAST": the employee list

    TKvxMSQuery *tblIncide = nullptr;    // the open incident (:INCIDENTNO), with its type's Description
    TKvxMSQuery *qryIncPer = nullptr;    // its persons, by name
    TKvxMSQuery *qryIncNar = nullptr;    // its narratives, oldest first
    TKvxMSQuery *qryIncChrg = nullptr;   // its institutional charges, by type
    TKvxMSTable *tblCFGINCHRG = nullptr; // charge codes
    TKvxMSQuery *qryMainGridIncidents = nullptr; // the record view's list (&TarvexFilter, &UserFilter)
    TKvxMSQuery *tblTarvex = nullptr;            // bookings to choose from (SetTarvexTable)
    TKvxMSQuery *tblEmpMast = nullptr;           // officers to choose from
    TKvxMSQuery *qrySelectVisitorNames = nullptr;
    TKvxMSQuery *tblCfgIncidentTypes = nullptr; // one type by :UNIQUEKEY
    TKvxMSQuery *qryCfgMove = nullptr;          // locations
    TKvxMSQuery *qryJailTransLog = nullptr;
    TKvxMSQuery *QryGeneric = nullptr, *qryGeneric3 = nullptr;

    // Context handed in by the caller that opened the incident.
    QString xsJINO, xsJIUserName, xsJIAccessLevel, xsFACICODE, xsFACIDESC, xsABookNo, xsAMNINo, xsAEvent;
    QString xsDeletePrimaryInmateAccess, xsAddPrimaryInmate, xsTvxViewJuvenileInfoAccessLevel;
    QString xsReportingOfficerSignatureLabel, xsSupervisorSignatureLabel, xsSecuritySergeantSignatureLabel,
        xsShiftCommanderSignatureLabel, xsLieutenantSignatureLabel, xsDivisionCommanderSignatureLabel,
        xsDepartmentDirectorSignatureLabel, xsBureauSupervisorSignatureLabel;
    bool xbFromBook = false;

    // Reads the eight labels into the module's fields from the jail configuration file beside
    // the shared configuration file.
    void ReadSignatureLabels();
    // Opens the incident numbered `incidentNo` with its persons, narratives and charges.
    void OpenIncident(const QString &incidentNo);
    // Reopens persons, charges and narratives for the incident row in tblIncide.
    void ReopenIncidentDetails();

    void SetTablesActive();
    // Bookings of the module's facility to choose from: current ones, or with released ones too.
    void SetTarvexTable(bool IncludeReleased);
    bool CheckIfInmateEventIsLinkToAnIncident(const QString &sEventUniqueKey, QString &sIncidentNo);
    void GoUpdatePrimaryInmateOnIncidentReport(const QString &sMNIO1, const QString &sBKNO1,
                                               const QString &sLNAME, const QString &sFNAME,
                                               const QString &sMNAME, const QString &sPersonType,
                                               const QString &sIncidentNo);
    void GoUpdateIncidentPersonsLink(const QString &sIncidentNo, const QString &sLinkMNINO,
                                     const QString &sLinkBookNo);
    void WriteJailIncidentTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                                   const QString &Note2, const QString &Event_Table,
                                   TkvxTransEventType Event);
    // Deletes the current incident of qryMainGridIncidents with its persons, narratives, charges
    // and attachments, after its refusals and questions. Answers whether it was deleted.
    bool DeleteIncident();
    // The deletion itself, in one transaction: nothing is left of the incident, or nothing goes.
    void DeleteIncidentRows(const QString &incidentNo);

    // The event's incident: an existing one is offered for edit (nothing is written); otherwise a
    // new one is numbered and stored with the event's persons and opened in the incident window.
    // Answers whether the window was shown.
    bool AddIncidentFromOutside(const TIncidentFromEvent &a);
    // Stores a new incident of the event under the next "JIN" number, with the event's primary
    // inmate and, when `withOthers`, its other persons, all in one transaction. Answers the number;
    // empty when none could be drawn (nothing stored). Throws when storing fails (nothing stored).
    QString CreateIncidentFromEvent(const TIncidentFromEvent &a, bool withOthers);
    // Whether the event lists persons besides the inmate `mniNo`.
    bool EventHasOtherPersons(const QString &eventKey, const QString &mniNo);
    // Opens the incident of the event (on that booking), or the one numbered when no event key is
    // given, in the incident window; its audit row follows when the window has closed.
    void ViewIncidentFromOutside(const QString &sUserName, const QString &sTvxNO, const QString &sTvxMNINO,
                                 const QString &sFacicode, const QString &sAccessLevel,
                                 const QString &sEventUniqueKey, const QString &sIncidentNo);

    // Whether the open incident lists a person of that type and number already.
    bool PersonAlreadyListed(const QString &personType, const QString &personNo) const;
    // Adds the person to the open incident and answers the new row's key. When `primary`, the
    // incident and all its persons point to him. When the incident came from an event, the event
    // lists him too (unless it does already), and an inmate gets a copy of the event on his own
    // booking. Everything, with the audit row, is one transaction: all of it is stored or none.
    QString AddIncidentPerson(const TIncidentPerson &person, bool primary);
    // The current person of qryIncPer came masked (a juvenile, to a user without the juvenile
    // right): tells so, audits `action` as refused and answers true. Nothing of him is read or
    // changed by this user.
    bool JuvenilePersonRefused(const QString &action, const QString &table, TkvxTransEventType event);
    // Removes the person row with that key (the event's person is no longer marked as on the
    // report); a primary person also clears the incident's primary person and every person's
    // link to it. One transaction, with its audit row.
    void RemoveIncidentPerson(const QString &uniqueKey, bool primary);
    // Copies the event to the inmate's own booking under a new event number of that booking.
    void CopyEventToInmate(const QString &eventKey, const QString &personNo, const QString &bookNo);

    // Narratives: whether every narrative of the open incident is finished (none: true); the type
    // of the next one ("I" the first, "S" after).
    bool AllNarrativesFinished() const;
    QString NextNarrativeType() const;
    // Approves or unapproves the open incident row (put in edit and posted). `approver` is the
    // approving user's employee row, null when he has none: then the approver columns and the
    // completion moment stay as they were. Unapproving clears the approver columns always.
    void SetIncidentApproval(bool approve, const db::DataSet *approver, const QDateTime &now);

    // The open incident's facts.
    bool IncidentApproved() const;
    QString IncidentText(const char *field) const;

private:
    void tblIncideAfterScroll();
    void exportPrimaryPerson(const TIncidentFromEvent &a, const QString &incidentNo);
    int exportOtherPersons(const TIncidentFromEvent &a, const QString &incidentNo);
};

extern TdtmTvxIncident *dtmTvxIncident;

// Makes the incident reports reachable from the event record (view and raise) and from the record
// view's Incidents tab (its printout); at start-up.
void RegisterIncidentLinks();
