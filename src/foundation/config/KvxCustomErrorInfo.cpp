/*
 * Supplies the crash reporter with user fields, send settings and the exception classes it treats
 * specially. InitializeErrorReporting puts the global field object over two shared lists, installs
 * the reporter and registers callbacks that read those lists and the ini file when called. The
 * sign-in side reaches the same lists through the access link. FinalizeErrorReporting takes it all
 * down again, and either call does nothing when its work is already done.
 */
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/config/IniFile.h"
#include "platform/db/Connection.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TKvxCustomErrorInfo *KvxCustomErrorInfo = nullptr;

namespace {

// One report field and its limit in QString characters. The limits in the table repeat those the
// header's setters pass to SetFieldValue, so change both together.
struct Field {
    const char *name;
    int maxLength;
};
// The user fields of every report, in their order.
constexpr Field kFields[] = {{"KVXPerNo", 15},      {"KVXUserName", 20},    {"KVXFullName", 50},
                             {"KVXAgencyName", 50}, {"KVXAgencyAbbrev", 4}, {"KVXState", 2}};

QString &agencyName() {
    static QString s;
    return s;
}

// Cached name; empty means it has not been worked out yet.
QString &executableName() {
    static QString s;
    return s;
}

// The first match wins, so a later duplicate of a name is never read or changed.
int indexOfName(const QStringList &names, const QString &name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// A file of that name in the folder, its letter case aside (the file comes from Windows sites).
QString fileInFolder(const QString &folder, const QString &name) {
    const QDir d(folder);
    // The exact spelling is tried first, so it wins over another file whose name differs only in
    // case.
    if (d.exists(name)) return d.filePath(name);
    for (const QString &e : d.entryList(QDir::Files | QDir::Hidden))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    return {};
}

} // namespace

// Only the pointers are kept, so both lists must outlive this object.
TKvxCustomErrorInfo::TKvxCustomErrorInfo(QStringList *fieldNames, QStringList *fieldValues)
    : FFieldNames(fieldNames), FFieldValues(fieldValues), FOwnFieldLists(false) {}

TKvxCustomErrorInfo::TKvxCustomErrorInfo()
    : FFieldNames(new QStringList), FFieldValues(new QStringList), FOwnFieldLists(true) {}

TKvxCustomErrorInfo::~TKvxCustomErrorInfo() {
    if (FOwnFieldLists) {
        delete FFieldNames;
        delete FFieldValues;
    }
}

QString TKvxCustomErrorInfo::GetFieldValue(const QString &name) const {
    const int i = indexOfName(*FFieldNames, name);
    if (i < 0 || i >= FFieldValues->size()) return {};
    return FFieldValues->at(i);
}

void TKvxCustomErrorInfo::SetFieldValue(const QString &name, const QString &value, int maxLength) {
    // Trimming comes before cutting: "  FL" with a limit of 2 gives "FL", whereas cutting first
    // would keep only the two spaces.
    QString v = value.trimmed();
    if (maxLength > 0) v = v.left(maxLength);
    const int i = indexOfName(*FFieldNames, name);
    if (i < 0) {
        // A value list shorter than the names would pair the new value with another name.
        while (FFieldValues->size() < FFieldNames->size())
            FFieldValues->append(QString());
        FFieldNames->append(name);
        FFieldValues->append(v);
    } else {
        // Grows the values just enough to make position i valid: with i = 2 and one value, two
        // empty ones are added.
        while (FFieldValues->size() <= i)
            FFieldValues->append(QString());
        (*FFieldValues)[i] = v;
    }
    // Compares addresses, not contents: only an object over the shared lists notifies the
    // reporter.
    if (FFieldNames == &ErrorReportFieldNames()) ErrorReportFieldsChanged();
}

QStringList &ErrorReportFieldNames() {
    static QStringList l;
    return l;
}

QStringList &ErrorReportFieldValues() {
    static QStringList l;
    return l;
}

void ErrorReportFieldsChanged() {
    crash::customDataChanged();
}

// The notification waits until both lists are replaced, so new names are not reported with old
// values. Values are stored here untrimmed and uncut.
void SetErrorReportFields(const QStringList &names, const QStringList &values) {
    ErrorReportFieldNames() = names;
    ErrorReportFieldValues() = values;
    ErrorReportFieldsChanged();
}

QStringList ErrorReportCustomData() {
    QStringList lines;
    const QStringList &names = ErrorReportFieldNames();
    const QStringList &values = ErrorReportFieldValues();
    for (const Field &f : kFields) {
        const QString name = QString::fromLatin1(f.name);
        const int i = indexOfName(names, name);
        // A missing name gives no line, but a name with an empty value still does, such as
        // "KVXState=".
        if (i < 0 || i >= values.size()) continue;
        // The limit is applied again because SetErrorReportFields can store longer values. Passing
        // both texts to one arg() call keeps a "%2" inside a value from being taken as a
        // placeholder.
        lines << QStringLiteral("%1=%2").arg(name, values[i].left(f.maxLength).trimmed());
    }
    return lines;
}

QString ErrorReportAgencyName() {
    return agencyName();
}
void SetErrorReportAgencyName(const QString &name) {
    agencyName() = name;
}

// Only the last suffix is dropped, so "app.v2.exe" gives "app.v2". The Qt application object must
// exist before the first call.
QString ErrorReportExecutableName() {
    if (executableName().isEmpty())
        executableName() = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return executableName();
}

void RegisterExpectedException(const std::type_info &type) {
    crash::addExpectedType(type);
}

crash::SendSettings ReadErrorReportingIni(const QString &path, const QString &executableName) {
    const cfg::IniFile ini(path);
    const QString sec = QStringLiteral("ErrorReporting");
    auto str = [&](const char *key, const QString &def = QString()) {
        return ini.readString(sec, QString::fromLatin1(key), def);
    };
    crash::SendSettings s;
    // A file without a Method entry means HTTP, while a missing file makes ErrorReportingSettings
    // choose SendNone.
    s.method = ini.readInteger(sec, QStringLiteral("Method"), crash::SendHttp);
    // The addresses of the original maker have no stand-in: a site names its own or sends nothing.
    s.emailDestAddress = str("EmailDestAddress");
    s.subject = str("Subject", QStringLiteral("Technical support from: ") + executableName);
    s.message = str("Message", QStringLiteral("An untrapped exception occured, see attached log and "
                                              "screenshot for more details."));
    s.smtpFrom = str("SMTPFrom");
    s.smtpHost = str("SMTPHost");
    s.smtpPort = ini.readInteger(sec, QStringLiteral("SMTPPort"), 25);
    s.smtpUserId = str("SMTPUserID");
    s.smtpPassword = str("SMTPPassword");
    s.url = str("URL");
    s.webUser = str("WebUser");
    s.webPassword = str("WebPassword");
    s.webPort = ini.readInteger(sec, QStringLiteral("WebPort"), 0);
    // A port outside 0 to 65535 is treated like an absent one: 70000 becomes 0.
    if (s.webPort < 0 || s.webPort > 65535) s.webPort = 0;
    s.screenshot = ini.readBool(sec, QStringLiteral("Screenshot"), true);
    return s;
}

crash::SendSettings ErrorReportingSettings() {
    const QString folder = FindPelorinIniFolder(TPelorinIni::ExecutablePath());
    const QString file = fileInFolder(folder, QStringLiteral("ErrorReporting.ini"));
    if (file.isEmpty()) {
        crash::SendSettings s;
        s.method = crash::SendNone;
        s.note = QStringLiteral("ErrorReporting.ini not found: the report is kept on this workstation");
        return s;
    }
    return ReadErrorReportingIni(file, ErrorReportExecutableName());
}

void NotifyCurrentException(const QString &where) {
    crash::reportCurrentException(where);
}

void InitializeErrorReporting(const QString &reportFolder) {
    // A repeated call returns here, so the report folder of the first call stays in force.
    if (KvxCustomErrorInfo) return;
    ErrorReportFieldNames().clear();
    ErrorReportFieldValues().clear();
    KvxCustomErrorInfo = new TKvxCustomErrorInfo(&ErrorReportFieldNames(), &ErrorReportFieldValues());
    // A report made before sign-in carries these two fields.
    KvxCustomErrorInfo->SetUserName(QStringLiteral("UNKNOWN"));
    // Both setters notify the reporter before crash::install below has run, so
    // crash::customDataChanged must accept such an early call.
    KvxCustomErrorInfo->SetAgencyName(QStringLiteral("UNKNOWN"));
    // Drops a name cached earlier, so the options below get a freshly computed one.
    executableName().clear();
    crash::Options o;
    o.reportFolder = reportFolder;
    o.applicationName = ErrorReportExecutableName();
    crash::install(o);
    crash::setSettingsProvider(ErrorReportingSettings);
    crash::setCustomDataProvider(ErrorReportCustomData);
    // A refused record lock is told to the user as it is; db::Abort cancels without a word.
    RegisterExpectedException<EKvxDBLockError>();
    crash::addSilentType(typeid(db::Abort));
    TAccessCrashReportLink link;
    link.SetAgencyName = SetErrorReportAgencyName;
    link.SetCustomFields = SetErrorReportFields;
    // The exception pointer is ignored because the reporter works from the exception being
    // handled; the link must therefore be called inside a catch block.
    link.NotifyException = [](const QString &where, const std::exception *) {
        NotifyCurrentException(where);
    };
    SetAccessCrashReportLink(std::move(link));
}

void FinalizeErrorReporting() {
    if (!KvxCustomErrorInfo) return;
    // The sign-in link is cut first, so sign-in code cannot call into the reporter while it is
    // being taken down.
    SetAccessCrashReportLink({});
    crash::uninstall();
    crash::setSettingsProvider({});
    crash::setCustomDataProvider({});
    crash::clearExceptionTypes();
    // This object does not own its lists, so deleting it leaves the static lists alive to be
    // cleared below.
    delete KvxCustomErrorInfo;
    // The null pointer is what lets InitializeErrorReporting run again.
    KvxCustomErrorInfo = nullptr;
    ErrorReportFieldNames().clear();
    ErrorReportFieldValues().clear();
    agencyName().clear();
}
