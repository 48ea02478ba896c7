// The custody classification as an officer reaches it from the record view: the list of the
// booking's classifications, a new one scored from its answers and saved with the booking's
// observation flags, the save checks, the override and approval cycle, an old classification
// opened and left as it was, the site's scale (unset, or a total between its bands).
#include "CustodyFixture.h"
#include "classification/frmAssesSelection.h"
#include "platform/db/DataSet.h"
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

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
            boxes.expect(QStringLiteral("Select the type of Assessment you want to create."), 1);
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

INSTANTIATE_TEST_SUITE_P(Backends, CustodyClassificationTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
