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
// A copy changed in a folder and not put is kept beside the site's under this mark.
const char *const kChangedHere = ".changed-here";
constexpr qint64 kManifestLimit = 1024 * 1024;

void logLine(QTextStream *log, const QString &line) {
    if (log) {
        *log << line << '\n';
        log->flush();
    }
}

QString reportsDir(const QString &site) {
    return appDir(site) + QStringLiteral("/REPORTS");
}

// The report file name part: a plain name of the REPORTS folder, not a kept copy.
bool plainReportName(const QString &name) {
    return !name.isEmpty() && name.size() <= 200 && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1String(kChangedHere)) && std::none_of(name.begin(), name.end(), [](QChar c) {
               return c.category() == QChar::Other_Control;
           });
}

// The file a site file name stands for in the folder; empty when the name is no site file's or
// would lead out of its folder.
QString localPath(const QString &site, const QString &name) {
    if (name.startsWith(QLatin1String(kConfigPrefix))) {
        const QString file = name.mid(int(qstrlen(kConfigPrefix)));
        for (const char *known : kConfigFiles)
            if (file == QLatin1String(known)) return configFilePath(site, file);
        return {};
    }
    if (name.startsWith(QLatin1String(kReportsPrefix))) {
        const QString file = name.mid(int(qstrlen(kReportsPrefix)));
        if (!plainReportName(file)) return {};
        const files::FolderFile f = files::fileInFolder(reportsDir(site), file);
        return f.ok() ? f.path : QString();
    }
    return {};
}

QString hashOf(const QByteArray &content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// The folder's copy, read whole up to the limit; false when it is missing, unreadable or larger.
bool readLocal(const QString &path, QByteArray *content, bool *tooLarge = nullptr) {
    files::RegularFileReader reader(kSiteFileLimit);
    const bool ok = reader.open(path) && reader.readAll(*content);
    if (tooLarge) *tooLarge = reader.tooLarge();
    return ok;
}

QString localHash(const QString &path) {
    QByteArray content;
    return QFileInfo::exists(path) && readLocal(path, &content) ? hashOf(content) : QString();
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

void writeManifest(const QString &site, const QHash<QString, QString> &manifest) {
    QMap<QString, QString> sorted;
    for (auto it = manifest.cbegin(); it != manifest.cend(); ++it)
        sorted.insert(it.key(), it.value());
    QByteArray text(
        "# The site's files as this workstation last received them (tvx-site): SHA-256 and path.\n");
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
        text += (it.value() + QLatin1Char(' ') + it.key() + QLatin1Char('\n')).toUtf8();
    QSaveFile f(manifestPath(site));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(manifestPath(site), f.errorString()));
}

void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit())
        throw db::Error(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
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

// The folder's copy of a site file, checked for storing.
QByteArray contentToStore(const QString &site, const QString &name) {
    QByteArray content;
    bool tooLarge = false;
    if (!readLocal(localPath(site, name), &content, &tooLarge))
        throw db::Error(tooLarge
                            ? QStringLiteral("%1 is larger than %2 MB: a site file that large is not kept.")
                                  .arg(name)
                                  .arg(kSiteFileLimit / (1024 * 1024))
                            : QStringLiteral("Cannot read %1.").arg(localPath(site, name)));
    return content;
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
        if (isSiteFileName(name) && !localPath(site, name).isEmpty()) out << name;
    }
    return out;
}

int syncSiteFiles(const QString &siteDir, QTextStream *log) {
    const QString site = absoluteSiteDir(siteDir);
    db::Connection admin;
    if (!openServerSite(site, admin)) return 0;
    // The folder the site's report files are written into, so that each is checked inside it.
    QDir().mkpath(reportsDir(site));
    QHash<QString, QString> manifest = readManifest(site);
    QHash<QString, QString> hashes = siteHashes(admin);

    // A site file this folder has and the site has not: the site's first copy.
    for (const QString &name : siteFileNamesInFolder(site)) {
        if (hashes.contains(name)) continue;
        QByteArray content;
        try {
            content = contentToStore(site, name);
        } catch (const db::Error &e) {
            logLine(log, e.message());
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
        logLine(log, QStringLiteral("Put %1 to the site (its first copy)").arg(name));
    }

    int written = 0;
    QStringList names = hashes.keys();
    names.sort();
    for (const QString &name : names) {
        const QString hash = hashes.value(name);
        const QString path = isSiteFileName(name) ? localPath(site, name) : QString();
        if (path.isEmpty()) {
            logLine(log, QStringLiteral(
                             "The site file \"%1\" is not brought: it names no site file of this folder.")
                             .arg(name.left(255)));
            continue;
        }
        const QString have = localHash(path);
        if (have == hash) {
            manifest.insert(name, hash);
            continue;
        }
        const int size =
            admin
                .scalar(QStringLiteral("SELECT LENGTH(Content) FROM SiteFiles WHERE FileName = :NAME"),
                        {{QStringLiteral("NAME"), name}})
                .toInt();
        if (size > kSiteFileLimit) {
            logLine(log, QStringLiteral("The site file %1 is not brought: it is larger than %2 MB.")
                             .arg(name)
                             .arg(kSiteFileLimit / (1024 * 1024)));
            continue;
        }
        const QByteArray content =
            admin
                .scalar(QStringLiteral("SELECT Content FROM SiteFiles WHERE FileName = :NAME"),
                        {{QStringLiteral("NAME"), name}})
                .toByteArray();
        if (hashOf(content) != hash) {
            logLine(log, QStringLiteral(
                             "The site file %1 is not brought: its stored content does not match its hash.")
                             .arg(name));
            continue;
        }
        if (QFileInfo::exists(path) && have != manifest.value(name)) {
            // Changed here and not put: kept beside, not lost.
            const QString kept = path + QLatin1String(kChangedHere) +
                                 QDateTime::currentDateTime().toString(QStringLiteral("-yyyyMMdd-HHmmss"));
            if (!QFile::rename(path, kept))
                throw db::Error(QStringLiteral("Cannot keep %1 as %2.").arg(path, kept));
            logLine(log, QStringLiteral(
                             "%1 was changed in this folder and not put to the site: kept as %2; the site's "
                             "copy is in its place (tvx-site files put stores a change as the site's).")
                             .arg(name, QFileInfo(kept).fileName()));
        }
        writeFile(path, content);
        manifest.insert(name, hash);
        ++written;
        logLine(log, QStringLiteral("Brought %1 from the site").arg(name));
    }
    writeManifest(site, manifest);
    return written;
}

namespace {

db::Error changedOnTheSite(const QString &name) {
    return db::Error(QStringLiteral("%1 was changed on the site since this workstation received it: nothing "
                                    "was put. Start this workstation again to receive the site's copy (the "
                                    "one changed here is kept beside it), make the change in it and put it.")
                         .arg(name));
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
    for (const QString &name : siteFileNamesInFolder(site)) {
        const QByteArray content = contentToStore(site, name);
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
        logLine(log, QStringLiteral("Put %1 to the site").arg(c.name));
    }
    writeManifest(site, manifest);
    return put;
}

} // namespace site
