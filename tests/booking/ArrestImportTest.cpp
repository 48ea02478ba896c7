// The import of an arrest report into the case being edited: the case columns and the bond
// (officer before judge, none clears both), the court case and OBTS rules, the chosen charges
// with the case's next numbers, the victims (updated, not doubled), the audit rows, the booking
// number written back, and one transaction for all of it. The arrest database is read through a
// stand-in of the arrest reports module over the arrest tables of the site.
#include "booking/ArrestImport.h"
#include "ArrestRows.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/dtmAccess.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

// The import reads the time through the module's clock, which SetUp pins to this moment. The
// victims' ENTRYDATE and ENTRYTIME can then be compared exactly. It lies a day after the arrest
// date of the test reports, 4 March 23:15, so a mix-up of arrest time and import time shows.
const QDateTime kImportNow(QDate(2024, 3, 5), QTime(10, 20, 30));

// The arrest reports module as the import sees it: the report, its charges and its victims of
// one arrest number, and the bond tests over the report's flags.
class ArrestReportsStandIn : public IArrestReports {
public:
    // Sets the statements without opening them: ARRESTNO has no value until choose() binds it.
    explicit ArrestReportsStandIn(Connection *arrest)
        : report(arrest), charges(arrest), victims(arrest), c(arrest) {
        report.setSql("SELECT * FROM Arrest WHERE ARRESTNO = :ARRESTNO");
        charges.setSql("SELECT * FROM Arr_Afss WHERE ARRESTNO = :ARRESTNO ORDER BY FSN");
        // The filter on CODE is what keeps witnesses out of the import: a person stored with code
        // W never reaches this list.
        victims.setSql("SELECT * FROM Arr_Per WHERE ARRESTNO = :ARRESTNO AND CODE = 'V' ORDER BY KORVID");
    }
    // Points all three datasets at one report. Each is closed, bound and opened again, so the
    // tests insert a report's rows before calling this and take bookmarks of its charges
    // afterwards.
    void choose(const QString &arrestNo) {
        for (DataSet *d : {&report, &charges, &victims}) {
            d->close();
            d->setParam("ARRESTNO", arrestNo);
            d->open();
        }
    }
    DataSet *ArrestReport() override { return &report; }
    DataSet *ArrestCharges() override { return &charges; }
    DataSet *ArrestVictims() override { return &victims; }
    // LEO_NONE counts as officer information too. A report with just that flag therefore answers
    // true here and in HasNoBond, which is why the "no bond" rule expects the officer's name and
    // 3000000 copied while BONDLEO ends at 0.
    bool HasLEOBondInfo(const QString &no) override {
        return any(no, {"LEO_NONE", "LEO_ROR", "LEO_OPTION3", "LEO_OPTION4", "LEO_OPTION5", "LEO_OPTION6",
                        "LEO_OPTION7", "LEO_OPTION8", "LEO_OPTION9", "LEO_OPTION10"});
    }
    // LJBONDFLAG alone is enough for a judge bond. The third rule sets no other judge flag and
    // expects BONDJUD 1 with BONDCASH 0.
    bool HasJudgeBondInfo(const QString &no) override {
        return any(no, {"JUDNONE", "JUDCASH", "JUDANY", "JUDPRO", "JUDPTRIQ", "JUDPTR", "JUDRORSIGN",
                        "JUDOPTION8", "JUDOPTION9", "JUDOPTION10", "LJBONDFLAG"});
    }
    bool HasNoBond(const QString &no) override { return any(no, {"JUDNONE", "LEO_NONE"}); }

    // Public because the tests use them directly: they locate charges, hook the report's
    // beforePost and look at its fields after the import.
    DataSet report, charges, victims;

private:
    // Asks the stored report for one flag at a time and stops at the first that is not zero; a
    // null flag converts to 0 and counts as unset. The column name is spliced into the statement
    // because a name cannot be bound as a parameter, while the arrest number is bound.
    bool any(const QString &no, std::initializer_list<const char *> flags) {
        for (const char *f : flags)
            if (c->scalar(QStringLiteral("SELECT %1 FROM Arrest WHERE ARRESTNO = :N").arg(QLatin1String(f)),
                          {{"N", no}})
                    .toInt())
                return true;
        return false;
    }
    Connection *c;
};

