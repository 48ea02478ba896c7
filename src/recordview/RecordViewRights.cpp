/*
 * Loads a user's access levels for the record view and turns levels into yes or no answers about
 * what may be edited. RightsOfGroup pairs each right's key with the address of the string that
 * receives it, and LookUpRights walks that table and stores what the access module returns. The
 * TRecordEditRules methods do no lookups: they judge by the modes and levels held in the object,
 * so these must be filled before a rule is asked. Throughout, view-only refuses everything, and a
 * released booking is either refused or needs the extra right to edit released records.
 */
#include "RecordViewRights.h"
#include "booking/dtmTarvex.h"
#include "foundation/signin/dtmAccess.h"

// Blanks around the level and letter case do not count, so " fa " is full access. An empty level
// is not full, so a right that was not loaded refuses.
bool IsFull(const QString &level) {
    return level.trimmed().compare(QLatin1String("FA"), Qt::CaseInsensitive) == 0;
}

// Not the opposite of IsFull: a level that is neither blank, XX nor FA fails both tests, so one
// cannot be written as the negation of the other.
bool IsNone(const QString &level) {
    const QString l = level.trimmed();
    return l.isEmpty() || l.compare(QLatin1String("XX"), Qt::CaseInsensitive) == 0;
}

// The entries hold addresses inside `t` and `w`, so the list may be used only while both objects
// live. Building it reads and changes nothing; a new right needs one line here and a string to
// receive it.
QList<TRightLookup> RightsOfGroup(TRightsGroup group, TdtmTarvex &t, TRecordViewWindowRights &w) {
    using R = TRightLookup;
    // Some rights stand in two groups on purpose of use: VIEW_SCREENING in Creation and
    // MedicalScreening, AddVisitorAsVic in Visitors and Cases. Each pair writes the same string,
    // so loading either group refreshes it. Creation is the one group that also fills the window's
    // own rights in `w`.
    switch (group) {
    case TRightsGroup::Creation:
        return {R{"JAIL", "TARVEX", "CHANGE_JURIS", &t.xsChangeJurisdictionAccess},
                R{"JAIL", "TARVEX", "FINGER_PRINT", &t.xsFingerPrint},
                R{"JAIL", "TARVEX", "VIEW_SCREENING", &t.xsViewMedicalScreening},
                R{"JAIL", "TARVEX", "EDIT_RELEASED", &t.xsEditReleasedInmate},
                R{"JAIL", "TARVEX", "PUBLICRECORD", &t.xsMakeRecordPublic},
                R{"JAIL", "TARVEX", "SUSPEND_WATCH", &w.xsSuspendWatchAccess},
                R{"JAIL", "TARVEX", "COMPLETE_WATCH", &w.xsCompleteWatchAccess},
                R{"JAIL", "JAILVISIT", "EDITRESTRICTION", &w.xsEditInmateVisitRestrictionAccess},
                R{"JAIL", "TARVEX", "Modify_Booking_Date", &t.xsCanEditBookDate},
                R{"JAIL", "TARVEX", "DEL_ATTACHMENTS", &w.DeleteAttachments},
                R{"JAIL", "TARVEX", "Modify_Attachments", &w.ModifyAttachments}};
    case TRightsGroup::Property:
        return {R{"JAIL", "TARVEX", "ADD_PROPERTY", &t.xsAddProperty},
                R{"JAIL", "TARVEX", "DELETE_PROPERTY", &t.xsDeleteProperty},
                R{"JAIL", "TARVEX", "VIEW_PROPERTY", &t.xsViewProperty},
                R{"JAIL", "TARVEX", "RELEASEPROPERTY", &t.xsReleaseProperty}};
    case TRightsGroup::MedicalScreening:
        return {R{"JAIL", "TARVEX", "ADD_SCREENING", &t.xsAddMedicalScreening},
                R{"JAIL", "TARVEX", "DEL_SCREENING", &t.xsDeleteMedicalScreening},
                R{"JAIL", "TARVEX", "VIEW_SCREENING", &t.xsViewMedicalScreening}};
    case TRightsGroup::Classification:
        return {R{"JAIL", "TARVEX", "ADD_KEEP_FROM", &t.xsAddKeepFromAccess},
                R{"JAIL", "TARVEX", "EDIT_KEEP_FROM", &t.xsEditKeepFromAccess},
                R{"JAIL", "TARVEX", "DELETE_KEEPFROM", &t.xsDeleteKeepFromAccess},
                R{"JAIL", "TARVEX", "ENABLE_KEEPFROM", &t.xsEnableKeepFromAccess},
                R{"JAIL", "TARVEX", "VIEW_ASSESSMENT", &t.xsViewAssessmentAccess},
                R{"JAIL", "TARVEX", "ADDEDIT_ASSESS", &t.xsAddEditAssessmentAccess},
                R{"JAIL", "TARVEX", "DEL_ASSESSMENT", &t.xsDeleteAssessmentAccess},
                R{"JAIL", "TARVEX", "PRINTASSESSMENT", &t.xsPrintAssessmentAccess},
                R{"JAIL", "TARVEX", "TRANSFER_INMATE", &t.xsTransferInmateAccess},
                R{"JAIL", "TARVEX", "SUICIDE_TEST", &t.xsSuicideTestAccess},
                R{"JAIL", "TARVEX", "ASSIGN_CELL", &t.xsCellAssignmentsAccess},
                R{"JAIL", "TARVEX", "RESERVE", &t.xsReserveCellAccess},
                R{"JAIL", "TARVEX", "UNRESERVE", &t.xsUnReserveCellAccess},
                R{"JAIL", "TARVEX", "RESERVE_OVER", &t.xsOverwriteReservedCellAccess},
                R{"JAIL", "TARVEX", "CELL_CUST_ASSIG", &t.xsOverrideCellCustodyAssignmentsAccess},
                R{"JAIL", "JAILCLASSI", "AddEditCustRecs", &t.xsAddEditCustodyAssess},
                R{"JAIL", "JAILCLASSI", "DeleteCustRecs", &t.xsDeleteCustodyAssess},
                R{"JAIL", "JAILCLASSI", "ViewCustRecs", &t.xsViewCustodyAssess},
                R{"JAIL", "JAILCLASSI", "OverrideCustody", &t.xsOverrideRecommendedCustodyLevel},
                R{"JAIL", "JAILCLASSI", "ApproveOverride", &t.xsApproveDisapproveOverride}};
    case TRightsGroup::Visitors:
        return {R{"JAIL", "JAILVISIT", "ADD_VISITORS", &t.xsAddVisitorsAccess},
                R{"JAIL", "JAILVISIT", "DELETE_VISITORS", &t.xsDeleteVisitorsAccess},
                R{"JAIL", "JAILVISIT", "ALLOW_DISALLOW", &t.xsAllowOrDisallowAccess},
                R{"JAIL", "TARVEX", "AddVisitorAsVic", &t.xsAddVisitorAsVictim}};
    case TRightsGroup::Cases:
        return {R{"JAIL", "TARVEX", "ADD_EDIT_CASES", &t.xsAdd_EditCasesAccess},
                R{"JAIL", "TARVEX", "DELETE_CASES", &t.xsDeleteCasesAccess},
                R{"JAIL", "TARVEX", "CLOSE_CASES", &t.xsCloseCasesAccess},
                R{"JAIL", "TARVEX", "OPEN_CASES", &t.xsOpenCasesAccess},
                R{"JAIL", "TARVEX", "CANCEL_CASES", &t.xsCancelCasesAccess},
                R{"JAIL", "TARVEX", "IMPORT_CHARGES", &t.xsImportArrestChargesAccess},
                R{"JAIL", "TARVEX", "IMPORT_OFFENSE", &t.xsImportOffenseCharges},
                R{"JAIL", "TARVEX", "ADD_EDIT_CHARGE", &t.xsAdd_EditChargesAccess},
                R{"JAIL", "TARVEX", "DELETE_CHARGES", &t.xsDeleteChargesAccess},
                R{"JAIL", "TARVEX", "AddVisitorAsVic", &t.xsAddVisitorAsVictim}};
    case TRightsGroup::Release:
        return {R{"JAIL", "TARVEX", "INMATE_HOLD", &t.xsInmateHoldAccessLevel}};
    case TRightsGroup::AllVictims:
        return {R{"JAIL", "TARVEX", "VIEW_VICTIM", &t.xsViewVictimAccessLevel},
                R{"JAIL", "TARVEX", "ADD_VICTIM", &t.xsAddVictimAccessLevel},
                R{"JAIL", "TARVEX", "DELETE_VICTIM", &t.xsDeleteVictimAccessLevel},
                R{"JAIL", "ALL_APPS", "VIEWJUV", &t.xsTvxViewJuvenileInfoAccessLevel}};
    case TRightsGroup::SpecialRequirements:
        return {R{"JAIL", "TARVEX", "ADD_SPEC_REQ", &t.xsAddSpecialRequirementsAccess},
                R{"JAIL", "TARVEX", "DEL_SPEC_REQ", &t.xsDeleteSpecialRequirementsAccess}};
    }
    // A value outside the enumeration gives an empty list, and LookUpRights then leaves all levels
    // as they were.
    return {};
}

