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
    ASSERT_TRUE(QFile::link(outside.path() + "/target.rpt", second + "/PELORIN.APP/REPORTS/link.rpt"));
    auto admin = site->openCatalog("KvxAdmin");
    const QByteArray content("planted\n");
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    for (const QString &name :
         {QString("PELORIN.APP/REPORTS/../../escaped.rpt"), QString("PELORIN.APP/REPORTS/link.rpt"),
          QString("Pelorin.Cfg/Pelorin.ini"), outside.path() + "/abs.rpt", QString("PELORIN.APP/tarvex"),
          QString("PELORIN.APP/REPORTS/sub/x.rpt"), QString("Pelorin.Cfg/ErrorReporting.ini")})
        admin->execute("INSERT INTO SiteFiles (FileName, Content, ContentHash) VALUES (:N, :C, :H)",
                       {{"N", name}, {"C", content}, {"H", hash}});
    admin->execute(
        "INSERT INTO SiteFiles (FileName, Content, ContentHash) VALUES ('PELORIN.APP/REPORTS/bad.rpt', "
        ":C, :H)",
        {{"C", content}, {"H", QString(64, 'a')}});
    const tvxtest::SiteCommandRun r = tvxtest::runSiteCommand({"upgrade", "--site", second});
    ASSERT_EQ(r.code, 0) << s(r.err);
    EXPECT_EQ(r.out.count("is not brought"), 8) << s(r.out);
    EXPECT_EQ(bytesOf(second + "/Pelorin.Cfg/Pelorin.ini"), iniBefore);
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/target.rpt"));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + "/abs.rpt"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/escaped.rpt"));
    EXPECT_FALSE(QFileInfo::exists(second + "/PELORIN.APP/REPORTS/bad.rpt"));
    EXPECT_FALSE(QFileInfo::exists(second + "/PELORIN.APP/REPORTS/sub/x.rpt"));
    // Where error reports go (and a sender's password) is each workstation's own.
    EXPECT_FALSE(QFileInfo::exists(second + "/Pelorin.Cfg/ErrorReporting.ini"));
    // The site's own files still came.
    EXPECT_EQ(bytesOf(second + "/" + kJailConfig), bytesOf(first + "/" + kJailConfig));
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteFilesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
