/*
 * Checks how a report list fills a menu, how a click on an entry reaches the code that prints, and
 * which report file names are accepted. The fixture stores two reports for the type JAILVISIT, and
 * its build helper has a list turn them into menu entries and returns their texts. Printing goes
 * through callbacks, either one general runner or one registered for a report type; they are set
 * outside the list, so the tests set them before building the menu and TearDown empties them. The
 * file name test needs no database and works with links it creates in the program's folder.
 */
#include "foundation/config/KvxReportList.h"
#include "support/TestSite.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

namespace {

class KvxReportListTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        cfg = site->open(QStringLiteral("CFG"));
        // The parameter names differ so that the value shows which field of the list was used:
        // BookNo receives the report number MAIN, UniqueKey receives K-7. The titles are stored in
        // reverse alphabetical order, so the expected menu order can't come from the insert order.
        const struct {
            const char *key, *title, *param;
        } reports[] = {{"R1", "Visitor Log", "BookNo"}, {"R2", "Alpha Visit Pass", "UniqueKey"}};
        for (const auto &r : reports) {
            cfg->execute(
                "INSERT INTO CfgReports (UniqueKey, Title, FileName, SingleRecordRpt, ReportNumParamName) "
                "VALUES (:K, :T, :F, 1, :P)",
                {{"K", r.key}, {"T", r.title}, {"F", QStringLiteral("%1.rpt").arg(r.key)}, {"P", r.param}});
            // Ties the report to the program group and type that build asks for. The row keys
            // become AR1 and AR2.
            cfg->execute(
                "INSERT INTO CfgReportApplicability (UniqueKey, ProgramGroup, ReportType, FK_Report, "
                "DefaultReport) VALUES (:U, 'JAIL', 'JAILVISIT', :K, 0)",
                {{"U", QStringLiteral("A%1").arg(r.key)}, {"K", r.key}});
        }
    }
    // The callbacks capture local variables of the tests by reference, so they must not stay
    // registered once a test has returned.
    void TearDown() override {
        SetKvxReportRunner({});
        RegisterKvxBuiltInReport(QStringLiteral("JAILVISIT"), {});
    }

    // The caller keeps both the list and the menu, because the entries are clicked after this
    // returns and belong to the reports in the list.
    QStringList build(TKvxReportList &list, QMenu &menu) {
        list.SetReportNum(QStringLiteral("MAIN"));
        list.SetUniqueKey(QStringLiteral("K-7"));
        list.BuildReportsMenu(*cfg, QStringLiteral("JAIL"), {QStringLiteral("JAILVISIT")}, &menu,
                              rkSingleRecord);
        QStringList entries;
        // Follows the order of the menu, so comparing the result checks the sorting, the texts and
        // the greyed state at once.
        for (QAction *a : menu.actions())
            entries << a->text() + (a->isEnabled() ? "" : " (greyed)");
        return entries;
    }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> cfg;
};

// Running a report is the report engine's: the entries wait greyed until one is registered, and
// then a click hands the chosen report with its parameter value to it.
TEST_P(KvxReportListTest, EntriesRunTheirReportThroughTheRegisteredRunner) {
    {
        // This list and menu end with the block; a second pair is built once the runner is set.
        TKvxReportList list;
        QMenu menu;
        EXPECT_EQ(build(list, menu), (QStringList{"Alpha Visit Pass (greyed)", "Visitor Log (greyed)"}));
    }
    QStringList ran;
    SetKvxReportRunner([&ran](TKvxReportInfo &report) {
        ran << report.Title + QLatin1Char('/') + report.ParamValues.toString();
    });
    TKvxReportList list;
    QMenu menu;
    ASSERT_EQ(build(list, menu), (QStringList{"Alpha Visit Pass", "Visitor Log"}));
    // Entry 1 is Visitor Log. Clicking in reverse menu order shows that the runner gets the report
    // of the clicked entry.
    menu.actions().at(1)->trigger();
    menu.actions().at(0)->trigger();
    EXPECT_EQ(ran, (QStringList{"Visitor Log/MAIN", "Alpha Visit Pass/K-7"}));
    list.Clear();
    EXPECT_TRUE(menu.actions().isEmpty()) << "the entries leave the menu with their reports";
}

