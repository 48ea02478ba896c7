// The booking module's cases, charges and dispositions: numbering, the open/closed rules and their
// texts, the state columns of the case list, the case delete with everything tied to it (all or
// nothing), the court move of a disposition, and the bond sums in fixed-point money.
#include "QtPrint.h"
#include "SiteBuilder.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Formats.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace db;

namespace {

// The time of day is deliberately not midnight: the disposition test expects ENTRYDATE to be this
// day at 0:00, so a field filled with the whole clock value would be a different moment.
const QDateTime kCaseNow(QDate(2024, 5, 10), QTime(14, 30, 0));
const char *const kCaseClosedText =
    "A change can't be made to a canceled, closed or dismissed case. To do so, "
    "contact \r\nyour Supervisor.";
// Asked only when the case has charges. A case with a disposition and a move but no charge goes
// straight to the ordinary delete questions, as DeleteCaseRefusals shows.
const char *const kCaseWithChildrenText =
    "Deleting this case will remove all associated charges, dispositions and "
    "victims. Are you sure you want to continue?";

// Gives each test a fresh site with one booking, B1 of M1, and a TdtmTarvex pointed at it. Tests
// put rows in place and check results through the separate connection jail, while the module under
// test works through its own datasets. What a test reads with jail is therefore what was really
// stored, not what a dataset holds in memory.
class CaseOperationsTest : public tvxtest::SiteFixture {
protected:
    // The order matters. The clock is replaced before the module exists, the base SetUp comes
    // before site is used, and each global pointer is set as soon as its object is built. The
    // globals do not own anything; the unique_ptr members do. The booking row supplies values that
    // later tests look for: FACICODE MAIN, AGE 44 and UNIQUEKEY KB1.
    void SetUp() override {
        TdtmTarvex::SetClock([] { return kCaseNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        numbers = std::make_unique<TdtmJailGetNextNumber>();
        dtmJailGetNextNumber = numbers.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = "M1";
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, FACICODE, FACILITY, AGE, NAMERELEAS, "
                      "CHECKEDIN) VALUES ('B1', 'M1', 'KB1', 'MAIN', 'Main Jail', 44, 0, 1)");
    }
    // Releases the module first and the objects it was built on after it, and clears each global
    // once its object is gone so that no later test meets a dangling pointer. The connection is
    // dropped before the base class takes the site down, and the clock and the user name provider
    // are reset because they are static and would reach into the next test.
    void TearDown() override {
        module.reset();
        dtmTarvex = nullptr;
        numbers.reset();
        dtmJailGetNextNumber = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        access.reset();
        dtmAccess = nullptr;
        TdtmAccess::SetWindowsUserNameProvider(nullptr);
        jail.reset();
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // A case of B1 with the flags given; null where a QVariant is invalid.
    void addCase(const QString &no, int n, QVariant active = true, QVariant cancel = false, int group = 0,
                 QVariant remaining = QVariant(), QVariant bondSat = false, QVariant fineSat = false,
                 QVariant transmit = 1) {
        // Writes straight to the table, past the module's own numbering and checks, so a test can
        // create flag combinations freely. The key is predictable, CASEKEY plus the number
        // (CASEKEYCASE0001), which lets addMove link a move to a case without reading the key
        // back.
        jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, CaseGroup, "
                      "CaseTimeRemaining, BONDSATISFIED, FINESATISFIED, TransmitStatusKey, UNIQUEKEY) VALUES "
                      "('B1', :NO, :N, 'M1', :A, :C, :G, :R, :BS, :FS, :T, :K)",
                      {{"NO", no},
                       {"N", n},
                       {"A", active},
                       {"C", cancel},
                       {"G", group},
                       {"R", remaining.isValid() ? remaining : QVariant(QMetaType::fromType<double>())},
                       {"BS", bondSat},
                       {"FS", fineSat},
                       {"T", transmit},
                       {"K", "CASEKEY" + no}});
    }
    // The caller gives the number within the case, and both forms are stored: 2 becomes CHARGEINT
    // 2 and CHARGENO CHRG0002. Nothing here stops a duplicate number from being asked for.
    void addCharge(const QString &caseNo, int n) {
        jail->execute(
            "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, UNIQUEKEY) VALUES "
            "('B1', :C, :NO, :N, 'M1', :K)",
            {{"C", caseNo}, {"NO", QString::asprintf("CHRG%04d", n)}, {"N", n}, {"K", NewUniqueKey()}});
    }
    void addVictim(const QString &caseNo) {
        jail->execute(
            "INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, UNIQUEKEY) VALUES ('B1', 'M1', "
            ":C, 'V9', :K)",
            {{"C", caseNo}, {"K", NewUniqueKey()}});
    }
    // The caller picks the key, because moves refer to a disposition by it.
    void addDispo(const QString &caseNo, const QString &key) {
        jail->execute("INSERT INTO TVXDISPO (BOOKNO, CASENO, KORVID, DISPODESC, UNIQUEKEY) VALUES ('B1', :C, "
                      "'M1', 'HEARING', :K)",
                      {{"C", caseNo}, {"K", key}});
    }
    // MOVELINK takes the key of a disposition or of a case, while FK_DISPO is filled only for a
    // disposition. Leaving fkDispo out stores a typed null, not an empty string, which is how a
    // move tied to the case itself is made.
    void addMove(int n, const QString &link, const QString &fkDispo = {}) {
        jail->execute(
            "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, MOVETYPE, MOVELINK, FK_DISPO, "
            "UNIQUEKEY) VALUES ('B1', :NO, :N, 'M1', 'D', :L, :F, :K)",
            {{"NO", QString::asprintf("MOV%04d", n)},
             {"N", n},
             {"L", link},
             {"F", fkDispo.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(fkDispo)},
             {"K", NewUniqueKey()}});
    }
    qint64 count(const QString &sql) { return jail->scalar(sql).toLongLong(); }
    // Rows inserted through jail do not show up in a dataset that is already open, so tests call
    // this again after changing the tables directly.
    void openCases() { ReopenWithParam(module->qryCases, "BookNo", "B1"); }
    // Also makes the case the current row. That matters for calls such as AddCharges,
    // DeleteCharges and CaseCloseOrCancel, which take no case number.
    bool locateCase(const QString &no) { return module->qryCases->locate("CASENO", no); }
    // Points both child lists at one case. Moving to another case with locateCase does not do this
    // by itself in these tests, so the two calls go together. The values must stand in the same
    // order as the names between the semicolons.
    void openChildren(const QString &caseNo) {
        ReopenWithParam(module->qryCharges, "BookNo;CaseNo", QVariantList{"B1", caseNo});
        ReopenWithParam(module->qryTvxDispo, "BookNo;CaseNo", QVariantList{"B1", caseNo});
    }
    // The rows tied to CASE0001 (charges, victims, dispositions, moves of the dispositions and the
    // case) plus the case itself, and the rows of CASE0002 that must never go.
    void caseWithEverything() {
        // Totals are 2 cases, 3 charges, 2 victims, 3 dispositions and 5 moves. CASE0001 owns 1,
        // 2, 1, 2 and 3 of them, so deleting it must leave 1, 1, 1, 1 and 2. Adding a row here
        // changes the figures expected in both delete tests.
        addCase("CASE0001", 1);
        addCase("CASE0002", 2);
        addCharge("CASE0001", 1);
        addCharge("CASE0001", 2);
        addCharge("CASE0002", 1);
        addVictim("CASE0001");
        addVictim("CASE0002");
        addDispo("CASE0001", "DISPO1");
        addDispo("CASE0001", "DISPO2");
        addDispo("CASE0002", "DISPO3");
        addMove(1, "DISPO1", "DISPO1");
        addMove(2, "DISPO2", "DISPO2");
        addMove(3, "CASEKEYCASE0001");
        addMove(4, "DISPO3", "DISPO3");
        addMove(5, "CASEKEYCASE0002");
    }
    // Rows of CASE0001 in each table, and all rows of the tables.
    QList<qint64> caseOneRows() {
        // The moves are inserted without a case number, so they are found by their links: the keys
        // of the two dispositions and the key of the case.
        return {
            count("SELECT COUNT(*) FROM TVXCASE WHERE CASENO = 'CASE0001'"),
            count("SELECT COUNT(*) FROM TVXCHARGE WHERE CASENO = 'CASE0001'"),
            count("SELECT COUNT(*) FROM TVXVICTIM WHERE CASENO = 'CASE0001'"),
            count("SELECT COUNT(*) FROM TVXDISPO WHERE CASENO = 'CASE0001'"),
            count("SELECT COUNT(*) FROM TVXMOVE WHERE MOVELINK IN ('DISPO1', 'DISPO2', 'CASEKEYCASE0001')")};
    }
    // Same table order as caseOneRows: cases, charges, victims, dispositions, moves. The expected
    // lists in the tests depend on it.
    QList<qint64> allRows() {
        return {count("SELECT COUNT(*) FROM TVXCASE"), count("SELECT COUNT(*) FROM TVXCHARGE"),
                count("SELECT COUNT(*) FROM TVXVICTIM"), count("SELECT COUNT(*) FROM TVXDISPO"),
                count("SELECT COUNT(*) FROM TVXMOVE")};
    }
    // Signs the user in through the site's operating-system mapping (no dialog).
    void signInAs(const QString &user, const QString &perNo, bool fullRights = false) {
        // The user is first created in the site, then operating-system sign-in is switched on in
        // the ini, then the provider is made to answer with that user's system name, and only then
        // does SetUserName run. The ASSERT lines leave just this helper, so a caller that must
        // stop on failure has to wrap the call in ASSERT_NO_FATAL_FAILURE.
        site::UserOptions u;
        u.userName = user;
        u.password = "Corn-Field-42";
        u.perNo = perNo;
        u.fullName = "Jane Roe";
        u.mustChange = false;
        u.fullRights = fullRights;
        u.windowsUser = user.toLower() + ".os";
        site::addUser(site->siteDir(), u);
        QFile ini(site->iniPath());
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(ini.readAll());
        ini.close();
        // On a second call in the same test the setting is already 1, so nothing is replaced and
        // the same text is written back.
        text.replace("UseWindowsAuthentication=0", "UseWindowsAuthentication=1");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text.toUtf8());
        ini.close();
        // Copied so the provider owns its own string; it is still installed after this function
        // and its local u are gone.
        const QString os = u.windowsUser;
        TdtmAccess::SetWindowsUserNameProvider([os] { return os; });
        // On a second sign-in the new object is built before the old one is destroyed, and the
        // next line moves the global to it, so the global must not be used between the two.
        access = std::make_unique<TdtmAccess>();
        dtmAccess = access.get();
        ASSERT_TRUE(access->SetUserName(user, true));
        module->xsTvxUserName = user;
    }

