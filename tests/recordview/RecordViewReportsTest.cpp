// The record view's Reports menu: each per-inmate printout's rows through the report engine's text
// device, its text when there is nothing to print, its one print row, and the signing of a current
// booking's printout; the watch log and related officer log windows; the days worked.
#include "../support/ExportedTexts.h"
#include "../support/LiteralMnemonics.h"
#include "../support/ScreenFit.h"
#include "../support/SharedIniRows.h"
#include "RecordViewFixture.h"
#include "SignedPrintouts.h"
#include "booking/dtmTarvex.h"
#include "classification/dmTvxInmateDetailsMedScreening.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/TransLog.h"
#include "platform/db/DataSet.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "recordview/fraTvxInmRecView.h"
#include "reports/KvxReportModule.h"
#include "reports/dmTvxInmateDetailsReports.h"
#include "reports/faReportPreviewer.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace rvtest;

namespace {

// Drives the record view's printouts on a test site and checks the printed document, the message
// boxes and the rows written to JailTransLog. SetUp swaps the preview window for a handler that
// collects documents in previewed. A test typically opens a booking through onBooking, triggers a
// report action while the window is open, then reads the document by element name with texts and
// counts log rows with printRows. Nothing empties previewed between prints, so a test that prints
// again clears it first or accounts for what is there. Signed printouts go to the signing window
// instead and leave previewed empty.
class RecordViewReportsTest : public RecordViewFixture {
protected:
    // The base class comes first because site must exist before its CFG database can be opened.
    // The preview handler captures this fixture, so it must not stay installed after the test;
    // TearDown puts the previous one back.
    void SetUp() override {
        RecordViewFixture::SetUp();
        // TVX_REPORT_PDF_DIR names a folder that receives every previewed printout as a PDF, to be
        // looked at.
        previousPreview = report::setPreviewHandler([this](const report::Document &d, const report::PreviewOptions &) {
            // Stores a copy, so the document can still be examined after the record view and the
            // report module that made it are gone.
            previewed.push_back(d);
            // The name of a parameterised test holds a slash, which would be taken as a folder, so
            // it becomes an underscore. The counter keeps several prints of one test apart: the
            // second print of FaceSheet/x is written as FaceSheet_x-2.pdf.
            if (const QString dir = qEnvironmentVariable("TVX_REPORT_PDF_DIR"); !dir.isEmpty())
                report::writePdf(d, QStringLiteral("%1/%2-%3.pdf")
                                        .arg(dir, QString::fromLatin1(::testing::UnitTest::GetInstance()
                                                                          ->current_test_info()
                                                                          ->name())
                                                      .replace('/', '_'))
                                        .arg(++pdfCount));
        });
        // Reports a printer as present, so the outcome does not depend on the machine that runs
        // the tests. TearDown takes this answer away again.
        SetPrinterPresenceForTests([] { return true; });
        cfg = site->open(QStringLiteral("CFG"));
    }
    // Undoes SetUp in reverse: the handler that points into this fixture goes first, and the CFG
    // connection is released before the base class takes the site down.
    void TearDown() override {
        report::setPreviewHandler(previousPreview);
        SetPrinterPresenceForTests({});
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    // Gives the texts printed under one element name, in the order textEntries lists them, so an
    // element repeated for each row yields one item per row. An element that was not printed gives
    // an empty list, which is how the tests check that something was left out.
    static QStringList texts(const report::Document &doc, const QString &element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element == element) out << e.text;
        return out;
    }
    // Counts print events that match the table, the note and the booking exactly. A note ending in
    // "(refused)" is therefore not counted with the plain one. The count covers the whole test so
    // far, so a test that prints twice expects the sum unless it empties JailTransLog in between.
    int printRows(const char *table, const char *note, const char *bookNo = "B1") {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT = :E AND EVENT_TABLE = :T AND NOTE2 = "
                                    ":N AND KEY1 = :B"),
                     {{QStringLiteral("E"), int(etPrint)},
                      {QStringLiteral("T"), QLatin1String(table)},
                      {QStringLiteral("N"), QLatin1String(note)},
                      {QStringLiteral("B"), QLatin1String(bookNo)}})
            .toInt();
    }
    // Opens the record view on the booking, runs step while it is open and then closes it, so step
    // must leave the window open and must not keep the pointers it is given. A failed selection
    // ends only this function; the calling test goes on.
    void onBooking(int tab, const char *bookNo, const std::function<void(TfrmTvxInmRecView *, ui::ModalWindow &)> &step) {
        ASSERT_NO_FATAL_FAILURE(select(tab, bookNo));
        viewSelected([&](ui::ModalWindow &w) {
            // A fatal assertion inside step returns from step alone, so the click below still
            // closes the modal window and the test does not hang on it.
            step(recordView(w), w);
            w.click("btnCloseCancel");
        });
    }
    // Documents in the order they were previewed.
    std::vector<report::Document> previewed;
    int pdfCount = 0;
    // The handler found in place by SetUp, kept so that TearDown can put it back.
    report::PreviewHandler previousPreview;
    // The site's configuration database, through which tests store settings and signature setups
    // and read back what the program saved.
    std::unique_ptr<db::Connection> cfg;
};

