/*
 * Checks, once per database backend, what the configuration module answers about agencies,
 * numbers, shared settings, divisions and the logo, and which rules its court and property queries
 * apply when a row is posted. Tests seed rows through the fixture's own CFG and EMPMAST
 * connections, then build the module with create() and question it. Clocks and sign-in details are
 * replaced through hooks that outlive a single test, so TearDown has to put them back. Where a
 * failure should show a message box, the test announces the box before the call that raises it.
 */
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KeptReads.h"
#include "QtPrint.h"
#include "SiteFixture.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/DataSet.h"
#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace db;

namespace {

// The mailing address lies in another city and state than the street address, so a fact read from
// the wrong column gives a visibly wrong answer. The parameters cover what tests need to vary.
const char *kAgencyRow =
    "INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, ORG_STATEA, IS_PRIMARY, ORG_COUNTY, ORG_STATE, ORG_HEAD, "
    "ORG_TITLE, ORG_ADD, ORG_CITY, ORG_ZIP, ORG_MADD, ORG_MCITY, ORG_MSTATE, ORG_MZIP, ORG_PHONE, "
    "ORI, Pop_Served, ServerKey, UNIQUEKEY) VALUES (:ABBREV, :ORG, 'TX', :PRIMARY, 'Lamar', "
    "'Texas', 'Jo Reyes', 'Sheriff', '1 Main St', 'Paris', '75460', 'PO Box 9', 'Reno', 'NV', "
    "'89501', '555-0100', :ORI, 12345, :SERVERKEY, :KEY)";

class MastCfgTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        // Fixes the numbering date in 2024, which is where the 24 in the expected numbers comes
        // from.
        SetNumberingClock([] { return QDate(2024, 5, 1); });
        SiteFixture::SetUp();
        cfg = site->open("CFG");
        emp = site->open("EMPMAST");
    }
    // The module goes before the connections, and the connections before the site. Clearing the
    // hooks matters because tests install lambdas that refer to their own local variables, which
    // no longer exist by now.
    void TearDown() override {
        mast.reset();
        emp.reset();
        cfg.reset();
        SetMastCfgSignInLink({});
        SetNumberingClock(nullptr);
        TdtmMastCfg::SetClock(nullptr);
        SiteFixture::TearDown();
    }
    // Kept apart from SetUp so that a test can put rows or files in place before the module is
    // constructed, as the mobile installation test does with its ini file.
    void create() {
        mast = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = mast.get();
    }
    // The ORI is derived from the abbreviation, so LCSO gets TXLCSO. Without a serverKey argument
    // the column receives an empty QString.
    void agency(const QString &abbrev, const QString &org, bool primary, const QString &key,
                const QString &serverKey = {}) {
        cfg->execute(kAgencyRow, {{"ABBREV", abbrev},
                                  {"ORG", org},
                                  {"PRIMARY", primary ? 1 : 0},
                                  {"ORI", "TX" + abbrev},
                                  {"SERVERKEY", serverKey},
                                  {"KEY", key}});
    }
    void setting(const QString &group, const QString &id, const QString &value) {
        // The counter is shared by all tests of the run and never restarts, so no two settings get
        // the same key. The letter S and 21 zero-padded digits make 22 characters.
        static int n = 0;
        cfg->execute(
            "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES (:G, :I, "
            ":V, :K)",
            {{"G", group}, {"I", id}, {"V", value}, {"K", QString("S%1").arg(++n, 21, 10, QChar('0'))}});
        // Settings reads may be kept from earlier; forgetting them makes the next read see the row
        // just added.
        keptreads::forgetAll();
    }

    std::unique_ptr<Connection> cfg, emp;
    std::unique_ptr<TdtmMastCfg> mast;
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(MastCfgTest, AgencyFactsByKey) {
    // The agency that is not primary is inserted first, so simply taking the first row stored
    // would be caught.
    agency("OTHR", "Other County", false, "AAAAAAAAAAAAAAAAAAAAA1");
    agency("LCSO", "Lamar County Sheriff's Office", true, "AAAAAAAAAAAAAAAAAAAAA2");
    create();
    // Pairs of key and expected fact. The key's case does not matter, and STATE gives the short
    // form TX while ORGSTATE gives Texas.
    const QList<QPair<QString, QString>> facts{
        {"NAME", "Lamar County Sheriff's Office"},
        {"name", "Lamar County Sheriff's Office"},
        {"ABBREV", "LCSO"},
        {"ORGCOUNTY", "Lamar"},
        {"ORGSTATE", "Texas"},
        {"ORG_STATEA", "TX"},
        {"STATE", "TX"},
        {"BOSS", "Jo Reyes"},
        {"BOSS_TITLE", "Sheriff"},
        {"STREET", "1 Main St"},
        {"CITY", "Paris"},
        {"ZIP", "75460"},
        {"MSTREET", "PO Box 9"},
        {"MCITY", "Reno"},
        {"MSTATE", "NV"},
        {"MZIP", "89501"},
        {"PHONE", "555-0100"},
        {"ORI", "TXLCSO"},
        {"UNIQUEKEY", "AAAAAAAAAAAAAAAAAAAAA2"},
        {"POPULATION", "12345"},
        // Keys outside the list, even the names of real columns, answer the placeholder.
        {"ORG", "XXXX"},
        {"ORG_ABBREV) FROM CFGAGNCY --", "XXXX"},
        {"", "XXXX"},
    };
    for (const auto &f : facts)
        EXPECT_EQ(GetAgencyInfo(f.first), f.second) << f.first.toStdString();
    EXPECT_EQ(mast->GetAgencyName(), "Lamar County Sheriff's Office");

    // The free function works through the global pointer; without a module it must answer the
    // placeholder rather than fail.
    dtmMastCfg = nullptr;
    EXPECT_EQ(GetAgencyInfo("NAME"), "XXXX");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MastCfgTest, TheSignedInUsersAgencyComesBeforeThePrimaryOne) {
    agency("LCSO", "Lamar County", true, "AAAAAAAAAAAAAAAAAAAAA1");
    agency("PPD", "Paris Police", false, "AAAAAAAAAAAAAAAAAAAAA2");
    create();
    QString userAgency = "PPD";
    // The link captures userAgency by reference, so assigning to the variable changes who is
    // signed in without linking again. The answers follow each change, which shows that the agency
    // is asked for anew and not remembered.
    SetMastCfgSignInLink({[&] { return userAgency; }, {}});
    EXPECT_EQ(GetAgencyInfo("NAME"), "Paris Police");
    userAgency = "";
    EXPECT_EQ(GetAgencyInfo("NAME"), "Lamar County");
    // An agency that has no row gives no facts (and not another agency's).
    userAgency = "NONE";
    EXPECT_EQ(GetAgencyInfo("NAME"), "XXXX");
    QString abbrev;
    // With no row for the agency, the abbreviation is refused too, not just the facts.
    EXPECT_FALSE(mast->CurrentAgencyAbbrev(abbrev));
}

