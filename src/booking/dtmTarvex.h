#pragma once
// The booking data module: the booking being worked on (current in TARVEX or released in
// TVXHISTO), every dataset through which the screens read and write it and its detail records,
// the main inmate list, and the context fields that tell the screens which booking, person,
// facility, table and rights apply. Screens position and edit these datasets directly.
//
// Every dataset runs on the module's jail connection dbJAIL. New rows get their UniqueKey from
// the shared after-insert handler. The scratch queries qryGeneric..qryGeneric4 carry no SQL of
// their own: each operation closes one, sets its SQL and parameters, runs it and closes it.
#include "BookingInterfaces.h"
#include "EventRecords.h"
#include "foundation/data/TransLog.h"
#include "platform/db/AsideRead.h"
#include "platform/db/Money.h"
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

enum class TVisitorAddOutcome; // booking/VisitorLink.h
class QTimer;
class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSStoredProc;
class ICicService;
class IArrestReports;
namespace db {
class Connection;
class DataSet;
class DataSource;
class Field;
class Params;
} // namespace db

class TdtmTarvex : public QObject, public IUserInformation, public ITransLogData, public IReportMaster {
    Q_OBJECT
public:
    explicit TdtmTarvex(QObject *owner = nullptr);
    ~TdtmTarvex() override;

    // --- connection ------------------------------------------------------------------------
    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbJAIL = nullptr; // program ID "JAIL"

    // --- the booking row -------------------------------------------------------------------
    TKvxMSQuery *tblTarvex = nullptr;   // TARVEX by :BOOKNO and :UNIQUEKEY, with FullName, ConfinmentDays
    TKvxMSQuery *qryTvxHisto = nullptr; // the same of TVXHISTO
    TKvxMSQuery *QryTarvex_SelectOne = nullptr;
    TKvxMSQuery *qryTarvexInm = nullptr;
    db::DataSource *dtsTarvex = nullptr; // tblTarvex, or qryTvxHisto in record mode of a released one
    db::DataSource *dtsJailHistory = nullptr;

    // --- the main list and its panels ------------------------------------------------------
    TKvxMSQuery *qryTarvex_MainGrid = nullptr;
    db::DataSource *dtsqryTarvex_MainGrid = nullptr;
    TKvxMSQuery *qryInmatesCharges = nullptr;
    TKvxMSQuery *qryPrevBookings = nullptr;
    db::DataSource *dsQryInmatesCharges = nullptr;
    db::DataSource *dtsQryPrevBookings = nullptr;

    // --- cases and charges -----------------------------------------------------------------
    TKvxMSQuery *qryCases = nullptr, *qryCharges = nullptr, *qrySelectedCharges = nullptr,
                *qryAllCurrentCharges = nullptr, *qryTvxDispo = nullptr, *qryVictims = nullptr,
                *qryGetTotalFinesAndBonds = nullptr, *qryCalcTotalFines = nullptr,
                *qryCalculateBonds = nullptr, *qryCalculateFines = nullptr, *qryHasNoBondCases = nullptr,
                *qryHasIncompleteBondInfo = nullptr, *qryPriorConvictions = nullptr,
                *qryReleasedCases = nullptr, *qryReleasedTvx = nullptr, *qryDeleteCaseCharges = nullptr,
                *qryDeleteCaseVictims = nullptr, *qrySentenceAdjCaseList = nullptr,
                *qrySentenceAdjustments = nullptr, *qryHighestCase = nullptr;

    // --- case, charge and disposition operations (CaseOperations.cpp) ------------------------
    // Each shows its own messages and failures. A case is open for changes while it is active
    // and not cancelled; charges are added and deleted only on an open case.
    // Asks, numbers and appends a case of the booking to qryCases, left unposted for the screen.
    bool AddCaseRec();
    // The same for a charge of the current case in qryCharges; refused on a case not open.
    bool AddCharges();
    // Deletes the current charge after asking; refused on a case not open.
    bool DeleteCharges();
    // Deletes the current disposition and its court moves after two questions, together.
    bool DeleteDispo();
    // True, with the refusal text, when the current case may not be changed.
    bool CaseCloseOrCancel(QString &sMessage);
    // Deletes the current case with its charges, victims, dispositions and their moves after the
    // questions, all in one transaction: a failure leaves the case whole. Then recomputes the
    // booking's pending-cases flag. When the case stays, `notDone` (if given) says whether the
    // delete was refused or declined; it is left empty when there was nothing to delete or the
    // delete failed.
    bool DeleteCaseRecord(const QString &sBookno, const QString &sCaseNo,
                          std::optional<TransAttempt> *notDone = nullptr);
    void DeleteCaseVictims(const QString &sBookno, const QString &sCaseno);
    void DeleteCaseCharges(const QString &sBookno, const QString &sCaseno);
    // The court move ("D", "Disposition Move") of the current disposition of qryTvxDispo, asking
    // for a facility when the booking has none; false after a failure (shown).
    bool AddDispositionMove(const QString &sBookNo, const QString &sMNINo);
    // Updates the one move whose FK_DISPO is the key from the current disposition; two or more
    // such moves are left alone.
    bool EditDispositionMove(const QString &sUniqueKey);
    // A move carries the disposition key in FK_DISPO.
    bool DispositionHasMove(const QString &sUniqueKey);
    void RefreshCaseReleatedTables();
    // The case rows' bond sums, kept equal to the sums over qryCases's rows.
    void SumCaseBonds();

