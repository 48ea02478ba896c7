// Signature records, signature boxes and the signing window, with the scripted pad, on both
// backends.
#include "InjectedFailure.h"
#include "LocalZone.h"
#include "SharedIniRows.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "capture/SignatureBinding.h"
#include "capture/SignaturePads.h"
#include "capture/dtmAttachments.h"
#include "capture/dtmSignatures.h"
#include "capture/fraSignatureTopaz1By5.h"
#include "capture/frmSignatureCapture.h"
#include "capture/frmSignatureReporting.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "reports/KvxReportModule.h"
#include "reports/SignedPrint.h"
#include "reports/dmUserDefForms.h"
#include "reports/faReportPreviewer.h"
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a jail and a configuration database, the signature module, scripted pads and two
// configured reports. A test opens the signing window through the report calls, signs with the
// pads from inside it, and then checks the rows and files left behind.
class SignaturesTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        // The module is a global that the code under test reaches by name, so the fixture creates
        // it before any report is touched and deletes it in TearDown.
        dtmSignatures = new TdtmSignatures;
        dtmSignatures->SetConnection(jail.get());
        dtmSignatures->SetAttachmentTableName("TvxAttachments");
        dtmSignatures->SetSignatureTableName("AttachmentSignatures");
        // Replaces the pads for the whole process and keeps the earlier factory for TearDown. The
        // port number is ignored; each pad is also kept in the fixture's list.
        previousFactory = SetSignaturePadFactory([this](int) {
            // The flag is read when a pad is made, so a test has to change it before the window
            // opens.
            auto pad = std::make_shared<capture::ScriptedSignaturePad>(padsConnected);
            pads.push_back(pad);
            return pad;
        });
        // Sends the signed files to the test's own folder, which the tests then expect to find
        // empty.
        TfrmSignatureReporting::SetTemporaryFolderForTests(tmp.path());
        // Report "40": a face sheet signed by the inmate (1), the officer (2) and a witness (4),
        // whose third box is not captured.
        addReport("40", "Face Sheet", true);
        addBox("40", 1, "Inmate", 1);
        addBox("40", 2, "Booking Officer", 2);
        addBox("40", 3, "Witness", 4);
        // Position 4 is configured but not captured, so it gets no box in the window; it is listed
        // only while non-captured signatures are shown.
        addBox("40", 4, "Supervisor", 3, false);
        addReport("41", "Issued Property", false);
        addBox("41", 1, "Inmate", 1);
    }
    void TearDown() override {
        TfrmSignatureReporting::SetTemporaryFolderForTests(QString());
        // The factory refers to this fixture and must be gone before the fixture is.
        SetSignaturePadFactory(previousFactory);
        // Clears the global before deleting, and comes before the connection is closed, because
        // the module was given that connection.
        delete std::exchange(dtmSignatures, nullptr);
        jail.reset();
        cfg.reset();
        SiteFixture::TearDown();
    }
    void addReport(const QString &key, const QString &name, bool used) {
        cfg->execute("INSERT INTO CfgSignatureReports (UniqueKey, ReportName, ExportType, ReportDesigner, Used) "
                     "VALUES (:K, :N, 0, 'R', :U)",
                     {{"K", key}, {"N", name}, {"U", used ? 1 : 0}});
    }
    // The row's key is built from report and position, "40-1" for the first box, so a position can
    // be added once per report. The type tells who signs; the position orders the boxes.
    void addBox(const QString &report, int pos, const QString &caption, int type, bool capture = true) {
        cfg->execute("INSERT INTO CfgSignatureFields (UniqueKey, ReportTypeFKey, Pos, Caption, DeviceType, "
                     "SignatureField, BindingField, SignatureType, ComPort, Capture) VALUES (:K, :R, :P, :C, 0, "
                     "'SignatureImage', 'BindingInfo', :T, 1, :X)",
                     {{"K", report + "-" + QString::number(pos)}, {"R", report}, {"P", pos}, {"C", caption},
                      {"T", type}, {"X", capture ? 1 : 0}});
    }
    // The table name goes into the statement as text, so pass a literal table name and not a value
    // from outside.
    int count(const char *table) {
        return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    // Walks the module's own dataset and leaves it at its end; whoever reads it next has to start
    // with first().
    QStringList boxCaptions() {
        QStringList l;
        TKvxMSQuery *f = dtmSignatures->qrySignatureFields;
        for (f->first(); !f->eof(); f->next())
            l << f->fieldByName("Caption")->asString();
        return l;
    }

    std::unique_ptr<db::Connection> jail, cfg;
    QTemporaryDir tmp;
    bool padsConnected = true;
    std::vector<std::shared_ptr<capture::ScriptedSignaturePad>> pads;
    TSignaturePadFactory previousFactory;
};

// Works through the module alone, without a window: ReportsUsed answers for one report and also
// loads its boxes, which boxCaptions then lists in order of position.
TEST_P(SignaturesTest, ConfigurationDecidesWhichReportsAreSignedAndByWhom) {
    EXPECT_FALSE(dtmSignatures->ReportsUsed("7")) << "no row: the report prints directly";
    EXPECT_TRUE(boxCaptions().isEmpty());
    EXPECT_FALSE(dtmSignatures->ReportsUsed("41")) << "configured but not used";
    ASSERT_TRUE(dtmSignatures->ReportsUsed("40"));
    EXPECT_EQ(boxCaptions(), (QStringList{"Inmate", "Booking Officer", "Witness"}));
    // Takes effect at once: the list is read again without another call of ReportsUsed.
    dtmSignatures->SetShowNonCapturedSignatures(true);
    EXPECT_EQ(boxCaptions(), (QStringList{"Inmate", "Booking Officer", "Witness", "Supervisor"}));
    dtmSignatures->SetShowNonCapturedSignatures(false);
    // Witness signatures switched off.
    dtmSignatures->SetExcludeSignatureTypes("4");
    // Type 4 is the witness, who sits at position 3; exclusion goes by type, not by position.
    ASSERT_TRUE(dtmSignatures->ReportsUsed("40"));
    EXPECT_EQ(boxCaptions(), (QStringList{"Inmate", "Booking Officer"}));
    // A key that tries to be SQL is only a value.
    EXPECT_FALSE(dtmSignatures->ReportsUsed("40' OR '1' = '1"));
    // Only numbers are signature types and only the program's tables are taken.
    EXPECT_THROW(dtmSignatures->SetExcludeSignatureTypes("4) OR (1=1"), db::Error);
    EXPECT_THROW(dtmSignatures->SetSignatureTableName("SharedIni"), db::Error);
}