TEST_P(MastCfgTest, AMobileInstallationNamesItsAgencyInItsOwnFile) {
    agency("LCSO", "Lamar County", true, "AAAAAAAAAAAAAAAAAAAAA1");
    agency("PPD", "Paris Police", false, "AAAAAAAAAAAAAAAAAAAAA2");
    QFile shared(site->iniPath());
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    QFile mobile(site->appDir() + "/Brevane.ini");
    ASSERT_TRUE(mobile.open(QIODevice::WriteOnly));
    // The copy keeps the shared file's settings and adds the section naming the agency. It is
    // closed before create(), so the full text is on disk when the module is built.
    mobile.write(shared.readAll() + "\n[USER_DATA]\nAgency=PPD\n");
    mobile.close();
    create();
    // Ends the test if the installation does not count as mobile, since the check below would then
    // say nothing about the file's agency.
    ASSERT_TRUE(mast->KvxConfigInfo->IsMobile());
    // The file's agency wins over the signed-in user's.
    SetMastCfgSignInLink({[] { return QString("LCSO"); }, {}});
    EXPECT_EQ(GetAgencyInfo("NAME"), "Paris Police");
}

TEST_P(MastCfgTest, NoAgencyRowAtAll) {
    create();
    EXPECT_EQ(GetAgencyInfo("NAME"), "XXXX");
    // Asking for no particular agency gives an empty key here, whereas a named agency that does
    // not exist raises an error, as the server key test shows.
    EXPECT_EQ(mast->GetServerKey(""), "");
}

