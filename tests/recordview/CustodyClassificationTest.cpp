// The custody classification as an officer reaches it from the record view: the list of the
// booking's classifications, a new one scored from its answers and saved with the booking's
// observation flags, the save checks, the override and approval cycle, an old classification
// opened and left as it was, the site's scale (unset, or a total between its bands).
#include "CustodyFixture.h"
#include "../support/ScreenFit.h"
#include "classification/frmAssesSelection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/LookupCombo.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace cltest;
using rvtest::kPerNo;

namespace {

class CustodyClassificationTest : public CustodyFixture {};

const QString kFlagsQuestion =
    QStringLiteral("Would you like to update the Security Housing level in Tarvex to correspond with this "
                   "assessment result [%1]?");

QStringList items(QComboBox *c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

} // namespace

// Questionnaires / Custody Assessment on the record view of B1: the list, a new initial
// classification whose answers list lowest points first, the level the scale gives, the Summary
// tab once every answer and the officer are in, and a save that sets the booking's matching
// observation flag (and clears the others) together with the classification.
TEST_P(CustodyClassificationTest, NewInitialClassificationFromTheRecordView) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET LOWOBSERVATION = 1 WHERE BOOKNO = 'B1'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &rv) {
        // The Questionnaires button of the Classification tab.
        rv.find<QTabWidget>("pgctrlInmateRecView")->setCurrentIndex(3);
        auto *item = rv.find<QAction>("miCustodyAssessment");
        ASSERT_TRUE(item->isEnabled());
        ui::ModalDriver inner;
        inner.then("frmAssesSelection", [&](ui::ModalWindow &list) {
            EXPECT_EQ(list.title(), "Custody Assessment Records Selection");
            EXPECT_FALSE(list.find<QPushButton>("btnView")->isEnabled()); // nothing to view yet
            boxes.expect(QStringLiteral("Select the type of Assessment you want to create."), 4); // Initial
            list.click("btnAdd");
            EXPECT_TRUE(list.find<QPushButton>("btnView")->isEnabled());
            list.click("btnClose");
        });
        inner.then("frmInitialCustody", [&](ui::ModalWindow &w) {
                EXPECT_TRUE(w.title().startsWith("Initial Custody Classification For Inmate: ["));
                EXPECT_TRUE(w.title().endsWith("] Book No # [B1 ]"));
                EXPECT_EQ(w.find<QLineEdit>("edtCurrentClassification")->text(), "Minimum");
                EXPECT_EQ(items(w.find<QComboBox>("lkpQuestion55")), (QStringList{"EE-0", "EE-1", "EE-3"}));
                EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "Not Calculated Yet");
                // The Summary tab waits for every answer and the officer.
                boxes.expect(QStringLiteral("All questions on the Assessment tab must be answered before viewing "
                                            "summary."));
                w.find<QTabWidget>("pgcCustody")->setCurrentIndex(2);
                EXPECT_EQ(w.find<QTabWidget>("pgcCustody")->currentIndex(), 0);
                w.find<QTabWidget>("pgcCustody")->setCurrentIndex(1);
                // A to D 3 points, E 1: subtotal 1 is 13, at the high score of 10.
                const QStringList chosen{"A-3", "B-3", "C-3", "D-3", "EE-1", "E-0", "F-1", "G-0", "H-0", "I-1"};
                for (int i = 0; i < 10; ++i)
                    w.selectItem("lkpQuestion" + kQuestions[i], chosen[i]);
                EXPECT_EQ(w.find<QLabel>("lblSubTotal1")->text(), "13");
                EXPECT_EQ(w.find<QLabel>("lblSubTotal2")->text(), "2");
                EXPECT_EQ(w.find<QLabel>("lblCompTotal")->text(), "15");
                EXPECT_TRUE(w.find<QLabel>("lblSubTotal1")->property("alarm").toBool());
                EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MAXIMUM");
                EXPECT_FALSE(w.find<QPushButton>("btnViewSummary")->isEnabled());
                w.selectItem("lkpAssessOfficer", officer);
                ASSERT_TRUE(w.find<QPushButton>("btnViewSummary")->isEnabled());
                w.click("btnViewSummary");
                EXPECT_EQ(w.find<QTabWidget>("pgcCustody")->currentIndex(), 2);
                EXPECT_EQ(items(w.find<QComboBox>("cboRecommendedLevel")), (QStringList{"MINIMUM", "MEDIUM"}));
                boxes.expect(kFlagsQuestion.arg("MAXIMUM"), ui::Yes);
                boxes.expect(QStringLiteral("Update completed."));
                w.click("btnSaveAndExit");
        });
        item->trigger();
        inner.verify();
        rv.click("btnCloseCancel");
    });
    boxes.verify();
    const auto rows = jail->rows(QStringLiteral(
        "SELECT CLASSIFICATIONTYPE, SUPERVISORAPPROVAL, SUBTOTAL1, SUBTOTAL2, COMPTOTAL, CUSTODYRESULT, "
        "ASSESSOFFICERNO, POINTSQUESTION55, ANSWERQUESTION55, MNINO, CURRENTCLASSIFICATION FROM TVXCUSTODYASSESS "
        "WHERE BOOKNO = 'B1'"));
    ASSERT_EQ(rows.size(), 1);
    const QVariantList r = rows[0];
    EXPECT_EQ(r[0].toString().trimmed(), "I");
    EXPECT_EQ(r[1].toString().trimmed(), "F");
    EXPECT_EQ(r[2].toInt(), 13);
    EXPECT_EQ(r[3].toInt(), 2);
    EXPECT_EQ(r[4].toInt(), 15);
    EXPECT_EQ(r[5].toString().trimmed(), "MAXIMUM");
    EXPECT_EQ(r[6].toString().trimmed(), kPerNo);
    EXPECT_EQ(r[7].toInt(), 1);
    EXPECT_EQ(r[8].toString().trimmed(), "EE-1");
    EXPECT_EQ(r[9].toString().trimmed(), "MB1");
    EXPECT_EQ(r[10].toString().trimmed(), "Minimum");
    EXPECT_TRUE(bookingValue("B1", "HIGHOBSERVATION").toBool());
    EXPECT_FALSE(bookingValue("B1", "LOWOBSERVATION").toBool());
    EXPECT_FALSE(bookingValue("B1", "CLOSEOBSERVATION").toBool());
}