// Builds the booking module over a site with booking B1, person K1 and case CASE0001, and offers
// helpers to fill the arrest tables and the case. The fixture owns the modules; the program's
// globals are plain pointers to them and have to be cleared when the modules go.
class ArrestImportTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        TdtmTarvex::SetClock([] { return kImportNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        arrest = site->open("ARREST");
        // The test reports name their agency by the abbreviation WCSO. The import is expected to
        // store the full name as AGENCYNAME as well, and this row supplies it.
        site->open("CFG")->execute(
            "INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('WCSO', "
            "'WESTBROOK COUNTY SHERIFF', 1, 'AGENCYAAAAAAAAAAAAAAA1')");
        // Each global is set before the next module is constructed, so a later module that looks
        // for an earlier one finds it. TearDown goes the opposite way.
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        access = std::make_unique<TdtmAccess>();
        dtmAccess = access.get();
        numbers = std::make_unique<TdtmJailGetNextNumber>();
        dtmJailGetNextNumber = numbers.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        reports = std::make_unique<ArrestReportsStandIn>(arrest.get());
        module->arrestReports = reports.get();
        // The identity the import works under. The same B1, K1 and CASE0001 appear in the rows
        // inserted by the helpers, in the keys of the audit rows and, for B1, in the report's
        // TARVEXNO, so they have to be changed together.
        module->xsTvxUserName = "JDOE";
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = "K1";
        module->xsTvxCASENO = "CASE0001";
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FACICODE) VALUES ('B1', 'K1', "
                      "'UB1AAAAAAAAAAAAAAAAAA', 'SMITH', 'MAIN')");
        // Both parameters have to match the row just inserted; the opened table then becomes the
        // module's table in use.
        module->tblTarvex->setParam("BOOKNO", "B1");
        module->tblTarvex->setParam("UNIQUEKEY", "UB1AAAAAAAAAAAAAAAAAA");
        module->tblTarvex->open();
        module->xsJailTableInUse = module->tblTarvex;
    }
    void TearDown() override {
        reports.reset();
        module.reset();
        dtmTarvex = nullptr;
        numbers.reset();
        dtmJailGetNextNumber = nullptr;
        access.reset();
        dtmAccess = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        arrest.reset();
        jail.reset();
        // The clock is set through a static function and outlives the module, so it is cleared
        // here to keep the fixed time out of later tests.
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // An arrest report: its own column values over the defaults.
    void arrestReport(const QString &no, const QList<QPair<QString, QVariant>> &values = {}) {
        // The caller's values come after the defaults, and a column named twice has to take the
        // later value. The ninth rule depends on this: its null COURTCASE replaces 2024-CF-77.
        tvxtest::insertArrestReport(*arrest, no, QDate(2024, 3, 4), QTime(23, 15),
                                    QList<QPair<QString, QVariant>>{{"OFFENSENO", "OFF-" + no},
                                                                    {"ARROFFNAME", "OFC SMITH"},
                                                                    {"ARROFFNO", "0777"},
                                                                    {"REPOFFAGENCY", "WCSO"},
                                                                    {"OBTS", "OBTS-" + no},
                                                                    {"COURTCASE", "2024-CF-77"}} +
                                        values);
    }
    void arrestCharge(const QString &no, const QString &fsn, const QVariant &amount) {
        // Derives the texts from the statute number so that each copied column can be recognised:
        // 2913.02 gives CAT-2913.02 and DESC 2913.02. The key is padded with A to 22 characters.
        // The amount may be null, for a charge without a bond.
        arrest->execute(
            "INSERT INTO Arr_Afss (ARRESTNO, CHARGENUM, GOC, FSN, COUNTS, FCICCODEV, FSDESC, DV, UCR, "
            "BONDAMT, UNIQUEKEY) VALUES (:N, :CN, 'G', :F, 2, 'CODE', :D, 1, '23H', :A, :U)",
            {{"N", no},
             {"CN", "CAT-" + fsn},
             {"F", fsn},
             {"D", "DESC " + fsn},
             {"A", amount},
             {"U", ("AF" + no + fsn).leftJustified(22, 'A')}});
    }
    void arrestPerson(const QString &no, const QString &korvid, const QString &code) {
        arrest->execute(
            "INSERT INTO Arr_Per (ARRESTNO, KORVID, CODE, UNIQUEKEY) VALUES (:N, :K, :C, :U)",
            {{"N", no}, {"K", korvid}, {"C", code}, {"U", ("AP" + no + korvid).leftJustified(22, 'A')}});
    }
    // The case being edited: stored (and then edited) or new (appended, not posted).
    void storedCase(const QList<QPair<QString, QVariant>> &values = {}) {
        // The extra values are appended to these five columns, so they must not name one of the
        // five again: the column would then stand twice in the INSERT.
        QStringList cols{"BOOKNO", "CASENO", "CASEINT", "KORVID", "UNIQUEKEY"};
        Params p;
        p.set("BOOKNO", "B1");
        p.set("CASENO", "CASE0001");
        p.set("CASEINT", 1);
        p.set("KORVID", "K1");
        p.set("UNIQUEKEY", "CASEB1AAAAAAAAAAAAAAAA");
        for (const auto &[c, v] : values) {
            cols << c;
            p.set(c, v);
        }
        // One marker for each column, in the same order: BONDJUD in the column list gets :BONDJUD
        // here, which is the name its value was set under.
        QStringList marks;
        for (const QString &c : cols)
            marks << ":" + c;
        jail->execute(QString("INSERT INTO TVXCASE (%1) VALUES (%2)").arg(cols.join(", "), marks.join(", ")),
                      p);
        // Reopened after the insert so that the module's case dataset holds the stored row when
        // the import begins.
        openCases();
    }
    void openCases() {
        module->qryCases->close();
        module->qryCases->setParam("BookNo", "B1");
        module->qryCases->open();
    }
    void newCase() {
        openCases();
        // The record is left unposted on purpose: nothing is in TVXCASE until the import stores
        // it. The number and booking are filled in here because caseRow() finds the row by them.
        module->qryCases->append();
        module->qryCases->fieldByName("BOOKNO")->setValue("B1");
        module->qryCases->fieldByName("CASENO")->setValue("CASE0001");
        module->qryCases->fieldByName("CASEINT")->setValue(1);
        module->qryCases->fieldByName("KORVID")->setValue("K1");
    }
    // Returns the bookmarks in the order asked for, not in the dataset's FSN order, and moves the
    // dataset's cursor on the way. The check is an EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value; a number not found still fails the test.
    QList<quint64> bookmarks(const QStringList &fsns) {
        QList<quint64> out;
        for (const QString &f : fsns) {
            EXPECT_TRUE(reports->charges.locate("FSN", f)) << f.toStdString();
            out << reports->charges.bookmark();
        }
        return out;
    }
    // Reads the table itself rather than the module's dataset, so it shows what was stored.
    // Without a row it returns an empty list; callers check the size or use value(), which yields
    // a null for a missing index.
    QVariantList caseRow(const QString &columns) {
        const auto rows =
            jail->rows("SELECT " + columns + " FROM TVXCASE WHERE BOOKNO = 'B1' AND CASENO = 'CASE0001'");
        return rows.isEmpty() ? QVariantList() : rows.first();
    }
    // Flattens each audit row to note|table|key1|key2|event. Sorting by the note makes the result
    // independent of the order in which the import wrote the rows, and the prefix leaves out other
    // entries of the log.
    QStringList importNotes() {
        QStringList out;
        for (const auto &r :
             jail->rows("SELECT NOTE2, EVENT_TABLE, KEY1, KEY2, EVENT FROM JailTransLog WHERE NOTE2 "
                        "LIKE 'Import Arrest Reports%' ORDER BY NOTE2"))
            out << QString("%1|%2|%3|%4|%5")
                       .arg(r[0].toString(), r[1].toString().trimmed(), r[2].toString().trimmed(),
                            r[3].toString().trimmed())
                       .arg(r[4].toInt());
        return out;
    }
    // Compares money as whole ten-thousandths, free of rounding and of the way a backend formats
    // decimals: 250.5 becomes "2505000".
    static QString money(const QVariant &v) { return QString::number(Money::fromVariant(v).units()); }

    // The connections are declared first and so would be destroyed last even without the explicit
    // resets in TearDown.
    std::unique_ptr<Connection> jail, arrest;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmAccess> access;
    std::unique_ptr<TdtmJailGetNextNumber> numbers;
    std::unique_ptr<TdtmTarvex> module;
    std::unique_ptr<ArrestReportsStandIn> reports;
};

} // namespace

