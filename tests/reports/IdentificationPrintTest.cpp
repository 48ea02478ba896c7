// Identification printouts on both backends, read from the text device: labels placed on the
// configured stock in millimetres (skipped labels, copies, columns), their prompts and refusals,
// and the four ID card variants in a chosen template, with the audit rows of what printed.
#include "QtPrint.h"
#include "SharedIniRows.h"
#include "SiteFixture.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "reports/IdentificationPrints.h"
#include "reports/dmInmateIDLabelsForLabelPrinter.h"
#include "reports/dmInmateTags.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Texts the tests match word for word: the labels of the two prompts for wrist band labels, and
// the audit note of a main-menu arm band print. The record view writes a different note.
const char *const kSkipLabel = "Labels to skip:";
const char *const kCountLabel = "Number Of Labels:";
const char *const kArmBandNote = "Jail Reports, Identification, Arm Bands or Labels";

// Holds what an identification print reaches through globals: the settings, the index and the
// booking module, created here and published as dtmSharedINI, dtmJailMNI and dtmTarvex. A test
// queues answers for boxes in a ScriptedResponder and clicks for windows in a ModalDriver as
// needed, calls the print, then reads the document the preview handler stored in docs and the rows
// in JailTransLog.
class IdentificationPrintTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        settings = std::make_unique<TdtmSharedINI>();
        // The globals borrow the objects; the fixture owns them. Each pointer is set right after
        // its object is made, and TearDown clears them in reverse order.
        dtmSharedINI = settings.get();
        index = std::make_unique<TdtmJailMNI>();
        dtmJailMNI = index.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        module->xsTvxUserName = tvxtest::kUser;
        module->xsFacilityID = "MAIN";
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // Of the four bookings only B1 and B2 are present in MAIN: B3 is checked out and B4
        // belongs to EAST. A print for all inmates must therefore give B1 and B2.
        inmate("B1", "ADAMS", "MAIN", 0, "ICE-1");
        // ADAMS has a photograph.
        jail->execute("UPDATE TARVEX SET INMPICTURE = :P WHERE BOOKNO = 'B1'", {{"P", picture(60, 75, Qt::darkCyan)}});
        inmate("B2", "BAKER", "MAIN", 0, "ICE-2");
        inmate("B3", "COLE", "MAIN", 1, "ICE-3"); // checked out
        inmate("B4", "DUNN", "EAST", 0, "ICE-4");
        // A letter sheet of three columns of one-inch labels.
        stock("SHEET", "Letter Sheet", 8.5, 11, 0.5, 0.25, 0.19, 0, 3, 0, true, "0.19,2.94,5.69");
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        // The global is cleared as soon as its object is gone, so it does not point at freed
        // memory while the rest is taken down.
        module.reset();
        dtmTarvex = nullptr;
        index.reset();
        dtmJailMNI = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        cfg.reset();
        jail.reset();
        SiteFixture::TearDown();
    }

    // Stores a current booking whose numbers differ by prefix: B1 gets MNIB1, PINB1 and the given
    // ICE number, so a test can tell from the printed value which field was used. out goes into
    // NAMERELEAS; 1 means checked out.
    void inmate(const char *bookNo, const char *last, const char *faci, int out, const char *ice) {
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, NAMERELEAS, "
                      "BOOKDATE, BOOKTIME, INSNUMBER, InmatePhonePinNumber) VALUES (:B, :K, :U, :L, 'ANN', 'M', :F, "
                      ":R, :BD, :BT, :I, :PIN)",
                      {{"B", bookNo},
                       {"K", QString("MNI") + bookNo},
                       {"U", NewUniqueKey()},
                       {"L", last},
                       {"F", faci},
                       {"R", out},
                       {"BD", QDateTime(QDate(2026, 3, 4), QTime(0, 0))},
                       {"BT", QDateTime(QDate(1899, 12, 30), QTime(13, 45))},
                       {"I", ice},
                       {"PIN", QString("PIN") + bookNo}});
    }
    // Returns a PNG of the given size. The text device reports an image by its size, such as image
    // 60x75, so the size is what a test recognises a picture by. It is static because a lambda
    // that captures no fixture also calls it.
    static QByteArray picture(int w, int h, Qt::GlobalColor color) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setBrush(color);
        p.drawEllipse(QRect(w / 4, h / 8, w / 2, h / 2));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "PNG");
        return bytes;
    }
    // Describes a label stock. Sizes, margins and column positions are in inches, the positions as
    // one comma-separated text of left edges.
    void stock(const char *key, const char *desc, double w, double h, double top, double bottom, double left,
               double right, int columns, double spacing, bool portrait, const char *positions) {
        jail->execute("INSERT INTO CfgLabelPrinters (UniqueKey, Description, PageWidth, PageHeight, MarginTop, "
                      "MarginBottom, MarginLeft, MarginRight, ColumnCount, RowSpacing, Portrait, ColumnPositions) "
                      "VALUES (:K, :D, :W, :H, :T, :B, :L, :R, :C, :S, :P, :CP)",
                      {{"K", key}, {"D", desc}, {"W", w}, {"H", h}, {"T", top}, {"B", bottom}, {"L", left},
                       {"R", right}, {"C", columns}, {"S", spacing}, {"P", portrait}, {"CP", positions}});
    }
    // One margin serves all four sides. The colour keeps red in its lowest byte: 0x0000FF prints
    // as red and 0xFF0000 as blue.
    void idTemplate(const char *title, const char *layout, qint64 color, double margin) {
        jail->execute("INSERT INTO CFGINMATEIDTEMPLATES (UNIQUEKEY, TITLE, ColorValue, IDLAYOUT, MarginTop, "
                      "MarginBottom, MarginLeft, MarginRight) VALUES (:U, :T, :C, :L, :M, :M, :M, :M)",
                      {{"U", NewUniqueKey()}, {"T", title}, {"C", color}, {"L", layout}, {"M", margin}});
    }
    int auditRows(const QString &note) {
        return jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N", {{"N", note}}).toInt();
    }
    // Joins both keys and the table name as KEY1/KEY2/table. COALESCE turns a null key into an
    // empty text, as a null would otherwise make the whole text null; a print without keys reads
    // //Tarvex.
    QString auditKeys(const QString &note) {
        return jail->scalar("SELECT COALESCE(KEY1, '') || '/' || COALESCE(KEY2, '') || '/' || EVENT_TABLE FROM "
                            "JailTransLog WHERE NOTE2 = :N",
                            {{"N", note}})
            .toString()
            .trimmed();
    }
    // What a menu entry hands over: the user, the facility and the entry's key.
    static TKvxReportLaunchContext context(const QString &key) { return {tvxtest::kUser, QStringLiteral("MAIN"), 0, key}; }
    // The main list with that booking selected.
    void selectInList(const QString &bookNo) {
        // The list is closed before its query is replaced, then reopened and moved to the booking,
        // since an arm band print for the selected inmate takes the row the list stands on.
        db::DataSet *list = module->qryTarvex_MainGrid;
        list->close();
        list->setSql(QStringLiteral("SELECT BOOKNO, LNAME FROM TARVEX ORDER BY BOOKNO"));
        list->open();
        // A failed ASSERT leaves only this method, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(list->locate(QStringLiteral("BOOKNO"), bookNo));
    }
    // The entries of that element on the last document: page, left and top (mm, one decimal), text.
    QStringList placed(const QString &element) const {
        // Positions are rounded to a tenth of a millimetre, which hides tiny arithmetic
        // differences; a left edge of 7.96 prints as 8. An element without text, such as a frame,
        // leaves a blank at the end of its entry. Needs at least one document in docs.
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element)
                out << QStringLiteral("p%1 %2,%3 %4")
                           .arg(e.page)
                           .arg(std::round(e.rect.left() * 10) / 10)
                           .arg(std::round(e.rect.top() * 10) / 10)
                           .arg(e.text);
        return out;
    }
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    // Labels: skip and count answered, then the decision (first: Selected One).
    void answerLabelPrompts(ui::ScriptedResponder &boxes, const QString &skip, const QString &count) {
        // Queued in the order AskLabelCounts asks: first the labels to skip, then the number to
        // print.
        boxes.expect(kSkipLabel, ui::Answer{ui::Ok, skip});
        boxes.expect(kCountLabel, ui::Answer{ui::Ok, count});
    }
    // Which answer the first button stands for depends on the print: Selected One for arm bands,
    // All Inmates for ID cards and card counts. The flag is captured by value because the step
    // runs after this function has returned.
    static ui::ModalDriver::Step decide(bool first) {
        return [first](ui::ModalWindow &w) { w.click(first ? "btnFirst" : "btnSecond"); };
    }

    std::unique_ptr<db::Connection> jail, cfg;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmJailMNI> index;
    std::unique_ptr<TdtmTarvex> module;
    report::PreviewHandler previous;
    std::vector<report::Document> docs;
};

