/*
 * Runs the booking module TdtmTarvex against JAIL rows planted for each test, on each database
 * backend. A test plants bookings with book(), starts the module with create(), then opens
 * datasets, runs stored procedures or calls methods, and reads the result from a dataset, a
 * recording display or the fixture's separate connection. Shared settings reach the module through
 * globals, and the clock is fixed; both are set before the module is made and undone afterwards.
 * Boxes go to a scripted responder, which fails the test on one that was not announced. The
 * duration text is tested alone, without a site.
 */
#include "booking/dtmTarvex.h"
#include "foundation/data/KeptReads.h"
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSource.h"
#include "platform/db/Formats.h"
#include "support/InjectedFailure.h"
#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

using namespace db;

namespace {

// The module's own clock is held at this moment. Dates compared inside list queries still follow
// the real day, which is why book() counts back from today.
const QDateTime kNow(QDate(2024, 5, 10), QTime(14, 30, 0));

// The main window's tabs and status bar as the module writes them.
struct RecordingListDisplay : IInmateListDisplay {
    // Kept by index, so a test can tell a caption that was not written, which has no entry, from
    // one written as empty text.
    std::map<int, QString> captions;
    std::map<int, QString> panels;
    // Stands for no tab selected yet, as tab 0 is a valid choice.
    int selected = -1;
    void SetInmateTabCaption(int tab, const QString &c) override { captions[tab] = c; }
    void SetStatusPanelText(int panel, const QString &t) override { panels[panel] = t; }
    void SelectInmateTab(int tab) override { selected = tab; }
};

// One row for TARVEX or, with another table name, for TVXHISTO. The defaults describe an ordinary
// inmate of MAIN who is checked in, so a test spells out just what differs.
struct Booking {
    // The flags are positional: released, checked in, weekender, federal, other county. {"B5",
    // "K5", "MAIN", true, false, true} is thus a weekender who is out at the moment.
    Booking(QString b, QString k, QString f = "MAIN", bool rel = false, bool in = true, bool week = false,
            bool fed = false, bool other = false, QString j = {}, QString t = "TARVEX", bool arch = false)
        : bookNo(b), korvid(k), facility(f), released(rel), checkedIn(in), weekender(week), federal(fed),
          otherCounty(other), jurisdiction(j), table(t), archived(arch) {}
    QString bookNo;
    QString korvid;
    QString facility;
    bool released; // NAMERELEAS
    bool checkedIn;
    bool weekender;
    bool federal;
    bool otherCounty;
    QString jurisdiction;
    QString table;
    bool archived;
};

// Prepares the clock, the site and the shared settings, but leaves the module to each test. Rows,
// settings or faults that the module should meet at its creation can so be put in place first.
class TarvexTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        // Set ahead of everything else, so that no code under test reads the real time.
        TdtmTarvex::SetClock([] { return kNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
    }
    void TearDown() override {
        // The module goes first, while the objects behind the other globals still exist. Then come
        // the optional modules, the settings and the connections, and the site is taken down last.
        module.reset();
        mast.reset();
        access.reset();
        dtmAccess = nullptr;
        dtmMastCfg = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        cfg.reset();
        jail.reset();
        // Hooks installed by a test refer to its local variables, which are gone by now.
        SetTarvexStartupHooks({});
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // Starts the module and places it in the facility MAIN, the default of book(). Without these
    // two values the facility-bound counts and reports would have no facility to work on.
    TdtmTarvex &create() {
        module.reset(new TdtmTarvex());
        dtmTarvex = module.get();
        module->xsFacilityID = "MAIN";
        module->xsFacilityDesc = "Main Jail";
        return *module;
    }

    // The key is the letter U and the booking number padded to 21 places, 22 characters in all, so
    // tests can rebuild it for datasets that ask for it. The name becomes "LASTB1 ANN" for B1,
    // without a middle name. The booking lies four days before the real today, and an empty
    // jurisdiction is stored as null.
    void book(const Booking &b) {
        jail->execute(
            QStringLiteral("INSERT INTO %1 (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, MNAME, FACICODE, "
                           "NAMERELEAS, CHECKEDIN, WEEKENER, FEDERAL, OTHERCOUNTY, JURISDICTIONCODE, "
                           "ARCHIVED, BOOKDATE, BOOKTIMESTAMP) VALUES (:B, :K, :U, :L, 'ANN', NULL, :F, "
                           ":R, :C, :W, :FED, :O, :J, :A, :D, :D)")
                .arg(b.table),
            {{"B", b.bookNo},
             {"K", b.korvid},
             {"U", "U" + b.bookNo.rightJustified(21, '0')},
             {"L", "LAST" + b.bookNo},
             {"F", b.facility},
             {"R", b.released},
             {"C", b.checkedIn},
             {"W", b.weekender},
             {"FED", b.federal},
             {"O", b.otherCounty},
             {"J", b.jurisdiction.isEmpty() ? QVariant() : QVariant(b.jurisdiction)},
             {"A", b.archived},
             {"D", QDateTime(QDate::currentDate().addDays(-4), QTime(8, 0))}});
    }

    // Makes the given abbreviation the primary agency and then creates the configuration module.
    // Needed by tests in which the own agency or the master tables play a part, and called before
    // create().
    void agency(const QString &abbrev) {
        cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES (:A, 'County', 1, "
                     "'AGENCYAAAAAAAAAAAAAAA1')",
                     {{"A", abbrev}});
        mast = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = mast.get();
    }

    std::unique_ptr<Connection> jail, cfg;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmMastCfg> mast;
    std::unique_ptr<TdtmAccess> access;
    std::unique_ptr<TdtmTarvex> module;
    // As a member it covers each test of the fixture: a box that the test did not announce is
    // reported as a failure with its text.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(TarvexTest, CreationSetsContextMoneyFormatAndInterfaces) {
    // Deliberately set to other values, so the two amounts below come out right only if creating
    // the module sets the formats itself.
    displayFormats().currencyFormat = 3; // as a workstation's regional settings might have it
    displayFormats().negCurrFormat = 0;
    cfg->execute(
        "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES ('Booking', "
        "'KeepFromAtCellLevel', 'FALSE', 'SETTINGAAAAAAAAAAAAAA1')");
    // The setting was added after the settings module came up. Dropping the kept reads makes sure
    // that the new row is what the module sees.
    keptreads::forgetAll();
    TdtmTarvex &m = create();
    EXPECT_FALSE(m.CreationFailed());
    EXPECT_EQ(formatCurrency(1234.5), "$1,234.50");
    EXPECT_EQ(formatCurrency(-1234.5), "-$1,234.50");
    // Without a stored setting the answer is true, so false proves that the row was read.
    EXPECT_FALSE(m.KeepFromAtCellLevel());
    EXPECT_EQ(m.xsJailDataSourceInUse, m.dtsTarvex);
    EXPECT_EQ(m.cicService, nullptr);

    // The list's ends and its length are fixed here, along with two tables that appear twice. The
    // repeats are part of the expected list, so removing them as duplicates would break this test.
    ASSERT_EQ(m.aTablesToBeExpungment.size(), 30);
    EXPECT_EQ(m.aTablesToBeExpungment.first(), "TVXVISIT");
    EXPECT_EQ(m.aTablesToBeExpungment.last(), "TVXHISTO");
    EXPECT_EQ(m.aTablesToBeExpungment.count("TVXVICTIM"), 2);
    EXPECT_EQ(m.aTablesToBeExpungment.count("TVXINCPER"), 2);

    m.xsTvxUserName = "JDOE";
    // Starts with leftover values in both fields, to show that the call overwrites the name and
    // also clears the id.
    TUserInformation user{"x", "stale id"};
    // The module is addressed through its interfaces from here on, as other code would do that
    // knows nothing of the concrete class.
    static_cast<IUserInformation &>(m).GetCurrentUser(user);
    EXPECT_EQ(user.UserName, "JDOE");
    EXPECT_TRUE(user.UserId.isEmpty());
    ITransLogData &log = m;
    EXPECT_EQ(log.GetLogModuleName(), "Tarvex Module");
    EXPECT_EQ(log.GetLogTable(), m.qryJailTransLog);
    IReportMaster &report = m;
    EXPECT_EQ(report.GetDatabaseConnection(), m.dbJAIL);
    TFacilityInformation facility;
    report.GetFacility(facility);
    EXPECT_EQ(facility.FacilityId, "MAIN");
    EXPECT_EQ(facility.FacilityName, "Main Jail");
}

// The employee table the lookups read lists people by name, without hidden employees and
// apparatus.
TEST_P(TarvexTest, MasterTablesListVisibleEmployeesByName) {
    agency("HCSO");
    auto emp = site->open("EMPMAST");
    // Inserted out of name order, with one hidden person and one apparatus among them. What
    // remains is DOE before ZANE, that is 0100 before 0300.
    const struct {
        const char *perno, *last, *first;
        int hide, apparatus;
    } people[] = {{"0300", "ZANE", "AL", 0, 0},
                  {"0100", "DOE", "JOHN", 0, 0},
                  {"0200", "DOE", "ANN", 1, 0},
                  {"0400", "ENGINE", "7", 0, 1}};
    int n = 0;
    for (const auto &p : people)
        emp->execute("INSERT INTO EMPMAST (PERNO, LNAME, FNAME, HIDE, ISAPPARATUS, UNIQUEKEY) "
                     "VALUES (:P, :L, :F, :H, :A, :U)",
                     {{"P", p.perno}, {"L", p.last}, {"F", p.first}, {"H", p.hide}, {"A", p.apparatus},
                      {"U", QStringLiteral("EMPAAAAAAAAAAAAAAAAAA%1").arg(++n)}});
    // The employee table is read after this call, which opens the master tables.
    create().TurnOnMastCFGTables();
    db::DataSet *t = dtmMastCfg->tblEmpMast;
    QStringList listed;
    for (t->first(); !t->eof(); t->next())
        listed << t->fieldByName("PERNO")->asString();
    EXPECT_EQ(listed, (QStringList{"0100", "0300"}));
}

TEST_P(TarvexTest, DefaultKeepFromLevelIsCell) {
    // No setting row exists here, so this is the built-in default.
    EXPECT_TRUE(create().KeepFromAtCellLevel());
}

TEST_P(TarvexTest, CreationFailureAbortsStartUp) {
    dtmSharedINI = nullptr; // created out of order
    bool aborted = false, terminated = false;
    // The first hook stands for aborting the start, the second for ending the program. Both just
    // record that they were called, and a failed creation is expected to call both.
    SetTarvexStartupHooks({[&] { aborted = true; }, [&] { terminated = true; }});
    boxes.expect(ui::BoxIcon::Warning, "The shared settings module has not been created. / Procedure: "
                                       "TdtmTarvex.DataModuleCreate (Application will terminate)");
    EXPECT_FALSE(CreateTarvexModule());
    // The failed module is still reachable through the global. The fixture takes it over so that
    // TearDown releases it.
    module.reset(dtmTarvex);
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(terminated);
    boxes.verify();
}

TEST_P(TarvexTest, BuiltWithConnectionGuardEndsTheProgram) {
    book({"B1", "K1"});
    bool terminated = false;
    SetTarvexStartupHooks({{}, [&] { terminated = true; }});
    TdtmTarvex &m = create();
    // Stated explicitly, so this half does not depend on how the module was stored.
    m.xbBuiltWithDBConnected = false;
    m.QryTarvex_SelectOne->setParam("BookNo", "B1");
    m.QryTarvex_SelectOne->open(); // a correct build: nothing happens
    EXPECT_FALSE(terminated);
    // Closed so that the next open scrolls to the row afresh, this time with the guard on.
    m.QryTarvex_SelectOne->close();

    m.xbBuiltWithDBConnected = true;
    boxes.expect(ui::BoxIcon::Warning, "You built the Application with the DB connected, please close "
                                       "\r\nand rebuild with DB disconnected.");
    m.QryTarvex_SelectOne->open();
    EXPECT_TRUE(terminated);
    boxes.verify();
}

// Every dataset that screens append to gives the new row its own key before the caller fills it,
// and an edited row keeps the key it has.
TEST_P(TarvexTest, AppendedRowsGetKeysEditedRowsKeepThem) {
    book({"B1", "K1"});
    TdtmTarvex &m = create();
    // The parameters are names separated by semicolons. With one name the value stands alone; with
    // several it is a list in the same order.
    struct Case {
        TKvxMSQuery *dataSet;
        QString params;
        QVariant values;
        QString table;
        QString required = {}; // a text column the table needs besides the key
    };
    // A dataset that screens append to belongs in this table together with the table it writes.
    // The values select at most planted rows or none at all, since the test is about the row it
    // adds.
    const QList<Case> cases{
        {m.tblTarvex, "BOOKNO;UNIQUEKEY", QVariantList{"NEW1", ""}, "TARVEX"},
        {m.QryTarvex_SelectOne, "BookNo", "NEW2", "TARVEX"},
        {m.qryCases, "BookNo", "B1", "TVXCASE"},
        {m.qryCharges, "BookNo;CaseNo", QVariantList{"B1", "CASE0001"}, "TVXCHARGE"},
        {m.qryTvxDispo, "BookNo;CaseNo", QVariantList{"B1", "CASE0001"}, "TVXDISPO"},
        {m.qryVictims, "", {}, "TVXVICTIM"},
        {m.qryEvent, "BookNo", "B1", "TVXEVENT"},
        {m.qryEvnPer, "EVNT_UNIQUEKEY", "E", "TVXEVNPER"},
        {m.qryTvxTickets, "BookNo;EventNo", QVariantList{"B1", "EVN0001"}, "TVXTICKET"},
        {m.qryMedical, "BookNo", "B1", "TVXMEDI"},
        {m.qryProperty, "BOOKNO", "B1", "TVXIPROP"},
        {m.qryPropItems, "BookNo;PropertyNo", QVariantList{"B1", "PROP0001"}, "TVXPITEMS"},
        {m.qryTvxIssuedProp, "BookNo", "B1", "TvxIssuedProp"},
        {m.qryTvxMove, "BOOKNO", "B1", "TVXMOVE"},
        {m.qryCheckInOut, "BookNo", "B1", "CheckInOut"},
        {m.qryVisit, "BOOKNO", "B1", "TVXVISIT"},
        {m.qryVstLog, "BookNo", "B1", "TVXVSTLOG"},
        {m.qryTvxVisitRestrictionLog, "BookNo", "B1", "TvxVisitRestrictionLog"},
        {m.qryKpFrom, "KORVID", "K1", "TVXKPFROM"},
        {m.qryKeepFromTypes, "", {}, "CfgKeepFromTypes", "KeepFromType"},
        {m.qryAnswer, "BookNo", "B1", "TVXSURRES"},
        {m.qrySuiSummary, "BookNo", "B1", "TVXSUISUM"},
        {m.qryTvxCUSTODYASSESS, "BookNo", "B1", "TVXCUSTODYASSESS"},
        {m.qryJailTransLog, "", {}, "JailTransLog"},
        {m.qryTvxWatchLog, "BookNo", "B1", "TvxWatchLog"},
        {m.qryOfficerLog, "JailLogNo", "JLG1", "TVXLOG"},
        {m.qryAsses, "BookNo", "B1", "TVXASSES"},
        {m.qryErrorLog, "", {}, "ErrorLog"},
    };
    QSet<QString> keys;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dataSet->objectName().toStdString());
        if (!c.params.isEmpty()) {
            const QStringList names = c.params.split(';');
            // For "BookNo;CaseNo" the first round sets B1 and the second CASE0001. A single name
            // must take the value whole, as it is not wrapped in a list.
            for (int i = 0; i < names.size(); ++i)
                c.dataSet->setParam(names[i], names.size() == 1 ? c.values : c.values.toList().value(i));
        }
        c.dataSet->open();
        c.dataSet->append();
        // Read straight after the append, before a column is filled, which is the point at which
        // callers rely on the key.
        const QString key = c.dataSet->fieldByName("UniqueKey")->asString();
        EXPECT_EQ(key.size(), 22);
        // The set runs over all datasets, so a key repeated between two tables is caught as well.
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        // Not each dataset has a booking number, so the column is looked up softly and skipped
        // where it is absent.
        if (Field *b = c.dataSet->findField("BOOKNO")) b->setValue("B1");
        if (!c.required.isEmpty()) c.dataSet->fieldByName(c.required)->setValue("ENEMY");
        c.dataSet->post();
        // Counted through the fixture's connection: exactly one stored row must carry the key that
        // the append handed out.
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UNIQUEKEY = :K").arg(c.table),
                               {{"K", key}})
                      .toInt(),
                  1);
        // Editing goes through the same dataset, so this catches a key handed out at the wrong
        // moment, which would cut the row off from those that refer to it.
        c.dataSet->edit();
        EXPECT_EQ(c.dataSet->fieldByName("UniqueKey")->asString(), key);
        c.dataSet->cancel();
        c.dataSet->close();
    }
    // The released copy takes the key of the booking it copies: its dataset gives none.
    m.qryTvxHisto->setParam("BOOKNO", "X");
    m.qryTvxHisto->open();
    m.qryTvxHisto->append();
    EXPECT_TRUE(m.qryTvxHisto->fieldByName("UNIQUEKEY")->isNull());
    // Dropped without posting, as the row has no key.
    m.qryTvxHisto->cancel();
}

