// The Medical Screening tab's screenings as the officer opens them from the record view: a stored
// screening with its screener is edited, saved and edited again, a new one gets its screener from
// the list, with the mouse and the keys. Each keeps the screener's number and leaves no lock.
#include "RecordViewFixture.h"
#include "recordview/fraTvxInmRecView.h"
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtTest/QTest>

using namespace rvtest;

namespace {

const char *const kSaveQuestion = "Would you like to save your changes?";

class MedicalScreeningRecordTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        site->open(QStringLiteral("EMPMAST"))
            ->execute(QStringLiteral("INSERT INTO EmpMast (PERNO, NAME, LNAME, FNAME, CALLNO, HIDE, "
                                     "ISAPPARATUS, UNIQUEKEY) VALUES "
                                     "('0455', 'SMITH, PAT', 'SMITH', 'PAT', '455', 0, 0, 'EMP455'), "
                                     "('0612', 'JONES, LEE', 'JONES', 'LEE', '612', 0, 0, 'EMP612')"));
    }

    QVariantList stored(const char *columns) {
        return jail
            ->rows(QStringLiteral("SELECT %1 FROM TVXMEDI WHERE BOOKNO = 'B1'").arg(QLatin1String(columns)))
            .value(0);
    }

    // The screening row is free: a dataset of this program (which the row's own lock would refuse
    // as well) edits it.
    void expectNoLockLeft() {
        TKvxMSQuery q(nullptr, jail.get());
        q.setSql(QStringLiteral("SELECT * FROM TVXMEDI WHERE BOOKNO = 'B1'"));
        q.open();
        ASSERT_EQ(q.recordCount(), 1);
        try {
            q.edit();
            q.cancel();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the screening is still locked: " << e.what();
        }
    }

    static void click(ui::ModalWindow &h, const char *button) {
        auto *b = h.find<QPushButton>(QLatin1String(button));
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Opens the screener list with the mouse on its arrow and clicks the screener's entry.
    static void pickScreener(QComboBox *box, const QString &entry) {
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = true;
        opt.subControls = QStyle::SC_All;
        const QRect arrow =
            box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView *list = box->view();
        ASSERT_TRUE(list->isVisible()) << "the list opened";
        const int row = box->findText(entry, Qt::MatchExactly);
        ASSERT_GE(row, 0) << entry.toStdString();
        const QRect item = list->visualRect(list->model()->index(row, 0));
        // The list ignores the release of the click that opened it for a double-click's time.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        EXPECT_FALSE(list->isVisible()) << "the list closed on the choice";
    }
};

// View Record, Edit Medical Record, typing, Save So Far, more typing, Close with its save; then the
// same again in the same session. Every key is taken, the screener and their number stay as
// stored, and nothing is left locked.
TEST_P(MedicalScreeningRecordTest, AStoredScreeningWithItsScreenerIsEditedAgainAndAgain) {
    jail->execute(QStringLiteral("INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, KORVID, UNIQUEKEY, "
                                 "MEDICALHISTBY, MEDICALHISTBYNO) "
                                 "VALUES ('B1', 'MED0001', 1, 'MB1', 'MEDB1', 'SMITH, PAT', '0455')"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    boxes.expect(QString::fromLatin1(kSaveQuestion), ui::Yes)
        .expect(QString::fromLatin1(kSaveQuestion), ui::Yes);
    const struct { const char *respiration, *pulse; } rounds[] = {{"16", "72"}, {"18", "80"}};
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabMedical);
        rv->UpdateActions();
        for (const auto &round : rounds) {
            SCOPED_TRACE(round.respiration);
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                auto *by = h.find<QComboBox>("dbedtMedicalHistBy");
                EXPECT_EQ(by->currentText(), "SMITH, PAT") << "shown before Edit";
                const int shown = int(boxes.shown().size());
                click(h, "btnEdit");
                EXPECT_EQ(boxes.shown().size(), shown) << boxes.texts().join('\n').toStdString();
                EXPECT_TRUE(dtmTarvex->qryMedical->isEditing());
                EXPECT_EQ(by->currentText(), "SMITH, PAT");
                h.setText("dbedtRESPIRATION", QLatin1String(round.respiration));
                EXPECT_EQ(h.text("dbedtRESPIRATION"), QLatin1String(round.respiration));
                click(h, "btnSaveSoFar");
                EXPECT_EQ(stored("RESPIRATION, MEDICALHISTBY, MEDICALHISTBYNO"),
                          (QVariantList{QLatin1String(round.respiration), "SMITH, PAT", "0455"}));
                EXPECT_EQ(dtmTarvex->qryMedical->state(), db::DataSetState::Browse)
                    << "showing the saved row";
                // Typing after the save edits the row again.
                h.setText("dbedtPULSE", QLatin1String(round.pulse));
                EXPECT_EQ(h.text("dbedtPULSE"), QLatin1String(round.pulse)) << "every key taken";
                EXPECT_EQ(by->currentText(), "SMITH, PAT");
                click(h, "btnClose");
            });
            QTest::mouseClick(rv->fraTvxInmRecView1->btnViewMedical, Qt::LeftButton);
            driver.verify();
            EXPECT_FALSE(dtmTarvex->qryMedical->isEditing());
            expectNoLockLeft();
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(stored("RESPIRATION, PULSE, MEDICALHISTBY, MEDICALHISTBYNO"),
              (QVariantList{"18", "80", "SMITH, PAT", "0455"}));
    expectNoLockLeft();
}