    // --- charge appending and live-scan flags (ChargeOperations.cpp) -------------------------
    // Shows why the current case may not be changed (closed, dismissed); true when it may not.
    bool CaseRefusesChanges();
    // Numbers and appends a charge of the current case to qryCharges, left unposted for the screen:
    // the one appending of "Add Charge" and the charge window's "Add Another Charge". False when the
    // numbering refused (it told why); a failure of the dataset is thrown, the new row left to the
    // caller to cancel.
    bool AppendCharge();
    // Flips the current charge's ExcludeFromLiveScan; a charge no longer excluded takes the case
    // out of the exclusion. Case and charge are posted together or not at all.
    void ToggleChargeLiveScan();
    // Sets ExcludeFromLiveScan of the current case and of every charge of it and posts the case,
    // together or not at all.
    void ApplyCaseLiveScanToCharges(bool exclude);
    // A sealed case, for a user without the sealed right: none of its values are shown to him.
    static bool CaseHidden(bool sealed);
    // The case number as shown: "Sealed" for a sealed case to a user without the sealed right.
    static QString CaseNumberText(const QString &caseNo, bool sealed);

    // --- case bonds (CaseBonds.cpp) --------------------------------------------------------
    // The bond of the current case of qryCases: who set it (an officer, a judge, or no bond), its
    // amounts in money arithmetic, and whether the amount of the chosen kind is in step with the
    // bond amounts of the case's charges.
    enum class TCaseBondKind { Leo, Judge };
    enum class TCaseBondChoice { Leo, Judge, NoBond };
    // What a bond step tells the screen about each amount box: in step (true), out of step
    // (false), or nothing to change (empty).
    struct TCaseBondBoxes {
        std::optional<bool> Leo, Judge;
    };
    // The sum of the bond amounts of the charges of case xsTvxCASENO of booking xsTvxNO, on the
    // scratch query qryGeneric (closed again on every path); no charge or no amount counts as 0.
    // Raises.
    db::Money CaseChargesBondTotal();
    // The current case's amount of that kind equals the charges' sum, or the sum is 0. Stores the
    // answer in xbCaseBond; never changes an amount. Raises.
    bool CaseBondInStep(TCaseBondKind kind);
    // The charges' fines and bond amounts of one case of a booking (qryGetTotalFinesAndBonds);
    // 0 each without charges. Raises.
    void GetCaseTotalFinesAndBonds(const QString &sBookNo, const QString &sCaseNo, db::Money &fines,
                                   db::Money &bonds);
    // Applies (on) or clears (off) one bond choice on the current case, which goes into edit; the
    // other choices' fields are cleared as the choice demands and the kind flags follow. Raises.
    TCaseBondBoxes ApplyCaseBondChoice(TCaseBondChoice choice, bool on);
    // After a charge of the current case was posted: offers to set a bond kind for a case without
    // one, brings the amount of the case's kind to the charges' total (silently when it was in
    // step, else after asking), and posts the case. Raises.
    void CaseBondAfterChargeSaved();
    // Stores who posted the bond (a business or person index key) and posts the case; an empty
    // key changes nothing. Raises.
    void SetCaseBondPayer(const QString &sIndexKey);
    // --- events ----------------------------------------------------------------------------
    TKvxMSQuery *qryEvent = nullptr, *qryEvnPer = nullptr, *qryTvxTickets = nullptr, *qryTvxDispln = nullptr,
                *qryInsertEvent = nullptr, *qryAddEvent = nullptr, *qryAddEventPer = nullptr,
                *qryGetOrigialFromTvxEvent = nullptr, *qryEvntPersonSelect = nullptr;
    // --- events, persons involved, warnings (EventOperations.cpp) ---------------------------
    // Asks "Add new EVENT record?"; on Yes stores the next numbered event of the booking with the
    // booking's inmate as its first person, both or neither, and leaves qryEvent on it.
    bool AddEventRec();
    // Deletes the current event of qryEvent unless persons are still on it.
    void DeleteEventRec();
    // Removes the current person of qryEvnPer after its questions: another person with his place
    // on the incident report and his copy of the event; the event's own inmate (only from the
    // owning booking) with the whole event. True when something was removed. Else `notDone` (if
    // given) says whether the officer declined or the removal was refused (an approved incident
    // report, a row held elsewhere); it stays empty after a failure.
    bool DeleteIncPerson(std::optional<TransAttempt> *notDone = nullptr);
    void qryEventAfterPost(); // reopens the event's persons, warnings and disciplinary reports
    int GetAmountOfTickets(const QString &sBookno, const QString &sEventNo);
    QString GetLastReclassDate(const QString &sBookno);
    // An owning event with its copies, persons, incident report and the report's persons, in one
    // transaction, after the record locks of every row that goes. Answers the incident window's
    // refusal (nothing deleted) when a report it would change is approved, else empty. Raises
    // EKvxDBLockError (nothing deleted) when another holds one of the rows.
    QString DeleteOwningEvent(const QString &eventKey);
    // The same refusal read beforehand, so that the officer is not asked about a delete that
    // cannot be done.
    QString OwningEventDeleteRefusal(const QString &eventKey);
    // A copy: its person off the owning event and off its incident report, and the copy itself,
    // in one transaction, under the same rules. Raises likewise.
    QString DeleteEventCopy(const QString &linkKey, const QString &personNo, const QString &copyKey);
    // The person (inmate: his booking number; officer: personnel number; visitor: name-index
    // number) is listed on the event already.
    bool EventPersonListed(const QString &eventKey, const QString &personNo);
    // Adds the person to the event `eventKey` (numbers and names from the booking, the employee
    // or the name index); false when the person is not found. Raises.
    bool AddEventPerson(TEventPersonType type, const QString &key, const QString &eventKey);
    // Gives each person of the event not yet copied his copy (an inmate's on his current booking,
    // numbered there) and offers a place on the event's incident report. Raises; what was
    // stored before stays.
    void CopyEventToPersons(const QString &eventKey);
    // Appends the next numbered warning of the current event to qryTvxTickets, left unposted.
    bool AddTicketRec();
    // --- property --------------------------------------------------------------------------
    TKvxMSQuery *qryProperty = nullptr, *qryPropItems = nullptr, *qryTvxIssuedProp = nullptr,
                *qryTvxImages = nullptr, *qryGetPropertyType = nullptr;
    // --- property records, items, storage places (PropertyOperations.cpp) ---------------------
    // A storage location (CFGPROPL) counts the property records stored on it in ONLOC, kept
    // within 0..ALLOW, with AVAILABLE = (ONLOC < ALLOW) written in the same statement. A record
    // takes a place when it is first saved at a location, moves its place when the location
    // changes, and gives it back when deleted; every such change commits with the row or not at
    // all. A full location still stores the record but counts no further.
    //
    // Asks "Add new PROPERTY record?"; on Yes appends the next numbered record of the booking to
    // qryProperty (left in insert state) and stores its number in xsPROPERTYNO.
    bool AddPropertyRec();
    // Refuses an empty list or a record with items; asks; then gives the record's place back and
    // deletes it in one transaction. True when deleted.
    bool DeletePropertyRec();
    // --- medical screenings (MedicalScreeningOperations.cpp) ----------------------------------
    // Asks "Add new MEDICAL record?"; on Yes appends the booking's next numbered screening to
    // qryMedical (left in insert state for the screening frame), its number in xsTvxMEDNO.
    bool AddMedScreeningRec();
    // Refuses an empty list; asks; deletes the current screening. True when deleted.
    bool DeleteMedScreeningRec();
    // The yes/no answers a new screening starts with: false, but for those asked at intake, which
    // stay empty until answered.
    void SetMedLogicals();
    // What qryMedical selects (closing it when that changes): every column for a user with the
    // medical right, else only the screening's number, date, general information and contacts, so
    // that no list, frame or copy of the row holds the medical answers.
    void SetMedicalScreeningAccess(bool medical);
    // Posts the edited or new current record of qryProperty and moves its place from the stored
    // location to the new one, in one transaction. Raises the failure (the row stays in edit).
    void PostPropertyRec();
    // Reopens qryPropItems on the current record (after-scroll of qryProperty).
    void qryPropertyAfterScroll(db::DataSet &dataSet);
    // Posts the record when editing, then appends its next numbered item to qryPropItems (left in
    // insert state) with the chosen container. ShowMessage asks "Add new PROPERTY ITEM record?".
    bool AddPropItems(bool ShowMessage);
    // The current row of the jail configuration's location table has a free place.
    bool PropLocationAvailable();
    static bool PropLocationHasRoom(const QVariant &allow, const QVariant &onLoc);
    // Take or give back one place of a location (on the given connection, so as to join the
    // caller's transaction; by default dbJAIL). IncrementContainersInUse answers whether a place
    // was free; both report their failures in a box and then raise db::Abort.
    bool SubtractFromLocation(int iLocKey, db::Connection *connection = nullptr);
    bool IncrementContainersInUse(int iLockey, db::Connection *connection = nullptr);
    // Marks the container free once no unreleased item of any booking lies in it.
    void SubstracItemFromContainer(int iLockey, int iContainerKey, db::Connection *connection = nullptr);
    // The facts the item rule reads, and the rule: the message of the first gap, empty when the
    // item is complete.
    struct TPropItemFacts {
        QString programLevel, addPropertyLevel;
        bool recordReleased = false, cash = false, hasCashAmount = false, keptByInmate = false,
             released = false, descriptionMandatory = false;
        QString container, groupId, description;
        int qty = 0;
    };
    static QString PropertyItemGap(const TPropItemFacts &item);
    // The rule on the current rows of qryProperty and qryPropItems, told in an information box.
    bool CheckForCompletePropertyItemInformation(int iQty, const QString &sDescription);
    bool CheckForCashPropertyItemOnInmatePropertyRecord(const QString &sBookno, const QString &sPropertyNo);
    // Deletes the item's pictures; false after a failure (shown).
    bool DeletePropItemImage(const QString &sPropItemUniqueKey, db::Connection *connection = nullptr);
    // --- issued property (IssuedProperty.cpp) ----------------------------------------------
    // One item to issue: the configured item, its name as shown when issued, the quantity and the
    // chosen size (both empty without one).
    struct TIssuedItem {
        QString ItemKey, ItemName, SizeKey, SizeName;
        int Quantity = 1;
    };
    // Issues the items to the booking in one transaction on dbJAIL, all stamped with one moment and
    // the officer: all of them or, when any insert fails (raised), none.
    void IssueProperty(const QString &sBookNo, const QList<TIssuedItem> &items, const QString &sOfficerPerNo);
    // Marks every item of the booking still out returned through qryTvxIssuedProp (its record
    // locks), leaving the received date and officer as they are. False after a warning.
    bool ReturnIssuedPropertyOnInmateRelease(const QString &sBookNo);
    // --- property release persons, item release, storage places (PropertyRelease.cpp) -------
    // Lets the officer choose the receiver in the name index and writes that person into the
    // current property record ("PROPRELTO") or item ("PROPITEMRELTO"). sMNINo: the chosen person
    // (empty when cancelled; the name is then left alone).
    void AddPropertyReleasePerson(const QString &sCaller, QString &sPropertyReleasePersonName,
                                  QString &sPropertyReleasePersonMNINo);
    // Writes the person into the current row of qryProperty (name "LAST FIRST MIDDLE" with its
    // blanks kept, PROPRELEASE set) or qryPropItems (the same name trimmed, RELEASE and the time
    // set); any other sender changes nothing. False after a warning (the edit is dropped).
    bool AppendFromMNIForPropertyRelease(const QString &sSender, const QString &sMNINo, QString &sName);
    // Marks the items of the record not yet released (RELEASE false or empty) released to that
    // person at that moment, on the connection given (so as to join its transaction). Raises.
    static void ReleasePropertyRecordItems(db::Connection &c, const QString &sBookno,
                                           const QString &sPropertyNo, const QString &sName,
                                           const QString &sMNINO, const QDateTime &at);
    // The same on dbJAIL; a failure is shown.
    void GoReleasePropertyItems(const QString &sBookno, const QString &sPropertyNo, const QString &sName,
                                const QString &sMNINO);
    // Clears the location and container of every item of the current property record and frees
    // the containers they leave, in one transaction (the caller's, when one is open). A failure
    // is shown and raises db::Abort, so that the caller's transaction rolls back too.
    void ClearAsignContainersFromPropItems();
    // Takes one place of the storage location for a record (counted within 0..ALLOW, AVAILABLE in
    // step); false when the location had none free or after a failure (shown).
    bool AddToNewPropertyLocation(int iLocKey);
    // Frees each container that holds items of the booking and no unreleased item of it any more,
    // on the connection given (so as to join its transaction). Raises.
    static void FreeBookingContainers(const QString &sBookNo, db::Connection &c);
    // Undoes a record's release: its items back in the jail with their receivers cleared, the
    // record's return fields emptied, and its items' containers marked in use again, in one
    // transaction. A failure is shown and nothing changes.
    void GoUnreleasePropertyItems(const QString &sBookNo, const QString &sPropertyNo);
    // --- screening and classification ------------------------------------------------------
    TKvxMSQuery *qryMedical = nullptr, *qryAnswer = nullptr, *qrySuiSummary = nullptr,
                *qrySuicidalTest = nullptr, *qryAsses = nullptr, *qryTvxCUSTODYASSESS = nullptr;
    // --- housing and movement --------------------------------------------------------------
    TKvxMSQuery *qryTvxMove = nullptr, *qryCellHistory = nullptr, *qryBedStatus = nullptr,
                *qryReservedCells = nullptr, *qryDeleteDispo_Movement_Link = nullptr,
                *qryInmateTracking = nullptr, *qryInmateTracking_Select = nullptr, *qryTrackingHist = nullptr,
                *qryHeadCount = nullptr, *qryHeadCountDescrepancy = nullptr, *qryCheckInOut = nullptr,
                *qryCheckInOutLog = nullptr, *qryGroupCheckInOut = nullptr;
    TKvxMSStoredProc *spkvxDeleteCheckInOutRecord = nullptr;
    // --- visits ----------------------------------------------------------------------------
    TKvxMSQuery *qryVisit = nullptr, *qryVstLog = nullptr, *qryScheduledVisits = nullptr,
                *qryGroupScheduleVisitInmates = nullptr, *qryGroupScheduleVisitVisitors = nullptr,
                *qryTvxVisitRestrictionLog = nullptr;
    // --- keep-from and special needs -------------------------------------------------------
    TKvxMSQuery *qryKpFrom = nullptr, *qryDeletedKeepFrom = nullptr, *qryKeepFromTypes = nullptr,
                *qryTvxWatchLog = nullptr, *qrySpecialRequirements = nullptr, *qryInmateSkills = nullptr,
                *qryInmateAvailibleSkills = nullptr;
    TKvxMSStoredProc *spkvxCopyToKeepFromHistory = nullptr, *spkvxProgramUnassignJMS = nullptr;
    // --- keep-from pairs (KeepFromList.cpp) ------------------------------------------------
    // Lets the officer pick a person in the name index and writes the pair (a row on each side,
    // the other booking's KPFROM) in one transaction; refuses the inmate himself and a person
    // already listed, asks before pairing two inmates of one cell. Leaves qryKpFrom on the new row.
    // True when the pair was written; else `notDone` (if given) says whether the officer declined
    // (no person chosen, No to the cell question) or the person was refused; it stays empty
    // after a failure.
    bool AddKpFromFromMNI(std::optional<TransAttempt> *notDone = nullptr);
    // The inmate's own list names that person. A failure is shown and answers false.
    bool EnemyExistOnInmateKeepFromList(const QString &sInmateMNINo, const QString &sEnemyMNINo);
    // Adds one row (no mirror) for an inmate picked in the list of the other current inmates.
    bool AppendToKPFROMList();
    // One side of a deletion, inside the caller's transaction on dbJAIL: the row copied to
    // KeepFromHistory with the officer, reason and time, removed, the booking's KPFROM cleared in
    // both booking tables when it was the person's last row, and the audit row. Raises.
    void DeleteKeepFromRow(const QString &sKey, const QString &sBookNo, const QString &sMNINo, bool bLast,
                           const QString &sReason, const QString &sKpfBookNo, const QDateTime &deletedOn);
    // Deletes the row of qryKpFrom keyed sKey (this side, booking sBookNo) and the other person's
    // row naming this person, in one transaction: both or neither. Raises.
    void DeleteKeepFromPair(const QString &sKey, const QString &sBookNo, const QString &sReason,
                            const QDateTime &deletedOn);
    // Posts tblTarvex and qryTvxHisto when they are editing; a failure is shown and answers false.
    bool SaveInmateRecord();
    // The person's newest picture of that image type in the name index ("F" frontal, "B" full
    // body, "I" injury, "P" profile, "S" scars, marks and tattoos); empty when there is none.
    QByteArray GoGetPersonMugShot(const QString &sMNINO, const QString &sImageType);
    // Copies that picture and its type into tblTarvex's INMPICTURE and IMAGE_TYPE and posts, unless
    // the stored picture has the same length (then the row stays in edit). False without a person
    // or a picture of that type (told when bShowMessage), or after a failure (shown).
    bool Synch_MUG_W_MNI(const QString &sMNINO, const QString &sImageType, const QString &sMessage,
                         bool bShowMessage);
    // The open, close, dismiss and flag changes of the current case of qryCases: 0 reopen, 1 close,
    // 2 dismiss, 3 and 4 toggle bond and fine satisfied, 5 first appearance done (which also
    // completes the booking's first-appearance moves). A failure is shown.
    void OpenCloseOrCancelCase(int iWhatToDo);
    // Marks the booking's first-appearance moves completed; false after a failure (shown).
    bool SetPendingInmMovesDone(const QString &sBookNo, const QString &sMNINo);