// A preview's Export opens where the officer keeps documents, never in the folder the program was
// started from: the folder the officer last chose, kept in the site's settings for that officer
// on this workstation; before that, or once that folder is gone, the documents folder, else home.
TEST_P(RecordViewReportsTest, ExportOpensWhereTheOfficerLastChoseAFolder) {
    // One folder each for the officer's home, the folder the program is started from and the
    // export target, so the path a dialog opens in tells which rule chose it.
    QTemporaryDir home, started, chosen;
    ASSERT_TRUE(home.isValid() && started.isValid() && chosen.isValid());
    // The environment and the current folder belong to the whole process and would carry over into
    // later tests, so their values are kept for the end of this one.
    const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
    const QString currentBefore = QDir::currentPath();
    // On Unix, Qt derives the home folder from HOME and looks up the documents folder in the
    // user-dirs file under XDG_CONFIG_HOME. Both must point into the temporary home, or the
    // settings of the machine's own user could name another documents folder.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QDir::setCurrent(started.path());
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_NO_FATAL_FAILURE(start());

    // One empty page of 215.9 by 279.4 mm, which is 8.5 by 11 inches. Only the export dialog
    // matters here, so the page needs no content.
    report::Document doc;
    doc.pages.push_back(report::Page{});
    doc.pages.back().size = QSizeF(215.9, 279.4);
    // Exports into `folder`; the folder the dialog opened in.
    int exports = 0;
    // Each call makes a new preview window, so the folder it opens in cannot be left over from an
    // earlier window. The driver gets its step before the action is triggered, because the modal
    // dialog holds up the trigger until it is closed. The running number gives each export a new
    // file name.
    auto exportInto = [&](const QString &folder) {
        QString opened;
        const QString name = QStringLiteral("roster%1.pdf").arg(++exports);
        report::PreviewWindow w(doc, {});
        ui::ModalDriver driver;
        driver.then("dlgExport", [&](ui::ModalWindow &d) {
            auto *dialog = qobject_cast<QFileDialog *>(d.widget());
            // Has to be read before setDirectory moves the dialog, otherwise it would give the
            // target folder back.
            opened = dialog->directory().absolutePath();
            dialog->setDirectory(folder);
            // This is the object name Qt gives the name box in the file dialog it draws itself; a
            // dialog of the desktop has no such child to find.
            d.find<QLineEdit>(QStringLiteral("fileNameEdit"))->setText(name);
            d.accept();
        });
        w.findChild<QAction *>(QStringLiteral("actExport"))->trigger();
        driver.verify();
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name));
        return opened;
    };
    // Each export also leaves its target as the folder last chosen, so the order of these calls
    // matters: the first opens in Documents and stores chosen, and the second is the one that
    // shows it was stored.
    EXPECT_EQ(exportInto(chosen.path()), documents) << "nothing chosen yet";
    EXPECT_EQ(exportInto(chosen.path()), chosen.path()) << "the folder chosen last";
    EXPECT_EQ(
        cfg->scalar(QStringLiteral("SELECT VariableValue FROM SharedIni WHERE VariableGroup = 'FileDialogs' "
                                   "AND VariableId = :I"),
                    {{QStringLiteral("I"),
                      QStringLiteral("LastFolder %1 (%2)").arg(kUser, QSysInfo::machineHostName())}})
            .toString(),
        chosen.path());
    // Only the folder goes; the setting still names it. The program therefore has to notice that
    // the stored path no longer exists.
    ASSERT_TRUE(chosen.remove());
    EXPECT_EQ(exportInto(started.path()), documents) << "the folder chosen last is gone";
    // The export just made turned started into the folder last chosen, so it is removed as well.
    // With Documents renamed too, neither of the first two choices exists and home remains.
    ASSERT_TRUE(started.remove());
    ASSERT_TRUE(QDir(home.path()).rename(QStringLiteral("Documents"), QStringLiteral("Papers")));
    EXPECT_EQ(exportInto(home.path()), home.path()) << "no documents folder either";

    QDir::setCurrent(currentBefore);
    qputenv("HOME", homeBefore);
    // qgetenv gives a null array for a variable that was not set. It is unset again in that case,
    // because a variable that is set but empty is not the same state.
    if (configBefore.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", configBefore);
}

// Every entry of the menu the program prints itself is offered; those printed by other parts that
// are not registered stay greyed.
TEST_P(RecordViewReportsTest, TheMenuOffersEveryPrintout) {
    ASSERT_NO_FATAL_FAILURE(start());
    onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) {
        QStringList enabled, greyed;
        // Lists the menu's direct entries in menu order, with entries inside submenus left out.
        // The lists are compared whole, so an entry that is added, renamed, moved or greyed makes
        // the test fail.
        for (QAction *a : w.find<QMenu>("mmReports")->actions())
            (a->isEnabled() ? enabled : greyed) << a->text();
        EXPECT_EQ(enabled, (QStringList{"Face Sheet", "Medical Screening", "Cases and Charges", "Case Adjustment(s)",
                                        "Movements", "Events", "Property", "Issued Property", "Visitor List",
                                        "Classification", "Release Sheet", "Related Officer Log", "Days Worked"}));
        EXPECT_EQ(greyed, QStringList{});
    });
}

// An arm band item prints on its own label printer: one removed while the record view is open
// prints nothing (no other stock, no print row), and the others keep their own stock.
TEST_P(RecordViewReportsTest, AnArmBandPrintsOnTheItemsOwnLabelPrinter) {
    const char *const note = "Inmate Reports, Identifications, Inmate Tag Arm";
    // In description order: the wrist band, then the letter sheet.
    jail->execute(QStringLiteral(
        "INSERT INTO CfgLabelPrinters (UniqueKey, Description, PageWidth, PageHeight, MarginTop, "
        "MarginBottom, "
        "MarginLeft, MarginRight, ColumnCount, RowSpacing, Portrait, ColumnPositions) VALUES "
        "('BAND', 'Arm band', 11, 1.5, 0.25, 0.1, 0.1, 0.1, 1, 0, 0, ''), "
        "('SHEET', 'Sheet of labels', 8.5, 11, 0.5, 0.25, 0.19, 0, 3, 0, 1, '0.19,2.94,5.69')"));
    ASSERT_NO_FATAL_FAILURE(start());
    onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) {
        // The items are numbered in description order, so "Arm band" is item 0 and "Sheet of
        // labels" is item 1. Checking the text first makes sure that the row deleted next is the
        // one item 0 stands for.
        ASSERT_EQ(w.find<QAction>("ArmBandPrinter0")->text(), "Arm band");
        // Deleted behind the open window: the item is still in the menu while its row is gone, so
        // the program can find this out only when the item is triggered.
        jail->execute(QStringLiteral("DELETE FROM CfgLabelPrinters WHERE UniqueKey = 'BAND'"));
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Information,
                     "The associated configuration was not found.  Please ensure the jail "
                     "configuration has not been changed.");
        w.find<QAction>("ArmBandPrinter0")->trigger();
        boxes.verify();
        EXPECT_TRUE(previewed.empty());
        EXPECT_EQ(printRows("TARVEX", note), 0);

        // Skipping no labels and asking for one gives a single document for the sheet item.
        boxes.expect("Labels to skip:", ui::Answer{ui::Ok, QStringLiteral("0")});
        boxes.expect("Number Of Labels:", ui::Answer{ui::Ok, QStringLiteral("1")});
        w.find<QAction>("ArmBandPrinter1")->trigger();
        boxes.verify();
        ASSERT_EQ(previewed.size(), 1u);
        // The page size shows which stock was used: the sheet is 8.5 by 11 inches, 215.9 by 279.4
        // mm, while the band would be 11 by 1.5 inches.
        EXPECT_NEAR(previewed[0].pages[0].size.width(), 215.9, 0.1) << "the letter sheet";
        EXPECT_NEAR(previewed[0].pages[0].size.height(), 279.4, 0.1);
        // The count takes in both triggers, so 1 also means that the band item, tried first, left
        // no row.
        EXPECT_EQ(printRows("TARVEX", note), 1);
    });
}