    std::unique_ptr<Connection> jail;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmJailGetNextNumber> numbers;
    std::unique_ptr<TdtmAccess> access;
    std::unique_ptr<TdtmTarvex> module;
    // Any complaint from the responder becomes a non-fatal failure: the test is marked as failed
    // but runs on. The member is built anew with the fixture, so boxes queued in one test do not
    // carry over to another.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

// The list's state columns come from the flags; a bit never set counts as not set.
TEST_P(CaseOperationsTest, StateColumnsFollowTheFlags) {
    // An invalid QVariant stands for a column that is left null.
    const QVariant null;
    // Each row holds the stored flags and then the three texts expected from them. CASE0007 and
    // CASE0008 differ only in the remaining time: 0.0 gives Time Served and Closed, 12.5 gives
    // Sentenced and Active. A transmit status of 0 or null reads the same as 1, Unsent.
    const struct {
        const char *no;
        QVariant active, cancel;
        int group;
        QVariant remaining, bondSat, fineSat, transmit;
        const char *state, *sentence, *transmitText;
    } rows[] = {
        {"CASE0001", true, false, 0, null, false, false, 1, "Active", "Unsentenced", "Unsent"},
        {"CASE0002", false, false, 0, null, false, false, 2, "Closed", "Unsentenced", "Pending"},
        {"CASE0003", false, true, 0, null, false, false, 3, "Dismissed", "Unsentenced", "Sent"},
        // all three set on an active case: no state
        {"CASE0004", true, true, 0, null, true, true, 0, "", "Unsentenced", "Unsent"},
        // closed with the fine but not the bond satisfied: no state
        {"CASE0005", false, false, 0, null, false, true, null, "", "Unsentenced", "Unsent"},
        {"CASE0006", false, false, 0, null, null, true, 1, "", "Unsentenced", "Unsent"},
        // time served with the fine satisfied closes even an active case
        {"CASE0007", true, false, 3, 0.0, false, true, 1, "Closed", "Time Served", "Unsent"},
        {"CASE0008", true, false, 3, 12.5, false, true, 1, "Active", "Sentenced", "Unsent"},
        {"CASE0009", null, null, 0, null, null, null, 1, "Closed", "Unsentenced", "Unsent"},
        {"CASE0010", null, true, 0, null, null, null, 1, "Dismissed", "Unsentenced", "Unsent"},
    };
    // The counter runs along with the numbers in the table, so CASE0004 gets CASEINT 4. Rows added
    // to the table must stay in sequence for this to hold.
    int n = 0;
    for (const auto &r : rows)
        addCase(r.no, ++n, r.active, r.cancel, r.group, r.remaining, r.bondSat, r.fineSat, r.transmit);
    // The first four cases cover every pairing of the two flags: only yes, only no, both, and
    // neither. Both set is a contradiction and reads Unknown, just as neither does.
    jail->execute("UPDATE TVXCASE SET PROBABLECAUSE = 1 WHERE CASENO = 'CASE0001'");
    jail->execute("UPDATE TVXCASE SET NOPROBABLECAUSE = 1 WHERE CASENO = 'CASE0002'");
    jail->execute(
        "UPDATE TVXCASE SET PROBABLECAUSE = 1, NOPROBABLECAUSE = 1, SEAL = 1 WHERE CASENO = 'CASE0003'");
    openCases();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.no);
        ASSERT_TRUE(locateCase(r.no));
        EXPECT_EQ(module->qryCases->fieldByName("CASE_STATE")->asString(), r.state);
        EXPECT_EQ(module->qryCases->fieldByName("SENTENCE_STATUS")->asString(), r.sentence);
        EXPECT_EQ(module->qryCases->fieldByName("TransmitStatusKeyDescription")->asString(), r.transmitText);
    }
    const QStringList cause{"Yes", "No", "Unknown", "Unknown"};
    for (int i = 0; i < cause.size(); ++i) {
        ASSERT_TRUE(locateCase(QString::asprintf("CASE%04d", i + 1)));
        EXPECT_EQ(module->qryCases->fieldByName("Probable_Cause")->asString(), cause[i]);
        // Index 2 is CASE0003, the one case with SEAL set; the others must show an empty text, not
        // a word for unsealed.
        EXPECT_EQ(module->qryCases->fieldByName("IsSealed")->asString(), i == 2 ? "Sealed" : "");
    }
    // The computed columns are never written back.
    ASSERT_TRUE(locateCase("CASE0002"));
    // Saving an ordinary column on a row that also carries computed ones shows that the update
    // leaves those out. The result is read through jail to prove that it reached the table.
    module->qryCases->edit();
    module->qryCases->fieldByName("COMMENTS")->setValue("seen");
    module->qryCases->post();
    EXPECT_EQ(jail->scalar("SELECT COMMENTS FROM TVXCASE WHERE CASENO = 'CASE0002'").toString(), "seen");
}

