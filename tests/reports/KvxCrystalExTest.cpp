// The report library binding over the project's stand-in library (and variants lacking entry
// points), and the configurable Reports menu printing through it end to end.
#include "reports/KvxCrystalEx.h"
#include "SiteFixture.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/PelorinIni.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/Cursor.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(KvxCrystalParamText, LinesOfNamesAndValues) {
    const struct {
        const char *names;
        QVariant values;
        const char *expected;
    } cases[] = {{"BookNo", QVariant("1234"), "BookNo=1234\r\n"},
                 {"A;B", QVariantList{1, 2}, "A=1\r\nB=2\r\n"},
                 {"Faci;Start;End", QVariantList{"MAIN", "01/02/2026"}, "Faci=MAIN\r\nStart=01/02/2026\r\nEnd=\r\n"},
                 {"UniqueKey", QVariantList{"K-1", "ignored"}, "UniqueKey=K-1\r\n"},
                 {"A B", QVariantList{"x", "y"}, "A=x\r\nB=y\r\n"}, // blanks separate too
                 {"\"A B\";C", QVariantList{"x", "y"}, "A B=x\r\nC=y\r\n"},
                 {"", QVariant("1"), ""}};
    for (const auto &c : cases)
        EXPECT_EQ(KvxCrystalParamText(QLatin1String(c.names), c.values), QLatin1String(c.expected)) << c.names;
}

// A name or a value holding a line break (or another control character, NUL included) would make
// a parameter line of its own, and a name holding "=" would split into another name and value:
// such text never reaches the library.
TEST(KvxCrystalParamText, TextThatCouldMakeAnotherParameterIsRefused) {
    const QString value = "The value of the report parameter \"%1\" is refused: it holds a line break or "
                          "another control character.";
    const QString name =
        "The report parameter name \"%1\" is refused: it holds \"=\" or a control character.";
    const struct {
        QString names;
        QVariant values;
        QString refusal;
    } cases[] = {{"BookNo", QVariant("B-77\r\nDocKey=OTHER"), value.arg("BookNo")},
                 {"BookNo", QVariant("B-77\nDocKey=OTHER"), value.arg("BookNo")},
                 {"BookNo", QVariant("B-77\rDocKey=OTHER"), value.arg("BookNo")},
                 {"A;DocKey", QVariantList{QString("1") + QChar(0) + "x", "K1"}, value.arg("A")},
                 {"A;DocKey", QVariantList{"1", "K1\r\nA=2"}, value.arg("DocKey")},
                 {"BookNo=1", QVariant("2"), name.arg("BookNo=1")},
                 {"\"Book\r\nDocKey\"", QVariant("2"), name.arg("\"Book??DocKey\"")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.toStdString());
        try {
            const QString text = KvxCrystalParamText(c.names, c.values);
            ADD_FAILURE() << "passed on: " << text.toStdString();
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
}

class KvxCrystalExTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        // The build's copies (a prepared site may hold an older build's).
        for (const char *variant : {"Crystal", "CrystalWithoutResizeViewer", "CrystalWithoutOptional"}) {
            const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(variant));
            QFile::remove(libFolder() + file);
            ASSERT_TRUE(QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/") + file, libFolder() + file));
        }
        ASSERT_TRUE(reports.isValid());
        cfg = site->open("CFG");
        previousPreview = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { previewed.push_back(d); });
    }
    void TearDown() override {
        report::setPreviewHandler(previousPreview);
        SetKvxReportRunner({});
        SetKvxReportExporter({});
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmReportViewer") delete w;
        cfg.reset();
        SiteFixture::TearDown();
    }
    QString libFolder() const { return GetLibPath(); }
    QString reportFile(const QString &name, const QString &text) {
        const QString path = reports.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
    QString readAll(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QDialog *viewer() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmReportViewer" && w->isVisible()) return qobject_cast<QDialog *>(w);
        return nullptr;
    }
    // The lines of the last report the program's preview showed.
    QStringList previewedLines() const {
        QStringList out;
        if (!previewed.empty())
            for (const report::TextEntry &e : report::textEntries(previewed.back()))
                out << e.text;
        return out;
    }
    QTemporaryDir reports;
    std::unique_ptr<db::Connection> cfg;
    std::vector<report::Document> previewed;
    report::PreviewHandler previousPreview;
};