// Each printout of one booking: what it prints, its empty text (an information box, no print and
// no print row), and its one print row.
TEST_P(RecordViewReportsTest, PerInmatePrintouts) {
    // Rows are inserted out of order, and for movements and events with one of booking B2 among
    // them, so the expected texts check sorting and selection as well. MOV0002 goes in first, yet
    // HOSPITAL from MOV0001 prints before COUNTY COURT, and ELSEWHERE from B2 does not print.
    const struct {
        const char *entry, *table, *note;
        const char *rows;    // the rows that fill it
        const char *element; // what it prints of them
        const char *expected;
        const char *emptyText; // nullptr: it prints without rows too
        const char *element2 = nullptr, *expected2 = nullptr; // a second thing it prints of them
    } cases[] = {
        {"Movement1", "TVXMOVE", "Inmate Reports, Movements",
         "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, DEST, COURT, COMPLETE, UNIQUEKEY) VALUES "
         "('B1', "
         "'MOV0002', 2, 'MB1', 'COUNTY COURT', 'CIRCUIT', 0, 'M2'), ('B1', 'MOV0001', 1, 'MB1', 'HOSPITAL', "
         "NULL, 1, "
         "'M1'), ('B2', 'MOV0001', 1, 'MB2', 'ELSEWHERE', NULL, 0, 'M9')",
         "txtDest", "HOSPITAL|COUNTY COURT", "This inmate does not have any movement records."},
        {"Events1", "TVXINCIDE", "Inmate Reports, Incidents",
         "INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, REPOFFNAME, LOCATION, FK_CFGMOVE, "
         "UNIQUEKEY) VALUES "
         "('B1', 'EVN0002', 2, 'MB1', 'SGT TWO', 'OLD YARD', NULL, 'E2'), ('B1', 'EVN0001', 1, 'MB1', 'SGT "
         "ONE', NULL, "
         "'LOC1', 'E1'), ('B2', 'EVN0001', 1, 'MB2', 'SGT ELSE', NULL, NULL, 'E9')",
         "txtEventNo", "EVN0001|EVN0002", "No events were found for this inmate.", "txtLocation",
         "Day room|OLD YARD"},
        {"VisitorsList1", "TVXVISIT", "Inmate Reports, Visitor List",
         "INSERT INTO TVXVISIT (INM_BOOKNO, INM_KORVID, VKORVID, LNAME, FNAME, RACE, SEX, ALLOWED, "
         "UNIQUEKEY) VALUES "
         "('B1', 'MB1', 'V2', 'ZED', 'ZOE', 'W', 'F', 1, 'VV2'), ('B1', 'MB1', 'V1', 'ABEL', 'AL', 'B', 'M', "
         "0, 'VV1')",
         "txtVisitorName", "AL ABEL|ZOE ZED", "This inmate does not have a visitors list."},
        {"lassification1", "TARVEX", "Inmate Reports, Classification",
         "INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, COMMENTS, UNIQUEKEY) "
         "VALUES "
         "('B1', 'MB1', 'B2', 'MB2', 'BAKER', 'BOB', NULL, 'KF1')",
         "txtKpfName", "BOB BAKER", nullptr},
    };
    // The location that event E1 points to by key. E1 has no location text and prints this
    // description, "Day room"; E2 has no key and prints its own text, "OLD YARD".
    jail->execute(
        QStringLiteral("INSERT INTO CFGMOVE (MOVEMENT, DESCRIPT, IsMovement, UNIQUEKEY) VALUES ('DAYROOM', "
                       "'Day room', 0, 'LOC1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        ui::ScriptedResponder boxes;
        previewed.clear();
        // The first pass runs before the case's rows exist. An entry with an empty text must show
        // it and print nothing; the classification entry has none and must print all the same.
        if (c.emptyText) boxes.expect(ui::BoxIcon::Information, QLatin1String(c.emptyText));
        onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>(QLatin1String(c.entry))->trigger(); });
        boxes.verify();
        EXPECT_EQ(previewed.size(), c.emptyText ? 0u : 1u);
        EXPECT_EQ(printRows(c.table, c.note), c.emptyText ? 0 : 1);
        // The rows go in while no record view is open; the second pass opens a new one and so
        // reads them afresh.
        jail->execute(QLatin1String(c.rows));
        previewed.clear();
        onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>(QLatin1String(c.entry))->trigger(); });
        // Stops the test here if there is no document, since the lines below index the first one.
        ASSERT_EQ(previewed.size(), 1u);
        EXPECT_EQ(texts(previewed[0], "txtInmateName"), QStringList{"ADAMS, ANN"});
        EXPECT_EQ(texts(previewed[0], QLatin1String(c.element)).join('|'), QLatin1String(c.expected));
        if (c.element2) {
            EXPECT_EQ(texts(previewed[0], QLatin1String(c.element2)).join('|'), QLatin1String(c.expected2));
        }
        // Adds up both passes. An entry that showed its empty text wrote a row only in the second
        // pass, giving 1; the classification entry printed in both, giving 2.
        EXPECT_EQ(printRows(c.table, c.note), c.emptyText ? 1 : 2);
    }
}

// The two printouts of the outside report libraries print through the shipped libraries from the
// program's own modules: the booking's cases (a sealed one only for a user with the right) with
// their charges; the complete record with its one print row, refused without a person, and
// offering to save keep-from comments typed but not saved.
TEST_P(RecordViewReportsTest, OutsideLibraryPrintouts) {
    // Puts the built libraries into the folder the program loads them from, before the program
    // starts. QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    for (const char *lib : {"TvxInmateCasesPrint", "TvxFullDetailsPrint"}) {
        const QString file = QStringLiteral("lib%1.so").arg(QLatin1String(lib));
        QFile::remove(GetLibPath() + file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/") + file, GetLibPath() + file));
    }
    // B1 has one open and one sealed case. The case of B2 bears the same number as B1's open case,
    // so a print that did not select by booking would show CASE0001 twice.
    jail->execute(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, SEAL, UNIQUEKEY) VALUES ('B1', "
                                 "'CASE0001', 1, 'MB1', 0, 'C1'), ('B1', 'CASE0002', 2, 'MB1', 1, 'C2'), ('B2', "
                                 "'CASE0001', 1, 'MB2', 0, 'C3')"));
    jail->execute(QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, "
                                 "UNIQUEKEY) VALUES ('B1', 'CASE0001', 'CHG0001', 1, 'MB1', '812.014', 'THEFT', 'H1'), "
                                 "('B1', 'CASE0002', 'CHG0001', 1, 'MB1', '893.13', 'POSSESSION', 'H2')"));
    ASSERT_NO_FATAL_FAILURE(start());
    const struct {
        const char *sealedRight;
        QStringList cases, charges;
    } rights[] = {{"FA", {"CASE0001", "CASE0002"}, {"812.014", "893.13"}}, {"NA", {"CASE0001"}, {"812.014"}}};
    // The full right prints both cases with their charges. "NA" leaves CASE0001 and its charge
    // 812.014 only, so the charge of a sealed case must go with the case. The order counts: "NA"
    // stays in force for the rest of the test.
    for (const auto &r : rights) {
        SCOPED_TRACE(r.sealedRight);
        setRight("TARVEX", "VIEW_SEALED", r.sealedRight);
        previewed.clear();
        onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>("Cases2")->trigger(); });
        ASSERT_EQ(previewed.size(), 1u);
        EXPECT_EQ(texts(previewed[0], "lblTitle"), QStringList{"Cases and Charges"});
        EXPECT_EQ(texts(previewed[0], "txtInmateName"), QStringList{"ADAMS, ANN"});
        EXPECT_EQ(texts(previewed[0], "txtCaseNo"), r.cases);
        EXPECT_EQ(texts(previewed[0], "txtFSN"), r.charges);
    }
    // Counts print events of any table and note, where printRows would miss a row written under an
    // unexpected name.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT = :E"),
                           {{QStringLiteral("E"), int(etPrint)}})
                  .toInt(),
              0)
        << "the cases and charges print writes no row of its own";

    previewed.clear();
    onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QPushButton>("btnPrintInmateRecord")->click(); });
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(texts(previewed[0], "lblTitle"), QStringList{"Complete Inmate Record"});
    // The sealed right was left at "NA" by the loop above, so the complete record leaves out
    // CASE0002 as well.
    EXPECT_EQ(texts(previewed[0], "txtCaseNo"), QStringList{"CASE0001"});
    EXPECT_EQ(printRows("TARVEX", "Print Inmate Record"), 1);

    // Keep-from comments typed and not saved: No puts the saved text back, Yes saves the typed one;
    // the record prints either way.
    const char *question = "You have entered or changed data in the KEEP FROM COMMENTS section, but have not saved "
                           "the data.\r\nDo you want to SAVE the data?";
    // No has to come before Yes. After No the stored comment must still be empty, which could not
    // be checked once Yes has saved the text.
    for (int answer : {ui::No, ui::Yes}) {
        SCOPED_TRACE(answer);
        previewed.clear();
        ui::ScriptedResponder boxes;
        boxes.expect(QLatin1String(question), answer);
        QString shown;
        onBooking(0, "B1", [&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
            // Stands for typing: the value goes into the booking data set the window works on and
            // is not posted, which is the state the question is about.
            db::DataSet *b = dtmTarvex->xsJailTableInUse;
            if (!b->isEditing()) b->edit();
            b->fieldByName("KPFROMCOMMENTS")->setValue("KEEP AWAY FROM B2");
            rv->actPrintCompleteInmateRecordExecute();
            // Read before the cancel below, which would itself bring back the saved text and hide
            // what the answer did.
            shown = b->fieldByName("KPFROMCOMMENTS")->asString();
            if (b->isEditing()) b->cancel();
        });
        boxes.verify();
        EXPECT_EQ(previewed.size(), 1u);
        EXPECT_EQ(shown, answer == ui::Yes ? "KEEP AWAY FROM B2" : "");
        EXPECT_EQ(jail->scalar("SELECT KPFROMCOMMENTS FROM TARVEX WHERE BOOKNO = 'B1'").toString().trimmed(),
                  answer == ui::Yes ? "KEEP AWAY FROM B2" : "");
    }
    // One print from the button and one for each of the two answers; No refuses the saving, not
    // the printing.
    EXPECT_EQ(printRows("TARVEX", "Print Inmate Record"), 3);

    // No person on the booking: nothing printed, no row.
    jail->execute(QStringLiteral("UPDATE TARVEX SET KORVID = NULL WHERE BOOKNO = 'B1'"));
    previewed.clear();
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("No inmate has been assigned yet. There is no data to print."));
    onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) { rv->actPrintCompleteInmateRecordExecute(); });
    boxes.verify();
    EXPECT_TRUE(previewed.empty());
    EXPECT_EQ(printRows("TARVEX", "Print Inmate Record"), 3);
}