    // --- new booking ----------------------------------------------------------------------
    // Confirms, draws a booking number, appends the booking row to tblTarvex (facility, booking
    // time and officer; no person yet) and opens the record view in insert mode. False only when
    // no number could be drawn.
    bool AddInmateRecord();
    // Fills the appended row from the person's name-index row (arrival time and federal question
    // asked as configured) and writes it with its first check-in row, the default visit
    // restriction and the person's in-jail flags in one unit of work: all of it or nothing. False
    // when the officer stopped or something failed (shown); the row then stays unposted.
    bool AppendInmateFromMNI(const QString &sInmateMNINO);
    // A current booking (any facility) holds the person. A failure is shown and answers false.
    bool ExistOnInmatesList(const QString &sMNINo);
    // A current booking other than `bookNo` holds the person; read inside a unit of work it sees
    // what the unit has written. Errors are thrown.
    bool HeldByAnotherBooking(const QString &korvid, const QString &bookNo);
    // The person born on that date is below the juvenile suspect age today.
    bool CheckIfJuvenile(const QString &sDOB);
    // The code names a state of a country other than the US in the configuration's state list
    // (the booking's ICE flag); a US state or an unknown code answers false.
    bool IsICECountryCode(const QString &sCountryCode);
    // Re-reads the person's index data into the booking in use; asks per differing index flag.
    // True when the full re-sync ran (a current booking outside view mode).
    bool UpdateInmateRecordWithMNIData(const QString &sMNINo, bool bInmateRecordIsRelease,
                                       bool bRecordInViewMode);
    // The newest picture whose type is not frontal, and its type, into tblTarvex.
    void SetLatestMugShotImageType(const QString &sMNINo);
    // The person has pictures, none of them frontal.
    bool HasMugShotButNotFrontal(const QString &sMNINo);
    void SetInmateCheckedINorOUTStatusFlag(bool bSetFlag, const QString &sMNINo, const QString &sBookNo);
    void SetInmateCasePendingFlag(bool Value, const QString &sMNINo, const QString &sBookNo);

