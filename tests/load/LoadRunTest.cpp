// A short load run: five workstation processes (this test program started again, each the
// program's start-up, windows and modules signed in as its own officer) work an officer's day on a
// small generated site for 30 seconds; no database failure reaches an officer as its raw text,
// every action a workstation saw committed is found, and the site's invariants hold. And the
// invariant checker itself, shown each kind of planted inconsistency.
#include "LoadRun.h"
#include "SiteBuilder.h"
#include "TestSite.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Session.h"
#include "support/ChildWorkstation.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>

using namespace db;

namespace {

// The parent and the child processes share this constant because they are the same program, so the
// environment carries just the site, the index and the log path. It also caps how many first
// timings an operation can have.
constexpr int kWorkstations = 5;
constexpr int kSeconds = 30;

class LoadRunTest : public ::testing::TestWithParam<Backend> {};

} // namespace

// Run only as a child of the test below: one workstation's day.
TEST(LoadRunChild, DISABLED_Workstation) {
    // These settings arrive through the environment that the parent test fills in. A missing index
    // would read as 0, while the parent numbers its workstations from 1.
    load::WorkstationOptions o;
    o.siteDir = qEnvironmentVariable("TVX_LOAD_SITE");
    o.index = qEnvironmentVariableIntValue("TVX_LOAD_INDEX");
    o.workstations = kWorkstations;
    o.logPath = qEnvironmentVariable("TVX_LOAD_LOG");
    o.seconds = kSeconds;
    o.thinkMs = 100;
    // A failure here is recorded in the child process, not in the parent's test. The parent learns
    // of it by waiting for the child and reading its log.
    EXPECT_EQ(load::runWorkstation(o), 0);
}