// The events printout: each event's use-of-force details are its own, not the first event's; an
// event without force prints none.
TEST_P(RecordViewReportsTest, EventsPrintEachEventsUseOfForce) {
    // The second event has an injury text but no use-of-force flag. "NOT PRINTED" would appear on
    // the printout if the text were printed without regard to the flag.
    jail->execute(QStringLiteral(
        "INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, USEOFFORCE, STAFFINJURIES, INMATEINJURIES, UNIQUEKEY) "
        "VALUES ('B1', 'EVN0001', 1, 'MB1', 1, 'BRUISED HAND', NULL, 'E1'), ('B1', 'EVN0002', 2, 'MB1', 0, 'NOT "
        "PRINTED', NULL, 'E2'), ('B1', 'EVN0003', 3, 'MB1', 1, 'NONE', 'CUT LIP', 'E3')"));
    ASSERT_NO_FATAL_FAILURE(start());
    onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>("Events1")->trigger(); });
    ASSERT_EQ(previewed.size(), 1u);
    const report::Document &doc = previewed[0];
    EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"Incident Report"});
    EXPECT_EQ(texts(doc, "txtEventNo"), (QStringList{"EVN0001", "EVN0002", "EVN0003"}));
    // Two texts for three events, from EVN0001 and EVN0003. In the next line the first of them has
    // no inmate injuries stored and prints the stock sentence, so a missing text is not filled
    // from another event.
    EXPECT_EQ(texts(doc, "txtStaffInjuries"), (QStringList{"BRUISED HAND", "NONE"}));
    EXPECT_EQ(texts(doc, "txtInmateInjuries"), (QStringList{"No comments available.", "CUT LIP"}));
    EXPECT_EQ(printRows("TVXINCIDE", "Inmate Reports, Incidents"), 1);
}

// Case adjustments: each case's time figures, a weekender's weekly time, each adjustment's kind and
// amount; the texts when there are no cases or no adjustments.
TEST_P(RecordViewReportsTest, CaseAdjustments) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Statements that do not name the booking table are not formatted with it (no Qt warning).
    static QStringList warnings;
    // Qt takes a plain function pointer as message handler, so the lambda can capture nothing and
    // reaches the list and the previous handler as statics. Statics outlive one run of the test,
    // so the list is cleared before each.
    static QtMessageHandler previous;
    warnings.clear();
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &m) {
        warnings << m;
        if (previous) previous(type, context, m);
    });
    // Puts the previous handler back on each way out, including the early return of a failed
    // ASSERT.
    struct Restore {
        ~Restore() { qInstallMessageHandler(previous); }
    } restore;
    ui::ScriptedResponder boxes;
    // The test goes through three states of the booking: no cases, cases without adjustments, and
    // both. The first two each show their own text and print nothing.
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("No cases were found for any active inmates."));
    onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) { rv->CaseAdjustments1Click(); });
    jail->execute(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, CaseLength, CaseTimeWorked, "
                                 "CasePartTimeFlag, CaseTimePerWeek, UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1.5, "
                                 "1.5, 1, 2, 'C1'), ('B1', 'CASE0002', 2, 'MB1', 2, 0, 0, 0, 'C2')"));
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("No adjustments were found for any active inmates."));
    onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) { rv->CaseAdjustments1Click(); });
    boxes.verify();
    EXPECT_TRUE(previewed.empty());
    jail->execute(QStringLiteral("INSERT INTO SENTENCEADJCASELIST (BOOKNO, CASENO, ADJUSTMENTID, UNIQUEKEY) VALUES ('B1', "
                                 "'CASE0001', 1, 'AL1'), ('B1', 'CASE0001', 2, 'AL2')"));
    jail->execute(QStringLiteral("INSERT INTO SENTENCEADJUSTMENTS (BOOKNO, ADJUSTMENTID, AdjusterName, AdjustmentAmount, "
                                 "AdjustmentKind, AdjustmentTime, UNIQUEKEY) VALUES ('B1', 1, 'SGT ONE', 1.5, 3, "
                                 "'2024-03-01 10:00:00', 'A1'), ('B1', 2, 'SGT TWO', 0.5, 9, '2024-03-02 10:00:00', 'A2')"));
    onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) { rv->CaseAdjustments1Click(); });
    ASSERT_EQ(previewed.size(), 1u);
    const report::Document &doc = previewed[0];
    EXPECT_EQ(texts(doc, "txtCaseNo"), (QStringList{"CASE0001", "CASE0002"}));
    // Figures are stored in days: 1.5 prints as "1d 12h 0m". The time worked prints in hours
    // instead, 1.5 x 24 = "36h 0m".
    EXPECT_EQ(texts(doc, "txtCaseLength"), (QStringList{"1d 12h 0m", "2d 0h 0m"}));
    EXPECT_EQ(texts(doc, "txtCaseTimeWorked").value(0), "36h 0m");
    // Only CASE0001 has the part-time flag, so a single weekly time prints: its 2 days. CASE0002
    // prints none, not a zero.
    EXPECT_EQ(texts(doc, "txtCaseTimePerWeek"), QStringList{"2d 0h 0m"});
    // Kind 3 has a wording of its own; for kind 9 the printout shows the bare number.
    EXPECT_EQ(texts(doc, "txtAdjustmentKind"),
              (QStringList{"Good conduct time EARNED from case time served.", "9"}));
    EXPECT_EQ(texts(doc, "txtAdjustmentAmount"), (QStringList{"1d 12h 0m", "0d 12h 0m"}));
    EXPECT_EQ(printRows("TVXCASE", "Inmate Reports, Case Adjustments"), 1);
    // Qt logs a warning that starts with "QString::arg" when a text without a place marker is
    // given an argument, which is how a wrongly formatted statement shows up here.
    EXPECT_EQ(warnings.filter(QStringLiteral("QString::arg")), QStringList{});
}