TEST(SignatureBinding, VerifiesTheSignedFileAndNothingElse) {
    // Two keys of the same length, so that a failed check with the second one is due to the key's
    // value and not its size.
    const QByteArray key = capture::NewBindingKey(), otherKey = capture::NewBindingKey();
    ASSERT_EQ(key.size(), capture::kBindingKeyBytes);
    const capture::SignatureStrokes strokes{QPolygon({QPoint(1, 2), QPoint(30, 40), QPoint(500, 60)}),
                                            QPolygon({QPoint(7, 8)})};
    const QByteArray file = "%PDF-1.4 signed content";
    const QString text = capture::BindingText(key, file, strokes);
    ASSERT_TRUE(text.startsWith("TVXSB1:"));
    capture::SignatureStrokes back;
    // A successful check also hands back the strokes, so the text carries the signature itself as
    // well as its tie to the file.
    EXPECT_TRUE(capture::VerifyBinding(key, text, file, &back));
    EXPECT_EQ(back, strokes);
    QByteArray changed = file;
    // Replaces the "i" of "signed" and leaves the length alone, so the length cannot give the
    // change away; the longer file is tried separately.
    changed[10] = 'X';
    EXPECT_FALSE(capture::VerifyBinding(key, text, changed)) << "a changed file";
    EXPECT_FALSE(capture::VerifyBinding(key, text, file + ' ')) << "a longer file";
    EXPECT_FALSE(capture::VerifyBinding(otherKey, text, file)) << "another site's key";
    const QString otherStrokes = capture::BindingText(key, file, {QPolygon({QPoint(1, 2)})});
    // The text has three parts split by colons, and the second carries the strokes. Taking that
    // part from another text made with the same key and file must fail, so the strokes are bound
    // along with the file.
    QStringList mixed = text.split(':');
    mixed[1] = otherStrokes.split(':')[1];
    EXPECT_FALSE(capture::VerifyBinding(key, mixed.join(':'), file)) << "strokes of another signature";
    EXPECT_FALSE(capture::VerifyBinding(key, "TVXSB1:??:??", file));
    // Five bytes are fewer than a binding key has. The caller gets an empty text, not an error,
    // and has to check for it.
    EXPECT_TRUE(capture::BindingText(QByteArray(5, 'k'), file, strokes).isEmpty()) << "a short key binds nothing";
}

// "Get Signature..." of the Attachments tab: Capture and Verify stay greyed, and the window says why
// and where signatures are taken.
TEST(SignatureCaptureWindow, SaysWhyCaptureAndVerifyAreGreyed) {
    ui::ModalDriver driver;
    driver.then("frmSignatureCapture", [](ui::ModalWindow &w) {
        for (const char *name : {"btnCapture", "btnVerify"}) {
            const QPushButton *button = w.find<QPushButton>(name);
            EXPECT_FALSE(button->isEnabled()) << name;
            EXPECT_TRUE(button->toolTip().contains("taken when a report that needs them is printed")) << name;
        }
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "N / A");
        EXPECT_TRUE(
            w.find<QPlainTextEdit>("memSignature")->toPlainText().contains("Signature Reports window"));
        w.click("btnClose");
    });
    // The call returns once the step has pressed Close, and closing counts as a rejection.
    EXPECT_EQ(ViewSignatureCapture(), QDialog::Rejected);
    driver.verify();
}

TEST(SignatureBox, AcceptsOnlyASignatureOfMoreThanTwentyPoints) {
    ui::ScriptedResponder boxes;
    // The pad is shared between the box and the test: the test draws on the same object that the
    // box reads its points from.
    auto pad = std::make_shared<capture::ScriptedSignaturePad>();
    TfraSignatureTopaz1By5 box(nullptr, 1, pad);
    box.SetCaptureLabelCaption("Inmate");
    EXPECT_EQ(box.SignatureStatus(), mtNotAccepted);
    EXPECT_TRUE(box.SignaturePadActive());
    EXPECT_FALSE(box.pbAccept->isEnabled());
    // The box moves from not accepted to editing here, and the pad's points are drawn after that.
    box.pbEditing->click();
    EXPECT_EQ(box.SignatureStatus(), mtEditing);
    pad->sign(20);
    boxes.expect("Please enter a signature to accept.");
    box.pbAccept->click();
    EXPECT_EQ(box.SignatureStatus(), mtEditing) << "20 points are no signature";
    EXPECT_TRUE(box.GetSignatureBMPStream().isEmpty());
    // Adds to the stroke data already there: 20 + 1 = 21 points, the first number that is more
    // than 20. The refused accept has therefore kept the earlier points.
    pad->sign(1);
    box.pbAccept->click();
    EXPECT_EQ(box.SignatureStatus(), mtAccepted);
    const QImage img = QImage::fromData(box.GetSignatureBMPStream(), "BMP");
    EXPECT_EQ(img.size(), QSize(422, 74));
    // The signature fills the image: ink in its left and its right quarter.
    auto inkIn = [&img](int x0, int x1) {
        // Counts dark pixels, those with a lightness below 128, in the columns from x0 up to but
        // not including x1.
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < img.height(); ++y)
                n += img.pixelColor(x, y).lightness() < 128;
        return n;
    };
    // The image is 422 wide, so a quarter is about 105 columns: 0 to 104 on the left and 316 to
    // 421 on the right. A signature drawn small in a corner or in the middle would fail one of the
    // two.
    EXPECT_GT(inkIn(0, 105), 20);
    EXPECT_GT(inkIn(316, 422), 20);
    EXPECT_TRUE(pad->log().contains("prompts")) << "the pad's display asks to sign";
    // Clearing drops the stored image along with the status, so an accepted signature cannot
    // linger behind a cleared box.
    box.pbClear->click();
    EXPECT_EQ(box.SignatureStatus(), mtNotAccepted);
    EXPECT_TRUE(box.GetSignatureBMPStream().isEmpty());
    boxes.verify();
}