    // --- commissary vendors and release checks ----------------------------------------------
    // Hands the booking's current data to the library of every active synchronising vendor
    // (CFGVENDOR), which writes its vendor's file. A library that cannot be loaded is told and the
    // next vendor served; any other failure is told and ends the walk. Never raises.
    void SynchInmateInfoForCommissaryVendor(const QString &sBookno, const QString &sMNINo,
                                            bool bTriggerByInmateCheckout);
    // The booking xsTvxNO has an active, not cancelled case; also stored as its CASESPEND flag.
    // A failure is shown and answers false.
    bool CheckIfCasesPending();
    // True when NO victim of the booking asks to be told of a release (so false means warn); a
    // failure is shown and answers false.
    bool InmateVictimsNeedToBeNotify(const QString &sBookNo);
    // Runs a statement on the scratch query qryGeneric, closed again on every path: no answer without
    // rows, else the named field (the first when none is named) of the first row.
    std::optional<QVariant> ScratchFirstRow(const QString &sql, const db::Params &params,
                                            const char *field = nullptr);
    // The remaining questions before a release. Each answers false after a failure it showed, except
    // InmateHasSealedCases, which raises its failures.
    bool InmateHasSealedCases(const QString &bookingNumber); // sealed cases, cancelled or not
    bool InmateHasWarrants(const QString &sMNINo);           // the person's WarAct in the name index
    bool AnyCaseNoBond();                                    // a not-cancelled no-bond case of xsTvxNO
    bool InmateVisitorsAreCurrentlyVisiting(const QString &sBookNo);
    bool InmateVisitorsHadVisitationLogs(const QString &sBookNo, const QString &sVisitorMnino);
    // True when NO issued property of the booking is still out (so false means warn).
    bool IssuedPropertyReturned(const QString &sBookNo);
    // Runs the caller's statement (parameter :MNINO) on qryGetTimesInJail, left open; the first
    // column of the first row (0 without rows).
    int GetTimesInJail(const QString &sSQLStatement, const QString &sMNINo);

