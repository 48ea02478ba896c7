// The Classification tab's keep-from pages on each backend: the buttons' rights, a person added
// from the name-index lookup (both rows, the other booking flagged, audited), the details dialog
// with its comments copied to the other side, the deletion reason's limit and the deleted list's
// read-only view.
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "booking/utKvxLinkDll.h"
#include "details/fraTrasportation.h"
#include "platform/ui/DataSetModel.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmKPFROM.h"
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace rvtest;

class KeepFromTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        tvxtest::insertPerson(*mni, {"MB1", "ADAMS", "ANN", "", QDate(1980, 5, 17), ""});
        tvxtest::insertPerson(*mni, {"MB2", "BAKER", "BOB", "", QDate(1980, 5, 17), ""});
        for (const char *right : {"ADD_KEEP_FROM", "EDIT_KEEP_FROM", "DELETE_KEEPFROM", "ENABLE_KEEPFROM"})
            setRight("TARVEX", right, "FA");
    }
    void TearDown() override {
        FreeLinkDlls();
        mni.reset();
        RecordViewFixture::TearDown();
    }
    int kpRows() { return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXKPFROM")).toInt(); }

    std::unique_ptr<db::Connection> mni;
};

TEST_P(KeepFromTest, AddViewAndDeleteWithAReason) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabClassification);
        rv->UpdateActions();
        EXPECT_TRUE(f->btnAddKeepFrom->isEnabled());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled()) << "nothing to delete";
        EXPECT_FALSE(f->btnViewKeepFrom->isEnabled());
        EXPECT_TRUE(f->btnViewDeletedKeepFrom->isEnabled());

        ui::ModalDriver lookup;
        lookup.then("frmMNILookup", [](ui::ModalWindow &l) {
            EXPECT_TRUE(l.text("lblCaller").contains("Inmate Keep From List"));
            l.setText("edtLastName", "BAKER");
            l.click("btnSearch");
            l.click("btnSelect");
        });
        QTest::mouseClick(f->btnAddKeepFrom, Qt::LeftButton);
        lookup.verify();
        ASSERT_EQ(dtmTarvex->qryKpFrom->recordCount(), 1);
        EXPECT_EQ(kpRows(), 2);
        EXPECT_TRUE(bookingValue("B2", "KPFROM").toBool());
        EXPECT_TRUE(bookingValue("B1", "KPFROM").toBool())
            << "with the edit right the inmate's own flag is set";
        EXPECT_EQ(auditRows(QStringLiteral("Add Keep From Record"), etAdd), 1);
        EXPECT_TRUE(f->btnDeleteKeepFrom->isEnabled());
        EXPECT_FALSE(f->memKeepFromComments->isReadOnly());
        // The in-jail cell is red with white text.
        const ui::DataSetModel *m = f->fraKeepFrom->Model();
        const QModelIndex inJail = m->index(0, m->columnOf(QStringLiteral("calcInJail")));
        EXPECT_EQ(f->fraKeepFrom->Delegate()->CellColors(inJail, false).Brush, QColor(255, 0, 0));

        // The details: the other person, a comment copied to BAKER's row naming ADAMS.
        ui::ModalDriver details;
        details.then("frmKPFROM", [](ui::ModalWindow &d) {
            EXPECT_EQ(d.text("edtLastName"), "BAKER");
            EXPECT_EQ(d.text("edtBookNo"), "B2");
            EXPECT_EQ(d.find<QLabel>("imgPicture")->text(), "No Photo Available");
            EXPECT_FALSE(d.find<QWidget>("pnlDeleted")->isVisible());
            d.setText("memComments", "FOUGHT IN INTAKE");
            d.click("btnClose");
        });
        QTest::mouseClick(f->btnViewKeepFrom, Qt::LeftButton);
        details.verify();
        EXPECT_EQ(
            jail->scalar(QStringLiteral("SELECT COMMENTS FROM TVXKPFROM WHERE KORVID = 'MB2'")).toString(),
            "FOUGHT IN INTAKE");
        EXPECT_EQ(auditRows(QStringLiteral("View Keep From Record"), etView), 1);

        // A reason one character too long is refused and deletes nothing; cancelling too.
        const QString question = QStringLiteral("Delete BAKER, BOB from Keep From list?");
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::Yes)
            .expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, QString(8001, QLatin1Char('x'))})
            .expect("Comment cannot be longer than 8000 characters");
        boxes.expect(question, ui::Yes).expect("Reason for Deleting Keep From", ui::Answer{ui::Cancel, {}});
        boxes.expect(question, ui::Yes)
            .expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, QStringLiteral("  ")});
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(f->btnDeleteKeepFrom, Qt::LeftButton);
        EXPECT_EQ(kpRows(), 2);
        const QString reason(8000, QLatin1Char('r'));
        boxes.expect(question, ui::Yes).expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, reason});
        QTest::mouseClick(f->btnDeleteKeepFrom, Qt::LeftButton);
        boxes.verify();
        EXPECT_EQ(kpRows(), 0);
        EXPECT_FALSE(bookingValue("B1", "KPFROM").toBool());
        EXPECT_FALSE(bookingValue("B2", "KPFROM").toBool());
        EXPECT_TRUE(f->memKeepFromComments->isReadOnly());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled());
        ASSERT_EQ(dtmTarvex->qryDeletedKeepFrom->recordCount(), 1);
        EXPECT_EQ(dtmTarvex->qryDeletedKeepFrom->fieldByName(QStringLiteral("Comment"))->asString(), reason);

        // The deleted list's view is read-only with the reason and the date.
        ui::ModalDriver deleted;
        deleted.then("frmKPFROM", [&reason](ui::ModalWindow &d) {
            EXPECT_TRUE(d.find<QWidget>("pnlDeleted")->isVisible());
            EXPECT_EQ(d.find<QPlainTextEdit>("memReason")->toPlainText(), reason);
            EXPECT_FALSE(d.text("edtDeletionDate").isEmpty());
            EXPECT_TRUE(d.find<QPlainTextEdit>("memComments")->isReadOnly());
            EXPECT_FALSE(d.find<QPushButton>("btnChangePicture")->isEnabled());
            d.click("btnClose");
        });
        QTest::mouseClick(f->btnViewDeletedKeepFrom, Qt::LeftButton);
        deleted.verify();
        w.click("btnCloseCancel");
    });
    const auto history =
        jail->rows(QStringLiteral("SELECT KORVID, DeletedByPerno, DeleteDate FROM KeepFromHistory"));
    ASSERT_EQ(history.size(), 2);
    for (const auto &h : history) {
        EXPECT_EQ(h[1].toString(), kPerNo);
        EXPECT_FALSE(h[2].isNull());
    }
}