// The bond and case-number rules, one arrest report and one case each.
TEST_P(ArrestImportTest, CaseColumnsAndBondRules) {
    using Values = QList<QPair<QString, QVariant>>;
    // The expected values are positional: they follow the first ten columns of the query in the
    // loop below, so a column added there has to be added at the same place in each rule.
    struct Rule {
        const char *name;
        Values report; // over the defaults
        Values kase;   // the stored case's columns
        // Decides between adding and replacing. With 1000.10 on the case and 250.25 in the report,
        // true gives 1250.35, or 12503500, and false gives 250.25, or 2502500.
        bool caseBond; // xbCaseBond
        // BONDLEO, BONDJUD, BONDNONE, BONDLEOAMOUNT, BONDJUDGEAMOUNT (ten-thousandths), BONDLEOAUTH,
        // BONJUDNAME, BONDCASH, COURTCASENUM, OBTS
        QStringList expected;
    };
    // The loop numbers the reports R1, R2 and so on by position, and the expected OBTS contains
    // that number. A rule inserted in the middle shifts the OBTS values expected by those after
    // it.
    const Rule rules[] = {
        {"officer and judge bond: the officer's only",
         {{"LEO_ROR", 1},
          {"JUDCASH", 1},
          {"LEOBOND", "500.00"},
          {"JUDBOND", "900.00"},
          {"SENTJUDGE", "JUDGE A"}},
         {},
         false,
         {"1", "0", "0", "5000000", "0", "OFC SMITH", "", "0", "2024-CF-77", "OBTS-R1"}},
        {"judge bond by the sentencing judge",
         {{"JUDCASH", 1}, {"JUDBOND", "900.1234"}, {"SENTJUDGE", "JUDGE A"}, {"RCVDJUDGE", "JUDGE B"}},
         {},
         false,
         {"0", "1", "0", "0", "9001234", "", "JUDGE A", "1", "2024-CF-77", "OBTS-R2"}},
        {"judge bond by the receiving judge without a sentencing one",
         {{"LJBONDFLAG", 1}, {"JUDBOND", "75.00"}, {"SENTJUDGE", "  "}, {"RCVDJUDGE", "JUDGE B"}},
         {},
         false,
         {"0", "1", "0", "0", "750000", "", "JUDGE B", "0", "2024-CF-77", "OBTS-R3"}},
        {"no bond clears both whatever was copied",
         {{"LEO_NONE", 1}, {"LEOBOND", "300.00"}},
         {{"BONDJUD", 1}},
         false,
         {"0", "0", "1", "3000000", "0", "OFC SMITH", "", "0", "2024-CF-77", "OBTS-R4"}},
        {"a case bond in step adds the report's to the case's",
         {{"LEO_ROR", 1}, {"LEOBOND", "250.25"}},
         {{"BONDLEOAMOUNT", "1000.10"}},
         true,
         {"1", "0", "0", "12503500", "0", "OFC SMITH", "", "0", "2024-CF-77", "OBTS-R5"}},
        {"out of step the report's replaces the case's",
         {{"LEO_ROR", 1}, {"LEOBOND", "250.25"}},
         {{"BONDLEOAMOUNT", "1000.10"}},
         false,
         {"1", "0", "0", "2502500", "0", "OFC SMITH", "", "0", "2024-CF-77", "OBTS-R6"}},
        {"a placeholder court case number is replaced, an OBTS kept",
         {},
         {{"COURTCASENUM", "000-0000"}, {"OBTS", "MINE"}},
         false,
         {"0", "0", "0", "0", "0", "", "", "0", "2024-CF-77", "MINE"}},
        {"a real court case number is kept",
         {},
         {{"COURTCASENUM", "2023-CF-1"}},
         false,
         {"0", "0", "0", "0", "0", "", "", "0", "2023-CF-1", "OBTS-R8"}},
        {"a report without court case leaves the placeholder",
         {{"COURTCASE", QVariant()}},
         {{"COURTCASENUM", "000-0000"}},
         false,
         {"0", "0", "0", "0", "0", "", "", "0", "000-0000", "OBTS-R9"}},
    };
    // No box belongs to a successful import, so the handler turns a message into a test failure
    // that shows its text.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    int n = 0;
    for (const Rule &r : rules) {
        SCOPED_TRACE(r.name);
        const QString no = QString("R%1").arg(++n);
        // All rules use the same case number and key, so the previous case has to go first. The
        // reports can stay, since each has a number of its own.
        jail->execute("DELETE FROM TVXCASE");
        arrestReport(no, r.report);
        reports->choose(no);
        storedCase(r.kase);
        // The module is shared by all rules, so the flag is set on each pass and does not carry
        // over from the one before.
        module->xbCaseBond = r.caseBond;
        // An empty selection is valid: the case columns are still imported, just without charges.
        ASSERT_TRUE(module->ImportArrestCharges({}));
        const QVariantList row =
            caseRow("BONDLEO, BONDJUD, BONDNONE, BONDLEOAMOUNT, BONDJUDGEAMOUNT, BONDLEOAUTH, "
                    "BONJUDNAME, BONDCASH, COURTCASENUM, OBTS, ARRESTNO, OFFENSENO, ARROFFNAME, "
                    "ARROFFNO, AGENCY, AGENCYNAME, ARR_DATE, ARR_TIME");
        // Also catches a missing case, for which the list is empty, before the indexes below are
        // used.
        ASSERT_EQ(row.size(), 18);
        // Flags go through toInt(), so a null and a 0 both read as "0"; texts are trimmed because
        // a backend may pad them with blanks.
        const QStringList got{QString::number(row[0].toInt()),
                              QString::number(row[1].toInt()),
                              QString::number(row[2].toInt()),
                              money(row[3]),
                              money(row[4]),
                              row[5].toString().trimmed(),
                              row[6].toString().trimmed(),
                              QString::number(row[7].toInt()),
                              row[8].toString().trimmed(),
                              row[9].toString().trimmed()};
        EXPECT_EQ(got, r.expected);
        EXPECT_EQ(row[10].toString().trimmed(), no);
        EXPECT_EQ(row[11].toString().trimmed(), "OFF-" + no);
        EXPECT_EQ(row[14].toString().trimmed(), "WCSO");
        EXPECT_EQ(row[15].toString().trimmed(), "WESTBROOK COUNTY SHERIFF");
        EXPECT_EQ(row[16].toDateTime().date(), QDate(2024, 3, 4));
        EXPECT_EQ(row[17].toDateTime().time(), QTime(23, 15));
    }
}

