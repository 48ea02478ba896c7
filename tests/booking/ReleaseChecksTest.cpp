// The questions asked of a booking before a release, each against the few rows that decide it.
#include "SiteFixture.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ScriptedResponder.h"
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each test gets open JAIL and MNI connections and one booking, B1 of person P1, with CASESPEND at
// 0. The three modules are published through the globals dtmSharedINI, dtmJailMNI and dtmTarvex.
// xsTvxNO and xsTvxMNINO name that booking and person, because AnyCaseNoBond and
// CheckIfCasesPending take no booking number of their own.
class ReleaseChecksTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        mni = site->open("MNI");
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, CASESPEND) VALUES ('B1', 'P1', 'KB1', 0)");
        // Each global is set as soon as its object exists and before the next module is built.
        // TdtmTarvex comes last, as its creation fails when dtmSharedINI is still null.
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        index = std::make_unique<TdtmJailMNI>();
        dtmJailMNI = index.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = "P1";
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp. Each global is cleared along with its module
        // so that none is left pointing at a destroyed object, and the connections close before
        // the site itself goes.
        module.reset();
        dtmTarvex = nullptr;
        index.reset();
        dtmJailMNI = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        mni.reset();
        jail.reset();
        SiteFixture::TearDown();
    }
    // Binds a new key to :K on each call, so several rows of one case can share the same statement
    // text without their unique keys colliding.
    void run(const QString &sql) { jail->execute(sql, {{"K", NewUniqueKey()}}); }

    std::unique_ptr<db::Connection> jail, mni;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmJailMNI> index;
    std::unique_ptr<TdtmTarvex> module;
};

// One question with the rows that should decide it. An empty jailRows asks the question of a
// booking with no such rows at all, and what names the case when it fails.
struct Case {
    const char *what;
    QStringList jailRows; // :K is a fresh unique key
    std::function<bool(TdtmTarvex &)> ask;
    bool expected;
};

// These small functions give the member calls one signature, so that a table of cases can hold
// questions with different arguments.
bool sealed(TdtmTarvex &t) {
    return t.InmateHasSealedCases("B1");
}
bool noBond(TdtmTarvex &t) {
    return t.AnyCaseNoBond();
}
bool pending(TdtmTarvex &t) {
    return t.CheckIfCasesPending();
}
bool visiting(TdtmTarvex &t) {
    return t.InmateVisitorsAreCurrentlyVisiting("B1");
}
bool logged(TdtmTarvex &t) {
    return t.InmateVisitorsHadVisitationLogs("B1", "V1");
}
// True here means that nobody has to be told: it holds with no victims and with a victim whose
// NOTIFYOFREL is 0, and turns false when a victim has it set to 1.
bool victimsQuiet(TdtmTarvex &t) {
    return t.InmateVictimsNeedToBeNotify("B1");
}
bool propertyBack(TdtmTarvex &t) {
    return t.IssuedPropertyReturned("B1");
}

// Completed by a tuple in this column order. For example ('B1', 'CASE0001', 1, :K, 0, 1, 1, 0) is
// a case that is inactive, cancelled and sealed, with BONDNONE off.
const QString kCase =
    "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, UNIQUEKEY, ACTIVE, CANCEL, SEAL, BONDNONE) VALUES ";

} // namespace