// Each case queues a whole dialogue for AskLabelCounts and checks its result. Skipped labels may
// be 0 to 9, and empty answers mean none skipped and one label; a wrong answer brings a box and
// the same prompt again, and cancelling either prompt ends the call with false.
TEST_P(IdentificationPrintTest, LabelCountsAreAskedUntilValid) {
    // A step: a prompt (its label) answered with a text, null to cancel; or a box (its text).
    struct Step {
        // The answer tells two things apart by null and empty: QString() cancels the prompt, while
        // an empty text is confirmed with OK.
        QString text, answer;
        bool prompt = true;
    };
    const Step tooMany{"You can only skip 9 labels.", {}, false}, invalid{"Please Enter A Valid Number", {}, false};
    struct Case {
        const char *what;
        QList<Step> steps;
        bool ok;
        int skip, count;
    };
    const Case cases[] = {
        {"empty answers", {{kSkipLabel, ""}, {kCountLabel, ""}}, true, 0, 1},
        {"ten refused, nine taken; 3A refused",
         {{kSkipLabel, "10"}, tooMany, {kSkipLabel, "9"}, {kCountLabel, "3A"}, invalid, {kCountLabel, "4"}},
         true,
         9,
         4},
        {"a sign is no digit", {{kSkipLabel, "-1"}, invalid, {kSkipLabel, "0"}, {kCountLabel, "2"}}, true, 0, 2},
        {"cancel the skip", {{kSkipLabel, QString()}}, false, -1, -1},
        {"cancel the count", {{kSkipLabel, "1"}, {kCountLabel, QString()}}, false, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedResponder boxes;
        for (const Step &step : c.steps) {
            if (!step.prompt)
                boxes.expect(step.text);
            else
                boxes.expect(step.text, step.answer.isNull() ? ui::Answer{ui::Cancel, {}} : ui::Answer{ui::Ok, step.answer});
        }
        // Starting from -1 proves that the function itself sets the numbers; with 0 an untouched
        // skip would pass for the empty answer.
        int skip = -1, count = -1;
        EXPECT_EQ(AskLabelCounts(skip, count), c.ok);
        boxes.verify();
        if (c.ok) {
            EXPECT_EQ(skip, c.skip);
            EXPECT_EQ(count, c.count);
        }
    }
    // The captions the officer reads.
    ui::ScriptedResponder boxes;
    boxes.expect(kSkipLabel, ui::Answer{ui::Ok, "0"});
    boxes.expect(kCountLabel, ui::Answer{ui::Ok, "1"});
    int skip = 0, count = 0;
    ASSERT_TRUE(AskLabelCounts(skip, count));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].box.caption, "Please enter number of labels to skip before printing starts.(If none is "
                                            "specified, printing will start on first label on page.)");
    EXPECT_EQ(boxes.shown()[1].box.caption, "Please enter number of labels to be printed.");
}