// A case sealed from the officer, and its adjustments, are left out of the case adjustments printout
// and its exports; with the sealed right they print.
TEST_P(RecordViewReportsTest, CaseAdjustmentsLeaveSealedCasesOut) {
    ASSERT_NO_FATAL_FAILURE(start());
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, SEAL, UNIQUEKEY) VALUES "
                       "('B1', 'SECRET01', 1, 'MB1', 1, 'C1'), ('B1', 'CASE0002', 2, 'MB1', 0, 'C2')"));
    jail->execute(
        QStringLiteral("INSERT INTO SENTENCEADJCASELIST (BOOKNO, CASENO, ADJUSTMENTID, UNIQUEKEY) VALUES "
                       "('B1', 'SECRET01', 1, 'AL1'), ('B1', 'CASE0002', 2, 'AL2')"));
    jail->execute(QStringLiteral("INSERT INTO SENTENCEADJUSTMENTS (BOOKNO, ADJUSTMENTID, AdjusterName, "
                                 "AdjustmentAmount, AdjustmentKind, AdjustmentTime, UNIQUEKEY) VALUES "
                                 "('B1', 1, 'SGT SECRET', 1, 3, '2024-03-01 10:00:00', 'A1'), "
                                 "('B1', 2, 'SGT OPEN', 1, 3, '2024-03-02 10:00:00', 'A2')"));
    // With the full right CASE0002 is expected before SECRET01, although its CASEINT is the higher
    // one and it was inserted last: the order follows the case number.
    const struct {
        const char *right;
        QStringList cases, adjusters;
    } rows[] = {{"XX", {"CASE0002"}, {"SGT OPEN"}},
                {"FA", {"CASE0002", "SECRET01"}, {"SGT OPEN", "SGT SECRET"}}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.right);
        setRight("TARVEX", "VIEW_SEALED", r.right);
        previewed.clear();
        onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) { rv->CaseAdjustments1Click(); });
        ASSERT_EQ(previewed.size(), 1u);
        EXPECT_EQ(texts(previewed[0], "txtCaseNo"), r.cases);
        EXPECT_EQ(texts(previewed[0], "txtAdjusterName"), r.adjusters);
        // The exports are made from the document just previewed, so they show whether a sealed
        // case left out on screen is also missing from each file format.
        const auto exported = tvxtest::exportedTexts(previewed[0]);
        EXPECT_EQ(exported.size(), 3u) << "PDF, spreadsheet and RTF";
        for (const auto &[format, text] : exported) {
            SCOPED_TRACE(format.toStdString());
            // Shows that text can be read out of this format at all; without it, the absence of
            // the sealed text below would prove nothing.
            EXPECT_TRUE(text.contains("SGT OPEN"));
            // "SECRET" is part of both the case number SECRET01 and the adjuster's name SGT
            // SECRET, so one search covers the case and its adjustment. Two expected cases mean
            // the pass that has the right.
            EXPECT_EQ(text.contains("SECRET"), r.cases.size() == 2);
        }
    }
}

// The face sheet: the address and city texts, the SSN and the other-ID caption as the site sets
// them; a released booking prints from the history table.
TEST_P(RecordViewReportsTest, FaceSheet) {
    // The address is kept in the MNI database and tied to the booking by the person key MB1. The
    // city is stored with a trailing space, which must not show before the comma: "TAMPA, FL
    // 33601".
    auto mni = site->open(QStringLiteral("MNI"));
    mni->execute(QStringLiteral("INSERT INTO MNI_ADD (KORVID, HouseNu, Quad, Street, HouseSu, City, State, Zip, "
                                "CurrentAdd, UNIQUEKEY) VALUES ('MB1', '12', 'NW', 'ELM ST', '4B', 'TAMPA ', 'FL', "
                                "'33601', 1, 'AD1')"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET SSN = '123-45-6789', OBTS = 'OB-7' WHERE BOOKNO = 'B1'"));
    // The site's wording at the bottom is stored as rich text: it prints as formatted text.
    cfg->execute(QStringLiteral("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) VALUES "
                                "('Jail', 'Face Sheet', :T, '57Hip|DdrMboYbnOZw06{O')"),
                 {{QStringLiteral("T"), QStringLiteral("{\\rtf1\\ansi {\\b Property} is held 30 days.\\par Sign "
                                                       "below.}")}});
    ASSERT_NO_FATAL_FAILURE(start());
    // The order matters. A stored caption stays for the rest of the test, so the case that relies
    // on the default "OBTS:" has to run before the one that stores "STATE ID".
    const struct {
        bool showSsn;
        const char *otherId, *obtsCaption;
    } cases[] = {{true, nullptr, "OBTS:"}, {false, "STATE ID", "STATE ID:"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.obtsCaption);
        // Written while the program is already running, so the print must pick up the present
        // value and not one read at the start.
        tvxtest::StoreSetting(*cfg, QStringLiteral("JailReports"), QStringLiteral("ShowSSNOnFaceSheet"),
                              c.showSsn ? QStringLiteral("1") : QStringLiteral("0"));
        if (c.otherId)
            tvxtest::StoreSetting(*cfg, QStringLiteral("JailUserStrings"), QStringLiteral("IDOther1"),
                                  QLatin1String(c.otherId));
        previewed.clear();
        onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>("miFaceSheet")->trigger(); });
        ASSERT_EQ(previewed.size(), 1u);
        const report::Document &doc = previewed[0];
        EXPECT_EQ(doc.pages.size(), 1u);
        EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"BOOKING INFORMATION"});
        // The stored suite is only "4B"; the printout puts "APT." before it.
        EXPECT_EQ(texts(doc, "txtAddress"), QStringList{"12 NW ELM ST APT. 4B"});
        EXPECT_EQ(texts(doc, "txtCityStateZip"), QStringList{"TAMPA, FL 33601"});
        EXPECT_EQ(texts(doc, "txtSSN"), c.showSsn ? QStringList{"123-45-6789"} : QStringList{});
        EXPECT_EQ(texts(doc, "lblOBTS"), QStringList{QLatin1String(c.obtsCaption)});
        EXPECT_EQ(texts(doc, "txtOBTS"), QStringList{"OB-7"});
        // The \par of the stored text becomes a line break, and the other markup leaves no trace
        // in the text.
        EXPECT_EQ(texts(doc, "rtCustomText"), QStringList{"Property is held 30 days.\nSign below."});
    }
    EXPECT_EQ(printRows("TARVEX", "Inmate Reports, Face Sheet"), 2);
    EXPECT_EQ(TdtmTvxInmateDetailsFaceSheet::AddressText(QString(), QString(), QString(), QString()), QString());
    // With all parts empty the separators remain: the comma and space after the city, then the
    // space before the zip, which makes a comma and two spaces. The address text, by contrast,
    // comes out empty.
    EXPECT_EQ(TdtmTvxInmateDetailsFaceSheet::CityStateZip(QString(), QString(), QString()), ",  ");
}

