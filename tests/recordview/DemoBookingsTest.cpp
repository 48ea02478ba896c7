// The demo site as the run script builds it (the demo code tables, then the generated jail): an
// officer opens a booking of every kind the generator makes and leaves it unchanged, by Cancel,
// Escape and the close box: no message box on the way out, and the booking as it was. Before, every
// demo booking lacked the jurisdiction the site requires, and no road out of an unchanged record was
// left; a demo weekender stopped being one when its record closed.
#include "CodeTables.h"
#include "DemoData.h"
#include "DemoSettings.h"
#include "RecordViewFixture.h"
#include "capture/dtmSignatures.h"
#include "classification/CustodyScoring.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "incidents/dtmTvxIncident.h"
#include "mainwindow/InmateListQuery.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include "reports/JailFormReports.h"
#include "reports/SignedPrint.h"
#include <QLineEdit>

using namespace rvtest;

namespace {

class DemoBookingsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        site::loadCodeTables(site->siteDir(), site::demoCodeTables(), QStringLiteral("demo-codes.txt"));
        site::seedDemoSettings(site->siteDir());
        demo::DemoOptions o;
        o.currentBookings = 40;
        o.releasedBookings = 20;
        o.seed = 11;
        demo::generateDemoData(
            {site->connectionString("JAIL"), site->connectionString("MNI"), site->connectionString("CFG")},
            o);
        jail = site->open(QStringLiteral("JAIL"));
    }
    void TearDown() override {
        if (startup) startup->FreeAll();
        startup.reset();
        RegisterMainWindow(nullptr);
        ui::resetApplicationTerminated();
        jail.reset();
        SiteFixture::TearDown();
    }
    QString firstBooking(const char *table, const char *condition) {
        // Table and condition come from the test's own fixed texts.
        return jail
            ->scalar(QStringLiteral("SELECT MIN(BOOKNO) FROM %1 WHERE %2")
                         .arg(QLatin1String(table), QLatin1String(condition)))
            .toString()
            .trimmed();
    }

    // The program started and signed in, as the officer has it.
    void start() {
        ui::ModalDriver signIn;
        signIn.then("frmLoginDialog", tvxtest::signInStep());
        startup = std::make_unique<TProgramStartup>();
        ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
        signIn.verify();
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
};

enum class Leave { Cancel, Escape, CloseBox };

} // namespace

