/*
 * Runs the jail configuration module against a test database, once for each backend, and checks
 * its option files, display formats, container rules, lookups, facility choice and code table
 * rules. The fixture has a connection of its own, jail, to fill tables and read results, while the
 * module works on dbJail unless a caller hands it another. A test that needs option files writes
 * them before create(), which builds the module. Message boxes and modal dialogs are answered by
 * scripted helpers, which are told what to expect before the call that shows them.
 */
#include "foundation/config/dtmJAILCFG.h"
#include "QtPrint.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/LookupDialog.h"
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace db;

namespace {

class JailCfgTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        // Display formats are shared by the whole process and the module changes them when it is
        // built, so they are saved first and put back in TearDown.
        savedFormats = displayFormats();
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        // The booking tables belong to the booking module; the container rules only need to know
        // which bookings are current.
        if (!jail->tableExists("TARVEX")) jail->execute("CREATE TABLE TARVEX (BOOKNO varchar(15))");
    }
    void TearDown() override {
        // Taken down in the reverse order of the set-up: the module, the connection, the formats,
        // and the site last.
        cfgModule.reset();
        jail.reset();
        displayFormats() = savedFormats;
        SiteFixture::TearDown();
    }
    void create() {
        // The site's formats take effect while the module is built, so the option file has to
        // exist before this call. cfgModule owns the object; dtmJAILCFG only points to it.
        cfgModule = std::make_unique<TdtmJAILCFG>();
        dtmJAILCFG = cfgModule.get();
    }
    void writeJailConfig(const QString &fileName, const QByteArray &text) {
        // The file goes next to the site's ini file and is closed, and so fully written, when f
        // leaves scope. A failed open is recorded as a failure but ends only this helper, not the
        // test that called it.
        QFile f(QFileInfo(site->iniPath()).absolutePath() + "/" + fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    void facility(const QString &id, const QString &desc) {
        // The key is filled up with zeros to 22 characters: EAST gives FACIEAST and 14 zeros.
        // Bound values let an id such as O'HARA go in unchanged.
        jail->execute("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES (:I, :D, :K)",
                      {{"I", id}, {"D", desc}, {"K", ("FACI" + id).leftJustified(22, '0')}});
    }
    // A location with containers; answers the location key.
    int location(const QString &code, int containers) {
        // The insert leaves out LOCKEY, so the key is read back by the location code. A code
        // should therefore be used only once in a test.
        jail->execute("INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, UNIQUEKEY) VALUES (:C, :C, :K)",
                      {{"C", code}, {"K", ("LOC" + code).leftJustified(22, '0')}});
        const int key =
            jail->scalar("SELECT LOCKEY FROM CFGPROPL WHERE LOCATIONCODE = :C", {{"C", code}}).toInt();
        // Containers are numbered from 1 and start out available: PR1 with two containers gets
        // PR1-1 and PR1-2.
        for (int i = 1; i <= containers; ++i)
            jail->execute(
                "INSERT INTO CFGPROPC (LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) VALUES "
                "(:L, :C, :N, 1, :K)",
                {{"L", key},
                 {"C", code},
                 {"N", QString("%1-%2").arg(code).arg(i)},
                 {"K", QString("CNT%1%2").arg(code).arg(i).leftJustified(22, '0')}});
        return key;
    }
    int container(int lockey, int n) {
        // Only %1 is replaced; the first % stays as the LIKE wildcard. For n = 2 the pattern is
        // %-2, which finds PR1-2.
        return jail
            ->scalar("SELECT CONTAINERID FROM CFGPROPC WHERE LOCKEY = :L AND CONTAINER LIKE :N",
                     {{"L", lockey}, {"N", QString("%-%1").arg(n)}})
            .toInt();
    }
    void item(const QString &bookNo, int lockey, int containerId, bool released) {
        // The counter is static and runs on across tests, so each item gets its own number and
        // key, but a test cannot count on a certain number. The booking need not exist in TARVEX.
        static int n = 0;
        ++n;
        jail->execute(
            "INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, PROPITEMINT, LOCKEY, CONTAINERID, "
            "RELEASE, UNIQUEKEY) VALUES (:B, 'PROP0001', :NO, :I, :L, :C, :R, :K)",
            {{"B", bookNo},
             {"NO", QString("PROPITEM%1").arg(n)},
             {"I", n},
             {"L", lockey},
             {"C", containerId},
             {"R", released ? 1 : 0},
             {"K", QString("ITEM%1").arg(n).leftJustified(22, '0')}});
    }
    bool available(int containerId) {
        // Reads the stored flag through jail, so it shows what the module has committed, or what
        // was done inside jail's own open transaction.
        return jail->scalar("SELECT AVAILABLE FROM CFGPROPC WHERE CONTAINERID = :C", {{"C", containerId}})
                   .toInt() != 0;
    }

    DisplayFormats savedFormats;
    std::unique_ptr<Connection> jail;
    std::unique_ptr<TdtmJAILCFG> cfgModule;
    // The callback turns what the responder reports into a test failure.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(JailCfgTest, SiteFormatsApplyToEveryDisplayAndParse) {
    // The file name is matched without regard to case.
    writeJailConfig("jailconfig.INI",
                    "[SYSTEM]\nKVXShortDateFormat=dd/mm/yyyy\nKVXLongTimeFormat=hh:nn:ss am/pm\n"
                    "[GUI]\nShowWarningLabels=0\n[REPORTS]\nSupervisorSignatureLabel=Sergeant\n");
    // Taken before create(), because building the module changes the shared formats.
    const QString workstationLongDate = displayFormats().longDateFormat;
    create();
    EXPECT_EQ(cfgModule->xsKVXShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(displayFormats().shortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(displayFormats().longDateFormat, workstationLongDate); // not given: kept

    // A date field shows and reads day first.
    jail->execute("INSERT INTO CfgCell (FacilityID, CellNo, MaintenanceHoldDateTime, UniqueKey) VALUES "
                  "('F1', 'A1', :D, 'CELLA1000000000000000A')",
                  {{"D", QDateTime(QDate(2024, 3, 4), QTime(0, 0))}});
    DataSet cells(jail.get());
    cells.setSql("SELECT * FROM CfgCell");
    cells.open();
    Field *when = cells.fieldByName("MaintenanceHoldDateTime");
    // The stored date is 4 March; month first it would read 03/04/2024.
    EXPECT_EQ(when->displayText(), "04/03/2024");
    cells.edit();
    // Read day first this is 5 June; month first it would be 6 May. The cancel below drops the
    // edit, so the row keeps its date.
    when->setAsString("05/06/2024");
    EXPECT_EQ(when->asDateTime().date(), QDate(2024, 6, 5));
    cells.cancel();
    EXPECT_EQ(dateTimeToString(QDateTime(QDate(2024, 3, 4), QTime(15, 7, 9))), "04/03/2024 03:07:09 pm");

    // A value in the file wins over the default: 0 reads as false although the default is true. An
    // entry missing from a section that exists gives the default passed in.
    EXPECT_FALSE(cfgModule->ReadJailConfigBoolean("GUI", "ShowWarningLabels", true));
    EXPECT_FALSE(cfgModule->ReadJailConfigBoolean("GUI", "AllowNonWeekenersInmatesCkeckInOut", false));
    EXPECT_EQ(cfgModule->ReadJailConfigString("REPORTS", "SupervisorSignatureLabel", "Not Applicable"),
              "Sergeant");
    EXPECT_EQ(cfgModule->ReadJailConfigString("REPORTS", "LieutenantSignatureLabel", "Not Applicable"),
              "Not Applicable");
    EXPECT_EQ(cfgModule->ReadJailConfigInteger("GUI", "Missing", 7), 7);
}

TEST_P(JailCfgTest, WithoutTheOptionFileTheWorkstationFormatsAndDefaultsHold) {
    const QString shortDate = displayFormats().shortDateFormat;
    // Only the UI settings file is written here. The two families of read methods use different
    // files, so one falls back to its defaults while the other finds its entry.
    writeJailConfig("TarvexUISettings.ini", "[Grid]\nColumns=BOOKNO,LNAME\n");
    create();
    EXPECT_EQ(displayFormats().shortDateFormat, shortDate);
    EXPECT_TRUE(cfgModule->ReadJailConfigBoolean("GUI", "ShowWarningLabels", true));
    EXPECT_EQ(cfgModule->ReadJailConfigString("REPORTS", "SupervisorSignatureLabel", "Not Applicable"),
              "Not Applicable");
    EXPECT_EQ(cfgModule->ReadJailUISettingsString("Grid", "Columns", ""), "BOOKNO,LNAME");
    EXPECT_EQ(cfgModule->ReadJailUISettingsString("Grid", "Missing", "x"), "x");
}

TEST_P(JailCfgTest, EveryCodeTableOpensOnAnEmptySite) {
    create();
    // This one call opens the code tables, and two of them are checked as samples. The datasets in
    // the loop are opened one by one, with no parameters set and no rows to find.
    EXPECT_NO_THROW(cfgModule->TurnTvxCFGTalesOn());
    EXPECT_TRUE(cfgModule->tblCFGDLL->isActive());
    EXPECT_TRUE(cfgModule->tblCFGGOC->isActive());
    for (DataSet *d : QList<DataSet *>{cfgModule->qryContainers, cfgModule->qryPropertyLocations,
                                       cfgModule->tblCheckedOutReasons, cfgModule->tblCfgRelationship})
        EXPECT_NO_THROW(d->open()) << d->objectName().toStdString();
}

// Prompts that open their own connection (the cell-range prompt) reach the site's databases
// through the module, and nothing once it is gone.
TEST_P(JailCfgTest, ProgramConnectionsAreOpenedWhileTheModuleLives) {
    facility("MAIN", "Main Jail");
    create();
    {
        // The block closes this connection before the module is destroyed below.
        std::unique_ptr<Connection> c = OpenProgramConnection("JAIL");
        ASSERT_TRUE(c->isOpen());
        EXPECT_EQ(c->scalar("SELECT FACILITYDESC FROM CFGFACI WHERE FACILITYID = 'MAIN'").toString(), "Main Jail");
    }
    cfgModule.reset();
    // The global must not point to the destroyed module when OpenProgramConnection is called next.
    dtmJAILCFG = nullptr;
    EXPECT_THROW(OpenProgramConnection("JAIL"), db::Error);
}

TEST_P(JailCfgTest, ContainerStatusFollowsTheBookingsUnreleasedItems) {
    create();
    const int loc = location("PR1", 2);
    const int c1 = container(loc, 1);
    // B1 counts as a current booking because it has a row in TARVEX. Its unreleased item lies in
    // the first container.
    jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY) VALUES ('B1', 'KB1')");
    item("B1", loc, c1, false);

    cfgModule->UpdateContainerStatus(loc, c1, "INUSE", "B1");
    EXPECT_FALSE(available(c1));
    // Any other status frees it only when no unreleased item of the booking is left in it.
    cfgModule->UpdateContainerStatus(loc, c1, "AVAILABLE", "B1");
    EXPECT_FALSE(available(c1));
    EXPECT_TRUE(cfgModule->RemainingInmateItemsOnContainer("B1", loc, c1));
    // With its only item released, the booking no longer holds the container, and the same call
    // that changed nothing before now frees it.
    jail->execute("UPDATE TVXPITEMS SET RELEASE = 1 WHERE BOOKNO = 'B1'");
    cfgModule->UpdateContainerStatus(loc, c1, "AVAILABLE", "B1");
    EXPECT_TRUE(available(c1));

    // With the caller's connection the change joins its transaction.
    jail->startTransaction();
    // The update has to run on jail. Made on the module's own connection it would survive the
    // rollback, and the container would read as in use.
    cfgModule->UpdateContainerStatus(loc, c1, "INUSE", "B1", jail.get());
    jail->rollback();
    EXPECT_TRUE(available(c1));
    // The shared query has to be back on the module's connection, or later calls would run on one
    // that belongs to the caller.
    EXPECT_EQ(cfgModule->qryCFGGeneric->connection(), cfgModule->dbJail);
}

TEST_P(JailCfgTest, AFailedItemLookUpLeavesTheContainerInUseAndFailsTheCallersStep) {
    create();
    const int loc = location("PR1", 1);
    const int c1 = container(loc, 1);
    jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY) VALUES ('B1', 'KB1')");
    item("B1", loc, c1, false);
    cfgModule->UpdateContainerStatus(loc, c1, "INUSE", "B1");
    ASSERT_FALSE(available(c1));
    // The item table cannot be read: nobody knows whether the container still holds the item.
    jail->execute("DROP TABLE TVXPITEMS");
    const QString shown = " On TdtmJailCFG.RemainingInmateItemsOnContainer";

    // Alone and inside the caller's transaction: one error box, the status kept, the step failed.
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in the caller's transaction" : "on the module's connection");
        // The box is announced before the call, which has to show it and then throw Abort.
        boxes.expectContaining(shown);
        if (inTransaction) jail->startTransaction();
        // A null connection means the module's own, so the two rounds cover both ways of calling.
        EXPECT_THROW(cfgModule->UpdateContainerStatus(loc, c1, "AVAILABLE", "B1",
                                                      inTransaction ? jail.get() : nullptr),
                     db::Abort);
        if (inTransaction) {
            // Had the status been written, a commit would keep it. PostgreSQL refuses to go on after
            // a failed statement: there the transaction can only roll back.
            if (GetParam() == Backend::SQLite)
                jail->commit();
            else
                jail->rollback();
        }
        boxes.verify();
        EXPECT_FALSE(available(c1));
    }
    // Asked alone, the look-up does not answer "none left" either.
    boxes.expectContaining(shown);
    EXPECT_THROW(cfgModule->RemainingInmateItemsOnContainer("B1", loc, c1), db::Abort);
    boxes.verify();
    // The shared query goes back to the module's connection even when the look-up ends in an
    // exception.
    EXPECT_EQ(cfgModule->qryCFGGeneric->connection(), cfgModule->dbJail);
}