TEST(SignatureBox, LeavingABoxBeingSignedEndsItsSigning) {
    ui::ScriptedResponder boxes;
    auto pad = std::make_shared<capture::ScriptedSignaturePad>();
    TfraSignatureTopaz1By5 box(nullptr, 1, pad);
    box.SetCaptureLabelCaption("Booking Officer");
    // Nothing signed: cleared without a question.
    box.pbEditing->click();
    // Five points are too few for a signature, so leaving the box clears it and no question is
    // scripted.
    pad->sign(5);
    box.SetFrameSelected(false);
    EXPECT_EQ(box.SignatureStatus(), mtNotAccepted);
    // Signed: the signer is asked.
    for (int answer : {ui::No, ui::Yes}) {
        box.pbEditing->click();
        pad->sign(40);
        // The question names the box by its caption. No clears the signature and Yes accepts it,
        // and either way the box stops being edited.
        boxes.expect("Do you want to accept the Booking Officer signature?", answer);
        box.SetFrameSelected(false);
        EXPECT_EQ(box.SignatureStatus(), answer == ui::Yes ? mtAccepted : mtNotAccepted);
    }
    boxes.verify();
    // A pad that never answered: the box can never be accepted.
    auto absent = std::make_shared<capture::ScriptedSignaturePad>(false);
    TfraSignatureTopaz1By5 dead(nullptr, 2, absent);
    EXPECT_FALSE(dead.SignaturePadActive());
    dead.pbEditing->click();
    // The pad was never connected, so these 50 points are not counted and accepting ends in the
    // same message as an empty box.
    absent->sign(50);
    EXPECT_EQ(absent->numberOfTabletPoints(), 0);
    boxes.expect("Please enter a signature to accept.");
    dead.pbAccept->click();
    EXPECT_NE(dead.SignatureStatus(), mtAccepted);
    boxes.verify();
}

// The report signed: its name, and the positions of the inmate's signatures from the signature
// dataset handed to it.
struct SignedReport {
    // A small report whose summary holds a sub-report with one line per inmate signature. The
    // dataset is registered with the signature module, which fills it when a document is signed,
    // so the report itself needs no change between the unsigned and the signed print.
    explicit SignedReport() : inmate(), pp("Inmate", &inmate) {
        dtmSignatures->AddSignatureDataSets({{&inmate, stInmate}});
        // Opened without a document key, so there are no rows yet and the sub-report prints
        // nothing.
        inmate.open();
        r.name = "rptFaceSheet";
        r.titleBand.height = 10;
        r.titleBand.addLabel("lblTitle", {0, 0, 100, 8}, "Face Sheet");
        r.summary.height = 30;
        auto *sub = r.addSubReport(r.summary, "subInmate", {0, 0, 100, 25});
        sub->pipeline = &pp;
        sub->detail.height = 22;
        sub->detail.addField("txtPos", {0, 0, 10, 5}, "Pos");
        auto *img = sub->detail.add(report::ElementKind::Image, "imgSignature", {10, 0, 80, 20});
        img->field = "SIGNATUREIMAGE";
    }
    // Generates the report anew on each call, so the result shows what the dataset holds at that
    // moment.
    QStringList printedPositions() {
        QStringList l;
        for (const auto &e : report::textEntries(report::generate(r)))
            if (e.element == "txtPos") l << e.text;
        return l;
    }
    // Has to stand before the pipeline, which is given its address, and both before the report
    // that draws from them.
    db::DataSet inmate;
    report::Pipeline pp;
    report::Report r;
};

// Signs every box of the window on top with the scripted pads.
void signAll(ui::ModalWindow &w, int from = 0) {
    // Meant to be called from inside a driver's step, while the window is open.
    auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
    ASSERT_NE(form, nullptr);
    for (int i = from; i < form->Boxes.size(); ++i) {
        auto *box = static_cast<TfraSignatureTopaz1By5 *>(form->Boxes[i]);
        box->pbEditing->click();
        // Each box gets its own number of points: 30, 31 and 32 for three boxes. All are above the
        // 20 that are refused, and the differing counts let a test tell whose strokes landed in
        // which row.
        static_cast<capture::ScriptedSignaturePad *>(box->Pad())->sign(30 + i);
        box->pbAccept->click();
    }
}

