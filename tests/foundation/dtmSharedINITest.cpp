/*
 * Checks typed option reads and writes against the SharedIni table of the CFG database, once per
 * backend. The module under test goes through its own path, while the fixture's second connection
 * plants and inspects rows directly, so an answer can be compared with what the table really
 * holds. Reads are kept in memory for a while, so a row planted behind the module's back shows up
 * only after the kept reads are forgotten or have aged. BookingIniProvider reaches the module
 * through the global dtmSharedINI pointer, which the fixture sets. The last test starts two child
 * processes that race to create the same options.
 */
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KeptReads.h"
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "foundation/config/BookingIniProvider.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include "support/ChildWorkstation.h"
#include <QThread>
#include <gtest/gtest.h>
#include <optional>

using namespace db;

namespace {

class SharedIniTest : public tvxtest::SiteFixture {
protected:
    // The base set-up has to run first, because it provides the site that the connection is opened
    // from. The global pointer is set as well, since BookingIniProvider's static functions take no
    // module argument.
    void SetUp() override {
        SiteFixture::SetUp();
        cfg = site->open("CFG");
        ini = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = ini.get();
    }
    // The module and the connection are released before the base class tears down the site they
    // work on.
    void TearDown() override {
        ini.reset();
        cfg.reset();
        SiteFixture::TearDown();
    }
    // Plants a row without the module's help. The key is K and a counter padded to 21 digits, so
    // the first row gets K000000000000000000001: 22 characters, the same length as the keys the
    // module makes.
    void store(const QString &group, const QString &id, const QVariant &value) {
        cfg->execute(
            "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) "
            "VALUES (:G, :I, :V, :K)",
            {{"G", group}, {"I", id}, {"V", value}, {"K", QString("K%1").arg(++keys, 21, 10, QChar('0'))}});
        // The insert bypassed the module, so an earlier answer for this option, including a kept
        // "no row", would otherwise still be given.
        keptreads::forgetAll();
    }
    // Reads past the module and its kept values. Callers index the columns by position: 2 is the
    // value, 3 the unique key.
    QList<QVariantList> rows(const QString &group, const QString &id) {
        return cfg->rows("SELECT VariableGroup, VariableId, VariableValue, UniqueKey FROM SharedIni "
                         "WHERE VariableGroup = :G AND VariableId = :I",
                         {{"G", group}, {"I", id}});
    }
    // Counts the whole table with no filter, so a stray row under another group or spelling is
    // noticed too.
    int rowCount() { return cfg->scalar("SELECT COUNT(*) FROM SharedIni").toInt(); }

