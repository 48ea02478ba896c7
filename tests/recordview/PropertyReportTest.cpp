// The property report of a booking (one record or all, current or released) and the property
// tag, read from the report engine's text device; both reached from the record view's menus.
#include "RecordViewFixture.h"
#include "SignedPrintouts.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "foundation/data/TransLog.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "recordview/fraTvxInmRecView.h"
#include "reports/dmTvxInmateDetailsPropertyReport.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace rvtest;

namespace {

class PropertyReportTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        cfg = site->open(QStringLiteral("CFG"));
        cfg->execute(
            QStringLiteral("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) "
                           "VALUES ('JAIL', 'Property', 'ALL PROPERTY IS HELD.', :O), ('JAIL', "
                           "'Property', 'PROPERTY WAS RELEASED.', :R)"),
            {{QStringLiteral("O"), QLatin1String(kPropertyOpenTextKey)},
             {QStringLiteral("R"), QLatin1String(kPropertyReleasedTextKey)}});
        cfg->execute(
            QStringLiteral("INSERT INTO CfgChoices (GroupID, ChoiceID, LongDescr, UniqueKey) VALUES (20, "
                           "'CLO', 'Clothing', 'CH1')"));
        // B1: the second record stored first; its first record has three items (stored out of
        // order), the second none. H1 (released) has one released record.
        for (const char *sql :
             {"INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, LOCATION, PROPRELEASE, "
              "COMMENTS, "
              "UNIQUEKEY) VALUES ('B1', 'PROP0002', 2, 'MB1', 'ROOM B', 0, 'Second bag', 'P2'), ('B1', "
              "'PROP0001', 1, 'MB1', 'ROOM A', 0, NULL, 'P1'), ('H1', 'PROP0001', 1, 'MH1', 'ROOM A', 1, "
              "NULL, 'P3')",
              "INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, PROPITEMINT, KORVID, GROUPID, QTY, "
              "DESCRIPTION, LOCATION, KeptByInmate, CASH, CASHAMOUNT, InInmateAccount, RELEASE, COMMENTS, "
              "UNIQUEKEY) VALUES "
              "('B1', 'PROP0001', 'PROPITEM0002', 2, 'MB1', NULL, 1, 'Glasses', 'BIN 5', 1, 0, NULL, 0, 0, "
              "'Worn', 'I2'), "
              "('B1', 'PROP0001', 'PROPITEM0001', 1, 'MB1', 'CLO', 2, NULL, 'BIN 5', 0, 0, NULL, 0, 0, NULL, "
              "'I1'), "
              "('B1', 'PROP0001', 'PROPITEM0003', 3, 'MB1', NULL, 1, 'Cash', 'BIN 5', 0, 1, 12.5, 1, 0, "
              "NULL, "
              "'I3'), "
              "('H1', 'PROP0001', 'PROPITEM0001', 1, 'MH1', NULL, 1, 'Watch', 'BIN 6', 0, 0, NULL, 0, 1, "
              "NULL, "
              "'I4')"})
            jail->execute(QLatin1String(sql));
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    void print(bool released, bool all, const char *propertyNo, const char *bookNo) {
        TdtmTvxInmateDetailsPropertyReport m;
        m.xsTvxUserName = kUser;
        m.GenerateTvxInmateDetailsPropertyReport(released, all, QLatin1String(propertyNo),
                                                 QLatin1String(bookNo), QStringLiteral("MAIN "));
    }
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    int printRows(const char *bookNo) {
        return jail
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Inmate Reports, Property' AND "
                         "EVENT = :E AND KEY1 = :B AND EVENT_TABLE = 'TVXIPROP'"),
                     {{QStringLiteral("E"), int(etPrint)}, {QStringLiteral("B"), QLatin1String(bookNo)}})
            .toInt();
    }

    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    std::unique_ptr<db::Connection> cfg;
};

// All records in number order, each with its items in number order (a record without items still
// prints); the item texts: type, the empty description, kept and account items, the cash amount;
// the text for property still held; one print row.
TEST_P(PropertyReportTest, AllRecordsWithTheirItems) {
    ASSERT_NO_FATAL_FAILURE(start());
    print(false, true, "", "B1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Property Report"});
    EXPECT_EQ(texts("txtInmateName"), QStringList{"ADAMS, ANN"});
    EXPECT_EQ(texts("txtBookNo").first(), "B1");
    EXPECT_EQ(texts("txtPropertyNo"), (QStringList{"PROP0001", "PROP0002"}));
    EXPECT_EQ(texts("txtComments"), (QStringList{"No comments available.", "Second bag"}));
    EXPECT_EQ(texts("txtPropItemNo"), (QStringList{"PROPITEM0001", "PROPITEM0002", "PROPITEM0003"}));
    EXPECT_EQ(texts("txtType"), (QStringList{"Clothing", "", ""}));
    EXPECT_EQ(texts("txtDescription"), (QStringList{"No description available.", "Glasses", "Cash"}));
    EXPECT_EQ(texts("txtContainer"), (QStringList{"BIN 5", "Kept By Inmate", "Inmate Account"}));
    EXPECT_EQ(texts("txtCashAmount"), (QStringList{"", "", "$12.50"}));
    EXPECT_EQ(texts("txtItemComments"),
              (QStringList{"No comments available.", "Worn", "No comments available."}));
    EXPECT_EQ(texts("rtSummaryText"), QStringList{"ALL PROPERTY IS HELD."});
    EXPECT_EQ(texts("txtUserName").first(), kUser);
    EXPECT_EQ(printRows("B1"), 1);
}