TEST_P(IdentificationPrintTest, SheetLabelsStartBelowTheSkippedLabelsAndRepeatPerInmate) {
    ui::ScriptedResponder boxes;
    answerLabelPrompts(boxes, "2", "2");
    ui::ModalDriver driver;
    driver.then("frmMakeADecision", decide(false)); // All Inmates
    PrintMainMenuArmBands(context("SHEET"));
    driver.verify();
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    const report::Document &d = docs.back();
    ASSERT_EQ(d.pages.size(), 1u);
    EXPECT_NEAR(d.pages[0].size.width(), 215.9, 0.01);
    EXPECT_NEAR(d.pages[0].size.height(), 279.4, 0.01);
    // Two labels skipped: the first starts 2.5 inches down; each present inmate of the facility twice,
    // one inch apart, in the first column (left edge 0.19 inch).
    EXPECT_EQ(placed("varIDLabelName"),
              (QStringList{"p1 8,64 ADAMS, ANN M", "p1 8,89.4 ADAMS, ANN M", "p1 8,114.8 BAKER, ANN M",
                           "p1 8,140.2 BAKER, ANN M"}));
    EXPECT_EQ(texts("bcBarcode"), (QStringList{"B1", "B1", "B2", "B2"}));
    EXPECT_EQ(texts("lblIdCaption").first(), "MNI No:");
    EXPECT_EQ(texts("txtIdValue").first(), "MNIB1");
    EXPECT_EQ(texts("txtBookNo").first(), "B1");
    EXPECT_EQ(texts("imgPhoto"), (QStringList{"image 60x75", "image 60x75"})) << "BAKER has no photograph";
    EXPECT_EQ(placed("shpPhotoFrame").first(), "p1 6.1,68.3 ");
    const QString pdfDir = qEnvironmentVariable("TVX_ID_PDF_DIR");
    if (!pdfDir.isEmpty()) {
        EXPECT_TRUE(report::writePdf(d, QDir(pdfDir).filePath("labels.pdf")));
    }
    EXPECT_EQ(auditRows(kArmBandNote), 1);
    EXPECT_EQ(auditKeys(kArmBandNote), "//Tarvex") << "all inmates: no keys";
}

