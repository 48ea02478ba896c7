// The list of a booking's classification interviews: adding one (its header, SPN and agency, the
// audit row, the questionnaire it opens), copying, deleting, and when each action is offered.
#include "ScreeningFixture.h"
#include "classification/frmAssesSelection.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include <QAction>
#include <QPushButton>
#include <QTableView>

using sctest::ScreeningFixture;

namespace {

class AssessmentSelectionTest : public ScreeningFixture {
protected:
    void SetUp() override {
        ScreeningFixture::SetUp();
        jail->execute("UPDATE TARVEX SET RELIGION = 'PRESBYTERIAN CHURCH USA', SEX = 'F', RACE = 'W', "
                      "PHYSICALADDRESS = '12 ELM ST', HEIGHT = '507' WHERE BOOKNO = 'B1'");
    }
    void rights(bool view = true, bool addEdit = true, bool run = true) {
        TdtmTarvex *t = dtmTarvex;
        t->xsViewAssessmentAccess = view ? "FA" : "NO";
        t->xsAddEditAssessmentAccess = addEdit ? "FA" : "NO";
        t->xsPrintAssessmentAccess = "FA";
        t->xsTvxAccessLevel = run ? "FA" : "RO";
        t->xsTvxCLASSIAccessLevel = "FA";
        t->xbCustodyAssessment = false;
        ReopenWithParam(t->qryAsses, QStringLiteral("BookNo"), QStringLiteral("B1"));
    }
    int interviews() {
        return jail->scalar("SELECT COUNT(*) FROM TVXASSES WHERE BOOKNO = 'B1'").toInt();
    }
    QVariant first(const char *column) {
        return jail->scalar(QStringLiteral("SELECT %1 FROM TVXASSES WHERE BOOKNO = 'B1' ORDER BY UNIQUEKEY").arg(column));
    }
};

} // namespace

// An added interview carries the booking's header, the person's SPN and the primary agency (or
// the text saying there is none), is stored with its audit row and opens in the questionnaire the
// list was opened for.
TEST_P(AssessmentSelectionTest, AddingAnInterviewCopiesTheHeaderAndOpensTheQuestionnaire) {
    auto mni = site->open("MNI");
    mni->execute("INSERT INTO MNI_ID (MNINO, TYPEFKEY, ID, UNIQUEKEY) VALUES ('MB1', '2nNBcebib7YB1P4qgjsEBs', "
                 "'SPN-4471', 'ID1'), ('MB1', 'otherkind', 'X-1', 'ID2')");
    ASSERT_NO_FATAL_FAILURE(start());
    rights();
    {
        ui::ModalDriver driver;
        driver.then("frmAssesSelection", [](ui::ModalWindow &w) { w.click("btnAdd"); })
            .then("frmTvxInmateAssessment", [](ui::ModalWindow &w) { w.accept(); })
            .then("frmAssesSelection", [](ui::ModalWindow &w) { w.click("btnClose"); });
        ViewAssesSelection(true, false);
        driver.verify();
    }
    ASSERT_EQ(interviews(), 1);
    EXPECT_EQ(first("LNAME").toString(), "ADAMS");
    EXPECT_EQ(first("KORVID").toString(), "MB1");
    EXPECT_EQ(first("RELEGION").toString(), "PRESBYTERIAN CH");
    EXPECT_EQ(first("INMATE_ADDRESS").toString(), "12 ELM ST");
    EXPECT_EQ(first("SPN").toString(), "SPN-4471");
    EXPECT_EQ(first("AGENCY").toString(), "PRIMARY AGENCY NOT AVAILABLE");
    EXPECT_EQ(first("DATE_INMATESIGN").toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(first("DATE_OFFICERINTERVIEW").toDateTime().date(), QDate::currentDate());
    EXPECT_FALSE(first("CTYRESIDENT").toBool());
    EXPECT_EQ(auditRows("Add Assessment Record", etAdd), 1);

    // With a primary agency, in the PREA list: its name, and the PREA window opens.
    auto cfg = site->open("CFG");
    // The agency table is read when it is not open yet, as in a new session.
    dtmMastCfg->tblCFGAGNCY->close();
    cfg->execute("INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('OTH', 'OTHER PD', 0, 'AG1'), "
                 "('CSO', 'COUNTY SHERIFF', 1, 'AG2')");
    jail->execute("DELETE FROM TVXASSES");
    rights();
    {
        ui::ModalDriver driver;
        driver.then("frmAssesSelection", [](ui::ModalWindow &w) { w.click("btnAdd"); })
            .then("frmTvxInmateAssessment_PREA", [](ui::ModalWindow &w) { w.accept(); })
            .then("frmAssesSelection", [](ui::ModalWindow &w) { w.click("btnClose"); });
        ViewAssesSelection(true, true);
        driver.verify();
    }
    EXPECT_EQ(first("AGENCY").toString(), "COUNTY SHERIFF");
}

// A user without the classification right is told so and nothing is added.
TEST_P(AssessmentSelectionTest, AddingWithoutTheClassificationRightAddsNothing) {
    ASSERT_NO_FATAL_FAILURE(start());
    rights();
    dtmTarvex->xsTvxCLASSIAccessLevel = "RO";
    TfrmAssesSelection w(nullptr, true, false);
    ASSERT_TRUE(w.actAddAsses->isEnabled());
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Information, "No Rights");
    w.actAddAsses->trigger();
    boxes.verify();
    EXPECT_EQ(interviews(), 0);
    EXPECT_EQ(auditRows("Add Assessment Record"), 0);
}

