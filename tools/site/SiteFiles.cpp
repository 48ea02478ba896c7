#include "SiteFiles.h"
#include "SiteBuilder.h"
#include "platform/db/Connection.h"
#include "platform/files/FolderFile.h"
#include "platform/files/RegularFileReader.h"
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace site {

namespace {

// The option files read beside the shared configuration file, spelled as the site stores them;
// a folder's file of that name in another letter case is the same file.
// ErrorReporting.ini stays each workstation's own: it may hold a mail or upload password, which the
// site's table would show to every login of the site.
const char *const kConfigFiles[] = {"JailConfig.Ini", "TarvexUISettings.ini"};
const char *const kConfigPrefix = "Pelorin.Cfg/";
const char *const kReportsPrefix = "PELORIN.APP/REPORTS/";
// What this folder last received of each site file (SHA-256 and path, one a line).
const char *const kManifest = "SiteFiles.lst";
// A copy changed in a folder and not put is kept beside the site's under this mark and a stamp.
constexpr char kChangedHere[] = ".changed-here";
constexpr char kKeptStamp[] = "-yyyyMMdd-HHmmss";
// The bytes a kept copy's name adds to the file's name (the temporary name a file is written
// under before it takes its place adds fewer).
constexpr int kKeptBytes = int(sizeof(kChangedHere) - 1 + sizeof(kKeptStamp) - 1);
constexpr qint64 kManifestLimit = 1024 * 1024;

void logLine(QTextStream *log, const QString &line) {
    if (log) {
        *log << line << '\n';
        log->flush();
    }
}

// A name from a row or a folder as a line of the output shows it: each character that does not
// print (a line break or another control, a format or separator character) and the backslash
// written as an escape, so that the name reads as itself and never as a line of its own; bounded.
QString shown(const QString &name) {
    constexpr qsizetype kShownLimit = 300;
    QString out;
    for (const uint c : name.left(kShownLimit).toUcs4()) {
        const char32_t ch = c;
        const QChar::Category category = QChar::category(ch);
        if (ch == U'\\')
            out += QLatin1String("\\\\");
        else if (ch == U'\n')
            out += QLatin1String("\\n");
        else if (ch == U'\r')
            out += QLatin1String("\\r");
        else if (ch == U'\t')
            out += QLatin1String("\\t");
        else if (QChar::isPrint(ch) && category != QChar::Separator_Line &&
                 category != QChar::Separator_Paragraph)
            out += QString::fromUcs4(&ch, 1);
        else if (ch < 0x100)
            out +=
                QLatin1String("\\x") + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QLatin1String("\\u{") +
                   QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')) + QLatin1Char('}');
    }
    if (name.size() > kShownLimit) out += QLatin1String("...");
    return out;
}

QString reportsDir(const QString &site) {
    return appDir(site) + QStringLiteral("/REPORTS");
}

// The report file name part: a plain name of the REPORTS folder, not a kept copy.
bool plainReportName(const QString &name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1String(kChangedHere)) && std::none_of(name.begin(), name.end(), [](QChar c) {
               return c.category() == QChar::Other_Control;
           });
}

// Where a site file is in a workstation's folder, and whether it may be written or read there.
struct Place {
    enum Status { NoSiteFile, TooLong, LeadsOut, Link, Ok };
    Status status = NoSiteFile;
    QString path; // the file in the folder (Link, Ok)
    QString why;  // TooLong
};

const char *const kLeadsOut = "a folder on its way leads out of this workstation's folder.";