// A new screening: the screener picked from the list is stored with their number, at once and
// after the save; a screener picked over another replaces both; the box emptied by the officer
// clears both.
TEST_P(MedicalScreeningRecordTest, APickedScreenerIsStoredWithTheirNumber) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    boxes.expect("Add new MEDICAL record?", ui::Yes);
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabMedical);
        rv->UpdateActions();
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            db::DataSet *row = dtmTarvex->qryMedical;
            auto *by = h.find<QComboBox>("dbedtMedicalHistBy");
            ASSERT_NO_FATAL_FAILURE(pickScreener(by, "JONES, LEE   (0612)"));
            EXPECT_EQ(by->currentText(), "JONES, LEE");
            EXPECT_EQ(row->value("MEDICALHISTBY").toString(), "JONES, LEE");
            EXPECT_EQ(row->value("MEDICALHISTBYNO").toString(), "0612") << "right after the pick";
            click(h, "btnSaveSoFar");
            EXPECT_EQ(row->state(), db::DataSetState::Browse);
            EXPECT_EQ(stored("MEDICALHISTBY, MEDICALHISTBYNO"), (QVariantList{"JONES, LEE", "0612"}));

            ASSERT_NO_FATAL_FAILURE(pickScreener(by, "SMITH, PAT   (0455)"));
            EXPECT_EQ(by->currentText(), "SMITH, PAT");
            click(h, "btnSaveSoFar");
            EXPECT_EQ(stored("MEDICALHISTBY, MEDICALHISTBYNO"), (QVariantList{"SMITH, PAT", "0455"}));
            EXPECT_EQ(row->state(), db::DataSetState::Browse);

            // Emptied with the keys.
            QLineEdit *text = by->lineEdit();
            QTest::mouseClick(text, Qt::LeftButton);
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_Delete);
            EXPECT_EQ(by->currentText(), "");
            EXPECT_TRUE(row->value("MEDICALHISTBYNO").isNull());
            click(h, "btnSaveAndExit");
        });
        QTest::mouseClick(rv->fraTvxInmRecView1->btnAddMedical, Qt::LeftButton);
        driver.verify();
        w.click("btnCloseCancel");
    });
    boxes.verify();
    const QVariantList screener = stored("MEDICALHISTBY, MEDICALHISTBYNO");
    ASSERT_EQ(screener.size(), 2);
    EXPECT_TRUE(screener[0].toString().isEmpty());
    EXPECT_TRUE(screener[1].isNull());
    expectNoLockLeft();
}

INSTANTIATE_TEST_SUITE_P(Backends, MedicalScreeningRecordTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
