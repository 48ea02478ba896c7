#pragma once
// The rights the record view looks up for the signed-in login, in groups: the group read at the
// window's creation and the groups read each time a tab is entered (so that a right changed by an
// administrator counts the next time the tab is shown). And the record modes that, with the
// rights, decide what may be changed.
#include <QList>
#include <QString>

class TdtmTarvex;

// Rights the window keeps itself.
struct TRecordViewWindowRights {
    QString xsSuspendWatchAccess, xsCompleteWatchAccess, xsEditInmateVisitRestrictionAccess;
    QString DeleteAttachments, ModifyAttachments;
};

enum class TRightsGroup {
    Creation,
    Property,            // tab 1
    MedicalScreening,    // tab 2
    Classification,      // tab 3
    Visitors,            // tab 4
    Cases,               // tab 5
    Release,             // tab 9
    AllVictims,          // tab 12
    SpecialRequirements, // tab 13
};

struct TRightLookup {
    const char *Suite;
    const char *Module;
    const char *Section;
    QString *Target;
};

// The lookups of a group, in the order they run.
QList<TRightLookup> RightsOfGroup(TRightsGroup group, TdtmTarvex &t, TRecordViewWindowRights &w);
// Looks every right of the group up for the booking module's login.
void LookUpRights(TRightsGroup group, TdtmTarvex &t, TRecordViewWindowRights &w);

// "FA" whatever the case and blanks.
bool IsFull(const QString &level);
// "XX", or no level at all.
bool IsNone(const QString &level);

// The modes a booking is opened in.
struct TRecordModes {
    bool ViewOnly = false;
    bool Released = false; // released, or checked out
    bool NewBooking = false;
};

// Who may change what, from the modes and the cached levels.
struct TRecordEditRules {
    TRecordModes Modes;
    QString Program, EditReleased, Classification, MakePublic, ReleaseRight, EditKeepFrom, CanEditBookDate;

    // Jurisdiction edits and its button "Pick" (else "View").
    bool JurisdictionEditable() const;
    // The identity controls (Adult, Juvenile ... look-ups), set once at creation.
    bool IdentityEditable() const;
    bool ChangeBookDate() const;
    // The booking-information group; `addInmateOn`: the add-person action is enabled.
    bool BookingGroupEnabled(bool addInmateOn) const;
    bool PublicRecordEnabled(bool addInmateOn) const;
    // The classification groups of the Classification tab.
    bool ClassificationEditable() const;
    // The keep-from comments (when the list is not empty).
    bool KeepFromCommentsEditable(bool listEmpty) const;
    // Release information and comments; the release button.
    bool ReleaseInfoEditable() const;
    bool ReleaseButtonEnabled() const;
    // The close-time checks of the mandatory fields run.
    bool MandatoryChecksApply() const;
    // "First Appearance Done" on the current case: the classification right (and, on a released
    // booking, the released right), a case that is active and not yet marked. The program right
    // is not asked.
    bool FirstAppearanceDoneEnabled(bool haveCases, bool caseActive, bool firstAppearanceDone) const;
};