TEST_P(ReleaseChecksTest, AnswersByTheRowsOfTheBooking) {
    // The case rows pin down which flags each question looks at. A seal counts even on an
    // inactive, cancelled case; a no-bond case counts unless it is cancelled; a pending case must
    // be both active and not cancelled.
    const QList<Case> cases{
        {"no case sealed", {}, sealed, false},
        {"a cancelled sealed case counts", {kCase + "('B1', 'CASE0001', 1, :K, 0, 1, 1, 0)"}, sealed, true},
        {"another booking's sealed case", {kCase + "('B9', 'CASE0001', 1, :K, 1, 0, 1, 0)"}, sealed, false},
        {"a no-bond case", {kCase + "('B1', 'CASE0001', 1, :K, 1, 0, 0, 1)"}, noBond, true},
        {"a cancelled no-bond case", {kCase + "('B1', 'CASE0001', 1, :K, 1, 1, 0, 1)"}, noBond, false},
        {"a case with bond", {kCase + "('B1', 'CASE0001', 1, :K, 1, 0, 0, 0)"}, noBond, false},
        {"an active case is pending", {kCase + "('B1', 'CASE0001', 1, :K, 1, 0, 0, 0)"}, pending, true},
        {"a cancelled case is not", {kCase + "('B1', 'CASE0001', 1, :K, 1, 1, 0, 0)"}, pending, false},
        {"a closed case is not", {kCase + "('B1', 'CASE0001', 1, :K, 0, 0, 0, 0)"}, pending, false},
        {"an active visitor",
         {"INSERT INTO TVXVISIT (INM_BOOKNO, UNIQUEKEY, ACTIVE) VALUES ('B1', :K, 1)"},
         visiting,
         true},
        {"a visitor not visiting",
         {"INSERT INTO TVXVISIT (INM_BOOKNO, UNIQUEKEY, ACTIVE) VALUES ('B1', :K, 0)"},
         visiting,
         false},
        {"a log of that visitor",
         {"INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, UNIQUEKEY) VALUES ('B1', 'V1', :K)"},
         logged,
         true},
        {"a log of another visitor",
         {"INSERT INTO TVXVSTLOG (BOOKNO, VKORVID, UNIQUEKEY) VALUES ('B1', 'V2', :K)"},
         logged,
         false},
        {"no victims", {}, victimsQuiet, true},
        {"a victim not to be told",
         {"INSERT INTO TVXVICTIM (BOOKNO, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', 0, :K)"},
         victimsQuiet,
         true},
        {"a victim to be told",
         {"INSERT INTO TVXVICTIM (BOOKNO, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', 1, :K)"},
         victimsQuiet,
         false},
        {"no issued property", {}, propertyBack, true},
        {"issued property returned",
         {"INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 1, :K)"},
         propertyBack,
         true},
        {"issued property still out",
         {"INSERT INTO TvxIssuedProp (BookNo, Returned, UNIQUEKEY) VALUES ('B1', 0, :K)"},
         propertyBack,
         false},
    };
    // None of these questions may show a box while its tables can be read, so the handler turns an
    // unexpected one into a failure with its text.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    for (const Case &c : cases) {
        // Emptied before each case so that rows of the one before cannot decide the answer. The
        // booking row in TARVEX stays. A table name cannot be bound as a parameter, hence the text
        // substitution.
        for (const char *table : {"TVXCASE", "TVXVISIT", "TVXVSTLOG", "TVXVICTIM", "TvxIssuedProp"})
            jail->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        for (const QString &row : c.jailRows)
            run(row);
        EXPECT_EQ(c.ask(*module), c.expected) << c.what;
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// The pending question writes its answer into the booking row each time.
TEST_P(ReleaseChecksTest, CasesPendingFollowsIntoTheBookingRow) {
    run(kCase + "('B1', 'CASE0001', 1, :K, 1, 0, 0, 0)");
    EXPECT_TRUE(module->CheckIfCasesPending());
    // SetUp stored 0, so a 1 here can only come from the call above.
    EXPECT_EQ(jail->scalar("SELECT CASESPEND FROM TARVEX WHERE BOOKNO = 'B1'").toInt(), 1);
    // No WHERE is needed, as the test has planted a single case.
    jail->execute("UPDATE TVXCASE SET CANCEL = 1");
    EXPECT_FALSE(module->CheckIfCasesPending());
    EXPECT_EQ(jail->scalar("SELECT CASESPEND FROM TARVEX WHERE BOOKNO = 'B1'").toInt(), 0);
}

TEST_P(ReleaseChecksTest, WarrantsOfThePerson) {
    // The answer follows WARACT in the name index, and a person without a row there counts as
    // having no warrants.
    mni->execute("INSERT INTO MNI (KORVID, WARACT, UNIQUEKEY) VALUES ('P1', 1, 'KP1'), ('P2', 0, 'KP2')");
    EXPECT_TRUE(module->InmateHasWarrants("P1"));
    EXPECT_FALSE(module->InmateHasWarrants("P2"));
    EXPECT_FALSE(module->InmateHasWarrants("NOBODY"));
}

// A failing read: the questions that answer "all clear" with true answer false after their box, so
// that the caller warns; the sealed-case question raises.
TEST_P(ReleaseChecksTest, FailuresAreShownAndAnswerFalse) {
    jail->execute("DROP TABLE TvxIssuedProp");
    jail->execute("DROP TABLE TVXVICTIM");
    jail->execute("DROP TABLE TVXCASE");
    ui::ScriptedResponder boxes;
    // Announced in the order in which the calls below fail.
    boxes.expectContaining(" Error On TdtmTarvex.IssuedPropertyReturned");
    boxes.expectContaining(" Error On TdtmTarvex.InmateVictimsNeedToBeNotify");
    boxes.expectContaining(" On: TdtmTarvex.AnyCaseNoBond");
    EXPECT_FALSE(module->IssuedPropertyReturned("B1"));
    EXPECT_FALSE(module->InmateVictimsNeedToBeNotify("B1"));
    EXPECT_FALSE(module->AnyCaseNoBond());
    // No box is announced for this one: the exception is all that the caller gets.
    EXPECT_THROW(module->InmateHasSealedCases("B1"), std::exception);
    boxes.verify();
    // The last box is the one from AnyCaseNoBond, since the sealed-case question showed none.
    EXPECT_EQ(boxes.shown().last().box.icon, ui::BoxIcon::Warning);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReleaseChecksTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