TEST_P(IdentificationPrintTest, LabelsBeyondTheColumnContinueAtTheTopOfTheNextColumn) {
    ui::ScriptedResponder boxes;
    answerLabelPrompts(boxes, "9", "3");
    // Choosing Selected One brings a confirmation that names the booking; All Inmates in the test
    // above brings none.
    boxes.expect("An arm band will be printed for Inmate [ B2:BAKER, ANN M ]\r\n Do you want to continue?", ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmMakeADecision", decide(true)); // Selected One
    ASSERT_NO_FATAL_FAILURE(selectInList("B2"));
    PrintMainMenuArmBands(context("SHEET"));
    driver.verify();
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    // 9.5 inches down the first column; the second label no longer fits above the bottom margin.
    EXPECT_EQ(placed("varIDLabelName"),
              (QStringList{"p1 8,241.8 BAKER, ANN M", "p1 77.9,13.2 BAKER, ANN M", "p1 77.9,38.6 BAKER, ANN M"}));
    EXPECT_EQ(auditKeys(kArmBandNote), "B2/MNIB2/Tarvex");
}

TEST_P(IdentificationPrintTest, TheSettingsChooseTheNumberAndTheBarcode) {
    struct Case {
        const char *ice, *pin, *barcode;
        QString caption, value, code;
    };
    // The first case has both flags on, the second only the phone PIN, the third neither, so the
    // cases walk down the order of choice: ICE number, phone PIN, then the MNI number. The barcode
    // field is set apart from these and need not match the number shown.
    const Case cases[] = {
        {"TRUE", "TRUE", "KORVID", "ICE No:", "ICE-1", "MNIB1"}, // the ICE flag wins
        {"FALSE", "TRUE", "INSNUMBER", "Phone PIN:", "PINB1", "ICE-1"},
        {"FALSE", "FALSE", "NOSUCHFIELD", "MNI No:", "MNIB1", "B1"}, // an unknown field: the booking number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.barcode);
        tvxtest::StoreSetting(*cfg, "Tarvex", "ShowICENumberOnWristBand", c.ice);
        tvxtest::StoreSetting(*cfg, "Tarvex", "ShowPhonePinOnWristBand", c.pin);
        tvxtest::StoreSetting(*cfg, "Tarvex", "ShowXFieldAsBarcodeOnWristBand", c.barcode);
        ui::ScriptedResponder boxes;
        answerLabelPrompts(boxes, "", "");
        boxes.expectContaining("B1:ADAMS", ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmMakeADecision", decide(true));
        ASSERT_NO_FATAL_FAILURE(selectInList("B1"));
        PrintMainMenuArmBands(context("SHEET"));
        driver.verify();
        boxes.verify();
        EXPECT_EQ(texts("lblIdCaption"), QStringList{c.caption});
        EXPECT_EQ(texts("txtIdValue"), QStringList{c.value});
        EXPECT_EQ(texts("bcBarcode"), QStringList{c.code});
    }
}

// On a label printer: one label across a Letter landscape page at the label printer's positions,
// the current booking's by default; the phone PIN is never the number there.
TEST_P(IdentificationPrintTest, LabelPrinterLabels) {
    // The phone PIN is switched on and the ICE number off, the pair that gives the PIN on sheet
    // labels; here the MNI number must still be printed.
    tvxtest::StoreSetting(*cfg, "Tarvex", "ShowICENumberOnWristBand", "FALSE");
    tvxtest::StoreSetting(*cfg, "Tarvex", "ShowPhonePinOnWristBand", "TRUE");
    tvxtest::StoreSetting(*cfg, "Tarvex", "ShowXFieldAsBarcodeOnWristBand", "KORVID");
    TdtmInmateIDLabelsForLabelPrinter labels;
    EXPECT_EQ(labels.ppTarvex->dataSet, module->dtsTarvex->dataSet()) << "the booking module's current booking";
    // Two bookings are loaded but the cursor stands on B2. The single label for B2 shows that
    // PrintReport takes the current row and does not walk through the set.
    db::DataSet *rows = module->qryGeneric;
    rows->close();
    rows->setSql(QStringLiteral("SELECT * FROM TARVEX WHERE BOOKNO IN ('B1', 'B2') ORDER BY BOOKNO"));
    rows->open();
    ASSERT_TRUE(rows->locate(QStringLiteral("BOOKNO"), QStringLiteral("B2")));
    labels.Bind(rows);
    labels.PrintReport();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs.back().pages.size(), 1u);
    EXPECT_GT(docs.back().pages[0].size.width(), docs.back().pages[0].size.height()) << "landscape";
    EXPECT_EQ(placed("varIDLabelName"), QStringList{"p1 31.3,13.5 BAKER, ANN M"});
    EXPECT_EQ(placed("lblIdCaption"), QStringList{"p1 48.2,16.4 MNI No:"});
    EXPECT_EQ(placed("txtIdValue").size(), 1);
    EXPECT_TRUE(placed("txtIdValue").value(0).endsWith(" MNIB2"));
    EXPECT_EQ(placed("txtBookNo").size(), 1);
    EXPECT_EQ(placed("txtBookDate"), QStringList{"p1 48.2,21.7 03/04/2026"});
    EXPECT_TRUE(texts("txtBookTime").isEmpty()) << "no time on a label printer's label";
    EXPECT_EQ(texts("bcBarcode"), QStringList{"MNIB2"});
    rows->close();
}

TEST_P(IdentificationPrintTest, RefusedPrintsPrintNothingAndWriteNoAuditRow) {
    // A one-label stock four inches high: nine used labels do not leave room.
    stock("BAND", "Wrist Band", 11, 1.5, 0.25, 0.1, 0.1, 0.1, 1, 0, false, "");
    // skip steers the dialogue: null means the print is refused before any prompt, an empty text
    // that the first prompt is cancelled, and a number that both prompts are answered.
    struct Case {
        const char *what, *item, *key, *skip;
        QString text;
    };
    const Case cases[] = {
        {"a removed stock", "GONE", "B1", nullptr,
         "The associated configuration was not found.  Please ensure the jail configuration has not been changed."},
        {"cancelled", "SHEET", "B1", "", "Printing process aborted by user."},
        {"skip beyond the page", "BAND", "B1", "9",
         "The number of labels to skip is invalid with this printer setup.  Either increase the height of the page "
         "or reduce the number of labels to skip."},
        {"an inmate of another facility", "SHEET", "B4", "0", "There are no inmates to print."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        if (c.skip && QString(c.what) == "cancelled") {
            boxes.expect(kSkipLabel, ui::Answer{ui::Cancel, {}});
        } else if (c.skip) {
            answerLabelPrompts(boxes, c.skip, "1");
            driver.then("frmMakeADecision", decide(true));
            // B4 is turned down for its facility before the confirmation, so no such box is
            // queued; the other case with a number still gets it.
            if (QString(c.key) != "B4") boxes.expectContaining("An arm band will be printed", ui::Yes);
        }
        boxes.expect(c.text);
        ASSERT_NO_FATAL_FAILURE(selectInList(c.key));
        PrintMainMenuArmBands(context(c.item));
        driver.verify();
        boxes.verify();
    }
    EXPECT_TRUE(docs.empty());
    EXPECT_EQ(auditRows(kArmBandNote), 0);
}

TEST_P(IdentificationPrintTest, TheRecordViewPrintsTheBookingItShows) {
    // The record view shows the released booking H1 of this facility.
    jail->execute("INSERT INTO TVXHISTO (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, FACICODE, NAMERELEAS) VALUES "
                  "('H1', 'MNIH1', 'KH1', 'HILL', 'HAL', 'MAIN', 1)");
    module->qryTvxHisto->setParam(QStringLiteral("BOOKNO"), QStringLiteral("H1"));
    module->qryTvxHisto->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("KH1"));
    module->qryTvxHisto->open();
    ASSERT_EQ(module->qryTvxHisto->recordCount(), 1);
    // These two members tell the record-view print which table holds the booking on screen;
    // pointed at the history query, it prints H1 rather than a current booking.
    module->xsJailTableInUse = module->qryTvxHisto;
    module->xsJailDataSourceInUse = module->dtsJailHistory;
    ui::ScriptedResponder boxes;
    // One skipped label puts the first at 1.5 inches or 38.1 mm, and the name at 38.6. The record
    // view already has its booking, so no decision window is queued.
    answerLabelPrompts(boxes, "1", "1");
    PrintRecordViewArmBand(context("SHEET"));
    boxes.verify();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(placed("varIDLabelName"), QStringList{"p1 8,38.6 HILL, HAL"});
    EXPECT_EQ(auditKeys("Inmate Reports, Identifications, Inmate Tag Arm"), "H1/MNIH1/TARVEX");
}

// Prints the two present inmates with both printer kinds and both templates. A card printer page
// is one card, 85.725 by 53.975 mm (3.375 by 2.125 inches) or the same upright, so two inmates
// take two pages; on a Letter page both cards fit on one.
TEST_P(IdentificationPrintTest, IdCardsOfEachVariantInTheChosenTemplate) {
    idTemplate("INMATE", "LANDSCAPE", 0x0000FF, 0.125);  // red, horizontal
    idTemplate("TRUSTY", "PORTRAIT", 0xFF0000, 0.125);   // blue, vertical
    struct Case {
        bool cardPrinter;
        int templateRow;
        double width, height; // the page
        size_t pages;         // two inmates
        const char *note;
    };
    const Case cases[] = {
        {true, 0, 85.725, 53.975, 2, "Jail Reports, Identification, ID Tags, Horizontal"},
        {false, 0, 279.4, 215.9, 1, "Jail Reports, Identification, ID Tags, Horizontal"},
        {true, 1, 53.975, 85.725, 2, "Jail Reports, Identification, ID Tags, Vertical"},
        {false, 1, 215.9, 279.4, 1, "Jail Reports, Identification, ID Tags, Vertical"},
    };
    const QString pdfDir = qEnvironmentVariable("TVX_ID_PDF_DIR");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Cleared each round so that one new document is expected; the audit rows are not cleared
        // and go on adding up.
        docs.clear();
        ui::ModalDriver driver;
        // The template is picked by a click in the middle of its row. Capturing the case by
        // reference works because the driver lives no longer than the round of the loop.
        driver.then("dlgInmateIDTemplates", [&c](ui::ModalWindow &w) {
            auto *grid = w.find<QTableView>("grdLookup");
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(c.templateRow, 0)).center());
            w.click("btnOK");
        });
        driver.then("frmMakeADecision", decide(true)); // All Inmates
        PrintMainMenuIDCards(c.cardPrinter, context(QString()));
        driver.verify();
        ASSERT_EQ(docs.size(), 1u);
        const report::Document &d = docs.back();
        ASSERT_EQ(d.pages.size(), c.pages);
        EXPECT_NEAR(d.pages[0].size.width(), c.width, 0.01);
        EXPECT_NEAR(d.pages[0].size.height(), c.height, 0.01);
        EXPECT_EQ(texts("lblTitle"), (QStringList(2, c.templateRow == 0 ? "INMATE" : "TRUSTY")));
        EXPECT_EQ(texts("txtBookNo"), (QStringList{"B1", "B2"}));
        EXPECT_EQ(texts("bcBookNo"), (QStringList{"B1", "B2"}));
        EXPECT_EQ(texts("bcIdValue"), (QStringList{"MNIB1", "MNIB2"}));
        EXPECT_EQ(texts("txtBookDate").first().left(11), "Book Date: ");
        // The title is white on the band of the template's colour; the first card sits at the
        // template's margins of an eighth of an inch.
        std::vector<QRectF> bands;
        for (const report::DrawItem &item : d.pages[0].items) {
            if (item.element == "lblTitle") {
                EXPECT_EQ(item.color, QColor(Qt::white));
            }
            if (item.element == "shpBackground") {
                EXPECT_EQ(item.brushColor, c.templateRow == 0 ? QColor(255, 0, 0) : QColor(0, 0, 255));
                bands.push_back(item.rect);
            }
        }
        ASSERT_FALSE(bands.empty());
        EXPECT_NEAR(bands.front().top(), 3.175, 0.01);
        EXPECT_NEAR(bands.front().left(), 3.175, 0.01);
        // Two successive cases share a note: n of 0 and 1 expect 1 and 2 horizontal rows, n of 2
        // and 3 expect 1 and 2 vertical ones.
        EXPECT_EQ(auditRows(c.note), n % 2 + 1) << "one row per print";
        if (!pdfDir.isEmpty()) {
            EXPECT_TRUE(report::writePdf(d, QDir(pdfDir).filePath(QStringLiteral("idcard%1.pdf").arg(n))));
        }
        ++n;
    }
}