// Loading: an empty name is the stand-in; a missing file, a name of blanks or a name with a folder
// shows the load error and leaves an object without a library; a missing required entry fails
// construction with the first one missing in binding order.
TEST_P(KvxCrystalExTest, LoadingAndMissingEntries) {
    {
        TKvxCrystalEx binder;
        EXPECT_TRUE(binder.DLLLoaded());
        EXPECT_EQ(binder.DLLFileName(), libFolder() + "libCrystal.so");
    }
    const struct {
        QString name, box;
    } refused[] = {{"Missing.dll", libFolder() + "libMissing.so Could not be loaded."},
                   {"   ", " Could not be loaded."},
                   {"/tmp/Crystal.dll", "/tmp/Crystal.dll Could not be loaded."},
                   {"../Lib/Crystal.dll", "../Lib/Crystal.dll Could not be loaded."}};
    for (const auto &r : refused) {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, r.box);
        TKvxCrystalEx binder(r.name);
        boxes.verify();
        EXPECT_FALSE(binder.DLLLoaded());
        EXPECT_THROW(binder.CancelViewer(), db::Error) << "nothing calls into an absent library";
    }
    try {
        TKvxCrystalEx binder("CrystalWithoutResizeViewer.dll");
        ADD_FAILURE() << "a missing required entry fails";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(),
                  "Procedure ResizeViewer not found in " + libFolder() + "libCrystalWithoutResizeViewer.so.");
    }
    // Optional entries fail only when used; the flags without their entry do nothing.
    TKvxCrystalEx partial("CrystalWithoutOptional.dll");
    ASSERT_TRUE(partial.DLLLoaded());
    const QString path = libFolder() + "libCrystalWithoutOptional.so.";
    const struct {
        std::function<void()> call;
        const char *entry;
    } optional[] = {{[&] { partial.GetReportDescription("x.rpt"); }, "GetReportDescription"},
                    {[&] { partial.PassParamsAndPrint(nullptr, {}, "x.rpt", "A", 1); }, "PassParametersAndPrint"},
                    {[&] { partial.SetConnectionString("x"); }, "SetConnectionString"},
                    {[&] { partial.SetConnectionStringAllowDBOverride("x"); }, "SetConnectionStringAllowDBOverride"}};
    for (const auto &o : optional) {
        ui::setScreenCursor(Qt::ArrowCursor);
        try {
            o.call();
            ADD_FAILURE() << o.entry;
        } catch (const db::Error &e) {
            EXPECT_EQ(e.message(), "Procedure " + QLatin1String(o.entry) + " not found in " + path);
        }
        EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor) << "checked before the hourglass";
    }
    EXPECT_NO_THROW(partial.SetShowSummary(false));
    EXPECT_NO_THROW(partial.SetSelectPrinter(false));
}

// The stand-in runs its own report files: the description (cut to 512 characters), the export
// with the parameter lines filled in, and the viewer; the cursor is the arrow again afterwards.
TEST_P(KvxCrystalExTest, TheStandInRunsReportsWithTheirParameters) {
    const QString rpt = reportFile("visits.rpt", "Description: Visits by facility\nFacility {Faci} from {Start}\n");
    TKvxCrystalEx binder;
    EXPECT_EQ(binder.GetReportDescription(rpt), "Visits by facility");
    const QString longRpt = reportFile("long.rpt", "Description: " + QString(600, 'x') + "\nbody");
    EXPECT_EQ(binder.GetReportDescription(longRpt), QString(512, 'x'));
    const QString out = reports.filePath("visits.txt");
    binder.PassParamsAndExport(nullptr, {}, rpt, out, TextFormat, "Faci;Start", QVariantList{"MAIN", "01/02/2026"});
    EXPECT_EQ(readAll(out), "Facility MAIN from 01/02/2026\n");
    EXPECT_EQ(ui::screenCursor(), Qt::ArrowCursor);
    binder.PassParamsAndOpen(nullptr, {}, rpt, "Faci", "EAST");
    ASSERT_TRUE(viewer());
    EXPECT_TRUE(viewer()->findChild<QPlainTextEdit *>("memReport")->toPlainText().contains("Facility EAST from {Start}"));
    binder.CancelViewer();
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer());
    // A report that is not there is reported through the registered callback.
    struct Seen {
        QStringList messages;
    } seen;
    binder.RegisterReportCallback({[](void *data, const char *type, const char *message, bool critical) {
                                       static_cast<Seen *>(data)->messages
                                           << QString("%1:%2:%3").arg(type, message).arg(critical);
                                   },
                                   &seen});
    binder.PassParamsAndOpen(nullptr, {}, reports.filePath("none.rpt"), "A", "1");
    ASSERT_EQ(seen.messages.size(), 1);
    EXPECT_TRUE(seen.messages[0].startsWith("Error:Report file not found:"));
    EXPECT_TRUE(seen.messages[0].endsWith(":1"));
}