// Copy takes every answer but the key; delete asks, writes its audit row and removes the row; on
// an empty list copy is off and delete says there is nothing to delete.
TEST_P(AssessmentSelectionTest, CopyAndDelete) {
    jail->execute("INSERT INTO TVXASSES (BOOKNO, KORVID, UNIQUEKEY, ASSESSDATE, GANGNAME, GANGAFFIL) VALUES "
                  "('B1', 'MB1', 'KA', :D, 'LATIN KINGS', 1)",
                  {{"D", QDateTime(QDate(2026, 1, 5), QTime(0, 0))}});
    ASSERT_NO_FATAL_FAILURE(start());
    rights();
    TfrmAssesSelection w(nullptr, true, false);
    EXPECT_EQ(w.windowTitle(), "Records Selection");
    EXPECT_TRUE(w.grdAsses->isVisibleTo(&w));
    EXPECT_FALSE(w.grdCustody->isVisibleTo(&w));
    ASSERT_TRUE(w.btnCopy->isEnabled());
    w.btnCopy->click();
    ASSERT_EQ(interviews(), 2);
    const auto rows = jail->rows("SELECT UNIQUEKEY, GANGNAME, GANGAFFIL, JASAYes FROM TVXASSES ORDER BY UNIQUEKEY");
    EXPECT_NE(rows[0][0], rows[1][0]);
    for (const auto &r : rows) {
        EXPECT_EQ(r[1].toString(), "LATIN KINGS");
        EXPECT_TRUE(r[2].toBool());
        EXPECT_TRUE(r[3].isNull());
    }
    EXPECT_EQ(auditRows("Add Assessment Record"), 0);

    ui::ScriptedResponder boxes;
    boxes.expect("Are you sure you want to delete the selected record?", ui::No);
    w.btnDelete->click();
    EXPECT_EQ(interviews(), 2);
    for (int i = 0; i < 2; ++i) {
        boxes.expect("Are you sure you want to delete the selected record?", ui::Yes);
        w.btnDelete->click();
    }
    EXPECT_EQ(interviews(), 0);
    EXPECT_EQ(auditRows("Delete Assessment Record", etDelete), 2);
    EXPECT_FALSE(w.btnCopy->isEnabled());
    EXPECT_TRUE(w.btnDelete->isEnabled());
    boxes.expect(ui::BoxIcon::Warning, "There are no records available to delete.");
    w.btnDelete->click();
    boxes.expect(ui::BoxIcon::Information, "No records to view");
    w.actViewAsses->trigger();
    boxes.verify();
}

// Which interview actions a user is offered.
TEST_P(AssessmentSelectionTest, InterviewActionsFollowRightsAndTheBooking) {
    jail->execute("INSERT INTO TVXASSES (BOOKNO, KORVID, UNIQUEKEY) VALUES ('B1', 'MB1', 'KA')");
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        bool viewOnly, released, view, addEdit, run;
        bool add, viewOn;
    };
    const Case cases[] = {
        {false, false, true, true, true, true, true},   {true, false, true, true, true, false, true},
        {false, true, true, true, true, false, true},   {false, false, true, false, true, false, true},
        {false, false, true, true, false, false, true}, {false, false, false, true, true, true, false},
    };
    for (const Case &c : cases) {
        rights(c.view, c.addEdit, c.run);
        dtmTarvex->xbViewMode = c.viewOnly;
        dtmTarvex->xbIsRelease = c.released;
        TfrmAssesSelection w(nullptr, true, false);
        SCOPED_TRACE(testing::Message() << c.viewOnly << c.released << c.view << c.addEdit << c.run);
        for (QAction *a : {w.actAddAsses, w.actCopyAsses, w.actDeleteAsses})
            EXPECT_EQ(a->isEnabled(), c.add) << a->objectName().toStdString();
        EXPECT_EQ(w.actViewAsses->isEnabled(), c.viewOn);
        EXPECT_EQ(w.btnAdd->isEnabled(), c.add);
        EXPECT_FALSE(w.actAddCustody->isEnabled());
    }
    dtmTarvex->xbViewMode = false;
    dtmTarvex->xbIsRelease = false;
}

INSTANTIATE_TEST_SUITE_P(Backends, AssessmentSelectionTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