// The chosen charges in the order chosen, after the case's own; the victims, one of them already
// on the case; the audit rows; the booking number in the report.
TEST_P(ArrestImportTest, ChargesVictimsAuditAndBookingNumber) {
    arrestReport("A100", {{"LEO_ROR", 1}, {"LEOBOND", "100.00"}});
    arrestCharge("A100", "2913.02", "250.5");
    arrestCharge("A100", "2903.13", QVariant());
    arrestCharge("A100", "2921.33", "75.00"); // not chosen
    arrestPerson("A100", "V1", "V");
    arrestPerson("A100", "V2", "V");
    arrestPerson("A100", "W9", "W"); // a witness is no victim
    reports->choose("A100");
    storedCase();
    // The case's own charge holds number 1, so the imported ones have to continue with CHRG0002
    // and CHRG0003.
    jail->execute(
        "INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, FSN, UNIQUEKEY) VALUES ('B1', "
        "'CASE0001', 'CHRG0001', 1, 'K1', 'OWN', 'CHGB1AAAAAAAAAAAAAAAAA')");
    // V1 starts with NOTIFYOFREL 1, VIC_UPDATE 0 and no arrest number. The import has to turn this
    // row into 0, 1 and A100 instead of adding a second one.
    jail->execute(
        "INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, NOTIFYOFREL, VIC_UPDATE, UNIQUEKEY) "
        "VALUES ('B1', 'K1', 'CASE0001', 'V1', 1, 0, 'VICB1AAAAAAAAAAAAAAAAA')");
    // Another case's victim of the same person stays as it is.
    jail->execute(
        "INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', "
        "'K1', 'CASE0009', 'V2', 1, 'VICB1BBBBBBBBBBBBBBBBB')");
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
    // Chosen against the FSN order of the list, where 2903.13 comes first. That 2913.02 still
    // becomes CHRG0002 shows that the order of choice decides the numbering.
    ASSERT_TRUE(module->ImportArrestCharges(bookmarks({"2913.02", "2903.13"})));

    const auto charges =
        jail->rows("SELECT CHARGENO, CHARGEINT, CASENO, BOOKNO, KORVID, CHARGECATNUM, FSN, COUNTS, "
                   "FSDESC, FCICCODEV, DV, UCR, BONDCHARGEAMOUNT FROM TVXCHARGE ORDER BY CHARGEINT");
    // One own charge and two chosen ones; 2921.33 would make it four. Index 0 is the case's own
    // charge, so the checks start at 1.
    ASSERT_EQ(charges.size(), 3);
    EXPECT_EQ(charges[1][0].toString().trimmed(), "CHRG0002");
    EXPECT_EQ(charges[1][1].toInt(), 2);
    EXPECT_EQ(charges[1][2].toString().trimmed(), "CASE0001");
    EXPECT_EQ(charges[1][4].toString().trimmed(), "K1");
    EXPECT_EQ(charges[1][5].toString().trimmed(), "CAT-2913.02");
    EXPECT_EQ(charges[1][6].toString().trimmed(), "2913.02");
    EXPECT_EQ(charges[1][7].toInt(), 2);
    EXPECT_EQ(charges[1][8].toString().trimmed(), "DESC 2913.02");
    EXPECT_EQ(charges[1][10].toInt(), 1);
    EXPECT_EQ(charges[1][11].toString().trimmed(), "23H");
    EXPECT_EQ(money(charges[1][12]), "2505000");
    EXPECT_EQ(charges[2][0].toString().trimmed(), "CHRG0003");
    EXPECT_EQ(charges[2][6].toString().trimmed(), "2903.13");
    EXPECT_TRUE(charges[2][12].isNull());

    const auto victims =
        jail->rows("SELECT VICKORVID, CASENO, ARRESTNO, VIC_UPDATE, NOTIFYOFREL, ENTRYDATE, ENTRYTIME "
                   "FROM TVXVICTIM ORDER BY CASENO, VICKORVID");
    // V1 updated, V2 added and the other case's V2 make three. A match on the person alone,
    // without the case number, would have taken the CASE0009 row for V2.
    ASSERT_EQ(victims.size(), 3);
    for (int i : {0, 1}) {
        EXPECT_EQ(victims[i][0].toString().trimmed(), i == 0 ? "V1" : "V2");
        EXPECT_EQ(victims[i][1].toString().trimmed(), "CASE0001");
        EXPECT_EQ(victims[i][2].toString().trimmed(), "A100");
        EXPECT_EQ(victims[i][3].toInt(), 1);
        EXPECT_EQ(victims[i][4].toInt(), 0);
        EXPECT_EQ(victims[i][5].toDateTime().date(), kImportNow.date());
        EXPECT_EQ(victims[i][6].toDateTime().time(), kImportNow.time());
    }
    EXPECT_EQ(victims[2][1].toString().trimmed(), "CASE0009");
    EXPECT_EQ(victims[2][4].toInt(), 1);

    const int import = int(etImport);
    // One row for the case, one for each chosen charge and one for each victim, whether updated or
    // added. The charge not chosen, the witness and the case's own charge leave no trace.
    EXPECT_EQ(importNotes(),
              (QStringList{QString("Import Arrest Reports: ArestNo #A100|TvxCase|B1|K1|%1").arg(import),
                           QString("Import Arrest Reports: Charge # 2903.13|TvxCharge|B1|K1|%1").arg(import),
                           QString("Import Arrest Reports: Charge # 2913.02|TvxCharge|B1|K1|%1").arg(import),
                           QString("Import Arrest Reports: Victim # V1|TvxVictims|B1|K1|%1").arg(import),
                           QString("Import Arrest Reports: Victim # V2|TvxVictims|B1|K1|%1").arg(import)}));
    EXPECT_EQ(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'A100'").toString().trimmed(),
              "B1");
    EXPECT_EQ(reports->report.fieldByName("TARVEXNO")->asString(), "B1"); // the report shown again
    EXPECT_EQ(module->qryCharges->recordCount(), 3);
}