TEST_P(LoadRunTest, FiveWorkstationsKeepTheSiteWhole) {
    // This is declared first so that it is destroyed last: the children go, then the sessions are
    // closed, and after that the directory holding the site and the logs is removed.
    QTemporaryDir tmp;
    load::SiteSpec spec;
    spec.siteDir = tmp.filePath("site");
    spec.current = 60;
    spec.released = 240;
    spec.workstations = kWorkstations;
    // The name stays empty on the other backends, and the guard below takes an empty name to mean
    // that there is no server database to drop.
    QString serverDb;
    if (GetParam() == Backend::PostgreSQL) {
        serverDb = tvxtest::freshServerDatabaseName();
        spec.pg = tvxtest::pgServer() + ";Server Database=" + serverDb;
    }
    // The guard exists before the site is prepared, so an early return from a failed ASSERT also
    // cleans up. Sessions are closed first because PostgreSQL refuses to drop a database that
    // still has connections.
    struct Drop {
        QString name;
        ~Drop() {
            closeAllSessions();
            if (!name.isEmpty()) tvxtest::dropServerDatabase(name);
        }
    } drop{serverDb};
    load::prepareSite(spec);
    {
        // Checking the generated site first means that a finding after the run can be put down to
        // the run itself. ASSERT stops here, since a load on a broken site would prove nothing.
        const sitecheck::Result before = sitecheck::checkSite(spec.siteDir);
        ASSERT_TRUE(before.ok()) << "the generated site\n" << before.text().toStdString();
    }
    // The preparation and the check ran in this process, so its sessions are closed before the
    // children begin working on the same site.
    closeAllSessions();

    QStringList logs;
    std::vector<std::unique_ptr<tvxtest::ChildWorkstation>> children;
    for (int i = 1; i <= kWorkstations; ++i) {
        // Each child gets its own log, ws1.log to ws5.log. The path handed over as logs.last() is
        // the same one the parent reads back later.
        logs << tmp.filePath(QString("ws%1.log").arg(i));
        children.push_back(std::make_unique<tvxtest::ChildWorkstation>(
            "LoadRunChild.DISABLED_Workstation",
            QMap<QString, QString>{{"TVX_LOAD_SITE", spec.siteDir},
                                   {"TVX_LOAD_INDEX", QString::number(i)},
                                   {"TVX_LOAD_LOG", logs.last()},
                                   {"QT_QPA_PLATFORM", "offscreen"}}));
    }
    // All the children are started before the first wait, so their work overlaps. Each wait allows
    // 120 seconds, the 30 of work plus 90 for start-up and shutdown. EXPECT rather than ASSERT
    // keeps waiting for the others and still reads the logs when one child fails.
    for (auto &c : children)
        EXPECT_TRUE(c->finished(kSeconds + 90)) << c->output().toStdString();

    // The logs bring back the timings, the problems and the committed keys that everything below
    // is judged by.
    const load::Summary s = load::readLogs(logs);
    std::cout << s.table().toStdString();
    EXPECT_TRUE(s.problems.isEmpty()) << s.problems.join("\n").toStdString();
    EXPECT_EQ(s.rawErrors(), 0) << s.table().toStdString();
    // Each write of the day was done at least once, and its rows are there to check.
    for (const char *op : {"booking", "cell assign", "case with charges", "property in", "check out", "check in",
                           "release", "list search", "record view open"})
        EXPECT_FALSE(s.operations.value(op).ms.empty()) << op << " never succeeded\n" << s.table().toStdString();
    // Every successful operation has its database and CPU share, and a booking reads and writes.
    // The later ones leave out each workstation's first.
    for (auto it = s.operations.begin(); it != s.operations.end(); ++it) {
        // The two lists run in parallel, so an operation timed without its database share shows up
        // as a difference in length.
        EXPECT_EQ(it->dbMs.size(), it->ms.size()) << it.key().toStdString();
        // An operation that never succeeded has no first timing to count. The ones that must
        // succeed were already checked by name above.
        if (it->ms.empty()) continue;
        // The difference is the number of workstations that completed the operation at least once.
        // For example, 12 timings with 7 later ones leave 5 firsts, the most that five
        // workstations can give. Were the later list the longer one, the unsigned subtraction
        // would wrap to a huge number and fail the upper bound.
        const size_t firsts = it->ms.size() - it->laterMs.size();
        EXPECT_GE(firsts, 1u) << it.key().toStdString();
        EXPECT_LE(firsts, size_t(kWorkstations)) << it.key().toStdString();
    }
    const load::OperationFigures booking = s.operations.value("booking");
    // Matching lengths alone would also hold for a list of zeros. A median above zero shows that
    // the booking's shares were really measured.
    EXPECT_GT(load::percentile(booking.dbMs, 0.5), 0);
    EXPECT_GT(load::percentile(booking.cpuMs, 0.5), 0);
    // With no committed entries of a kind, the final check would have nothing of that kind to look
    // for and would pass without testing it.
    for (const char *kind : {"booking", "case", "charge", "property", "release"})
        EXPECT_TRUE(std::any_of(s.committed.begin(), s.committed.end(),
                                [&](const sitecheck::Committed &c) { return c.kind == kind; }))
            << kind;

    sitecheck::Options o;
    // The committed keys make this check stricter than the one before the run: besides the site's
    // invariants, the rows the workstations saw committed must be found.
    o.committed = s.committed;
    const sitecheck::Result after = sitecheck::checkSite(spec.siteDir, o);
    EXPECT_TRUE(after.ok()) << after.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, LoadRunTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

namespace {

class SiteInvariantsTest : public ::testing::TestWithParam<Backend> {
protected:
    // The rows must agree with each other under every rule, because the test expects no findings
    // before it plants one. A change to one row here usually needs a matching change in another.
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        jail = site->open("JAIL");
        mni = site->open("MNI");
        // One cell of two beds housing one inmate with a case, a charge and a property item in a
        // container; and a released booking.
        jail->execute("INSERT INTO CfgCell (FacilityID, Facility, DormCode, CellNo, CellType, Allow, AllowMany, "
                      "OnCell, Available, UNIQUEKEY) VALUES ('MAIN', 'Main Jail', 'A', 'A-1', 'Cell', 2, 0, 1, 1, "
                      "'CELLKEYAAAAAAAAAAAAAA1')");
        // The insert does not supply the key, so it is read back. The query needs no condition
        // while there is a single cell.
        cell = jail->scalar("SELECT CellKey FROM CfgCell").toInt();
        // Bed A gets Available 0 because the inmate below occupies it, and bed B gets 1. Together
        // with OnCell = 1 this describes one person in a cell for two.
        for (const char *b : {"A", "B"})
            jail->execute("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, Available, UniqueKey) VALUES (:C, 'A-1', "
                          ":B, :A, :U)",
                          {{"C", cell}, {"B", b}, {"A", QString(b) == "B"}, {"U", NewUniqueKey()}});
        bed = jail->scalar("SELECT BedNo FROM CfgBed WHERE BedDesc = 'A'").toInt();
        // The bed number is bound as text here, although it is read as an integer above.
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, FACICODE, NAMERELEAS, CHECKEDIN, CELLKEY, "
                      "BED) VALUES ('B1', 'M1', 'KB1', 'MAIN', 0, 1, :C, :BED)",
                      {{"C", cell}, {"BED", QString::number(bed)}});
        // This booking is in TVXHISTO and not in TARVEX, which is what makes it count as released.
        jail->execute("INSERT INTO TVXHISTO (BOOKNO, KORVID, UNIQUEKEY, FACICODE) VALUES ('B0', 'M2', 'KB0', "
                      "'MAIN')");
        jail->execute("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, UNIQUEKEY) VALUES "
                      "('B1', 'CASE0001', 1, 'M1', 1, 0, 'KC1')");
        jail->execute("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, UNIQUEKEY) VALUES "
                      "('B1', 'CASE0001', 'CHRG0001', 1, 'M1', 'KG1')");
        jail->execute("INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, UNIQUEKEY) VALUES ('B1', "
                      "'PROP0001', 1, 'M1', 'KP1')");
        jail->execute("INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, ALLOW, ONLOC, UNIQUEKEY) VALUES ('R1', "
                      "'Room 1', 5, 1, 'LOCKEYAAAAAAAAAAAAAAA1')");
        const int loc = jail->scalar("SELECT LOCKEY FROM CFGPROPL").toInt();
        // AVAILABLE is 0 because the property item inserted next is put in this container.
        jail->execute("INSERT INTO CFGPROPC (LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) VALUES (:L, "
                      "'R1', 'BIN 1', 0, 'CONTKEYAAAAAAAAAAAAAA1')",
                      {{"L", loc}});
        const int container = jail->scalar("SELECT CONTAINERID FROM CFGPROPC").toInt();
        jail->execute("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, PROPITEMINT, KORVID, QTY, LOCKEY, "
                      "CONTAINERID, RELEASE, UNIQUEKEY) VALUES ('B1', 'PROP0001', 'PROPITEM0001', 1, 'M1', 1, :L, "
                      ":C, 0, 'KI1')",
                      {{"L", loc}, {"C", container}});
        // The flags follow the tables: M1 has a row in TARVEX and so 1 and 0, M2 has one in
        // TVXHISTO and so 0 and 1.
        mni->execute("INSERT INTO MNI (MNINO, KORVID, LNAME, TARVEX, JAILHIST, UNIQUEKEY) VALUES ('M1', 'M1', "
                     "'DOE', 1, 0, 'MNIKEYAAAAAAAAAAAAAAA1')");
        mni->execute("INSERT INTO MNI (MNINO, KORVID, LNAME, TARVEX, JAILHIST, UNIQUEKEY) VALUES ('M2', 'M2', "
                     "'ROE', 0, 1, 'MNIKEYAAAAAAAAAAAAAAA2')");
    }
    void TearDown() override {
        // The connections are closed before the site they were opened from is destroyed.
        mni.reset();
        jail.reset();
        site.reset();
    }
    sitecheck::Result check(const QList<sitecheck::Committed> &committed = {}) {
        sitecheck::Options o;
        o.committed = committed;
        return sitecheck::checkSite(site->siteDir(), o);
    }

    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail, mni;
    int cell = 0, bed = 0;
};

} // namespace