// A site text longer than the room first given to it prints whole, the signature lines below it,
// on the one page.
TEST_P(RecordViewReportsTest, AFaceSheetsLongSiteTextIsNotCutOff) {
    QString rtf = QStringLiteral("{\\rtf1\\ansi ");
    QStringList lines;
    for (int i = 1; i <= 8; ++i) {
        lines << QStringLiteral("Rule %1 of the house applies to every inmate.").arg(i);
        // \par goes between the lines and not before the first, so the printed text equals the
        // lines joined by line breaks, with no empty line at the top.
        rtf += (i > 1 ? QStringLiteral("\\par ") : QString()) + lines.last();
    }
    rtf += QStringLiteral("}");
    cfg->execute(QStringLiteral("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) VALUES "
                                "('Jail', 'Face Sheet', :T, '57Hip|DdrMboYbnOZw06{O')"),
                 {{QStringLiteral("T"), rtf}});
    ASSERT_NO_FATAL_FAILURE(start());
    onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) { w.find<QAction>("miFaceSheet")->trigger(); });
    ASSERT_EQ(previewed.size(), 1u);
    const report::Document &doc = previewed[0];
    EXPECT_EQ(doc.pages.size(), 1u);
    // Both start as null rectangles, so the assertions below tell an element that was not printed
    // apart from one printed in the wrong place.
    QRectF text, signature;
    for (const report::TextEntry &e : report::textEntries(doc)) {
        if (e.element == "rtCustomText") text = e.rect;
        if (e.element == "lblDefendantSignature") signature = e.rect;
    }
    EXPECT_EQ(texts(doc, "rtCustomText"), QStringList{lines.join('\n')});
    ASSERT_FALSE(text.isNull());
    ASSERT_FALSE(signature.isNull());
    EXPECT_GT(text.height(), 20.0) << "the text takes the room it needs";
    // Positions grow down the page, so a larger top edge means further down.
    EXPECT_GT(signature.top(), text.bottom()) << "the signature lines print below the text";
}

// With capture on and the movements (or events) report configured for signatures, a current
// booking's printout goes to the signing window and is stored signed on the booking.
TEST_P(RecordViewReportsTest, ASignedPrintoutGoesThroughTheSigningWindow) {
    const struct {
        const char *key, *entry, *table, *note, *rows;
    } cases[] = {
        {"4", "Movement1", "TVXMOVE", "Inmate Reports, Movements",
         "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, DEST, UNIQUEKEY) VALUES ('B1', 'MOV0001', 1, 'MB1', "
         "'HOSPITAL', 'M1')"},
        {"5", "Events1", "TVXINCIDE", "Inmate Reports, Incidents",
         "INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, UNIQUEKEY) VALUES ('B1', 'EVN0001', 1, 'MB1', 'E1')"},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    int signedSoFar = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        // Clears what the previous pass set up, so only the report of this pass is configured for
        // signatures.
        cfg->execute(QStringLiteral("DELETE FROM CfgSignatureFields"));
        cfg->execute(QStringLiteral("DELETE FROM CfgSignatureReports"));
        SignedPrintouts signing(*cfg, QLatin1String(c.key), {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
        jail->execute(QLatin1String(c.rows));
        onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) {
            ui::ModalDriver driver;
            ui::ScriptedResponder boxes;
            QStringList signatures;
            // Registered before the entry is triggered, because the signing window is modal and
            // opens inside the trigger. The two signatures asked for match the two boxes
            // configured above.
            driver.then("frmSignatureReporting",
                        [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 2, &signatures); });
            w.find<QAction>(QLatin1String(c.entry))->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(signatures, (QStringList{"imgInmateSignature", "imgOfficerSignature"}));
        });
        EXPECT_TRUE(previewed.empty());
        const auto stored = SignedPrintouts::Stored(*jail, "B1");
        // Signed printouts pile up on the booking over the passes, 1 after movements and 2 after
        // events. The counter rises with each check, and the last item is the one just stored.
        ASSERT_EQ(stored.size(), ++signedSoFar);
        // The kinds signed, in the order configured: 1 for the inmate's box and 2 for the
        // officer's.
        EXPECT_EQ(stored.last().second, (QList<int>{1, 2}));
        EXPECT_EQ(printRows(c.table, c.note), 1);
    }
}

// The face sheet prints a signature by kind and position: the defendant's is the inmate's first
// box, the officer's the second, the witness's the third. Boxes configured in another order sign
// the document but print on no line.
TEST_P(RecordViewReportsTest, ASignedFaceSheetPrintsEachSignatureAtItsPosition) {
    // In the second case the officer's box is first and the inmate's second, so neither kind is at
    // the place its line expects and no signature image is printed.
    const struct {
        QList<std::pair<QString, int>> boxes;
        QStringList printed;
    } cases[] = {
        {{{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}, {QStringLiteral("Witness"), 4}},
         {"imgDefendantSignature", "imgOfficerSignature", "imgWitnessSignature"}},
        {{{QStringLiteral("Officer"), 2}, {QStringLiteral("Inmate"), 1}}, {}},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.boxes.size());
        cfg->execute(QStringLiteral("DELETE FROM CfgSignatureFields"));
        cfg->execute(QStringLiteral("DELETE FROM CfgSignatureReports"));
        SignedPrintouts signing(*cfg, QStringLiteral("40"), c.boxes);
        onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) {
            ui::ModalDriver driver;
            ui::ScriptedResponder boxes;
            QStringList signatures;
            report::Document output;
            driver.then("frmSignatureReporting", [&](ui::ModalWindow &s) {
                // Signs as many boxes as the case configures, 3 and then 2, and hands back the
                // signed document for the checks below.
                SignedPrintouts::SignAndSave(s, boxes, int(c.boxes.size()), &signatures, &output);
            });
            w.find<QAction>("miFaceSheet")->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_EQ(signatures, c.printed);
            // The signed copy is the booking's, whatever the main window read meanwhile.
            EXPECT_EQ(texts(output, "txtInmateName"), QStringList{"ADAMS, ANN"});
            EXPECT_EQ(texts(output, "txtBookNo"), QStringList{"B1"});
        });
    }
    EXPECT_TRUE(previewed.empty());
    // Both count, so the copy whose signatures print on no line is stored all the same.
    EXPECT_EQ(SignedPrintouts::Stored(*jail, "B1").size(), 2);
}

