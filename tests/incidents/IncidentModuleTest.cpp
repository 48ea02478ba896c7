// The incident module: signer labels, the booking pick list, the event link, the deletion, the
// approval columns and the narrative order.
#include "IncidentFixture.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxSQLDatabase.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace inctest;

namespace {

// Opened without the Text flag, so the \r\n in the given bytes reach the disk unchanged. The file
// is flushed and closed when f goes out of scope, before the caller reads it. The ASSERT requires
// a void function.
void writeFile(const QString &path, const QByteArray &text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Puts the labels in a fixed order so that one comparison covers all eight. The expected lists
// depend on it: index 0 is the reporting officer, 1 the supervisor, 3 the shift commander and 4
// the lieutenant.
QStringList labels(const TIncidentSignatureLabels &l) {
    return {l.ReportingOfficer, l.Supervisor,        l.SecuritySergeant,   l.ShiftCommander,
            l.Lieutenant,       l.DivisionCommander, l.DepartmentDirector, l.BureauSupervisor};
}

} // namespace

// A plain TEST: it needs only a directory, no database, and so runs once and not for each backend.
TEST(IncidentSignatureLabels, MissingFileKeyAndEmptyValue) {
    QTemporaryDir dir;
    const QString na = QString::fromLatin1(kNotApplicableLabel);
    // No file: every signer shown under the default caption.
    EXPECT_EQ(labels(ReadIncidentSignatureLabels(dir.path())), QStringList(8, na));
    // The name is found whatever its letter case; a missing key keeps the default, an empty value
    // hides its signer.
    writeFile(
        dir.filePath(QStringLiteral("JAILCONFIG.INI")),
        "[REPORTS]\r\nReportingOfficerSignatureLabel=Deputy\r\nSupervisorSignatureLabel=\r\n"
        "LieutenantSignatureLabel=Watch Lieutenant\r\n[OTHER]\r\nShiftCommanderSignatureLabel=Elsewhere\r\n");
    // The shift commander at index 3 keeps the default although the file has his key, because it
    // stands under [OTHER] and only [REPORTS] counts.
    EXPECT_EQ(labels(ReadIncidentSignatureLabels(dir.path())),
              (QStringList{QStringLiteral("Deputy"), QString(), na, na, QStringLiteral("Watch Lieutenant"),
                           na, na, na}));
}

// Adds nothing to the fixture; it gives these tests a suite name of their own, which the
// instantiation at the end refers to.
class IncidentModuleTest : public IncidentFixture {};

TEST_P(IncidentModuleTest, BookingPickListByFacilityStatusAndRelease) {
    booking("B3", "M3", "CLARK", "CAL", 1, 0);                   // checked out
    booking("B4", "M4", "EXPUNGED", "RECORD", 0, 1);             // never listed
    booking("B5", "M5", "DUNN", "DAN", 0, 1, "TARVEX", "EAST");  // another facility
    booking("H1", "M6", "EVANS", "EVE", 1, 0, "TVXHISTO");       // released
    booking("H2", "M7", "FOX", "FAY", 1, 0, "TVXHISTO", "EAST"); // released elsewhere
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    // Walks the pick list from its first row and gives "BOOKNO=STATUS" for each, so the
    // comparisons below check the order of the rows as well as their content.
    auto listed = [m] {
        QStringList out;
        for (m->tblTarvex->first(); !m->tblTarvex->eof(); m->tblTarvex->next())
            out << CurrentRowText(m->tblTarvex, "BOOKNO") + QLatin1Char('=') +
                       CurrentRowText(m->tblTarvex, "STATUS");
        return out;
    };
    // False lists the current bookings only. B3 appears although its release flag is 1, since it
    // still stands in TARVEX; B5 is left out because start() set the facility to MAIN.
    m->SetTarvexTable(false);
    EXPECT_EQ(listed(), (QStringList{"B1=CHECKED IN", "B2=CHECKED IN", "B3=CHECKED OUT"}));
    // True adds the history table: H1 joins the list, while H2 stays out because it belongs to
    // EAST.
    m->SetTarvexTable(true);
    EXPECT_EQ(listed(), (QStringList{"B1=CHECKED IN", "B2=CHECKED IN", "B3=CHECKED OUT", "H1=CHECKED OUT"}));
}

TEST_P(IncidentModuleTest, EventLinkFindsTheIncidentOrLeavesTheNumber) {
    start();
    // The starting value shows whether a failed lookup writes to its output argument; an empty
    // string could not tell the two apart.
    QString no = QStringLiteral("UNCHANGED");
    EXPECT_FALSE(dtmTvxIncident->CheckIfInmateEventIsLinkToAnIncident(QStringLiteral("NOSUCHKEY"), no));
    EXPECT_EQ(no, QStringLiteral("UNCHANGED"));
    EXPECT_TRUE(dtmTvxIncident->CheckIfInmateEventIsLinkToAnIncident(QStringLiteral("EVKEY1"), no));
    EXPECT_EQ(no, QStringLiteral("JIN1"));
}

TEST_P(IncidentModuleTest, OpeningAnIncidentOpensItsDetails) {
    // The charge and the narrative are inserted before start() because start() opens JIN1 together
    // with its detail queries.
    jail->execute(
        QStringLiteral("INSERT INTO TVXINCCHG (INCIDENTNO, TYPEOFCHARGE, UNIQUEKEY) VALUES ('JIN1', 'A1', "
                       "'C1')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXINC_NAR (incidentno, type, finished, uniquekey) VALUES ('JIN1', 'I', "
                       "0, 'N1')"));
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    EXPECT_EQ(m->IncidentText("INMATE_FULLNAME"), QStringLiteral("ADAMS ANN"));
    EXPECT_EQ(m->qryIncPer->recordCount(), 1);
    EXPECT_EQ(m->qryIncChrg->recordCount(), 1);
    EXPECT_EQ(m->qryIncNar->recordCount(), 1);
    // The single narrative has finished = 0. As an "I" already exists, the next one offered is
    // "S".
    EXPECT_FALSE(m->AllNarrativesFinished());
    EXPECT_EQ(m->NextNarrativeType(), QStringLiteral("S"));
    // No incident has this number, so the details of JIN1 must give way to empty ones. With no
    // narratives none is unfinished, hence true, and the sequence begins again at "I".
    m->OpenIncident(QStringLiteral("NONE"));
    EXPECT_TRUE(m->qryIncNar->isEmpty());
    EXPECT_TRUE(m->AllNarrativesFinished());
    EXPECT_EQ(m->NextNarrativeType(), QStringLiteral("I"));
}

TEST_P(IncidentModuleTest, DeletionTakesEverythingOfTheIncidentAndNothingElse) {
    // JIN2 is the control whose rows must survive. Signature S1 does not carry the incident
    // number; it hangs on attachment A1, which hangs on JIN1, so the deletion has to follow both
    // links.
    for (const char *sql :
         {"INSERT INTO TVXINCIDE (INCIDENTNO, COMPLETED, UNIQUEKEY) VALUES ('JIN2', 0, 'INCKEY2')",
          "INSERT INTO TVXINCPER (INCIDENTNO, PERKORVID, UNIQUEKEY) VALUES ('JIN2', 'M2', 'IPKEY2')",
          "INSERT INTO TVXINC_NAR (incidentno, uniquekey) VALUES ('JIN1', 'N1')",
          "INSERT INTO TVXINC_NAR (incidentno, uniquekey) VALUES ('JIN2', 'N2')",
          "INSERT INTO TVXINCCHG (INCIDENTNO, UNIQUEKEY) VALUES ('JIN1', 'C1')",
          "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('JIN1', 'a.txt', 'A1')",
          "INSERT INTO AttachmentSignatures (UniqueKey, AttachmentFKey) VALUES ('S1', 'A1')",
          "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('JIN2', 'b.txt', 'A2')"})
        jail->execute(QLatin1String(sql));
    start();
    // Called directly, without the status checks and questions of DeleteIncident, so no message
    // box is scripted here.
    dtmTvxIncident->DeleteIncidentRows(QStringLiteral("JIN1"));
    for (const char *table : {"TVXINCIDE", "TVXINCPER", "TVXINC_NAR", "TVXINCCHG"}) {
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE INCIDENTNO = :N").arg(QLatin1String(table));
        EXPECT_EQ(count(sql, {{QStringLiteral("N"), QStringLiteral("JIN1")}}), 0) << table;
        // JIN2 was given no charge, so its count in TVXINCCHG is 0 from the start; in the other
        // three tables its one row remains.
        EXPECT_EQ(count(sql, {{QStringLiteral("N"), QStringLiteral("JIN2")}}),
                  QLatin1String(table) == QLatin1String("TVXINCCHG") ? 0 : 1)
            << table;
    }
    // The one attachment left is A2 of JIN2.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TvxAttachments")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AttachmentSignatures")), 0);
    // The event's person is no longer marked as on a report.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM TVXEVNPER WHERE INCDNT_GENERATED = 1 OR INCIDENTNO IS NOT "
                             "NULL")),
        0);
}

