#pragma once
// The sign-in module: signs a user in (sign-in dialog, operating-system account, or a name given
// on the command line when the site maps that account to the person running the program), keeps
// the session key and signs out, changes passwords, answers the officer's number, names and
// agency, and answers two-letter access levels per user, suite, module and section.
//
// Safety rules of this module:
// - A name signs in without a password only when the site's operating-system sign-in mapping
//   applies to that very account: the shared file's UserAccess/UseWindowsAuthentication is on,
//   the Users row has UseWindowsAuthentication set, and its WindowsUserName is the account the
//   process runs as (as the operating system reports it, not the environment). Otherwise the
//   name only fills in the sign-in dialog (LoginByName) and the password is still asked.
// - The SQL login of the configuration-file form comes from that file or from the site's shared
//   configuration file (section "SQL", keys "Username" and "Password"); there is no built-in one.
// - No password is logged, shown or written anywhere; errors never carry one.
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TUserAccessHelper;

// The two-letter access levels: "XX" none, "LA" limited, "FA" full (in this order).
enum TKvxAccessLevel { salNone, salLimited, salFull };
// "XX", "LA", "FA" in any letter case; anything else throws ConvertError
// "Invalid access level 'ZZ'".
TKvxAccessLevel StrToKvxAccessLevel(const QString &code);

// An after-login event; the sender is the sign-in module.
using TNotifyEvent = std::function<void(QObject *sender)>;

// What the sign-in hands to the crash-report set-up, which installs these at start-up. Without
// them the agency name and the user fields are only kept here, and a sign-in error shows an
// error box.
struct TAccessCrashReportLink {
    std::function<void(const QString &agencyName)> SetAgencyName;
    // Field names and values matched by position ("KVXPerNo", "KVXUserName" ...).
    std::function<void(const QStringList &names, const QStringList &values)> SetCustomFields;
    // The crash reporter's standard notification of an error that ended a sign-in or sign-out.
    std::function<void(const QString &where, const std::exception *error)> NotifyException;
};
void SetAccessCrashReportLink(TAccessCrashReportLink link);

class TdtmAccess : public QObject {
    Q_OBJECT
public:
    // The normal form (start-up).
    explicit TdtmAccess(QObject *owner = nullptr);
    // Signs in to the databases with the SQL login of the named configuration file (section
    // "SQL", keys "Username" and "Password"), or else of the shared configuration file's section
    // "SQL"; with neither, the site's own connection strings are used unchanged.
    TdtmAccess(QObject *owner, const QString &configFilename);
    // With a connection-string overlay for every connection of the module.
    TdtmAccess(QObject *owner, bool raiseProgramNameSetException, const QString &connectionStringOverlay);
    ~TdtmAccess() override;

    // Components.
    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCFG = nullptr;        // "Cfg"
    TKvxSQLDatabase *dbEmpMast = nullptr;    // "EmpMast"
    TKvxSQLDatabase *dbUserAccess = nullptr; // "UserAccess": Users, AccessV4, the sign-in procedures
    TUserAccessHelper *UserAccessHelper() const { return FUserAccessHelper; }

    // --- session ---------------------------------------------------------------------------------
    QString UserName() const { return FUserName; }
    QString xsUserName() const { return FUserName; }
    // The password typed at the last primary dialog sign-in; empty after other sign-ins. Held in
    // memory only, for modules that sign in to other services on the user's behalf.
    QString Password() const { return FPassword; }
    QString LoginSessionKey() const { return FLoginSessionKey; }
    QString xsAgencyAbbrev;
    bool AllowAllAgencyAccess() const { return FAllowAllAgencyAccess; }
    bool UseWindowsAuthentication() const { return FUseWindowsAuthentication; }
    bool CanViewJuvenileInfo() const { return FCanViewJuvenileInfo; }
    const QString xsUsersSql;

    // The sign-in: the login name, or empty when cancelled or failed. A refused attempt shows the
    // server's message in a box "Invalid Login Attempt" that stays until closed, then the dialog
    // again.
    QString Login(const QString &caption, bool primary);
    // A login name given on the command line: signed in without a password when the site's
    // operating-system mapping applies to that account, else the sign-in dialog opens with the
    // name filled in.
    QString LoginByName(const QString &caption, const QString &loginName, bool primary);
    // Signs the name in without a password when the operating-system mapping applies to it (see
    // above); answers whether it did. A refused name is recorded in the login history.
    bool SetUserName(const QString &name, bool primary);
    // A primary sign-in that always asks the password (no operating-system mapping) and replaces
    // the signed-in user only when the password is right and `accept` agrees (the caller's check,
    // such as a run right); otherwise the signed-in user stays signed in. The new login, or empty.
    QString LoginReplacingUser(const QString &caption, const std::function<bool(const QString &)> &accept);
    void Logout();
    void AddAfterLoginEvent(TNotifyEvent event);
    // The login name of the account the process runs as, first 30 characters.
    QString GetWindowsUserName() const;
    // Tests stand in another account name (nullptr: the operating system's).
    static void SetWindowsUserNameProvider(std::function<QString()> provider);