// The row's fields are filled when it is added, but it reaches the table only with post, so a user
// can still abandon it.
TEST_P(CaseOperationsTest, AddCaseNumbersTheBookingsCasesAndLeavesTheRowUnposted) {
    signInAs("JROE", "0777");
    openCases();
    // The answer has to be queued before the call, since AddCaseRec shows the question and needs
    // its answer while it runs.
    boxes.expect("Add new CASE record?", ui::No);
    EXPECT_FALSE(module->AddCaseRec());
    EXPECT_TRUE(module->qryCases->isEmpty());
    addCase("CASE0004", 4); // numbering continues after the highest stored
    openCases();
    boxes.expect("Add new CASE record?", ui::Yes);
    ASSERT_TRUE(module->AddCaseRec());
    TKvxMSQuery *c = module->qryCases;
    EXPECT_EQ(c->state(), DataSetState::Insert);
    EXPECT_EQ(module->xsTvxCASENO, "CASE0005");
    EXPECT_EQ(c->fieldByName("CASENO")->asString(), "CASE0005");
    EXPECT_EQ(c->fieldByName("CASEINT")->asInteger(), 5);
    EXPECT_EQ(c->fieldByName("BOOKNO")->asString(), "B1");
    EXPECT_EQ(c->fieldByName("KORVID")->asString(), "M1");
    EXPECT_EQ(c->fieldByName("ADDBYNO")->asString(), "0777");
    EXPECT_EQ(c->fieldByName("TransmitStatusKey")->asInteger(), 1);
    // CASEID is filled with the new row's own key, already before the row is saved.
    EXPECT_EQ(c->fieldByName("CASEID")->asString(), c->fieldByName("UNIQUEKEY")->asString());
    EXPECT_EQ(c->fieldByName("UNIQUEKEY")->asString().size(), 22);
    // The single stored row is the CASE0004 inserted above; the new case is still only in the
    // dataset.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCASE"), 1);
    c->post();
    // The test never set ACTIVE or CANCEL, so this also checks that a new case is stored as open.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCASE WHERE CASENO = 'CASE0005' AND ACTIVE = 1 AND CANCEL = 0"),
              1);
}