TEST_P(DemoBookingsTest, EveryKindOfDemoBookingOpensAndClosesUnchanged) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(frmTvxMainMenu, nullptr);
    // The reports print the agency's name.
    const QString agency = GetAgencyInfo(QStringLiteral("NAME"));
    EXPECT_FALSE(agency.isEmpty());
    EXPECT_NE(agency, QLatin1String(kNoAgencyInfo));

    struct Kind {
        const char *what;
        int tab;
        const char *table, *condition;
        bool away; // checked out or released: opening says that changes need the post-release right
    };
    const Kind kinds[] = {
        {"current", 0, "TARVEX", "NAMERELEAS = 0 AND WEEKENER = 0 AND FEDERAL = 0 AND OTHERCOUNTY = 0",
         false},
        {"checked out", 0, "TARVEX", "NAMERELEAS = 1 AND CHECKEDIN = 0 AND WEEKENER = 0", true},
        {"weekender", 1, "TARVEX", "WEEKENER = 1 AND NAMERELEAS = 0", false},
        {"weekender on leave", 1, "TARVEX", "WEEKENER = 1 AND NAMERELEAS = 1", true},
        {"sentenced", 0, "TARVEX", "NAMERELEAS = 0 AND InmateReleaseTime IS NOT NULL", false},
        {"federal", 2, "TARVEX", "FEDERAL = 1 AND NAMERELEAS = 0", false},
        {"other jurisdiction", 3, "TARVEX", "OTHERCOUNTY = 1 AND NAMERELEAS = 0", false},
        {"released", 4, "TVXHISTO", "NAMERELEAS = 1 AND (ARCHIVED = 0 OR ARCHIVED IS NULL)", true},
    };
    // What leaving a record recomputes or could change, per booking.
    const auto state = [this](const char *table, const QString &bookNo) {
        QStringList values;
        // The table comes from the test's own fixed texts.
        for (const QVariant &v :
             jail->rows(QStringLiteral("SELECT WEEKENER, InmateReleaseTime, JURISDICTIONCODE, INMATESTATUS, "
                                       "CELLNO, CHECKEDIN, NAMERELEAS FROM %1 WHERE BOOKNO = :B")
                            .arg(QLatin1String(table)),
                        {{QStringLiteral("B"), bookNo}})
                 .value(0))
            values << v.toString();
        return values.join(QLatin1Char('|'));
    };
    const std::initializer_list<Leave> roads{Leave::Cancel, Leave::Escape, Leave::CloseBox};
    for (const Kind &k : kinds) {
        const QString bookNo = firstBooking(k.table, k.condition);
        ASSERT_FALSE(bookNo.isEmpty()) << k.what;
        const QString before = state(k.table, bookNo);
        for (Leave road : roads) {
            SCOPED_TRACE(std::string(k.what) + " left by road " + std::to_string(int(road)));
            frmTvxMainMenu->pgctrlInmates->setCurrentIndex(k.tab);
            // The whole list, not the last day's bookings: the demo's spread over years.
            frmTvxMainMenu->SetTimeWindowItem(kTimeWindowAll);
            frmTvxMainMenu->MainMenuFilter();
            ASSERT_TRUE(dtmTarvex->qryTarvex_MainGrid->locate(QStringLiteral("BOOKNO"), bookNo));
            frmTvxMainMenu->UpdateActions();
            ui::ScriptedResponder boxes; // any other box fails the test
            if (k.away)
                boxes.expect(
                    ui::BoxIcon::Information,
                    QStringLiteral("Only users with appropriate security rights can make post release "
                                   "changes."));
            bool closed = false;
            QString bookedBy, shownOfficer;
            ui::ModalDriver driver;
            driver.then("frmTvxInmRecView", [&](ui::ModalWindow &w) {
                auto *v = qobject_cast<TfrmTvxInmRecView *>(w.widget());
                ASSERT_NE(v, nullptr);
                // The officer lists hold the demo's officers: the booking officer shows.
                bookedBy =
                    dtmTarvex->xsJailTableInUse->fieldByName(QStringLiteral("BOOKBY"))->asString().trimmed();
                shownOfficer = v->fraTvxInmRecView1->dlkpBookedBy->currentText().trimmed();
                EXPECT_FALSE(v->fraTvxInmRecView1->edtJurisdiction->text().trimmed().isEmpty());
                switch (road) {
                case Leave::Cancel:
                    v->actInmateRecordCancel->trigger();
                    break;
                case Leave::Escape:
                    w.key(Qt::Key_Escape);
                    break;
                case Leave::CloseBox:
                    v->close();
                    break;
                }
                closed = !v->isVisible();
                // Past the record view's own closing rules, so that the test goes on; the failure is noted.
                if (!closed) v->QDialog::done(ui::Cancel);
            });
            ASSERT_TRUE(frmTvxMainMenu->actViewInmate->isEnabled());
            frmTvxMainMenu->actViewInmate->trigger();
            driver.verify();
            boxes.verify();
            EXPECT_TRUE(closed);
            EXPECT_EQ(boxes.shown().size(), k.away ? 1 : 0)
                << boxes.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(state(k.table, bookNo), before) << "leaving changed the booking";
            EXPECT_FALSE(bookedBy.isEmpty());
            EXPECT_EQ(shownOfficer, bookedBy);
        }
    }
    // Nothing was changed: no billing period was started or ended by leaving.
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JurisdictionHistory WHERE StartDate IS NULL OR "
                                    "BookNo NOT IN (SELECT BOOKNO FROM TARVEX UNION SELECT BOOKNO FROM "
                                    "TVXHISTO)"))
            .toInt(),
        0);
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JurisdictionHistory")).toInt(), 60);
}