    // --- access levels -----------------------------------------------------------------------
    QString GetAccessLevel(const QString &login, const QString &suite, const QString &module,
                           const QString &section);
    QString GetAccessLevelByPerNo(const QString &perNo, const QString &suite, const QString &module,
                                  const QString &section);
    QString GetAccessLevelByAgency(const QString &login, const QString &suite, const QString &module,
                                   const QString &section, const QString &agency);
    QString GetAccessLevelByReportNumber(const QString &login, const QString &suite, const QString &module,
                                         const QString &section, const QString &reportNumber);

    // --- people and agency ---------------------------------------------------------------------
    QString GetLoginPERNO(const QString &login);
    QString GetLoginOFFNAME(const QString &login);
    QString GetLoginOFFRANK(const QString &login);
    QString GetLoginRank(const QString &login);
    QString GetUserUnit(const QString &login);
    QString GetLoginSSN(const QString &login);
    QString GetLoginOFFBADGE(const QString &login);
    QString GetUserLongName(const QString &login, bool lastNameFirst);
    QString GetLoginName(const QString &perNo);
    QString GetEmployeeNameByPerNo(const QString &perNo);
    QString GetUserPrimaryAgency(const QString &login);
    QString GetPrimaryAgency();
    QString GetAgencyNameFromAbrev(const QString &abbreviation);
    QString GetPrimaryAgencyState(const QString &abbreviation);
    QString Telephone();
    QString LibPath() const;

    // --- passwords -----------------------------------------------------------------------------
    bool CheckUserExists(const QString &login);
    bool CheckUserPassWord(const QString &login, const QString &password);
    bool CheckPasswordStrength(const QString &login, const QString &newPassword, QString &message);
    bool UpdateUserPassword(const QString &login, const QString &newPassword, QString &message);

    // --- rights administration -----------------------------------------------------------------
    void AddAccessLevel(const QString &suite, const QString &module, const QString &section,
                        const QString &level, const QString &moduleDesc, const QString &sectionDesc,
                        const QString &levelDesc);
    void DeleteAccessLevel(const QString &suite, const QString &module, const QString &section,
                           const QString &level);
    // Gives the officer that level of the right; an existing row takes the given level.
    void AddUserAccess(const QString &suite, const QString &module, const QString &section,
                       const QString &level, const QString &perNo);

    // --- crash-report fields -------------------------------------------------------------------
    void GetCustomFieldValuePairs();
    QStringList CustomFieldNames, CustomFieldValues;
    QString AgencyName() const { return FAgencyName; }

private:
    // Set while LoginReplacingUser runs.
    const std::function<bool(const QString &)> *m_replacingAccept = nullptr;
    void init(bool createOverride, const QString &configFilename, bool raise, const QString &overlay);
    void afterSuccessfulLogin();
    void runAfterLoginEvents();
    void recomputeJuvenileRight();
    bool windowsMappingApplies(const QString &name, QString *storedName);
    void writeLoginHistory(const QString &name, bool success, bool primary, QString *sessionKey);
    int userNameLength() const;
    // The Users row of a login: {UserName, PerNo}; false when none.
    bool usersRow(const QString &column, const QString &value, QString *userName, QString *perNo);
    // The EMPMAST row of a login's officer: the columns by name (upper case); false when none.
    bool empMastRow(const QString &login, QHash<QString, QString> *row);
    QString empMastValue(const QString &login, const char *column);

    QString FUserName, FPassword, FLoginSessionKey, FTelephone, FAgencyName;
    bool FAllowAllAgencyAccess = true;
    bool FUseWindowsAuthentication = false;
    bool FCanViewJuvenileInfo = false;
    bool FCreateOverride = false;
    QString FConfigFilename;
    QString FConnectionStringOverlay;
    bool FRaiseProgramNameSetException = false;
    QList<TNotifyEvent> FAfterLoginEvents;
    TUserAccessHelper *FUserAccessHelper = nullptr;
};

extern TdtmAccess *dtmAccess;

// Shortcuts on the global module.
QString AccessLogin(const QString &caption, bool primary);
QString AccessGetLoginPERNO(const QString &login);
QString AccessGetUserLongName(const QString &login); // first name first