// The save checks, in their order: each refusal names what is missing, shows its tab and puts the
// cursor where it is missing; nothing is written and the window closes afterwards without a question.
TEST_P(CustodyClassificationTest, SaveChecksInTheirOrder) {
    const QString disapprove =
        "You have selected to Disapprove the override of custody level.  You must enter a reason for the "
        "disapproval AND a Final Custody Level!";
    const struct {
        const char *state;
        QString message;
        int tab;
        const char *focus;
    } cases[] = {
        {"OVERRIDERECOMMENDED = 1, ASSESSOFFICERNAME = NULL, SUPERVISORAPPROVAL = 'P'",
         "You must enter an Officer for this assessment!", 1, "lkpAssessOfficer"},
        {"OVERRIDERECOMMENDED = 1, RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = 'P'",
         "You have selected to override the custody level.  You must enter a reason for the override and a "
         "recommended custody level!",
         2, "memOverrideExplain"},
        {"OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang', RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = "
         "'D', FINALCUSTODYLEVEL = 'MAXIMUM'",
         disapprove, 2, "memApprovalExplain"},
        {"OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang', RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = "
         "'D', APPROVALEXPLAIN = 'No'",
         disapprove, 2, "cboFinalCustodyLevel"},
        {"OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang', RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = "
         "'D', APPROVALEXPLAIN = 'No', FINALCUSTODYLEVEL = 'MAXIMUM'",
         "You have selected to Disapprove the override of custody level.  You must select a Supervisor Name!", 2,
         "lkpSupervisor"},
        {"OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang', RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = 'A'",
         "You have selected to Approve the override of custody level.  You must select Supervisor Name!", 2,
         "lkpSupervisor"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QByteArray key = "S" + QByteArray::number(++n);
        storeClassification(key.constData(), "B1", "I", 1, 1, QStringLiteral("CUSTODYRESULT = 'MINIMUM', ") + c.state);
    }
    ASSERT_NO_FATAL_FAILURE(hold("B1"));
    n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        const QByteArray key = "S" + QByteArray::number(++n);
        ASSERT_TRUE(dtmTarvex->qryTvxCUSTODYASSESS->locate(QStringLiteral("UNIQUEKEY"), QLatin1String(key)));
        const QStringList before = custodyRow(key.constData());
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
            boxes.expect(ui::BoxIcon::Information, c.message);
            w.click("btnSaveAndExit");
            EXPECT_EQ(w.find<QTabWidget>("pgcCustody")->currentIndex(), c.tab);
            ASSERT_NE(w.widget()->focusWidget(), nullptr);
            EXPECT_EQ(w.widget()->focusWidget()->objectName(), c.focus);
            w.click("btnCancel");
        });
        ViewInitialCustody();
        driver.verify();
        boxes.verify();
        EXPECT_EQ(custodyRow(key.constData()), before);
        EXPECT_FALSE(dtmTarvex->qryTvxCUSTODYASSESS->isEditing());
    }
}

