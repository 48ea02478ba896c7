/*
 * Ties each booking rule to one key of a shared settings group, so callers handle neither key
 * names nor a null settings object. The boolean rules go through two local helpers that test the
 * global dtmSharedINI on each call and then forward to it; the integer getters make the same test
 * themselves. Nothing is cached here. A getter and its setter must spell their key identically, or
 * a saved value would not be read back.
 */
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/dtmSharedINI.h"

namespace {

QString group() {
    return QLatin1String(BookingIniProvider::Group);
}

// The default is used twice: returned directly when there is no settings object, and otherwise
// passed along with the lookup. With dtmSharedINI null, GetAllowSealCase answers false while
// GetVerifyObts answers true.
bool readBool(const char *id, bool defaultValue) {
    return dtmSharedINI ? dtmSharedINI->GetBooleanValue(group(), QLatin1String(id), defaultValue)
                        : defaultValue;
}

// The && stops before a null pointer is used. A false result does not tell the caller whether the
// settings object was absent or the write itself answered false.
bool writeBool(const char *id, bool value) {
    return dtmSharedINI && dtmSharedINI->WriteBooleanValue(group(), QLatin1String(id), value);
}

} // namespace

// The spelling "Foward" is part of the key: changing it would leave values already stored under it
// unread.
bool BookingIniProvider::GetBringSkillsForward() {
    return readBool("BringInmateSkillsFowardOnFutureIncarceration", true);
}
bool BookingIniProvider::SetBringSkillsForward(bool value) {
    return writeBool("BringInmateSkillsFowardOnFutureIncarceration", value);
}

// The one rule with a fixed default of false; the other fixed boolean defaults here are true.
bool BookingIniProvider::GetAllowSealCase() {
    return readBool("Seal Cases", false);
}
bool BookingIniProvider::SetAllowSealCase(bool value) {
    return writeBool("Seal Cases", value);
}

// The caller picks the default, so two callers passing different ones can disagree when there is
// no settings object.
bool BookingIniProvider::GetAllowVisitDefault(bool defaultValue) {
    return readBool("DefaultInmateAllowVisit", defaultValue);
}
bool BookingIniProvider::SetAllowVisitDefault(bool value) {
    return writeBool("DefaultInmateAllowVisit", value);
}

bool BookingIniProvider::GetChargeCountsAreMandatory() {
    return readBool("ChargeCountsMandatory", true);
}
bool BookingIniProvider::SetChargeCountsAreMandatory(bool value) {
    return writeBool("ChargeCountsMandatory", value);
}

bool BookingIniProvider::GetCaseLevelMandatory(bool defaultValue) {
    return readBool("CaseLevelMandatory", defaultValue);
}
bool BookingIniProvider::SetCaseLevelMandatory(bool value) {
    return writeBool("CaseLevelMandatory", value);
}

bool BookingIniProvider::GetInmateStatusIsRequired() {
    return readBool("InmateStatusMandatory", true);
}
bool BookingIniProvider::SetInmateStatusIsRequired(bool value) {
    return writeBool("InmateStatusMandatory", value);
}

bool BookingIniProvider::GetKeepFromDeleteCommentMandatory() {
    return readBool("KeepFromDeletedCommentsMandatory", true);
}
bool BookingIniProvider::SetKeepFromDeleteCommentMandatory(bool value) {
    return writeBool("KeepFromDeletedCommentsMandatory", value);
}

bool BookingIniProvider::GetJurisdictionIsRequired() {
    return readBool("InmateJurisdictionMandatory", true);
}
bool BookingIniProvider::SetJurisdicitonIsRequired(bool value) {
    return writeBool("InmateJurisdictionMandatory", value);
}

bool BookingIniProvider::GetSexOffenderRegistration() {
    return readBool("SexualPredatorOrOffenderRegisterRequire", true);
}
bool BookingIniProvider::SetSexOffenderRegistration(bool value) {
    return writeBool("SexualPredatorOrOffenderRegisterRequire", value);
}

bool BookingIniProvider::GetVerifyObts() {
    return readBool("VerifyOBTSPriorToRelease", true);
}
bool BookingIniProvider::SetVerifyObts(bool value) {
    return writeBool("VerifyOBTSPriorToRelease", value);
}

// The number is returned without a range check, so callers must cope with zero or a negative
// value.
int BookingIniProvider::GetMinimumForAdp(int defaultValue) {
    return dtmSharedINI ? dtmSharedINI->GetIntegerValue(
                              group(), QStringLiteral("MinimumMinutesToBeCountedForADPReport"), defaultValue)
                        : defaultValue;
}
bool BookingIniProvider::SetMinimumForAdp(int value) {
    return dtmSharedINI && dtmSharedINI->WriteIntegerValue(
                               group(), QStringLiteral("MinimumMinutesToBeCountedForADPReport"), value);
}

// The fallback 0 is itself a real choice: without the settings object the answer is to print the
// sheet.
int BookingIniProvider::GetReleasePrintOption() {
    return dtmSharedINI ? dtmSharedINI->GetIntegerValue(group(), QStringLiteral("PrintReleaseSheet"), 0) : 0;
}
bool BookingIniProvider::SetReleasePrintOption(int option) {
    return dtmSharedINI &&
           dtmSharedINI->WriteBooleanValue(group(), QStringLiteral("PrintReleaseSheet"), option);
}
