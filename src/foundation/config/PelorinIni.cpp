/*
 * Locates the installation's ini file from the executable's place, reads its settings and base
 * connection string, and looks up per-program values in table ConnectLib over that connection.
 * Loading runs in a fixed order: mobile flag, file search, then ReadFile; the two override flags
 * switch off parts of it and unlock the matching setters. ConnectionString lays the overlay over
 * the base string at each call, and GetConnectString does the same to a program's own string.
 * While a LookupSnapshot stands, lookups share one list per connection string; otherwise each
 * opens its own connection.
 */
#include "foundation/config/PelorinIni.h"
#include "platform/config/IniFile.h"
#include "platform/db/DataSet.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <memory>
#include <optional>

namespace {

QString &searchExe() {
    static QString p;
    return p;
}

// Windows compared file names without regard to case; find the entry of each path component
// that matches that way. Empty when some component does not exist.
QString resolveNoCase(const QString &path) {
    // A path that exists as spelled is returned at once. Otherwise the walk starts at the root, so
    // a relative path gives nothing, and each entry found becomes the start for the next
    // component.
    if (path.isEmpty()) return {};
    if (QFileInfo::exists(path)) return path;
    if (!path.startsWith('/')) return {};
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString cur = QStringLiteral("/");
    for (const QString &part : parts) {
        QDir d(cur);
        QString found;
        // The exact spelling wins; a folder is listed only when it is missing (a large folder on
        // the way, such as the temporary one, made each start-up list it).
        if (QFileInfo::exists(d.filePath(part)))
            found = part;
        else
            for (const QString &e : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                if (e.compare(part, Qt::CaseInsensitive) == 0) found = e;
        if (found.isEmpty()) return {};
        cur = QDir::cleanPath(cur + '/' + found);
    }
    return QFileInfo(cur).isFile() ? cur : QString();
}

QString folderOf(const QString &path) {
    // The last component is always dropped, so callers pass a file: /opt/app/run gives /opt/app/.
    // Callers append names directly and rely on the closing slash.
    QString d = QFileInfo(path).absolutePath();
    if (!d.endsWith('/')) d += '/';
    return d;
}

// The mobile installation's file in a folder, whatever the case of its letters; empty when none.
// Every search and test for it goes through here, so that they all find the same file.
QString mobileIniIn(const QString &folder) {
    return resolveNoCase(folder + QStringLiteral("Brevane.ini"));
}

// The candidates of the search, in order. The relative folder of the current directory that the
// old search tried when the path holds no PELORIN.APP is left out: the file is looked for only at
// absolute places derived from the executable and the filesystem root.
QStringList candidates(const QString &startPath, const QString &cfgFolder, const QString &iniName) {
    // For /opt/PELORIN.APP/bin/run the first candidate is /opt/ plus the configuration folder and
    // file name, the second the same folder under the root. The place is found in an upper-cased
    // copy but cut from the original, so the prefix keeps its spelling.
    const QString d = folderOf(startPath);
    QStringList out;
    QString p = d.trimmed();
    p.replace('\\', '/');
    const int at = int(p.toUpper().indexOf(QLatin1String("PELORIN.APP")));
    if (at >= 0) out << p.left(at) + cfgFolder + '/' + iniName;
    // The root of the executable's drive, and of every drive: one root here.
    const QString root = '/' + cfgFolder + '/' + iniName;
    if (!out.contains(root)) out << root;
    return out;
}

} // namespace

void TPelorinIni::SetExecutablePathForSearch(const QString &path) { searchExe() = path; }

QString TPelorinIni::ExecutablePath() {
    if (!searchExe().isEmpty()) return searchExe();
    return QCoreApplication::applicationFilePath();
}

QString FindPelorinIni(const QString &startPath) {
    // A mobile file beside the executable wins over both shared places. LoadSettings makes the
    // same test for its mobile flag, so flag and file agree.
    const QString mobile = mobileIniIn(folderOf(startPath));
    if (!mobile.isEmpty()) return mobile;
    for (const QString &c : candidates(startPath, QStringLiteral("Pelorin.Cfg"), QStringLiteral("Pelorin.ini"))) {
        const QString found = resolveNoCase(c);
        if (!found.isEmpty()) return found;
    }
    throw EIniFileException(QStringLiteral("Pelorin.ini not found."));
}

QString FindPelorinIniFolder(const QString &startPath) {
    const QString d = folderOf(startPath);
    if (!mobileIniIn(d).isEmpty()) return d;
    for (const QString &c : candidates(startPath, QStringLiteral("PELORIN.CFG"), QStringLiteral("PELORIN.INI"))) {
        const QString found = resolveNoCase(c);
        if (!found.isEmpty()) return folderOf(found);
    }
    throw EIniFileException(QStringLiteral("PELORIN.INI not found."));
}

QString SqlLoginOverlay(const QString &configFilename) {
    // The empty Integrated Security piece makes ApplyConnectionStringOverlay delete that setting
    // from the base string, so that the SQL login takes its place. An empty user name or password
    // likewise removes the base's own piece.
    const cfg::IniFile other(configFilename);
    return QStringLiteral("Integrated Security=;User ID=") +
           other.readString(QStringLiteral("SQL"), QStringLiteral("Username")) +
           QStringLiteral(";Password=") + other.readString(QStringLiteral("SQL"), QStringLiteral("Password"));
}

// Base Server=A;Integrated Security=SSPI with overlay Integrated Security=;User ID=x gives
// Server=A;User ID=x. An overlay piece with a value replaces the first base piece of that name
// where it stands, or is added at the end; one without a value removes it. The result carries the
// overlay's spelling of the name.
QString ApplyConnectionStringOverlay(const QString &base, const QString &overlay) {
    auto split = [](const QString &s) {
        QStringList parts = s.split(';');
        if (s.endsWith(';')) parts.removeLast();
        return parts;
    };
    // Names compare trimmed, as the connection reads them: " User ID=x" names User ID.
    auto nameOf = [](const QString &piece) {
        const int eq = int(piece.indexOf('='));
        return (eq < 0 ? piece : piece.left(eq)).trimmed();
    };
    QStringList b = split(base);
    const QStringList o = split(overlay);
    for (const QString &piece : o) {
        const QString n = nameOf(piece);
        // the value of the first overlay piece with this name
        QString v;
        // A name repeated in the overlay takes its first value each time: X=1;X=2 sets X to 1
        // twice.
        for (const QString &x : o)
            if (nameOf(x) == n) {
                const int eq = int(x.indexOf('='));
                v = eq < 0 ? QString() : x.mid(eq + 1);
                break;
            }
        int at = -1;
        for (int i = 0; i < b.size(); ++i)
            if (nameOf(b[i]).compare(n, Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        if (!v.isEmpty()) {
            if (at >= 0) b[at] = n + '=' + v;
            else b.append(n + '=' + v);
        } else if (at >= 0) {
            b.removeAt(at);
        }
    }
    return b.join(';');
}

TPelorinIni::TPelorinIni(QObject *owner, bool load) : QObject(owner) {
    if (load) LoadSettings();
}

// The mobile flag must be settled before ReadFile, which picks its error text by it. With
// OverrideSettings on, the flag and the settings keep what the setters gave them; with
// OverrideIniFileName on, the chosen file stays.
void TPelorinIni::LoadSettings() {
    if (!m_overrideSettings) m_isMobile = !mobileIniIn(folderOf(ExecutablePath())).isEmpty();
    if (!m_overrideFile) m_file = FindPelorinIni(ExecutablePath());
    ReadFile();
}

void TPelorinIni::ReadFile() {
    if (m_overrideSettings) return;
    if (!QFileInfo::exists(m_file)) {
        if (m_isMobile && m_file.endsWith(QLatin1String("Brevane.ini"), Qt::CaseInsensitive))
            throw EIniFileException(QStringLiteral("Brevane.ini not found"));
        throw EIniFileException(QStringLiteral("Pelorin.ini not found."));
    }
    const cfg::IniFile ini(m_file);
    m_help = ini.readString(QStringLiteral("Paths"), QStringLiteral("HelpPath"));
    m_log = ini.readString(QStringLiteral("Paths"), QStringLiteral("LogPath"));
    m_lib = ini.readString(QStringLiteral("Paths"), QStringLiteral("LibPath"));
    m_paging = ini.readBool(QStringLiteral("Paging"), QStringLiteral("Enabled"), false);
    m_serverKey = ini.readString(QStringLiteral("Server"), QStringLiteral("ServerKey"));
    m_base = ini.readString(QStringLiteral("DataProvider"), QStringLiteral("ConnStr"));
    if (m_base.isEmpty())
        throw EIniFileException(QStringLiteral("Database connection information not found in ") + m_file +
                                QStringLiteral(" (DataProvider.ConnStr)"));
}

// The setters below call this first, because a value set by hand would be lost at the next load
// unless loading is switched off. The overlay does not come from the file and needs no override.
void TPelorinIni::checkOverride(const char *property) const {
    if (!m_overrideSettings)
        throw db::Error(QStringLiteral("Cannot set %1 when OverrideSettings is False").arg(QLatin1String(property)));
}

// The path is tested before it is stored, so a wrong one leaves the previous file in use. With
// OverrideSettings on, only the path changes.
void TPelorinIni::SetPelorinIni(const QString &path) {
    if (!m_overrideFile) throw db::Error(QStringLiteral("Cannot set PelorinIni when OverrideIniFileName is False"));
    if (!QFileInfo::exists(path)) throw EIniFileException(QStringLiteral("File not found: ") + db::quoted(path));
    m_file = path;
    ReadFile();
}

void TPelorinIni::SetIsMobile(bool v) { checkOverride("IsMobile"); m_isMobile = v; }
void TPelorinIni::SetHelpFilePath(const QString &v) { checkOverride("HelpFilePath"); m_help = v; }
void TPelorinIni::SetLogFilePath(const QString &v) { checkOverride("LogFilePath"); m_log = v; }
void TPelorinIni::SetLibPathUnexpanded(const QString &v) { checkOverride("LibPathUnexpanded"); m_lib = v; }
void TPelorinIni::SetPagingEnabled(bool v) { checkOverride("PagingEnabled"); m_paging = v; }
void TPelorinIni::SetServerKey(const QString &v) { checkOverride("ServerKey"); m_serverKey = v; }
void TPelorinIni::SetConnectionString(const QString &base) { checkOverride("ConnectionString"); m_base = base; }

void TPelorinIni::SetOverrideSettings(bool v) {
    if (v == m_overrideSettings) return;
    // The flag must change first, because ReadFile returns at once while it is set. Switching it
    // off replaces the values set by hand with those of the file, if one is known.
    m_overrideSettings = v;
    if (!v && !m_file.isEmpty()) ReadFile();
}

void TPelorinIni::SetOverrideIniFileName(bool v) {
    if (v == m_overrideFile) return;
    m_overrideFile = v;
    if (v) {
        if (!m_overrideSettings) m_isMobile = !mobileIniIn(folderOf(ExecutablePath())).isEmpty();
    } else {
        LoadSettings();
    }
}

QString TPelorinIni::ConnectionString() const { return ApplyConnectionStringOverlay(m_base, m_overlay); }

QString TPelorinIni::LibPath() const {
    QString v = m_lib;
    v.replace('\\', '/');
    // An absolute value (a share, or a folder from the root of the drive) stands as it is.
    if (v.startsWith('/')) return QDir::cleanPath(v);
    // Relative to the ini file's folder, not the current directory: ../Lib with
    // /opt/Pelorin.Cfg/Pelorin.ini gives /opt/Lib. An empty setting gives the ini file's folder
    // itself.
    return QDir::cleanPath(folderOf(m_file) + v);
}

QString GetLibPath() {
    TPelorinIni ini;
    QString p = ini.LibPath();
    if (!p.endsWith('/')) p += '/';
    return p;
}

QString TKvxCustomConfigInfo::GetConnectString(const QString &programId) {
    const QString cs = ConnectionString();
    if (cs.isEmpty() || programId.isEmpty()) return {};
    const QString v = LookupProgramValue(programId, QStringLiteral("ConnString"), cs);
    // Without this stop, an unknown program would get a string made of the overlay alone.
    if (v.isEmpty()) return {};
    return ApplyConnectionStringOverlay(v, ConnectionStringOverlay());
}

QString TKvxCustomConfigInfo::GetHelpPath(const QString &programId) {
    // With no connection string the table cannot be asked, so the answer is empty rather than the
    // default.
    if (ConnectionString().isEmpty() || programId.isEmpty()) return {};
    return LookupProgramValue(programId, QStringLiteral("HelpFile"), HelpFilePath());
}

QString TKvxCustomConfigInfo::GetLogPath(const QString &programId) {
    if (ConnectionString().isEmpty() || programId.isEmpty()) return {};
    return LookupProgramValue(programId, QStringLiteral("LogFile"), LogFilePath());
}

namespace {
// Snapshots standing now. They may nest; the lists are dropped when the last one ends.
int g_snapshots = 0;
// Per connection string, the program list read once: per program ID (lower case) its ConnString,
// HelpFile, LogFile and UseInitial.
QHash<QString, QHash<QString, QVariantList>> &snapshotLists() {
    static QHash<QString, QHash<QString, QVariantList>> lists;
    return lists;
}
// LookupProgramValue depends on this order: the first three places match its own column list, and
// the fourth is UseInitial.
const char *const kProgramColumns = "ConnString, HelpFile, LogFile, UseInitial";

std::unique_ptr<db::Connection> programList(const QString &connectionString) {
    auto conn = std::make_unique<db::Connection>();
    conn->setConnectionString(connectionString);
    conn->open();
    return conn;
}
} // namespace

TKvxConfigInfo::LookupSnapshot::LookupSnapshot() { ++g_snapshots; }

TKvxConfigInfo::LookupSnapshot::~LookupSnapshot() {
    if (--g_snapshots == 0) snapshotLists().clear();
}

QString TKvxConfigInfo::LookupProgramValue(const QString &programId, const QString &column, const QString &def) {
    static const QStringList columns{QStringLiteral("ConnString"), QStringLiteral("HelpFile"), QStringLiteral("LogFile")};
    int col = -1;
    // The index found here is also the value's place in the row, since kProgramColumns has the
    // same order. An unknown column throws before a connection is opened.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0) col = i;
    if (col < 0) throw db::Error(QStringLiteral("Unknown ConnectLib column '%1'").arg(column));
    const QString cs = ConnectionString();
    std::optional<QVariantList> row;
    if (g_snapshots > 0) {
        auto list = snapshotLists().find(cs);
        if (list == snapshotLists().end()) {
            QHash<QString, QVariantList> rows;
            for (QVariantList &r : programList(cs)->rows(QStringLiteral("SELECT ProgramID, %1 FROM ConnectLib (readuncommitted)")
                                                 .arg(QLatin1String(kProgramColumns)))) {
                // Program IDs compare without regard to case, as the column does.
                const QString id = r.takeFirst().toString().toLower();
                // Of several rows with one ID the first counts, as rows[0] does in the single
                // lookup. takeFirst has removed the ID, so both ways leave the same four columns.
                if (!rows.contains(id)) rows.insert(id, r);
            }
            // Stored only after the whole list was read, so a failed read leaves no partial list.
            list = snapshotLists().insert(cs, rows);
        }
        if (auto r = list->constFind(programId.toLower()); r != list->constEnd()) row = *r;
    } else {
        // The program ID travels as a bound value.
        const QList<QVariantList> rows = programList(cs)->rows(
            QStringLiteral("SELECT %1 FROM ConnectLib (readuncommitted) WHERE ProgramID = :ProgramID")
                .arg(QLatin1String(kProgramColumns)),
            {{QStringLiteral("ProgramID"), programId}});
        if (!rows.isEmpty()) row = rows[0];
    }
    // A program without a row gets an empty text. The default is only for a row whose UseInitial
    // is set and not zero.
    if (!row) return {};
    const QVariant useInitial = (*row)[3];
    if (!useInitial.isNull() && useInitial.toLongLong() != 0) return def;
    return (*row)[col].toString();
}

void TKvxConfigInfo::GetProgramList(QStringList &list) {
    list.clear();
    for (const QVariantList &r : programList(ConnectionString())->rows(QStringLiteral("SELECT ProgramID FROM ConnectLib (readuncommitted) ORDER BY ProgramID")))
        list << r[0].toString();
}
