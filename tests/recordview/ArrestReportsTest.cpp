// The arrest report import from the case record: the frame's scan and import actions under the
// rights and the site setting, the arrest reports window's lists, choice and refusals, and an
// import that lands in the case, its charges and victims, with the report stamped.
#include "ArrestRows.h"
#include "foundation/data/KeptReads.h"
#include "RecordViewFixture.h"
#include "../support/ScreenFit.h"
#include "details/fraCases.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmJail_Progress.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/frmDetails.h"
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace rvtest;
using namespace tvxtest;

namespace {

const char *const kScanQuestion = "Do you want to continue with arrest reports scanning?";

class ArrestReportsTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        arrest = site->open("ARREST");
        jail->execute(
            "INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, UNIQUEKEY) VALUES ('F1', 'FELONY 1', "
            "'CL1')");
        jail->execute(
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, STATUS, "
            "TransmitStatusKey, UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1, 0, 'F1', 2, 'CK1')");
    }
    void TearDown() override {
        arrest.reset();
        RecordViewFixture::TearDown();
    }
    // A report of B1's person: a finished arrest unless the values say otherwise.
    void report(const QString &no, const QDate &day, const QList<QPair<QString, QVariant>> &values = {}) {
        insertArrestReport(*arrest, no, day, QTime(10, 0), values);
        insertArrestPerson(*arrest, no, "MB1", "A", "ADAMS", "ANN");
    }
    // R1: three charges, a victim, the officer's bond; R2, newer, still being written.
    void twoReports() {
        report("R1", QDate(2024, 3, 1), {{"LEO_ROR", 1}, {"LEOBOND", "350.00"}, {"ARROFFNAME", "DEP FROST"}});
        insertArrestCharge(*arrest, "R1", "2913.02", "THEFT", "100.00");
        insertArrestCharge(*arrest, "R1", "2903.13", "ASSAULT", "250.00");
        insertArrestCharge(*arrest, "R1", "2921.33", "RESISTING ARREST");
        insertArrestPerson(*arrest, "R1", "V1", "V", "VANCE", "VICTOR", QDate(1990, 1, 1));
        report("R2", QDate(2024, 4, 1), {{"FINISHED", QVariant()}});
        insertArrestCharge(*arrest, "R2", "2917.11", "DISORDERLY CONDUCT");
    }
    // B1 held as the record view holds it, with the import right cached too.
    void hold() {
        ASSERT_NO_FATAL_FAILURE(holdCasesOfB1());
        RegisterCaseFrame();
        dtmTarvex->xsImportArrestChargesAccess = "FA";
    }
    // The arrest reports window from the case record's import action; the record closes after.
    void throughWindow(ui::ModalDriver::Step step) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &w) {
            w.click("btnImportArrestCharges");
            w.click("bbButton");
        });
        driver.then("frmTvxArrestReports", std::move(step));
        run(driver);
    }
    static QTableView *grid(ui::ModalWindow &w, const char *name) {
        return w.find<TfraTvxGenericGrid>(name)->wwDBGrid1;
    }
    static QStringList rowsOf(QTableView *v, int column) {
        QStringList out;
        for (int r = 0; r < v->model()->rowCount(); ++r)
            out << v->model()->index(r, column).data().toString();
        return out;
    }
    // Clicks a row of a grid, with Shift or Control to add to the choice.
    static void clickRow(QTableView *v, int row, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods,
                          v->visualRect(v->model()->index(row, 0)).center());
    }
    QStringList chargesOfCase() {
        QStringList out;
        for (const auto &r : jail->rows("SELECT CHARGENO, FSN, BONDCHARGEAMOUNT FROM TVXCHARGE WHERE BOOKNO "
                                        "= 'B1' ORDER BY CHARGENO"))
            out << r[0].toString().trimmed() + "|" + r[1].toString().trimmed() + "|" +
                       QString::number(r[2].toDouble());
        return out;
    }
    int run(ui::ModalDriver &driver) {
        const int r = ViewDetails(5, false);
        driver.verify();
        return r;
    }

    std::unique_ptr<db::Connection> arrest;
};

} // namespace

