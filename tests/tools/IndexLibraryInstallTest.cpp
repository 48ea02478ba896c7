// The site set-up puts the person and business index libraries into the site's library folder and
// brings a changed or damaged copy back on upgrade; the bond-company business type is seeded once.
#include "SiteBuilder.h"
#include "platform/libs/SharedLibrary.h"
#include "support/TestSite.h"
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(IndexLibraryInstall, CreateInstallsAndUpgradeRepairsTheLibraries) {
    tvxtest::TestSite site(db::Backend::SQLite);
    const QString lib = QFileInfo(site.iniPath()).absolutePath() + "/Lib/";
    for (const char *name : {"MNILib.dll", "MBILib.dll"}) {
        const QString file = lib + libs::platformFileName(QLatin1String(name));
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 1000);
    }
    const QString mni = lib + libs::platformFileName("MNILib.dll");
    const qint64 size = QFileInfo(mni).size();
    {
        QFile f(mni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("damaged");
    }
    site::upgradeSite(site.siteDir());
    EXPECT_EQ(QFileInfo(mni).size(), size);
    EXPECT_FALSE(QFileInfo::exists(mni + ".new"));

    site::upgradeSite(site.siteDir()); // nothing to add a second time
    auto mbi = site.openCatalog("MBI");
    EXPECT_EQ(
        mbi->scalar("SELECT Description FROM MBI_Type WHERE UniqueKey = '1YqusiiAv0qxze3SxjUgOQ'").toString(),
        "Bond Company");
    EXPECT_EQ(mbi->scalar("SELECT COUNT(*) FROM MBI_Type").toInt(), 1);
}

} // namespace