TEST_P(TarvexTest, SingleBookingComputedValues) {
    book({"B1", "K1"});
    // Nine days before the fixed clock gives 10, because the day of booking counts as day one. The
    // padded last name checks that FullName is trimmed.
    jail->execute("UPDATE TARVEX SET MNAME = NULL, LNAME = 'DOE  ', BOOKDATE = :D WHERE BOOKNO = 'B1'",
                  {{"D", QDateTime(kNow.date().addDays(-9), QTime(0, 0))}});
    book({"H1", "K1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    // A released booking is counted to its release date and not to today: 1 January to 11 January,
    // both days included, gives 11.
    jail->execute("UPDATE TVXHISTO SET BOOKDATE = :B, RELDATE = :R WHERE BOOKNO = 'H1'",
                  {{"B", QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
                   {"R", QDateTime(QDate(2024, 1, 11), QTime(0, 0))}});
    jail->execute("INSERT INTO CFGWORKREL (WORKRELTYPE, DESCRIPT, WORKRELCOLOR, UNIQUEKEY) VALUES "
                  "('DAY', 'Day work', 65280, 'WORKRELAAAAAAAAAAAAAA1')");
    // Written in lower case while the configured type is DAY. The colour must be found all the
    // same.
    jail->execute("UPDATE TARVEX SET WORKRELEASE = 1, WORKRELTYPE = 'day' WHERE BOOKNO = 'B1'");
    TdtmTarvex &m = create();
    m.tblTarvex->setParam("BOOKNO", "B1");
    m.tblTarvex->setParam("UNIQUEKEY", "U" + QString("B1").rightJustified(21, '0'));
    m.tblTarvex->open();
    ASSERT_EQ(m.tblTarvex->recordCount(), 1);
    EXPECT_EQ(m.tblTarvex->fieldByName("FullName")->asString(), "DOE ANN");
    EXPECT_EQ(m.tblTarvex->fieldByName("ConfinmentDays")->asInteger(), 10); // booked 9 days ago: day 10
    EXPECT_EQ(m.tblTarvex->fieldByName("workrelcolor")->asInteger(), 65280);
    // The colour follows the type chosen while editing; no type, no colour.
    m.tblTarvex->edit();
    // NONE is not a configured type, so the computed colour has to become null at once, before the
    // row is posted.
    m.tblTarvex->fieldByName("WORKRELTYPE")->setValue("NONE");
    EXPECT_TRUE(m.tblTarvex->fieldByName("workrelcolor")->isNull());
    m.tblTarvex->cancel();
    m.qryTvxHisto->setParam("BOOKNO", "H1");
    m.qryTvxHisto->setParam("UNIQUEKEY", "U" + QString("H1").rightJustified(21, '0'));
    m.qryTvxHisto->open();
    EXPECT_EQ(m.qryTvxHisto->fieldByName("ConfinmentDays")->asInteger(), 11);
}

// The five captions, the status text and the in-jail count on a facility with every kind of booking.
TEST_P(TarvexTest, TabCountsAndCaptions) {
    // The own agency decides who counts as another jurisdiction's inmate: B7 with HCSO does, B8
    // with LCSO does not.
    agency("LCSO");
    book({"B1", "K1"});                                                           // in
    book({"B2", "K2"});                                                           // in
    book({"B3", "K3", "MAIN", true, false});                                      // checked out
    book({"B4", "K4", "MAIN", false, true, true});                                // weekender in
    book({"B5", "K5", "MAIN", true, false, true});                                // weekender out
    book({"B6", "K6", "MAIN", false, true, false, true});                         // federal
    book({"B7", "K7", "MAIN", false, true, false, false, true, "HCSO"});          // other jurisdiction
    book({"B8", "K8", "MAIN", false, true, false, false, true, "LCSO"});          // own agency: not other
    book({"B9", "K9", "EAST", false, true, false, true, true, "HCSO"});           // another facility
    book({"H1", "K1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"}); // released
    book({"H2", "K2", "MAIN", true, false, false, false, false, {}, "TVXHISTO", true});
    book({"H3", "K3", "EAST", true, false, false, false, false, {}, "TVXHISTO"});
    TdtmTarvex &m = create();
    RecordingListDisplay display;
    m.SetInmateListDisplay(&display);
    // The argument is the tab to be selected once the captions are written.
    m.UpdateTabsInmatesCountCaption(2);
    // The released count arrives separately from the others, so caption 4 may not be read before
    // this wait has succeeded.
    ASSERT_TRUE(m.WaitForReleasedCount());
    // In are B1, B2, B4, B6, B7 and B8; out are B3 and B5. Weekenders, federal inmates and other
    // jurisdictions are counted here as well as in their own captions. B9 and H3 belong to EAST
    // and count nowhere.
    EXPECT_EQ(display.captions[0], "All Inmates In (6) / Out (2)");
    EXPECT_EQ(display.captions[1], "Weekenders In (1) / Weekenders Out (1)");
    EXPECT_EQ(display.captions[2], "Federal Inmates(1)");
    EXPECT_EQ(display.captions[3], "Other Jurisdictions Inmates(1)");
    // H1 and H2. The archived booking H2 is included.
    EXPECT_EQ(display.captions[4], "Released Inmates(2)");
    EXPECT_EQ(display.panels[4], "Inmates In Jail [ 6 ]");
    EXPECT_EQ(m.xiInmatesOnJail, 6);
    EXPECT_EQ(display.selected, 2);

    // The captions still hold the numbers of MAIN. A facility without rows must overwrite them
    // with zeros.
    m.xsFacilityID = "WEST"; // a facility without inmates
    m.UpdateTabsInmatesCountCaption(0);
    ASSERT_TRUE(m.WaitForReleasedCount());
    EXPECT_EQ(display.captions[0], "All Inmates In (0) / Out (0)");
    EXPECT_EQ(display.captions[2], "Federal Inmates(0)");
    EXPECT_EQ(display.captions[4], "Released Inmates(0)");
    EXPECT_EQ(m.xiInmatesOnJail, 0);
}

TEST_P(TarvexTest, TabCountFailureKeepsEarlierCaptions) {
    book({"B1", "K1"});
    TdtmTarvex &m = create();
    RecordingListDisplay display;
    m.SetInmateListDisplay(&display);
    // Dropped after the module was created, so that just the released count fails while the counts
    // from TARVEX can still be read.
    jail->execute("DROP TABLE TVXHISTO");
    boxes.expectAny(); // the database's own text, first as a warning
    boxes.expectContaining(" On: TdtmTarvex.UpdateTabsInmatesCountCaption");
    m.UpdateTabsInmatesCountCaption(1);
    // The wait also succeeds when the count has failed; it tells that the work is over, not that
    // there is a number.
    ASSERT_TRUE(m.WaitForReleasedCount());
    boxes.verify();
    // The database's text comes first as a warning, then the box naming the method as an error.
    EXPECT_EQ(boxes.shown()[0].box.icon, ui::BoxIcon::Warning);
    EXPECT_EQ(boxes.shown()[1].box.icon, ui::BoxIcon::Error);
    EXPECT_EQ(display.captions[0], "All Inmates In (1) / Out (0)");
    EXPECT_EQ(display.captions[3], "Other Jurisdictions Inmates(0)");
    // No caption was written at all for the released tab, so a reader of the display sees no
    // misleading number.
    EXPECT_EQ(display.captions.count(4), 0u);
    // The current bookings' counts stand: only the released count failed.
    EXPECT_EQ(display.panels[4], "Inmates In Jail [ 1 ]");
    EXPECT_EQ(display.selected, 1);
    // The count query must not keep the text of a failed statement.
    EXPECT_TRUE(m.qryInmateCountRefresh->sql().isEmpty());
}

// The list query runs on both backends with its computed columns.
TEST_P(TarvexTest, MainListColumns) {
    book({"B1", "K1"});
    book({"H1", "K1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    // Name-index numbers match whatever their case, as everywhere.
    book({"H2", "k1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    jail->execute("UPDATE TARVEX SET JUVENILE = 1, HIGHOBSERVATION = 1, INMPICTURE = :P WHERE BOOKNO = 'B1'",
                  {{"P", QByteArray("\xFF\xD8 picture")}});
    TdtmTarvex &m = create();
    QString listSql;
    // Captures the list statement as it is really sent, macros filled in, so that its plan can be
    // examined below. The earlier observer is put back right after the open.
    const db::StatementObserver before =
        db::setStatementObserver([&listSql](const QString &sql, const QString &, qint64) {
            if (sql.contains("TarvexMainGrid")) listSql = sql;
        });
    m.qryTarvex_MainGrid->open();
    db::setStatementObserver(before);
    ASSERT_EQ(m.qryTarvex_MainGrid->recordCount(), 1);
    // Each row's count is one probe of the history's index, not a walk of the whole history.
    {
        const bool pg = GetParam() == db::Backend::PostgreSQL;
        // On a table of a few rows PostgreSQL would read straight through even with a usable
        // index. Switching that off shows whether the statement can use the index at all, and the
        // setting is reset afterwards.
        if (pg) jail->execute("SET enable_seqscan = off");
        QString plan;
        for (const auto &r : jail->rows((pg ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + listSql))
            plan += r.last().toString() + '\n';
        if (pg) jail->execute("RESET enable_seqscan");
        // The index is on the lowered person number. A change to the comparison that no longer
        // matches the index would turn up here long before it made the list slow.
        EXPECT_TRUE(plan.contains("tvxhisto_korvidlower", Qt::CaseInsensitive)) << plan.toStdString();
    }
    EXPECT_EQ(m.qryTarvex_MainGrid->value("FullName").toString(), "LASTB1 ANN");
    // H1 of K1 and H2 of k1, the same person in different letter case. The current booking is not
    // counted.
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("TimesInJail")->asInteger(), 2);
    // Counted from the real date, with the day of booking as day one: four days ago gives 5.
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("ConfinmentDays")->asInteger(), 5); // booked 4 days ago
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("imgflag")->asInteger(), 1);
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("typeofinmate")->asString(), "JUV");
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("custodylevel")->asString(), "MAXIMUM");
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("ScreeningDue")->asInteger(), 1); // not screened yet

    // On the released tab each row counts its own person's released bookings, not all of them.
    book({"H3", "K2", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    // Closed first, since the macros change the statement that the next open sends.
    m.qryTarvex_MainGrid->close();
    // The same list is turned to the released bookings by its macros: another table, the released
    // form of the screening column and no additional fields.
    m.qryTarvex_MainGrid->setMacro("TableName", "TvxHisto");
    m.qryTarvex_MainGrid->setMacro("ScreeningDue", InmateListScreeningDueColumn(true));
    m.qryTarvex_MainGrid->setMacro("AdditionalFields", "");
    m.qryTarvex_MainGrid->open();
    ASSERT_EQ(m.qryTarvex_MainGrid->recordCount(), 3);
    // Rows are found by booking number, so the test does not rest on the order of the list.
    ASSERT_TRUE(m.qryTarvex_MainGrid->locate("BOOKNO", "H1"));
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("TimesInJail")->asInteger(), 2);
    ASSERT_TRUE(m.qryTarvex_MainGrid->locate("BOOKNO", "H3"));
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("TimesInJail")->asInteger(), 1);
    EXPECT_EQ(m.qryTarvex_MainGrid->fieldByName("ScreeningDue")->asInteger(), 0); // released
}

// A medical screening is due for a current booking, booked by the moment asked about, that has no
// screening record.
TEST_P(TarvexTest, MedicalScreeningDue) {
    const QDateTime booked(QDate(2024, 5, 1), QTime(10, 0));
    for (const char *b : {"B1", "B2", "B3"}) {
        book({b, "K1"});
        // The date is stored at midnight and the timestamp at 10:00, so the cases can tell which
        // of the two is used.
        jail->execute("UPDATE TARVEX SET BOOKDATE = :D, BOOKTIMESTAMP = :T WHERE BOOKNO = :B",
                      {{"D", QDateTime(booked.date(), QTime(0, 0))}, {"T", booked}, {"B", QString(b)}});
    }
    jail->execute("UPDATE TARVEX SET BOOKTIMESTAMP = NULL WHERE BOOKNO = 'B3'"); // the date alone counts
    jail->execute(
        "INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, UNIQUEKEY) VALUES ('B2', 'MED0001', 1, "
        "'MEDIAAAAAAAAAAAAAAAAA1')");
    book({"H1", "K1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    TdtmTarvex &m = create();
    // With a timestamp the moment counts: one minute before 10:00 B1 is not yet due. B3 has just
    // its date, 1 May, so the evening of 30 April is too early and the next day is due. A released
    // booking and an unknown number both give 0.
    const struct {
        const char *bookNo;
        QDateTime at;
        int due;
    } cases[] = {
        {"B1", booked, 1},              // booked at that very moment
        {"b1", booked.addDays(3), 1},   // letter case of the number does not matter
        {"B1", booked.addSecs(-60), 0}, // not yet booked then
        {"B2", booked.addDays(3), 0},   // screened
        {"B3", booked.addDays(1), 1},   // booked that day
        {"B3", QDateTime(QDate(2024, 4, 30), QTime(23, 0)), 0},
        {"H1", booked.addDays(3), 0}, // released
        {"NONE", booked.addDays(3), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jail->scalar("SELECT jail.dbo.fnkvx_MedScreeningDue (:B, :M)",
                               {{"B", QString(c.bookNo)}, {"M", c.at}})
                      .toInt(),
                  c.due)
            << c.bookNo << " " << c.at.toString(Qt::ISODate).toStdString();
    // Row after row in one statement, as the list asks it: each row gets its own answer.
    QStringList perRow;
    // Asked once for several rows, since a function that carried its answer over from row to row
    // would pass the single calls above.
    for (const auto &r : jail->rows("SELECT BOOKNO, jail.dbo.fnkvx_MedScreeningDue (BOOKNO, :M) FROM TARVEX "
                                    "ORDER BY BOOKNO",
                                    {{"M", booked.addDays(3)}}))
        perRow << r[0].toString() + '=' + r[1].toString();
    EXPECT_EQ(perRow, (QStringList{"B1=1", "B2=0", "B3=1"}));

    // The main list's column asks the same now, written out in its statement; a booking whose
    // time is still to come is not due.
    book({"B4", "K1"});
    // Relative to the real time, as the list compares with now and not with the fixed clock.
    jail->execute("UPDATE TARVEX SET BOOKTIMESTAMP = :T WHERE BOOKNO = 'B4'",
                  {{"T", QDateTime::currentDateTime().addDays(1)}});
    QStringList listed;
    db::DataSet &list = *m.qryTarvex_MainGrid;
    for (list.open(); !list.eof(); list.next())
        listed << list.value("BOOKNO").toString() + '=' + list.value("ScreeningDue").toString();
    // Sorted so that the list's own order does not matter here.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"B1=1", "B2=0", "B3=1", "B4=0"}));
}

// The keep-from lists show whether the kept-from person is in jail now, the juvenile flag of the
// booking the row was made on and who added it; a deletion copies the row into the history with
// the deleting officer's name.
TEST_P(TarvexTest, KeepFromListsAndDeletion) {
    book({"B1", "K1"});
    book({"B2", "K2"});
    book({"H9", "K9", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    jail->execute("UPDATE TVXHISTO SET JUVENILE = 1 WHERE BOOKNO = 'H9'");
    auto emp = site->open("EMPMAST");
    emp->execute("INSERT INTO EMPMAST (PERNO, NAME, UNIQUEKEY) VALUES ('0100', 'DOE, JOHN', "
                 "'EMPAAAAAAAAAAAAAAAAAA1')");
    emp->execute("INSERT INTO EMPMAST (PERNO, NAME, UNIQUEKEY) VALUES ('0200', 'ROE, JANE', "
                 "'EMPAAAAAAAAAAAAAAAAAA2')");
    // Adds a keep-from row: person and booking it was made on, then the other person with that
    // person's booking. The person 0100 is entered as the one who added it.
    auto keepFrom = [&](const char *key, const char *bookNo, const char *person, const char *other,
                        const char *otherBookNo, const char *lname) {
        jail->execute("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, AddedByPerno, "
                      "COMMENTS, UNIQUEKEY) "
                      "VALUES (:B, :K, :OB, :O, :L, '0100', 'fought in the yard', :U)",
                      {{"B", QString(bookNo)},
                       {"K", QString(person)},
                       {"OB", QString(otherBookNo)},
                       {"O", QString(other)},
                       {"L", QString(lname)},
                       {"U", QString(key)}});
    };
    keepFrom("KPFAAAAAAAAAAAAAAAAAA1", "B1", "K1", "K2", "B2", "ALPHA"); // K2 is in jail
    keepFrom("KPFAAAAAAAAAAAAAAAAAA2", "B1", "K1", "K9", "H9", "BRAVO"); // K9 was released
    TdtmTarvex &m = create();
    // Asks by person, not by booking, and expects the rows by last name, ALPHA before BRAVO.
    m.qryKpFrom->setParam("KORVID", "K1");
    m.qryKpFrom->open();
    ASSERT_EQ(m.qryKpFrom->recordCount(), 2);
    EXPECT_EQ(m.qryKpFrom->value("LNAME").toString(), "ALPHA");
    // K2 has a current booking and K9 just a released one, which is the whole difference between
    // the two rows. CurrentlyInJail has to agree with the column.
    EXPECT_TRUE(m.qryKpFrom->fieldByName("calcInJail")->asBoolean());
    EXPECT_FALSE(m.qryKpFrom->fieldByName("JUVENILE")->asBoolean());
    // Looked up in the employee table by the number in AddedByPerno.
    EXPECT_EQ(m.qryKpFrom->value("NAME").toString(), "DOE, JOHN");
    m.qryKpFrom->next();
    EXPECT_FALSE(m.qryKpFrom->fieldByName("calcInJail")->asBoolean());
    // The kept-from person's own (released) booking, not the inmate's.
    EXPECT_TRUE(m.qryKpFrom->fieldByName("JUVENILE")->asBoolean());
    m.qryKpFrom->close();
    EXPECT_TRUE(m.CurrentlyInJail("K2"));
    EXPECT_FALSE(m.CurrentlyInJail("K9"));

    const QDateTime deleted(QDate(2024, 5, 10), QTime(9, 30));
    TKvxMSStoredProc *proc = m.spkvxCopyToKeepFromHistory;
    // Runs the copy and hands back the procedure's return value: 1 when the row was copied, 0 when
    // there is no row with that key.
    auto copy = [&](const char *key) {
        proc->setParam("DeletedByPerno", "0200");
        proc->setParam("KeepFromKey", QString(key));
        proc->setParam("Comment", "Released to another county");
        proc->setParam("DeleteDate", deleted);
        proc->ExecProc();
        return proc->param("RETURN_VALUE").toInt();
    };
    EXPECT_EQ(copy("KPFAAAAAAAAAAAAAAAAAA1"), 1);
    EXPECT_EQ(copy("NOSUCHKEYAAAAAAAAAAAAA"), 0);
    m.qryDeletedKeepFrom->setParam("KORVID", "K1");
    m.qryDeletedKeepFrom->open();
    ASSERT_EQ(m.qryDeletedKeepFrom->recordCount(), 1);
    EXPECT_EQ(m.qryDeletedKeepFrom->value("KPF_MNINO").toString(), "K2");
    // COMMENTS is the text of the keep-from row itself, while Comment, checked below, is the
    // reason given at its deletion. Both must survive side by side.
    EXPECT_EQ(m.qryDeletedKeepFrom->value("COMMENTS").toString(), "fought in the yard");
    EXPECT_EQ(m.qryDeletedKeepFrom->value("DeletedByPerno").toString(), "0200");
    EXPECT_EQ(m.qryDeletedKeepFrom->value("DeletedByName").toString(), "ROE, JANE");
    EXPECT_EQ(m.qryDeletedKeepFrom->value("Comment").toString(), "Released to another county");
    EXPECT_EQ(m.qryDeletedKeepFrom->fieldByName("DeleteDate")->asDateTime(), deleted);
    EXPECT_TRUE(m.qryDeletedKeepFrom->fieldByName("calcInJail")->asBoolean());
    // The history row gets a key of its own and does not reuse the one it was copied from.
    EXPECT_NE(m.qryDeletedKeepFrom->value("UNIQUEKEY").toString(), "KPFAAAAAAAAAAAAAAAAAA1");
}

// The check-in/out log's deletion and the release's program removal, run as the screens run them.
TEST_P(TarvexTest, CheckInOutDeletionAndProgramRemoval) {
    book({"B1", "K1"});
    // Check-in reason -1 and check-out reason -2 mark the two kinds of stay that the procedure
    // must leave alone.
    auto stay = [&](const char *key, int in, QVariant out) {
        jail->execute(
            "INSERT INTO CheckInOut (BookNo, CheckInTime, CheckInReasonCode, CheckOutReasonCode, "
            "UniqueKey) VALUES ('B1', :T, :I, :O, :K)",
            {{"T", QDateTime(QDate(2024, 5, 1), QTime(8, 0))}, {"I", in}, {"O", out}, {"K", QString(key)}});
    };
    stay("STAYAAAAAAAAAAAAAAAAA1", -1, 3); // the booking's own check-in
    stay("STAYAAAAAAAAAAAAAAAAA2", 4, 5);
    stay("STAYAAAAAAAAAAAAAAAAA3", 4, -2); // closed by the release
    TdtmTarvex &m = create();
    TKvxMSStoredProc *del = m.spkvxDeleteCheckInOutRecord;
    // Returns 1 when the stay was deleted and 0 when the procedure refused. A refusal is thus no
    // error, and a caller has to look at the value.
    auto remove = [&](const char *key, const char *bookNo) {
        del->setParam("CheckInOutUniqueKey", QString(key));
        del->setParam("BookNo", QString(bookNo));
        del->setParam("CheckOutTime", QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
        del->ExecProc();
        return del->param("RETURN_VALUE").toInt();
    };
    // The refusals come first, while the rows are still there. The same stay that is refused under
    // the number B2 is deleted under B1, so the refusal was due to the number.
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA2", "B2"), 0); // another booking's number
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA1", "B1"), 0);
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA3", "B1"), 0);
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA2", "B1"), 1);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM CheckInOut WHERE BookNo = 'B1'").toInt(), 2);

    // Adds a program assignment. The inmate is identified here by a key and not by the booking
    // number.
    auto assign = [&](const char *key, const char *inmate, bool active) {
        jail->execute("INSERT INTO InmateProgramAssignment (InmateFKey, ProgramName, Active, UniqueKey) "
                      "VALUES (:I, 'KITCHEN', :A, :K)",
                      {{"I", QString(inmate)}, {"A", active}, {"K", QString(key)}});
    };
    assign("PRGAAAAAAAAAAAAAAAAAA1", "INMATEAAAAAAAAAAAAAAA1", true);
    assign("PRGAAAAAAAAAAAAAAAAAA2", "INMATEAAAAAAAAAAAAAAA1", false); // ended before
    assign("PRGAAAAAAAAAAAAAAAAAA3", "INMATEAAAAAAAAAAAAAAA2", true);  // someone else
    TKvxMSStoredProc *unassign = m.spkvxProgramUnassignJMS;
    const QDateTime at(QDate(2024, 5, 10), QTime(11, 0));
    // The removal gets a key of its own, stored in the rows that it ends.
    unassign->setParam("Uniquekey", "REMOVALAAAAAAAAAAAAAA1");
    unassign->setParam("InmateFkey", "INMATEAAAAAAAAAAAAAAA1");
    unassign->setParam("RemovedBy", "EMPAAAAAAAAAAAAAAAAAA1");
    unassign->setParam("RemovedDateTime", at);
    unassign->setParam("RemovalReason", "Inmate Released by: John Doe (0100)");
    unassign->ExecProc();
    EXPECT_EQ(unassign->param("RETURN_VALUE").toInt(), 1);
    const auto rows =
        jail->rows("SELECT UniqueKey, Active, RemovalKey, RemovedBy, RemovedDateTime, RemovalReason "
                   "FROM InmateProgramAssignment ORDER BY UniqueKey");
    // Asserted because the rows are indexed below. Ordered by key, they are the active one, the
    // one ended before and the other inmate's.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0][1].toInt(), 0);
    EXPECT_EQ(rows[0][2].toString(), "REMOVALAAAAAAAAAAAAAA1");
    EXPECT_EQ(rows[0][3].toString(), "EMPAAAAAAAAAAAAAAAAAA1");
    EXPECT_EQ(rows[0][4].toDateTime(), at);
    EXPECT_EQ(rows[0][5].toString(), "Inmate Released by: John Doe (0100)");
    // Just an active assignment may be ended, otherwise a release would overwrite who ended the
    // earlier one and why.
    EXPECT_TRUE(rows[1][2].isNull()); // the earlier end stays as it was
    // The other inmate's assignment stays active.
    EXPECT_EQ(rows[2][1].toInt(), 1);
}

// A stay of the log goes with the absence its check-out began, or neither goes: a failing delete
// of either row leaves both.
TEST_P(TarvexTest, CheckInOutDeletionTakesTheStaysAbsenceWithIt) {
    book({"B1", "K1"});
    const QDateTime day(QDate(2024, 5, 1), QTime(8, 0));
    auto stay = [&](const char *key, int inReason, const QDateTime &in, const QDateTime &out) {
        jail->execute("INSERT INTO CheckInOut (BookNo, CheckInTime, CheckInReasonCode, CheckOutTime, "
                      "CheckOutReasonCode, UniqueKey) VALUES ('B1', :I, :R, :O, 5, :K)",
                      {{"I", in}, {"R", inReason}, {"O", out}, {"K", QString(key)}});
    };
    // An absence mirrors a stay: it begins with a check-out and ends with the next check-in.
    auto absence = [&](const char *key, const QDateTime &out, const QDateTime &in) {
        jail->execute("INSERT INTO CheckOutIn (BookNo, CheckOutTime, CheckOutReasonCode, CheckInTime, "
                      "CheckInReasonCode, UniqueKey) VALUES ('B1', :O, 5, :I, 4, :K)",
                      {{"O", out}, {"I", in}, {"K", QString(key)}});
    };
    // The rows form one unbroken line of time: in from day 0 to 1, away from 1 to 2, in from 2 to
    // 3, and so on. Each absence begins at the very moment its stay ends.
    stay("STAYAAAAAAAAAAAAAAAAA1", -1, day, day.addDays(1));
    absence("AWAYAAAAAAAAAAAAAAAAA1", day.addDays(1), day.addDays(2));
    stay("STAYAAAAAAAAAAAAAAAAA2", 4, day.addDays(2), day.addDays(3));
    absence("AWAYAAAAAAAAAAAAAAAAA2", day.addDays(3), day.addDays(4));
    stay("STAYAAAAAAAAAAAAAAAAA3", 4, day.addDays(4), day.addDays(5));
    absence("AWAYAAAAAAAAAAAAAAAAA3", day.addDays(5), day.addDays(6));
    TdtmTarvex &m = create();
    TKvxMSStoredProc *del = m.spkvxDeleteCheckInOutRecord;
    // The check-out time passed here is what leads from a stay to its absence, as the two rows
    // share no key. For the second stay it is day 3, where the second absence begins.
    auto remove = [&](const char *key, const QDateTime &out) {
        del->setParam("CheckInOutUniqueKey", QString(key));
        del->setParam("BookNo", "B1");
        del->setParam("CheckOutTime", out);
        del->ExecProc();
        return del->param("RETURN_VALUE").toInt();
    };
    // Shortens each key to its first five characters and the last, so STAYAAAAAAAAAAAAAAAAA2 reads
    // STAYA2 and a whole table fits in one line.
    auto keys = [&](const char *table) {
        QStringList out;
        for (const auto &r : jail->rows(QString("SELECT UniqueKey FROM %1 ORDER BY UniqueKey").arg(table)))
            out << r[0].toString().left(5) + r[0].toString().right(1);
        return out.join(' ');
    };

    // Failing each table's delete in turn covers both orders of work: whichever row is deleted
    // first, it has to come back when the other cannot go.
    for (const char *table : {"CheckOutIn", "CheckInOut"}) {
        SCOPED_TRACE(table);
        // Lives for one round of the loop, so the fault is gone before the next table and before
        // the deletions below, which must succeed.
        tvxtest::InjectedFailure failing(*jail, table, "DELETE");
        EXPECT_THROW(remove("STAYAAAAAAAAAAAAAAAAA2", day.addDays(3)), std::exception);
        EXPECT_EQ(keys("CheckInOut"), "STAYA1 STAYA2 STAYA3");
        EXPECT_EQ(keys("CheckOutIn"), "AWAYA1 AWAYA2 AWAYA3");
    }
    // A refused stay must keep its absence as well.
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA1", day.addDays(1)), 0) << "the booking's own check-in stays";
    EXPECT_EQ(keys("CheckOutIn"), "AWAYA1 AWAYA2 AWAYA3");
    EXPECT_EQ(remove("STAYAAAAAAAAAAAAAAAAA2", day.addDays(3)), 1);
    EXPECT_EQ(keys("CheckInOut"), "STAYA1 STAYA3");
    EXPECT_EQ(keys("CheckOutIn"), "AWAYA1 AWAYA3");
}

// A burst of moves through the list refreshes the panels once, for the row the list stops on.
TEST_P(TarvexTest, ListMovesRefreshPanelsOnceAfterTheLastMove) {
    for (int i = 0; i < 12; ++i)
        book({QString("B%1").arg(i, 2, 10, QChar('0')), QString("K%1").arg(i)});
    // The one charge belongs to B10, the row on which the moves will end, so the panel's content
    // shows which booking it was filled for.
    jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY) VALUES ('B10', 'CASE0001', 1, "
                  "'CASEAAAAAAAAAAAAAAAAA1')");
    jail->execute(
        "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, BONDCHARGEAMOUNT, UNIQUEKEY) VALUES "
        "('B10', 'CASE0001', 'CHRG0001', 1, -1, 'CHRGAAAAAAAAAAAAAAAAA1')");
    TdtmTarvex &m = create();
    m.qryTarvex_MainGrid->open();
    // Longer than the 400 ms of the timer, so the refresh caused by opening the list is over and
    // is not counted.
    QTest::qWait(450); // the open's own scroll
    int refreshes = 0;
    // Adds the counter behind whatever handler is already there, so the module's own work after
    // the open is kept.
    db::chainEvent(m.qryInmatesCharges->afterOpen, [&](DataSet &) { ++refreshes; });
    QElapsedTimer clockStarted;
    clockStarted.start();
    // From B00, ten steps lead to B10. Each step is expected to start the waiting time anew.
    for (int i = 0; i < 10; ++i)
        m.qryTarvex_MainGrid->next();
    // The rest of the test makes sense only if the burst was quicker than the timer. On a slow
    // machine this stops the test with the true reason.
    ASSERT_LT(clockStarted.elapsed(), 400);
    // The panels have not been touched during the moves; the refresh is still waiting in the
    // timer.
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(m.tmrMasterDetailRefresh->isActive());
    QTest::qWait(700);
    // Ten moves, one refresh, and the timer has stopped itself.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(m.tmrMasterDetailRefresh->isActive());
    EXPECT_EQ(m.tmrMasterDetailRefresh->interval(), 400);
    EXPECT_EQ(m.qryTarvex_MainGrid->value("BOOKNO").toString(), "B10");
    ASSERT_EQ(m.qryInmatesCharges->recordCount(), 1);
    EXPECT_EQ(m.qryInmatesCharges->fieldByName("BondAmount")->displayText(), ""); // negative: none set
    // The previous bookings were asked for the person of the last row and not for one passed on
    // the way.
    EXPECT_EQ(m.qryPrevBookings->param("KORVID").toString(), "K10");
}

TEST_P(TarvexTest, RefreshWithoutDataSourceWarns) {
    TdtmTarvex &m = create();
    // Without a data source there is no row to take the booking from, so the method warns and does
    // no more.
    m.xsJailDataSourceInUse = nullptr;
    boxes.expect(ui::BoxIcon::Warning,
                 "Warning.. RefreshDetailsTablesInUse() called and \r\nxsDatatSourceInUse = nil");
    m.RefreshDetailTablesInUse();
    boxes.verify();
    // An empty list gives empty panels.
    m.xsJailDataSourceInUse = m.dtsqryTarvex_MainGrid;
    // The list has not been opened here, yet the panels must end up open and empty, not closed or
    // holding rows of another inmate.
    m.RefreshDetailTablesInUse();
    EXPECT_TRUE(m.qryInmatesCharges->isActive());
    EXPECT_TRUE(m.qryInmatesCharges->isEmpty());
    EXPECT_TRUE(m.qryPrevBookings->isEmpty());
}

TEST_P(TarvexTest, DisplayFormats) {
    book({"B1", "K1"});
    book({"B2", "K2"});
    book({"H1", "K1", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    // Times served and worked are numbers of days. A time of day is stored on 30 December 1899,
    // the zero date of this format, and shows without its date.
    jail->execute(
        "UPDATE TARVEX SET InmateTimeServed = 0.9999, InmateTimeWorked = 12.2083, InmateReleaseTime = :R, "
        "RELTIME = :T WHERE BOOKNO = 'B1'",
        {{"R", QDateTime(QDate(2024, 6, 1), QTime(9, 15))},
         {"T", QDateTime(QDate(1899, 12, 30), QTime(16, 5, 7))}});
    // Midnight on the zero date is the value 0, which stands for a release time that is not known.
    jail->execute("UPDATE TARVEX SET InmateReleaseTime = :Z WHERE BOOKNO = 'B2'",
                  {{"Z", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}});
    TdtmTarvex &m = create();
    auto text = [](DataSet *d, const char *f) { return d->fieldByName(f)->displayText(); };
    m.qryTarvex_MainGrid->open();
    ASSERT_TRUE(m.qryTarvex_MainGrid->locate("BOOKNO", "B1"));
    // 0.9999 days are 1439.856 minutes, rounded to 1440, and that is one full day. Cutting off
    // without rounding would show 0d.
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "InmateTimeServed"), "1d"); // rounded to minutes before the split
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "InmateTimeWorked"), "12d");
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "InmateReleaseTime"), "06/01/2024 09:15:00");
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "RELTIME"), "16:05:07");
    ASSERT_TRUE(m.qryTarvex_MainGrid->locate("BOOKNO", "B2"));
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "InmateReleaseTime"), "Unknown/Unsentenced"); // 0
    // An empty value shows as 0d in this list, while the previous bookings below show nothing for
    // it. The two datasets differ on purpose in these expectations, so one format cannot serve
    // both.
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "InmateTimeServed"), "0d");                   // empty
    EXPECT_EQ(text(m.qryTarvex_MainGrid, "RELTIME"), "");

    m.QryTarvex_SelectOne->setParam("BookNo", "B1");
    m.QryTarvex_SelectOne->open();
    EXPECT_EQ(text(m.QryTarvex_SelectOne, "InmateTimeServed"), "1d");

    m.tblTarvex->setParam("BOOKNO", "B2");
    m.tblTarvex->setParam("UNIQUEKEY", "U" + QString("B2").rightJustified(21, '0'));
    m.tblTarvex->open();
    EXPECT_EQ(text(m.tblTarvex, "RELDATE"), "0");           // no release date in the booking view
    EXPECT_EQ(text(m.tblTarvex, "InmateTimeWorked"), "0d"); // empty counts as 0 in the booking view

    m.qryPrevBookings->setParam("KORVID", "K1");
    m.qryPrevBookings->open();
    ASSERT_EQ(m.qryPrevBookings->recordCount(), 1);
    EXPECT_EQ(text(m.qryPrevBookings, "InmateTimeServed"), ""); // null
}

