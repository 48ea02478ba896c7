/*
 * Signs officers in and out, answers what they may do, and reads their employee and agency data
 * from three databases: configuration, employees and user access. init builds the connections and
 * must finish before anything else is called, since each query goes through them. A sign-in sets
 * the user name and session key, which Logout hands back to the server, and then refreshes agency,
 * crash-report fields and the juvenile right before the registered handlers run. Questions about
 * rights turn a login into an officer number first and then ask the access helper for the level.
 */
#include "foundation/signin/dtmAccess.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/signin/SignInProcedures.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/UserAccessHelper.h"
#include "foundation/signin/frmChangePasswordDlg.h"
#include "foundation/signin/frmLoginDialog.h"
#include "platform/config/IniFile.h"
#include "platform/db/Schema.h"
#include "platform/os/LoginName.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <QFileInfo>

// Null until an instance is assigned to it. The destructor resets it, and the shortcut functions
// at the end test it before each use.
TdtmAccess *dtmAccess = nullptr;

namespace {

// A static inside a function is built at the first call, so the link can be set or read before any
// TdtmAccess exists.
TAccessCrashReportLink &crashLink() {
    static TAccessCrashReportLink link;
    return link;
}

// One provider for all instances. While it is empty, GetWindowsUserName asks the operating system.
std::function<QString()> &windowsUserNameProvider() {
    static std::function<QString()> p;
    return p;
}

// A null error stands for something thrown that is not a std::exception, so there is no text to
// show. An installed handler replaces the message box; the officer does not get both.
void notify(const QString &where, const std::exception *error) {
    if (crashLink().NotifyException) {
        crashLink().NotifyException(where, error);
        return;
    }
    ui::MessageBox::error((error ? QString::fromStdString(error->what()) : QStringLiteral("Unknown error")) +
                          QStringLiteral(" / procedure: ") + where);
}

QString moduleName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
QString moduleVersion() {
    return QCoreApplication::applicationVersion();
}

// A value of the SQL login that goes into a connection string as name=value.
QString checkedLoginPart(const QString &value) {
    // A semicolon ends a setting in a connection string: a password "ab;cd" would be cut to "ab"
    // and "cd" read as the next setting. Refusing the value by exception stops the construction.
    if (value.contains(';'))
        throw db::Error(QStringLiteral("The SQL login of the configuration file cannot contain ';'."));
    return value;
}

// The access helper expects its arguments in this form. Its cache compares keys exactly, so "
// jdoe" and "JDOE" must become the same text before they reach it.
QString upperTrim(const QString &s) {
    return s.trimmed().toUpper();
}

} // namespace

// Replaces the whole link, not single members. Each member is tested before it is called, so a
// link may be filled in part.
void SetAccessCrashReportLink(TAccessCrashReportLink link) {
    crashLink() = std::move(link);
}

// Letter case does not matter but blanks do: "la" gives salLimited, while "LA " throws
// ConvertError, as does an empty code. Callers with raw database text have to trim it first.
TKvxAccessLevel StrToKvxAccessLevel(const QString &code) {
    const QString c = code.toUpper();
    if (c == QLatin1String("XX")) return salNone;
    if (c == QLatin1String("LA")) return salLimited;
    if (c == QLatin1String("FA")) return salFull;
    throw ConvertError(QStringLiteral("Invalid access level ") + db::quoted(code));
}

// ---------------------------------------------------------------------------------------------
// construction

TdtmAccess::TdtmAccess(QObject *owner)
    : QObject(owner),
      xsUsersSql(QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)")) {
    // The plain form: no login from a file, no overlay and no program name check.
    init(false, QString(), false, QString());
}

TdtmAccess::TdtmAccess(QObject *owner, const QString &configFilename)
    : QObject(owner),
      xsUsersSql(QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)")) {
    // An empty configFilename is allowed here; the login is then looked up in the shared file
    // alone.
    init(true, configFilename, false, QString());
}

TdtmAccess::TdtmAccess(QObject *owner, bool raiseProgramNameSetException,
                       const QString &connectionStringOverlay)
    : QObject(owner),
      xsUsersSql(QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)")) {
    // The only form that can bring its own overlay. It does not read a login from a file, so the
    // two sources of an overlay never meet in one object.
    init(false, QString(), raiseProgramNameSetException, connectionStringOverlay);
}

