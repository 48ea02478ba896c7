// The site's own files (JailConfig.Ini, the report files of PELORIN.APP/REPORTS ...) in every
// workstation's folder of a PostgreSQL site: brought by the set-up from the site's first run, a
// change put by the administrator reaching the others at their next start, a copy changed in one
// folder and not put kept beside the site's. A SQLite site is its one folder.
#include "foundation/data/JailLib.h"
#include "platform/db/Connection.h"
#include "support/QtPrint.h"
#include "support/SiteCommand.h"
#include "support/TestSite.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Backend;

namespace {


QByteArray bytesOf(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putBytes(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << s(path);
    f.write(content);
}

const char *const kJailConfig = "Pelorin.Cfg/JailConfig.Ini";
const char *const kUiSettings = "Pelorin.Cfg/TarvexUISettings.ini";
const char *const kInterviewReport = "PELORIN.APP/REPORTS/Intake Classification Interview.rpt";

// The signer title the incident report reads from a folder's JailConfig.Ini, as the program reads it.
QString supervisorTitle(const QString &siteDir) {
    return ReadJailIniFileStr(siteDir + "/Pelorin.Cfg/", "JailConfig.Ini", "REPORTS",
                              "SupervisorSignatureLabel", "Not Applicable");
}

class SiteFilesTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        first = site->siteDir();
        // The first workstation's folder gets the demo's options and interview form, as the README's
        // first run makes it.
        const tvxtest::SiteCommandRun codes = tvxtest::runSiteCommand({"codes", "--site", first, "--demo"});
        ASSERT_EQ(codes.code, 0) << s(codes.err);
        ASSERT_EQ(supervisorTitle(first), "Shift Supervisor");
        ASSERT_TRUE(QFileInfo::exists(first + "/" + kInterviewReport));
    }
    // A further workstation's folder, made as the README makes it.
    QString addWorkstation(const QString &name) {
        const QString folder = tmp.path() + "/" + name;
        const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"create", "--site", folder, "--pg", site->pgConnection()});
        EXPECT_EQ(r.code, 0) << s(r.err);
        return folder;
    }
    // A row of the site's table, as anything with the site's login may write it.
    void storeRow(const QString &name, const QByteArray &content) {
        site->openCatalog("KvxAdmin")
            ->execute("INSERT INTO SiteFiles (FileName, Content, ContentHash) VALUES (:N, :C, :H)",
                      {{"N", name},
                       {"C", content},
                       {"H", QString::fromLatin1(
                                 QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex())}});
    }
    QByteArray siteCopy(const QString &name) {
        return site->openCatalog("KvxAdmin")
            ->scalar("SELECT Content FROM SiteFiles WHERE FileName = :N", {{"N", name}})
            .toByteArray();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    QString first;
    QTemporaryDir tmp;
};

} // namespace