// The number shown at Add was stored meanwhile by another workstation: the case takes the next
// free one as it is saved, and the module and the case's lists follow the stored number.
TEST_P(CaseOperationsTest, ACaseNumberTakenBeforeSavingIsDrawnAgain) {
    openCases();
    boxes.expect("Add new CASE record?", ui::Yes);
    ASSERT_TRUE(module->AddCaseRec());
    EXPECT_EQ(module->xsTvxCASENO, "CASE0001");
    // Opened on the provisional number on purpose, so that the checks after post can see both
    // lists being moved to the number really stored.
    openChildren("CASE0001");
    addCase("CASE0001", 1); // the other workstation's case
    TKvxMSQuery *c = module->qryCases;
    // A mark that tells this case from the other workstation's row, which has no OBTS. Counting by
    // it proves that the row saved as CASE0002 is the one entered here.
    c->fieldByName("OBTS")->setValue("T-4471");
    c->post();
    EXPECT_EQ(c->fieldByName("CASENO")->asString(), "CASE0002");
    EXPECT_EQ(c->fieldByName("CASEINT")->asInteger(), 2);
    EXPECT_EQ(module->xsTvxCASENO, "CASE0002");
    EXPECT_EQ(module->qryCharges->param("CaseNo").toString(), "CASE0002");
    EXPECT_EQ(module->qryTvxDispo->param("CaseNo").toString(), "CASE0002");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCASE WHERE CASENO = 'CASE0002' AND OBTS = 'T-4471'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCASE"), 2);
    // Drawing the number again must not leave a transaction open behind the save.
    EXPECT_FALSE(jail->inTransaction());

    // A charge added now belongs to the stored case.
    ASSERT_TRUE(module->AppendCharge());
    module->qryCharges->post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCHARGE WHERE CASENO = 'CASE0002' AND CHARGENO = 'CHRG0001'"), 1);
}