// Shared body of the three constructors. The overlay is settled before the databases receive
// KvxConfigInfo, and the databases are named before the helper receives them. When a step throws,
// the destructor of this class does not run, but QObject still deletes the children made so far;
// the helper, which is no child, is therefore created last.
void TdtmAccess::init(bool createOverride, const QString &configFilename, bool raise,
                      const QString &overlay) {
    setObjectName(QStringLiteral("dtmAccess"));
    FCreateOverride = createOverride;
    FConfigFilename = configFilename;
    FRaiseProgramNameSetException = raise;
    FConnectionStringOverlay = overlay;
    RegisterSignInProcedures();

    // This object and the three databases are Qt children of this one. They are deleted after the
    // destructor body has ended, so the Logout in there can still reach dbUserAccess.
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbCFG = new TKvxSQLDatabase(this);
    dbCFG->setObjectName(QStringLiteral("dbCFG"));
    dbEmpMast = new TKvxSQLDatabase(this);
    dbEmpMast->setObjectName(QStringLiteral("dbEmpMast"));
    dbUserAccess = new TKvxSQLDatabase(this);
    dbUserAccess->setObjectName(QStringLiteral("dbUserAccess"));

    // 1. Connections built in code carry no program ID of their own before this point.
    if (FRaiseProgramNameSetException) {
        // Has to run before the SetProgramName calls further down, which give all three databases
        // a name.
        for (TKvxSQLDatabase *d : {dbCFG, dbEmpMast, dbUserAccess})
            if (!d->ProgramName().isEmpty())
                throw db::Error(QStringLiteral("One of the dmAccess.TKvxSQLDatabase components has the "
                                               "ProgramName field set at Design Time.  Please remove."));
    }
    // 2. The caller's overlay.
    if (!FConnectionStringOverlay.isEmpty()) {
        KvxConfigInfo->SetOverrideSettings(true);
        KvxConfigInfo->SetConnectionStringOverlay(FConnectionStringOverlay);
    }
    // 5. The SQL login of the configuration-file form: that file, else the site's shared file.
    // There is no built-in login; without one the site's own connection strings stand.
    if (FCreateOverride) {
        // User and password are taken as a pair. If the own file has a user name but no password,
        // both are read again from the shared file, so a name from one file is never joined with a
        // password from the other.
        QString user, password;
        if (!FConfigFilename.isEmpty()) {
            const cfg::IniFile own(FConfigFilename);
            user = own.readString(QStringLiteral("SQL"), QStringLiteral("Username"));
            password = own.readString(QStringLiteral("SQL"), QStringLiteral("Password"));
        }
        if (user.isEmpty() || password.isEmpty()) {
            const cfg::IniFile shared(KvxConfigInfo->PelorinIni());
            user = shared.readString(QStringLiteral("SQL"), QStringLiteral("Username"));
            password = shared.readString(QStringLiteral("SQL"), QStringLiteral("Password"));
        }
        // Half a login is no login: with either part still empty after both files, no overlay is
        // set here.
        if (!user.isEmpty() && !password.isEmpty())
            KvxConfigInfo->SetConnectionStringOverlay(QStringLiteral("Integrated Security=;User ID=") +
                                                      checkedLoginPart(user) + QStringLiteral(";Password=") +
                                                      checkedLoginPart(password));
    }
    // 3. Program IDs.
    for (TKvxSQLDatabase *d : {dbCFG, dbEmpMast, dbUserAccess})
        d->SetKvxConfigInfo(KvxConfigInfo);
    dbCFG->SetProgramName(QStringLiteral("Cfg"));
    dbEmpMast->SetProgramName(QStringLiteral("EmpMast"));
    dbUserAccess->SetProgramName(QStringLiteral("UserAccess"));
    // 4.
    FAfterLoginEvents.clear();
    // Stays false until a sign-in computes it from the user's rights.
    FCanViewJuvenileInfo = false;
    // 6. The access options of the shared file.
    FUserName.clear();
    FPassword.clear();
    // The last argument of each readBool is the value for a missing entry: access across agencies
    // on, Windows sign-in off, caching of rights on. The options are read once, so a change in the
    // file counts for the next object only.
    const cfg::IniFile ini(KvxConfigInfo->PelorinIni());
    FAllowAllAgencyAccess =
        ini.readBool(QStringLiteral("UserAccess"), QStringLiteral("AllowAllAgencyAccess"), true);
    FUseWindowsAuthentication =
        ini.readBool(QStringLiteral("UserAccess"), QStringLiteral("UseWindowsAuthentication"), false);
    // 7.
    if (ini.readBool(QStringLiteral("UserAccess"), QStringLiteral("PermissionCaching"), true))
        FUserAccessHelper = new TUserAccessCachingHelper(dbEmpMast, dbUserAccess);
    else
        FUserAccessHelper = new TUserAccessHelper(dbEmpMast, dbUserAccess);
}

// Signing out calls the server and can fail. An exception that leaves a destructor ends the
// program, so both handlers report the failure and let the clean-up go on.
TdtmAccess::~TdtmAccess() {
    try {
        Logout();
    } catch (const std::exception &e) {
        notify(QStringLiteral("TdtmAccess.Destroy"), &e);
    } catch (...) {
        notify(QStringLiteral("TdtmAccess.Destroy"), nullptr);
    }
    FAfterLoginEvents.clear();
    // The helper is not a QObject and has no parent, so it is deleted by hand. Its virtual
    // destructor makes this right for the caching kind as well.
    delete FUserAccessHelper;
    FUserAccessHelper = nullptr;
    FPassword.clear();
    // Another instance may be the global one, and its pointer must survive the end of this object.
    if (dtmAccess == this) dtmAccess = nullptr;
}

// ---------------------------------------------------------------------------------------------
// sign-in and session

void TdtmAccess::SetWindowsUserNameProvider(std::function<QString()> provider) {
    // Passing an empty function brings back the name given by the operating system.
    windowsUserNameProvider() = std::move(provider);
}

// The cut to 30 characters also applies to a provider's answer. Since the later comparison with
// Users.WindowsUserName is exact, a longer account matches only if the table holds its first 30
// characters.
QString TdtmAccess::GetWindowsUserName() const {
    const QString name = windowsUserNameProvider() ? windowsUserNameProvider()() : os::processLoginName();
    return name.left(30);
}

// The column size comes from the program's own schema definition, not from the server. 15 is used
// when the column is not found or has no size.
int TdtmAccess::userNameLength() const {
    const db::ColumnDef *c = db::findColumnDef(QStringLiteral("Users"), QStringLiteral("UserName"));
    return c && c->size > 0 ? c->size : 15;
}

// Handlers run in the order they were added, and they stay registered over sign-outs until this
// object is destroyed.
void TdtmAccess::AddAfterLoginEvent(TNotifyEvent event) {
    FAfterLoginEvents.append(std::move(event));
}