    std::unique_ptr<Connection> cfg;
    std::unique_ptr<TdtmSharedINI> ini;
    int keys = 0;
    // Whatever the responder reports through this callback becomes a test failure.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(SharedIniTest, BooleansReadTheirFourSpellingsAndAnythingElseAsTheDefault) {
    struct Case {
        QVariant stored;           // invalid: no row
        std::optional<bool> value; // nullopt: the caller's default
    };
    // The texts are matched whole and without trimming: " 1" with its leading blank is not "1",
    // and a number other than 0 or 1 is no boolean either.
    const QList<Case> cases{
        {"true", true},
        {"True", true},
        {"TRUE", true},
        {"1", true},
        {"0", false},
        {"false", false},
        {"FaLsE", false},
        {"Yes", std::nullopt},
        {"2", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"-1", std::nullopt},
        {QVariant(QMetaType::fromType<QString>()), std::nullopt},
        {QVariant(), std::nullopt},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A fresh identifier per case, Option1, Option2 and so on, keeps one case's row from
        // answering for the next.
        const QString id = QString("Option%1").arg(++n);
        // An invalid variant stores nothing, so the option is missing. The null QString variant in
        // the list is valid, so it does store a row, one whose value is NULL.
        if (c.stored.isValid()) store("Booking", id, c.stored);
        // Both defaults are needed to tell a real false from a fallback: "Yes" answers false with
        // default false, and only the run with default true shows that the default was used.
        for (bool def : {false, true}) {
            const bool expected = c.value.value_or(def);
            EXPECT_EQ(ini->GetBooleanValue("Booking", id, def), expected)
                << "stored " << c.stored.toString().toStdString() << " (valid " << c.stored.isValid()
                << ", null " << c.stored.isNull() << "), default " << def;
        }
    }
    // Unreadable values fall back silently; the user gets no message box for them.
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(SharedIniTest, IntegersAndStrings) {
    store("JuvenileAges", "S", "15");
    store("JuvenileAges", "V", "abc");
    store("JuvenileAges", "General", "");
    store("JuvenileAges", "Negative", "-3");
    store("JuvenileAges", "Null", QVariant(QMetaType::fromType<QString>()));
    // Text that is no number, an empty value and a missing row all give the caller's 18, while a
    // negative number is accepted as it stands.
    EXPECT_EQ(ini->GetIntegerValue("JuvenileAges", "S", 18), 15);
    EXPECT_EQ(ini->GetIntegerValue("JuvenileAges", "V", 18), 18);
    EXPECT_EQ(ini->GetIntegerValue("JuvenileAges", "General", 18), 18);
    EXPECT_EQ(ini->GetIntegerValue("JuvenileAges", "Negative", 18), -3);
    EXPECT_EQ(ini->GetIntegerValue("JuvenileAges", "Missing", 18), 18);

    // A row with an empty or null value answers empty, not the default.
    EXPECT_EQ(ini->GetStringValue("JuvenileAges", "General", "dflt"), "");
    EXPECT_EQ(ini->GetStringValue("JuvenileAges", "Null", "dflt"), "");
    EXPECT_EQ(ini->GetStringValue("JuvenileAges", "Missing", "dflt"), "dflt");
    // Groups and identifiers compare without regard to case, as the server's collation did.
    EXPECT_EQ(ini->GetStringValue("juvenileages", "s", "dflt"), "15");
    // Existence depends on the row, not on its value: "abc" is useless as an integer, but the
    // option is there.
    EXPECT_TRUE(ini->CheckIfExist("JuvenileAges", "V"));
    EXPECT_FALSE(ini->CheckIfExist("JuvenileAges", "Missing"));
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(SharedIniTest, AWriteInsertsOnceThenUpdatesTheSameRow) {
    ASSERT_TRUE(ini->WriteStringValue("Tarvex", "Caption", "first"));
    auto r = rows("Tarvex", "Caption");
    ASSERT_EQ(r.size(), 1);
    const QString key = r[0][3].toString();
    EXPECT_EQ(key.size(), 22);
    EXPECT_EQ(r[0][2].toString(), "first");

    // Written in another case and through the other method, the option must still be found;
    // otherwise a second row would appear beside the first.
    ASSERT_TRUE(ini->WriteVariableValue("TARVEX", "caption", "second"));
    r = rows("Tarvex", "Caption");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][2].toString(), "second");
    // An update leaves the row's unique key alone, so the key proves this is the first row and not
    // a deleted and reinserted one.
    EXPECT_EQ(r[0][3].toString(), key);