// A housed inmate is on two watches, an open one with its rounds logged and a
// suspended one with the entry of its suspension; entries tied to the booking show on its officer
// log tab; the next inmate's consulate is to be notified. The entries' numbers are the program's,
// and its counter continues after them.
TEST_P(DemoBookingsTest, AnInmateOnWatchWithHisOfficerLogAndAForeignNational) {
    const QVariant bookNo = jail->scalar(QStringLiteral("SELECT MIN(BookNo) FROM TvxWatchLog"));
    ASSERT_FALSE(bookNo.isNull());
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :B AND CELLKEY IS NOT NULL "
                                          "AND CHECKEDIN = 1"),
                           {{QStringLiteral("B"), bookNo}})
                  .toInt(),
              1)
        << "a housed current inmate";
    const auto watches = jail->rows(QStringLiteral("SELECT T.Code, W.Suspend, W.Complete, W.UNIQUEKEY FROM TvxWatchLog "
                                                   "W JOIN CfgWatchType T ON T.UniqueKey = W.WatchTypeFKey WHERE "
                                                   "W.BookNo = :B ORDER BY W.Suspend"),
                                    {{QStringLiteral("B"), bookNo}});
    ASSERT_EQ(watches.size(), 2);
    EXPECT_EQ(watches[0][1].toInt() + watches[0][2].toInt(), 0) << "one open watch";
    EXPECT_EQ(watches[1][1].toInt(), 1) << "one suspended watch";
    EXPECT_GE(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXLOG WHERE WatchLogFKey = :W"),
                           {{QStringLiteral("W"), watches[0][3]}})
                  .toInt(),
              3)
        << "the open watch's rounds";
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT L.LogCode FROM TVXLOG L WHERE L.WatchLogFKey = :W"),
                           {{QStringLiteral("W"), watches[1][3]}})
                  .toString()
                  .trimmed(),
              "WSUS")
        << "the suspension's entry carries the configured code";
    const auto related = jail->rows(QStringLiteral("SELECT X.JAILOGNO, L.JailLogNo FROM JL_Tvx_XRef X LEFT OUTER JOIN "
                                                   "TVXLOG L ON L.JailLogNo = X.JAILOGNO WHERE X.BOOKNO = :B"),
                                    {{QStringLiteral("B"), bookNo}});
    EXPECT_GE(related.size(), 2);
    for (const QVariantList &r : related) EXPECT_FALSE(r[1].isNull()) << "every tie names a stored entry";
    const int entries = jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXLOG")).toInt();
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(DISTINCT JailLogNo) FROM TVXLOG")).toInt(), entries);

    RegisterNumberingProcedure();
    auto cfg = site->open(QStringLiteral("CFG"));
    db::Params p{{QStringLiteral("NumberType"), QStringLiteral("JLG")},
                 {QStringLiteral("Agency"), cfg->scalar(QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE "
                                                                       "IS_PRIMARY = 1"))
                                                .toString()
                                                .trimmed()},
                 {QStringLiteral("NextNumber"), QString()}};
    cfg->callProcedure(QStringLiteral("kvxsp_GetNextNumber"), p);
    ASSERT_EQ(p.value(QLatin1String(db::kReturnValue)).toInt(), 0);
    const QString next = p.value(QStringLiteral("NextNumber")).toString();
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXLOG WHERE JailLogNo = :N"),
                           {{QStringLiteral("N"), next}})
                  .toInt(),
              0)
        << next.toStdString() << " was drawn again";

    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TARVEX B JOIN CFGINSCOUNTRYCODE C ON C.COUNTRYCODE = "
                                          "B.INSCOUNTRYCODE WHERE C.Notification = 1"))
                  .toInt(),
              1);
}

// The demo's inmates with a warrant not yet served: the warrant roster lists them, and the
// booking module answers that they have warrants, as their release warns. Before, no demo inmate
// had a warrant.
TEST_P(DemoBookingsTest, InmatesWithWarrantsAreListedAndWarnedOf) {
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<report::Document> docs;
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&docs](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    {
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"), ui::No);
        PrintWarrantRoster();
        boxes.verify();
    }
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u) << "the roster prints";
    QStringList active, names;
    for (const report::TextEntry &e : report::textEntries(docs[0])) {
        if (e.element == QLatin1String("txtWarStatus") && e.text == QLatin1String("Active")) active << e.text;
        if (e.element == QLatin1String("txtWarrantNo") && e.text != QLatin1String("N/A")) names << e.text;
    }
    EXPECT_FALSE(active.isEmpty()) << "a warrant not yet served reads Active";
    EXPECT_FALSE(names.isEmpty()) << "the warrants are numbered";

    // The release, check-out and new-booking warnings ask the booking module about the person.
    const auto inmates =
        jail->rows(QStringLiteral("SELECT T.KORVID, M.WARACT FROM TARVEX T JOIN MNI..MNI M ON "
                                  "M.KORVID = T.KORVID WHERE T.NAMERELEAS = 0 ORDER BY T.BOOKNO"));
    int warned = 0;
    for (const QVariantList &r : inmates) {
        const bool warns = dtmTarvex->InmateHasWarrants(r[0].toString().trimmed());
        EXPECT_EQ(warns, r[1].toBool()) << s(r[0].toString());
        warned += warns ? 1 : 0;
    }
    EXPECT_GE(warned, 2);
}

// The incident report's signers carry the demo site's titles, read by the program at start-up
// from JailConfig.Ini; before, every one read "Not Applicable".
TEST_P(DemoBookingsTest, TheIncidentReportsSignersHaveTheirTitles) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(dtmTvxIncident, nullptr);
    const TdtmTvxIncident &m = *dtmTvxIncident;
    EXPECT_EQ(
        QStringList({m.xsReportingOfficerSignatureLabel, m.xsSupervisorSignatureLabel,
                     m.xsSecuritySergeantSignatureLabel, m.xsShiftCommanderSignatureLabel,
                     m.xsLieutenantSignatureLabel, m.xsDivisionCommanderSignatureLabel,
                     m.xsDepartmentDirectorSignatureLabel, m.xsBureauSupervisorSignatureLabel}),
        QStringList({"Reporting Officer", "Shift Supervisor", "Security Sergeant", "Shift Commander",
                     "Lieutenant", "Division Commander", "Jail Administrator", "Bureau Supervisor Review:"}));
}