// The place of a site file: its name bounded as the file system counts it (each part in NAME_MAX
// bytes, the whole in PATH_MAX, with room for a copy kept beside), every folder on its way inside
// the workstation's folder once links are followed, and the file itself a link or not (a link is
// never written or read through).
Place placeOf(const QString &site, const QString &name) {
    Place p;
    if (name.startsWith(QLatin1String(kConfigPrefix))) {
        const QString file = name.mid(int(qstrlen(kConfigPrefix)));
        if (std::none_of(std::begin(kConfigFiles), std::end(kConfigFiles),
                         [&](const char *known) { return file == QLatin1String(known); }))
            return p;
        p.path = configFilePath(site, file);
    } else if (name.startsWith(QLatin1String(kReportsPrefix))) {
        const QString file = name.mid(int(qstrlen(kReportsPrefix)));
        if (!plainReportName(file)) return p;
        p.path = reportsDir(site) + QLatin1Char('/') + file;
    } else {
        return p;
    }
    const qsizetype nameBytes = QFile::encodeName(QFileInfo(p.path).fileName()).size();
    const qsizetype pathBytes = QFile::encodeName(p.path).size();
    if (nameBytes + kKeptBytes > NAME_MAX) {
        p.status = Place::TooLong;
        p.why = QStringLiteral("its name is too long for this folder (%1 bytes; at most %2).")
                    .arg(nameBytes)
                    .arg(NAME_MAX - kKeptBytes);
        return p;
    }
    if (pathBytes + kKeptBytes >= PATH_MAX) {
        p.status = Place::TooLong;
        p.why = QStringLiteral("its path in this folder is too long (%1 bytes; at most %2).")
                    .arg(pathBytes)
                    .arg(PATH_MAX - 1 - kKeptBytes);
        return p;
    }
    const bool link = QFileInfo(p.path).isSymLink();
    const QString inFolder = p.path.mid(site.size() + 1);
    if (!files::fileInFolder(site, link ? QFileInfo(inFolder).path() : inFolder).ok()) {
        p.status = Place::LeadsOut;
        return p;
    }
    p.status = link ? Place::Link : Place::Ok;
    return p;
}

QString linkText(const QString &path) {
    return QStringLiteral("it is a link in this folder (to %1), not a file of its own.")
        .arg(shown(QFileInfo(path).symLinkTarget()));
}

QString hashOf(const QByteArray &content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// The hash of the folder's copy, read whole up to the limit; empty when it is missing, unreadable
// or larger.
QString localHash(const QString &path) {
    QByteArray content;
    files::RegularFileReader reader(kSiteFileLimit);
    return QFileInfo::exists(path) && reader.open(path) && reader.readAll(content) ? hashOf(content)
                                                                                   : QString();
}

QString manifestPath(const QString &site) {
    return configDir(site) + QLatin1Char('/') + QLatin1String(kManifest);
}

QHash<QString, QString> readManifest(const QString &site) {
    QHash<QString, QString> out;
    files::RegularFileReader reader(kManifestLimit);
    QByteArray text;
    if (!QFileInfo::exists(manifestPath(site)) || !reader.open(manifestPath(site)) || !reader.readAll(text))
        return out;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int blank = int(line.indexOf(QLatin1Char(' ')));
        if (line.startsWith(QLatin1Char('#')) || blank != 64) continue;
        out.insert(line.mid(blank + 1), line.left(blank));
    }
    return out;
}

// Empty when written; else why not.
QString writeManifest(const QString &site, const QHash<QString, QString> &manifest) {
    const QString path = manifestPath(site);
    if (!files::fileInFolder(site, QFileInfo(path.mid(site.size() + 1)).path()).ok())
        return QLatin1String(kLeadsOut);
    if (QFileInfo(path).isSymLink()) return QStringLiteral("it is a link in this folder.");
    QMap<QString, QString> sorted;
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it)
        sorted.insert(it.key(), it.value());
    QByteArray text(
        "# The site's files as this workstation last received them (tvx-site): SHA-256 and path.\n");
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
        text += (it.value() + QLatin1Char(' ') + it.key() + QLatin1Char('\n')).toUtf8();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) return f.errorString();
    return {};
}

void saveManifest(const QString &site, const QHash<QString, QString> &manifest, QTextStream *log) {
    const QString why = writeManifest(site, manifest);
    if (!why.isEmpty())
        logLine(log, QStringLiteral("Pelorin.Cfg/%1 is not written: %2").arg(QLatin1String(kManifest), why));
}

// Writes a site file into its checked place; empty when written, else why not.
QString writeFile(const QString &path, const QByteArray &content) {
    if (QFileInfo(path).isSymLink()) return QStringLiteral("it is a link");
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return QStringLiteral("its folder cannot be made");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        return f.errorString();
    return {};
}