// Covers the whole path: sign three boxes, save, look at the report while the window is still
// open, close it, and then compare document, signature rows and temporary folder.
TEST_P(SignaturesTest, SigningStoresOneAttachmentWithARowPerBoxBoundToTheFile) {
    dtmSignatures->SetAttachedToFKey("B7");
    SignedReport rpt;
    EXPECT_TRUE(rpt.printedPositions().isEmpty()) << "no signatures before they are stored";
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QString title;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        title = w.title();
        EXPECT_TRUE(w.find<QPushButton>("pbSave")->isVisible());
        EXPECT_EQ(w.find<QPushButton>("pbCancel")->text(), "&Cancel");
        EXPECT_TRUE(w.find<QPushButton>("pbNext")->isVisible()) << "three boxes";
        signAll(w);
        // Answered with No so that the window stays open and the step can look at its state after
        // the save.
        boxes.expect("The file has been successfully created and saved as an attachment.  Do you want to close "
                     "this form?",
                     ui::No);
        w.click("pbSave");
        // Left open: the report now prints the inmate's signature from the stored rows.
        EXPECT_EQ(rpt.printedPositions(), QStringList{"1"});
        EXPECT_FALSE(w.find<QPushButton>("pbSave")->isVisible()) << "a second save is impossible";
        EXPECT_EQ(w.find<QPushButton>("pbCancel")->text(), "&Close");
        // Saved already, so the same button now closes the window instead of giving up the
        // signing.
        w.click("pbCancel");
    });
    // Moved back one second because the stamp in the file name has no fractions and could
    // otherwise read as earlier than the start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The result is 2 here, after a save, as it is when the window is cancelled with nothing
    // stored; the tables tell the two apart, not the return value.
    EXPECT_EQ(CreateRBSignatureReport("Jail Signature Reports", "40", rpt.r), 2);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(title, "Jail Signature Reports");

    const auto docs = jail->rows("SELECT UniqueKey, FileName, AttachedToFKey FROM TvxAttachments");
    ASSERT_EQ(docs.size(), 1);
    const QString docKey = docs[0][0].toString();
    const QString fileName = docs[0][1].toString();
    EXPECT_EQ(docs[0][2].toString(), "B7");
    // Twelve digits are a two-digit year, month, day, hour, minute and second; "20" is put in
    // front below to get the four-digit year that the format expects.
    const QRegularExpression name("^Face Sheet Signed (\\d{12})\\.pdf$");
    const auto m = name.match(fileName);
    ASSERT_TRUE(m.hasMatch()) << fileName.toStdString();
    const QDateTime stamped = QDateTime::fromString("20" + m.captured(1), "yyyyMMddhhmmss");
    EXPECT_TRUE(tvxtest::readingWithin(stamped, before, QDateTime::currentDateTime()))
        << stamped.toString().toStdString();

    TdtmAttachments store;
    store.SetConnection(jail.get());
    store.SetTableName("TvxAttachments");
    // The bytes as stored, not the temporary file: the binding has to hold for what is read back
    // from the database.
    const QByteArray pdf = store.ReadAttachment(docKey);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const QByteArray key = SiteSignatureBindingKey();
    const auto rows = jail->rows("SELECT Pos, SignatureType, SIGNATUREIMAGE, BINDINGINFO FROM AttachmentSignatures "
                                 "WHERE AttachmentFKey = :K ORDER BY Pos",
                                 {{"K", docKey}});
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i][0].toInt(), i + 1);
        // Types 1, 2 and 4: type 3 belongs to the supervisor's box, which is not captured and so
        // leaves no row.
        EXPECT_EQ(rows[i][1].toInt(), (QList<int>{1, 2, 4})[i]);
        EXPECT_EQ(QImage::fromData(rows[i][2].toByteArray(), "BMP").size(), QSize(422, 74));
        capture::SignatureStrokes strokes;
        EXPECT_TRUE(capture::VerifyBinding(key, rows[i][3].toString(), pdf, &strokes)) << "box " << i + 1;
        // One stroke with the number of points signAll gave that box, which shows that no row got
        // its neighbour's signature.
        EXPECT_EQ(strokes.value(0).size(), 30 + i);
        EXPECT_FALSE(capture::VerifyBinding(key, rows[i][3].toString(), pdf + "x"));
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "the signed file's temporary copy is gone";
    // The window's caller empties the signatures again.
    EXPECT_TRUE(rpt.printedPositions().isEmpty());
}

// Signing on the screen as a signer does: the box does not move when Edit is pressed, one stroke
// drawn with the few pointer positions a quick mouse or pen gives is a signature, and the preview
// shows the zoom it is drawn at, fitted to the room the window leaves it.
TEST_P(SignaturesTest, SigningOnTheScreenStaysWhereTheSignerWrites) {
    // Takes the place of the scripted factory for this test. TearDown still restores the one saved
    // in SetUp, so nothing has to be undone here.
    SetSignaturePadFactory([](int) { return std::make_shared<capture::OnScreenSignaturePad>(); });
    dtmSignatures->SetAttachedToFKey("B7");
    SignedReport rpt;
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->Boxes.size(), 3);
        for (TfraSignatureBase *b : form->Boxes) {
            auto *box = static_cast<TfraSignatureTopaz1By5 *>(b);
            capture::SigningArea *area = box->SignatureComponent;
            // Measured against the form and not the parent widget, so a move of any container in
            // between would show as well. Events are processed after the click to let a new layout
            // take effect before the second measurement.
            const QPoint before = area->mapTo(form, QPoint());
            QTest::mouseClick(box->pbEditing, Qt::LeftButton);
            QCoreApplication::processEvents();
            const QPoint after = area->mapTo(form, QPoint());
            EXPECT_EQ(after.x(), before.x()) << box->CaptureLabelCaption().toStdString();
            EXPECT_EQ(after.y(), before.y()) << box->CaptureLabelCaption().toStdString();
            const int y = area->height() / 2;
            // Press, three moves and release give five positions over 280 pixels. The box must
            // accept them, although it refuses the scripted pad at 20 points.
            QTest::mousePress(area, Qt::LeftButton, {}, QPoint(20, y));
            for (const QPoint &p : {QPoint(90, y - 15), QPoint(170, y + 10), QPoint(240, y - 5)})
                QTest::mouseMove(area, p);
            QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(300, y));
            QTest::mouseClick(box->pbAccept, Qt::LeftButton);
            EXPECT_EQ(box->SignatureStatus(), mtAccepted) << box->CaptureLabelCaption().toStdString();
        }
        auto *preview = w.find<TfraReportPreviewer>("fraReportPreviewer");
        const report::PageViewer *page = preview->ppViewer1();
        // The first round measures the window as it opened and the second after taking 120 pixels
        // off its height; the zoom shown has to follow the page each time.
        for (int smaller : {0, 120}) {
            form->resize(form->width(), form->height() - smaller);
            QCoreApplication::processEvents();
            EXPECT_EQ(preview->edtZoom->text(), QString::number(page->calculatedZoom()));
            EXPECT_LE(page->height(), page->parentWidget()->height()) << "the whole page fits";
        }
        w.click("pbCancel");
    });
    CreateRBSignatureReport("Jail Signature Reports", "40", rpt.r);
    driver.verify();
    boxes.verify();
}