TEST_P(IncidentModuleTest, DeleteRefusesCompletedAndApprovedReports) {
    // The order of the cases matters: the last one leaves JIN1 neither completed nor approved,
    // which the deletion after the loop relies on.
    struct Case {
        const char *completed, *approver;
        QString refusal; // empty: the questions follow
    } cases[] = {
        {"1", "",
         QStringLiteral(
             "You cannot delete Incident #: [JIN1] !\nThis incident report is in completed status.")},
        {"0", "0100",
         QStringLiteral(
             "You cannot delete Incident #: [JIN1] !\nThis incident report is in approved status.")},
        {"0", "", QString()},
    };
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    for (const Case &c : cases) {
        jail->execute(
            QStringLiteral("UPDATE TVXINCIDE SET COMPLETED = :C, APPROVEDBYPERNO = :A WHERE INCIDENTNO = "
                           "'JIN1'"),
            {{QStringLiteral("C"), QLatin1String(c.completed).toInt()},
             {QStringLiteral("A"), QLatin1String(c.approver)}});
        // The update went through the fixture's own connection, so the grid is reopened to read
        // the new status. The cursor is then put back on JIN1, as DeleteIncident takes no incident
        // number.
        m->qryMainGridIncidents->close();
        m->qryMainGridIncidents->open();
        ASSERT_TRUE(m->qryMainGridIncidents->locate(QStringLiteral("INCIDENTNO"), QStringLiteral("JIN1")));
        ui::ScriptedResponder r;
        // In the open case the first question is answered No, and that ends it: the second
        // question is not scripted because it must not come up.
        if (!c.refusal.isEmpty())
            r.expect(c.refusal);
        else
            r.expect(QStringLiteral("Delete Incident #: [JIN1]?"), ui::No);
        EXPECT_FALSE(m->DeleteIncident());
        r.verify();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE INCIDENTNO = 'JIN1'")), 1);
    }
    // Both questions answered Yes: gone, and gone from the list.
    ui::ScriptedResponder r;
    // The second question is matched by a part of its text only. Both need a Yes before anything
    // is deleted.
    r.expect(QStringLiteral("Delete Incident #: [JIN1]?"), ui::Yes)
        .expectContaining(QStringLiteral("Deleting this Incident will delete linked narratives"), ui::Yes);
    EXPECT_TRUE(m->DeleteIncident());
    r.verify();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TVXINCIDE WHERE INCIDENTNO = 'JIN1'")), 0);
    // The test does not reopen the grid here, so DeleteIncident itself has to bring the list up to
    // date.
    EXPECT_FALSE(m->qryMainGridIncidents->locate(QStringLiteral("INCIDENTNO"), QStringLiteral("JIN1")));
}