// Walks a copy, so a handler may add another one without disturbing the loop; the new one first
// runs at the next sign-in. Empty handlers are skipped.
void TdtmAccess::runAfterLoginEvents() {
    const QList<TNotifyEvent> events = FAfterLoginEvents;
    for (const TNotifyEvent &e : events)
        if (e) e(this);
}

// Only full access counts: a level of "LA" gives false just as "XX" does. It reads FUserName, so
// that has to be set before the call.
void TdtmAccess::recomputeJuvenileRight() {
    FCanViewJuvenileInfo = GetAccessLevel(FUserName, QStringLiteral("RMS"), QStringLiteral("ALL_APPS"),
                                          QStringLiteral("VIEWJUV")) == QLatin1String("FA");
}

// Records one attempt, successful or not. The session key goes in empty and comes back through the
// in/out parameter; a caller with no use for it passes null, as the refused branch of SetUserName
// does.
void TdtmAccess::writeLoginHistory(const QString &name, bool success, bool primary, QString *sessionKey) {
    db::Params p{{QStringLiteral("UserName"), name},
                 {QStringLiteral("Success"), success},
                 {QStringLiteral("PrimaryLogin"), primary},
                 {QStringLiteral("ModuleName"), moduleName()},
                 {QStringLiteral("ModuleVersion"), moduleVersion()}};
    db::Param key;
    key.name = QStringLiteral("LoginSessionKey");
    key.value = QString();
    key.direction = db::ParamDirection::InputOutput;
    p.add(key);
    dbUserAccess->callProcedure(QStringLiteral("kvxsp_WriteLoginHistory"), p);
    if (sessionKey) *sessionKey = p.value(QStringLiteral("LoginSessionKey")).toString();
}

// Tells whether the Windows account of this process may sign in as the given user without a
// password. It needs the site option, a known account name, and a Users row whose flag is set and
// whose account matches. storedName is written only on success and receives the spelling of the
// table, which may differ from what was typed.
bool TdtmAccess::windowsMappingApplies(const QString &name, QString *storedName) {
    if (!FUseWindowsAuthentication || name.trimmed().isEmpty()) return false;
    const QString account = GetWindowsUserName();
    if (account.isEmpty()) return false;
    const auto rows =
        dbUserAccess->rows(QStringLiteral("SELECT UserName, WindowsUserName, UseWindowsAuthentication FROM "
                                          "Users WHERE UserName = :UserName"),
                           {{QStringLiteral("UserName"), name.trimmed()}});
    if (rows.isEmpty()) return false;
    // A null flag counts as not mapped.
    const QVariant flag = rows[0][2];
    const bool mapped = !flag.isNull() && flag.toLongLong() != 0;
    // Account names compare as the operating system's do here: exactly.
    if (!mapped || rows[0][1].toString().trimmed() != account) return false;
    if (storedName) *storedName = rows[0][0].toString().trimmed();
    return true;
}

// Signs in without a password, on the strength of the Windows mapping alone. With primary set, the
// present user is signed out before the name is looked at, so an empty or refused name leaves
// nobody signed in.
bool TdtmAccess::SetUserName(const QString &name, bool primary) {
    if (primary) Logout();
    if (name.trimmed().isEmpty()) return false;
    QString stored;
    if (!windowsMappingApplies(name, &stored)) {
        // A name alone is no proof of who sits at the workstation: recorded and refused.
        writeLoginHistory(name.trimmed(), false, primary, nullptr);
        return false;
    }
    QString key;
    writeLoginHistory(stored, true, primary, &key);
    if (primary) FLoginSessionKey = key;
    // Takes the spelling from the table, not the caller's. The juvenile right is computed from
    // this name, and the handlers may ask for either, hence the order of the next steps.
    FUserName = stored;
    FPassword.clear();
    recomputeJuvenileRight();
    runAfterLoginEvents();
    return true;
}

// May be called when nobody is signed in: without a session key the server is not called and the
// fields are just cleared. The key is cleared after the call, so a second Logout does not end the
// same session twice.
void TdtmAccess::Logout() {
    if (!FLoginSessionKey.isEmpty()) {
        db::Params p{{QStringLiteral("LoginSessionKey"), FLoginSessionKey}};
        dbUserAccess->callProcedure(QStringLiteral("kvxsp_Logout"), p);
    }
    FLoginSessionKey.clear();
    FUserName.clear();
    FPassword.clear();
    FTelephone.clear();
    FCanViewJuvenileInfo = false;
}

// The steps build on each other: the abbreviation gives the agency name, both go into the
// crash-report fields, and the handlers come last so that they find the agency and the right up to
// date. A user without an agency of their own gets the site's primary one.
void TdtmAccess::afterSuccessfulLogin() {
    xsAgencyAbbrev = GetUserPrimaryAgency(FUserName).trimmed();
    if (xsAgencyAbbrev.isEmpty()) xsAgencyAbbrev = GetPrimaryAgency();
    FAgencyName = GetAgencyNameFromAbrev(xsAgencyAbbrev);
    if (crashLink().SetAgencyName) crashLink().SetAgencyName(FAgencyName);
    GetCustomFieldValuePairs();
    recomputeJuvenileRight();
    runAfterLoginEvents();
}

QString TdtmAccess::Login(const QString &caption, bool primary) {
    return LoginByName(caption, QString(), primary);
}