TEST_P(IdentificationPrintTest, CardsOfOneBookingAndTheEmptyTexts) {
    TdtmInmateTagVertForIDCardPrinter vertical;
    TdtmInmateTagHorzForDeskjet horizontal;
    for (TdtmInmateTag *m : {static_cast<TdtmInmateTag *>(&vertical), static_cast<TdtmInmateTag *>(&horizontal)})
        m->xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    // The boxes are queued in the order of the two calls below. B4 is in EAST, and B1 is a current
    // booking that TVXHISTO does not hold.
    boxes.expect(ui::BoxIcon::Information, "There are no records.");
    boxes.expect(ui::BoxIcon::Information, "There are no inmates to print.");
    // A booking of another facility is not printed.
    EXPECT_FALSE(vertical.InmateTagVertical("TARVEX", "B4", "T", Qt::blue, 0.1, 0.1, 0.1, 0.1, false));
    EXPECT_FALSE(horizontal.InmateTagHorizontal("TVXHISTO", "B1", "T", Qt::blue, 0.1, 0.1, 0.1, 0.1, false));
    boxes.verify();
    EXPECT_TRUE(docs.empty());
    // One booking; the ICE setting puts the ICE number on the card and in its bar code.
    tvxtest::StoreSetting(*cfg, "Tarvex", "ShowICENumberOnIDCards", "TRUE");
    tvxtest::StoreSetting(*cfg, "Tarvex", "ShowPhonePinOnIDCards", "TRUE");
    // B3 is checked out, yet a booking asked for by its number is printed; the print for all
    // inmates leaves such bookings out.
    EXPECT_TRUE(vertical.InmateTagVertical("TARVEX", "B3", "T", Qt::blue, 0.1, 0.1, 0.1, 0.1, false));
    EXPECT_EQ(texts("txtBookNo"), QStringList{"B3"});
    EXPECT_EQ(texts("lblIdCaption"), QStringList{"ICE No:"});
    EXPECT_EQ(texts("txtIdValue"), QStringList{"ICE-3"});
    EXPECT_EQ(texts("bcIdValue"), QStringList{"ICE-3"});
    // A table name from anywhere else is refused.
    boxes.expectContaining("TARVEX or TVXHISTO");
    EXPECT_FALSE(vertical.InmateTagVertical("TARVEX; DROP TABLE X", "B3", "T", Qt::blue, 0, 0, 0, 0, false));
    boxes.verify();
}

