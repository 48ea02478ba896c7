// The release sheet of the record view's Reports menu: the booking row's release data and its
// cases with their charges and dispositions, read from the report engine's text device; the table
// it reads (the history table for a released booking, TARVEX during a release), where it goes
// (printer or preview), its print row and its failure.
#include "RecordViewFixture.h"
#include "SignedPrintouts.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "platform/db/Schema.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/KvxReportModule.h"
#include "support/LayoutFit.h"
#include "reports/faReportPreviewer.h"
#include <QAction>
#include <QMenu>

using namespace rvtest;

namespace {

class ReleaseSheetTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        previousPreview = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { previewed.push_back(d); });
        previousPrint = report::setPrintHandler([this](const report::Document &d) {
            if (printFails) throw std::runtime_error("The printer is out of paper.");
            printed.push_back(d);
            return true;
        });
        SetPrinterPresenceForTests([] { return true; });
        SetReportSealedRightForTests([] { return false; });
        // B1: cases stored out of order; CASE0001 with two charges (stored out of order) and a
        // disposition, CASE0002 with one charge, CASE0003 sealed. B2 has a case of the same number
        // with a charge that must not show. H1 (released) has one case.
        for (const char *sql :
             {"INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, COURTCASENUM, STATUSDESC, ARRESTNO, "
              "AGENCYNAME, SEAL, UNIQUEKEY) VALUES "
              "('B1', 'CASE0002', 2, 'MB1', 'CC-2', 'PENDING', 'A2', 'CITY PD', 0, 'C2'), "
              "('B1', 'CASE0001', 1, 'MB1', 'CC-1', 'SENTENCED', 'A1', 'SHERIFF', 0, 'C1'), "
              "('B1', 'CASE0003', 3, 'MB1', 'CC-3', 'PENDING', 'A3', 'SHERIFF', 1, 'C3'), "
              "('B2', 'CASE0001', 1, 'MB2', 'CC-9', 'PENDING', 'A9', 'SHERIFF', 0, 'C9'), "
              "('H1', 'CASE0001', 1, 'MH1', 'CC-H', 'CLOSED', 'AH', 'SHERIFF', 0, 'CH')",
              "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, FSDESC, COUNTS, "
              "CHRGDISPO, BONDCHARGEAMOUNT, UNIQUEKEY) VALUES "
              "('B1', 'CASE0001', 'CHARGE02', 2, 'MB1', '810.02', 'BURGLARY', 1, 'GUILTY', 500, 'G2'), "
              "('B1', 'CASE0001', 'CHARGE01', 1, 'MB1', '812.014', 'THEFT', 2, NULL, NULL, 'G1'), "
              "('B1', 'CASE0002', 'CHARGE01', 1, 'MB1', '316.193', 'DUI', 1, NULL, 250.5, 'G3'), "
              "('B1', 'CASE0003', 'CHARGE01', 1, 'MB1', '999.1', 'SEALED OFFENCE', 1, NULL, NULL, 'G4'), "
              "('B2', 'CASE0001', 'CHARGE01', 1, 'MB2', '1.1', 'OTHER BOOKING', 1, NULL, NULL, 'G9'), "
              "('H1', 'CASE0001', 'CHARGE01', 1, 'MH1', '893.13', 'POSSESSION', 1, NULL, NULL, 'GH')",
              "INSERT INTO TVXDISPO (BOOKNO, CASENO, KORVID, DISPONO, DISPOCODE, DISPOCODEDESC, DISPODESC, "
              "ENTRYBYOFF, UNIQUEKEY) VALUES "
              "('B1', 'CASE0001', 'MB1', 'DISPO01', 'SEN', 'SENTENCED', '30 DAYS', 'OFFICER ONE', 'D1'), "
              "('B1', 'CASE0003', 'MB1', 'DISPO01', 'SEC', 'SECRET', 'HIDDEN', 'OFFICER ONE', 'D3')",
              "UPDATE TARVEX SET RELOFFNAME = 'OFFICER ONE', RELOFFNO = '101', RELSUPNAME = 'SGT TWO', "
              "RELSUPNO = '202', HOLD = 1, DONOTREL = 1, RELCOMMENT = 'Picked up by family.', "
              "RELTIMESERVED = 1 WHERE BOOKNO = 'B1'"})
            jail->execute(QLatin1String(sql));
    }
    void TearDown() override {
        report::setPreviewHandler(previousPreview);
        report::setPrintHandler(previousPrint);
        SetPrinterPresenceForTests({});
        SetReportSealedRightForTests({});
        RecordViewFixture::TearDown();
    }

    static QStringList texts(const report::Document &doc, const QString &element) {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (e.element == element) out << e.text;
        return out;
    }
    // The cases, charges and dispositions in the order they print, each as "element=text".
    static QStringList caseFlow(const report::Document &doc) {
        static const QStringList shown{"txtCaseNo", "lblSealedCase", "txtChargeNo", "txtFSDesc",
                                       "txtDispoCode"};
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(doc))
            if (shown.contains(e.element)) out << e.element + '=' + e.text;
        return out;
    }
    int printRows(const char *bookNo, const char *korvid) {
        return jail
            ->scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = 'Inmate Reports, Release "
                         "Sheet' AND EVENT = :E AND KEY1 = :B AND KEY2 = :K AND EVENT_TABLE = 'TARVEX'"),
                     {{QStringLiteral("E"), int(etPrint)},
                      {QStringLiteral("B"), QLatin1String(bookNo)},
                      {QStringLiteral("K"), QLatin1String(korvid)}})
            .toInt();
    }
    static void scratchClosed() {
        for (db::DataSet *q : {static_cast<db::DataSet *>(dtmTarvex->qryGeneric),
                               static_cast<db::DataSet *>(dtmTarvex->qryGeneric2),
                               static_cast<db::DataSet *>(dtmTarvex->qryGeneric3),
                               static_cast<db::DataSet *>(dtmTarvex->qryGeneric4)})
            EXPECT_FALSE(q->isActive()) << s(q->objectName());
    }

    std::vector<report::Document> printed, previewed;
    bool printFails = false;
    report::PreviewHandler previousPreview;
    report::PrintHandler previousPrint;
};