// Tries the ways in from the quietest to the dialog: a given name through the Windows mapping, or
// the Windows account itself, and otherwise name and password. Returns the user name, or an empty
// string after a cancel, a refusal or an exception. Exceptions are reported here and do not reach
// the caller.
QString TdtmAccess::LoginByName(const QString &caption, const QString &loginName, bool primary) {
    QString result;
    try {
        const QString windowsName = GetWindowsUserName();
        const bool replacing = m_replacingAccept != nullptr;
        // While a user is being replaced, the present one must remain signed in, since the new one
        // may still cancel or be turned down.
        if (primary && !replacing) Logout();
        bool signedIn = false;
        // The mapping is tested before SetUserName is called, because SetUserName would record a
        // refused attempt for a name without a mapping. Such a name goes on to the dialog as its
        // first proposal instead.
        if (!loginName.trimmed().isEmpty()) {
            // A name from the command line signs in by itself only through the site's mapping.
            if (windowsMappingApplies(loginName, nullptr) && SetUserName(loginName, primary)) {
                result = FUserName;
                signedIn = true;
            }
        } else if (primary && !replacing && FUseWindowsAuthentication && !windowsName.isEmpty()) {
            // The text comparison of the database ignores letter case; account names must match exactly.
            const auto rows = dbUserAccess->rows(
                QStringLiteral("SELECT UserName, WindowsUserName, UseWindowsAuthentication FROM Users "
                               "WHERE WindowsUserName = :WindowsUserName ORDER BY UserName"),
                {{QStringLiteral("WindowsUserName"), windowsName}});
            // The first row with exactly the same account decides, whether or not it signs in. For
            // the account "jdoe" a row with "JDoe" is passed over by continue, the next with
            // "jdoe" is tried, and break ends the search; if its flag is not set, the dialog
            // follows.
            for (const QVariantList &r : rows) {
                if (r[1].toString().trimmed() != windowsName) continue;
                if (!r[2].isNull() && r[2].toLongLong() != 0 &&
                    SetUserName(r[0].toString().trimmed(), false)) {
                    result = FUserName;
                    signedIn = true;
                }
                break;
            }
        }
        if (!signedIn) {
            const int n = userNameLength();
            QString initial = loginName.trimmed();
            // Repeats until a sign-in succeeds or is given up. A wrong password comes back here
            // through continue; all other ways out use break.
            for (;;) {
                QString user, password;
                bool changeWish = false;
                if (!ShowLoginDialog(caption, true, user, password, changeWish, initial)) {
                    result.clear();
                    break;
                }
                // The proposed name is offered once. After a failed attempt the dialog opens
                // without it.
                initial.clear();
                // Cut to the width of the column, so the name sent to the procedure and kept in
                // FUserName is never longer than a stored one can be.
                user = user.left(n);
                db::Params p{{QStringLiteral("UserName"), user},
                             {QStringLiteral("Password"), password},
                             {QStringLiteral("PrimaryLogin"), primary},
                             {QStringLiteral("ModuleName"), moduleName()},
                             {QStringLiteral("ModuleVersion"), moduleVersion()}};
                // These three go in with neutral values and are filled by the procedure. They are
                // read back from p after the call, by the same names.
                const QList<std::pair<QString, QVariant>> inOut{
                    {QStringLiteral("PasswordExpired"), false},
                    {QStringLiteral("ErrorMessage"), QString()},
                    {QStringLiteral("LoginSessionKey"), QString()}};
                for (const auto &[name, value] : inOut) {
                    db::Param io;
                    io.name = name;
                    io.value = value;
                    io.direction = db::ParamDirection::InputOutput;
                    p.add(io);
                }
                dbUserAccess->callProcedure(QStringLiteral("kvxsp_Login"), p);
                // A return value of 0 means refused, and the reason is in ErrorMessage. The typed
                // password is dropped before the message box waits for the officer.
                if (p.value(QLatin1String(db::kReturnValue)).toInt() == 0) {
                    password.clear();
                    // Stays until the officer closes it: a notice that goes by itself can be missed.
                    ui::MessageBox::warning(p.value(QStringLiteral("ErrorMessage")).toString(),
                                            QStringLiteral("Invalid Login Attempt"));
                    continue;
                }
                const QString sessionKey = p.value(QStringLiteral("LoginSessionKey")).toString();
                const bool expired = p.value(QStringLiteral("PasswordExpired")).toBool();
                bool ok = true;
                // An expired password must be changed, so giving up that dialog gives up the
                // sign-in. A change the officer merely asked for may be cancelled without harm,
                // and its result is therefore ignored.
                if (expired) {
                    ok = ShowChangePasswordDialog(
                        user, false, QStringLiteral("Your password has expired and must be changed."), this);
                } else if (changeWish) {
                    ShowChangePasswordDialog(user, false, QString(), this);
                }
                if (!ok) {
                    // The server opened a session for a sign-in that does not happen.
                    if (!sessionKey.isEmpty()) {
                        db::Params out{{QStringLiteral("LoginSessionKey"), sessionKey}};
                        dbUserAccess->callProcedure(QStringLiteral("kvxsp_Logout"), out);
                    }
                    result.clear();
                    break;
                }
                // The password is already proven here, but the caller still has a say. If it
                // declines, the session just opened for the new user is closed and the present
                // user's fields remain untouched.
                if (primary && replacing) {
                    // The one signed in stays until the new user is both right and accepted.
                    if (!(*m_replacingAccept)(user)) {
                        if (!sessionKey.isEmpty()) {
                            db::Params out{{QStringLiteral("LoginSessionKey"), sessionKey}};
                            dbUserAccess->callProcedure(QStringLiteral("kvxsp_Logout"), out);
                        }
                        result.clear();
                        break;
                    }
                    // Ends the earlier user's session. It must come before the assignments below,
                    // because Logout clears the very fields they fill.
                    Logout();
                }
                // A sign-in that is not primary only proves who somebody is: the name is returned,
                // while the signed-in user and the session key stay as they were.
                if (primary) {
                    FUserName = user;
                    FPassword = password;
                    FLoginSessionKey = sessionKey;
                }
                result = user;
                break;
            }
        }
        if (!result.isEmpty()) afterSuccessfulLogin();
    } catch (const std::exception &e) {
        result.clear();
        notify(QStringLiteral("TdtmAccess.Login"), &e);
    } catch (...) {
        result.clear();
        notify(QStringLiteral("TdtmAccess.Login"), nullptr);
    }
    return result;
}