// A current booking's medical screening signed by the inmate, the officer and a witness carries the
// three signatures over their lines.
TEST_P(RecordViewReportsTest, ASignedMedicalScreeningPrintsItsSignatures) {
    jail->execute(QStringLiteral("INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, KORVID, UNIQUEKEY) VALUES "
                                 "('B1', 'MED0001', 1, 'MB1', 'MD1')"));
    SignedPrintouts signing(*cfg, QStringLiteral("1"),
                            {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}, {QStringLiteral("Witness"), 4}});
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ModalDriver driver;
    ui::ScriptedResponder boxes;
    QStringList signatures;
    driver.then("frmSignatureReporting",
                [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 3, &signatures); });
    // The module is called directly, without the record view, so the user name it works with has
    // to be set by hand.
    TdtmTvxInmateDetailsMedScreening m;
    m.xsTvxUserName = QStringLiteral("jdoe");
    m.MedScreenPrint(false, false, QStringLiteral("MED0001"), QStringLiteral("B1"), QStringLiteral("MAIN"));
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(previewed.empty()) << "signed, not previewed";
    EXPECT_EQ(signatures, (QStringList{"imgInmateSignature", "imgOfficerSignature", "imgWitnessSignature"}));
    EXPECT_EQ(SignedPrintouts::Stored(*jail, "B1").size(), 1);
}

// The Medical Screening entry prints the medical groups: it is offered only with the medical
// right, refuses (and logs the refusal) when that right was taken away meanwhile, and writes its
// print row only when something is printed.
TEST_P(RecordViewReportsTest, MedicalScreeningPrintoutNeedsTheMedicalRight) {
    const struct {
        const char *name, *right;
        bool screening;
        bool revoked; // the right taken away while the window is open
        bool offered;
        const char *box;   // the one box shown, if any
        int printed, rows; // previews, print rows
        int refused;       // rows noting the refusal
    } cases[] = {
        {"with the right", "FA", true, false, true, nullptr, 1, 1, 0},
        {"nothing to print", "FA", false, false, true,
         "This inmate does not have any medical information available.", 0, 0, 0},
        {"without the right", "XX", true, false, false, nullptr, 0, 0, 0},
        {"right taken away", "FA", true, true, true,
         "You do not have access rights to print medical screenings.", 0, 0, 1},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Screenings and log are emptied for each case, so the expected counts are those of one
        // case and not a running total.
        jail->execute(QStringLiteral("DELETE FROM TVXMEDI"));
        jail->execute(QStringLiteral("DELETE FROM JailTransLog"));
        if (c.screening)
            jail->execute(
                QStringLiteral("INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, KORVID, MEDALLERGICTO, "
                               "UNIQUEKEY) VALUES ('B1', 'MED0001', 1, 'MB1', 'PENICILLIN', 'MD1')"));
        setRight("TARVEX", "ADD_SCREENING", c.right);
        previewed.clear();
        ui::ScriptedResponder boxes;
        // The kind of box differs as well: a refusal is a warning, while having nothing to print
        // is mere information.
        if (c.box)
            boxes.expect(c.revoked ? ui::BoxIcon::Warning : ui::BoxIcon::Information, QLatin1String(c.box));
        onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) {
            QAction *entry = w.find<QAction>("mmMedicalScreenPrint");
            EXPECT_EQ(entry->isEnabled(), c.offered);
            // The window has already offered the entry by now, so only a check made at the moment
            // of printing can catch the change.
            if (c.revoked) setRight("TARVEX", "ADD_SCREENING", "XX");
            // Triggered even when greyed: without the right, the case expects no preview, no box
            // and no row.
            entry->trigger();
        });
        boxes.verify();
        EXPECT_EQ(int(previewed.size()), c.printed);
        if (!previewed.empty()) {
            EXPECT_TRUE(report::textListing(previewed[0]).contains("PENICILLIN"));
        }
        EXPECT_EQ(printRows("TVXMEDI", "Inmate Reports, Medical Screening"), c.rows);
        // A refusal is logged under its own note, so it adds nothing to the count of real prints
        // above.
        EXPECT_EQ(printRows("TVXMEDI", "Inmate Reports, Medical Screening (refused)"), c.refused);
        setRight("TARVEX", "ADD_SCREENING", "FA");
    }
}

// The related officer log: the window's choices (a date range is needed when not all dates) and
// its print; one entry printed straight from the entry window.
TEST_P(RecordViewReportsTest, RelatedOfficerLog) {
    // JLG2 has no entry text, so the print has to show "No entry is available." for it instead of
    // leaving the line out.
    jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, DATE, TIME, LogCode, CodeDesc, Officer, LogEntry, "
                                 "UNIQUEKEY) VALUES ('JLG1', '2024-03-05 00:00:00', '1899-12-30 08:00:00', 'CN', 'CONSULATE', "
                                 "'PAT DOE', 'Called.', 'L1'), ('JLG2', '2024-03-06 00:00:00', '1899-12-30 09:00:00', 'WS', "
                                 "'WATCH', 'PAT DOE', NULL, 'L2')"));
    jail->execute(QStringLiteral("INSERT INTO JL_Tvx_XRef (JAILOGNO, MNINO, BOOKNO, UNIQUEKEY) VALUES ('JLG1', 'MB1', "
                                 "'B1', 'X1'), ('JLG2', 'MB1', 'B1', 'X2')"));
    jail->execute(QStringLiteral("INSERT INTO CfgLog (LogCode, CodeDesc, ConsulateNotificationLogCode, UniqueKey) VALUES "
                                 "('CN', 'CONSULATE', 1, 'LOGCN'), ('WS', 'WATCH', 0, 'LOGWS')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    onBooking(0, "B1", [&](TfrmTvxInmRecView *, ui::ModalWindow &w) {
        ui::ModalDriver driver;
        driver.then("frmRelatedOfficerLogRpt", [&](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Select Date and Log Code");
            // "Order &By" shows its key underlined and takes the officer to the order chosen.
            EXPECT_EQ(tvxtest::literalMnemonics(d.widget()), QStringList());
            QTest::keyClick(d.widget(), Qt::Key_B, Qt::AltModifier);
            EXPECT_EQ(QApplication::focusWidget(), d.find<QWidget>("rbOrderByCode"));
            // An end date missing while "all dates" is off must stop the first OK with the warning
            // and keep the window open. The same window is then set back to all dates, and the
            // second OK prints.
            d.setChecked("chkAllDates", false);
            d.clearDate("dtpDateEnd");
            boxes.expect(ui::BoxIcon::Warning, QStringLiteral("A date range must be entered."));
            d.click("btnOk");
            d.setChecked("chkAllDates", true);
            d.click("btnOk");
        });
        w.find<QAction>("ReleatedOfficerLog2")->trigger();
        driver.verify();
    });
    boxes.verify();
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(texts(previewed[0], "lblTitle"), QStringList{"Related Jail Log Entries"});
    EXPECT_EQ(texts(previewed[0], "txtJailLogNo"), (QStringList{"JLG1", "JLG2"}));
    EXPECT_EQ(texts(previewed[0], "txtLogEntry"), (QStringList{"Called.", "No entry is available."}));
    EXPECT_EQ(texts(previewed[0], "txtLogCodes"), QStringList{"ALL"});
    EXPECT_EQ(printRows("JL_TVX_XREF", "Inmate Reports, Related Officer Log"), 1);
    previewed.clear();
    onBooking(0, "B1", [](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        rv->NavigateTabs(tabOfficerLog);
        // Picks the second entry, so a print that took the first one, or all of them, would not
        // pass the checks on JLG2 below.
        ASSERT_TRUE(dtmTarvex->qryJL_TVX_XRef->locate(QStringLiteral("JAILOGNO"), QStringLiteral("JLG2")));
        ui::ModalDriver driver;
        driver.then("frmOfficerLogView", [](ui::ModalWindow &d) {
            d.click("btnPrint");
            d.click("btnClose");
        });
        rv->actViewOfficerLog->trigger();
        driver.verify();
    });
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(texts(previewed[0], "lblTitle"), QStringList{"Related Jail Log Entry"});
    EXPECT_EQ(texts(previewed[0], "txtForLogNo"), QStringList{"JLG2"});
    EXPECT_EQ(texts(previewed[0], "txtJailLogNo"), QStringList{"JLG2"});
}