// From the Reports menu of a current booking: the sheet goes straight to the printer without a
// question, holds the release data of the booking row and each case with its own charges (in number order)
// and dispositions, leaves out a case sealed from the officer with its charges and dispositions, and leaves
// one print row.
TEST_P(ReleaseSheetTest, CurrentBookingFromTheReportsMenu) {
    setRight("TARVEX", "VIEW_SEALED", "XX");
    // The officer who set the first case's bond, by a name as long as its column holds.
    const QString authority = "ACTING DEPUTY SHERIFF WATCH COMMANDER ON DUTY NORTH PRECINCT";
    ASSERT_EQ(authority.size(), db::findColumnDef("TVXCASE", "BONDLEOAUTH")->size);
    jail->execute("UPDATE TVXCASE SET BONDLEO = 1, BONDLEOAUTH = :A, BONDLEOAMOUNT = 1234567 WHERE BOOKNO = "
                  "'B1' AND CASENO = 'CASE0001'",
                  {{"A", authority}});
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        auto *menu = w.find<QMenu>("mmReports");
        EXPECT_TRUE(menu->menuAction()->isEnabled());
        QStringList enabled;
        for (QAction *a : menu->actions())
            if (a->isEnabled()) enabled << a->text();
        EXPECT_EQ(enabled, (QStringList{"Face Sheet", "Medical Screening", "Cases and Charges", "Case Adjustment(s)",
                                        "Movements", "Events", "Property", "Issued Property", "Visitor List",
                                        "Classification", "Release Sheet", "Related Officer Log", "Days Worked"}));
        EXPECT_EQ(menu->actions().size(), 13);
        w.find<QAction>("ReleaseSheet1")->trigger();
        scratchClosed();
        w.click("btnCloseCancel");
    });
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_TRUE(previewed.empty());
    const report::Document &doc = printed[0];
    EXPECT_EQ(texts(doc, "lblTitle"), QStringList{"Release Sheet"});
    EXPECT_EQ(texts(doc, "txtName"), QStringList{"ADAMS, ANN"});
    EXPECT_EQ(texts(doc, "txtBookNo"), QStringList{"B1"});
    EXPECT_EQ(texts(doc, "txtKorvid"), QStringList{"MB1"});
    EXPECT_EQ(texts(doc, "txtJurisdiction"), QStringList{"HOME COUNTY"});
    EXPECT_EQ(texts(doc, "txtRelOfficer"), QStringList{"OFFICER ONE (101)"});
    EXPECT_EQ(texts(doc, "txtRelSupervisor"), QStringList{"SGT TWO (202)"});
    EXPECT_EQ(texts(doc, "txtHolds"), QStringList{"Hold, Do Not Release"});
    EXPECT_EQ(texts(doc, "txtReasons"), QStringList{"Time Served"});
    EXPECT_EQ(texts(doc, "txtRelComment"), QStringList{"Picked up by family."});
    EXPECT_EQ(caseFlow(doc),
              (QStringList{"txtCaseNo=CASE0001", "txtChargeNo=CHARGE01", "txtFSDesc=THEFT",
                           "txtChargeNo=CHARGE02", "txtFSDesc=BURGLARY", "txtDispoCode=SEN - SENTENCED",
                           "txtCaseNo=CASE0002", "txtChargeNo=CHARGE01", "txtFSDesc=DUI"}));
    EXPECT_EQ(texts(doc, "txtChargeBond"), (QStringList{"$0.00", "$500.00", "$250.50"}));
    EXPECT_EQ(texts(doc, "txtChrgDispo"), (QStringList{"", "GUILTY", ""}));
    EXPECT_EQ(texts(doc, "txtDispoDesc"), QStringList{"30 DAYS"});
    EXPECT_EQ(texts(doc, "txtCourtCaseNum"), (QStringList{"CC-1", "CC-2"}));
    EXPECT_EQ(texts(doc, "txtBondBy"), (QStringList{authority, "No Bond"}));
    EXPECT_EQ(texts(doc, "txtBondAmount"), (QStringList{"$1,234,567.00", "$0.00"}));
    EXPECT_EQ(layoutfit::layoutFaults(doc), QStringList{});
    EXPECT_EQ(printRows("B1", "MB1"), 1);
}