// The approval choice: leaving a complete disapproval asks first (No keeps it, Yes clears the
// explanation, final level and supervisor); "Approved" puts the recommended level in force;
// unchecking the override clears it and the choice. Cancelling at the end keeps the stored row.
TEST_P(CustodyClassificationTest, ApprovalCycle) {
    storeClassification("C1", "B1", "I", 1, 1,
                        "CUSTODYRESULT = 'MINIMUM', OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Gang ties', "
                        "RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = 'D', APPROVALEXPLAIN = 'Not shown', "
                        "FINALCUSTODYLEVEL = 'MAXIMUM', SUPERVISORNAME = 'SGT BOSS', SUPERVISORNO = '0900'");
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    const QStringList before = custodyRow("C1");
    const QString clear = "Changing the Status will clear the Explanation of Disapproval, Final Custody Level, and "
                          "Supervisor Name. Continue?";
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
        TfrmInitialCustody *f = custodyWindow(w);
        db::DataSet *r = dtmTarvex->qryTvxCUSTODYASSESS;
        auto value = [r](const char *col) { return r->fieldByName(QLatin1String(col))->asString(); };
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "Disapproved");
        EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MAXIMUM");
        EXPECT_TRUE(f->rbDisapproved->isChecked());
        f->pgcCustody->setCurrentWidget(f->tsSummary);
        ASSERT_EQ(f->pgcCustody->currentWidget(), f->tsSummary);
        // No: the disapproval stays as it was.
        boxes.expect(clear, ui::No);
        w.click("rbPending");
        EXPECT_TRUE(f->rbDisapproved->isChecked());
        EXPECT_FALSE(f->rbPending->isChecked());
        EXPECT_EQ(value("SUPERVISORAPPROVAL"), "D");
        EXPECT_EQ(value("SUPERVISORNAME"), "SGT BOSS");
        // Yes: cleared, and pending.
        boxes.expect(clear, ui::Yes);
        w.click("rbPending");
        EXPECT_TRUE(f->rbPending->isChecked());
        EXPECT_FALSE(f->rbDisapproved->isChecked());
        for (const char *col : {"APPROVALEXPLAIN", "FINALCUSTODYLEVEL", "SUPERVISORNAME", "SUPERVISORNO"})
            EXPECT_TRUE(r->fieldByName(QLatin1String(col))->isNull()) << col;
        EXPECT_EQ(value("SUPERVISORAPPROVAL"), "P");
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "Pending");
        EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MINIMUM");
        // Approved: no question from a pending choice; the recommended level is in force.
        w.click("rbApproved");
        EXPECT_EQ(value("SUPERVISORAPPROVAL"), "A");
        EXPECT_TRUE(f->lkpSupervisor->isEnabled());
        EXPECT_FALSE(f->memApprovalExplain->isEnabled());
        EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MEDIUM");
        // The override unchecked: its values and the choice are cleared.
        w.click("chkOverride");
        for (const char *col : {"RECOMMENDEDLEVEL", "RECOMMENDEDPOPULATIONCODE", "OVERRIDE_EXPLAIN"})
            EXPECT_TRUE(r->fieldByName(QLatin1String(col))->isNull()) << col;
        for (QRadioButton *b : {f->rbApproved, f->rbDisapproved, f->rbPending})
            EXPECT_FALSE(b->isChecked());
        EXPECT_FALSE(f->cboRecommendedLevel->isEnabled());
        EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MINIMUM");
        cancelChanges(w, boxes);
    });
    ViewInitialCustody();
    driver.verify();
    boxes.verify();
    EXPECT_EQ(custodyRow("C1"), before);
}