// The watch log of one watch: all its entries with "All Dates/Times", only today's with the
// preset range (none today: nothing to print), one print row per print.
TEST_P(RecordViewReportsTest, WatchLogOfOneWatch) {
    jail->execute(QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', 'D1', "
                                 "'EAST DORM', 'DORMD1')"));
    jail->execute(QStringLiteral("INSERT INTO CfgCell (FacilityID, DormCode, UniqueKey) VALUES ('MAIN', 'D1', 'CELL1')"));
    // The insert gives no CellKey; the database assigns it. It is read back here because the
    // booking refers to the cell by that key, through which the printout finds the dorm.
    const QVariant cellKey = jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = 'CELL1'"));
    jail->execute(QStringLiteral("UPDATE TARVEX SET CELLKEY = :C, CELLNO = 'E-101' WHERE BOOKNO = 'B1'"),
                  {{QStringLiteral("C"), cellKey}});
    jail->execute(QStringLiteral("INSERT INTO CfgWatchType (Description, UniqueKey) VALUES ('SUICIDE WATCH', 'WT1')"));
    jail->execute(QStringLiteral("INSERT INTO TvxWatchLog (BookNo, KorvId, WatchTypeFKey, WatchStart, Suspend, Complete, "
                                 "UNIQUEKEY) VALUES ('B1', 'MB1', 'WT1', '2024-03-01 08:00:00', 0, 0, 'W1')"));
    jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, DATE, TIME, CodeDesc, Officer, LogEntry, WatchLogFKey, "
                                 "UNIQUEKEY) VALUES ('JLG1', '2024-03-05 00:00:00', '1899-12-30 08:00:00', 'CHECKED', "
                                 "'PAT DOE', 'Asleep.', 'W1', 'L1')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    onBooking(0, "B1", [&](TfrmTvxInmRecView *rv, ui::ModalWindow &) {
        rv->NavigateTabs(tabClassification);
        // The enabled state of the print action is worked out by UpdateActions, so it is called by
        // hand after the change of tab and before the action is checked.
        rv->UpdateActions();
        ASSERT_TRUE(rv->actPrintWatch->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmWatchLogRpt", [&](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Select Date/Time Range");
            EXPECT_GE(d.widget()->width(), tvxtest::titleBarNeeds(d.widget())) << "the title shows whole";
            // The preset range shows whole: from 00:00, the time the printout states.
            EXPECT_EQ(d.text("dtpTimeStart"), "00:00");
            EXPECT_EQ(d.text("dtpTimeEnd"), "23:59");
            // The preset range is the current day and the only entry is of 5 March 2024, so the
            // first OK finds nothing and leaves the window open. With all dates ticked, the second
            // OK prints that entry.
            boxes.expect(ui::BoxIcon::Information, QStringLiteral("There are no records that match your search."));
            d.click("btnOk");
            d.setChecked("chkAllDates", true);
            d.click("btnOk");
        });
        rv->actPrintWatch->trigger();
        driver.verify();
    });
    boxes.verify();
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(texts(previewed[0], "lblTitle"), QStringList{"Jail Watch/Confinement Log Report"});
    EXPECT_EQ(texts(previewed[0], "txtDorm"), QStringList{"D1 EAST DORM"});
    EXPECT_EQ(texts(previewed[0], "txtWatchDesc"), QStringList{"SUICIDE WATCH"});
    EXPECT_EQ(texts(previewed[0], "txtLogEntry"), QStringList{"Asleep."});
    EXPECT_EQ(texts(previewed[0], "txtFrom"), QStringList{"ALL"});
    // printRows does not fit here, because this row is tied to the watch through KEY3 and not
    // looked up by booking number.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TvxWatchLog' AND "
                                          "NOTE2 = 'Watch Log Report' AND KEY3 = 'W1'"))
                  .toInt(),
              1);
}

// The days worked between the dates, with their total; none: the warning.
TEST_P(RecordViewReportsTest, DaysWorked) {
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    // Run twice with the same dates, 1 to 31 March 2024: first with no work days stored, then with
    // some.
    auto run = [&] {
        onBooking(0, "B1", [](TfrmTvxInmRecView *, ui::ModalWindow &w) {
            ui::ModalDriver driver;
            driver.then("frmDateTimeEntry", [](ui::ModalWindow &d) {
                d.setDate("edtFromDate", QDate(2024, 3, 1));
                d.setDate("edtToDate", QDate(2024, 3, 31));
                d.click("btnOk");
            });
            w.find<QAction>("miDaysWorked")->trigger();
            driver.verify();
        });
    };
    boxes.expect(ui::BoxIcon::Warning, QStringLiteral("No work days found for Book Number B1"));
    run();
    boxes.verify();
    // Two days in March, the later one inserted first, and one on 2 April, outside the range. The
    // print must list two dates and total 2.
    jail->execute(QStringLiteral("INSERT INTO WorkLog (BookNo, WorkLogDate, UniqueKey) VALUES ('B1', '2024-03-04 "
                                 "00:00:00', 'WL1'), ('B1', '2024-03-02 00:00:00', 'WL2'), ('B1', '2024-04-02 00:00:00', "
                                 "'WL3')"));
    run();
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_EQ(texts(previewed[0], "txtWorkLogDate").size(), 2);
    EXPECT_EQ(texts(previewed[0], "txtTotalDaysWorked"), QStringList{"2"});
    EXPECT_EQ(texts(previewed[0], "ppBookNo"), QStringList{"B1"});
}

// Runs each test once for each database backend the support code lists, with the backend's name as
// the last part of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, RecordViewReportsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
