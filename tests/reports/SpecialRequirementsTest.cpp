// The kitchen's and housing's lists of special requirements: today's meal service with its
// counts, the requirements by requirement and by inmate, and by dorm; the options window offers
// only requirements that are not meals. Read from the text device on both backends.
#include "ReportMasterStub.h"
#include "SiteFixture.h"
#include "booking/BookingInterfaces.h"
#include "foundation/config/dtmMastCfg.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/SpecialRequirementsByDormReport.h"
#include "reports/dmMealServiceRpt.h"
#include <QListWidget>
#include <gtest/gtest.h>

using namespace db;

namespace {

using Master = ReportMasterStub;

// Seeds a jail database with five inmates and six dated requirements, runs each report against it
// and compares the text elements of the documents produced. SetUp installs a preview handler that
// stores every document in docs, and texts() reads the newest one, so a test has to run a report
// before it reads anything. Reports that open an options window are driven by a handler queued
// through options() beforehand, which also records the offered requirements. Expected names and
// counts in the tests all follow from the rows in SetUp, so changing one row there can shift
// several expectations.
class SpecialRequirementsTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        master.c = jail.get();
        // The handler replaces the preview and keeps a copy of the document, while the handler it
        // displaces is saved for TearDown. The lambda captures this, so it must not stay installed
        // after the fixture is gone.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // The last value is the meal flag: VEG and KOS count as meals, BUN and WHL do not. The
        // description fills both the Requirement and Description columns, so either one prints the
        // same text. The first entry spells out std::tuple so that the others can be plain braces.
        for (const auto &[key, desc, meal] : {std::tuple{"VEG", "Vegetarian", 1}, {"KOS", "Kosher", 1},
                                              {"BUN", "Bottom Bunk", 0}, {"WHL", "Wheelchair", 0}})
            jail->execute("INSERT INTO CfgSpecialRequirements (Requirement, UniqueKey, Description, MealService) "
                          "VALUES (:D, :K, :D, :M)",
                          {{"D", desc}, {"K", key}, {"M", meal}});
        jail->execute("INSERT INTO CfgCell (FacilityID, Facility, DormCode, Pod, CellNo, UNIQUEKEY) VALUES ('MAIN', "
                      "'Main Jail', 'N', 'P1', '101', 'CELL101')");
        jail->execute("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, DORMDESC, UNIQUEKEY) VALUES ('MAIN', 'N', "
                      "'North Dorm', 'DORMN')");
        // The insert above does not set CellKey, so it is read back; with a single row in the
        // table no filter is needed.
        const QVariant cell = jail->scalar("SELECT CellKey FROM CfgCell");
        // ADAMS is the only inmate given a cell, and that is what ties A1 to North Dorm. The
        // others keep a null cell key and have just a pod.
        book("A1", "ADAMS", "P1", cell);
        book("B1", "BAKER", "P1");
        book("C1", "COLE", "P2");
        book("D1", "DOE", "P2");
        // EVANS is in facility EAST, so reports run for MAIN must leave this inmate out of lists
        // and counts.
        book("E1", "EVANS", "P1", {}, "EAST");
        // Dates are set relative to the day of the run, so active and expired rows keep their
        // meaning whenever the tests are run.
        const QDate today = QDate::currentDate();
        require("A1", "VEG", today.addDays(-1), {});
        // Without a start or an end the requirement has no limits and counts as active.
        require("A1", "WHL", {}, {});
        require("C1", "KOS", today.addDays(-5), today.addDays(-1)); // ended yesterday
        require("C1", "BUN", {}, today);                            // ends today: still active
        require("D1", "WHL", today.addDays(1), {});                 // starts tomorrow: expired
        // An active meal in the other facility: if the facility filter were lost, E1 would turn up
        // beside A1 in the meal service list.
        require("E1", "VEG", {}, {});
    }
    void TearDown() override {
        // Restored first, because the installed lambda points at this fixture. The connection is
        // then released before the base fixture takes down the site it was opened from.
        report::setPreviewHandler(previous);
        jail.reset();
        SiteFixture::TearDown();
    }
    void book(const QString &bookNo, const QString &last, const QString &pod, const QVariant &cell = {},
              const QString &faci = "MAIN") {
        // The unique key is the booking number with a U in front, such as UA1 for A1, and
        // require() builds the same key to attach its rows. Every inmate gets the names ANN and M,
        // hence expected texts like "COLE, ANN M".
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, FACILITY, "
                      "NAMERELEAS, POD, CELLKEY, SEX, RACE) VALUES (:B, :B, :U, :L, 'ANN', 'M', :F, 'Main Jail', 0, "
                      ":P, :C, 'F', 'W')",
                      {{"B", bookNo}, {"U", "U" + bookNo}, {"L", last}, {"F", faci}, {"P", pod}, {"C", cell}});
    }
    void require(const QString &bookNo, const QString &key, const QDate &start, const QDate &end) {
        // Static, so numbering runs on across tests and each row gets a new key: SR1, SR2 and so
        // on.
        static int n = 0;
        // An invalid QDate, which is what {} passes, becomes a null value and so an open start or
        // end. A valid date is stored as midnight: an end of today is today at 00:00, yet the
        // tests expect it to be active still, so the reports have to compare by day and not by
        // time.
        const auto at = [](const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); };
        jail->execute("INSERT INTO TvxSpecialRequirements (FK_TvxUniqueKey, FK_SRUniqueKey, StartDate, EndDate, "
                      "UniqueKey) VALUES (:T, :K, :S, :E, :U)",
                      {{"T", "U" + bookNo}, {"K", key}, {"S", at(start)}, {"E", at(end)}, {"U", QString("SR%1").arg(++n)}});
    }
    QStringList texts(const QString &element) const {
        QStringList out;
        // Reads only the last document and keeps the entries in document order, so comparisons
        // check sorting as well as content. Calling this while docs is empty is undefined, which
        // is why some tests assert the size first.
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    // The options window: the requirements offered, then `checked` ticked, the status chosen
    // and Print (or Cancel when `print` is false).
    void options(ui::ModalDriver &driver, const QStringList &checked, const QString &status, bool print = true) {
        // This only queues the handler; it runs when the report opens the window, so call
        // options() before the report. The arguments are captured by value because they are used
        // after this function has returned.
        driver.then("frmSpecialRequirementsReportOptions", [this, checked, status, print](ui::ModalWindow &w) {
            auto *list = w.find<QListWidget>("chklstRequirements");
            // Cleared for each window, so offered describes the latest one and not a running
            // total.
            offered.clear();
            for (int i = 0; i < list->count(); ++i) {
                offered << list->item(i)->text();
                if (checked.contains(list->item(i)->text())) list->item(i)->setCheckState(Qt::Checked);
            }
            w.setChecked(status, true);
            w.click(print ? "btnPrint" : "btnCancel");
        });
    }

    std::unique_ptr<Connection> jail;
    Master master;
    QStringList offered;
    // Grows through a test and is not cleared between reports, so the sizes checked are running
    // totals.
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

} // namespace