TEST_P(SignaturesTest, NothingIsStoredUnlessEveryBoxIsAcceptedAndTheSaveCompletes) {
    dtmSignatures->SetAttachedToFKey("B7");
    SignedReport rpt;
    // Adds both tables, so 0 proves that neither a document nor a signature row is left.
    auto stored = [&] { return count("TvxAttachments") + count("AttachmentSignatures"); };
    {
        // The second box refused: Save names it and stores nothing; then cancel.
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
            auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
            signAll(w);
            // Takes back the second of three accepted boxes, so Save must find a gap in the middle
            // and not just at the first box.
            form->Boxes[1]->pbClear->click();
            boxes.expect("The Booking Officer signature must be accepted to continue.");
            w.click("pbSave");
            // The window leads the signer to the box it complained about.
            EXPECT_TRUE(form->Boxes[1]->HasFocus());
            EXPECT_TRUE(w.find<QPushButton>("pbSave")->isEnabled()) << "Save can be pressed again";
            EXPECT_EQ(stored(), 0);
            w.click("pbCancel");
        });
        EXPECT_EQ(CreateRBSignatureReport("Jail Signature Reports", "40", rpt.r), 2);
        driver.verify();
        boxes.verify();
        EXPECT_EQ(stored(), 0);
    }
    {
        // A failure after the document and its signature rows were written leaves nothing.
        tvxtest::InjectedFailure failure(*jail, "AttachmentSignatures", "UPDATE");
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
            signAll(w);
            boxes.expectContaining("injected failure");
            w.click("pbSave");
            // Checked while the window is still open: the rows written before the failure must
            // already be gone, not merely removed when the window closes.
            EXPECT_EQ(stored(), 0);
            // A failed save does not count as done, so Save remains on offer, unlike after a
            // successful one.
            EXPECT_TRUE(w.find<QPushButton>("pbSave")->isVisible());
            w.click("pbCancel");
        });
        CreateRBSignatureReport("Jail Signature Reports", "40", rpt.r);
        driver.verify();
        boxes.verify();
    }
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(rpt.printedPositions().isEmpty());
    // The failed save must clean up its temporary file as well as its rows.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_P(SignaturesTest, WithoutAConnectedPadTheWindowIsAPreview) {
    padsConnected = false;
    SignedReport rpt;
    // Two ways to end up with nothing to sign. The first round has boxes but no connected pad; the
    // second has pads, but the caller leaves out positions 1 to 3, which are all the captured
    // boxes of report 40.
    for (const QList<int> &excluded : {QList<int>{}, QList<int>{1, 2, 3}}) {
        ui::ModalDriver driver;
        driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
            EXPECT_FALSE(w.find<QPushButton>("pbSave")->isVisible());
            EXPECT_EQ(w.find<QPushButton>("pbCancel")->text(), "&Close");
            w.click("pbCancel");
        });
        CreateRBSignatureReport("Jail Signature Reports", "40", rpt.r, excluded);
        driver.verify();
        padsConnected = true; // the second round: every box left out by the caller
    }
    EXPECT_EQ(count("TvxAttachments"), 0);
}

// Report modules register their signature slots side by side: each sees the rows of its own kind
// of signer while a document is signed, none otherwise, and a module's slots leave with it.
TEST_P(SignaturesTest, EachReportModuleKeepsItsOwnSignatureSlots) {
    // Installs the slot registrar and the report runner, which hold for the process; both are
    // taken out again at the end of the test.
    ConnectSignedPrints();
    // Makes a black picture whose width identifies its row: 10 pixels per position, so position 3
    // is 30 wide. The tests below tell the images apart by that width.
    auto ink = [](int width) {
        QImage img(width, 10, QImage::Format_RGB32);
        img.fill(Qt::black);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return png;
    };
    // DOC1: the inmate at positions 1 and 3, the officer at 2; DOC2 (another document): an officer.
    for (const auto &[key, doc, pos, type] :
         {std::tuple{"S1", "DOC1", 1, 1}, {"S2", "DOC1", 2, 2}, {"S3", "DOC1", 3, 1}, {"S4", "DOC2", 1, 2}})
        jail->execute("INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey, Pos, SignatureType, "
                      "SIGNATUREIMAGE) VALUES (:K, :D, :P, :T, :IMG)",
                      {{"K", key}, {"D", doc}, {"P", pos}, {"T", type}, {"IMG", ink(10 * pos)}});
    auto positions = [](db::DataSet *d) {
        QList<int> l;
        // A closed slot and an open one without rows both come back empty; where the difference
        // matters, isActive() is checked directly.
        if (!d->isActive()) return l;
        for (d->first(); !d->eof(); d->next())
            l << int(d->fieldByName("Pos")->asInteger());
        return l;
    };
    auto width = [](const QByteArray &bytes) { return QImage::fromData(bytes).width(); };
    // Held by pointer because the test frees this module halfway through to see its slots go; the
    // second one stays until the end.
    auto first = std::make_unique<QObject>();
    QObject second;
    const QList<db::DataSet *> a = AddSignatureSlots(first.get(), {{"dsInmateSig", 1}, {"dsOfficerSig", 2}});
    const QList<db::DataSet *> b = AddSignatureSlots(&second, {{"dsInmateSig", 1}});
    // Two slots from the first module and one from the second. Both use the name dsInmateSig, and
    // the shared name must not make them one.
    ASSERT_EQ(dtmSignatures->SignatureDataSets().size(), 3) << "the second module keeps the first one's slots";
    for (db::DataSet *d : a + b)
        EXPECT_FALSE(d->isActive()) << "no document is being signed";

    dtmSignatures->SetAttachmentUniqueKey("DOC1");
    // Setting the key chooses the document; the refresh is what loads the rows into the slots.
    dtmSignatures->RefreshSignatureDataSets();
    // Both modules' inmate slots show positions 1 and 3 of DOC1, and the officer's slot shows 2.
    // S4 has the officer's type but belongs to DOC2, so it must not appear.
    EXPECT_EQ(positions(a[0]), (QList<int>{1, 3}));
    EXPECT_EQ(positions(a[1]), QList<int>{2});
    EXPECT_EQ(positions(b[0]), (QList<int>{1, 3}));
    EXPECT_EQ(width(SignatureImageAt(*a[0])), 10) << "the first row";
    // A position means the box's number on the document, not the row's place in the slot: position
    // 3 is this slot's second row.
    EXPECT_EQ(width(SignatureImageAt(*a[0], 3)), 30);
    EXPECT_TRUE(SignatureImageAt(*a[0], 2).isEmpty()) << "position 2 is the officer's";
    EXPECT_EQ(width(SignatureImageAt(*a[1], 2)), 20);

    first.reset();
    ASSERT_EQ(dtmSignatures->SignatureDataSets().size(), 1) << "a freed module's slots leave";
    dtmSignatures->RefreshSignatureDataSets();
    EXPECT_EQ(positions(b[0]), (QList<int>{1, 3}));
    // Given again with another kind: the same slot, now of officers.
    ASSERT_TRUE(dtmSignatures->AddSignatureDataSets({{b[0], 2}}));
    EXPECT_EQ(dtmSignatures->SignatureDataSets().size(), 1);
    // The slot already shows the officer's row of DOC1 without another refresh, since the document
    // is still the current one.
    EXPECT_EQ(positions(b[0]), QList<int>{2});

    dtmSignatures->ClearSignatures();
    EXPECT_FALSE(b[0]->isActive());
    EXPECT_TRUE(SignatureImageAt(*b[0]).isEmpty());
    // Takes out the hooks installed at the start, so that the next test begins without them.
    SetSignatureSlotRegistrar({});
    SetSignatureReportRunner({});
}