// The arrest database refuses the booking number: the warning, and the import stands (here into
// a new case, which the import stores).
TEST_P(ArrestImportTest, RefusedBookingNumberIsWarnedAndTheImportStands) {
    arrestReport("A200");
    arrestCharge("A200", "2913.02", "10.00");
    arrestPerson("A200", "V1", "V");
    reports->choose("A200");
    // The hook throws before the report is written, so just this last step of the import fails
    // while the jail side goes through.
    reports->report.beforePost = [](DataSet &) { throw Error("The arrest database is read-only."); };
    newCase();
    ui::ScriptedResponder boxes;
    // The thrown message is expected at the end of the warning, after the fixed text, whose
    // wording and line breaks are part of the comparison.
    boxes.expect(
        ui::BoxIcon::Warning,
        "An error occurred trying to update the Arrest Report with Inmate \r\nBooking Number.\r\n\r\nThe "
        "import proccess will continue without problems.\r\n\r\nPlease contact Records ASAP to manually "
        "update the Arrest Report \r\nwith Inmate Booking Number.\r\nThe arrest database is read-only.");
    EXPECT_TRUE(module->ImportArrestCharges(bookmarks({"2913.02"})));
    boxes.verify();
    // The case was only appended before the import, so finding it in the table at all shows that
    // the import posted it.
    EXPECT_EQ(caseRow("ARRESTNO").value(0).toString().trimmed(), "A200");
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXCHARGE").toInt(), 1);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXVICTIM").toInt(), 1);
    EXPECT_TRUE(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'A200'").isNull());
    // The refused edit has to be given up; otherwise the report would stay in edit mode with a
    // booking number that was never stored.
    EXPECT_FALSE(reports->report.isEditing());
}