TEST_P(SpecialRequirementsTest, MealServiceShowsTodaysSpecialMealsAndCountsEveryMeal) {
    {
        // The inner block ends this responder's life before the second one, with its own expected
        // message, is created below.
        ui::ScriptedResponder boxes;
        TdtmMealServiceRpt m;
        m.xsFacilityID = "MAIN";
        m.MealService();
        EXPECT_TRUE(boxes.shown().isEmpty());
    }
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtBookNo"), QStringList{"A1"});
    EXPECT_EQ(texts("txtCellNo"), QStringList{"Cell not assigned."});
    EXPECT_EQ(texts("txtDescription"), QStringList{"Vegetarian"});
    EXPECT_EQ(texts("txtDorm"), (QStringList{"P1", "P2"}));
    // P1 holds A1 and B1: A1 has the vegetarian meal, leaving 1 regular. P2 holds C1 and D1, and
    // C1's kosher meal ended yesterday, so both are regular. That gives 3 regular plus 1 special,
    // 4 in all.
    EXPECT_EQ(texts("txtRegular"), (QStringList{"1", "2"}));
    EXPECT_EQ(texts("txtSpecial"), (QStringList{"1", "0"}));
    EXPECT_EQ(texts("txtDormTotal"), (QStringList{"2", "2"}));
    EXPECT_EQ(texts("txtTotalMeals"), QStringList{"4"});
    EXPECT_EQ(texts("txtTotalRegular"), QStringList{"3"});
    EXPECT_EQ(texts("txtTotalSpecial"), QStringList{"1"});

    // No special meal active today: the text, and the list of every inmate all the same.
    jail->execute("UPDATE TvxSpecialRequirements SET EndDate = :E WHERE FK_SRUniqueKey = 'VEG'",
                  {{"E", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))}});
    ui::ScriptedResponder boxes;
    boxes.expect("There are no Special Meals today.");
    TdtmMealServiceRpt m;
    m.xsFacilityID = "MAIN";
    m.MealService();
    boxes.verify();
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_TRUE(texts("txtBookNo").isEmpty());
    EXPECT_EQ(texts("txtSpecial"), (QStringList{"0", "0"}));
    EXPECT_EQ(texts("txtRegular"), (QStringList{"2", "2"}));
}