// The signature lines of a printout show each box's signature once the document is signed: in the
// signed output (and in the window after the save), never in the plain print.
TEST_P(SignaturesTest, TheSignedOutputPrintsEachSignatureOverItsLine) {
    ConnectSignedPrints();
    dtmSignatures->SetAttachedToFKey("B7");
    QObject module;
    // The result follows the order of the request: witness, inmate, officer. The call that lays
    // out the lines below depends on that order.
    const QList<db::DataSet *> sigs =
        AddSignatureSlots(&module, {{"dsWitnessSignature", 4}, {"dsInmateSig", 1}, {"dsOfficerSig", 2}});
    report::Report r;
    r.name = "rptSigned";
    r.titleBand.height = 10;
    r.titleBand.addLabel("lblTitle", {0, 0, 100, 8}, "Signed");
    r.summary.height = 30;
    ReportLayout::SignatureLines(r.summary, 22, sigs[0], sigs[1], sigs[2]);
    // Lists the picture elements with their size, such as "imgOfficerSignature image 422x74", and
    // sorts them so that the comparison does not depend on where they stand on the page.
    auto images = [](const report::Document &d) {
        QStringList l;
        for (const auto &e : report::textEntries(d))
            if (e.element.startsWith("img")) l << e.element + " " + e.text;
        l.sort();
        return l;
    };
    EXPECT_TRUE(images(report::generate(r)).isEmpty());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QStringList signedImages, beforeSave;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
        // Taken before anyone signs, to show that the window's own rendering starts with bare
        // lines.
        beforeSave = images(form->RenderedReport());
        signAll(w);
        boxes.expect("The file has been successfully created and saved as an attachment.  Do you want to close "
                     "this form?",
                     ui::Yes);
        w.click("pbSave");
        // The step still holds the form after the save, so its last rendering can be read although
        // Yes closes the window.
        signedImages = images(form->RenderedReport());
    });
    CreateRBSignatureReport("Jail Signature Reports", "40", r);
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(beforeSave.isEmpty());
    EXPECT_EQ(signedImages, (QStringList{"imgInmateSignature image 422x74", "imgOfficerSignature image 422x74",
                                         "imgWitnessSignature image 422x74"}));
    EXPECT_TRUE(images(report::generate(r)).isEmpty()) << "the window's caller empties the signatures";
    SetSignatureSlotRegistrar({});
    SetSignatureReportRunner({});
}

// Runs each test of the fixture once per backend, with the backend in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, SignaturesTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