// The officer picks the older report and two of its charges (Shift-click); the case takes the
// report, the charges and the victim come in, the report carries the booking number, and the
// window's log rows frame the import.
TEST_P(ArrestReportsTest, ImportChosenChargesOfAReport) {
    twoReports();
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    QStringList caseCharges;
    driver.then("frmDetails", [&](ui::ModalWindow &w) {
        auto *import = w.find<QPushButton>("btnImportArrestCharges");
        EXPECT_EQ(import->text(), "&Import Arrest Charges");
        ASSERT_TRUE(import->isEnabled());
        w.click("btnImportArrestCharges");
        caseCharges = rowsOf(grid(w, "fraCharges"), 1);
        w.click("bbButton");
    });
    driver.then("frmTvxArrestReports", [&](ui::ModalWindow &w) {
        EXPECT_EQ(w.title(), "Arrest Reports");
        EXPECT_TRUE(tvxtest::fitsWorkstationScreen(w.widget()));
        QTableView *reports = grid(w, "grdArrest");
        EXPECT_EQ(rowsOf(reports, 0), (QStringList{"R2", "R1"})) << "newest first";
        clickRow(reports, 1);
        QTableView *charges = grid(w, "grdCharges");
        EXPECT_EQ(rowsOf(charges, 1), (QStringList{"2903.13", "2913.02", "2921.33"}));
        EXPECT_EQ(rowsOf(grid(w, "grdVictims"), 1), QStringList{"VANCE"});
        clickRow(charges, 0);
        clickRow(charges, 1, Qt::ShiftModifier);
        w.click("btnImport");
    });
    run(driver);
    boxes.verify();
    EXPECT_EQ(caseCharges, (QStringList{"2903.13", "2913.02"})) << "the frame's grid shows them";
    EXPECT_EQ(chargesOfCase(), (QStringList{"CHRG0001|2903.13|250", "CHRG0002|2913.02|100"}));
    // The empty court case number, saved as "000-0000" before the window opened, took the report's.
    const auto c = jail->rows(
        "SELECT ARRESTNO, OFFENSENO, BONDLEO, BONDLEOAMOUNT, BONDLEOAUTH, COURTCASENUM FROM TVXCASE "
        "WHERE UNIQUEKEY = 'CK1'");
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0][0].toString().trimmed(), "R1");
    EXPECT_EQ(c[0][1].toString().trimmed(), "OFF-R1");
    EXPECT_TRUE(c[0][2].toBool());
    EXPECT_EQ(c[0][3].toDouble(), 350.0);
    EXPECT_EQ(c[0][4].toString().trimmed(), "DEP FROST");
    EXPECT_EQ(c[0][5].toString().trimmed(), "CC-R1");
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXVICTIM WHERE BOOKNO = 'B1' AND CASENO = 'CASE0001' AND "
                           "VICKORVID = 'V1' AND ARRESTNO = 'R1'")
                  .toInt(),
              1);
    EXPECT_EQ(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'R1'").toString().trimmed(), "B1");
    EXPECT_TRUE(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'R2'").isNull());
    for (const char *action : {"Import Arrest Reports - Start", "Import Arrest Reports - End"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(
            jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :A AND KEY1 = 'B1' AND KEY2 = "
                         "'MB1' AND EVENT_TABLE = 'TvxCase,TvxCharge,TvxVictims'",
                         {{"A", action}})
                .toInt(),
            1);
    }
}

// Each refusal of the window says why and changes nothing; the window stays open for another try.
TEST_P(ArrestReportsTest, RefusalsLeaveEverythingAsItWas) {
    report("R-EMPTY", QDate(2024, 5, 6));
    report("R-DRAFT", QDate(2024, 5, 5), {{"FINISHED", QVariant()}});
    report("R-WARRANT", QDate(2024, 5, 4), {{"ARRESTTYPE", "W"}, {"WARSTATUS", "I"}});
    report("R-TAKEN", QDate(2024, 5, 3));
    report("R-OK", QDate(2024, 5, 2));
    for (const char *no : {"R-DRAFT", "R-WARRANT", "R-TAKEN", "R-OK"})
        insertArrestCharge(*arrest, no, "2913.02", "THEFT");
    // Another active case of the booking carries R-TAKEN already; a closed one is no obstacle.
    jail->execute(
        "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, ARRESTNO, UNIQUEKEY) "
        "VALUES ('B1', 'CASE0002', 2, 'MB1', 1, 0, 'R-TAKEN', 'CK2'), ('B1', 'CASE0003', 3, 'MB1', 0, 0, "
        "'R-OK', 'CK3')");
    ASSERT_NO_FATAL_FAILURE(hold());
    const struct {
        const char *report;
        bool choose;
        ui::BoxIcon icon;
        QString text;
    } cases[] = {
        {"R-EMPTY", true, ui::BoxIcon::Information,
         "No Charges to import available on selected Arrest report.\r\n\nPlease select another report from "
         "top "
         "grid."},
        {"R-OK", false, ui::BoxIcon::Information,
         "You must select an Arrest Charge or click Cancel to \r\nreturn to the Charges list."},
        {"R-DRAFT", true, ui::BoxIcon::Information, "Report has to be finished before import."},
        {"R-WARRANT", true, ui::BoxIcon::Information, "Report has to be served before import"},
        {"R-TAKEN", true, ui::BoxIcon::Warning,
         "Arrest No R-TAKENhas been previously \r\nimported into another Inmate Case. \r\n\r\nImport "
         "Aborted!"},
    };
    ui::ScriptedResponder boxes;
    for (const auto &c : cases)
        boxes.expect(c.icon, c.text);
    throughWindow([&](ui::ModalWindow &w) {
        QTableView *reports = grid(w, "grdArrest");
        QTableView *charges = grid(w, "grdCharges");
        for (const auto &c : cases) {
            SCOPED_TRACE(c.report);
            const int row = int(rowsOf(reports, 0).indexOf(c.report));
            ASSERT_GE(row, 0);
            clickRow(reports, row);
            if (c.choose && charges->model()->rowCount() > 0) clickRow(charges, 0);
            w.click("btnImport");
            EXPECT_TRUE(w.widget()->isVisible());
        }
        w.click("btnClose");
    });
    boxes.verify();
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXCHARGE").toInt(), 0);
    EXPECT_TRUE(
        jail->scalar("SELECT ARRESTNO FROM TVXCASE WHERE UNIQUEKEY = 'CK1'").toString().trimmed().isEmpty());
    EXPECT_EQ(arrest->scalar("SELECT COUNT(*) FROM Arrest WHERE TARVEXNO IS NOT NULL").toInt(), 0);
    EXPECT_EQ(auditRows("Import Arrest Reports - Start"), 0);
}

// The case's own report is left out until "Show Imported Records"; "Select ALL Charges" chooses
// every charge, or says there is none; a juvenile victim is masked for a user without the right.
TEST_P(ArrestReportsTest, ImportedReportsSelectAllAndJuvenileVictims) {
    twoReports();
    report("R0", QDate(2024, 1, 1));
    insertArrestPerson(*arrest, "R0", "VJ", "V", "YOUNG", "YARA", QDate(2015, 6, 1));
    jail->execute("UPDATE TVXCASE SET ARRESTNO = 'R1' WHERE UNIQUEKEY = 'CK1'");
    setRight("ALL_APPS", "VIEWJUV", "XX");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "No charges to select from.");
    throughWindow([&](ui::ModalWindow &w) {
        QTableView *reports = grid(w, "grdArrest");
        QTableView *charges = grid(w, "grdCharges");
        EXPECT_EQ(rowsOf(reports, 0), (QStringList{"R2", "R0"}));
        clickRow(reports, 1);
        EXPECT_EQ(rowsOf(grid(w, "grdVictims"), 1), QStringList{"[JUVENILE]"});
        w.click("btnSelectAllCharges"); // R0 has none
        w.setChecked("chkShowImported", true);
        EXPECT_EQ(rowsOf(reports, 0), (QStringList{"R2", "R1", "R0"}));
        clickRow(reports, 1);
        w.click("btnSelectAllCharges");
        EXPECT_EQ(charges->selectionModel()->selectedRows().size(), 3);
        w.setChecked("chkShowImported", false);
        EXPECT_EQ(rowsOf(reports, 0), (QStringList{"R2", "R0"}));
        w.click("btnClose");
    });
    boxes.verify();
}

