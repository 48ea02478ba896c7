/*
 * Answers two questions about a user from the user-access database: which PerNo belongs to a
 * login, and which level that PerNo has for a suite, module and section. The two query methods do
 * the database work; the plain helper calls them on each request, while the caching helper looks
 * in its own maps first and calls them only on a miss. The usual path is login to PerNo, then
 * PerNo to level, with an empty PerNo leading to "XX". Apart from the lookups, a fixed catalogue
 * lists rights by the same suite, module and section codes.
 */
#include "foundation/signin/UserAccessHelper.h"
#include "platform/db/Connection.h"

// Keeps both pointers as given and checks neither. A null user-access connection is accepted here
// and shows up only as a db::Error from the first lookup that needs it.
TUserAccessHelper::TUserAccessHelper(db::Connection *empMastConnection, db::Connection *userAccessConnection)
    : EmpMastConnection(empMastConnection), UserAccessConnection(userAccessConnection) {}

// The result is trimmed and upper-cased, so a stored " ab12 " comes back as "AB12", and a null or
// blank PerNo comes back as an empty string. The login itself goes into the query unchanged.
QString TUserAccessHelper::queryLoginPERNO(const QString &login) {
    if (!UserAccessConnection)
        throw db::Error(QStringLiteral("TUserAccessHelper: no user-access connection"));
    // Counted before the query runs, so a query that throws still counts, while a call stopped by
    // the missing connection does not. Answers from the caches never reach this point.
    ++m_queries;
    return UserAccessConnection
        ->scalar(QStringLiteral("SELECT TOP 1 PerNo FROM dbo.Users WHERE UserName = :UserName"),
                 {{QStringLiteral("UserName"), login}})
        .toString()
        .trimmed()
        .toUpper();
}

// Gives the level trimmed and upper-cased, so callers can compare it with upper-case codes
// directly. It is never empty: "XX" stands in when there is no level.
QString TUserAccessHelper::queryAccessLevel(const QString &perNo, const QString &suite, const QString &module,
                                            const QString &section) {
    // Tested before the connection, so an empty PerNo yields "XX" even without a connection, and
    // no query is run or counted. This is what makes the empty result of queryLoginPERNO fit to
    // pass straight in.
    if (perNo.isEmpty()) return QStringLiteral("XX");
    if (!UserAccessConnection)
        throw db::Error(QStringLiteral("TUserAccessHelper: no user-access connection"));
    ++m_queries;
    const QString level =
        UserAccessConnection
            ->scalar(
                QStringLiteral("SELECT TOP 1 [Level] FROM AccessV4 WHERE PerNo = :PerNo AND Suite = :Suite "
                               "AND Module = :Module AND Section = :Section"),
                {{QStringLiteral("PerNo"), perNo},
                 {QStringLiteral("Suite"), suite},
                 {QStringLiteral("Module"), module},
                 {QStringLiteral("Section"), section}})
            .toString()
            .trimmed()
            .toUpper();
    // A null level and one of blanks only are both empty after the trimming above, so they end as
    // "XX" too.
    return level.isEmpty() ? QStringLiteral("XX") : level;
}

QString TUserAccessHelper::GetLoginPERNO(const QString &login) {
    return queryLoginPERNO(login);
}

QString TUserAccessHelper::GetAccessLevelByPerNo(const QString &perNo, const QString &suite,
                                                 const QString &module, const QString &section) {
    return queryAccessLevel(perNo, suite, module, section);
}

// The separator, control character 28, keeps the boundaries between the parts: without it "AB" +
// "C" and "A" + "BC" would share one entry, and one user could get another's level. This holds as
// long as no part contains that character. Letter case is kept, so "RUN" and "run" make different
// keys.
QString TUserAccessCachingHelper::LevelKey(const QString &perNo, const QString &suite, const QString &module,
                                           const QString &section) {
    const QChar sep(28);
    return perNo + sep + suite + sep + module + sep + section;
}

// Entries are kept under the login exactly as passed: "smith" and "SMITH" are looked up and stored
// separately.
QString TUserAccessCachingHelper::GetLoginPERNO(const QString &login) {
    const auto it = FUserNamePerNoCache.constFind(login);
    if (it != FUserNamePerNoCache.constEnd()) return *it;
    const QString perNo = queryLoginPERNO(login);
    // An empty answer is not stored, so a login that gains a PerNo later is found on the next
    // call. The price is a new query for each call with an unknown login.
    if (!perNo.isEmpty()) FUserNamePerNoCache.insert(login, perNo);
    return perNo;
}