TEST_P(IncidentModuleTest, ApprovalColumnsFollowTheApproverAndUnapprovalClearsThem) {
    start();
    TdtmTvxIncident *m = dtmTvxIncident;
    // A fixed time, moved on by a day for each later call, so that a changed completion date would
    // show.
    const QDateTime at(QDate(2026, 3, 4), QTime(10, 30));
    // Holds the approver's employee row, from which SetIncidentApproval takes the number and
    // names. It must be open and not empty when passed; a null pointer stands for a user without
    // such a row.
    TKvxMSQuery approver(nullptr, m->dbEmpMast);
    approver.setSql(QStringLiteral("SELECT PERNO, LNAME, FNAME, MNAME, NAME FROM EMPMAST WHERE PERNO = :P"));
    approver.setParam(QStringLiteral("P"), tvxtest::kPerNo);
    approver.open();
    ASSERT_FALSE(approver.isEmpty());
    m->SetIncidentApproval(true, &approver, at);
    // Reads the column from the database on each call, so the checks do not depend on what the
    // module has loaded. The column name cannot be bound and is put into the text.
    auto row = [this](const char *column) {
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TVXINCIDE WHERE INCIDENTNO = 'JIN1'").arg(QLatin1String(column)));
    };
    EXPECT_TRUE(row("COMPLETED").toBool());
    // trimmed() keeps any blank padding of the column out of the comparison.
    EXPECT_EQ(row("APPROVEDBYPERNO").toString().trimmed(), tvxtest::kPerNo);
    EXPECT_EQ(row("APPROVEDBYLNAME").toString().trimmed(), QStringLiteral("DOE"));
    EXPECT_EQ(row("RPTCOMPDATE").toDateTime().date(), at.date());
    EXPECT_EQ(auditRows(QStringLiteral("Approve Incident Report"), etApprove), 1);
    // Unapproved by a user without an employee row: the approver goes all the same; the completion stays.
    m->SetIncidentApproval(false, nullptr, at.addDays(1));
    EXPECT_FALSE(row("COMPLETED").toBool());
    EXPECT_TRUE(row("APPROVEDBYPERNO").toString().trimmed().isEmpty());
    EXPECT_TRUE(row("APPROVEDBYALLNAME").toString().trimmed().isEmpty());
    // The call passed 5 March, yet the date is still 4 March: unapproval clears the flag and the
    // approver but leaves the completion date.
    EXPECT_EQ(row("RPTCOMPDATE").toDateTime().date(), at.date());
    EXPECT_EQ(auditRows(QStringLiteral("Unapprove Incident Report"), etUnapprove), 1);
    // Approved without an employee row: only the flag.
    m->SetIncidentApproval(true, nullptr, at.addDays(2));
    EXPECT_TRUE(row("COMPLETED").toBool());
    EXPECT_TRUE(row("APPROVEDBYPERNO").toString().trimmed().isEmpty());
    // Still 4 March although 6 March was passed: without an employee row neither the approver nor
    // the date is written.
    EXPECT_EQ(row("RPTCOMPDATE").toDateTime().date(), at.date());
}

// Runs each TEST_P above once for every backend that backends() returns, with backendName
// supplying the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Backends, IncidentModuleTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
