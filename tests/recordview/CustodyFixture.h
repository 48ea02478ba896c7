/*
 * Prepares the databases and the booking module's state that the custody tests start from. SetUp
 * seeds the configuration and grants the rights but does not start the program. A test first
 * stores its rows with storeClassification and addHousing, then calls hold, which starts the
 * program and has position open the booking's data sets over those rows. Rows stored later need
 * another position or a reopen to be seen. custodyValue and custodyRow read through the jail
 * connection, not through the module's data set, so they show what has reached the table.
 */
#pragma once
// The program started on a test site (the record view's fixture) with the custody scale, answer
// points, population assignments and an officer configured, and helpers that hold booking B1 (or
// the released H1) as the record view holds it when it opens the custody windows.
#include "RecordViewFixture.h"
#include "../support/SharedIniRows.h"
#include "classification/frmInitialCustody.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"

namespace cltest {

// Each item's answers "<code>-0", "<code>-1" and "<code>-3" with those points, stored highest first.
inline const QStringList kInitialCodes{"A", "B", "C", "D", "EE", "E", "F", "G", "H", "I"};
inline const QStringList kReclassCodes{"Aa", "Ba", "Ca", "Da", "EEa", "Ea", "Fa", "Ga", "Ha", "Ia"};
// The three lists run in parallel: one index names one item in each. Index 4 is the extra item,
// code EE or EEa with columns ending in 55, so a change of order or length in one list must be
// made in the others. storeClassification counts to ten over them.
inline const QStringList kQuestions{"1", "2", "3", "4", "55", "5", "6", "7", "8", "9"};

// The base class for the custody tests. A test can go on changing settings and rows until it calls
// hold.
class CustodyFixture : public rvtest::RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        // Runs on across both lists so that the keys stay unique: 20 codes with 3 answers each
        // give PTS1 to PTS60. A-3 is PTS1, A-1 is PTS2 and A-0 is PTS3.
        int n = 0;
        for (const QStringList *codes : {&kInitialCodes, &kReclassCodes})
            for (const QString &code : *codes)
                for (int points : {3, 1, 0})
                    jail->execute(QStringLiteral("INSERT INTO CFGCUSTASSESSPOINTS (QUESTION, ANSWER, POINTS, "
                                                 "UNIQUEKEY) VALUES (:Q, :A, :P, :K)"),
                                  {{QStringLiteral("Q"), code},
                                   {QStringLiteral("A"), code + '-' + QString::number(points)},
                                   {QStringLiteral("P"), points},
                                   {QStringLiteral("K"), QStringLiteral("PTS%1").arg(++n)}});
        jail->execute(QStringLiteral(
            "INSERT INTO CFGPOPULATIONASSIGMENT (POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC, UNIQUEKEY) "
            "VALUES ('GP', 'GENERAL POPULATION', 'POP1'), ('PC', 'PROTECTIVE CUSTODY', 'POP2')"));
        // Five plain integers matched by position, so a swapped pair would still compile. The 30
        // equals ten items at 3 points, the highest answer seeded above.
        setThresholds(10, 30, 15, 29, 14);
        // Needed just for this lookup, so the connection closes when SetUp ends, while cfg stays
        // open for the whole test.
        std::unique_ptr<db::Connection> emp = site->open(QStringLiteral("EMPMAST"));
        officer = emp->scalar(QStringLiteral("SELECT NAME FROM EMPMAST WHERE PERNO = :P"),
                              {{QStringLiteral("P"), rvtest::kPerNo}})
                      .toString()
                      .trimmed();
        // A missing employee row stops here. A fatal failure in SetUp keeps the test body from
        // running, so no classification is stored with a blank officer.
        ASSERT_FALSE(officer.isEmpty());
        for (const char *right : {"AddEditCustRecs", "DeleteCustRecs", "ViewCustRecs", "OverrideCustody",
                                  "ApproveOverride"})
            setRight("JAILCLASSI", right, "FA");
    }
    // Releases the configuration connection before the base class tears down, in the reverse order
    // of SetUp.
    void TearDown() override {
        cfg.reset();
        RecordViewFixture::TearDown();
    }

    // Writes the five scores to the site's configuration. SetUp calls it before the program
    // starts; a test that needs another value stores it again before hold.
    void setThresholds(int high, int max, int med1, int med2, int min1) {
        const struct {
            const char *key;
            int value;
        } values[] = {{"HighCustodyScore", high},
                      {"TotalCustodyScoreMax", max},
                      {"HighCustodyScoreMed1", med1},
                      {"HighCustodyScoreMed2", med2},
                      {"HighCustodyScoreMin1", min1}};
        for (const auto &v : values)
            tvxtest::StoreSetting(*cfg, QStringLiteral("CustodyAssesment"), QLatin1String(v.key),
                                  QString::number(v.value));
    }

    // A stored classification of `bookNo` with every item answered at `points` each (question 1 at
    // `first`), and the SQL assignments given.
    void storeClassification(const char *key, const char *bookNo, const char *type, int first, int points,
                             const QString &assignments = {}) {
        // cols and marks grow in step, one marker for each column. MNINO and KORVID share the
        // marker :M, so a single parameter fills both.
        QStringList cols{"UNIQUEKEY", "BOOKNO", "MNINO", "KORVID", "CLASSIFICATIONTYPE", "CUSTASSESSDATETIME"};
        QStringList marks{":K", ":B", ":M", ":M", ":T", ":D"};
        // The date is fixed so that a test can compare it exactly when it comes back as the date
        // of the last classification.
        db::Params p{{QStringLiteral("K"), QLatin1String(key)},
                     {QStringLiteral("B"), QLatin1String(bookNo)},
                     {QStringLiteral("M"), QStringLiteral("M") + QLatin1String(bookNo)},
                     {QStringLiteral("T"), QLatin1String(type)},
                     {QStringLiteral("D"), QDateTime(QDate(2026, 11, 2), QTime(9, 30))}};
        // Just an exact "R" takes the reclassification answers. "IM", and "I " with its trailing
        // blank, fall to the initial ones.
        const QStringList &codes = QLatin1String(type) == QLatin1String("R") ? kReclassCodes : kInitialCodes;
        int sub1 = 0, sub2 = 0;
        for (int i = 0; i < 10; ++i) {
            // The first five items go to the first subtotal and the other five to the second. With
            // first 3 and points 1 that is 3+1+1+1+1 = 7 and 5, total 12. Points other than 0, 1
            // or 3 would name an answer that SetUp did not seed.
            const int v = i == 0 ? first : points;
            (i < 5 ? sub1 : sub2) += v;
            cols << "ANSWERQUESTION" + kQuestions[i] << "POINTSQUESTION" + kQuestions[i];
            marks << ":A" + kQuestions[i] << ":P" + kQuestions[i];
            p.set("A" + kQuestions[i], codes[i] + '-' + QString::number(v));
            p.set("P" + kQuestions[i], v);
        }
        cols << "SUBTOTAL1" << "SUBTOTAL2" << "COMPTOTAL" << "ASSESSOFFICERNAME" << "ASSESSOFFICERNO";
        marks << ":S1" << ":S2" << ":CT" << ":ON" << ":NO";
        p.set(QStringLiteral("S1"), sub1);
        p.set(QStringLiteral("S2"), sub2);
        p.set(QStringLiteral("CT"), sub1 + sub2);
        p.set(QStringLiteral("ON"), officer);
        p.set(QStringLiteral("NO"), rvtest::kPerNo);
        // Column names cannot be bound as parameters, so the statement is joined from the lists: 6
        // + 20 + 5 = 31 columns and as many markers.
        jail->execute(QStringLiteral("INSERT INTO TVXCUSTODYASSESS (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')),
                      p);
        // Pasted in as SQL text, so the caller quotes its own literals. As a second statement it
        // can also replace a value the insert has just written.
        if (!assignments.isEmpty())
            jail->execute(QStringLiteral("UPDATE TVXCUSTODYASSESS SET %1 WHERE UNIQUEKEY = :K").arg(assignments),
                          {{QStringLiteral("K"), QLatin1String(key)}});
    }

    // Signed in, the booking held as the record view holds it, its classifications open and the
    // one of `key` current, the kind flags set from its type.
    void hold(const char *bookNo, const char *key = nullptr) {
        // A fatal assertion leaves just the function it is in. The wrapper keeps position from
        // running after a failed start, and callers wrap hold for the same reason.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(position(bookNo, key));
    }
    // The booking module on `bookNo` and its classification `key`, in a program already started.
    void position(const char *bookNo, const char *key = nullptr) {
        TdtmTarvex *t = dtmTarvex;
        // The test bookings' numbers tell the two kinds apart: a leading H, as in H1, selects the
        // history query and its data source.
        const bool released = QLatin1String(bookNo).startsWith('H');
        t->xsTvxNO = QLatin1String(bookNo);
        // Gives MB1 for B1, the same value storeClassification puts in MNINO.
        t->xsTvxMNINO = QStringLiteral("M") + QLatin1String(bookNo);
        t->xsInmateFullName = QStringLiteral("ADAMS ANN");
        TKvxMSQuery *b = released ? t->qryTvxHisto : t->tblTarvex;
        // Closed first, so that opening it again fetches the row for the new parameters.
        b->close();
        b->setParam(QStringLiteral("BOOKNO"), QLatin1String(bookNo));
        b->setParam(QStringLiteral("UNIQUEKEY"), QStringLiteral("K") + QLatin1String(bookNo));
        b->open();
        // The table and the data source are switched together, so that both stand for the same
        // booking.
        t->xsJailTableInUse = b;
        t->xsJailDataSourceInUse = released ? t->dtsJailHistory : t->dtsTarvex;
        t->xbViewMode = false;
        t->xbIsRelease = released;
        t->xsTvxAccessLevel = t->xsAddEditCustodyAssess = t->xsApproveDisapproveOverride =
            t->xsOverrideRecommendedCustodyLevel = t->xsViewCustodyAssess = t->xsDeleteCustodyAssess =
                QStringLiteral("FA");
        t->xsEditReleasedInmate = QStringLiteral("XX");
        // Loads the classifications as they are stored now, which is why a test stores them before
        // it calls this.
        ReopenWithParam(t->qryTvxCUSTODYASSESS, QStringLiteral("BookNo"), QLatin1String(bookNo));
        if (key) {
            ASSERT_TRUE(t->qryTvxCUSTODYASSESS->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(key)));
        }
        // Without a key the type is empty and the three flags below come out false, which also
        // clears those left by an earlier booking.
        const QString type = key ? t->qryTvxCUSTODYASSESS->fieldByName(QStringLiteral("CLASSIFICATIONTYPE"))->asString()
                                 : QString();
        t->xbNewAssessment = type == QLatin1String("I");
        t->xbNewAssessmentModify = type == QLatin1String("IM");
        t->xbCustodyReClass = type == QLatin1String("R");
    }

    // The dorms, cells and beds of MAIN (and a cell of another facility's dorm of the same code, and
    // one whose dorm has no row).
    void addHousing() {
        // Dorm code A exists in two facilities, and the cell table below also uses a dorm Q that
        // gets no row here.
        jail->execute(
            QStringLiteral("INSERT INTO CFGDORMS (FACILITYID, DORMCODE, UNIQUEKEY) VALUES ('MAIN', 'A', "
                           "'DA'), ('MAIN', 'B', 'DB'), ('EAST', 'A', 'DEA')"));
        // Cell 105 stands in two pods of dorm A, cell 106 has no beds, and cell 201 has neither
        // pod nor floor. Bed B is stored before A, so a tree sorted by letter would not match the
        // order the picker test expects.
        const struct {
            const char *facility, *dorm, *pod, *floor, *cell;
            QStringList beds;
        } cells[] = {{"MAIN", "A", "2", "1", "105", {"B", "A"}}, {"MAIN", "A", "2", "1", "106", {}},
                     {"MAIN", "A", "3", "1", "105", {"X"}},      {"MAIN", "B", "", "", "201", {"1"}},
                     {"EAST", "A", "2", "1", "999", {"Z"}},      {"MAIN", "Q", "1", "1", "777", {"Y"}}};
        int n = 0;
        for (const auto &c : cells) {
            const QString key = QStringLiteral("CELL%1").arg(++n);
            jail->execute(
                QStringLiteral("INSERT INTO CfgCell (FacilityID, DormCode, Pod, Floor, CellNo, UniqueKey) "
                               "VALUES (:F, :D, :P, :L, :C, :K)"),
                {{QStringLiteral("F"), QLatin1String(c.facility)},
                 {QStringLiteral("D"), QLatin1String(c.dorm)},
                 {QStringLiteral("P"), QLatin1String(c.pod)},
                 {QStringLiteral("L"), QLatin1String(c.floor)},
                 {QStringLiteral("C"), QLatin1String(c.cell)},
                 {QStringLiteral("K"), key}});
            // The insert does not supply CellKey, so it is read back by the unique key. Beds are
            // tied to it because a cell number such as 105 is not unique.
            const int cellKey =
                jail->scalar(QStringLiteral("SELECT CellKey FROM CfgCell WHERE UniqueKey = :K"),
                             {{QStringLiteral("K"), key}})
                    .toInt();
            for (const QString &bed : c.beds)
                jail->execute(
                    QStringLiteral("INSERT INTO CfgBed (CellKey, CellNo, BedDesc, UniqueKey) VALUES (:C, :N, "
                                   ":B, :K)"),
                    {{QStringLiteral("C"), cellKey},
                     {QStringLiteral("N"), QLatin1String(c.cell)},
                     {QStringLiteral("B"), bed},
                     {QStringLiteral("K"), key + bed}});
        }
    }
    // The column name is pasted into the statement, since it cannot be bound. Callers trim text
    // values before comparing them.
    QVariant custodyValue(const char *key, const char *column) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXCUSTODYASSESS WHERE UNIQUEKEY = :K").arg(QLatin1String(column)),
                            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    // Every column of a classification row as text, to compare before and after.
    QStringList custodyRow(const char *key) {
        // Nulls become a marker, so a column that changes between null and empty text shows as a
        // difference. A missing row gives an empty list.
        QStringList out;
        for (const auto &r : jail->rows(QStringLiteral("SELECT * FROM TVXCUSTODYASSESS WHERE UNIQUEKEY = :K"),
                                        {{QStringLiteral("K"), QLatin1String(key)}}))
            for (const QVariant &v : r)
                out << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        return out;
    }

    // Closes the classification window, giving up its changes.
    static void cancelChanges(ui::ModalWindow &w, ui::ScriptedResponder &boxes) {
        // Queued before the click, because the question comes up while the click is still being
        // handled.
        boxes.expect("Are you sure you want to exit without saving? Any changes you made will not be saved.",
                     ui::Yes);
        w.click("btnCancel");
    }

    // Gives null when the window is of another class. The widget still belongs to the window, so
    // the pointer is for use inside the driver's step.
    static TfrmInitialCustody *custodyWindow(ui::ModalWindow &w) {
        return qobject_cast<TfrmInitialCustody *>(w.widget());
    }

    std::unique_ptr<db::Connection> cfg;
    // The trimmed name for kPerNo, stored as the assessing officer and also picked by tests as the
    // supervisor.
    QString officer;
};

} // namespace cltest