// A failure half way leaves nothing of the import: not the case's columns, not the charges stored
// before it, not the audit rows, and no booking number in the report.
TEST_P(ArrestImportTest, AFailureHalfWayLeavesNothing) {
    arrestReport("A300", {{"LEO_ROR", 1}, {"LEOBOND", "40.00"}});
    arrestCharge("A300", "2913.02", "10.00");
    arrestPerson("A300", "V1", "V");
    reports->choose("A300");
    storedCase({{"COURTCASENUM", "000-0000"}});
    // The valid bookmark comes first, so the import gets past one charge before it meets the
    // unknown one and there is something to undo.
    QList<quint64> marks = bookmarks({"2913.02"});
    marks << 987654321; // a charge no longer in the list
    ui::ScriptedResponder boxes;
    boxes.expect(
        ui::BoxIcon::Error,
        "The selected arrest charge is no longer available. Error On: TdtmTarvex.ImportArrestCharges");
    EXPECT_FALSE(module->ImportArrestCharges(marks));
    boxes.verify();
    // A missing row would also give nulls for the first two values; the placeholder 000-0000
    // proves that the case is still there with its old contents.
    const QVariantList row = caseRow("ARRESTNO, BONDLEO, COURTCASENUM");
    EXPECT_TRUE(row.value(0).isNull());
    EXPECT_EQ(row.value(1).toInt(), 0);
    EXPECT_EQ(row.value(2).toString().trimmed(), "000-0000");
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXCHARGE").toInt(), 0);
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXVICTIM").toInt(), 0);
    EXPECT_TRUE(importNotes().isEmpty());
    EXPECT_TRUE(arrest->scalar("SELECT TARVEXNO FROM Arrest WHERE ARRESTNO = 'A300'").isNull());
    // The screens read the stored rows again.
    EXPECT_TRUE(module->qryCases->fieldByName("ARRESTNO")->isNull());
    EXPECT_EQ(module->qryCharges->recordCount(), 0);

    // Without arrest reports nothing is imported either.
    module->arrestReports = nullptr;
    // The responder is used again after its first verify(). Even an empty selection is refused
    // here, because the report itself is missing.
    boxes.expect(ui::BoxIcon::Error,
                 "No arrest reports are available. Error On: TdtmTarvex.ImportArrestCharges");
    EXPECT_FALSE(module->ImportArrestCharges({}));
    boxes.verify();
}

// Runs each test once for every backend the test site offers, with the backend's name in the
// test's name.
INSTANTIATE_TEST_SUITE_P(Backends, ArrestImportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