    // --- victims of the booking's cases (VictimOperations.cpp) -----------------------------
    // Picks a person in the person index and adds the victim to the case xsTvxCASENO; refuses a
    // person already a victim, and a visitor of the inmate without the right to add one.
    bool AddVictimFromMNI();
    // Appends the victim with the relationship the user must choose; posts it.
    bool AppendVictimFromMNI(const QString &sVictimMNINO);
    // Opens the current victim's person record in the person index.
    void ViewVictimMNIRecord();

    // --- visitors of the booking (VisitorOperations.cpp) --------------------------------------
    // Picks a person in the person index (caller text sDescription) and hands the inmate, the
    // facility and the user's rights to the add-visitor checks, which add the visitor row. Answers
    // what became of it (no person chosen: declined).
    TVisitorAddOutcome AddVisitorRec(const QString &sCaller, const QString &sUserName, const QString &sDescription,
                       const QString &sInmateMNINo);
    // Deletes the current visitor of qryVisit unless it is visiting; `audit` (may be empty) writes
    // the delete's log row in the same transaction and answers false to leave nothing done.
    // True when the row went.
    bool DeleteVisitorRec(const std::function<bool()> &audit = {});
    // 0 allows, 1 disallows the current visitor of qryVisit (banned visitors are refused).
    void AllowOrDisallowVisitor(int iWhatToDo);
    // The expiry question and window of a disallowance; false when the officer cancelled.
    bool SetDisallowExpirationTime();
    // True when the current visitor may be allowed (its restriction passed, or overridden).
    bool CheckForDisallowExpirationTime();
    // The person holds a ban on some booking today (permanent, or ending after today).
    static bool VisitorIsBanned(const QString &aPotentialVisitor);
    // The person has ban rows; out: whether a holding ban is permanent, and the latest end.
    bool ExistOnBanList(const QString &sAddMni, QDateTime &ldExpiredDate, bool &lbPermanentBan);
    bool ExistOnInmateVictimsList(const QString &sVictimMniNo, const QString &sInmateMNINo);
    bool ExistOnInmateVisitList(const QString &sVisitorMniNo, const QString &sInmateBookNo);
    // Shows the visitor in the person index and copies the person's data into the current row.
    void UpdateVisitorRecordWithMNIData(const QString &sVisitorMNINo, const QString &sUserName);
    // The visit log of the current visitor row's booking.
    void qryVisitAfterScroll();