TEST_P(TarvexTest, NameAndCellLookupsByBookingNumber) {
    book({"B1", "K1"});
    book({"H1", "K2", "MAIN", true, false, false, false, false, {}, "TVXHISTO"});
    jail->execute("UPDATE TARVEX SET CELLNO = 'A-101', MNAME = 'Q' WHERE BOOKNO = 'B1'");
    TdtmTarvex &m = create();
    QString s;
    m.GetInmateFullName("B1", s);
    EXPECT_EQ(s, "LASTB1 ANN Q");
    m.GetInmateFullName("H1", s);
    EXPECT_EQ(s, "LASTH1 ANN"); // released bookings too; trailing blank of the empty middle name trimmed
    // The variable still holds the name found before, so the empty text shows that an unknown
    // number clears it.
    m.GetInmateFullName("NONE", s);
    EXPECT_EQ(s, "");
    m.GetInmateCellNo("B1", "MAIN", s);
    EXPECT_EQ(s, "A-101");
    // The booking exists, but in another facility. The cell is given just when both match.
    m.GetInmateCellNo("B1", "EAST", s);
    EXPECT_EQ(s, "");
}

// Audit rows through the wrapper carry the module and the user, whoever calls it.
TEST_P(TarvexTest, TransLogRows) {
    // A user with an officer number, so the audit row can be checked for both the name and the
    // number.
    site::UserOptions u;
    u.userName = "JDOE";
    u.password = "Corn-Field-42";
    u.perNo = "0100";
    u.fullName = "John Doe";
    u.mustChange = false;
    site::addUser(site->siteDir(), u);
    // Created after the user was added and before the module writes its first row, as the officer
    // number is looked up by user name.
    access = std::make_unique<TdtmAccess>();
    dtmAccess = access.get();
    TdtmTarvex &m = create();
    m.xsTvxUserName = "JDOE";
    m.WriteTarvexTransLog("B1", "K1", "", "View Booking Record", "TARVEX", etView);
    // The row is written even so, with the name as it stands and an empty USER_KEY. A missing
    // number must not cost the audit entry.
    m.xsTvxUserName = "NOBODY"; // no officer number
    m.WriteTarvexTransLog("B1", "K1", "CASE0001", "Close Booking Record", "TARVEX", etCancel);
    EXPECT_TRUE(m.qryJailTransLog->isActive()); // stays open for the next row
    // Ordered by the event's number, which puts the view before the cancel.
    const auto rows =
        jail->rows("SELECT KEY1, KEY2, KEY3, NOTE1, NOTE2, NOTE3, USER_ID, USER_KEY, EVENT, EVENT_TABLE, "
                   "UNIQUEKEY FROM JailTransLog ORDER BY EVENT");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(0).toString(), "B1");
    EXPECT_EQ(rows[0].value(1).toString(), "K1");
    EXPECT_EQ(rows[0].value(2).toString(), "");
    EXPECT_EQ(rows[0].value(3).toString(), "Tarvex Module");
    EXPECT_EQ(rows[0].value(4).toString(), "View Booking Record");
    EXPECT_EQ(rows[0].value(6).toString(), "JDOE");
    EXPECT_EQ(rows[0].value(7).toString(), "0100");
    EXPECT_EQ(rows[0].value(8).toInt(), int(etView));
    EXPECT_EQ(rows[0].value(9).toString(), "TARVEX");
    EXPECT_EQ(rows[1].value(2).toString(), "CASE0001");
    EXPECT_EQ(rows[1].value(3).toString(), "Tarvex Module");
    EXPECT_EQ(rows[1].value(6).toString(), "NOBODY");
    EXPECT_TRUE(rows[1].value(7).toString().isEmpty());
    EXPECT_EQ(rows[1].value(8).toInt(), int(etCancel));
    // Both rows went through the same open dataset, so each append has to bring a new key.
    EXPECT_NE(rows[0].value(10), rows[1].value(10));
}