// Lets another officer take over. Since m_replacingAccept is set, LoginByName skips the Windows
// sign-in and shows the dialog. After a cancel or a refusal by accept, the result is empty and the
// present user stays signed in.
QString TdtmAccess::LoginReplacingUser(const QString &caption,
                                       const std::function<bool(const QString &)> &accept) {
    // Points to the caller's function and is valid only during this call. LoginByName catches what
    // is thrown inside it, so the reset below is reached after a failed sign-in too.
    m_replacingAccept = &accept;
    const QString user = LoginByName(caption, QString(), true);
    m_replacingAccept = nullptr;
    return user;
}

// ---------------------------------------------------------------------------------------------
// access levels

QString TdtmAccess::GetAccessLevel(const QString &login, const QString &suite, const QString &module,
                                   const QString &section) {
    // An empty login has no rights. A login without an officer number ends the same way, because
    // the helper answers "XX" for an empty number.
    if (login.trimmed().isEmpty()) return QStringLiteral("XX");
    return GetAccessLevelByPerNo(GetLoginPERNO(login), suite, module, section);
}

QString TdtmAccess::GetAccessLevelByPerNo(const QString &perNo, const QString &suite, const QString &module,
                                          const QString &section) {
    return FUserAccessHelper->GetAccessLevelByPerNo(upperTrim(perNo), upperTrim(suite), upperTrim(module),
                                                    upperTrim(section));
}

QString TdtmAccess::GetAccessLevelByAgency(const QString &login, const QString &suite, const QString &module,
                                           const QString &section, const QString &agency) {
    // Lowers the level for data of another agency when the site does not allow access across
    // agencies. With a stored "FA" and the user's agency "AAA", asking for "aaa " or for no agency
    // gives "FA", and asking for "BBB" gives "LA". A level of "XX" stays "XX", so the reduction
    // never grants anything.
    const QString level = GetAccessLevel(login, suite, module, section);
    if (FAllowAllAgencyAccess) return level;
    const QString a = upperTrim(agency);
    if (a.isEmpty() || a == upperTrim(GetUserPrimaryAgency(login))) return level;
    return level == QLatin1String("XX") ? level : QStringLiteral("LA");
}

QString TdtmAccess::GetAccessLevelByReportNumber(const QString &login, const QString &suite,
                                                 const QString &module, const QString &section,
                                                 const QString &reportNumber) {
    // The agency is taken from the front of the report number. Without a report number, or when no
    // prefix is found in it, the plain level stands.
    if (reportNumber.trimmed().isEmpty()) return GetAccessLevel(login, suite, module, section);
    return GetAccessLevelByAgency(login, suite, module, section, CaseNumberPrefix(reportNumber));
}

// ---------------------------------------------------------------------------------------------
// people and agency

QString TdtmAccess::GetLoginPERNO(const QString &login) {
    const QString l = upperTrim(login);
    if (l.isEmpty()) return {};
    return FUserAccessHelper->GetLoginPERNO(l);
}

namespace {
// Where a USERS row read by one of its two keys is kept.
QStringList keptUsersRow(const QString &column, const QString &value) {
    // Used both to keep a row and to forget it. The two must build the same key, or
    // CheckUserExists would drop nothing.
    return {QStringLiteral("Users"), column, value};
}
} // namespace

// Finds a user by login or by officer number and hands out the other. Either output pointer may be
// null. Returns false when there is no row and then leaves the outputs as they were.
bool TdtmAccess::usersRow(const QString &column, const QString &value, QString *userName, QString *perNo) {
    // The column is one of two fixed names; the value travels bound.
    const QString where = column == QLatin1String("PERNO") ? QStringLiteral("where PERNO = :Value")
                                                           : QStringLiteral("where USERNAME = :Value");
    const QVariant row = keptreads::read(dbUserAccess, keptUsersRow(column, value), [&] {
        // The results are picked by position: the user name is first and the officer number second
        // in xsUsersSql. A missing row becomes an invalid QVariant, which keeps it apart from a
        // row whose officer number is empty.
        const auto rows = dbUserAccess->rows(xsUsersSql + '\n' + where, {{QStringLiteral("Value"), value}});
        return rows.isEmpty() ? QVariant()
                              : QVariant(QStringList{rows[0][0].toString().trimmed(), rows[0][1].toString().trimmed()});
    });
    if (!row.isValid()) return false;
    const QStringList r = row.toStringList();
    if (userName) *userName = r.value(0);
    if (perNo) *perNo = r.value(1);
    return true;
}

