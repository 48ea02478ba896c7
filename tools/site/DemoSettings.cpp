/*
 * Gives a site the demo's settings in two steps: options for JailConfig.Ini, then newer captions
 * for demo rows in the database. seedDemoSettings runs both, and either can run alone or again.
 * Values the site has set are kept, since the first step adds only missing options and the second
 * changes a row only while it still holds the earlier demo value.
 */
#include "DemoSettings.h"
#include "SiteBuilder.h"
#include "SiteFiles.h"
#include "platform/config/IniFile.h"
#include "platform/db/Connection.h"
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace site {

namespace {

// A demo row whose column an earlier demo set shipped with another value.
struct EarlierValue {
    const char *table, *keyColumn, *key, *column, *earlier, *current;
};

// The signing window reads " " + caption + " signature:": the captions name the signer alone.
const EarlierValue kEarlierValues[] = {
    {"CfgSignatureFields", "UniqueKey", "DemoSigField01-1", "Caption", "Inmate Signature", "Inmate"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField01-2", "Caption", "Officer Signature", "Officer"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField06-1", "Caption", "Inmate Signature", "Inmate"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField06-2", "Caption", "Officer Signature", "Officer"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField10-1", "Caption", "Inmate Signature", "Inmate"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField10-2", "Caption", "Officer Signature", "Officer"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField39-1", "Caption", "Inmate Signature", "Inmate"},
    {"CfgSignatureFields", "UniqueKey", "DemoSigField39-2", "Caption", "Officer Signature", "Officer"},
};

} // namespace

QString demoJailConfig() {
    QFile f(QStringLiteral(":/site/demo-jailconfig.ini"));
    if (!f.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("The demo site's JailConfig.Ini is not compiled in."));
    return QString::fromUtf8(f.readAll());
}

// The site must exist already: a missing configuration folder is a fault and is not created here.
// Returns the number of options added.
int seedDemoJailConfig(const QString &siteDir, QTextStream *log) {
    const QString folder = configDir(siteDir);
    if (!QDir(folder).exists())
        throw db::Error(QStringLiteral("No site at %1.").arg(absoluteSiteDir(siteDir)));
    const QString path = configFilePath(siteDir, QStringLiteral("JailConfig.Ini"));
    const cfg::IniFile demo(QStringLiteral(":/site/demo-jailconfig.ini"));
    if (!demo.exists()) throw db::Error(QStringLiteral("The demo site's JailConfig.Ini is not compiled in."));
    int written = 0;
    if (!QFileInfo::exists(path)) {
        // A new file is the demo's own, its comments included.
        QSaveFile f(path);
        const QByteArray text = demoJailConfig().toUtf8();
        // QSaveFile writes to a temporary file that replaces the target only on commit, so a
        // failure leaves no half-written JailConfig.Ini. The order of the tests matters: commit
        // runs only after the full size was written.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
            throw db::Error(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
        // The text was copied whole, so each of its keys counts as added: sections of 3 and 4 keys
        // give 7.
        for (const QString &section : demo.sections())
            written += int(demo.keys(section).size());
    } else {
        cfg::IniFile site(path);
        for (const QString &section : demo.sections())
            for (const QString &key : demo.keys(section))
                if (!site.valueExists(section, key)) {
                    site.writeString(section, key, demo.readString(section, key));
                    ++written;
                }
        // When no option was missing, the site's file is not rewritten.
        if (written > 0 && !site.save()) throw db::Error(QStringLiteral("Cannot write %1.").arg(path));
    }
    if (log) {
        *log << QStringLiteral("%1: %2 options added\n").arg(QFileInfo(path).fileName()).arg(written);
        log->flush();
    }
    return written;
}

// For the first entry, Caption goes from "Inmate Signature" to "Inmate" where UniqueKey is
// DemoSigField01-1. The old value is part of the condition, so a caption the site changed to, say,
// "Detainee" matches nothing, and a second run finds nothing left to change. The updates are
// committed together or not at all.
int updateEarlierDemoRows(const QString &siteDir, QTextStream *log) {
    loadSchemas();
    db::Connection c;
    c.setConnectionString(siteCatalogConnectionString(siteDir, catalogOf(QStringLiteral("CFG"))));
    c.open();
    int changed = 0;
    c.startTransaction();
    try {
        for (const EarlierValue &v : kEarlierValues)
            // Table and column names come from the fixed list above; the values are bound.
            changed += c.execute(
                QStringLiteral("UPDATE %1 SET %2 = :CURRENT WHERE %3 = :KEY AND %2 = :EARLIER")
                    .arg(QLatin1String(v.table), QLatin1String(v.column), QLatin1String(v.keyColumn)),
                {{QStringLiteral("CURRENT"), QLatin1String(v.current)},
                 {QStringLiteral("KEY"), QLatin1String(v.key)},
                 {QStringLiteral("EARLIER"), QLatin1String(v.earlier)}});
        c.commit();
    } catch (...) {
        if (c.inTransaction()) c.rollback();
        throw;
    }
    if (log) {
        *log << QStringLiteral("Demo rows of an earlier set brought up to date: %1\n").arg(changed);
        log->flush();
    }
    return changed;
}

// The options come first, and that step throws when the site has no configuration folder, so no
// database is opened in that case. The counts are dropped here; a caller sees them only through
// log.
void seedDemoSettings(const QString &siteDir, QTextStream *log) {
    seedDemoJailConfig(siteDir, log);
    updateEarlierDemoRows(siteDir, log);
}

} // namespace site