TEST_P(MastCfgTest, NextNumbersForTheCurrentOrTheGivenAgency) {
    agency("LCSO", "Lamar County", true, "AAAAAAAAAAAAAAAAAAAAA1");
    create();
    QString no;
    ASSERT_TRUE(mast->GetNextNumber("TVN", "", no));
    // Abbreviation, two-digit year, type and a counter padded to a total of 15 characters: LCSO
    // leaves six digits for the counter, the shorter PPD below leaves seven.
    EXPECT_EQ(no, "LCSO24TVN000001");
    ASSERT_TRUE(mast->GetNextNumber("TVN", "", no));
    EXPECT_EQ(no, "LCSO24TVN000002");
    // PPD has no agency row here; the given abbreviation is used as it stands and starts its own
    // series at 1.
    ASSERT_TRUE(mast->GetNextNumber("TVN", "PPD", no));
    EXPECT_EQ(no, "PPD24TVN0000001");
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(MastCfgTest, ANumberThatCannotBeDrawnIsAFailureTheCallerSees) {
    create();
    // An old value in the variable shows that a failed call clears it, so a caller cannot go on
    // with the previous number.
    QString no = "stale";
    // No agency to number for: refused, and nothing drawn under a placeholder agency.
    boxes.expectContaining("Could not obtain next number for ");
    EXPECT_FALSE(mast->GetNextNumber("TVN", "", no));
    EXPECT_EQ(no, "");
    EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM CfgNextNumber").toInt(), 0);

    // The procedure refuses: the box of the procedure's answer.
    const QString title = ui::applicationTitle();
    // The type has 12 characters, over the limit of 10. The whole text is compared, with the title
    // read at run time because the message contains it.
    boxes.expect(ui::BoxIcon::Error,
                 "Could not obtain next number for " + title +
                     ".  \r\nPlease contact your administrator with the following information:  \r\n"
                     "Error returned by kvxsp_GetNextNumber.  \r\nCode: 1\r\n"
                     "Description: The number type and the agency may have at most 10 characters each.\r\n"
                     "Number Type: TOOLONGTYPE1\r\nAgency: LCSO\r\nServer Key: ");
    EXPECT_FALSE(mast->GetNextNumber("TOOLONGTYPE1", "LCSO", no));
    EXPECT_EQ(no, "");

    // A database failure.
    cfg->execute("DROP TABLE CfgNextNumber");
    // The call must still return false and an empty number when the table itself is gone; the box
    // then names the method that failed.
    boxes.expectContaining(" / Procedure : TdtmMastCfg.GetNextNumber");
    EXPECT_FALSE(mast->GetNextNumber("TVN", "LCSO", no));
    EXPECT_EQ(no, "");
    boxes.verify();
}

TEST_P(MastCfgTest, ServerKeys) {
    agency("LCSO", "Lamar County", true, "AAAAAAAAAAAAAAAAAAAAA1", "SRV-PRIMARY");
    agency("PPD", "Paris Police", false, "AAAAAAAAAAAAAAAAAAAAA2", "SRV-PPD");
    create();
    EXPECT_EQ(mast->GetServerKey(""), "SRV-PRIMARY");
    EXPECT_EQ(mast->GetServerKey("PPD"), "SRV-PPD");
    try {
        // The quotes belong to the name looked up, so no agency matches and the message repeats
        // the text unchanged.
        mast->GetServerKey("x' OR '1'='1");
        ADD_FAILURE() << "no error";
    } catch (const db::Error &e) {
        EXPECT_EQ(e.message(), "Agency 'x' OR '1'='1' does not exist in table CfgAgncy.");
    }
}

TEST_P(MastCfgTest, JuvenileAgesAndTheOlderSettingsReader) {
    setting("JuvenileAges", "S", "15");
    // Not a number, so the victim age falls back to 18. The general age has no row at all and
    // gives 18 as well.
    setting("JuvenileAges", "V", "abc");
    setting("Flags", "T", "true");
    setting("Flags", "F", "FALSE");
    setting("Flags", "Zero", "0");
    setting("Flags", "Five", "5");
    setting("Flags", "Word", "yes");
    setting("Flags", "Empty", "");
    create();
    EXPECT_EQ(mast->JuvenileSuspectAge(), 15);
    EXPECT_EQ(mast->JuvenileVictimAge(), 18);
    EXPECT_EQ(mast->JuvenileAge(), 18);

    // Each entry holds the id, the default passed in and the expected answer. Recognised values
    // are paired with the opposite default, so the default cannot pass for the setting. Word is
    // tried with both defaults because unrecognised text must return whichever was given.
    const QList<std::tuple<const char *, bool, bool>> flags{
        {"T", false, true},    {"F", true, false},      {"Zero", true, false},
        {"Five", false, true}, {"Word", false, false},  {"Word", true, true},
        {"Empty", true, true}, {"Missing", true, true}, {"Missing", false, false},
    };
    for (const auto &[id, def, expected] : flags)
        EXPECT_EQ(mast->SharedIniReadBool("Flags", id, def), expected) << id << " default " << def;
    // A setting that exists but is empty is returned as empty text; the default stands in only for
    // a missing one. The boolean reader above differs and answers its default for the same row.
    EXPECT_EQ(mast->SharedIniReadString("Flags", "Empty", "d"), "");
    EXPECT_EQ(mast->SharedIniReadString("Flags", "Missing", "d"), "d");
    EXPECT_TRUE(mast->SharedIniCheckIfExist("flags", "t"));
    EXPECT_FALSE(mast->SharedIniCheckIfExist("Flags", "Missing"));

    ASSERT_TRUE(mast->SharedIniWriteString("JuvenileAges", "General", "17"));
    // Differs from the first write in case alone, so it must update that row: one row remains and
    // it reads 16, not 17.
    ASSERT_TRUE(mast->SharedIniWriteString("juvenileages", "general", "16"));
    EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM SharedIni WHERE VariableGroup = 'JuvenileAges' AND "
                          "VariableId = 'General'")
                  .toInt(),
              1);
    EXPECT_EQ(mast->SharedIniReadInteger("JuvenileAges", "General", 18), 16);

    cfg->execute("DROP TABLE SharedIni");
    keptreads::forgetAll(); // the read must reach the server to fail
    boxes.expectContaining(" / Procedure : TdtmMastCfg.SharedIniReadInteger");
    // A failed read shows its box and still answers the default, while a failed write reports
    // false.
    EXPECT_EQ(mast->SharedIniReadInteger("JuvenileAges", "General", 18), 18);
    boxes.expectContaining(" / Procedure : TdtmMastCfg.SharedIniWriteString");
    EXPECT_FALSE(mast->SharedIniWriteString("JuvenileAges", "General", "15"));
    boxes.verify();
}