TEST_P(JailCfgTest, ContainersAndLocationsAsThePropertyScreensSeeThem) {
    create();
    const int loc = location("PR1", 3);
    const int other = location("PR2", 1);
    const int c1 = container(loc, 1), c2 = container(loc, 2), c3 = container(loc, 3);
    jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY) VALUES ('B1', 'KB1')");
    jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY) VALUES ('B2', 'KB2')");
    item("B1", loc, c1, false); // B1's own container
    item("B2", loc, c2, false); // another inmate's
    item("B9", loc, c3, false); // a released booking's leftovers do not hold a container
    // The items were inserted directly, not through UpdateContainerStatus, so the flags are set by
    // hand. The third container stays marked available.
    jail->execute("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINERID IN (:A, :B)", {{"A", c1}, {"B", c2}});

    TKvxMSQuery *q = cfgModule->qryContainers;
    // Seen by B1, the list holds its own container and the free one. PR1-2 is left out because the
    // current booking B2 has an item in it. PR1-3 is offered because B9 has no row in TARVEX, so
    // its item does not count.
    q->setParam("LOCKEY", loc);
    q->setParam("BOOKNO", "B1");
    q->open();
    QStringList seen;
    for (q->first(); !q->eof(); q->next())
        seen << q->fieldByName("CONTAINER")->asString() + "=" + q->fieldByName("STATUS")->asString();
    EXPECT_EQ(seen, QStringList({"PR1-1=Used By This Inmate", "PR1-3=Available"}));
    q->close();

    TKvxMSQuery *l = cfgModule->qryPropertyLocations;
    l->open();
    ASSERT_TRUE(l->locate("LOCKEY", loc));
    EXPECT_EQ(l->fieldByName("ContainersOnLocation")->asInteger(), 3);
    // Two of the three containers are in use, so one is left and the location is not full.
    EXPECT_EQ(l->fieldByName("AmountUse2")->asInteger(), 2);
    EXPECT_EQ(l->fieldByName("Full")->asString(), "No");
    ASSERT_TRUE(l->locate("LOCKEY", other));
    EXPECT_EQ(l->fieldByName("AmountUse2")->asInteger(), 0);
    l->close();

    EXPECT_TRUE(cfgModule->InmateIsUsingContainersOnThisLocation("B1", loc));
    EXPECT_TRUE(cfgModule->InmateIsUsingThisContainer("B1", loc, c1));
    EXPECT_FALSE(cfgModule->InmateIsUsingThisContainer("B1", loc, c2));
    EXPECT_FALSE(cfgModule->InmateIsUsingContainersOnThisLocation("B1", other));
    EXPECT_FALSE(cfgModule->PropertyLocationFull(loc)); // c3 is still marked available
    // Now all three flags are 0. No current booking has an item in the third container, yet the
    // location counts as full: here the flags decide, not the items.
    jail->execute("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE LOCKEY = :L", {{"L", loc}});
    EXPECT_TRUE(cfgModule->PropertyLocationFull(loc));
    EXPECT_EQ(cfgModule->GetCurrentPropertyLocation_Key("PR2"), other);
    // An unknown code answers 0 and raises no error.
    EXPECT_EQ(cfgModule->GetCurrentPropertyLocation_Key("NONE"), 0);
}