// Users and EmpMast are in different databases, so no join is possible here: the officer number is
// read first and the employee by that number. row must not be null; it is filled only when true is
// returned.
bool TdtmAccess::empMastRow(const QString &login, QHash<QString, QString> *row) {
    QString perNo;
    if (!usersRow(QStringLiteral("USERNAME"), login, nullptr, &perNo)) return false;
    static const QStringList columns{"PERNO", "SSN",  "FNAME", "MNAME", "LNAME",
                                     "UNIT",  "RANK", "NAME",  "EMPID", "BADGE_NUMBER"};
    const QVariant kept = keptreads::read(dbEmpMast, {QStringLiteral("EmpMast"), perNo}, [&] {
        const auto rows = dbEmpMast->rows(
            QStringLiteral("SELECT PERNO, SSN, FNAME, MNAME, LNAME, UNIT, RANK, NAME, EMPID,BADGE_NUMBER "
                           "FROM EMPMAST WHERE PERNO = :PerNo"),
            {{QStringLiteral("PerNo"), perNo}});
        if (rows.isEmpty()) return QVariant();
        QStringList values;
        // Names and values are paired by position, so the columns list and the SELECT must keep
        // the same order: index 6 is RANK in both. A new column has to be added to both at the
        // same place.
        for (int i = 0; i < columns.size(); ++i)
            values << rows[0][i].toString().trimmed();
        return QVariant(values);
    });
    if (!kept.isValid()) return false;
    const QStringList values = kept.toStringList();
    for (int i = 0; i < columns.size(); ++i)
        row->insert(columns[i], values.value(i));
    return true;
}

// column must be one of the names listed in empMastRow, in capitals. An unknown name gives an
// empty string, the same as a missing employee.
QString TdtmAccess::empMastValue(const QString &login, const char *column) {
    QHash<QString, QString> row;
    if (!empMastRow(login, &row)) return {};
    return row.value(QLatin1String(column));
}

QString TdtmAccess::GetLoginOFFNAME(const QString &login) {
    return empMastValue(login, "NAME");
}
QString TdtmAccess::GetLoginOFFRANK(const QString &login) {
    return empMastValue(login, "RANK");
}
QString TdtmAccess::GetLoginRank(const QString &login) {
    return empMastValue(login, "RANK");
}
QString TdtmAccess::GetUserUnit(const QString &login) {
    return empMastValue(login, "UNIT");
}
QString TdtmAccess::GetLoginSSN(const QString &login) {
    return empMastValue(login, "SSN");
}

// The slash is there whenever the employee exists: number "12" without a badge gives "12/". Only a
// missing row gives an empty string.
QString TdtmAccess::GetLoginOFFBADGE(const QString &login) {
    QHash<QString, QString> row;
    if (!empMastRow(login, &row)) return {};
    return row.value(QStringLiteral("EMPID")) + '/' + row.value(QStringLiteral("BADGE_NUMBER"));
}

// For "ANN", no middle name and "LEE" this gives "ANN LEE", or "LEE, ANN" with lastNameFirst.
QString TdtmAccess::GetUserLongName(const QString &login, bool lastNameFirst) {
    QHash<QString, QString> row;
    if (!empMastRow(login, &row)) return {};
    const QString f = row.value(QStringLiteral("FNAME")), m = row.value(QStringLiteral("MNAME")),
                  l = row.value(QStringLiteral("LNAME"));
    // A part the employee row lacks is left out with its blank or comma: an officer known by one
    // name alone ("ADMIN") is stored and shown as that name.
    const auto joined = [](const QStringList &parts) {
        QStringList kept;
        for (const QString &p : parts)
            if (!p.isEmpty()) kept << p;
        return kept.join(QLatin1Char(' '));
    };
    if (!lastNameFirst) return joined({f, m, l});
    const QString given = joined({f, m});
    // When one side is empty, l + given is simply the other side, without a comma.
    return l.isEmpty() || given.isEmpty() ? l + given : l + QStringLiteral(", ") + given;
}

QString TdtmAccess::GetLoginName(const QString &perNo) {
    QString user;
    return usersRow(QStringLiteral("PERNO"), perNo, &user, nullptr) ? user : QString();
}

// Goes to EmpMast directly by number, without a Users row, so it also names employees who have no
// login. NOLOCK reads without waiting for writers and may see a change that is not committed yet.
QString TdtmAccess::GetEmployeeNameByPerNo(const QString &perNo) {
    return dbEmpMast
        ->scalar(QStringLiteral("SELECT TOP 1 [Name] FROM EmpMast WITH (NOLOCK) WHERE PerNo = :PerNo"),
                 {{QStringLiteral("PerNo"), perNo}})
        .toString()
        .trimmed();
}

// The agency is kept under the officer number, apart from the employee row of empMastRow. An
// unknown login or one without an officer number gives an empty string, and afterSuccessfulLogin
// then falls back on the site's agency.
QString TdtmAccess::GetUserPrimaryAgency(const QString &login) {
    if (login.trimmed().isEmpty()) return {};
    // Users and EmpMast live in two databases: the officer number first, then the employee.
    QString perNo;
    if (!usersRow(QStringLiteral("USERNAME"), login.trimmed(), nullptr, &perNo) || perNo.isEmpty()) return {};
    return keptreads::read(dbEmpMast, {QStringLiteral("EmpMast.PrimaryAgency"), perNo}, [&] {
               return QVariant(dbEmpMast
                                   ->scalar(QStringLiteral("SELECT PrimaryAgency FROM EmpMast WHERE PerNo = :PerNo"),
                                            {{QStringLiteral("PerNo"), perNo}})
                                   .toString()
                                   .trimmed());
           })
        .toString();
}