// An approved classification of long ago, whose answers the scale would now score otherwise, is
// opened, looked through and closed: no question, nothing written, the row let go.
TEST_P(CustodyClassificationTest, OldApprovedClassificationOpenedAndClosedUnchanged) {
    storeClassification("C1", "B1", "I", 3, 1,
                        "CUSTODYRESULT = 'MINIMUM', OVERRIDERECOMMENDED = 1, OVERRIDE_EXPLAIN = 'Old', "
                        "RECOMMENDEDLEVEL = 'MEDIUM', SUPERVISORAPPROVAL = 'A', SUPERVISORNAME = 'SGT BOSS', "
                        "SUPERVISORNO = '0900'");
    setThresholds(5, 8, 6, 7, 2); // would score MAXIMUM now
    ASSERT_NO_FATAL_FAILURE(hold("B1", "C1"));
    const QStringList before = custodyRow("C1");
    ui::ScriptedResponder boxes;
    ui::ModalDriver driver;
    driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
        TfrmInitialCustody *f = custodyWindow(w);
        EXPECT_EQ(w.find<QLabel>("lblStatus")->text(), "Approved");
        EXPECT_EQ(w.find<QLabel>("lblCustodyLevel")->text(), "MEDIUM");
        for (QWidget *tab : {f->tsAssessment, f->tsSummary, f->tsComments, f->tsPreAssessment})
            f->pgcCustody->setCurrentWidget(tab);
        EXPECT_EQ(w.find<QLineEdit>("edtCustodyResult")->text(), "MINIMUM");
        w.click("btnCancel");
    });
    ViewInitialCustody();
    driver.verify();
    boxes.verify();
    EXPECT_TRUE(boxes.shown().isEmpty());
    EXPECT_EQ(custodyRow("C1"), before);
    EXPECT_FALSE(dtmTarvex->qryTvxCUSTODYASSESS->isEditing());
}

// An initial classification and a reclassification (longer captions) open within a 1366x768
// screen and can be made that small, their buttons on the screen; every page shows all of its
// controls without sideways scrolling (the Summary's housing unit picker and right-hand column).
TEST_P(CustodyClassificationTest, FitsTheWorkstationScreen) {
    // The program starts once per test: the initial and the reclassification are stored first.
    for (const char *type : {"I", "R"})
        storeClassification(type, "B1", type, 3, 1);
    ASSERT_NO_FATAL_FAILURE(start());
    for (const char *type : {"I", "R"}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(position("B1", type));
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
            EXPECT_TRUE(tvxtest::fitsWorkstationScreen(w.widget()));
            EXPECT_TRUE(tvxtest::needsNoSidewaysScrolling(w.widget()));
            w.click("btnCancel");
        });
        ViewInitialCustody();
        driver.verify();
        boxes.verify();
    }
}

// The site's scale: unset (all five thresholds 0) warns and calculates no level; a total between the
// configured bands clears a level it had instead of keeping it.
TEST_P(CustodyClassificationTest, ScaleUnsetOrTotalBetweenBands) {
    const QString unset =
        "The custody score thresholds are not set up for this site, so the custody level will "
        "not be calculated. Please ask your system administrator to set them.";
    const struct {
        const char *what;
        int thresholds[5];
        QStringList answers; // item 1.. in order, from the stored answers (A 3, the others 1)
        QStringList levels;  // after each answer
    } cases[] = {
        {"unset", {0, 0, 0, 0, 0}, {"A-0", "B-3"}, {"Not Calculated Yet", "Not Calculated Yet"}},
        // 12 stored with a stale "MEDIUM": rescored 12 (minimum); B to 3 gives 14 (minimum), C to 3 gives 16
        // (no band).
        {"between bands", {50, 30, 20, 29, 14}, {"A-3", "B-3", "C-3"}, {"MINIMUM", "MINIMUM", "Not Calculated Yet"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray key = "T" + QByteArray::number(++n);
        storeClassification(key.constData(), "B1", "I", 3, 1, "CUSTODYRESULT = 'MEDIUM'");
        setThresholds(c.thresholds[0], c.thresholds[1], c.thresholds[2], c.thresholds[3], c.thresholds[4]);
        if (startup) {
            startup->FreeAll();
            startup.reset();
        }
        ASSERT_NO_FATAL_FAILURE(hold("B1", key.constData()));
        ui::ScriptedResponder boxes;
        if (n == 1) boxes.expect(ui::BoxIcon::Warning, unset);
        ui::ModalDriver driver;
        driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
            w.find<QTabWidget>("pgcCustody")->setCurrentIndex(1);
            QStringList levels;
            for (int i = 0; i < c.answers.size(); ++i) {
                w.selectItem("lkpQuestion" + kQuestions[i], c.answers[i]);
                levels << w.find<QLabel>("lblCustodyLevel")->text();
            }
            EXPECT_EQ(levels, c.levels);
            EXPECT_EQ(w.find<QLineEdit>("edtCustodyResult")->text(),
                      c.levels.last() == "Not Calculated Yet" ? QString() : c.levels.last());
            boxes.expect("Are you sure you want to exit without saving? Any changes you made will not be saved.",
                         ui::Yes);
            w.click("btnCancel");
        });
        ViewInitialCustody();
        driver.verify();
        boxes.verify();
        EXPECT_EQ(custodyValue(key.constData(), "CUSTODYRESULT").toString().trimmed(), "MEDIUM");
    }
}

