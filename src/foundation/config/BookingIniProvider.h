#pragma once
// The booking rules of settings group "Booking", read and written through dtmSharedINI. Without
// the settings module a getter answers its default and a setter does nothing (and answers false).
#include <QString>

class BookingIniProvider {
public:
    BookingIniProvider() = delete;

    static constexpr const char *Group = "Booking";

    static bool GetBringSkillsForward();
    static bool SetBringSkillsForward(bool value);
    static bool GetAllowSealCase();
    static bool SetAllowSealCase(bool value);
    static bool GetAllowVisitDefault(bool defaultValue);
    static bool SetAllowVisitDefault(bool value);
    static bool GetChargeCountsAreMandatory();
    static bool SetChargeCountsAreMandatory(bool value);
    static bool GetCaseLevelMandatory(bool defaultValue);
    static bool SetCaseLevelMandatory(bool value);
    static bool GetInmateStatusIsRequired();
    static bool SetInmateStatusIsRequired(bool value);
    static bool GetKeepFromDeleteCommentMandatory();
    static bool SetKeepFromDeleteCommentMandatory(bool value);
    static bool GetJurisdictionIsRequired();
    static bool SetJurisdicitonIsRequired(bool value);
    static bool GetSexOffenderRegistration();
    static bool SetSexOffenderRegistration(bool value);
    static bool GetVerifyObts();
    static bool SetVerifyObts(bool value);
    static int GetMinimumForAdp(int defaultValue);
    static bool SetMinimumForAdp(int value);
    // 0 prints the release sheet, 2 asks first, any other value prints nothing.
    static int GetReleasePrintOption();
    static bool SetReleasePrintOption(int option);
};