// Failures are turned into an empty answer: an exception would reach the handler in LoginByName
// and cost the officer the sign-in. ORDER BY makes the choice repeatable when several agencies are
// marked primary.
QString TdtmAccess::GetPrimaryAgency() {
    try {
        return keptreads::read(dbCFG, {QStringLiteral("CfgAgncy.Primary")}, [&] {
                   return QVariant(dbCFG
                                       ->scalar(QStringLiteral("SELECT TOP 1 ORG_ABBREV FROM CFGAGNCY WHERE "
                                                               "IS_PRIMARY = 1 ORDER BY ORG_ABBREV"))
                                       .toString()
                                       .trimmed());
               })
            .toString();
    } catch (const std::exception &) {
        return {};
    }
}

// Runs during a sign-in as well, so here too a failed query gives an empty name and the sign-in
// goes on.
QString TdtmAccess::GetAgencyNameFromAbrev(const QString &abbreviation) {
    try {
        return dbCFG
            ->scalar(QStringLiteral("SELECT ORG FROM CFGAGNCY WHERE ORG_ABBREV = :ORG_ABBREV"),
                     {{QStringLiteral("ORG_ABBREV"), abbreviation}})
            .toString()
            .trimmed();
    } catch (const std::exception &) {
        return {};
    }
}

// Gives the state of whichever agency is passed in, not just of the primary one. Unlike the two
// lookups above, it lets exceptions through.
QString TdtmAccess::GetPrimaryAgencyState(const QString &abbreviation) {
    if (abbreviation.trimmed().isEmpty()) return {};
    return dbCFG
        ->scalar(QStringLiteral("SELECT ORG_STATEA FROM CFGAGNCY WHERE ORG_ABBREV = :AGCY_ABBREVIATION"),
                 {{QStringLiteral("AGCY_ABBREVIATION"), abbreviation}})
        .toString()
        .trimmed();
}

QString TdtmAccess::Telephone() {
    // An empty answer is asked again next time; a number stays until the sign-out.
    QString perNo;
    // The officer number is looked up only when there is no number yet and somebody is signed in.
    // With nobody signed in, the answer is empty and no query runs.
    if (FTelephone.isEmpty() && !FUserName.isEmpty() &&
        usersRow(QStringLiteral("USERNAME"), FUserName, nullptr, &perNo))
        FTelephone =
            dbEmpMast
                ->scalar(QStringLiteral("SELECT ISNULL(Office_No, '') FROM EmpMast WHERE PerNo = :PerNo"),
                         {{QStringLiteral("PerNo"), perNo}})
                .toString();
    return FTelephone;
}

QString TdtmAccess::LibPath() const {
    return KvxConfigInfo->LibPath();
}

// ---------------------------------------------------------------------------------------------
// passwords

bool TdtmAccess::CheckUserExists(const QString &login) {
    // A gate of the sign-in: asked of the server every time.
    keptreads::forget(keptreads::key(dbUserAccess, keptUsersRow(QStringLiteral("USERNAME"), login.trimmed())));
    // Must use the same trimmed login as the forget call above, otherwise a kept row could answer
    // in place of the server.
    return usersRow(QStringLiteral("USERNAME"), login.trimmed(), nullptr, nullptr);
}

// The comparison is done by the server; its answer arrives as the return value. Nothing about the
// signed-in user changes.
bool TdtmAccess::CheckUserPassWord(const QString &login, const QString &password) {
    db::Params p{{QStringLiteral("UserName"), login}, {QStringLiteral("Password"), password}};
    dbUserAccess->callProcedure(QStringLiteral("fnkvx_CheckPassword"), p);
    return p.value(QLatin1String(db::kReturnValue)).toBool();
}

// message is written only when the password is refused, so callers should look at it only after
// false.
bool TdtmAccess::CheckPasswordStrength(const QString &login, const QString &newPassword, QString &message) {
    db::Params p{{QStringLiteral("UserName"), login}, {QStringLiteral("Password"), newPassword}};
    db::Param out;
    out.name = QStringLiteral("ErrorMessage");
    out.value = QString();
    out.direction = db::ParamDirection::InputOutput;
    p.add(out);
    dbUserAccess->callProcedure(QStringLiteral("kvxsp_CheckPasswordStrength"), p);
    if (p.value(QLatin1String(db::kReturnValue)).toBool()) return true;
    message = p.value(QStringLiteral("ErrorMessage")).toString();
    return false;
}

// Checks the strength, has the server encrypt the password, and stores the result with the time of
// the change. PwdChangeNow is reset in the same UPDATE, so the new password and the end of the
// demand to change it cannot come apart. On false, message holds the reason.
bool TdtmAccess::UpdateUserPassword(const QString &login, const QString &newPassword, QString &message) {
    if (!CheckPasswordStrength(login, newPassword, message)) return false;
    db::Params hash{{QStringLiteral("Password"), newPassword}};
    dbUserAccess->callProcedure(QStringLiteral("fnkvx_EncryptPassword"), hash);
    const int rows = dbUserAccess->execute(
        QStringLiteral(
            "UPDATE Users SET EncryptedPassword = :EncryptedPassword, PwdLastChanged = :PwdLastChanged, "
            "PwdChangeNow = 0 WHERE UserName = :UserName"),
        {{QStringLiteral("EncryptedPassword"), hash.value(QLatin1String(db::kReturnValue))},
         {QStringLiteral("PwdLastChanged"), SignInNow()},
         {QStringLiteral("UserName"), login.trimmed()}});
    // No changed row means that no user has this name.
    if (rows != 0) return true;
    message = QStringLiteral("Unable to update password.");
    return false;
}

// ---------------------------------------------------------------------------------------------
// rights administration