// A consistent site passes; each inconsistency planted by hand is found under its rule, and only
// there.
TEST_P(SiteInvariantsTest, APlantedInconsistencyIsFoundUnderItsRule) {
    // Each entry is a kind followed by the keys that lead to its row, from the booking number
    // downwards. All of them exist in the rows set up above, so nothing may be reported lost.
    const QList<sitecheck::Committed> seen{{"booking", {"B1"}}, {"release", {"B0"}}, {"case", {"B1", "CASE0001"}},
                                           {"charge", {"B1", "CASE0001", "CHRG0001"}},
                                           {"property", {"B1", "PROP0001"}},
                                           {"item", {"B1", "PROP0001", "PROPITEM0001"}}};
    {
        const sitecheck::Result r = check(seen);
        ASSERT_TRUE(r.ok()) << r.text().toStdString();
        // The result lists its rules even when there are no findings, so a rule that silently
        // stops running is noticed here.
        EXPECT_EQ(r.rules.size(), 8);
    }
    // Each plant with the statement that takes it back.
    const struct {
        const char *rule;
        const char *database; // "JAIL" or "MNI"
        // Both are null where the inconsistency lies in the committed list instead of the
        // database. A release of B1, for instance, is claimed while B1 is still in TARVEX.
        const char *plant, *undo;
        QList<sitecheck::Committed> committed;
    } cases[] = {
        {sitecheck::kCellCounts, "JAIL", "UPDATE CfgCell SET OnCell = 2", "UPDATE CfgCell SET OnCell = 1", {}},
        {sitecheck::kBedFlags, "JAIL", "UPDATE CfgBed SET Available = 1 WHERE BedDesc = 'A'",
         "UPDATE CfgBed SET Available = 0 WHERE BedDesc = 'A'", {}},
        {sitecheck::kBedFlags, "JAIL", "UPDATE CfgBed SET Available = 0 WHERE BedDesc = 'B'",
         "UPDATE CfgBed SET Available = 1 WHERE BedDesc = 'B'", {}},
        {sitecheck::kIndexFlags, "MNI", "UPDATE MNI SET TARVEX = 0 WHERE KORVID = 'M1'",
         "UPDATE MNI SET TARVEX = 1 WHERE KORVID = 'M1'", {}},
        {sitecheck::kIndexFlags, "MNI", "UPDATE MNI SET TARVEX = 1, JAILHIST = 0 WHERE KORVID = 'M2'",
         "UPDATE MNI SET TARVEX = 0, JAILHIST = 1 WHERE KORVID = 'M2'", {}},
        {sitecheck::kOneTable, "JAIL",
         "INSERT INTO TVXHISTO (BOOKNO, KORVID, UNIQUEKEY, FACICODE) VALUES ('B1', 'M1', 'KB1H', 'MAIN')",
         "DELETE FROM TVXHISTO WHERE UNIQUEKEY = 'KB1H'", {}},
        {sitecheck::kContainers, "JAIL", "UPDATE CFGPROPC SET AVAILABLE = 1", "UPDATE CFGPROPC SET AVAILABLE = 0",
         {}},
        {sitecheck::kNumbers, "JAIL", "UPDATE TVXCHARGE SET CHARGEINT = 2, CHARGENO = 'CHRG0002'",
         "UPDATE TVXCHARGE SET CHARGEINT = 1, CHARGENO = 'CHRG0001'", {}},
        {sitecheck::kNumbers, "JAIL",
         "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, UNIQUEKEY) VALUES ('B1', 'PROP0001', 2, "
         "'M1', 'KP2')",
         "DELETE FROM TVXIPROP WHERE UNIQUEKEY = 'KP2'", {}},
        {sitecheck::kNothingLost, "JAIL", nullptr, nullptr, {{"charge", {"B1", "CASE0001", "CHRG0002"}}}},
        {sitecheck::kNothingLost, "JAIL", nullptr, nullptr, {{"release", {"B1"}}}},
    };
    // The cases share one site, so each must leave it as it found it. That is why the checks in
    // the loop are EXPECTs: an ASSERT would return before the undo.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.plant ? c.plant : c.rule);
        Connection &db = QString(c.database) == "MNI" ? *mni : *jail;
        if (c.plant) db.execute(c.plant);
        const sitecheck::Result r = check(c.committed);
        EXPECT_GE(r.count(c.rule), 1) << r.text().toStdString();
        // Equal counts mean that no other rule reported anything. With OnCell set to 2 for one
        // inmate, every finding must therefore be under the cell count rule.
        EXPECT_EQ(r.findings.size(), r.count(c.rule)) << r.text().toStdString();
        if (c.undo) db.execute(c.undo);
    }
    // This last check shows that every undo really restored the site, so no case was judged on the
    // leftovers of an earlier one.
    EXPECT_TRUE(check(seen).ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, SiteInvariantsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