// A type the program prints itself enables its entries without a runner; the list's before-print
// handler sets the values the entry prints with, or cancels the print.
TEST_P(KvxReportListTest, BuiltInTypesPrintAfterTheBeforePrintHandler) {
    QStringList ran;
    // Registered in lower case while the list asks for JAILVISIT: types match whatever their
    // letter case, and the report still carries the upper-case name.
    RegisterKvxBuiltInReport(QStringLiteral("jailvisit"), [&ran](TKvxReportInfo &report) {
        ran << report.Title + QLatin1Char('/') + report.ReportType + QLatin1Char('/') +
                   report.ParamValues.toStringList().join(QLatin1Char('|'));
    });
    TKvxReportList list;
    QMenu menu;
    ASSERT_EQ(build(list, menu), (QStringList{"Alpha Visit Pass", "Visitor Log"}));
    bool cancel = false;
    list.BeforePrint = [&cancel](TKvxReportInfo &report, bool &CancelPrint) {
        // The single value K-7 becomes the list K-7, COUNTY, which the print callback joins to
        // K-7|COUNTY. The report comes by reference, so the callback sees the change.
        report.ParamValues = QStringList{report.ParamValues.toString(), QStringLiteral("COUNTY")};
        CancelPrint = cancel;
    };
    menu.actions().at(0)->trigger();
    // The handler holds this variable by reference, so the flip cancels the second click without
    // setting a new handler.
    cancel = true;
    menu.actions().at(1)->trigger();
    EXPECT_EQ(ran, QStringList{"Alpha Visit Pass/JAILVISIT/K-7|COUNTY"}) << "the cancelled print ran nothing";
}

// A report file named by the configuration is a file in the program's folder: names and links that
// lead elsewhere are refused with a message, whatever is there to be read.
TEST(KvxReportFile, OnlyFilesInsideTheProgramsFolder) {
    // Links in the folder's own path are resolved first, because the expected paths below are
    // compared as exact text.
    const QString dir = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    // The process number keeps the names apart when several test programs run in the same folder.
    const QString tag = QString::number(QCoreApplication::applicationPid());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    QFile secret(elsewhere.filePath("secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    QFile report(dir + "/visits-" + tag + ".rpt");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    struct Link {
        QString name, target;
    } const links[] = {{"in-" + tag + ".rpt", dir + "/visits-" + tag + ".rpt"},
                       {"out-" + tag + ".rpt", secret.fileName()},
                       {"outdir-" + tag, elsewhere.path()},
                       {"dangling-" + tag + ".rpt", elsewhere.filePath("later.txt")}};
    for (const Link &l : links) {
        // QFile::link does not replace an existing name, so a leftover from an earlier run has to
        // go first.
        QFile::remove(dir + "/" + l.name);
        ASSERT_TRUE(QFile::link(l.target, dir + "/" + l.name)) << l.name.toStdString();
    }
    const QString outside = "The report file \"%1\" is refused: it must name a file inside its folder.";
    const struct {
        QString name, path, refusal;
    } cases[] = {
        {"visits.rpt", dir + "/visits.rpt", {}},
        {"REPORTS\\visits.rpt", dir + "/REPORTS/visits.rpt", {}},
        {"in-" + tag + ".rpt", dir + "/in-" + tag + ".rpt", {}},
        {"", {}, "No report file is named."},
        {"../secret.txt", {}, outside.arg("../secret.txt")},
        {"REPORTS/../../secret.txt", {}, outside.arg("REPORTS/../../secret.txt")},
        {"..\\secret.txt", {}, outside.arg("..\\secret.txt")},
        {secret.fileName(), {}, outside.arg(secret.fileName())},
        {"C:\\Windows\\win.ini", {}, outside.arg("C:\\Windows\\win.ini")},
        {"\\\\server\\share\\x.rpt", {}, outside.arg("\\\\server\\share\\x.rpt")},
        {"out-" + tag + ".rpt", {}, outside.arg("out-" + tag + ".rpt")},
        {"outdir-" + tag + "/secret.txt", {}, outside.arg("outdir-" + tag + "/secret.txt")},
        {"dangling-" + tag + ".rpt", {}, outside.arg("dangling-" + tag + ".rpt")},
        {QString("x.rpt") + QChar(0) + ".txt",
         {},
         "The report file \"x.rpt?.txt\" is refused: its name holds control characters."},
        {"x\r\ny.rpt", {}, "The report file \"x??y.rpt\" is refused: its name holds control characters."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TKvxReportInfo info(c.name, QStringLiteral("BookNo"), QStringLiteral("Visits"), true, nullptr);
        // Both outcomes are checked: a name accepted by mistake fails on its non-empty refusal,
        // and a good name refused by mistake fails because the message is compared with an empty
        // text.
        try {
            EXPECT_EQ(info.FullFileName(), c.path);
            EXPECT_TRUE(c.refusal.isEmpty());
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
    // The cases use EXPECT, which does not leave the test, so this cleanup is reached even after a
    // mismatch.
    for (const Link &l : links)
        QFile::remove(dir + "/" + l.name);
    report.remove();
}

INSTANTIATE_TEST_SUITE_P(Backends, KvxReportListTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