TEST_P(TarvexTest, ErrorLogRows) {
    TdtmTarvex &m = create();
    m.ErroLoggingEntry("Error Printing Check-In/Out Log", "Tarvex", "Check-In/Check-Out");
    m.ErroLoggingEntry("Error Viewing Check In/Out Log", "Tarvex", "Check In/Check Out");
    // A dataset on the fixture's own connection, independent of the one the module writes with.
    DataSet rows(jail.get());
    rows.setSql(
        "SELECT DATE, TIME, DESCRIPTION, MODULE, ERRORPLACE, UNIQUEKEY FROM ErrorLog ORDER BY DESCRIPTION");
    rows.open();
    ASSERT_EQ(rows.recordCount(), 2);
    // The moment is split over two columns: DATE holds the day at midnight, TIME the full moment
    // and not just the time of day. Both come from the fixed clock.
    EXPECT_EQ(rows.fieldByName("DATE")->asDateTime(), QDateTime(kNow.date(), QTime(0, 0)));
    EXPECT_EQ(rows.fieldByName("TIME")->asDateTime(), kNow);
    EXPECT_EQ(rows.value("DESCRIPTION").toString(), "Error Printing Check-In/Out Log");
    EXPECT_EQ(rows.value("MODULE").toString(), "Tarvex");
    EXPECT_EQ(rows.value("ERRORPLACE").toString(), "Check-In/Check-Out");
    const QString firstKey = rows.fieldByName("UNIQUEKEY")->asString();
    EXPECT_EQ(firstKey.size(), 22);
    // The second row in order of description: Printing comes before Viewing.
    rows.next();
    EXPECT_EQ(rows.value("ERRORPLACE").toString(), "Check In/Check Out");
    EXPECT_NE(rows.fieldByName("UNIQUEKEY")->asString(), firstKey);
    rows.close();

    // A failure to write reaches the caller.
    jail->execute("DROP TABLE ErrorLog");
    // Closed so that the next entry has to open the table again and runs into its absence.
    m.qryErrorLog->close();
    EXPECT_ANY_THROW(m.ErroLoggingEntry("x", "Tarvex", "y"));
}

TEST(TarvexDuration, WholeDaysAfterRoundingToMinutes) {
    // Rounding to minutes comes first, then whole days are cut off. 0.9999 rounds up to 1440
    // minutes and gives 1d; 0.99 is about 1426 minutes and stays at 0d; 1.5 gives 1d, as the half
    // day is dropped.
    const QList<QPair<double, QString>> cases{{0.0, "0d"},      {0.9999, "1d"}, {0.99, "0d"},
                                              {12.2083, "12d"}, {3.0, "3d"},    {1.5, "1d"}};
    for (const auto &c : cases)
        EXPECT_EQ(TarvexDurationText(c.first), c.second) << c.first;
}

INSTANTIATE_TEST_SUITE_P(Backends, TarvexTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