// The demo site's sample configuration lets every questionnaire, signing, the ID cards and the
// incident windows be used: before, a new demo site had none of it.
TEST_P(DemoBookingsTest, TheSampleConfigurationServesTheQuestionnairesSigningCardsAndIncidents) {
    ASSERT_NO_FATAL_FAILURE(start());

    // Custody classification: a scale, and answers to choose for every item of both kinds.
    EXPECT_TRUE(custody::ReadThresholds().configured());
    db::DataSet *points = dtmJAILCFG->qryCustAssessPoints;
    if (!points->isActive()) points->open();
    for (bool reclass : {false, true})
        for (const custody::Item &item : custody::Items()) {
            const QString code = custody::AnswerCode(item, reclass);
            QSet<int> scores;
            for (points->first(); !points->eof(); points->next())
                if (points->fieldByName(QStringLiteral("QUESTION"))->asString().trimmed() == code)
                    scores << int(points->fieldByName(QStringLiteral("POINTS"))->asInteger());
            EXPECT_GE(scores.size(), 2) << code.toStdString();
            EXPECT_TRUE(scores.contains(0)) << code.toStdString();
        }
    EXPECT_GT(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGPOPULATIONASSIGMENT")).toInt(), 0);

    // Suicide tests: each active template has questions, and a points template's range can be reached.
    const auto templates = jail->rows(
        QStringLiteral("SELECT T.SUIC_ID, T.POINTS, T.LOW_RANGE, COUNT(Q.QID), SUM(Q.LOWPOINTS) FROM "
                       "CFGSUICTEST T LEFT OUTER JOIN CFGCTQ Q ON Q.MODULE_NUM = T.SUIC_ID AND Q.ACTIVE "
                       "= 1 WHERE T.ACTIVE = 1 GROUP BY T.SUIC_ID, T.POINTS, T.LOW_RANGE"));
    ASSERT_FALSE(templates.isEmpty());
    for (const QVariantList &t : templates) {
        EXPECT_GT(t[3].toInt(), 0) << "template " << t[0].toInt();
        if (t[1].toInt() != 0) {
            EXPECT_GE(t[4].toInt(), t[2].toInt()) << "template " << t[0].toInt();
        }
    }

    // Signing: on, and the printouts configured for it have boxes the signing window can fill.
    EXPECT_TRUE(SignaturesCaptured(true));
    auto cfg = site->open(QStringLiteral("CFG"));
    const auto signedReports =
        cfg->rows(QStringLiteral("SELECT UniqueKey FROM CfgSignatureReports WHERE Used = 1"));
    EXPECT_GE(signedReports.size(), 3);
    for (const QVariantList &r : signedReports) {
        const QString key = r[0].toString().trimmed();
        EXPECT_TRUE(dtmSignatures->ReportsUsed(key)) << key.toStdString();
        const auto boxes = cfg->rows(QStringLiteral("SELECT SignatureField, BindingField, DeviceType FROM "
                                                    "CfgSignatureFields WHERE ReportTypeFKey = :K"),
                                     {{QStringLiteral("K"), key}});
        EXPECT_GE(boxes.size(), 1) << key.toStdString();
        for (const QVariantList &b : boxes) {
            EXPECT_TRUE(
                TdtmSignatures::SignatureImageColumns().contains(b[0].toString().trimmed().toUpper()));
            EXPECT_TRUE(TdtmSignatures::BindingColumns().contains(b[1].toString().trimmed().toUpper()));
            EXPECT_EQ(b[2].toInt(), 0) << "the on-screen pad";
        }
    }

    // ID cards, incident types, institutional charges and the checklist's site-worded items.
    for (const QVariantList &t : jail->rows(QStringLiteral("SELECT IDLAYOUT FROM CFGINMATEIDTEMPLATES")))
        EXPECT_TRUE(QStringList({"LANDSCAPE", "PORTRAIT"}).contains(t[0].toString().trimmed()));
    EXPECT_GT(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGINMATEIDTEMPLATES")).toInt(), 0);
    EXPECT_GT(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CfgIncidentTypes")).toInt(), 0);
    EXPECT_GT(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM CFGINCHG")).toInt(), 0);
    for (const char *item : {"DisciplinaryCheckListQuestion3", "DisciplinaryCheckListQuestion6"})
        EXPECT_FALSE(
            dtmSharedINI->GetStringValue(QStringLiteral("JailIncident"), QLatin1String(item), QString())
                .trimmed()
                .isEmpty())
            << item;
}

INSTANTIATE_TEST_SUITE_P(Backends, DemoBookingsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