// The scan: with reports it offers the import (No: told how to import later; Yes: the window),
// without it says so and the import reads "No Arrest Charges".
TEST_P(ArrestReportsTest, ScanOffersTheImport) {
    const char *found =
        "           [2] Arrest Reports Found ! \r\n\r\nDo You Want To Select One Now For Importing ?";
    const char *later = "You have selected not to import now. If you want to import later, you \r\ncan press "
                        "the [Import Arrest Reports] button'";
    twoReports();
    ASSERT_NO_FATAL_FAILURE(hold());
    const struct {
        int answer;
        bool window;
    } answers[] = {{ui::No, false}, {ui::Yes, true}};
    for (const auto &a : answers) {
        SCOPED_TRACE(a.answer);
        ui::ScriptedResponder boxes;
        boxes.expect(kScanQuestion, ui::Yes).expect(found, a.answer);
        if (!a.window) boxes.expect(ui::BoxIcon::Information, later);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &w) {
            w.click("btnScanArrestReports");
            EXPECT_EQ(frmJail_Progress, nullptr) << "progress closed";
            w.click("bbButton");
        });
        if (a.window) driver.then("frmTvxArrestReports", [](ui::ModalWindow &w) { w.click("btnClose"); });
        run(driver);
        boxes.verify();
    }
    // The person has no reports (any more).
    arrest->execute("UPDATE Arr_Per SET KORVID = 'MB9'");
    ui::ScriptedResponder boxes;
    boxes.expect(kScanQuestion, ui::Yes).expect(ui::BoxIcon::Information, "No Arrest Reports Found !");
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        auto *import = w.find<QPushButton>("btnImportArrestCharges");
        EXPECT_EQ(import->text(), "No Arrest Charges");
        EXPECT_FALSE(import->isEnabled());
        EXPECT_TRUE(w.find<QPushButton>("btnScanArrestReports")->isEnabled());
        w.click("btnScanArrestReports");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
}