// One record: only it and its items. A record number the booking lacks: the information box and
// no print.
TEST_P(PropertyReportTest, OneRecordOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    print(false, false, "PROP0002", "B1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtPropertyNo"), QStringList{"PROP0002"});
    EXPECT_TRUE(texts("txtPropItemNo").isEmpty());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, QStringLiteral("No property was found for this inmate."));
    print(false, false, "PROP0009", "B1");
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);
    EXPECT_EQ(printRows("B1"), 1);
}

// A released booking is read from the history table, and its released record switches the summary
// to the released text; asked as a current booking it is not found and nothing is shown.
TEST_P(PropertyReportTest, ReleasedBookingAndReleasedText) {
    ASSERT_NO_FATAL_FAILURE(start());
    print(false, true, "", "H1");
    EXPECT_TRUE(docs.empty());
    print(true, true, "", "H1");
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtInmateName"), QStringList{"HILL, HAL"});
    EXPECT_EQ(texts("chkPropRelease"), QStringList{"[X]"});
    EXPECT_EQ(texts("rtSummaryText"), QStringList{"PROPERTY WAS RELEASED."});
    EXPECT_EQ(printRows("H1"), 1);
}

// From the record view: Reports › Property prints all the booking's records; File ›
// Identifications › Property Tag prints the tag on its own label size, with its print row.
TEST_P(PropertyReportTest, RecordViewMenusPrintTheReportAndTheTag) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        auto *property = w.find<QAction>("Property1");
        auto *tag = w.find<QAction>("PropertyTag1");
        property->trigger();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(texts("txtPropertyNo"), (QStringList{"PROP0001", "PROP0002"}));
        tag->trigger();
        ASSERT_EQ(docs.size(), 2u);
        ASSERT_EQ(docs.back().pages.size(), 1u);
        EXPECT_NEAR(docs.back().pages[0].size.width(), 81.28, 0.01);
        EXPECT_NEAR(docs.back().pages[0].size.height(), 48.26, 0.01);
        EXPECT_EQ(texts("txtName"), QStringList{"ADAMS, ANN"});
        EXPECT_EQ(texts("txtBookNo"), QStringList{"B1"});
        EXPECT_EQ(texts("bcBookNo").size(), 1);
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(printRows("B1"), 1);
    EXPECT_EQ(auditRows(QStringLiteral("Inmate Reports, Identifications, Property Tag"), etPrint), 1);
}

// The property record's own print button prints its record only, through the same report.
TEST_P(PropertyReportTest, TheRecordFramePrintsItsRecordOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabProperty);
        rv->UpdateActions();
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            h.click("btnPrintPropertyReport");
            h.click("bbButton");
        });
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
        w.click("btnCloseCancel");
    });
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtPropertyNo"), QStringList{"PROP0001"});
    EXPECT_EQ(auditRows(QStringLiteral("Print Property"), etPrint), 1);
}

// With signature capture on, the record view's Property printout of a current booking opens the
// signing window for report "6"; once both boxes are signed and saved the booking has one
// attachment with a row per box, and the Attachments tab lists it at once. With the setting off
// the report is previewed and nothing is stored; so is a released booking's with it on.
TEST_P(PropertyReportTest, SignedFromTheRecordViewWhenCaptureIsOn) {
    SignedPrintouts signing(*cfg, QStringLiteral("6"), {{QStringLiteral("Inmate"), 1}, {QStringLiteral("Officer"), 2}});
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabAttachments);
        IAttachmentsFrame *frame = rv->fraTvxInmRecView1->fraAttachments;
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->RecordCount(), 0);

        // Off: the plain preview, nothing stored.
        SignedPrintouts::SetCapture(*cfg, false);
        w.find<QAction>("Property1")->trigger();
        EXPECT_EQ(docs.size(), 1u);
        EXPECT_TRUE(SignedPrintouts::Stored(*jail, "B1").isEmpty());

        // On: the signing window instead of the preview.
        SignedPrintouts::SetCapture(*cfg, true);
        ui::ModalDriver driver;
        ui::ScriptedResponder boxes;
        QStringList signatures;
        driver.then("frmSignatureReporting",
                    [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 2, &signatures); });
        w.find<QAction>("Property1")->trigger();
        driver.verify();
        boxes.verify();
        // The signed copy carries both signatures over their lines; no witness signed.
        EXPECT_EQ(signatures, (QStringList{"imgInmateSignature", "imgOfficerSignature"}));
        EXPECT_EQ(docs.size(), 1u) << "the signing window shows the report, not the preview";
        EXPECT_EQ(frame->RecordCount(), 1) << "the Attachments tab lists the signed copy at once";
        w.click("btnCloseCancel");
    });
    const auto stored = SignedPrintouts::Stored(*jail, "B1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].second, (QList<int>{1, 2}));
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxAttachments")).toInt(), 1);

    // A released booking is never signed: previewed even with capture on.
    print(true, true, "", "H1");
    EXPECT_EQ(docs.size(), 2u);
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TvxAttachments")).toInt(), 1);
    EXPECT_EQ(printRows("B1"), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, PropertyReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