// Renames the folder's copy, or the link in its place (never what the link leads to), to `kept`
// beside it; empty when done, else why not.
QString keepAside(const QString &path, const QString &kept) {
    const QFileInfo there(kept);
    if (there.exists() || there.isSymLink())
        return QStringLiteral("%1 is there already").arg(shown(there.fileName()));
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The site's base database when the site is on PostgreSQL; nothing (false) on SQLite.
bool openServerSite(const QString &site, db::Connection &admin) {
    if (!isServerSite(site)) return false;
    loadSchemas();
    admin.setConnectionString(siteCatalogConnectionString(site, QString::fromLatin1(kBaseCatalog)));
    admin.open();
    if (!admin.tableExists(QStringLiteral("SiteFiles")))
        throw db::Error(
            QStringLiteral("The site's database has no table SiteFiles yet: run tvx-site upgrade first."));
    return true;
}

// Each site file and the hash of its content, as the site holds them.
QHash<QString, QString> siteHashes(db::Connection &admin) {
    QHash<QString, QString> out;
    for (const QVariantList &r : admin.rows(QStringLiteral("SELECT FileName, ContentHash FROM SiteFiles")))
        out.insert(r.value(0).toString(), r.value(1).toString().trimmed());
    return out;
}

// Stores a site file over the copy whose hash is `expected`, or as a new row where `expected` is
// empty; false when the site holds another copy by then (another workstation stored it meanwhile).
bool storeSiteFile(db::Connection &admin, const QString &name, const QByteArray &content, const QString &hash,
                   const QString &expected) {
    const db::Params p{{QStringLiteral("NAME"), name},
                       {QStringLiteral("CONTENT"), content},
                       {QStringLiteral("HASH"), hash},
                       {QStringLiteral("EXPECTED"), expected},
                       {QStringLiteral("CHANGED"), QDateTime::currentDateTime()}};
    if (!expected.isEmpty())
        return admin.execute(
                   QStringLiteral("UPDATE SiteFiles SET Content = :CONTENT, ContentHash = :HASH, "
                                  "Changed = :CHANGED WHERE FileName = :NAME AND ContentHash = :EXPECTED"),
                   p) > 0;
    try {
        return admin.execute(QStringLiteral("INSERT INTO SiteFiles (FileName, Content, ContentHash, Changed) "
                                            "SELECT :NAME, :CONTENT, :HASH, :CHANGED WHERE NOT EXISTS "
                                            "(SELECT 1 FROM SiteFiles WHERE FileName = :NAME)"),
                             p) > 0;
    } catch (const db::Error &) {
        // Added by another workstation between the check and the insert.
        if (admin.inTransaction() || !siteHashes(admin).contains(name)) throw;
        return false;
    }
}

// The folder's copy of a site file, read to store it as the site's: a file of the folder itself,
// never one that a link or a folder leading out reaches. Empty when read, else why not.
QString readToStore(const QString &site, const QString &name, QByteArray *content) {
    const Place place = placeOf(site, name);
    switch (place.status) {
    case Place::NoSiteFile:
        return QStringLiteral("it names no site file.");
    case Place::TooLong:
        return place.why;
    case Place::LeadsOut:
        return QLatin1String(kLeadsOut);
    case Place::Link:
        return linkText(place.path);
    case Place::Ok:
        break;
    }
    files::RegularFileReader reader(kSiteFileLimit);
    if (reader.open(place.path) && reader.readAll(*content)) return {};
    return reader.tooLarge() ? QStringLiteral("it is larger than %1 MB: a site file that large is not kept.")
                                   .arg(kSiteFileLimit / (1024 * 1024))
                             : QStringLiteral("it cannot be read (%1).").arg(shown(reader.errorString()));
}

enum class Bringing { Same, Written, RowSkipped, NotWritten };

// Brings one site file into the folder: the outcome, each skip said in a line.
Bringing bringSiteFile(db::Connection &admin, const QString &site, const QString &name, const QString &hash,
                       QHash<QString, QString> &manifest, QTextStream *log) {
    const auto notBrought = [&](const QString &why) {
        logLine(log, QStringLiteral("The site file \"%1\" is not brought: %2").arg(shown(name), why));
    };
    const Place place = placeOf(site, name);
    switch (place.status) {
    case Place::NoSiteFile:
        notBrought(QStringLiteral("it names no site file of this folder."));
        return Bringing::RowSkipped;
    case Place::TooLong:
        notBrought(place.why);
        return Bringing::NotWritten;
    case Place::LeadsOut:
        notBrought(QLatin1String(kLeadsOut));
        return Bringing::NotWritten;
    case Place::Link:
    case Place::Ok:
        break;
    }
    // A link in a site file's place is never taken for the folder's copy: it is replaced.
    const bool link = place.status == Place::Link;
    const QString have = link ? QString() : localHash(place.path);
    if (!link && have == hash) {
        manifest.insert(name, hash);
        return Bringing::Same;
    }
    const qint64 size =
        admin
            .scalar(QStringLiteral("SELECT LENGTH(Content) FROM SiteFiles WHERE FileName = :NAME"),
                    {{QStringLiteral("NAME"), name}})
            .toLongLong();
    if (size > kSiteFileLimit) {
        notBrought(QStringLiteral("it is larger than %1 MB.").arg(kSiteFileLimit / (1024 * 1024)));
        return Bringing::RowSkipped;
    }
    const QByteArray content =
        admin
            .scalar(QStringLiteral("SELECT Content FROM SiteFiles WHERE FileName = :NAME"),
                    {{QStringLiteral("NAME"), name}})
            .toByteArray();
    if (hashOf(content) != hash) {
        notBrought(QStringLiteral("its stored content does not match its hash."));
        return Bringing::RowSkipped;
    }
    if (link || (QFileInfo::exists(place.path) && have != manifest.value(name))) {
        // Changed here and not put, or a link: kept beside, not lost.
        const QString target = link ? QFileInfo(place.path).symLinkTarget() : QString();
        const QString kept = place.path + QLatin1String(kChangedHere) +
                             QDateTime::currentDateTime().toString(QLatin1String(kKeptStamp));
        const QString keptName = shown(QFileInfo(kept).fileName());
        const QString why = keepAside(place.path, kept);
        if (!why.isEmpty()) {
            notBrought(QStringLiteral("the copy in this folder cannot be kept beside as %1 (%2).")
                           .arg(keptName, why));
            return Bringing::NotWritten;
        }
        if (link)
            logLine(log, QStringLiteral(
                             "%1 was a link in this folder (to %2): kept as %3; the site's copy is in its "
                             "place.")
                             .arg(shown(name), shown(target), keptName));
        else
            logLine(log, QStringLiteral(
                             "%1 was changed in this folder and not put to the site: kept as %2; the site's "
                             "copy is in its place (tvx-site files put stores a change as the site's).")
                             .arg(shown(name), keptName));
    }
    const QString why = writeFile(place.path, content);
    if (!why.isEmpty()) {
        notBrought(QStringLiteral("it cannot be written here (%1).").arg(shown(why)));
        return Bringing::NotWritten;
    }
    manifest.insert(name, hash);
    logLine(log, QStringLiteral("Brought %1 from the site").arg(shown(name)));
    return Bringing::Written;
}

} // namespace