// The site setting turns the import off: hidden, and the scan offers nothing.
TEST_P(ArrestReportsTest, ImportTurnedOffBySetting) {
    site->open("CFG")->execute("INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) "
                               "VALUES ('Tarvex', 'ImportOffenseCharges', '1', 'SI1')");
    keptreads::forgetAll();
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(kScanQuestion, ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        auto *import = w.find<QPushButton>("btnImportArrestCharges");
        EXPECT_FALSE(import->isVisible());
        EXPECT_EQ(import->text(), "N/A");
        w.click("btnScanArrestReports");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
}

// Each right the import needs, and a booking shown read-only, keep both actions shut.
TEST_P(ArrestReportsTest, RightsAndReadOnlyKeepTheActionsShut) {
    twoReports();
    ASSERT_NO_FATAL_FAILURE(hold());
    TdtmTarvex *t = dtmTarvex;
    for (QString *level : {&t->xsImportArrestChargesAccess, &t->xsAdd_EditCasesAccess, &t->xsTvxAccessLevel,
                           static_cast<QString *>(nullptr)}) {
        SCOPED_TRACE(level ? "right" : "read-only");
        if (level)
            *level = "XX";
        else
            t->xbViewMode = true;
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &w) {
            EXPECT_FALSE(w.find<QPushButton>("btnImportArrestCharges")->isEnabled());
            EXPECT_FALSE(w.find<QPushButton>("btnScanArrestReports")->isEnabled());
            w.click("bbButton");
        });
        run(driver);
        boxes.verify();
        if (level) *level = "FA";
    }
}

// A cancelled case is refused before the window opens.
TEST_P(ArrestReportsTest, CancelledCaseIsRefused) {
    twoReports();
    jail->execute("UPDATE TVXCASE SET CANCEL = 1 WHERE UNIQUEKEY = 'CK1'");
    ASSERT_NO_FATAL_FAILURE(hold());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "A change can't be made to a canceled, closed or dismissed case. To do so, "
                 "contact \r\nyour Supervisor.");
    ui::ModalDriver driver;
    driver.then("frmDetails", [](ui::ModalWindow &w) {
        w.click("btnImportArrestCharges");
        w.click("bbButton");
    });
    run(driver);
    boxes.verify();
    EXPECT_EQ(arrest->scalar("SELECT COUNT(*) FROM Arrest WHERE TARVEXNO IS NOT NULL").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ArrestReportsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