// A site-defined form's report run by the outside report library (the stand-in of the build),
// printed for booking B100 through the form store with the signing runner of start-up.
class ReportLibrarySigningTest : public SignaturesTest {
protected:
    // Builds on the base fixture: puts the report library in place, writes a report file and
    // configures report 9 for it, then sets up the booking, the form store and the runner that
    // leads a form's print into the signing window.
    void SetUp() override {
        SignaturesTest::SetUp();
        // QFile::copy does not overwrite, so a library left by an earlier run has to go first or
        // the copy fails.
        QFile::remove(GetLibPath() + "libCrystal.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TVX_INDEXLIB_DIR "/libCrystal.so"), GetLibPath() + "libCrystal.so"));
        // The file lies beside the program, so the process number in its name keeps test processes
        // running at the same time from overwriting each other's report.
        reportFile = QStringLiteral("signform-%1.rpt").arg(QCoreApplication::applicationPid());
        writeReport("Description: Intake Interview\nInterview of {BookNo}\n{Signatures:DocKey}\nEnd of interview\n");
        // Report "9": the site's forms, through the outside library, signed by the inmate and the
        // officer; its sub-report "DocKey" receives the signed document's key.
        addReport("9", "Intake Interview", true);
        cfg->execute("UPDATE CfgSignatureReports SET ReportDesigner = 'C', SubReportParamNames = 'DocKey' WHERE "
                     "UniqueKey = '9'");
        addBox("9", 1, "Inmate", 1);
        addBox("9", 2, "Booking Officer", 2);
        setCapture(true);
        tarvex = std::make_unique<TdtmTarvex>();
        dtmTarvex = tarvex.get();
        tarvex->xsTvxNO = "B100";
        // Marks B100 as a current booking. A test that switches this to the history source gets
        // the form printed unsigned.
        tarvex->xsJailDataSourceInUse = tarvex->dtsTarvex;
        forms = std::make_unique<TdtmUserDefForms>();
        ConnectSignedFormPrints();
    }
    // Runs in reverse of the set-up. The runner goes first so that nothing can start a signing,
    // and leftover viewer windows are deleted before the objects behind them.
    void TearDown() override {
        TdtmUserDefForms::SetCRSignatureReportRunner({});
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmReportViewer") delete w;
        forms.reset();
        tarvex.reset();
        dtmTarvex = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        QFile::remove(reportPath());
        SignaturesTest::TearDown();
    }
    QString reportPath() const { return QCoreApplication::applicationDirPath() + "/" + reportFile; }
    void writeReport(const QByteArray &text) {
        QFile f(reportPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void setCapture(bool on) {
        tvxtest::StoreSetting(*cfg, "JailReports", "CaptureSignatures", on ? "1" : "0");
        // The settings object is made again after the value is stored, so that it starts from the
        // new value. The global is set afterwards because the assignment deletes the object it
        // pointed to.
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
    }
    void printForm() {
        forms->PrintSingleCRReport(TKvxUserFormPrint(reportFile, "BookNo", true, "B100", true,
                                                     "Jail Signature Reports", "9"));
    }
    // The library's viewer inside the signing window, once it has drawn it.
    static QWidget *viewerIn(ui::ModalWindow &w) {
        auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
        QWidget *v = nullptr;
        // Waits up to 3 seconds with events running, as the viewer may appear after the window
        // does. A timeout gives null, so callers have to check the pointer.
        return QTest::qWaitFor([&] { return (v = form->pnlReport->findChild<QWidget *>("frmReportViewer")) != nullptr; },
                               3000)
                   ? v
                   : nullptr;
    }
    QByteArray storedDocument(QString *fileName = nullptr, QString *docKey = nullptr) {
        const auto docs = jail->rows("SELECT UniqueKey, FileName, AttachedToFKey FROM TvxAttachments");
        // Returns empty for no document as well as for more than one, so a caller that finds bytes
        // also knows that there was just one.
        if (docs.size() != 1) return {};
        EXPECT_EQ(docs[0][2].toString(), "B100");
        if (fileName) *fileName = docs[0][1].toString();
        if (docKey) *docKey = docs[0][0].toString();
        // A site's form may show anything: nobody without every guarded right reads it (nobody is
        // signed in here).
        TdtmAttachments store;
        store.SetConnection(jail.get());
        store.SetTableName("TvxAttachments");
        // The refusal is part of what is tested, and it is the reason why the bytes are then read
        // by a plain query instead of through the attachment store.
        EXPECT_THROW(store.ReadAttachment(docs[0][0].toString()), db::Error);
        return jail->scalar("SELECT Attachment FROM TvxAttachments WHERE UniqueKey = :K", {{"K", docs[0][0]}})
            .toByteArray();
    }

    QString reportFile;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmTarvex> tarvex;
    std::unique_ptr<TdtmUserDefForms> forms;
};

// The window is left open after the save so that the viewer can be compared before and after:
// first without signature pictures, then with one for each of the two boxes.
TEST_P(ReportLibrarySigningTest, AFormReportIsSignedInTheWindowAndStoredWithTheSignaturesPrinted) {
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QString shownBefore, shownAfter;
    int imagesBefore = -1, imagesAfter = -1;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Jail Signature Reports");
        auto *form = qobject_cast<TfrmSignatureReporting *>(w.widget());
        EXPECT_FALSE(form->fraReportPreviewer->isVisible()) << "the library draws the report";
        QWidget *viewer = viewerIn(w);
        ASSERT_TRUE(viewer);
        shownBefore = viewer->findChild<QPlainTextEdit *>("memReport")->toPlainText();
        imagesBefore = int(viewer->findChildren<QLabel *>(QRegularExpression("^imgSignature")).size());
        // The caller's parameter comes first and the sub-report's is added behind it, separated by
        // a semicolon.
        EXPECT_EQ(form->ReportParamNames, "BookNo;DocKey");
        ASSERT_EQ(form->Boxes.size(), 2);
        signAll(w);
        boxes.expect("The file has been successfully created and saved as an attachment.  Do you want to close "
                     "this form?",
                     ui::No);
        w.click("pbSave");
        EXPECT_FALSE(w.find<QPushButton>("pbSave")->isVisible());
        // Shown again: the sub-report now prints the stored signatures.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The viewer drawn before the save may still be there, so the search takes one
                // that has a signature panel and starts afresh at each try.
                viewer = nullptr;
                for (QWidget *v : form->pnlReport->findChildren<QWidget *>("frmReportViewer"))
                    if (v->findChild<QWidget *>("pnlSignatures")) viewer = v;
                return viewer != nullptr;
            },
            3000));
        ASSERT_TRUE(viewer);
        shownAfter = viewer->findChild<QPlainTextEdit *>("memReport")->toPlainText();
        imagesAfter = int(viewer->findChildren<QLabel *>(QRegularExpression("^imgSignature")).size());
        w.click("pbCancel");
    });
    printForm();
    driver.verify();
    boxes.verify();
    // The text begins with the report's second line: the description is not part of what is
    // printed.
    EXPECT_TRUE(shownBefore.startsWith("Interview of B100")) << "summary off: " << shownBefore.toStdString();
    EXPECT_EQ(imagesBefore, 0);
    EXPECT_EQ(imagesAfter, 2);
    EXPECT_TRUE(shownAfter.contains("Signature 2 (type 2)")) << shownAfter.toStdString();

    QString fileName, docKey;
    const QByteArray pdf = storedDocument(&fileName, &docKey);
    ASSERT_TRUE(pdf.startsWith("%PDF")) << "one signed document";
    EXPECT_TRUE(QRegularExpression("^Intake Interview Signed \\d{12}\\.pdf$").match(fileName).hasMatch())
        << fileName.toStdString();
    EXPECT_EQ(pdf.count("/Subtype /Image"), 2) << "each signature printed in the signed file";
    const auto rows = jail->rows("SELECT Pos, SignatureType, BINDINGINFO FROM AttachmentSignatures WHERE "
                                 "AttachmentFKey = :K ORDER BY Pos",
                                 {{"K", docKey}});
    ASSERT_EQ(rows.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i][0].toInt(), i + 1);
        // Position and type happen to be equal for this report: box 1 is type 1 and box 2 is type
        // 2.
        EXPECT_EQ(rows[i][1].toInt(), i + 1);
        EXPECT_TRUE(capture::VerifyBinding(SiteSignatureBindingKey(), rows[i][2].toString(), pdf)) << "box " << i + 1;
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// The signed file in each format the signature report may ask for; sub-report parameters follow
// the caller's, and one whose position the caller leaves out stays empty.
TEST_P(ReportLibrarySigningTest, TheSignedFileCarriesTheSignaturesInEachFormat) {
    const struct {
        int exportType;
        const char *extension;
        const char *imageMark; // how the file holds a picture; none for the spreadsheet's text
        int images;
        bool plainText; // the PDF's text is compressed
    } cases[] = {{0, "pdf", "/Subtype /Image", 2, false}, {1, "rtf", "\\pngblip", 2, true}, {2, "xls", nullptr, 0, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extension);
        // Empties both tables for each format, since storedDocument gives nothing back when it
        // finds more than one document.
        jail->execute("DELETE FROM AttachmentSignatures");
        jail->execute("DELETE FROM TvxAttachments");
        cfg->execute("UPDATE CfgSignatureReports SET ExportType = :T WHERE UniqueKey = '9'", {{"T", c.exportType}});
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
            signAll(w);
            boxes.expect("The file has been successfully created and saved as an attachment.  Do you want to close "
                         "this form?",
                         ui::Yes);
            w.click("pbSave");
        });
        printForm();
        driver.verify();
        boxes.verify();
        QString fileName, docKey;
        const QByteArray file = storedDocument(&fileName, &docKey);
        EXPECT_TRUE(fileName.endsWith(QLatin1String(".") + c.extension)) << fileName.toStdString();
        if (c.plainText) {
            EXPECT_TRUE(file.contains("Interview of B100"));
        }
        if (c.imageMark) {
            // The mark is counted, not just looked for, so a file with a single one of the two
            // signatures fails.
            EXPECT_EQ(file.count(c.imageMark), c.images);
        }
        // Checked for the spreadsheet too: its file holds no pictures, but both signatures are
        // still stored as rows.
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM AttachmentSignatures").toInt(), 2);
    }
    // Spreadsheet text shows the parameters: the caller's and the sub-reports' (the first left out
    // with its position).
    writeReport("Book {BookNo} inmate doc [{InmateDoc}] officer doc [{OfficerDoc}]\n");
    // The names are matched to the boxes by position: InmateDoc belongs to position 1 and
    // OfficerDoc to position 2.
    cfg->execute("UPDATE CfgSignatureReports SET SubReportParamNames = 'InmateDoc;OfficerDoc' WHERE UniqueKey = '9'");
    jail->execute("DELETE FROM AttachmentSignatures");
    jail->execute("DELETE FROM TvxAttachments");
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        EXPECT_EQ(qobject_cast<TfrmSignatureReporting *>(w.widget())->Boxes.size(), 1) << "position 1 left out";
        signAll(w);
        boxes.expect("The file has been successfully created and saved as an attachment.  Do you want to close "
                     "this form?",
                     ui::Yes);
        w.click("pbSave");
    });
    // This print does not go through the form store, so the owner that storedDocument checks for
    // is set by hand.
    dtmSignatures->SetAttachedToFKey("B100");
    // Leaving out position 1 leaves one box, the officer's. InmateDoc then stays empty while
    // OfficerDoc receives the document's key, and the names do not move up.
    CreateCRSignatureReport("Jail Signature Reports", "9", reportPath(), {1}, "B100", "BookNo");
    driver.verify();
    boxes.verify();
    QString docKey;
    const QByteArray text = storedDocument(nullptr, &docKey);
    ASSERT_FALSE(docKey.isEmpty());
    EXPECT_EQ(text.trimmed(), "Book B100 inmate doc [] officer doc [" + docKey.toUtf8() + "]");
}