TEST_P(MastCfgTest, EmployeeDivision) {
    cfg->execute(
        "INSERT INTO CFGDivisions (DIVISION, UNIQUEKEY) VALUES ('Detention', 'DIV0000000000000000001')");
    // The employee row holds the division's key, and the division's name is in the CFG database,
    // so the answer joins data from two connections. The blanks around the call number serve the
    // trimmed field checked below.
    emp->execute("INSERT INTO EMPMAST (PERNO, CALLNO, DIVISION, UNIQUEKEY) VALUES ('0815', ' 12 ', "
                 "'DIV0000000000000000001', 'EMP0000000000000000001')");
    emp->execute(
        "INSERT INTO EMPMAST (PERNO, CALLNO, UNIQUEKEY) VALUES ('0816', '7', 'EMP0000000000000000002')");
    create();
    EXPECT_EQ(mast->GetEmployeeDivision("0815"), "Detention");
    // An employee without a division and an unknown employee both give an empty text, with no box.
    EXPECT_EQ(mast->GetEmployeeDivision("0816"), "");
    EXPECT_EQ(mast->GetEmployeeDivision("9999"), "");

    mast->tblEmpMast->open();
    // Must succeed before the field is read; otherwise the check would look at whichever row is
    // current.
    ASSERT_TRUE(mast->tblEmpMast->locate("PERNO", "0815"));
    EXPECT_EQ(mast->tblEmpMast->fieldByName("CALLNOTRIM")->asString(), "12");
}