    // --- expungement of a released booking's person (Expungement.cpp) -------------------------
    // The officer picks the placeholder person in the name index (a name "EXPUNGE", "EXPUNGED" or
    // "EXPUNGEMENT", with a date of birth); true when the booking xsTvxNO was rewritten. Else
    // `notDone` (if given) says whether the officer declined (no person chosen) or the chosen
    // person was refused; it stays empty after a failure.
    bool ExpungmentOfInmate(const QString &sMNINo, std::optional<TransAttempt> *notDone = nullptr);
    // Rewrites the person xsTvxMNINO's rows of booking xsTvxNO with the placeholder's data, all
    // tables in one transaction under the record locks of every row it changes; false (after the
    // message) when nothing was changed, `notDone` (if given) then saying Refused when a row was
    // held elsewhere.
    bool GoExpungeInmateRecords(const QString &sSelectedMNINo,
                                std::optional<TransAttempt> *notDone = nullptr);
    // The tables it walks, in order, and the statements of one of them.
    QStringList ExpungementTablesRewritten() const;
    static QStringList ExpungementStatements(const QString &table);

    // --- the release of the booking (ReleaseInmate.cpp) ---------------------------------------
    // Releases the booking of tblTarvex (xsTvxNO, xsTvxMNINO set, the row posted with its release
    // data): the person's index flags, movements, reservation, watches, visits, cell and bed, the
    // open stay, the checked-in flag, program assignments, then the row copied to TVXHISTO and
    // deleted. Every statement runs on dbJAIL and so joins the caller's open transaction, which
    // must be there: the release writes nothing outside it. A failure is shown once with the
    // operation's suffix and raised as db::Abort, so that the caller rolls back.
    void GoReleaseInmate();
    // Appends to xDestination a copy of xSource's row at xbToBeReleaseBookmark (computed columns
    // left out, NAMERELEAS true, ACCOUNT false) and posts it. Raises.
    void MoveReleaseInmateToHistory(db::DataSet *xSource, db::DataSet *xDestination);
    // Ends the booking's program assignments with the reason, by the signed-in officer. Raises.
    void CallProgramUnassignJMS(const QString &RemovalReason);
    // The main window on its released tab, searched for the booking (after the release committed).
    void ShowReleasedBooking(const QString &bookNo);

    // --- arrest-charge import (ArrestImport.cpp) --------------------------------------------
    // The arrest reports the import reads; start-up registers the arrest reports module (none:
    // the import refuses). Not owned here.
    IArrestReports *arrestReports = nullptr;
    // The chosen arrest report into the current case of qryCases (numbers, officer, agency,
    // arrest moment, bond), the report charges at `aBookmarks` (of its charges dataset, in that
    // order) into new charges of the case, the report's victims into victims of the case (one
    // already on the case is updated): one transaction of the jail database, with its audit rows.
    // Then the report is stamped with the booking number; a failure there is warned of and the
    // import stands. False after a failure (shown), which leaves nothing of the import.
    bool ImportArrestCharges(const QList<quint64> &aBookmarks);

    // The outcome of an arrival moment entered for a new booking.
    enum class TArrivalCheck { Accept, Future, Empty, LongAgo };
    static TArrivalCheck CheckArrivalTime(const QDateTime &entered, const QDateTime &now);

    // The record view that AddInmateRecord opens; start-up registers it (none: nothing opens).
    static void SetNewBookingRecordView(std::function<int()> viewInmateRecord);
    // The statement of tblTarvex: one booking by :BOOKNO and :UNIQUEKEY.
    static QString BookingRowSql();

    // --- logs ------------------------------------------------------------------------------
    TKvxMSQuery *qryOfficerLog = nullptr, *qryJL_TVX_XRef = nullptr;
    TKvxMSQuery *qryJailTransLog = nullptr; // "Select top 5" of JailTransLog: appends only
    TKvxMSQuery *qryErrorLog = nullptr;     // "Select top 5" of ErrorLog: appends only
    // --- statistics and CIC ----------------------------------------------------------------
    TKvxMSQuery *qryDOCTemp = nullptr, *qryDOCTotals = nullptr, *qryCicReplies = nullptr;
    // --- scratch ---------------------------------------------------------------------------
    TKvxMSQuery *qryGeneric = nullptr, *qryGeneric2 = nullptr, *qryGeneric3 = nullptr, *qryGeneric4 = nullptr;
    TKvxMSQuery *qryInmateCountRefresh = nullptr, *qryGetTimesInJail = nullptr,
                *qryGetInmateFullName = nullptr, *qryGetBookNoFromTvxAndTvxHisto = nullptr,
                *qryLookupWorkReleaseColor = nullptr;

    // Every dataset of the module, in creation order.
    QList<db::DataSet *> DataSets() const { return m_dataSets; }

    // One-shot refresh of the main window's panels, restarted by every scroll of the list.
    QTimer *tmrMasterDetailRefresh = nullptr;