// A further workstation works from the first one's site files from its first run; the
// administrator's later change, put at one workstation, reaches the other at its next start.
TEST_P(SiteFilesTest, EveryWorkstationWorksFromTheSitesFiles) {
    if (GetParam() == Backend::SQLite) {
        // The site is its one folder: its files stay where they are.
        putBytes(first + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Watch Commander\n");
        const tvxtest::SiteCommandRun put = tvxtest::runSiteCommand({"files", "put", "--site", first});
        ASSERT_EQ(put.code, 0) << s(put.err);
        EXPECT_TRUE(put.out.contains("A site on SQLite keeps its files in its one folder")) << s(put.out);
        ASSERT_EQ(tvxtest::runSiteCommand({"upgrade", "--site", first}).code, 0);
        EXPECT_EQ(supervisorTitle(first), "Watch Commander");
        return;
    }
    const QString second = addWorkstation("ws2");
    for (const char *file : {kJailConfig, kInterviewReport})
        EXPECT_EQ(bytesOf(second + "/" + file), bytesOf(first + "/" + file)) << file;
    EXPECT_EQ(supervisorTitle(second), "Shift Supervisor");

    // The administrator changes the signer titles and adds a report at the first workstation and
    // puts them to the site.
    QByteArray config = bytesOf(first + "/" + kJailConfig);
    config.replace("SupervisorSignatureLabel=Shift Supervisor", "SupervisorSignatureLabel=Watch Commander");
    putBytes(first + "/" + kJailConfig, config);
    putBytes(first + "/PELORIN.APP/REPORTS/Visits.rpt", "Description: Visits\nVisits of {BookNo}\n");
    const tvxtest::SiteCommandRun put = tvxtest::runSiteCommand({"files", "put", "--site", first});
    ASSERT_EQ(put.code, 0) << s(put.err);
    EXPECT_TRUE(put.out.contains("Put Pelorin.Cfg/JailConfig.Ini to the site")) << s(put.out);
    EXPECT_TRUE(put.out.contains("Put PELORIN.APP/REPORTS/Visits.rpt to the site")) << s(put.out);
    EXPECT_FALSE(put.out.contains("Intake Classification Interview")) << "unchanged files stay as they are";

    // The second workstation's next start (the run command upgrades a folder that holds a site).
    const tvxtest::SiteCommandRun later = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(later.code, 0) << s(later.err);
    EXPECT_EQ(supervisorTitle(second), "Watch Commander");
    EXPECT_EQ(bytesOf(second + "/PELORIN.APP/REPORTS/Visits.rpt"),
              "Description: Visits\nVisits of {BookNo}\n");
    // A third workstation made now starts with the same.
    const QString third = addWorkstation("ws3");
    for (const char *file : {kJailConfig, kInterviewReport, "PELORIN.APP/REPORTS/Visits.rpt"})
        EXPECT_EQ(bytesOf(third + "/" + file), bytesOf(first + "/" + file)) << file;
    // Starting again with nothing changed writes nothing.
    const tvxtest::SiteCommandRun again = tvxtest::runSiteCommand({"upgrade", "--site", second});
    EXPECT_FALSE(again.out.contains("Brought")) << s(again.out);
}

// A copy changed in one folder and not put is kept beside the site's copy at the next start, not
// lost; a put over a copy the site got from another workstation meanwhile stores nothing.
TEST_P(SiteFilesTest, AChangeNotPutIsKeptAndAStalePutIsRefused) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a SQLite site has one folder";
    const QString second = addWorkstation("ws2");
    putBytes(second + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Changed Here\n");
    const tvxtest::SiteCommandRun later = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(later.code, 0) << s(later.err);
    EXPECT_TRUE(
        later.out.contains("Pelorin.Cfg/JailConfig.Ini was changed in this folder and not put to the site"))
        << s(later.out);
    EXPECT_EQ(supervisorTitle(second), "Shift Supervisor") << "the site's copy is in place";
    const QStringList kept = QDir(second + "/Pelorin.Cfg").entryList({"JailConfig.Ini.changed-here-*"});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(second + "/Pelorin.Cfg/" + kept[0]),
              "[REPORTS]\nSupervisorSignatureLabel=Changed Here\n");

    // The first workstation puts a change; the second, not started since, changes its old copy.
    putBytes(first + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Watch Commander\n");
    ASSERT_EQ(tvxtest::runSiteCommand({"files", "put", "--site", first}).code, 0);
    putBytes(second + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Night Sergeant\n");
    putBytes(second + "/PELORIN.APP/REPORTS/Night.rpt", "Night\n");
    const tvxtest::SiteCommandRun stale = tvxtest::runSiteCommand({"files", "put", "--site", second});
    EXPECT_EQ(stale.code, 1);
    EXPECT_TRUE(
        stale.err.contains("Pelorin.Cfg/JailConfig.Ini was changed on the site since this workstation "
                           "received it: nothing was put."))
        << s(stale.err);
    const QString third = addWorkstation("ws3");
    EXPECT_EQ(supervisorTitle(third), "Watch Commander");
    EXPECT_FALSE(QFileInfo::exists(third + "/PELORIN.APP/REPORTS/Night.rpt"))
        << "a refused put stores nothing";
}

// The site's rows name files of a workstation's folder; one that would lead elsewhere, or that is
// no site file, is not written, and a row whose content does not match its hash is not brought.
TEST_P(SiteFilesTest, RowsNamingOtherFilesAreNotBrought) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a SQLite site has one folder";
    QTemporaryDir outside;
    const QString second = addWorkstation("ws2");
    const QByteArray iniBefore = bytesOf(second + "/Pelorin.Cfg/Pelorin.ini");
    auto admin = site->openCatalog("KvxAdmin");
    const QByteArray content("planted\n");
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    for (const QString &name :
         {QString("PELORIN.APP/REPORTS/../../escaped.rpt"), QString("Pelorin.Cfg/Pelorin.ini"),
          outside.path() + "/abs.rpt", QString("PELORIN.APP/tarvex"),
          QString("PELORIN.APP/REPORTS/sub/x.rpt"), QString("Pelorin.Cfg/ErrorReporting.ini")})
        admin->execute("INSERT INTO SiteFiles (FileName, Content, ContentHash) VALUES (:N, :C, :H)",
                       {{"N", name}, {"C", content}, {"H", hash}});
    admin->execute(
        "INSERT INTO SiteFiles (FileName, Content, ContentHash) VALUES ('PELORIN.APP/REPORTS/bad.rpt', "
        ":C, :H)",
        {{"C", content}, {"H", QString(64, 'a')}});
    const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(r.code, 0) << s(r.err);
    EXPECT_EQ(r.out.count("is not brought"), 7) << s(r.out);
    EXPECT_EQ(bytesOf(second + "/Pelorin.Cfg/Pelorin.ini"), iniBefore);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/abs.rpt"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/escaped.rpt"));
    EXPECT_FALSE(QFileInfo::exists(second + "/PELORIN.APP/REPORTS/bad.rpt"));
    EXPECT_FALSE(QFileInfo::exists(second + "/PELORIN.APP/REPORTS/sub/x.rpt"));
    // Where error reports go (and a sender's password) is each workstation's own.
    EXPECT_FALSE(QFileInfo::exists(second + "/Pelorin.Cfg/ErrorReporting.ini"));
    // The site's own files still came.
    EXPECT_EQ(bytesOf(second + "/" + kJailConfig), bytesOf(first + "/" + kJailConfig));
}