QString TUserAccessCachingHelper::GetAccessLevelByPerNo(const QString &perNo, const QString &suite,
                                                        const QString &module, const QString &section) {
    const QString key = LevelKey(perNo, suite, module, section);
    const auto it = FPerNoAccessLevelCache.constFind(key);
    if (it != FPerNoAccessLevelCache.constEnd()) return *it;
    const QString level = queryAccessLevel(perNo, suite, module, section);
    // Unlike the PerNo lookup, this stores every answer, "XX" included. A level granted or changed
    // in the database afterwards is not seen while the entry stays in the map. If the query
    // throws, nothing is stored and the next call tries again.
    FPerNoAccessLevelCache.insert(key, level);
    return level;
}

// The list is built on the first call and shared from then on, so the reference stays valid and
// later calls cost nothing.
const QList<TKvxAccessRight> &KnownAccessRights() {
    static const QList<TKvxAccessRight> rights = [] {
        QList<TKvxAccessRight> out;
        auto add = [&out](const char *suite, const char *module, const char *moduleDesc,
                          std::initializer_list<std::pair<const char *, const char *>> sections) {
            // Flattens a module into one entry per section, repeating the suite, module and module
            // description. The section code goes in third, ahead of the module description, so the
            // order differs from that of the parameters.
            for (const auto &s : sections)
                out.append({QLatin1String(suite), QLatin1String(module), QLatin1String(s.first),
                            QLatin1String(moduleDesc), QLatin1String(s.second)});
        };
        // Section codes are case-sensitive text here and mix styles, such as "HeadCntDiscrep"
        // beside "AUTH_RELEASE"; LevelKey would treat a respelled code as a different right.
        add("JAIL", "TARVEX", "Tarvex booking",
            {{"RUN", "Run the program"},
             {"HeadCntDiscrep", "Head count discrepancies"},
             {"PrepareDiscrep", "Prepare for discrepancies"},
             {"AUTH_RELEASE", "Release inmates"},
             {"INMATE_HOLD", "Holds and extradition holds"},
             {"BOOK_INMATE", "Book inmates"},
             {"EXPUNGEMENT", "Expunge released bookings"},
             {"ARCHIVE_INMATES", "Archive released bookings"},
             {"UNARCHIVEINMATE", "Unarchive released bookings"},
             {"CHECKIN_INMATE", "Check inmates in"},
             {"CHECKOUT_INMATE", "Check inmates out"},
             {"DEL_CHECKINOUT", "Delete check-in/out records"},
             {"SCHED_VISIT", "Schedule visits"},
             {"SCHED_VISIT_DEL", "Delete scheduled visits"},
             {"EDIT_RELEASED", "Edit released bookings"},
             {"VIEW_SEALED", "View sealed records"},
             {"SEAL", "Seal records"},
             {"CHANGE_JURIS", "Change jurisdiction"},
             {"EditJurRecords", "Edit jurisdiction history"},
             {"Modify_Booking_Date", "Change the booking date"},
             {"TRANSFER_INMATE", "Transfer inmates between facilities"},
             {"FINGER_PRINT", "Fingerprint interface"},
             {"PUBLICRECORD", "Make records public"},
             {"SUSPEND_WATCH", "Suspend watches"},
             {"COMPLETE_WATCH", "Complete watches"},
             {"DEL_ATTACHMENTS", "Delete attachments"},
             {"Modify_Attachments", "Edit attachments"},
             {"ADD_PROPERTY", "Add property"},
             {"DELETE_PROPERTY", "Delete property"},
             {"VIEW_PROPERTY", "View property"},
             {"RELEASEPROPERTY", "Release property"},
             {"VIEW_SCREENING", "View medical screenings"},
             {"ADD_SCREENING", "Add medical screenings"},
             {"DEL_SCREENING", "Delete medical screenings"},
             {"SUICIDE_TEST", "Suicide screenings"},
             {"ADD_KEEP_FROM", "Add keep-from entries"},
             {"EDIT_KEEP_FROM", "Edit keep-from entries"},
             {"DELETE_KEEPFROM", "Delete keep-from entries"},
             {"ENABLE_KEEPFROM", "Enable keep-from entries"},
             {"VIEW_ASSESSMENT", "View classification interviews"},
             {"ADDEDIT_ASSESS", "Add and edit classification interviews"},
             {"DEL_ASSESSMENT", "Delete classification interviews"},
             {"PRINTASSESSMENT", "Print classification interviews"},
             {"ASSIGN_CELL", "Assign cells"},
             {"RESERVE", "Reserve cells"},
             {"UNRESERVE", "Unreserve cells"},
             {"RESERVE_OVER", "Overwrite cell reservations"},
             {"CELL_CUST_ASSIG", "Override custody level of cell assignments"},
             {"AddVisitorAsVic", "Add visitors who are victims"},
             {"ADD_EDIT_CASES", "Add and edit cases"},
             {"DELETE_CASES", "Delete cases"},
             {"CLOSE_CASES", "Close cases"},
             {"OPEN_CASES", "Open cases"},
             {"CANCEL_CASES", "Cancel cases"},
             {"IMPORT_CHARGES", "Import arrest charges"},
             {"IMPORT_OFFENSE", "Import offense charges"},
             {"ADD_EDIT_CHARGE", "Add and edit charges"},
             {"DELETE_CHARGES", "Delete charges"},
             {"VIEW_VICTIM", "View victims"},
             {"ADD_VICTIM", "Add victims"},
             {"DELETE_VICTIM", "Delete victims"},
             {"ADD_SPEC_REQ", "Add special requirements"},
             {"DEL_SPEC_REQ", "Delete special requirements"},
             {"TVXDELETEEVENTS", "Delete events"},
             {"EditWorkRecords", "Edit the work log"}});
        add("JAIL", "JAILINSID", "Jail incidents",
            {{"RUN", "Run jail incidents"},
             {"APPROVEREPORT", "Approve incident reports"},
             {"ADD_PRIMARY_INM", "Add the primary inmate"},
             {"DEL_PRIMARY_INM", "Delete the primary inmate"}});
        add("JAIL", "JAILINFIRM", "Jail infirmary", {{"RUN", "Run the infirmary"}});
        add("JAIL", "JAILTRANS", "Jail transportation",
            {{"RUN", "Run transportation"},
             {"EDIT", "Edit transportation"},
             {"MARK_CANCEL", "Cancel transportation"},
             {"MARK_COMPLETE", "Complete transportation"}});
        add("JAIL", "JAILCLASSI", "Jail classification",
            {{"RUN", "Run classification"},
             {"AddEditCustRecs", "Add and edit custody assessments"},
             {"DeleteCustRecs", "Delete custody assessments"},
             {"ViewCustRecs", "View custody assessments"},
             {"OverrideCustody", "Override the recommended custody level"},
             {"ApproveOverride", "Approve custody overrides"}});
        add("JAIL", "JAILVISIT", "Jail visitation",
            {{"RUN", "Run visitation"},
             {"EDITRESTRICTION", "Edit visit restrictions"},
             {"ADD_VISITORS", "Add visitors"},
             {"DELETE_VISITORS", "Delete visitors"},
             {"ALLOW_DISALLOW", "Allow and disallow visitors"}});
        add("JAIL", "JAILSENTE", "Jail sentencing", {{"RUN", "Run sentencing"}});
        // A module of its own beside JAILSENTE: a level for RUN there says nothing about
        // ADJUST_SENTENCE here, since the query matches the module as well.
        add("JAIL", "SENTENCING", "Sentencing", {{"ADJUST_SENTENCE", "Adjust sentences"}});
        add("JAIL", "JAILCFG", "Jail configuration", {{"RUN", "Run the jail configuration"}});
        add("JAIL", "ALL_APPS", "All applications", {{"VIEWJUV", "View juvenile information"}});
        // Same module and section as the JAIL entry above, yet a separate right, because the suite
        // is part of both the query and the cache key.
        add("RMS", "ALL_APPS", "All applications", {{"VIEWJUV", "View juvenile information"}});
        add("CIC", "CIC", "Crime information center", {{"RUN", "Run wanted-person queries"}});
        return out;
    }();
    return rights;
}