// A search left without a person adds nothing: the audit row says the add was declined.
TEST_P(KeepFromTest, AnAddLeftInTheSearchIsAuditedAsDeclined) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabClassification);
        rv->UpdateActions();
        ui::ModalDriver lookup;
        lookup.then("frmMNILookup", [](ui::ModalWindow &l) { l.click("btnCancel"); });
        QTest::mouseClick(rv->fraTvxInmRecView1->btnAddKeepFrom, Qt::LeftButton);
        lookup.verify();
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(kpRows(), 0);
    EXPECT_EQ(auditRows(QStringLiteral("Add Keep From Record"), etAdd), 0);
    EXPECT_EQ(auditRows(QStringLiteral("Add Keep From Record (declined)"), etAdd), 1);
}

TEST_P(KeepFromTest, WithoutRightsTheButtonsStayGreyAndTheFlagStaysOff) {
    setRight("TARVEX", "DELETE_KEEPFROM", "XX");
    setRight("TARVEX", "EDIT_KEEP_FROM", "XX");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabClassification);
        rv->UpdateActions();
        ui::ModalDriver lookup;
        lookup.then("frmMNILookup", [](ui::ModalWindow &l) {
            l.setText("edtLastName", "BAKER");
            l.click("btnSearch");
            l.click("btnSelect");
        });
        QTest::mouseClick(f->btnAddKeepFrom, Qt::LeftButton);
        lookup.verify();
        EXPECT_EQ(kpRows(), 2);
        EXPECT_FALSE(bookingValue("B1", "KPFROM").toBool()) << "without the edit right";
        EXPECT_TRUE(f->memKeepFromComments->isReadOnly());
        EXPECT_TRUE(f->btnViewKeepFrom->isEnabled());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled());
        w.click("btnCloseCancel");
    });
}

// The transport record's "View Keep From" opens the same details, read-only without the edit right.
TEST_P(KeepFromTest, TheTransportRecordViewsTheKeepFromDetails) {
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    jail->execute(
        QStringLiteral("INSERT INTO TVXMOVE (BOOKNO, KORVID, MOVENO, MOVEINT, MOVETYPE, DEST, DATE, TIME, "
                       "CANCELED, COMPLETE, UNIQUEKEY) VALUES ('B1', 'MB1', 'MOV0001', 1, 'O', 'COURT', "
                       ":D, :T, 0, 0, 'T1')"),
        {{QStringLiteral("D"), QDateTime(past.date(), QTime(0, 0))},
         {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), past.time())}});
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FACILITY, "
                       "COMMENTS, UNIQUEKEY) VALUES ('B1', 'MB1', 'B2', 'MB2', 'BAKER', 'Main Jail', "
                       "'NO CONTACT', 'KP1')"));
    setRight("TARVEX", "ADD_KEEP_FROM", "XX");
    ASSERT_NO_FATAL_FAILURE(start());
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    QDialog host;
    auto *f = new TfraTrasportation(&host);
    ASSERT_TRUE(
        f->InitializeMoveRecordForViewing(QStringLiteral("T1"), QStringLiteral("B1"), QStringLiteral("MB1")));
    f->InitializeMoveRecordSecurity(dtmTarvex->xsTvxUserName, false, false, true);
    ASSERT_TRUE(f->btnViewKeepFrom->isEnabled());
    ui::ModalDriver details;
    details.then("frmKPFROM", [](ui::ModalWindow &d) {
        EXPECT_EQ(d.text("edtLastName"), "BAKER");
        EXPECT_EQ(d.find<QPlainTextEdit>("memComments")->toPlainText(), "NO CONTACT");
        EXPECT_TRUE(d.find<QPlainTextEdit>("memComments")->isReadOnly());
        d.click("btnClose");
    });
    QTest::mouseClick(f->btnViewKeepFrom, Qt::LeftButton);
    details.verify();
}

INSTANTIATE_TEST_SUITE_P(Backends, KeepFromTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