// A site file whose place in a folder is a link is never written through nor read for the site: at
// the next start the link is kept beside, as a copy changed there is, and the site's copy takes
// its place; a put refuses it, as it refuses a report folder that leads out of the folder.
TEST_P(SiteFilesTest, LinksInAFolderAreNeitherWrittenThroughNorPut) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a SQLite site has one folder";
    QTemporaryDir outside;
    const QString second = addWorkstation("ws2");
    // JailConfig.Ini moved out of the folder and linked back, so that it still reads as received;
    // TarvexUISettings.ini and a report linked to files not there.
    const QString outsideConfig = outside.path() + "/JailConfig.Ini";
    ASSERT_TRUE(QFile::rename(second + "/" + kJailConfig, outsideConfig));
    ASSERT_TRUE(QFile::link(outsideConfig, second + "/" + kJailConfig));
    const QByteArray outsideBefore = bytesOf(outsideConfig);
    ASSERT_TRUE(QFile::link(outside.path() + "/ui.ini", second + "/" + kUiSettings));
    ASSERT_TRUE(QFile::link(outside.path() + "/target.rpt", second + "/PELORIN.APP/REPORTS/link.rpt"));
    putBytes(first + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Watch Commander\n");
    putBytes(first + "/" + kUiSettings, "[Grid]\nRowHeight=20\n");
    putBytes(first + "/PELORIN.APP/REPORTS/link.rpt", "Link\n");
    ASSERT_EQ(tvxtest::runSiteCommand({"files", "put", "--site", first}).code, 0);

    const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(r.code, 0) << s(r.err);
    EXPECT_EQ(bytesOf(outsideConfig), outsideBefore);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/ui.ini"));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/target.rpt"));
    for (const char *file : {kJailConfig, kUiSettings, "PELORIN.APP/REPORTS/link.rpt"}) {
        EXPECT_FALSE(QFileInfo(second + "/" + file).isSymLink()) << file;
        EXPECT_EQ(bytesOf(second + "/" + file), bytesOf(first + "/" + file)) << file;
    }
    EXPECT_EQ(supervisorTitle(second), "Watch Commander");
    const QStringList kept = QDir(second + "/Pelorin.Cfg")
                                 .entryList({"JailConfig.Ini.changed-here-*"}, QDir::Files | QDir::System);
    ASSERT_EQ(kept.size(), 1) << s(r.out);
    EXPECT_EQ(QFileInfo(second + "/Pelorin.Cfg/" + kept[0]).symLinkTarget(), outsideConfig);
    EXPECT_TRUE(
        r.out.contains(QString("Pelorin.Cfg/JailConfig.Ini was a link in this folder (to %1): kept as %2; "
                               "the site's copy is in its place.")
                           .arg(outsideConfig, kept[0])))
        << s(r.out);

    // A put reads no file through a link: the site keeps its copy.
    ASSERT_TRUE(QFile::remove(second + "/" + kJailConfig));
    ASSERT_TRUE(QFile::link(outsideConfig, second + "/" + kJailConfig));
    const QByteArray siteConfig = siteCopy(kJailConfig);
    tvxtest::SiteCommandRun put = tvxtest::runSiteCommand({"files", "put", "--site", second});
    EXPECT_EQ(put.code, 1);
    EXPECT_TRUE(
        put.err.contains(QString("Pelorin.Cfg/JailConfig.Ini is not put: it is a link in this folder (to "
                                 "%1), not a file of its own.")
                             .arg(outsideConfig)))
        << s(put.err);
    EXPECT_EQ(siteCopy(kJailConfig), siteConfig);
    ASSERT_TRUE(QFile::remove(second + "/" + kJailConfig));
    putBytes(second + "/" + kJailConfig, siteConfig);

    // Nor through a report folder that leads out of the folder, either way.
    const QString outsideReports = outside.path() + "/REPORTS";
    ASSERT_TRUE(QFile::rename(second + "/PELORIN.APP/REPORTS", outsideReports));
    ASSERT_TRUE(QFile::link(outsideReports, second + "/PELORIN.APP/REPORTS"));
    putBytes(outsideReports + "/Out.rpt", "Out\n");
    put = tvxtest::runSiteCommand({"files", "put", "--site", second});
    EXPECT_EQ(put.code, 1);
    EXPECT_TRUE(
        put.err.contains("PELORIN.APP/REPORTS/Out.rpt is not put: a folder on its way leads out of this "
                         "workstation's folder."))
        << s(put.err);
    EXPECT_EQ(siteCopy("PELORIN.APP/REPORTS/Out.rpt"), QByteArray());
    putBytes(first + "/PELORIN.APP/REPORTS/New.rpt", "New\n");
    ASSERT_EQ(tvxtest::runSiteCommand({"files", "put", "--site", first}).code, 0);
    const tvxtest::SiteCommandRun again = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(again.code, 0) << s(again.err);
    EXPECT_FALSE(QFileInfo::exists(outsideReports + "/New.rpt"));
    EXPECT_TRUE(
        again.out.contains("The site file \"PELORIN.APP/REPORTS/New.rpt\" is not brought: a folder on its "
                           "way leads out of this workstation's folder."))
        << s(again.out);
}