TEST_P(MastCfgTest, TheLogoIsKeptOnlyOnceThereIsOne) {
    agency("LCSO", "Lamar County", true, "AAAAAAAAAAAAAAAAAAAAA1");
    agency("PPD", "Paris Police", false, "AAAAAAAAAAAAAAAAAAAAA2");
    create();
    // Asked before a logo exists on purpose: the empty answer must not be kept, or the row added
    // later would never be found.
    EXPECT_EQ(mast->GetLogoAsJpeg(), nullptr);

    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes the picture in memory, giving real JPEG bytes to store without a file.
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    // Another agency's logo is not the primary one's.
    cfg->execute("INSERT INTO CFGLOGO (AGENCY, AGENCYLOGO, UNIQUEKEY) VALUES ('AAAAAAAAAAAAAAAAAAAAA2', :L, "
                 "'LOGO000000000000000001')",
                 {{"L", jpeg}});
    EXPECT_EQ(mast->GetLogoAsJpeg(), nullptr);
    cfg->execute("INSERT INTO CFGLOGO (AGENCY, AGENCYLOGO, UNIQUEKEY) VALUES ('AAAAAAAAAAAAAAAAAAAAA1', :L, "
                 "'LOGO000000000000000002')",
                 {{"L", jpeg}});
    const QImage *logo = mast->GetLogoAsJpeg();
    ASSERT_NE(logo, nullptr);
    // Size is compared rather than pixels, since JPEG compression may change colours slightly.
    EXPECT_EQ(logo->size(), QSize(40, 20));
    // The logo query must be closed again once the picture has been loaded.
    EXPECT_FALSE(mast->tblCFGLOGO->isActive());
    IPrimaryAgencyInfoProvider *provider = mast.get();
    // The same pointer comes back through the interface, so later calls share one kept image,
    // which the module owns.
    EXPECT_EQ(provider->GetLogoAsJpeg(), logo);
    EXPECT_EQ(provider->GetAgencyName(), "Lamar County");
}

TEST_P(MastCfgTest, CourtRowsNeedACodeAndAName) {
    create();
    TKvxMSQuery &q = *mast->qryCfgCourt;
    q.open();
    // Code, name and the message expected for them. A single space counts as blank, just like an
    // empty text.
    const QList<std::tuple<QString, QString, QString>> refusals{
        {"", " ", "Court Code and Court Name cannot be blank"},
        {" ", "District Court", "Court Code cannot be blank"},
        {"DC", "", "Court Name cannot be blank"},
    };
    for (const auto &[code, name, text] : refusals) {
        q.append();
        q.fieldByName("CourtCode")->setValue(code);
        q.fieldByName("CourtDesc")->setValue(name);
        boxes.expect(ui::BoxIcon::Information, text);
        EXPECT_THROW(q.post(), db::Abort);
        // A refused post leaves the new row open for correction, so the loop has to cancel it
        // before the next append.
        EXPECT_EQ(q.state(), DataSetState::Insert);
        q.cancel();
    }
    q.append();
    q.fieldByName("CourtCode")->setValue("DC");
    q.fieldByName("CourtDesc")->setValue("District Court");
    q.post();
    boxes.verify();
    const auto rows = cfg->rows("SELECT CourtCode, UniqueKey FROM CfgCourtTypes");
    ASSERT_EQ(rows.size(), 1);
    // The test sets no key, so these 22 characters were filled in on the way to the database.
    EXPECT_EQ(rows[0][1].toString().size(), 22);
}

TEST_P(MastCfgTest, PropertyTypeChangesAreStamped) {
    create();
    // The time has whole seconds, so the comparison below does not depend on how a backend stores
    // fractions.
    const QDateTime now(QDate(2024, 5, 1), QTime(13, 45, 10));
    TdtmMastCfg::SetClock([&] { return now; });
    // The first function, for the agency, stays empty; the second supplies the personnel number
    // expected in ModifiedBy.
    SetMastCfgSignInLink({{}, [] { return QString("0815"); }});
    TKvxMSQuery &q = *mast->qryProperty;
    // Matches no row, so the query opens empty and the appended row is the one under test.
    q.setParam("UniqueKey", "none");
    q.open();
    q.append();
    q.fieldByName("PropertyType")->setValue("Clothing");
    q.post();
    // Reads back through a separate data set, so the stamps are checked as stored and not as held
    // in the query's own buffer.
    DataSet rows(cfg.get());
    rows.setSql("SELECT ModifiedBy, LastModified, UniqueKey FROM CfgPropertyType");
    rows.open();
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows.fieldByName("ModifiedBy")->asString(), "0815");
    EXPECT_EQ(rows.fieldByName("LastModified")->asDateTime(), now);
    EXPECT_EQ(rows.fieldByName("UniqueKey")->asString().size(), 22);
}

// Runs each test above once per backend, so the expected texts and counts have to hold for all of
// them alike.
INSTANTIATE_TEST_SUITE_P(Backends, MastCfgTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