// The reasons for release as the Release tab checks them, each with its details.
TEST_P(ReleaseSheetTest, ReleaseReasonsWithTheirDetails) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    const struct {
        const char *set, *reasons;
    } cases[] = {
        {"RELTIMESERVED = 0", "None given."},
        {"RELESCAPE = 1", "Escape"},
        {"RELESCAPE = 0, RELROR = 1, RELRORPER = 'JUDGE LEE', RELCOURTORDER = 1, RELCOURTAUTH = NULL",
         "ROR/PTR/OTHER: JUDGE LEE; Court Order"},
        {"RELROR = 0, RELCOURTORDER = 0, RELTXR = 1, RELTXRTO = 'STATE PRISON', RELEXT = 1, RELEXTTO = "
         "'OHIO'",
         "Transferred: STATE PRISON; Extradited To: OHIO"},
        {"RELTXR = 0, RELEXT = 0, BONDOUT = 1, BONDOUTAMOUNT = 1500.5, POWERNO = 'P-9'",
         "Bond Out Payment: $1,500.50, Power No.: P-9"},
        {"BONDOUT = 0, RELFUR = 1, RELFURPER = 'MOTHER', RELCARECENTER = 1, RELCARECENTERDESC = 'HOPE HOUSE'",
         "Care Center: HOPE HOUSE; Furlough Person: MOTHER"},
    };
    viewSelected([&](ui::ModalWindow &w) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.set);
            // The assignments are the test's own fixed texts.
            jail->execute(
                QStringLiteral("UPDATE TARVEX SET %1 WHERE BOOKNO = 'B1'").arg(QLatin1String(c.set)));
            printed.clear();
            recordView(w)->ReleaseSheet1Click();
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_EQ(texts(printed[0], "txtReasons"), QStringList{QLatin1String(c.reasons)});
        }
        w.click("btnCloseCancel");
    });
}

