// The record view's classification interview launchers: offered by the assessment right, each
// opens the booking's interviews in the list window and afterwards shows the latest recommended
// housing unit of the booking's custody classifications, by its name.
#include "CustodyFixture.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmTvxInmRecView.h"
#include "reports/KvxFormStream.h"
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>

using cltest::CustodyFixture;

namespace {
class InterviewLaunchersTest : public CustodyFixture {};
} // namespace

TEST_P(InterviewLaunchersTest, InterviewsOpenFromTheQuestionnairesMenu) {
    addHousing();
    storeClassification("C1", "B1", "I", 1, 1, "HOUSINGUNIT = 'MAIN*B*201'");
    storeClassification("C2", "B1", "R", 1, 1, "HOUSINGUNIT = ''");
    jail->execute("INSERT INTO TVXASSES (BOOKNO, KORVID, UNIQUEKEY) VALUES ('B1', 'MB1', 'KA')");
    setRight("TARVEX", "VIEW_ASSESSMENT", "FA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &rv) {
        rv.find<QTabWidget>("pgctrlInmateRecView")->setCurrentIndex(3);
        // The rights as the window's idle pass applies them.
        qobject_cast<TfrmTvxInmRecView *>(rv.widget())->UpdateActions();
        auto *memo = rv.find<QPlainTextEdit>("memRecommendedLocation");
        memo->setPlainText("stale");
        for (const char *name : {"miClassificationInterview", "miDefaultClassificationInterview"}) {
            auto *item = rv.find<QAction>(name);
            ASSERT_TRUE(item->isEnabled()) << name;
            dtmTarvex->qryAsses->close();
            ui::ModalDriver inner;
            inner.then("frmAssesSelection", [](ui::ModalWindow &list) {
                EXPECT_EQ(list.title(), "Records Selection");
                // The booking's interviews, reopened for it.
                EXPECT_EQ(dtmTarvex->qryAsses->recordCount(), 1);
                EXPECT_FALSE(dtmTarvex->xbCustodyAssessment);
                list.click("btnClose");
            });
            item->trigger();
            inner.verify();
            EXPECT_EQ(memo->toPlainText(), "Dorm B, Cell 201") << "the unit as the officer names it";
        }
        rv.click("btnCloseCancel");
    });
}

TEST_P(InterviewLaunchersTest, WithoutTheAssessmentRightTheInterviewsAreGreyed) {
    setRight("TARVEX", "VIEW_ASSESSMENT", "NO");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &rv) {
        qobject_cast<TfrmTvxInmRecView *>(rv.widget())->UpdateActions();
        EXPECT_TRUE(rv.find<QAction>("miCustodyAssessment")->isEnabled());
        EXPECT_FALSE(rv.find<QAction>("miClassificationInterview")->isEnabled());
        EXPECT_FALSE(rv.find<QAction>("miDefaultClassificationInterview")->isEnabled());
        rv.click("btnCloseCancel");
    });
}

// A stored site-defined form is an entry of its own: it opens the booking's interviews in the list
// for that form, and a row viewed there shows the form on the interview record.
TEST_P(InterviewLaunchersTest, ASiteDefinedFormOpensFromItsEntry) {
    TKvxFormComponent form;
    form.ClassName = "TfrmClassificationInterview";
    form.Name = "frmClassificationInterview";
    form.setValue("Caption", "Gang Screening");
    AddKvxFormControl(form, "TDBEdit", "edtGang", QRect(16, 16, 200, 21))->setValue("DataField", "GANGNAME");
    jail->execute("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) VALUES ('F1', 1, "
                  "'GANG SCREENING', :D)",
                  {{"D", WriteKvxForm(form)}});
    jail->execute("INSERT INTO TVXASSES (BOOKNO, KORVID, UNIQUEKEY, GANGNAME) VALUES ('B1', 'MB1', 'KA', 'NONE')");
    setRight("TARVEX", "VIEW_ASSESSMENT", "FA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &rv) {
        // The Classification tab reads the interview rights.
        rv.find<QTabWidget>("pgctrlInmateRecView")->setCurrentIndex(3);
        qobject_cast<TfrmTvxInmRecView *>(rv.widget())->UpdateActions();
        auto *entry = rv.find<QAction>("ClassificationForm1");
        EXPECT_EQ(entry->text(), "GANG SCREENING");
        ASSERT_TRUE(entry->isEnabled());
        QString shown;
        ui::ModalDriver inner;
        inner.then("frmAssesSelection", [](ui::ModalWindow &list) {
                 EXPECT_TRUE(list.find<QPushButton>("btnDesignForm")->isVisible());
                 list.click("btnView");
             })
            .then("frmClassificationInterview", [&](ui::ModalWindow &w) {
                EXPECT_EQ(w.title(), "Gang Screening");
                shown = w.find<QLineEdit>("edtGang")->text();
                w.reject();
            })
            .then("frmAssesSelection", [](ui::ModalWindow &list) { list.click("btnClose"); });
        entry->trigger();
        inner.verify();
        EXPECT_EQ(shown, "NONE");
        rv.click("btnCloseCancel");
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, InterviewLaunchersTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