TEST_P(JailCfgTest, LookupsTakeValuesNeverSql) {
    create();
    auto cfg = site->open("CFG");
    cfg->execute("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) VALUES "
                 "('Jail', 'Visits', 'Visiting rules', '44Cit|DzmAqaAdiJNi76{e')");
    cfg->execute("INSERT INTO CFGCustomReportText (OwnerModule, ReportName, ReportText, UniqueKey) VALUES "
                 "('Other', 'X', 'Not ours', 'OTHERMODULE00000000001')");
    // A text is found by its key only when its row belongs to the Jail module: the second row
    // exists but reads as empty. The third argument is compared as a plain value and matches no
    // key.
    EXPECT_EQ(cfgModule->GetCustomReportText("44Cit|DzmAqaAdiJNi76{e"), "Visiting rules");
    EXPECT_EQ(cfgModule->GetCustomReportText("OTHERMODULE00000000001"), "");
    EXPECT_EQ(cfgModule->GetCustomReportText("x' OR '1'='1"), "");

    jail->execute("INSERT INTO CFGGlobalFees (BOOKINGFEE, DAILYFEE, UNIQUEKEY) VALUES (25.5, 15, "
                  "'FEES000000000000000001')");
    // The argument names a column, and letter case does not matter. A column name cannot be bound
    // like a value, so a name that is not a fee column has to answer 0 without becoming part of
    // the SQL.
    EXPECT_DOUBLE_EQ(cfgModule->GetFees("BookingFee"), 25.5);
    EXPECT_DOUBLE_EQ(cfgModule->GetFees("DAILYFEE"), 15);
    EXPECT_DOUBLE_EQ(cfgModule->GetFees("IDCARDFEE"), 0); // null
    // Only fee columns are read.
    EXPECT_DOUBLE_EQ(cfgModule->GetFees("UNIQUEKEY"), 0);
    EXPECT_DOUBLE_EQ(cfgModule->GetFees("BOOKINGFEE FROM CFGGlobalFees; DELETE FROM CFGGlobalFees --"), 0);
    // The row is still there, so the DELETE inside the name above was not run.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM CFGGlobalFees").toInt(), 1);

    // Without a vendor marked as primary the answer is an empty text.
    EXPECT_EQ(cfgModule->GetPrimaryVendor(), "");
    jail->execute("INSERT INTO CFGVENDOR (VENDORNO, PRIMARYVENDOR, UNIQUEKEY) VALUES ('V2', 1, "
                  "'VEND000000000000000002')");
    EXPECT_EQ(cfgModule->GetPrimaryVendor(), "V2");
}