bool isSiteFileName(const QString &name) {
    if (name.startsWith(QLatin1String(kConfigPrefix))) {
        const QString file = name.mid(int(qstrlen(kConfigPrefix)));
        return std::any_of(std::begin(kConfigFiles), std::end(kConfigFiles),
                           [&](const char *known) { return file == QLatin1String(known); });
    }
    return name.startsWith(QLatin1String(kReportsPrefix)) &&
           plainReportName(name.mid(int(qstrlen(kReportsPrefix))));
}

QString configFilePath(const QString &siteDir, const QString &name) {
    const QString folder = configDir(siteDir);
    for (const QString &have : QDir(folder).entryList(QDir::Files))
        if (have.compare(name, Qt::CaseInsensitive) == 0) return folder + QLatin1Char('/') + have;
    return folder + QLatin1Char('/') + name;
}

bool isServerSite(const QString &siteDir) {
    return db::cstr::backendOf(siteCatalogConnectionString(siteDir, QString::fromLatin1(kBaseCatalog))) ==
           db::Backend::PostgreSQL;
}

QStringList siteFileNamesInFolder(const QString &siteDir) {
    const QString site = absoluteSiteDir(siteDir);
    QStringList out;
    for (const char *known : kConfigFiles)
        if (QFileInfo(configFilePath(site, QLatin1String(known))).isFile())
            out << QLatin1String(kConfigPrefix) + QLatin1String(known);
    for (const QString &file : QDir(reportsDir(site)).entryList(QDir::Files, QDir::Name)) {
        const QString name = QLatin1String(kReportsPrefix) + file;
        if (isSiteFileName(name)) out << name;
    }
    return out;
}