// A report the library cannot export (its file gone once shown) is told and leaves nothing stored;
// Save stays offered.
TEST_P(ReportLibrarySigningTest, AnExportThatWritesNoFileStoresNothing) {
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmSignatureReporting", [&](ui::ModalWindow &w) {
        // The report has to be drawn before its file is removed; otherwise the showing would fail
        // instead of the export.
        ASSERT_TRUE(viewerIn(w));
        QFile::remove(reportPath());
        signAll(w);
        boxes.expectContaining("The report could not be exported to Intake Interview Signed ");
        w.click("pbSave");
        EXPECT_TRUE(w.find<QPushButton>("pbSave")->isEnabled());
        // The button still says Cancel, not Close, because nothing has been saved.
        EXPECT_EQ(w.find<QPushButton>("pbCancel")->text(), "&Cancel");
        w.click("pbCancel");
    });
    printForm();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(count("TvxAttachments") + count("AttachmentSignatures"), 0);
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Printed unsigned, in the program's preview, with nothing stored: capture off, a released
// booking, a report not used for signatures, or a request without signatures.
TEST_P(ReportLibrarySigningTest, WithoutCaptureOrACurrentBookingTheFormPrintsUnsigned) {
    std::vector<report::Document> previewed;
    // Catches what the program's own preview would show and hands back the handler that was set
    // before, for the end of the test.
    const report::PreviewHandler before = report::setPreviewHandler(
        [&](const report::Document &d, const report::PreviewOptions &) { previewed.push_back(d); });
    const struct {
        const char *what;
        // Makes the one change that rules signing out; a case that is about the request itself
        // changes nothing here and sets the flag below to false.
        std::function<void()> arrange;
        bool useSignatures = true;
    } cases[] = {
        {"capture off", [&] { setCapture(false); }},
        {"released booking", [&] { tarvex->xsJailDataSourceInUse = tarvex->dtsJailHistory; }},
        {"report not used", [&] { cfg->execute("UPDATE CfgSignatureReports SET Used = 0 WHERE UniqueKey = '9'"); }},
        {"no signatures asked", [] {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round first puts back all that the cases change, so that one case's setting cannot
        // be the reason why the next prints unsigned.
        setCapture(true);
        tarvex->xsJailDataSourceInUse = tarvex->dtsTarvex;
        cfg->execute("UPDATE CfgSignatureReports SET Used = 1 WHERE UniqueKey = '9'");
        c.arrange();
        ui::ModalDriver driver; // a signing window would have no step: a failure
        driver.setPatience(500);
        previewed.clear();
        forms->PrintSingleCRReport(TKvxUserFormPrint(reportFile, "BookNo", true, "B100", c.useSignatures,
                                                     "Jail Signature Reports", "9"));
        // One document in the preview proves that the form was printed; the empty tables below
        // prove that it was not signed.
        ASSERT_EQ(previewed.size(), 1u);
        QStringList lines;
        for (const report::TextEntry &e : report::textEntries(previewed[0]))
            lines << e.text;
        EXPECT_TRUE(lines.contains("Interview of B100")) << lines.join('|').toStdString();
        driver.verify();
        EXPECT_EQ(count("TvxAttachments") + count("AttachmentSignatures"), 0);
    }
    report::setPreviewHandler(before);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReportLibrarySigningTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