    // --- context ---------------------------------------------------------------------------
    QString xsTvxNO, xsTvxMNINO, xsInmateRecordUniqueKey, xsInmateFullName, xsCELLNO;
    QString xsTvxCASENO, xsTvxCHARGENO, xsTvxMEDNO, xsTvxEVNNO, xsPROPERTYNO, xsPROPITEMNO, xsVICMNINO,
        xsVISMNINO, xsEVNT_UNIQUEKEY;
    QString xsTvxUserName;
    QString xsFacilityID, xsFacilityDesc;
    db::DataSet *xsJailTableInUse = nullptr;         // tblTarvex, qryTvxHisto or qryTarvex_MainGrid
    db::DataSource *xsJailDataSourceInUse = nullptr; // dtsTarvex, dtsJailHistory or dtsqryTarvex_MainGrid
    bool xbIsRelease = false, xbViewMode = false, xbInsertMode = false;
    QString xsEditReleasedInmate;
    QString xsTvxAccessLevel, xsTvxINSIDAccessLevel, xsTvxINFIRMAccessLevel, xsTvxTRANSAccessLevel,
        xsTvxCLASSIAccessLevel, xsJailCFGAccessLevel, xsTvxVISITAccessLevel, xsTvxSENTEAccessLevel,
        xsTvxRELAccessLevel, xsTvxViewJuvenileInfoAccessLevel, xsInmateHoldAccessLevel,
        xsViewVictimAccessLevel, xsAddVictimAccessLevel, xsDeleteVictimAccessLevel;
    QString xsCancelMoveAccess, xsCompleteMoveAccess, xsEditMoveAccess, xsAddKeepFromAccess,
        xsDeleteKeepFromAccess, xsEnableKeepFromAccess, xsEditKeepFromAccess, xsViewAssessmentAccess,
        xsAddEditAssessmentAccess, xsDeleteAssessmentAccess, xsPrintAssessmentAccess, xsTransferInmateAccess,
        xsSuicideTestAccess, xsAddVisitorsAccess, xsDeleteVisitorsAccess, xsAllowOrDisallowAccess,
        xsChangeJurisdictionAccess, xsEditJurisdictionHistoryAccess, xsEditWorkLogAccess,
        xsApproveDisapproveOverride, xsAdd_EditCasesAccess, xsDeleteCasesAccess, xsCloseCasesAccess,
        xsOpenCasesAccess, xsCancelCasesAccess, xsOverrideRecommendedCustodyLevel,
        xsImportArrestChargesAccess, xsAdd_EditChargesAccess, xsDeleteChargesAccess, xsCellAssignmentsAccess,
        xsOverrideCellCustodyAssignmentsAccess, xsReserveCellAccess, xsUnReserveCellAccess,
        xsOverwriteReservedCellAccess, xsBookInmateAccess, xsExpungementAccess, xsDeleteProperty,
        xsAddProperty, xsReleaseProperty, xsViewProperty, xsFingerPrint, xsAddMedicalScreening,
        xsDeleteMedicalScreening, xsImportOffenseCharges, xsViewMedicalScreening, xsAddVisitorAsVictim,
        xsHeadCountDiscrepAccess, xTvxsArchiveInmatesAccess, xsTvxUnArchiveInmatesAccess,
        xsPrepareForDiscrepAccess, xsDeleteCustodyAssess, xsAddEditCustodyAssess, xsViewCustodyAssess,
        xsAddSpecialRequirementsAccess, xsEditSpecialRequirementsAccess, xsDeleteSpecialRequirementsAccess,
        xsCanEditBookDate, xsMakeRecordPublic;
    db::Money xdBONJUDAMOUNTTOTAL, xdBONLEOAMOUNTTOTAL, xdBONDAMOUNTSTOTAL;
    double xdInmateBalance = 0, xdBondOutAmount = 0, xdOutstandingBalance = 0, xdBondAmountLeftInAcct = 0,
           xcFedPaymentRange = 0, xcCountPaymentRange = 0;
    int xiInmatesCount = 0, xiInmatesOnJail = 0, xiLabelsAmount = 0, xiRowToStart = 0, xiColumnStart = 0,
        xiActualLocKey = 0, xiActualLocationKey = 0, xiActualContainerKey = 0, xiContainderID = 0,
        xiBankUniquekey = 0, xiGetCellKey = 0;
    QString xsActualLocCode, xsActualLocDesc, xsActualContainerDesc, xsContainderDesc, xsCellNORangeStart,
        xsCellNORangeEnd, xsRangeTimeStart, xsRangeTimeEnd, xsHousingUnit, xsCurrentOrder, xsActualIndex,
        xsACCTNO, xsAccountNo, xsBankAccountNo, xsBankName, xsTypeOfCheck, xsTransNo, xsInmateName;
    bool xbAllCells = false, xbCaseInserted = false, xbChargeInserted = false, xbLeoBond = false,
         xbJudgeBond = false, xbCaseBond = false, xbNewSuicidalTest = false, xbPressok = false,
         xbBondOut = false, xbSubtractBondFromAccount = false, xbNewAssessment = false,
         xbNewAssessmentModify = false, xbCustodyAssessment = false, xbCustodyReClass = false,
         xbAllowNonWeekenersInmatesCkeckInOut = false, xbToBeRelease = false;
    bool xbBuiltWithDBConnected = false;
    // Bookmark of the booking row being released (MoveReleaseInmateToHistory).
    quint64 xbToBeReleaseBookmark = 0;

    bool KeepFromAtCellLevel() const { return FKeepFromAtCellLevel; }
    void SetKeepFromAtCellLevel(bool cellLevel) {
        FKeepFromAtCellLevel = cellLevel;
    } // the setting, read at creation
    bool ShowWitnessSignatures() const { return FShowWitnessSignatures; }
    void SetShowWitnessSignatures(bool v) { FShowWitnessSignatures = v; }
    // The CIC query service: set by the record view's Release tab, released with this module.
    std::shared_ptr<ICicService> cicService;
    QStringList aTablesToBeExpungment; // the 30 tables the expungement rewrites