TEST_P(JailCfgTest, FacilityConditionBindsTheChosenCodes) {
    facility("EAST", "East Annex");
    facility("MAIN", "Main Jail");
    facility("O'HARA", "O'Hara Unit");
    create();
    auto chooseRows = [](QList<int> rows) {
        // The rows are captured by value because the callback runs later, when the dialog is open.
        return [rows](ui::ModalWindow &w) {
            auto *grid = w.find<QTableView>("grdLookup");
            for (int r : rows) {
                const QRect rect = grid->visualRect(grid->model()->index(r, 0));
                // A plain click adds its row to the choice, so clicks on rows 0 and 2 leave both
                // chosen. visualRect answers in viewport coordinates, which is why the click goes
                // to the viewport and not to the grid.
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            }
            w.click("btnOK");
        };
    };
    struct Case {
        QList<int> rows;
        bool cancel;
        QString text;
        QStringList codes;
    };
    // Rows 0, 1 and 2 are EAST, MAIN and O'HARA. The text holds only numbered placeholders and the
    // codes travel in the parameters: rows 0 and 2 give FaciCode1 = EAST and FaciCode2 = O'HARA. A
    // cancel leaves both empty.
    const QList<Case> cases{
        {{1}, false, "AND ( FaciCode = :FaciCode1)", {"MAIN"}},
        {{0, 2}, false, "AND ( FaciCode = :FaciCode1 OR FaciCode = :FaciCode2)", {"EAST", "O'HARA"}},
        {{}, false, "AND ( FaciCode = :FaciCode1)", {"EAST"}}, // nothing chosen: the first facility
        {{}, true, "", {}},
    };
    for (const Case &c : cases) {
        ui::ModalDriver driver([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
        // The answer is lined up first, because CreateFacilityString shows the dialog and does not
        // return until it is closed.
        if (c.cancel)
            driver.then("dlstSelectMultiFaci", [](ui::ModalWindow &w) { w.click("btnCancel"); });
        else
            driver.then("dlstSelectMultiFaci", chooseRows(c.rows));
        Params params;
        EXPECT_EQ(cfgModule->CreateFacilityString(params), c.text);
        QStringList codes;
        for (const Param &p : params.items())
            codes << p.value.toString();
        EXPECT_EQ(codes, c.codes);
        driver.verify();
    }
    EXPECT_EQ(cfgModule->dlstSelectMultiFaci()->windowTitle(), "Select Your Facility");

    // The condition and its values run as they are; a quote in a code is only a value.
    jail->execute("INSERT INTO CfgCell (FacilityID, CellNo, UniqueKey) VALUES ('O''HARA', 'C1', "
                  "'CELLOHARA0000000000001')");
    jail->execute("INSERT INTO CfgCell (FacilityID, CellNo, UniqueKey) VALUES ('MAIN', 'M1', "
                  "'CELLMAIN00000000000001')");
    DataSet cells(jail.get());
    // The condition takes the place of &Facilities. It starts with AND, so WHERE 1 = 1 stands
    // before it and also keeps the statement valid when the condition is empty. The inner SELECT
    // renames FacilityID to FaciCode, the name the condition uses.
    cells.setSql("SELECT X.CellNo FROM (SELECT CellNo, FacilityID AS FaciCode FROM CfgCell) X WHERE 1 = 1 "
                 "&Facilities ORDER BY X.CellNo");
    ui::ModalDriver driver([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    driver.then("dlstSelectMultiFaci", chooseRows({2}));
    Params params;
    const QString condition = cfgModule->CreateFacilityString(params);
    // The text and its values have to be in place before open(). Row 2 is O'HARA, so only cell C1
    // is found and M1 is left out.
    TdtmJAILCFG::SetFacilityCondition(cells, "Facilities", condition, params);
    cells.open();
    ASSERT_EQ(cells.recordCount(), 1);
    EXPECT_EQ(cells.fieldByName("CellNo")->asString(), "C1");
}

TEST_P(JailCfgTest, CodeTableRules) {
    create();
    // Opens the charge and log code tables, which are used below without an open() of their own.
    cfgModule->TurnTvxCFGTalesOn();
    // In-house charge codes are unique.
    TKvxMSQuery *charges = cfgModule->tblCFGINCHG;
    charges->append();
    charges->fieldByName("CHARGECODE")->setValue("C1");
    charges->fieldByName("CHARGEDESC")->setValue("Contraband");
    charges->post();
    charges->append();
    charges->fieldByName("CHARGECODE")->setValue("C1");
    // The rule runs inside post(), which shows the box and ends with Abort. The second row stays
    // unposted until cancel() drops it, leaving the stored row as the one to edit.
    boxes.expect(ui::BoxIcon::Error, "Duplicate Charge Codes are not allowed!");
    EXPECT_THROW(charges->post(), Abort);
    charges->cancel();
    // The search for duplicates has to leave out the row being posted, or C1 would clash with
    // itself.
    charges->edit(); // the stored row itself may be posted again
    charges->fieldByName("PENALTY")->setValue("10 days");
    EXPECT_NO_THROW(charges->post());

    // One consulate-notification log code at most; the second edit is cancelled.
    jail->execute("INSERT INTO CFGLOG (LogCode, CodeDesc, ConsulateNotificationLogCode, UniqueKey) VALUES "
                  "('CONS', 'Consulate', 1, 'LOGCONS000000000000001'), ('GEN', 'General', 0, "
                  "'LOGGEN0000000000000001')");
    TKvxMSTable *logs = cfgModule->tblCFGLOGCODE;
    // The table was already open when the two rows were inserted through jail, so it is read again
    // before locate can find them.
    logs->refresh();
    ASSERT_TRUE(logs->locate("LogCode", "CONS"));
    logs->edit();
    logs->fieldByName("ConsulateNotificationLogCode")->setValue(true); // its own row: allowed
    EXPECT_EQ(logs->state(), DataSetState::Edit);
    logs->cancel();
    ASSERT_TRUE(logs->locate("LogCode", "GEN"));
    logs->edit();
    boxes.expect(ui::BoxIcon::Error, "There can only be one Consulate Notification Log Code");
    // This rule runs as the value is set, not at post(): the edit is cancelled at once, the state
    // falls back to Browse and the stored rows keep a single marked code.
    logs->fieldByName("ConsulateNotificationLogCode")->setValue(true);
    EXPECT_EQ(logs->state(), DataSetState::Browse);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM CFGLOG WHERE ConsulateNotificationLogCode = 1").toInt(), 1);

    // Display texts of beds and check-in/out reasons.
    jail->execute(
        "INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, CheckInOutReasonString, UniqueKey) VALUES "
        "(-3, 'Weekend in', 'RSN0000000000000000003'), (5, 'Court', 'RSN0000000000000000005')");
    TKvxMSQuery *reasons = cfgModule->tblCheckedOutReasons;
    reasons->open();
    QStringList texts;
    for (reasons->first(); !reasons->eof(); reasons->next())
        texts << reasons->fieldByName("CheckInOutReasonStringTranslation")->asString();
    // Code -3 shows a fixed text in place of the stored one, while code 5 shows its text as
    // stored.
    EXPECT_EQ(texts, QStringList({"Court", "In For Weekend"}));
    TKvxMSQuery *beds = cfgModule->qryBed;
    beds->setParam("CELLKEY", 999);
    beds->open();
    // With no bed found there is no value, and the field has to show nothing rather than In Use.
    EXPECT_EQ(beds->fieldByName("AVAILABLE")->displayText(), "");
    beds->close();
    jail->execute("INSERT INTO CfgBed (CellKey, BedDesc, Available, UniqueKey) VALUES (999, 'A', 0, "
                  "'BED0000000000000000001')");
    // The query is closed and opened again to pick up the new bed. Its parameter still holds cell
    // 999.
    beds->open();
    EXPECT_EQ(beds->fieldByName("AVAILABLE")->displayText(), "In Use");

    // A cell's weekly times read empty when missing or zero, else in the process's time format.
    jail->execute("INSERT INTO CfgCell (FacilityID, CellNo, SUN_FROM, MON_FROM, UniqueKey) VALUES ('F1', "
                  "'W1', :FROM, :ZERO, 'CELLW10000000000000001')",
                  {{"FROM", QDateTime(QDate(1899, 12, 30), QTime(8, 30))},
                   {"ZERO", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}});
    TKvxMSQuery *cell = cfgModule->QryCell;
    // The query gets its own SQL here, and the module still has to format the time fields by their
    // names.
    cell->setSql("SELECT CellNo, SUN_FROM, SUN_TO, MON_FROM FROM CfgCell WHERE CellNo = 'W1'");
    cell->open();
    // Changed while the query is open: the text is made when it is asked for, so the new format
    // applies at once. SUN_TO was not inserted and is null, and MON_FROM is midnight on day zero,
    // so both read empty. TearDown puts the shared format back.
    displayFormats().shortTimeFormat = "h:nn am/pm";
    EXPECT_EQ(cell->fieldByName("SUN_FROM")->displayText(), "8:30 am");
    EXPECT_EQ(cell->fieldByName("SUN_TO")->displayText(), "");
    EXPECT_EQ(cell->fieldByName("MON_FROM")->displayText(), "");
    // Confirms that both announced boxes, for the duplicate charge and the second log code, were
    // shown.
    boxes.verify();
}

// Each TEST_P above runs once for every backend the harness lists. GetParam() tells a test which
// one it is on, and the backend's name becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, JailCfgTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