// Rows that cannot be brought (a name holding a line break, a name longer than the folder can
// hold, a place the folder cannot write) are each skipped with one line naming them escaped, and
// the rows after them still come.
TEST_P(SiteFilesTest, RowsThatCannotBeBroughtAreSkippedWithALine) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a SQLite site has one folder";
    const QString second = addWorkstation("ws2");
    ASSERT_TRUE(QDir().mkpath(second + "/PELORIN.APP/REPORTS/Taken.rpt"));
    const QString longName = QString(130, QChar(0xE9)) + ".rpt";
    ASSERT_EQ(longName.toUtf8().size(), 264);
    const struct {
        QString name;
        QString line;
    } rows[] = {
        {"PELORIN.APP/REPORTS/a\nBrought PELORIN.APP/REPORTS/x.rpt from the site",
         "The site file \"PELORIN.APP/REPORTS/a\\nBrought PELORIN.APP/REPORTS/x.rpt from the site\" is not "
         "brought: it names no site file of this folder."},
        {"PELORIN.APP/REPORTS/b\x1b[2K.rpt",
         "The site file \"PELORIN.APP/REPORTS/b\\x1B[2K.rpt\" is not brought: it names no site file of this "
         "folder."},
        {"PELORIN.APP/REPORTS/" + longName, "The site file \"PELORIN.APP/REPORTS/" + longName +
                                                "\" is not brought: its name is too long for this folder "
                                                "(264 bytes; at most 226)."},
        {"PELORIN.APP/REPORTS/Taken.rpt",
         "The site file \"PELORIN.APP/REPORTS/Taken.rpt\" is not brought: it cannot be written here ("},
        {QString("PELORIN.APP/REPORTS/c") + QChar(0x2028) + QChar(0x202E) + "tpr.exe",
         "Brought PELORIN.APP/REPORTS/c\\u{2028}\\u{202E}tpr.exe from the site"},
    };
    for (const auto &row : rows)
        storeRow(row.name, "hostile\n");
    // Sorted after every row above.
    const QString after = QString("PELORIN.APP/REPORTS/") + QChar(0x3A9) + " After.rpt";
    storeRow(after, "After\n");

    const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"upgrade", "--site", second});
    EXPECT_EQ(r.code, 0) << s(r.err);
    const QStringList lines = r.out.split('\n');
    for (const auto &row : rows)
        EXPECT_EQ(lines.filter(row.line).size(), 1) << s(row.line) << "\n" << s(r.out);
    // A line says it brought a file only where it did.
    for (const QString &line : lines)
        if (line.startsWith("Brought ")) {
            EXPECT_TRUE(line.endsWith(" from the site")) << s(line);
        }
    EXPECT_FALSE(lines.contains("Brought PELORIN.APP/REPORTS/x.rpt from the site")) << s(r.out);
    EXPECT_FALSE(QFileInfo::exists(second + "/PELORIN.APP/REPORTS/x.rpt"));
    EXPECT_TRUE(QFileInfo(second + "/PELORIN.APP/REPORTS/Taken.rpt").isDir());
    EXPECT_EQ(bytesOf(second + "/" + after), "After\n");
    EXPECT_TRUE(lines.contains("Brought " + after + " from the site")) << s(r.out);
}