// A released booking prints from the history table, still logged as TARVEX. While a release is
// under way the sheet reads TARVEX, where the row still is, even though the window shows the
// history table, and asks whether to preview: Yes previews, No prints.
TEST_P(ReleaseSheetTest, HistoryTableAndTheReleaseUnderWay) {
    // The row about to move: in TARVEX under the same number, with another first name.
    jail->execute(QStringLiteral("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, KORVID, LNAME, FNAME, FACICODE, "
                                 "NAMERELEAS, CHECKEDIN) VALUES "
                                 "('H1', 'KH1T', 'MH1', 'HILL', 'HARRY', 'MAIN', 0, 1)"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(4, "H1"));
    const struct {
        bool duringRelease;
        int answer; // to the preview question; 0: no question
        const char *name;
        bool previewed;
    } cases[] = {
        {false, 0, "HILL, HAL", false},
        {true, ui::No, "HILL, HARRY", false},
        {true, ui::Yes, "HILL, HARRY", true},
    };
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Information,
        QStringLiteral("Only users with appropriate security rights can make post release changes."));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        ASSERT_EQ(dtmTarvex->xsJailDataSourceInUse, dtmTarvex->dtsJailHistory);
        int rows = 0;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            printed.clear();
            previewed.clear();
            rv->xbCallOnInmateRelease = c.duringRelease;
            if (c.answer)
                boxes.expect(ui::BoxIcon::Question,
                             QStringLiteral("Show release information report preview?"), c.answer);
            rv->ReleaseSheet1Click();
            const std::vector<report::Document> &out = c.previewed ? previewed : printed;
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ((c.previewed ? printed : previewed).size(), 0u);
            EXPECT_EQ(texts(out[0], "txtName"), QStringList{QLatin1String(c.name)});
            EXPECT_EQ(caseFlow(out[0]),
                      (QStringList{"txtCaseNo=CASE0001", "txtChargeNo=CHARGE01", "txtFSDesc=POSSESSION"}));
            EXPECT_EQ(printRows("H1", "MH1"), ++rows);
        }
        rv->xbCallOnInmateRelease = false;
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// Inside the release's transaction on the booking module's connection: the sheet reads what the
// release has written so far, its print row goes with the transaction, and a failure is raised to
// the release with the transaction still open, for the release to roll back.
TEST_P(ReleaseSheetTest, InsideTheReleaseTransaction) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        db::Connection &c = *dtmTarvex->dbJAIL;
        rv->xbCallOnInmateRelease = true;
        for (bool fails : {false, true}) {
            SCOPED_TRACE(fails ? "failing printer" : "printed");
            printFails = fails;
            printed.clear();
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Question, QStringLiteral("Show release information report preview?"),
                         ui::No);
            c.startTransaction();
            c.execute(QStringLiteral("UPDATE TARVEX SET RELOFFNAME = 'OFFICER THREE' WHERE BOOKNO = 'B1'"));
            bool raised = false;
            try {
                rv->ReleaseSheet1Click();
            } catch (const std::exception &) {
                raised = true;
            }
            EXPECT_EQ(raised, fails);
            EXPECT_TRUE(c.inTransaction());
            if (!fails) {
                ASSERT_EQ(printed.size(), 1u);
                EXPECT_EQ(texts(printed[0], "txtRelOfficer"), QStringList{"OFFICER THREE (101)"});
            }
            c.rollback();
            boxes.verify();
        }
        rv->xbCallOnInmateRelease = false;
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(printRows("B1", "MB1"), 0);
    EXPECT_EQ(bookingValue("B1", "RELOFFNAME").toString(), QStringLiteral("OFFICER ONE"));
}

// A failure is raised again with the handler's name, so that a release around it rolls back; the
// scratch datasets are closed all the same.
TEST_P(ReleaseSheetTest, AFailureIsRaisedWithTheHandlerName) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    printFails = true;
    viewSelected([&](ui::ModalWindow &w) {
        try {
            recordView(w)->ReleaseSheet1Click();
            ADD_FAILURE() << "no exception";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      "The printer is out of paper. / procedure: TfrmTvxInmRecView.ReleaseSheet1Click");
        }
        scratchClosed();
        w.click("btnCloseCancel");
    });
    EXPECT_TRUE(printed.empty());
}

// With signature capture on and the sheet's report "10" configured, a current booking's sheet goes
// to the signing window instead of the printer and is stored signed on the booking; a released
// booking's sheet is printed as before.
TEST_P(ReleaseSheetTest, ACurrentBookingsSheetIsSignedWhenCaptureIsOn) {
    auto cfg = site->open(QStringLiteral("CFG"));
    SignedPrintouts signing(*cfg, QStringLiteral("10"), {{QStringLiteral("Inmate"), 1}});
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        ui::ModalDriver driver;
        ui::ScriptedResponder boxes;
        QStringList signatures;
        driver.then("frmSignatureReporting",
                    [&](ui::ModalWindow &s) { SignedPrintouts::SignAndSave(s, boxes, 1, &signatures); });
        w.find<QAction>("ReleaseSheet1")->trigger();
        driver.verify();
        boxes.verify();
        // The inmate signed; the releasing officer's line stays blank.
        EXPECT_EQ(signatures, QStringList{"imgSigInmate"});
        scratchClosed();
        w.click("btnCloseCancel");
    });
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(previewed.empty());
    const auto stored = SignedPrintouts::Stored(*jail, "B1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].second, QList<int>{1});
    EXPECT_EQ(printRows("B1", "MB1"), 1);

    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information,
                 QStringLiteral("Only users with appropriate security rights can make post release changes."));
    ASSERT_NO_FATAL_FAILURE(select(4, "H1"));
    viewSelected([&](ui::ModalWindow &w) {
        w.find<QAction>("ReleaseSheet1")->trigger();
        w.click("btnCloseCancel");
    });
    boxes.verify();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(texts(printed[0], "txtBookNo"), QStringList{"H1"});
    EXPECT_TRUE(SignedPrintouts::Stored(*jail, "H1").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ReleaseSheetTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