    ASSERT_TRUE(ini->WriteStringValue("Tarvex", "Other", "x"));
    EXPECT_NE(rows("Tarvex", "Other")[0][3].toString(), key);
    // Two options after three writes: the count covers the whole table, so a duplicate in another
    // spelling would make it 3.
    EXPECT_EQ(rowCount(), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// A workstation asks the server for an option once a while: a change stored elsewhere reaches it
// when what it kept has aged, its own writes at once.
TEST_P(SharedIniTest, OptionsAreKeptAWhileAndOwnWritesSeenAtOnce) {
    // The lifetime outlasts this test's fixture, so it is remembered here and put back below.
    const int lifetime = keptreads::lifetime();
    store("Booking", "Seal Cases", "TRUE");
    EXPECT_TRUE(ini->GetBooleanValue("Booking", "Seal Cases", false));
    EXPECT_EQ(ini->GetStringValue("Booking", "Missing", "dflt"), "dflt");
    // The counter of statements run shows whether a read went to the server; the two reads below
    // must leave it unchanged.
    const qint64 before = db::activity().statementsRun;
    EXPECT_TRUE(ini->GetBooleanValue("BOOKING", "seal cases", false)) << "the server compares without case";
    // What is kept is the absence of the row, not the default handed out with it, so a later
    // caller with another default gets its own.
    EXPECT_EQ(ini->GetStringValue("Booking", "Missing", "other"), "other") << "no row is kept too";
    EXPECT_EQ(db::activity().statementsRun, before) << "both answered from what was kept";

    // Goes through the plain connection and, unlike store(), does not forget the kept reads, which
    // is just how another workstation's change looks from here.
    cfg->execute("UPDATE SharedIni SET VariableValue = 'FALSE' WHERE VariableId = 'Seal Cases'");
    EXPECT_TRUE(ini->GetBooleanValue("Booking", "Seal Cases", false)) << "another workstation's change, not yet";
    // The shorter lifetime applies to values already kept: after a sleep of 60 ms, the kept TRUE
    // is older than 40 ms and the option is read afresh.
    keptreads::setLifetime(40);
    QThread::msleep(60);
    // The default is the opposite of the stored FALSE, so false can come only from the row.
    EXPECT_FALSE(ini->GetBooleanValue("Booking", "Seal Cases", true)) << "seen once the kept value aged";
    keptreads::setLifetime(lifetime);

    // The FALSE read a moment ago is now kept under the restored lifetime, so the write itself has
    // to replace or drop it for the next read to be right.
    ASSERT_TRUE(ini->WriteStringValue("Booking", "Seal Cases", "TRUE"));
    EXPECT_TRUE(ini->GetBooleanValue("Booking", "Seal Cases", false)) << "this workstation's own write";
    // The same rule for an insert: this option had no row until now.
    ASSERT_TRUE(ini->WriteStringValue("Booking", "Missing", "now"));
    EXPECT_EQ(ini->GetStringValue("Booking", "Missing", "dflt"), "now");
}

TEST_P(SharedIniTest, TypedWritesStoreTheirTexts) {
    struct Case {
        std::function<bool()> write;
        QString id;
        QString stored;
    };
    // The lambdas run later, in the loop, and store nothing while the list is built. The third
    // shows that WriteBooleanValue given 2 stores "2" and not TRUE, a text that GetBooleanValue
    // answers with the default.
    const QList<Case> cases{
        {[&] { return ini->WriteBooleanValue("G", "B1", true); }, "B1", "TRUE"},
        {[&] { return ini->WriteBooleanValue("G", "B0", false); }, "B0", "FALSE"},
        {[&] { return ini->WriteBooleanValue("G", "Ordinal", 2); }, "Ordinal", "2"},
        {[&] { return ini->WriteIntegerValue("G", "Int", -15); }, "Int", "-15"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(c.write()) << c.id.toStdString();
        const auto r = rows("G", c.id);
        ASSERT_EQ(r.size(), 1) << c.id.toStdString();
        EXPECT_EQ(r[0][2].toString(), c.stored) << c.id.toStdString();
    }
    // Each default is the opposite of what was stored, so a read that fell back would fail here.
    EXPECT_TRUE(ini->GetBooleanValue("G", "B1", false));
    EXPECT_FALSE(ini->GetBooleanValue("G", "B0", true));
    EXPECT_EQ(ini->GetIntegerValue("G", "Int", 0), -15);
}

// The identifier is the option's name with the host name in brackets, for example "VideoDevice
// (desk1)" on a machine called desk1. The plain name remains a separate option, which the last
// check finds missing.
TEST_P(SharedIniTest, PerWorkstationOptionsCarryTheComputerName) {
    const QString id = WorkstationVariableId("VideoDevice");
    EXPECT_EQ(id, "VideoDevice (" + QSysInfo::machineHostName() + ")");
    ASSERT_TRUE(ini->WriteStringValue("VideoCapture", id, "camera 2"));
    EXPECT_EQ(ini->GetStringValue("VideoCapture", id, ""), "camera 2");
    EXPECT_EQ(ini->GetStringValue("VideoCapture", "VideoDevice", "none"), "none");
}

TEST_P(SharedIniTest, FailuresAreShownReadsAnswerTheDefaultWritesAnswerFalse) {
    // The option is stored but not read before the table goes, so no kept value can answer for it
    // and the reads below must meet the failure.
    store("Booking", "Seal Cases", "TRUE");
    cfg->execute("DROP TABLE SharedIni");

    boxes.expectContaining(" / Procedure : TdtmSharedINI.GetStringValue");
    EXPECT_EQ(ini->GetStringValue("Booking", "Seal Cases", "dflt"), "dflt");
    // The typed getters read through GetStringValue, so the box names that procedure for booleans
    // and integers too.
    boxes.expectContaining(" / Procedure : TdtmSharedINI.GetStringValue");
    EXPECT_TRUE(ini->GetBooleanValue("Booking", "Seal Cases", true));
    boxes.expectContaining(" / Procedure : TdtmSharedINI.GetStringValue");
    EXPECT_EQ(ini->GetIntegerValue("Booking", "Seal Cases", 7), 7);
    // A check that fails answers true: the caller never takes an unseen row for a missing one.
    boxes.expectContaining(" / Procedure : TdtmSharedINI.CheckIfExist");
    EXPECT_TRUE(ini->CheckIfExist("Booking", "Seal Cases"));
    // Likewise a typed write fails under the name of WriteVariableValue, which does the storing.
    boxes.expectContaining(" / Procedure : TdtmSharedINI.WriteVariableValue");
    EXPECT_FALSE(ini->WriteBooleanValue("Booking", "Seal Cases", false));
    boxes.verify();
    for (const auto &r : boxes.shown())
        EXPECT_EQ(r.box.icon, ui::BoxIcon::Error);
    // One box for each of the five failing calls: three reads, one check and one write.
    EXPECT_EQ(boxes.shown().size(), 5);

    // The module works again once the site set-up has put the table back.
    site::createSite(site::SiteOptions{site->siteDir(), site->pgConnection()});
    EXPECT_TRUE(ini->WriteBooleanValue("Booking", "Seal Cases", false));
    EXPECT_FALSE(ini->GetBooleanValue("Booking", "Seal Cases", true));
    // Still five: the write and the read after the table's return raised no further box.
    EXPECT_EQ(boxes.shown().size(), 5);
}

TEST_P(SharedIniTest, BookingRulesKeepTheirDefaultsAndWriteThroughTheModule) {
    // One booking option: the identifier of its row, its getter, the answer expected when nothing
    // is stored, and its setter. Getters that take the caller's default are wrapped in a lambda
    // that passes the same value as defaultValue.
    struct Rule {
        const char *id;
        std::function<bool()> get;
        bool defaultValue;
        std::function<bool(bool)> set;
    };
    const QList<Rule> rules{
        {"BringInmateSkillsFowardOnFutureIncarceration", &BookingIniProvider::GetBringSkillsForward, true,
         &BookingIniProvider::SetBringSkillsForward},
        {"Seal Cases", &BookingIniProvider::GetAllowSealCase, false, &BookingIniProvider::SetAllowSealCase},
        {"DefaultInmateAllowVisit", [] { return BookingIniProvider::GetAllowVisitDefault(false); }, false,
         &BookingIniProvider::SetAllowVisitDefault},
        {"ChargeCountsMandatory", &BookingIniProvider::GetChargeCountsAreMandatory, true,
         &BookingIniProvider::SetChargeCountsAreMandatory},
        {"CaseLevelMandatory", [] { return BookingIniProvider::GetCaseLevelMandatory(true); }, true,
         &BookingIniProvider::SetCaseLevelMandatory},
        {"InmateStatusMandatory", &BookingIniProvider::GetInmateStatusIsRequired, true,
         &BookingIniProvider::SetInmateStatusIsRequired},
        {"KeepFromDeletedCommentsMandatory", &BookingIniProvider::GetKeepFromDeleteCommentMandatory, true,
         &BookingIniProvider::SetKeepFromDeleteCommentMandatory},
        {"InmateJurisdictionMandatory", &BookingIniProvider::GetJurisdictionIsRequired, true,
         &BookingIniProvider::SetJurisdicitonIsRequired},
        {"SexualPredatorOrOffenderRegisterRequire", &BookingIniProvider::GetSexOffenderRegistration, true,
         &BookingIniProvider::SetSexOffenderRegistration},
        {"VerifyOBTSPriorToRelease", &BookingIniProvider::GetVerifyObts, true,
         &BookingIniProvider::SetVerifyObts},
    };

    // Without the settings module: defaults, and setters that store nothing.
    dtmSharedINI = nullptr;
    // The getters and setters must cope with a null module, so this pass runs before the pointer
    // is put back.
    for (const Rule &r : rules) {
        EXPECT_EQ(r.get(), r.defaultValue) << r.id;
        EXPECT_FALSE(r.set(!r.defaultValue)) << r.id;
    }
    EXPECT_EQ(BookingIniProvider::GetReleasePrintOption(), 0);
    EXPECT_EQ(BookingIniProvider::GetMinimumForAdp(30), 30);
    EXPECT_FALSE(BookingIniProvider::SetReleasePrintOption(2));
    // The refused setters left no trace in the table, so the second pass starts from defaults
    // again.
    EXPECT_EQ(rowCount(), 0);

    dtmSharedINI = ini.get();
    for (const Rule &r : rules) {
        EXPECT_EQ(r.get(), r.defaultValue) << r.id;
        // Writes the opposite of the default, so that both the stored text and the new answer
        // differ from the fallback: a rule with default true must store "FALSE" and then read
        // false.
        ASSERT_TRUE(r.set(!r.defaultValue)) << r.id;
        const auto stored = rows("Booking", r.id);
        ASSERT_EQ(stored.size(), 1) << r.id;
        EXPECT_EQ(stored[0][2].toString(), r.defaultValue ? "FALSE" : "TRUE") << r.id;
        EXPECT_EQ(r.get(), !r.defaultValue) << r.id;
    }

    EXPECT_EQ(BookingIniProvider::GetReleasePrintOption(), 0);
    ASSERT_TRUE(BookingIniProvider::SetReleasePrintOption(2));
    EXPECT_EQ(rows("Booking", "PrintReleaseSheet")[0][2].toString(), "2");
    EXPECT_EQ(BookingIniProvider::GetReleasePrintOption(), 2);

    ASSERT_TRUE(BookingIniProvider::SetMinimumForAdp(45));
    EXPECT_EQ(rows("Booking", "MinimumMinutesToBeCountedForADPReport")[0][2].toString(), "45");
    // The stored 45 wins over the 30 passed in, which counts only while there is no row.
    EXPECT_EQ(BookingIniProvider::GetMinimumForAdp(30), 45);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Run only as a child of the test below: writes the same new options as its twin, at once.
TEST(SharedIniChild, DISABLED_WritesNewOptions) {
    // The path comes from the parent and lies in its test site, so the child searches for its
    // configuration from there and not from the test program's own folder.
    TPelorinIni::SetExecutablePathForSearch(qEnvironmentVariable("TVX_CHILD_EXE"));
    TdtmSharedINI module;
    const QString me = qEnvironmentVariable("TVX_CHILD_NAME");
    // The module already exists at this point, so the time taken to start up does not separate the
    // two writers once GO arrives.
    tvxtest::childWaitForGo();
    int failed = 0;
    for (int i = 1; i <= 40; ++i)
        if (!module.WriteStringValue("Race", QString("Option%1").arg(i), me)) ++failed;
    // The parent waits for DONE and then looks for "DONE 0". The flush from endl sends the line
    // out at once.
    std::cout << "DONE " << failed << std::endl;
}

// Both children try to create the same 40 options at the same time. Whoever comes second must end
// up updating the row, neither failing nor adding a duplicate.
TEST_P(SharedIniTest, TwoWorkstationsCreatingTheSameOptionsLeaveOneRowEach) {
    const QMap<QString, QString> env{{"TVX_CHILD_EXE", site->appDir() + "/tarvex"}};
    auto envFor = [&](const char *name) {
        auto e = env;
        e.insert("TVX_CHILD_NAME", name);
        return e;
    };
    tvxtest::ChildWorkstation a("SharedIniChild.DISABLED_WritesNewOptions", envFor("A"));
    tvxtest::ChildWorkstation b("SharedIniChild.DISABLED_WritesNewOptions", envFor("B"));
    // Neither child gets GO until both are ready, so that their writes overlap.
    ASSERT_TRUE(a.waitFor("READY"));
    ASSERT_TRUE(b.waitFor("READY"));
    a.say("GO");
    b.say("GO");
    ASSERT_TRUE(a.waitFor("DONE"));
    ASSERT_TRUE(b.waitFor("DONE"));
    EXPECT_TRUE(a.output().contains("DONE 0")) << a.output().toStdString();
    EXPECT_TRUE(b.output().contains("DONE 0")) << b.output().toStdString();
    // The total and the distinct count belong together: 40 rows with 39 identifiers would mean one
    // option doubled and another lost.
    EXPECT_EQ(rowCount(), 40);
    EXPECT_EQ(
        cfg->scalar("SELECT COUNT(DISTINCT VariableId) FROM SharedIni WHERE VariableGroup = 'Race'").toInt(),
        40);
    // Either child may have written last, so both names are accepted, but nothing else is.
    for (const auto &r : cfg->rows("SELECT VariableValue FROM SharedIni"))
        EXPECT_TRUE(r[0].toString() == "A" || r[0].toString() == "B");
}

INSTANTIATE_TEST_SUITE_P(Backends, SharedIniTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