// Values print as they are: one that looks like another parameter or like the signatures
// sub-report is text, not filled in again.
TEST_P(KvxCrystalExTest, TheStandInPrintsValuesLiterally) {
    const QString rpt = reportFile("literal.rpt", "Description: Literal\nA {A} B {B}\n{Note}\n");
    TKvxCrystalEx binder;
    binder.SetSubRptParams(true);
    const QString out = reports.filePath("literal.txt");
    binder.PassParamsAndExport(nullptr, {}, rpt, out, TextFormat, "A;B;Note;DocKey",
                               QVariantList{"{B}", "secret", "{Signatures:DocKey}", "K1"});
    binder.SetSubRptParams(false);
    EXPECT_EQ(readAll(out), "A {B} B secret\n{Signatures:DocKey}\n");
}

// The site's report entries read report files in the program's folder only, and their values
// make no parameters of their own: each refusal is said and nothing is shown.
TEST_P(KvxCrystalExTest, ConfiguredReportsReadNothingElse) {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString tag =
        QString::number(QCoreApplication::applicationPid()) + tvxtest::backendText(GetParam());
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath("secret.rpt");
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Description: Secret\nsecret of {BookNo}\n");
    }
    const QString visits = "visits-" + tag + ".rpt", link = "link-" + tag + ".rpt";
    {
        QFile f(dir + "/" + visits);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Description: Visits\nVisits of {BookNo}, document {DocKey}\n");
    }
    QFile::remove(dir + "/" + link);
    ASSERT_TRUE(QFile::link(secret, dir + "/" + link));
    const QString outside = "The report file \"%1\" is refused: it must name a file inside its folder.";
    const struct {
        QString file, reportNum, refusal;
    } cases[] = {
        {QDir(dir).relativeFilePath(secret), "B-77", outside.arg(QDir(dir).relativeFilePath(secret))},
        {secret, "B-77", outside.arg(secret)},
        {link, "B-77", outside.arg(link)},
        {visits, "B-77\r\nDocKey=OTHER",
         "The value of the report parameter \"BookNo\" is refused: it holds a line break or another "
         "control character."},
        // A file the configuration names and the folder lacks.
        {"missing-" + tag + ".rpt", "B-77",
         "The report missing-" + tag + ".rpt is missing from the folder " + QDir::toNativeSeparators(dir) +
             "."}};
    SetKvxReportRunner(&PrintConfiguredReport);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        cfg->execute("DELETE FROM CfgReports");
        cfg->execute("DELETE FROM CfgReportApplicability");
        cfg->execute(
            "INSERT INTO CfgReports (UniqueKey, Title, FileName, SingleRecordRpt, ReportNumParamName) "
            "VALUES ('R1', 'Visits', :F, 1, 'BookNo')",
            {{"F", c.file}});
        cfg->execute("INSERT INTO CfgReportApplicability (UniqueKey, ProgramGroup, ReportType, FK_Report, "
                     "DefaultReport) VALUES ('A1', 'JAIL', 'JAILVISIT', 'R1', 1)");
        TKvxReportList list;
        QMenu menu;
        list.BuildReportsMenu(*cfg, "JAIL", {}, &menu, rkAll);
        ASSERT_EQ(menu.actions().size(), 1);
        list.SetReportNum(c.reportNum);
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, c.refusal);
        menu.actions()[0]->trigger();
        boxes.verify();
        EXPECT_TRUE(previewed.empty());
    }
    QFile::remove(dir + "/" + visits);
    QFile::remove(dir + "/" + link);
}

