/*
 * Checks the about box: the identity texts it shows and the page that lists loaded libraries. The
 * dialog takes its data from a provider function installed beforehand, so each test sets one up
 * for its own duration. A modal driver acts on the dialog while exec() runs, noting what is shown
 * and pressing the buttons; most checks follow once the dialog has closed.
 */
#include "foundation/forms/frmAbout.h"
#include "QtPrint.h"
#include "harness/ModalDriver.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Installs a provider for one test. The lambda holds its own copy of the info, and the destructor
// puts an empty provider back so that the next test doesn't inherit it.
struct ProviderScope {
    explicit ProviderScope(const TAboutInfo &info) {
        SetAboutInfoProvider([info] { return info; });
    }
    ~ProviderScope() { SetAboutInfoProvider({}); }
};

// DataAccessMethod, ProductName and FileDescription stay unset, and the notices carry stray blanks
// and line breaks, so that the fallback and tidying rules have something to work on.
TAboutInfo sample() {
    TAboutInfo i;
    i.LongGroupName = "County Records Suite";
    i.LongName = "Tarvex Module";
    i.FileVersion = "4.2.1.7";
    i.ModuleFile = QCoreApplication::applicationFilePath();
    i.ConfigurationFile = "/srv/Pelorin.Cfg/Pelorin.ini";
    i.Notice1 = "   Copyright notice   ";
    i.Notice2 = " Line one\r\nline two \n";
    return i;
}
} // namespace

TEST(frmAbout, ShowsTheProgramsIdentity) {
    ProviderScope p(sample());
    // The texts are copied out while the dialog is open, because the dialog below is a temporary
    // that is gone once its statement ends.
    QMap<QString, QString> seen;
    bool parentShown = true;
    ui::ModalDriver driver;
    driver.then("frmAbout", [&](ui::ModalWindow &w) {
        seen["title"] = w.title();
        for (const char *n : {"lblProgramGroup", "lblModuleName", "lblVersion", "lblConfiguration",
                              "lblDataAccess", "lblNotice1", "lblNotice2"})
            seen[n] = w.find<QLabel>(n)->text();
        parentShown = w.find<QLabel>("lblParentApplication")->isVisible();
        w.click("btnOK");
    });
    EXPECT_EQ(TfrmAbout().exec(), 1);
    EXPECT_EQ(seen["title"], "About Tarvex Module");
    EXPECT_EQ(seen["lblProgramGroup"], "County Records Suite");
    // The version line is the module's file name, a blank and the version number.
    EXPECT_EQ(seen["lblVersion"], QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " 4.2.1.7");
    EXPECT_EQ(seen["lblConfiguration"], "/srv/Pelorin.Cfg/Pelorin.ini");
    EXPECT_EQ(seen["lblDataAccess"], "SQL Server") << "the value-not-available rule";
    EXPECT_EQ(seen["lblNotice1"], "Copyright notice");
    // Line breaks become blanks and the ends are trimmed, so " Line one\r\nline two \n" turns into
    // one line.
    EXPECT_EQ(seen["lblNotice2"], "Line one line two");
    EXPECT_FALSE(parentShown) << "the module is the running program";
}

TEST(frmAbout, FallsBackToVersionInformationAndShowsAParentApplication) {
    TAboutInfo i = sample();
    // With both long names empty, the group falls back to ProductName and the title to
    // FileDescription.
    i.LongGroupName.clear();
    i.LongName.clear();
    i.ProductName = "Tarvex";
    i.FileDescription = "Booking Module";
    i.DataAccessMethod = "PostgreSQL";
    // A module file other than the running program makes this a plug-in, so the line naming the
    // parent application appears.
    i.ModuleFile = "/opt/tarvex/TarvexPlugin.so";
    ProviderScope p(i);
    TfrmAbout frm;
    ui::ModalDriver driver;
    QString parent;
    bool parentShown = false;
    driver.then("frmAbout", [&](ui::ModalWindow &w) {
        parent = w.find<QLabel>("lblParentApplication")->text();
        // Visibility has to be read while the dialog is open, since a closed window's children
        // don't count as visible. The label texts can wait.
        parentShown = w.find<QLabel>("lblParentApplication")->isVisible();
        w.click("btnOK");
    });
    frm.exec();
    EXPECT_EQ(frm.windowTitle(), "About Booking Module");
    EXPECT_EQ(frm.lblProgramGroup->text(), "Tarvex");
    EXPECT_EQ(frm.lblDataAccess->text(), "PostgreSQL");
    EXPECT_TRUE(parentShown);
    EXPECT_TRUE(parent.startsWith(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
        << parent.toStdString();
}

TEST(frmAbout, FileVersionsListsTheLoadedLibrariesAndSortsByAnyColumn) {
    ProviderScope p(sample());
    QStringList names, namesDescending, paths;
    bool onVersionsPage = false, backOnAbout = false;
    ui::ModalDriver driver;
    driver.then("frmAbout", [&](ui::ModalWindow &w) {
        auto &frm = *static_cast<TfrmAbout *>(w.widget());
        w.click("btnFileVersions");
        onVersionsPage = frm.pcAbout->currentWidget() == frm.tsFileVersions;
        // Reads one column from top to bottom in the order now shown.
        auto column = [&](int c) {
            QStringList out;
            for (int i = 0; i < frm.lvFileVersions->topLevelItemCount(); ++i)
                out << frm.lvFileVersions->topLevelItem(i)->text(c);
            return out;
        };
        names = column(0);
        frm.SortFileList(0); // the sorted column again: reversed
        namesDescending = column(0);
        // Choosing a different column starts in ascending order; only a repeat of the same column
        // reverses it.
        frm.SortFileList(2);
        paths = column(2);
        w.click("btnVersionsOK");
        backOnAbout = frm.pcAbout->currentWidget() == frm.tsAbout;
        w.click("btnOK");
    });
    TfrmAbout().exec();
    EXPECT_TRUE(onVersionsPage);
    EXPECT_TRUE(backOnAbout);
    // With too few entries the order checks below would prove little.
    ASSERT_GT(names.size(), 3);
    EXPECT_TRUE(names.filter("libQt6Core", Qt::CaseInsensitive).size() == 1) << names.join(",").toStdString();
    QStringList sorted = names;
    // The list sorts without regard to case, so the expected order must be built with the same
    // comparison.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(namesDescending, sorted);
    QStringList sortedPaths = paths;
    std::sort(sortedPaths.begin(), sortedPaths.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(paths, sortedPaths);
}