void TdtmAccess::AddAccessLevel(const QString &suite, const QString &module, const QString &section,
                                const QString &level, const QString &moduleDesc, const QString &sectionDesc,
                                const QString &levelDesc) {
    // Adds a level to the catalogue once. All four columns identify it, so "LA" and "FA" of one
    // section are two rows. If the row exists, it is left alone and new descriptions are not
    // written to it.
    const db::Params key{{QStringLiteral("SUITE"), suite},
                         {QStringLiteral("MODULE"), module},
                         {QStringLiteral("SECTION"), section},
                         {QStringLiteral("LEVEL"), level}};
    if (dbUserAccess
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM UAMODULES WHERE SUITE = :SUITE AND MODULE = :MODULE "
                               "AND SECTION = :SECTION AND LEVEL = :LEVEL"),
                key)
            .toInt() > 0)
        return;
    // Copies the four key values, so the parameters of the INSERT are those of the check plus the
    // descriptions and a new unique key.
    db::Params row = key;
    row.set(QStringLiteral("MODULEDESC"), moduleDesc);
    row.set(QStringLiteral("SECTIONDESC"), sectionDesc);
    row.set(QStringLiteral("LEVELDESC"), levelDesc);
    row.set(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    dbUserAccess->execute(
        QStringLiteral("INSERT INTO UAMODULES (SUITE, MODULE, SECTION, LEVEL, MODULEDESC, "
                       "SECTIONDESC, LEVELDESC, AVAILABLE, UNIQUEKEY) VALUES (:SUITE, :MODULE, "
                       ":SECTION, :LEVEL, :MODULEDESC, :SECTIONDESC, :LEVELDESC, 1, :UNIQUEKEY)"),
        row);
}

void TdtmAccess::DeleteAccessLevel(const QString &suite, const QString &module, const QString &section,
                                   const QString &level) {
    const db::Params key{{QStringLiteral("SUITE"), suite},
                         {QStringLiteral("MODULE"), module},
                         {QStringLiteral("SECTION"), section},
                         {QStringLiteral("LEVEL"), level}};
    // Catalogue entry and grants go together: if one DELETE fails, neither should last. Only
    // grants at this very level are removed; deleting "LA" leaves officers with "FA" on the same
    // section as they are.
    db::inTransaction(*dbUserAccess, [&] {
        dbUserAccess->execute(
            QStringLiteral("DELETE FROM UAMODULES WHERE SUITE = :SUITE AND MODULE = :MODULE "
                           "AND SECTION = :SECTION AND LEVEL = :LEVEL"),
            key);
        dbUserAccess->execute(QStringLiteral("DELETE FROM AccessV4 WHERE Suite = :SUITE AND Module = :MODULE "
                                             "AND Section = :SECTION AND Level = :LEVEL"),
                              key);
    });
}

// Sets an officer's level for a section, whether or not there is one already. The level is not
// part of the key here, in contrast to UAMODULES: an officer with "LA" who is given "FA" has the
// row changed, not a second one added. A level the caching helper has already answered remains in
// its memory for as long as the helper lives.
void TdtmAccess::AddUserAccess(const QString &suite, const QString &module, const QString &section,
                               const QString &level, const QString &perNo) {
    const db::Params key{{QStringLiteral("SUITE"), suite},
                         {QStringLiteral("MODULE"), module},
                         {QStringLiteral("SECTION"), section},
                         {QStringLiteral("PERNO"), perNo}};
    db::Params row = key;
    row.set(QStringLiteral("LEVEL"), level);
    const int updated = dbUserAccess->execute(
        QStringLiteral("UPDATE AccessV4 SET Level = :LEVEL WHERE PerNo = :PERNO AND Suite = :SUITE "
                       "AND Module = :MODULE AND Section = :SECTION"),
        row);
    // The INSERT is only for an officer who had no row for this section.
    if (updated > 0) return;
    row.set(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
    dbUserAccess->execute(
        QStringLiteral("INSERT INTO AccessV4 (PerNo, Suite, Module, Section, Level, UNIQUEKEY) "
                       "VALUES (:PERNO, :SUITE, :MODULE, :SECTION, :LEVEL, :UNIQUEKEY)"),
        row);
}

// ---------------------------------------------------------------------------------------------
// crash-report fields

void TdtmAccess::GetCustomFieldValuePairs() {
    // Names and values belong together by position, so a new field has to be put at the same place
    // in both lists. The agency fields are only read here; afterSuccessfulLogin sets them before
    // it calls this.
    CustomFieldNames = {QStringLiteral("KVXPerNo"),        QStringLiteral("KVXUserName"),
                        QStringLiteral("KVXFullName"),     QStringLiteral("KVXAgencyName"),
                        QStringLiteral("KVXAgencyAbbrev"), QStringLiteral("KVXState")};
    CustomFieldValues = {GetLoginPERNO(FUserName),
                         FUserName,
                         GetUserLongName(FUserName, false),
                         FAgencyName,
                         xsAgencyAbbrev,
                         GetPrimaryAgencyState(xsAgencyAbbrev)};
    if (crashLink().SetCustomFields) crashLink().SetCustomFields(CustomFieldNames, CustomFieldValues);
}

// ---------------------------------------------------------------------------------------------
// shortcuts

QString AccessLogin(const QString &caption, bool primary) {
    // The shortcuts may be called before the access object exists or after it is gone. They then
    // return an empty string, which for this one looks the same as a cancelled sign-in.
    return dtmAccess ? dtmAccess->Login(caption, primary) : QString();
}

QString AccessGetLoginPERNO(const QString &login) {
    return dtmAccess ? dtmAccess->GetLoginPERNO(login) : QString();
}

QString AccessGetUserLongName(const QString &login) {
    return dtmAccess ? dtmAccess->GetUserLongName(login, false) : QString();
}