// The site's own option files are what every workstation works from: one that cannot be brought
// into a folder (here its folder leads out of the workstation's) stops that workstation's start,
// once everything else is brought, rather than let it work from options other than the site's.
TEST_P(SiteFilesTest, AnOptionFileThatCannotBeBroughtStopsTheStart) {
    if (GetParam() == Backend::SQLite) GTEST_SKIP() << "a SQLite site has one folder";
    QTemporaryDir outside;
    const QString second = addWorkstation("ws2");
    const QString outsideCfg = outside.path() + "/Pelorin.Cfg";
    ASSERT_TRUE(QFile::rename(second + "/Pelorin.Cfg", outsideCfg));
    ASSERT_TRUE(QFile::link(outsideCfg, second + "/Pelorin.Cfg"));
    const QByteArray configBefore = bytesOf(outsideCfg + "/JailConfig.Ini");
    const QByteArray listBefore = bytesOf(outsideCfg + "/SiteFiles.lst");
    putBytes(first + "/" + kJailConfig, "[REPORTS]\nSupervisorSignatureLabel=Watch Commander\n");
    putBytes(first + "/PELORIN.APP/REPORTS/New.rpt", "New\n");
    ASSERT_EQ(tvxtest::runSiteCommand({"files", "put", "--site", first}).code, 0);

    const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"upgrade", "--site", second});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        r.out.contains("The site file \"Pelorin.Cfg/JailConfig.Ini\" is not brought: a folder on its way "
                       "leads out of this workstation's folder."))
        << s(r.out);
    EXPECT_TRUE(
        r.err.contains("The site's option file Pelorin.Cfg/JailConfig.Ini could not be brought into this "
                       "folder"))
        << s(r.err);
    EXPECT_EQ(bytesOf(outsideCfg + "/JailConfig.Ini"), configBefore);
    EXPECT_EQ(bytesOf(outsideCfg + "/SiteFiles.lst"), listBefore);
    EXPECT_EQ(bytesOf(second + "/PELORIN.APP/REPORTS/New.rpt"), "New\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteFilesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