// The Pre-Assessment lists of the booking's charges and the person's prior convictions hold no
// charge of a case sealed from the officer, in no cell or tool tip; with the sealed right they do.
TEST_P(CustodyClassificationTest, PreAssessmentListsLeaveSealedCasesAndJuvenileBookingsOut) {
    jail->execute(
        QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS, BOOKDATE) "
                       "VALUES ('P1', 'KP1', 'MB1', 'ADAMS', 1, :BD)"),
        {{QStringLiteral("BD"), QDateTime(QDate(2020, 1, 6), QTime(0, 0))}});
    // And a juvenile booking of the same person, left out without the juvenile right.
    jail->execute(
        QStringLiteral("INSERT INTO TVXHISTO (BOOKNO, UNIQUEKEY, KORVID, LNAME, NAMERELEAS, JUVENILE, BOOKDATE) "
                       "VALUES ('P2', 'KP2', 'MB1', 'ADAMS', 1, 1, :BD)"),
        {{QStringLiteral("BD"), QDateTime(QDate(2010, 1, 6), QTime(0, 0))}});
    int n = 0;
    for (const auto &[bookNo, caseNo, sealed, charge] : {std::tuple{"B1", "C1", 1, "SEALED NOW"},
                                                         {"B1", "C2", 0, "OPEN NOW"},
                                                         {"P1", "C1", 1, "SEALED BEFORE"},
                                                         {"P1", "C2", 0, "OPEN BEFORE"},
                                                         {"P2", "C1", 0, "YOUTH BEFORE"}}) {
        const db::Params p{{QStringLiteral("B"), QLatin1String(bookNo)},
                           {QStringLiteral("C"), QLatin1String(caseNo)},
                           {QStringLiteral("S"), sealed},
                           {QStringLiteral("D"), QLatin1String(charge)},
                           {QStringLiteral("I"), ++n},
                           {QStringLiteral("K"), QStringLiteral("SC%1").arg(n)},
                           {QStringLiteral("G"), QStringLiteral("SG%1").arg(n)}};
        jail->execute(QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, SEAL, UNIQUEKEY) "
                                     "VALUES (:B, :C, :I, 'MB1', :S, :K)"),
                      p);
        jail->execute(
            QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, FSDESC, FSN, "
                           "UNIQUEKEY) VALUES (:B, :C, '1', 1, :D, :D, :G)"),
            p);
    }
    // Every cell's text and tool tip of the list a button opens.
    const auto listed = [](ui::ModalWindow &w, const char *button, const char *list) {
        QStringList out;
        ui::ModalDriver inner;
        inner.then(list, [&out](ui::ModalWindow &l) {
            const QAbstractItemModel *m = l.find<QTableView>("grdLookup")->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
                        out << m->index(r, c).data(role).toString();
            l.click("btnCancel");
        });
        w.click(QLatin1String(button));
        inner.verify();
        return out.join('|');
    };
    ASSERT_NO_FATAL_FAILURE(hold("B1"));
    for (const char *right : {"XX", "FA"}) {
        SCOPED_TRACE(right);
        const bool sees = QLatin1String(right) == QLatin1String("FA");
        setRight("TARVEX", "VIEW_SEALED", right);
        dtmTarvex->xsTvxViewJuvenileInfoAccessLevel = QLatin1String(right);
        // As the record view opens them for the custody windows.
        ReopenWithParam(dtmTarvex->qryAllCurrentCharges, QStringLiteral("BookNo"), QStringLiteral("B1"));
        ReopenWithParam(dtmTarvex->qryPriorConvictions, QStringLiteral("KORVID"), QStringLiteral("MB1"));
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
            custodyWindow(w)->pgcCustody->setCurrentWidget(custodyWindow(w)->tsPreAssessment);
            const QString current = listed(w, "btnViewCharges", "frmCurrentCharges");
            EXPECT_TRUE(current.contains("OPEN NOW"));
            EXPECT_EQ(current.contains("SEALED"), sees) << current.toStdString();
            const QString prior = listed(w, "btnViewPriorConvictions", "frmPriorConvictions");
            EXPECT_TRUE(prior.contains("OPEN BEFORE"));
            EXPECT_EQ(prior.contains("SEALED"), sees) << prior.toStdString();
            EXPECT_EQ(prior.contains("YOUTH"), sees) << prior.toStdString();
            boxes.expect(
                QStringLiteral("Are you sure you want to exit without saving? Any changes you made will "
                               "not be saved."),
                ui::Yes);
            w.click("btnCancel");
        });
        ViewInitialCustody();
        driver.verify();
        boxes.verify();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CustodyClassificationTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