// The card's signature: the booking's own signature image, else the inmate's signature last
// captured on a signed document of the booking (not an officer's); the short SIGNATURE text never.
TEST_P(IdentificationPrintTest, CardsPrintTheInmatesSignature) {
    // The width marks each signature: the device reports the size of an image, so 30, 40, 50, 60,
    // 70 and 80 tell the six pictures apart.
    auto ink = [](int width) { return picture(width, 10, Qt::black); };
    inmate("B5", "CARR", "MAIN", 0, "ICE-5");
    jail->execute("UPDATE TARVEX SET SIGNATURE3 = :S, SIGNATURE = 'A. ADAMS' WHERE BOOKNO = 'B1'", {{"S", ink(30)}});
    jail->execute("UPDATE TARVEX SET SIGNATURE = 'C. CARR' WHERE BOOKNO = 'B5'");
    // Signed documents: B1's (its own image wins), B2's older and newer ones, an officer's last.
    const struct {
        // A type of 1 is the inmate's signature and 2 an officer's. D3 appears twice, as one
        // document signed by both.
        const char *doc, *bookNo;
        QDate added;
        int type, width;
    } signatures[] = {{"D1", "B1", {2026, 1, 5}, 1, 50}, {"D2", "B2", {2026, 1, 1}, 1, 40},
                      {"D3", "B2", {2026, 2, 1}, 1, 60}, {"D3", "B2", {2026, 2, 1}, 2, 70},
                      {"D4", "B2", {2026, 3, 1}, 2, 80}};
    int n = 0;
    for (const auto &sg : signatures) {
        // D3 comes round twice; deleting first lets its document row be inserted again without a
        // second row of the same key, while its earlier signature row stays.
        jail->execute("DELETE FROM TvxAttachments WHERE UniqueKey = :D", {{"D", sg.doc}});
        jail->execute("INSERT INTO TvxAttachments (UniqueKey, AttachedToFKey, FileName, DateAdded) VALUES (:D, :B, "
                      "'Signed.pdf', :T)",
                      {{"D", sg.doc}, {"B", sg.bookNo}, {"T", QDateTime(sg.added, QTime(9, 0))}});
        jail->execute("INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey, Pos, SignatureType, "
                      "SIGNATUREIMAGE) VALUES (:K, :D, :P, :T, :I)",
                      {{"K", QStringLiteral("S%1").arg(++n)}, {"D", sg.doc}, {"P", n}, {"T", sg.type}, {"I", ink(sg.width)}});
    }
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical);
        docs.clear();
        TdtmInmateTagHorzForDeskjet horizontal;
        TdtmInmateTagVertForIDCardPrinter upright;
        horizontal.xsFacilityID = upright.xsFacilityID = "MAIN";
        // An empty booking number with a true last argument prints all present inmates of the
        // facility.
        ASSERT_TRUE(vertical ? upright.InmateTagVertical("TARVEX", "", "T", Qt::blue, 0.1, 0.1, 0.1, 0.1, true)
                             : horizontal.InmateTagHorizontal("TARVEX", "", "T", Qt::blue, 0.1, 0.1, 0.1, 0.1, true));
        EXPECT_EQ(texts("txtBookNo"), (QStringList{"B1", "B2", "B5"}));
        // Two images for three cards. B1 prints its own 30, not the 50 of its document. B2 prints
        // 60: that is newer than 40, and the 70 and 80 are an officer's. B5 has only a text and
        // prints no image.
        EXPECT_EQ(texts("imgSignature"), (QStringList{"image 30x10", "image 60x10"}));
        if (const QString dir = qEnvironmentVariable("TVX_ID_PDF_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(report::writePdf(docs.back(), QDir(dir).filePath(vertical ? "idcard-signed-v.pdf" : "idcard-signed-h.pdf")));
        }
    }
}