int syncSiteFiles(const QString &siteDir, QTextStream *log) {
    const QString site = absoluteSiteDir(siteDir);
    db::Connection admin;
    if (!openServerSite(site, admin)) return 0;
    if (files::fileInFolder(site, QStringLiteral("PELORIN.APP/REPORTS")).ok())
        QDir().mkpath(reportsDir(site));
    QHash<QString, QString> manifest = readManifest(site);
    QHash<QString, QString> hashes = siteHashes(admin);

    // A site file this folder has and the site has not: the site's first copy.
    for (const QString &name : siteFileNamesInFolder(site)) {
        if (hashes.contains(name)) continue;
        QByteArray content;
        const QString refused = readToStore(site, name, &content);
        if (!refused.isEmpty()) {
            logLine(log, QStringLiteral("%1 is not put to the site: %2").arg(shown(name), refused));
            continue;
        }
        const QString hash = hashOf(content);
        if (!storeSiteFile(admin, name, content, hash, QString())) {
            // Another workstation starting meanwhile stored its first copy: the site's copy holds.
            hashes.insert(name, siteHashes(admin).value(name));
            continue;
        }
        hashes.insert(name, hash);
        manifest.insert(name, hash);
        logLine(log, QStringLiteral("Put %1 to the site (its first copy)").arg(shown(name)));
    }

    // A row that cannot be brought is said and skipped: the others still come.
    int written = 0;
    QStringList optionsNotBrought;
    QStringList names = hashes.keys();
    names.sort();
    for (const QString &name : names) {
        const Bringing b = bringSiteFile(admin, site, name, hashes.value(name), manifest, log);
        if (b == Bringing::Written) ++written;
        if (b == Bringing::NotWritten && name.startsWith(QLatin1String(kConfigPrefix)))
            optionsNotBrought << name;
    }
    saveManifest(site, manifest, log);
    // The site's options not in place, the workstation would work from others than the site's:
    // its start stops, saying which, once everything else is brought.
    if (!optionsNotBrought.isEmpty())
        throw db::Error(
            QStringLiteral("The site's option %1 %2 could not be brought into this folder (said "
                           "above): this workstation would work from other options than the "
                           "site's. Mend that and start it again.")
                .arg(optionsNotBrought.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"),
                     optionsNotBrought.join(QStringLiteral(" and "))));
    return written;
}

namespace {

db::Error changedOnTheSite(const QString &name) {
    return db::Error(QStringLiteral("%1 was changed on the site since this workstation received it: nothing "
                                    "was put. Start this workstation again to receive the site's copy (the "
                                    "one changed here is kept beside it), make the change in it and put it.")
                         .arg(shown(name)));
}

} // namespace

QStringList putSiteFiles(const QString &siteDir, QTextStream *log) {
    const QString site = absoluteSiteDir(siteDir);
    db::Connection admin;
    if (!openServerSite(site, admin)) return {};
    QHash<QString, QString> manifest = readManifest(site);
    const QHash<QString, QString> hashes = siteHashes(admin);
    struct Change {
        QString name, hash;
        QByteArray content;
        QString expected;
    };
    QList<Change> changes;
    QStringList refused;
    for (const QString &name : siteFileNamesInFolder(site)) {
        QByteArray content;
        const QString why = readToStore(site, name, &content);
        if (!why.isEmpty()) {
            refused << QStringLiteral("%1 is not put: %2").arg(shown(name), why);
            continue;
        }
        const QString hash = hashOf(content);
        if (hashes.value(name) == hash) {
            manifest.insert(name, hash);
            continue;
        }
        // Put over a copy the site got from another workstation since this folder received its
        // own, the other change would be lost: nothing is stored.
        if (hashes.contains(name) && manifest.value(name) != hashes.value(name)) throw changedOnTheSite(name);
        changes.append({name, hash, content, hashes.value(name)});
    }
    if (!refused.isEmpty())
        throw db::Error(refused.join(QLatin1Char('\n')) + QStringLiteral("\nNothing was put."));
    admin.startTransaction();
    try {
        // Each over the copy this folder received, so a put from elsewhere meanwhile is not lost.
        for (const Change &c : changes)
            if (!storeSiteFile(admin, c.name, c.content, c.hash, c.expected)) throw changedOnTheSite(c.name);
        admin.commit();
    } catch (...) {
        if (admin.inTransaction()) admin.rollback();
        throw;
    }
    QStringList put;
    for (const Change &c : changes) {
        manifest.insert(c.name, c.hash);
        put << c.name;
        logLine(log, QStringLiteral("Put %1 to the site").arg(shown(c.name)));
    }
    saveManifest(site, manifest, log);
    return put;
}

} // namespace site