// Charges are added and deleted only on an open case; the refusal changes nothing.
TEST_P(CaseOperationsTest, ChargesOnlyOnAnOpenCase) {
    // All four pairings of the two flags. Only active and not canceled counts as open; CASE0004 is
    // refused although its ACTIVE flag is set, because CANCEL is set as well.
    addCase("CASE0001", 1, true, false);
    addCase("CASE0002", 2, false, false);
    addCase("CASE0003", 3, false, true);
    addCase("CASE0004", 4, true, true);
    for (int c = 1; c <= 4; ++c)
        addCharge(QString::asprintf("CASE%04d", c), 1);
    openCases();
    for (const char *no : {"CASE0002", "CASE0003", "CASE0004"}) {
        SCOPED_TRACE(no);
        ASSERT_TRUE(locateCase(no));
        openChildren(no);
        // CaseCloseOrCancel returns true when the case may not be changed and hands back the text
        // through its argument. It shows no box itself, whereas AddCharges and DeleteCharges show
        // that text as a warning.
        QString refusal;
        EXPECT_TRUE(module->CaseCloseOrCancel(refusal));
        EXPECT_EQ(refusal, kCaseClosedText);
        boxes.expect(ui::BoxIcon::Warning, kCaseClosedText);
        EXPECT_FALSE(module->AddCharges());
        boxes.expect(ui::BoxIcon::Warning, kCaseClosedText);
        EXPECT_FALSE(module->DeleteCharges());
        // A refused add must not leave a half-made row in the list, which an Insert state would
        // reveal.
        EXPECT_EQ(module->qryCharges->state(), DataSetState::Browse);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCHARGE"), 4);

    ASSERT_TRUE(locateCase("CASE0001"));
    openChildren("CASE0001");
    QString refusal;
    EXPECT_FALSE(module->CaseCloseOrCancel(refusal));
    boxes.expect("Add new CHARGE record?", ui::Yes);
    ASSERT_TRUE(module->AddCharges());
    TKvxMSQuery *ch = module->qryCharges;
    // The case already has the CHRG0001 from addCharge, so the next number is 2.
    EXPECT_EQ(ch->fieldByName("CHARGENO")->asString(), "CHRG0002");
    EXPECT_EQ(ch->fieldByName("CHARGEINT")->asInteger(), 2);
    EXPECT_EQ(ch->fieldByName("CASENO")->asString(), "CASE0001");
    EXPECT_FALSE(ch->fieldByName("DV")->asBoolean());
    EXPECT_TRUE(ch->fieldByName("PublicRecord")->asBoolean()); // the setting's default
    ch->post();
    boxes.expect("Delete Charge Record: CHRG0002 from Inmate Booking Record: B1?", ui::No);
    EXPECT_FALSE(module->DeleteCharges());
    boxes.expect("Delete Charge Record: CHRG0002 from Inmate Booking Record: B1?", ui::Yes);
    EXPECT_TRUE(module->DeleteCharges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXCHARGE WHERE CASENO = 'CASE0001'"), 1);
    // Deletes the last charge directly, without the module's question, to reach the empty list
    // that the next check needs.
    ch->remove();
    boxes.expect("There are no records available to delete.");
    EXPECT_FALSE(module->DeleteCharges());
}

// Closing or dismissing a sentenced case asks; No leaves the row as it was and not in edit.
TEST_P(CaseOperationsTest, OpenCloseDismissAndTheSentencedQuestion) {
    // A sentence group with time remaining makes this a sentenced case, which is what brings up
    // the question.
    addCase("CASE0001", 1, true, false, 2, 10.0);
    openCases();
    // Reads the stored flags as ACTIVE/CANCEL, so 1/0 is open and 0/1 is dismissed.
    const auto flags = [&] {
        const auto r = jail->rows("SELECT ACTIVE, CANCEL FROM TVXCASE WHERE CASENO = 'CASE0001'");
        return QString("%1/%2").arg(r[0][0].toInt()).arg(r[0][1].toInt());
    };
    boxes.expect("A Sentence has already been set for this Case, Are you sure you want to Close it?", ui::No);
    // The argument selects the action: 1 closes, 2 dismisses and 0 opens again. Opening asks
    // nothing, even for a sentenced case, so no box is queued before that call.
    module->OpenCloseOrCancelCase(1);
    EXPECT_EQ(module->qryCases->state(), DataSetState::Browse);
    EXPECT_EQ(flags(), "1/0");
    boxes.expect("A Sentence has already been set for this Case, Are you sure you want to Dismiss?", ui::Yes);
    module->OpenCloseOrCancelCase(2);
    EXPECT_EQ(flags(), "0/1");
    EXPECT_EQ(module->qryCases->fieldByName("CASE_STATE")->asString(), "Dismissed");
    module->OpenCloseOrCancelCase(0);
    EXPECT_EQ(flags(), "1/0");
}

// Each refusal and each declined question keeps every row; the yes road takes the case and all
// that is tied to it, and nothing of another case.
TEST_P(CaseOperationsTest, DeleteCaseAsksThenTakesEverythingTiedToIt) {
    caseWithEverything();
    openCases();
    const QList<qint64> before = allRows();
    const QString first = "Delete Case: CASE0001 from Inmate Booking Record: B1?";
    const QString second = "Delete Case: CASE0001?  Are you sure?";
    // The pass number is the question answered with No. Pass 0 declines the warning, pass 1
    // accepts it and declines the first question, pass 2 accepts both and declines the last. Only
    // the boxes that can still appear are queued, so a question asked after a No would not be
    // expected.
    for (int declinedAt = 0; declinedAt < 3; ++declinedAt) {
        SCOPED_TRACE(declinedAt);
        ASSERT_TRUE(locateCase("CASE0001"));
        boxes.expect(ui::BoxIcon::Warning, kCaseWithChildrenText, declinedAt == 0 ? ui::No : ui::Yes);
        if (declinedAt >= 1) boxes.expect(ui::BoxIcon::Warning, first, declinedAt == 1 ? ui::No : ui::Yes);
        if (declinedAt >= 2) boxes.expect(ui::BoxIcon::Warning, second, ui::No);
        EXPECT_FALSE(module->DeleteCaseRecord("B1", "CASE0001"));
        EXPECT_EQ(allRows(), before);
    }
    // The warning about charges defaults to No.
    EXPECT_EQ(boxes.shown().first().box.defaultButton, ui::No);

    // Sets up the pending flag check at the end: with CASE0002 closed, CASE0001 is the only open
    // case, and deleting it must turn CASESPEND from 1 to 0.
    jail->execute("UPDATE TARVEX SET CASESPEND = 1 WHERE BOOKNO = 'B1'");
    jail->execute("UPDATE TVXCASE SET ACTIVE = 0 WHERE CASENO = 'CASE0002'");
    openCases();
    ASSERT_TRUE(locateCase("CASE0001"));
    boxes.expect(kCaseWithChildrenText, ui::Yes).expect(first, ui::Yes).expect(second, ui::Yes);
    EXPECT_TRUE(module->DeleteCaseRecord("B1", "CASE0001"));
    EXPECT_EQ(caseOneRows(), (QList<qint64>{0, 0, 0, 0, 0}));
    // From 2, 3, 2, 3 and 5 rows, the 1, 2, 1, 2 and 3 of CASE0001 are gone; what remains belongs
    // to CASE0002.
    EXPECT_EQ(allRows(), (QList<qint64>{1, 1, 1, 1, 2}));
    EXPECT_EQ(module->qryCases->recordCount(), 1);
    // No open case is left: the booking's pending flag follows.
    EXPECT_EQ(jail->scalar("SELECT CASESPEND FROM TARVEX WHERE BOOKNO = 'B1'").toInt(), 0);
}

// A refusal comes with a single message and no question, so each refused call has just one box
// queued. The last part is the opposite case, a delete that goes through with fewer questions.
TEST_P(CaseOperationsTest, DeleteCaseRefusals) {
    openCases();
    boxes.expect("There are no records available to delete.");
    EXPECT_FALSE(module->DeleteCaseRecord("B1", ""));
    // The sentence blocks the delete outright; it is not something the user can confirm away.
    addCase("CASE0001", 1, true, false, 1, 5.0);
    openCases();
    boxes.expect(ui::BoxIcon::Information,
                 "This Case has a Sentence.\r\nYou must delete the Sentence before deleting the Case.");
    EXPECT_FALSE(module->DeleteCaseRecord("B1", "CASE0001"));
    // A case without charges skips the warning about them.
    addCase("CASE0002", 2);
    addDispo("CASE0002", "DISPO9");
    addMove(1, "DISPO9", "DISPO9");
    openCases();
    ASSERT_TRUE(locateCase("CASE0002"));
    boxes.expect("Delete Case: CASE0002 from Inmate Booking Record: B1?", ui::Yes)
        .expect("Delete Case: CASE0002?  Are you sure?", ui::Yes);
    EXPECT_TRUE(module->DeleteCaseRecord("B1", "CASE0002"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXDISPO"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXMOVE"), 0);
}

// A failure at the last step (the case row itself, after every tied row was deleted) or in the
// middle leaves the case whole, on both backends.
TEST_P(CaseOperationsTest, DeleteCaseFailureLeavesTheCaseWhole) {
    caseWithEverything();
    const QList<qint64> before = allRows();
    // Pass 0 throws just before the case row is deleted, by which time the tied rows are already
    // gone. Pass 1 makes the victims statement name a table that does not exist, so the database
    // itself raises the error. Both must be undone in full.
    for (int failAt = 0; failAt < 2; ++failAt) {
        SCOPED_TRACE(failAt);
        const QString victimsSql = module->qryDeleteCaseVictims->sql();
        // Kept so the throwing handler can be taken off again after the pass; otherwise the second
        // pass could fail for the first one's reason.
        DataSetEvent savedBeforeDelete = module->qryCases->beforeDelete;
        if (failAt == 0)
            chainEvent(module->qryCases->beforeDelete, [](DataSet &) { throw Error("disk on fire"); });
        else
            module->qryDeleteCaseVictims->setSql("DELETE FROM TVXVICTIM_GONE WHERE BOOKNO = :BOOKNO AND "
                                                 "CASENO = :CASENO");
        openCases();
        ASSERT_TRUE(locateCase("CASE0001"));
        // All questions are answered Yes, so the fourth box is the error report. Only its ending
        // is matched, because the start is the text of the error and differs between the two
        // passes.
        boxes.expect(kCaseWithChildrenText, ui::Yes)
            .expect("Delete Case: CASE0001 from Inmate Booking Record: B1?", ui::Yes)
            .expect("Delete Case: CASE0001?  Are you sure?", ui::Yes)
            .expectContaining(" / Procedure : TdtmTarvex.DeleteCaserec");
        EXPECT_FALSE(module->DeleteCaseRecord("B1", "CASE0001"));
        EXPECT_EQ(allRows(), before);
        EXPECT_EQ(caseOneRows(), (QList<qint64>{1, 2, 1, 2, 3}));
        EXPECT_FALSE(jail->inTransaction());
        // The list on screen must agree with the tables: the case that could not be deleted is
        // still shown.
        EXPECT_EQ(module->qryCases->recordCount(), 2);
        if (failAt == 0) {
            EXPECT_TRUE(boxes.last().box.text.startsWith("disk on fire"));
        }
        module->qryCases->beforeDelete = savedBeforeDelete;
        module->qryDeleteCaseVictims->setSql(victimsSql);
    }
}

// Money in the case rows: the bond total is judge plus LEO exactly, and the sums equal the sums over
// the rows after every open, post and delete.
TEST_P(CaseOperationsTest, BondTotalAndSumsInFixedPoint) {
    addCase("CASE0001", 1);
    addCase("CASE0002", 2);
    jail->execute(
        "UPDATE TVXCASE SET BONDJUDGEAMOUNT = 0.1, BONDLEOAMOUNT = 0.2, BONDAMOUNT = 0.3 WHERE CASENO = "
        "'CASE0001'");
    openCases();
    // Money counts ten-thousandths, so 0.1 is 1000 units and 0.2 is 2000. Their sum is exactly
    // 3000, while 0.1 + 0.2 in binary floating point is not exactly 0.3.
    EXPECT_EQ(module->xdBONJUDAMOUNTTOTAL, Money::fromUnits(1000));
    EXPECT_EQ(module->xdBONLEOAMOUNTTOTAL, Money::fromUnits(2000));
    EXPECT_EQ(module->xdBONDAMOUNTSTOTAL, Money::fromUnits(3000));
    ASSERT_TRUE(locateCase("CASE0002"));
    module->qryCases->edit();
    // 123456789012345 units are 12,345,678,901.2345. Adding one unit from the LEO amount changes
    // only the last digit, so any rounding on the way would show. BONDAMOUNT is not set here; the
    // save has to work it out.
    module->qryCases->fieldByName("BONDJUDGEAMOUNT")->setMoney(Money::fromUnits(123456789012345));
    module->qryCases->fieldByName("BONDLEOAMOUNT")->setMoney(Money::fromUnits(1));
    module->qryCases->post();
    // Stored and read back to the ten-thousandth.
    ReopenKeepPosition(module->qryCases);
    ASSERT_EQ(module->qryCases->fieldByName("CASENO")->asString(), "CASE0002");
    EXPECT_EQ(module->qryCases->fieldByName("BONDAMOUNT")->asMoney(), Money::fromUnits(123456789012346));
    EXPECT_EQ(module->xdBONDAMOUNTSTOTAL, Money::fromUnits(123456789015346));
    // Set explicitly so the expected text does not depend on the formats in force. The total of
    // 123456789015346 units is 12,345,678,901.5346, shown to two places as .53.
    displayFormats().currencyFormat = 0;
    displayFormats().negCurrFormat = 1;
    EXPECT_EQ(module->xdBONDAMOUNTSTOTAL.toCurrencyText(), "$12,345,678,901.53");
    // CASE0002 has no charges, so the warning about them is not expected.
    boxes.expect(ui::BoxIcon::Warning, "Delete Case: CASE0002 from Inmate Booking Record: B1?", ui::Yes)
        .expect("Delete Case: CASE0002?  Are you sure?", ui::Yes);
    ASSERT_TRUE(module->DeleteCaseRecord("B1", "CASE0002"));
    EXPECT_EQ(module->xdBONDAMOUNTSTOTAL, Money::fromUnits(3000));
    // A closed list has no rows, so the sums must drop to zero and not keep their last values.
    module->qryCases->close();
    EXPECT_TRUE(module->xdBONDAMOUNTSTOTAL.isZero());
}

// A disposition's first save makes its court move, even without a next date; the next save updates
// that move; two moves on one disposition are left alone; deleting the disposition takes its moves.
TEST_P(CaseOperationsTest, DispositionCourtMove) {
    addCase("CASE0001", 1);
    openCases();
    openChildren("CASE0001");
    // The move made later is expected to carry this booking's facility and age, MAIN and 44, which
    // are not entered on the disposition.
    ReopenWithParam(module->tblTarvex, "BOOKNO;UNIQUEKEY", QVariantList{"B1", "KB1"});
    TKvxMSQuery *d = module->qryTvxDispo;
    // ENTRYDATE and UNIQUEKEY are not set by the test; append has to fill them in, and both are
    // checked before the row is posted.
    d->append();
    d->fieldByName("BOOKNO")->setValue("B1");
    d->fieldByName("CASENO")->setValue("CASE0001");
    d->fieldByName("DISPODESC")->setValue("ARRAIGNMENT");
    d->fieldByName("DISPOCOMMENTS")->setValue("bring papers");
    EXPECT_EQ(d->fieldByName("ENTRYDATE")->asString(),
              formatDateTime(displayFormats().shortDateFormat, QDateTime(kCaseNow.date(), QTime(0, 0))));
    EXPECT_EQ(d->fieldByName("UNIQUEKEY")->asString().size(), 22);
    d->post();
    const QString key = d->fieldByName("UNIQUEKEY")->asString();
    // Posting the disposition does not create the move by itself; the caller has to follow it with
    // AddDispositionMove, or with EditDispositionMove on a later save.
    EXPECT_FALSE(module->DispositionHasMove(key));
    ASSERT_TRUE(module->AddDispositionMove("B1", "M1"));
    EXPECT_TRUE(module->DispositionHasMove(key));
    // Reads the moves afresh on each call. The checks below use column positions, so the order of
    // this list must stay as it is.
    auto move = [&] {
        return jail->rows("SELECT MOVETYPE, DEST, COURT, MOVELINK, FK_DISPO, SCHMOVDATE, COMMENTS, FACICODE, "
                          "APPROX_AGE, MOVENO, FIRSTAPPEAR FROM TVXMOVE WHERE FK_DISPO = :K",
                          {{"K", key}});
    };
    auto m = move();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0][0].toString(), "D");
    EXPECT_EQ(m[0][1].toString(), "Disposition Move");
    EXPECT_EQ(m[0][2].toString(), "NONE");
    EXPECT_EQ(m[0][3].toString(), key);
    // No next date has been entered yet, so the move exists without a scheduled day.
    EXPECT_TRUE(m[0][5].isNull());
    EXPECT_EQ(m[0][6].toString(), "bring papers");
    EXPECT_EQ(m[0][7].toString(), "MAIN");
    EXPECT_EQ(m[0][8].toInt(), 44);
    EXPECT_EQ(m[0][9].toString(), "MOV0001");
    EXPECT_EQ(m[0][10].toInt(), 0);
    EXPECT_FALSE(module->qryTvxMove->isActive());

    d->edit();
    d->fieldByName("NEXTDISPODAY")->setValue(QDateTime(QDate(2024, 6, 3), QTime(0, 0)));
    // 30 December 1899 is day zero of the TDateTime calendar, so this value stands for a time of
    // day alone; the day itself comes from NEXTDISPODAY.
    d->fieldByName("NEXTDISPOTIME")->setValue(QDateTime(QDate(1899, 12, 30), QTime(9, 30)));
    d->fieldByName("DISPOCOMMENTS")->setValue("courtroom 2");
    d->post();
    ASSERT_TRUE(module->EditDispositionMove(key));
    m = move();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0][5].toDateTime().date(), QDate(2024, 6, 3));
    EXPECT_EQ(m[0][6].toString(), "courtroom 2");

    // A second move on the same disposition: neither is changed.
    addMove(7, key, key);
    d->edit();
    d->fieldByName("DISPOCOMMENTS")->setValue("never copied");
    d->post();
    // Returns true although nothing is updated: with two moves there is no telling which one
    // belongs to this save, and that is not treated as an error.
    ASSERT_TRUE(module->EditDispositionMove(key));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXMOVE WHERE COMMENTS = 'never copied'"), 0);

    boxes.expect(ui::BoxIcon::Warning, "Delete Disposition: ARRAIGNMENT from the list?", ui::Yes)
        .expect("Are you sure?", ui::No);
    EXPECT_FALSE(module->DeleteDispo());
    // Still the created MOV0001 and the added MOV0007; declining the second question keeps the
    // disposition and its moves.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXMOVE"), 2);
    boxes.expect("Delete Disposition: ARRAIGNMENT from the list?", ui::Yes).expect("Are you sure?", ui::Yes);
    EXPECT_TRUE(module->DeleteDispo());
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXMOVE"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXDISPO"), 0);
    boxes.expect(ui::BoxIcon::Warning, "There is no disposition to delete.");
    EXPECT_FALSE(module->DeleteDispo());
}

// A sealed case's number reaches only a user with the sealed right.
TEST_P(CaseOperationsTest, SealedCaseNumberNeedsTheRight) {
    addCase("CASE0001", 1);
    addCase("CASE0002", 2);
    jail->execute("UPDATE TVXCASE SET SEAL = 1 WHERE CASENO = 'CASE0002'");
    // Runs without the right first and then with it. The case list is opened again after each
    // sign-in, so its texts are asked for under the new user.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right);
        ASSERT_NO_FATAL_FAILURE(signInAs(right ? "CHIEF" : "JROE", right ? "0888" : "0777", right));
        openCases();
        // displayTextAt takes a row and a column position, so the field's index is looked up
        // first. It gives the text as shown to the user, which is where the number is replaced by
        // Sealed.
        const int caseNo = module->qryCases->fieldByName("CASENO")->index();
        EXPECT_EQ(module->qryCases->displayTextAt(0, caseNo), "CASE0001");
        EXPECT_EQ(module->qryCases->displayTextAt(1, caseNo), right ? "CASE0002" : "Sealed");
    }
}

// Runs every test above once for each backend, with backendName supplying the suffix that tells
// the runs apart in the results.
INSTANTIATE_TEST_SUITE_P(Backends, CaseOperationsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