// A card count takes the selected booking from the key of the launch context, unlike an arm band
// print, which takes it from the main list; so no row of the list is selected here.
TEST_P(IdentificationPrintTest, CountCardsOfThePresentInmatesOrTheSelectedOne) {
    const QString note = QStringLiteral("Jail Reports, Identification, Card Count");
    {
        ui::ModalDriver driver;
        driver.then("frmMakeADecision", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.text("lblMessage"), "Do you want to print Card Count for All Active Inmates or Selected One?");
            w.click("btnFirst"); // All Inmates
        });
        PrintMainMenuCardCount(context(QString()));
        driver.verify();
    }
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B1", "B2"}));
    EXPECT_EQ(texts("txtCell"), (QStringList(2, "Cell not assigned.")));
    EXPECT_EQ(texts("txtUserName"), QStringList{tvxtest::kUser}); // the footer of its one page
    EXPECT_EQ(auditRows(note), 1);
    // The selected inmate of another facility: nothing to print, nothing audited.
    ui::ModalDriver driver;
    driver.then("frmMakeADecision", decide(false));
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "There are no inmates to print.");
    PrintMainMenuCardCount(context("B4"));
    driver.verify();
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);
    EXPECT_EQ(auditRows(note), 1);
}

// Runs each test above once per backend and puts the backend into the test name.
INSTANTIATE_TEST_SUITE_P(Backends, IdentificationPrintTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