TEST_P(SpecialRequirementsTest, RequirementListsFollowTheChosenRequirementsAndDates) {
    struct Case {
        bool byInmate;
        QStringList checked;
        QString status;
        QStringList names, descriptions;
        QString inReport;
    };
    // The first case is ordered by requirement, so COLE's Bottom Bunk comes before ADAMS's
    // Wheelchair; the by-inmate cases are ordered by name, ADAMS before DOE.
    const Case cases[] = {
        // Nothing ticked: every requirement that is not a meal; active today by default.
        {false, {}, "rbActiveOnly", {"COLE, ANN M", "ADAMS, ANN M"}, {"Bottom Bunk", "Wheelchair"}, "2"},
        // Expired: one that starts tomorrow counts; the meal that ended yesterday is no part of it.
        {true, {}, "rbExpiredOnly", {"DOE, ANN M"}, {"Wheelchair"}, "1"},
        {true, {"Wheelchair"}, "rbAllRequirements", {"ADAMS, ANN M", "DOE, ANN M"}, {"Wheelchair", "Wheelchair"}, "2"},
    };
    for (const Case &c : cases) {
        ui::ModalDriver driver;
        options(driver, c.checked, c.status);
        TdtmMealServiceRpt m;
        m.xsFacilityID = "MAIN";
        m.AgencyProvider = &master;
        if (c.byInmate)
            m.PrintRequirementsByInmateReport();
        else
            m.PrintSpecialRequirementsReport();
        driver.verify();
        EXPECT_EQ(offered, (QStringList{"Bottom Bunk", "Wheelchair"}));
        EXPECT_EQ(texts("txtFullName"), c.names) << c.status.toStdString();
        EXPECT_EQ(texts(c.byInmate ? "txtDescription" : "txtRequirement"), c.descriptions) << c.status.toStdString();
        // Counts all MAIN inmates, A1 to D1, whatever was ticked; only txtInReport follows the
        // selection.
        EXPECT_EQ(texts("txtInFacility"), QStringList{"4"});
        EXPECT_EQ(texts("txtInReport"), QStringList{c.inReport});
        EXPECT_EQ(texts("lblBy"), QStringList{c.byInmate ? "By Inmate" : "By Requirement"});
    }
    EXPECT_EQ(docs.size(), 3u);

    // Nobody meets the criteria: the text, no print; cancelled: nothing at all.
    ui::ScriptedResponder boxes;
    boxes.expect("There are no inmates that meet the specified criteria.");
    ui::ModalDriver driver;
    // Handlers are used in the order queued: the first serves the by-requirement report, the
    // second cancels the by-inmate one. The only Bottom Bunk row ends today and is still active,
    // so asking for expired ones finds nobody.
    options(driver, {"Bottom Bunk"}, "rbExpiredOnly");
    options(driver, {}, "rbActiveOnly", false);
    TdtmMealServiceRpt m;
    m.xsFacilityID = "MAIN";
    m.AgencyProvider = &master;
    m.PrintSpecialRequirementsReport();
    m.PrintRequirementsByInmateReport();
    driver.verify();
    boxes.verify();
    // Still the three documents from the loop, so neither the empty result nor the cancel produced
    // one.
    EXPECT_EQ(docs.size(), 3u);
}

TEST_P(SpecialRequirementsTest, ByDormGroupsTheChosenRequirementsByDorm) {
    {
        ui::ModalDriver driver;
        options(driver, {"Bottom Bunk", "Wheelchair"}, "rbAllRequirements");
        // The stub fills all three provider roles, and the agency, facility and user texts checked
        // below come out of this call.
        RunSpecialRequirementsByDormReport(&master, &master, &master);
        driver.verify();
    }
    ASSERT_EQ(docs.size(), 1u);
    // The dorm is found through the cell, not the pod: COLE and DOE have pod P2 but no cell and
    // land in the unassigned group, which comes first. ADAMS follows under North Dorm.
    EXPECT_EQ(texts("txtDormDesc"), (QStringList{"<Dorm not assigned.>", "North Dorm"}));
    EXPECT_EQ(texts("txtName"), (QStringList{"COLE, ANN M", "DOE, ANN M", "ADAMS, ANN M"}));
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"C1", "D1", "A1"}));
    EXPECT_EQ(texts("txtDescription"), (QStringList{"Bottom Bunk", "Wheelchair", "Wheelchair"}));
    EXPECT_EQ(texts("lblAgencyName"), QStringList{"Test County"});
    EXPECT_EQ(texts("lblFacility"), QStringList{"Main Jail"});
    EXPECT_EQ(texts("txtUserName"), QStringList{"JDOE"});

    // Nothing ticked: refused.
    ui::ScriptedResponder boxes;
    // Unlike the two lists above, where ticking nothing means every non-meal requirement, this
    // report insists on a choice and prints nothing without one.
    boxes.expect("You must select at least one Special Requirement for the report.");
    ui::ModalDriver driver;
    options(driver, {}, "rbAllRequirements");
    RunSpecialRequirementsByDormReport(&master, &master, &master);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(docs.size(), 1u);
    // A null first provider must raise an exception before any window is needed, as no handler is
    // queued for one.
    EXPECT_THROW(RunSpecialRequirementsByDormReport(nullptr, &master, &master), std::exception);
}

// Runs each TEST_P once per entry of backends(), with backendName supplying the suffix of the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, SpecialRequirementsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