// The Reports menu through the binding: the single-record refusal, the default, the parameter of
// each report, a cancelled print that still runs the after-print, and the report in the viewer.
TEST_P(KvxCrystalExTest, ConfiguredReportsPrintThroughTheLibrary) {
    // The report files live beside the program (the test binary here).
    // Named per run: the backends' cases run side by side.
    const QString dir = QCoreApplication::applicationDirPath() + "/";
    const QString file = QStringLiteral("visits-%1.rpt").arg(QCoreApplication::applicationPid());
    {
        QFile f(dir + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Description: Visits\nVisits of {BookNo}\n");
    }
    const struct {
        const char *key, *title, *param;
        int single, isDefault;
    } rows[] = {{"R1", "Zulu Visits", "BookNo", 1, 1}, {"R2", "Alpha Visits", "UniqueKey", 1, 1},
                {"R3", "Mike Visits", "BookNo", 0, 0}};
    for (const auto &r : rows) {
        cfg->execute("INSERT INTO CfgReports (UniqueKey, Title, FileName, SingleRecordRpt, ReportNumParamName) "
                     "VALUES (:K, :T, :F, :S, :P)",
                     {{"K", r.key}, {"T", r.title}, {"F", file}, {"S", r.single}, {"P", r.param}});
        cfg->execute("INSERT INTO CfgReportApplicability (UniqueKey, ProgramGroup, ReportType, FK_Report, "
                     "DefaultReport) VALUES (:U, 'JAIL', 'JAILVISIT', :K, :D)",
                     {{"U", QString("A") + r.key}, {"K", r.key}, {"D", r.isDefault}});
    }
    SetKvxReportRunner(&PrintConfiguredReport);
    TKvxReportList list;
    QMenu menu;
    list.BuildReportsMenu(*cfg, "JAIL", {}, &menu, rkAll);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "Alpha Visits");
    ASSERT_TRUE(list.DefaultReport());
    EXPECT_EQ(list.DefaultReport()->Title, "Alpha Visits") << "the first default in title order";
    QStringList after;
    bool enabledDuring = true;
    list.AfterPrint = [&](TKvxReportInfo &, const QString &description, const QString &no) {
        after << description + "/" + no;
    };
    list.BeforePrint = [&](TKvxReportInfo &, bool &) { enabledDuring = menu.actions()[0]->isEnabled(); };

    // The single-record report without a number is refused; nothing runs.
    {
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, "Report number parameter cannot be blank for a single-record report");
        menu.actions()[2]->trigger(); // Zulu, BookNo empty
        boxes.verify();
        EXPECT_TRUE(after.isEmpty());
    }
    // A multi-record report with an empty number prints.
    menu.actions()[1]->trigger();
    EXPECT_EQ(after, QStringList{"Mike Visits/"});
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(previewed.back().title, "Visits");
    EXPECT_EQ(previewedLines(), QStringList{"Visits of "});
    EXPECT_FALSE(enabledDuring) << "the entries are greyed while a report prints";
    EXPECT_TRUE(menu.actions()[0]->isEnabled());
    // The number and the key reach the report by its parameter's name.
    list.SetReportNum("B-77");
    list.SetUniqueKey("KEY-9");
    menu.actions()[2]->trigger();
    EXPECT_EQ(previewedLines(), QStringList{"Visits of B-77"});
    list.PrintDefaultReport();
    EXPECT_EQ(after.last(), "Alpha Visits/KEY-9");
    EXPECT_EQ(previewedLines(), QStringList{"Visits of {BookNo}"}) << "Alpha names its parameter UniqueKey";
    // A before-print handler that cancels: no report, the after-print still runs, the flag clears.
    previewed.clear();
    list.BeforePrint = [](TKvxReportInfo &, bool &cancel) { cancel = true; };
    menu.actions()[2]->trigger();
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(after.last(), "Zulu Visits/B-77");
    EXPECT_FALSE(list.CancelPrint);
    // Saving goes to the export without asking the cancel flag.
    SetKvxReportExporter(&SaveConfiguredReport);
    list.BeforePrint = {};
    list.SaveReportToFile(*list.Reports()[2], reports.filePath("zulu.txt"), TextFormat);
    EXPECT_EQ(readAll(reports.filePath("zulu.txt")), "Visits of B-77\n");
    QFile::remove(dir + file);
}

INSTANTIATE_TEST_SUITE_P(Backends, KvxCrystalExTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