    // --- creation --------------------------------------------------------------------------
    // The create step; answers false after a failure was reported (see CreateTarvexModule).
    bool DataModuleCreate();
    bool CreationFailed() const { return m_creationFailed; }

    // --- shared handlers -------------------------------------------------------------------
    static void AllDataSetsAfterInsert(db::DataSet &dataSet); // a new UniqueKey
    void TurnOnTvxQueries();
    void TurnOnMastCFGTables();

    // IUserInformation, ITransLogData, IReportMaster
    void GetCurrentUser(TUserInformation &user) override;
    QString GetLogModuleName() override;
    db::DataSet *GetLogTable() override;
    db::Connection *GetDatabaseConnection() override;
    void GetFacility(TFacilityInformation &facility) override;

    // --- detail refresh, list display and tab counts ----------------------------------------
    void qryTarvex_MainGridAfterScroll(db::DataSet &dataSet);
    void tmrMasterDetailRefreshTimer();
    void RefreshDetailTablesInUse();
    void RefreshMainGridDetails();
    void RefreshEventDetails();
    void SetInmateListDisplay(IInmateListDisplay *display) { m_listDisplay = display; }
    void UpdateTabsInmatesCountCaption(int iGridIndex);
    // The released tab's count is read beside the window (a count over the whole history):
    // waits until its caption has followed the last update (tests, benchmarks).
    bool WaitForReleasedCount(int timeoutMs = 30000);
    void GetInmateCellNo(const QString &sBookNo, const QString &sFacicode, QString &sCellNo);
    void GetInmateFullName(const QString &sBookNo, QString &sFullName);
    // Days served of the row of a booking dataset: release (else today) minus booking date.
    int GetDaysServe(db::DataSet &dataSet);

    // The person has a current booking (a row of TARVEX). A failure is shown and answers false.
    bool CurrentlyInJail(const QString &MNINo);
    // calcInJail of the keep-from lists: whether the kept-from person is in jail now. A failure
    // goes to the error-log hook only.
    void qryKpFromCalcFields(db::DataSet &dataSet);

    // Deletes the current movement of qryTvxMove after asking; false when nothing was deleted.
    bool DeleteTransportationRec();

    // --- logs ------------------------------------------------------------------------------
    // False when the row could not be written (the failure was shown).
    bool WriteTarvexTransLog(const QString &Key1, const QString &Key2, const QString &Key3,
                             const QString &Note2, const QString &Event_Table, TkvxTransEventType Event);
    // Appends one ErrorLog row; a failure to write it propagates to the caller.
    void ErroLoggingEntry(const QString &sDescription, const QString &sModule, const QString &sPlace);

    // The day the module takes for "today" and "now"; tests stand in their own (nullptr: now).
    static void SetClock(std::function<QDateTime()> clock);
    static QDateTime Now();

private:
    TKvxMSQuery *query(const char *name, const QString &sql = {}, bool newKeys = true);
    TKvxMSStoredProc *storedProc(const char *name, const char *procedure);
    void bindDisplayFormats();
    bool hasCurrentBooking(const QString &MNINo); // raises its failures
    // Puts the picture and its type into tblTarvex unless the stored one has the same length;
    // answers whether it changed the row (which must be editing).
    bool setBookingPicture(const QByteArray &picture, const QString &imageType);
    // The newest non-frontal picture of the person and its type; empty when none.
    QByteArray latestOtherPicture(const QString &sMNINo, QString &imageType);
    bool askArrivalTime(QDateTime &arrival);
    void copyPersonIntoBooking(const QString &korvid, bool allowVisit, bool federal,
                               const QDateTime &arrival);
    void stampLastUpdate(db::DataSet &d);
    void bindCaseHandlers(); // qryCases's statement and handlers (CaseOperations.cpp)
    void numberNewRows();    // new cases, charges, property, moves ... take their number as stored
    QVariant workReleaseColor(const QString &workRelType);
    // Takes a person off an event (EventOperations.cpp): his TVXEVNPER rows `personRows`, his
    // places on its incident reports and his copies `copies` (conditions with :EventKey, :KORVID
    // and what else `p` binds), under their locks; the refusal when a report is approved.
    QString RemoveEventPerson(const db::Params &p, const QString &personRows, const QString &copies);

    QList<db::DataSet *> m_dataSets;
    IInmateListDisplay *m_listDisplay = nullptr;
    db::AsideRead *m_releasedCount = nullptr;
    bool FKeepFromAtCellLevel = true;
    bool FShowWitnessSignatures = true;
    bool m_creationFailed = false;
    std::optional<QHash<QString, QVariant>> m_workRelColors; // WORKRELCOLOR by upper-case type
};

extern TdtmTarvex *dtmTarvex;

// The main list's medical-screening-due column (its &ScreeningDue macro, ending in ","), for the
// current bookings' table or the released bookings'.
QString InmateListScreeningDueColumn(bool released);

// What start-up must do when the booking module cannot be created: set its abort flag
// (xbUserAbort of the jail configuration module) and end the program. Start-up installs both;
// without them the failure is only reported.
struct TTarvexStartupHooks {
    std::function<void()> SetUserAbort;
    std::function<void()> Terminate;
};
void SetTarvexStartupHooks(TTarvexStartupHooks hooks);
// The booking modules' warning when stored with their connection open, and their way of ending the
// program then: start-up's hook, else the platform's ending.
extern const char *const kBookingBuiltWithDBConnectedText;
void EndBookingProgram();

// Start-up's creation step: creates the module into dtmTarvex. A failure has been shown with
// " (Application will terminate)", the abort flag set and termination asked for; the answer is
// then false (the module stays created so that teardown frees it in order).
bool CreateTarvexModule(QObject *owner = nullptr);

// Duration text of a span in days ("12d"): rounded to whole minutes, whole days only.
QString TarvexDurationText(double days);