// Overwrites the levels of this one group and leaves the others as last loaded. The access module
// must exist by now, and the user name in `t` must be set, since each lookup is made for that
// user.
void LookUpRights(TRightsGroup group, TdtmTarvex &t, TRecordViewWindowRights &w) {
    for (const TRightLookup &r : RightsOfGroup(group, t, w))
        *r.Target = dtmAccess->GetAccessLevel(t.xsTvxUserName, QLatin1String(r.Suite),
                                              QLatin1String(r.Module), QLatin1String(r.Section));
}

// Full program access is needed in both cases; a released booking asks for the edit-released right
// on top of it.
bool TRecordEditRules::JurisdictionEditable() const {
    if (Modes.ViewOnly) return false;
    if (Modes.Released) return IsFull(Program) && IsFull(EditReleased);
    return IsFull(Program);
}

// Stricter than the jurisdiction rule: once the booking is released, even the edit-released right
// does not open the identity fields.
bool TRecordEditRules::IdentityEditable() const {
    return !Modes.ViewOnly && !Modes.Released && IsFull(Program);
}

// Builds on IdentityEditable, so the date is locked on a view-only or released booking whatever
// its own right says.
bool TRecordEditRules::ChangeBookDate() const {
    return IdentityEditable() && IsFull(CanEditBookDate);
}

