// The demo site as the run script builds it (the demo code tables, then the generated jail): an
// officer opens a booking of every kind the generator makes and leaves it unchanged, by Cancel,
// Escape and the close box: no message box on the way out, and the booking as it was. Before, every
// demo booking lacked the jurisdiction the site requires, and no road out of an unchanged record was
// left; a demo weekender stopped being one when its record closed.
#include "CodeTables.h"
#include "DemoData.h"
#include "RecordViewFixture.h"
#include "foundation/config/dtmMastCfg.h"
#include "mainwindow/InmateListQuery.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include <QLineEdit>

using namespace rvtest;

namespace {

class DemoBookingsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addUser(tvxtest::kUser, true);
        site::loadCodeTables(site->siteDir(), site::demoCodeTables(), QStringLiteral("demo-codes.txt"));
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

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TProgramStartup> startup;
};

enum class Leave { Cancel, Escape, CloseBox };

} // namespace

TEST_P(DemoBookingsTest, EveryKindOfDemoBookingOpensAndClosesUnchanged) {
    ui::ModalDriver signIn;
    signIn.then("frmLoginDialog", tvxtest::signInStep());
    startup = std::make_unique<TProgramStartup>();
    ASSERT_EQ(startup->Start(), TProgramStartup::Outcome::Ready);
    signIn.verify();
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

INSTANTIATE_TEST_SUITE_P(Backends, DemoBookingsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