// The order of the tests matters: released is settled before new booking. A new booking has the
// group on just while `addInmateOn` is false, and an existing current one has it on without asking
// for a level here.
bool TRecordEditRules::BookingGroupEnabled(bool addInmateOn) const {
    if (Modes.ViewOnly) return false;
    if (Modes.Released) return IsFull(Program) && IsFull(EditReleased);
    if (Modes.NewBooking) return !addInmateOn;
    return true;
}

// Needs the make-public right in every case that can answer true. With Program and MakePublic at
// "FA" but EditReleased blank, a current booking gives true and a released one false.
bool TRecordEditRules::PublicRecordEnabled(bool addInmateOn) const {
    if (Modes.ViewOnly) return false;
    if (Modes.Released) return IsFull(Program) && IsFull(EditReleased) && IsFull(MakePublic);
    if (Modes.NewBooking && addInmateOn) return false;
    return IsFull(Program) && IsFull(MakePublic);
}

// The last line reads as "if released, then edit-released must be full"; for a current booking the
// first half is already true and that right is not looked at.
bool TRecordEditRules::ClassificationEditable() const {
    if (Modes.ViewOnly || !IsFull(Program) || !IsFull(Classification)) return false;
    return !Modes.Released || IsFull(EditReleased);
}

// An empty keep-from list locks the comments even for a user with all the rights.
bool TRecordEditRules::KeepFromCommentsEditable(bool listEmpty) const {
    if (Modes.ViewOnly || listEmpty || !IsFull(EditKeepFrom) || !IsFull(Program)) return false;
    return !Modes.Released || IsFull(EditReleased);
}

// Stays open after release for a user with the edit-released right, so the details can still be
// changed then, while the release button below goes off for good.
bool TRecordEditRules::ReleaseInfoEditable() const {
    if (Modes.ViewOnly || !IsFull(ReleaseRight) || !IsFull(Program)) return false;
    return !Modes.Released || IsFull(EditReleased);
}

bool TRecordEditRules::ReleaseButtonEnabled() const {
    return !Modes.ViewOnly && !Modes.Released && IsFull(ReleaseRight) && IsFull(Program);
}

// True just for an existing, current booking that this user may fully edit and classify; in all
// other cases the mandatory checks are not applied.
bool TRecordEditRules::MandatoryChecksApply() const {
    return !Modes.NewBooking && !Modes.ViewOnly && !Modes.Released && IsFull(Program) &&
           IsFull(Classification);
}

// Rights come first, then the state of the case: there must be cases, the case must be active, and
// the first appearance must not be marked done yet, so the control goes off once it is.
bool TRecordEditRules::FirstAppearanceDoneEnabled(bool haveCases, bool caseActive,
                                                  bool firstAppearanceDone) const {
    if (Modes.ViewOnly || !IsFull(Classification)) return false;
    if (Modes.Released && !IsFull(EditReleased)) return false;
    return haveCases && caseActive && !firstAppearanceDone;
}
