// The Classification tab's keep-from pages on each backend: the buttons' rights, a person added
// from the name-index lookup (both rows, the other booking flagged, audited), the details dialog
// with its comments copied to the other side, the deletion reason's limit and the deleted list's
// read-only view.
#include "NameIndexRows.h"
#include "RecordViewFixture.h"
#include "booking/utKvxLinkDll.h"
#include "details/fraTrasportation.h"
#include "foundation/data/FieldText.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/DataSetModel.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmKPFROM.h"
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using namespace rvtest;

// Works the keep-from lists of booking B1 as an officer would and checks both sides of each entry.
// An entry made through the program is a pair of rows, one for each of the two people, so the
// tests count rows in the whole table as well as in the list on screen. SetUp puts both people
// into the name index, where the lookup searches, and grants the keep-from rights; a test that
// needs fewer takes them away before the program starts. Buttons are judged after the view's
// actions have been updated. The last test runs the same data twice, without and with the juvenile
// right, so that the second run shows what the first must hide.
class KeepFromTest : public RecordViewFixture {
protected:
    // Turns every tab page that holds `w` to the front.
    static void showPageOf(QWidget *w) {
        // Climbs from the widget to the top. A QTabWidget keeps its pages in an inner stack, so
        // the tab widget is the parent of the page's parent, and indexOf confirms that the child
        // really is a page. Going all the way up also handles tabs inside tabs.
        for (QWidget *child = w, *p = w->parentWidget(); p; child = p, p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p->parentWidget()); tabs && tabs->indexOf(child) >= 0)
                tabs->setCurrentWidget(child);
    }
    void SetUp() override {
        RecordViewFixture::SetUp();
        mni = site->open(QStringLiteral("MNI"));
        // The born-in-1980 dates make both adults, so neither is masked as a juvenile by age.
        tvxtest::insertPerson(*mni, {"MB1", "ADAMS", "ANN", "", QDate(1980, 5, 17), ""});
        tvxtest::insertPerson(*mni, {"MB2", "BAKER", "BOB", "", QDate(1980, 5, 17), ""});
        // Granted before the program starts in each test. Later tests withdraw single rights by
        // setting the same names to "XX".
        for (const char *right : {"ADD_KEEP_FROM", "EDIT_KEEP_FROM", "DELETE_KEEPFROM", "ENABLE_KEEPFROM"})
            setRight("TARVEX", right, "FA");
    }
    void TearDown() override {
        // Released first, while the name-index connection and the fixture are still there.
        FreeLinkDlls();
        mni.reset();
        RecordViewFixture::TearDown();
    }
    // Counts the whole table and not only B1's list, so one added person gives 2: the row on B1
    // and its counterpart on B2.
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
        // Brings the buttons' state up to date at once, so the checks do not depend on when the
        // program would next do it by itself.
        rv->UpdateActions();
        EXPECT_TRUE(f->btnAddKeepFrom->isEnabled());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled()) << "nothing to delete";
        EXPECT_FALSE(f->btnViewKeepFrom->isEnabled());
        // The deleted list is empty as well at this point, yet its view button is enabled: unlike
        // the two above, it does not wait for a row.
        EXPECT_TRUE(f->btnViewDeletedKeepFrom->isEnabled());

        ui::ModalDriver lookup;
        // Registered before the click, since the lookup window opens and is answered while the
        // click is being handled.
        lookup.then("frmMNILookup", [](ui::ModalWindow &l) {
            EXPECT_TRUE(l.text("lblCaller").contains("Inmate Keep From List"));
            l.setText("edtLastName", "BAKER");
            l.click("btnSearch");
            l.click("btnSelect");
        });
        QTest::mouseClick(f->btnAddKeepFrom, Qt::LeftButton);
        lookup.verify();
        // The list holds only B1's side of the pair, hence 1 here against 2 in the table.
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
        // The column is found by field name, so rearranging the grid does not send the check to
        // the wrong cell.
        const QModelIndex inJail = m->index(0, m->columnOf(QStringLiteral("calcInJail")));
        EXPECT_EQ(f->fraKeepFrom->Delegate()->CellColors(inJail, false).Brush, QColor(255, 0, 0));

        // The details: the other person, a comment copied to BAKER's row naming ADAMS.
        ui::ModalDriver details;
        details.then("frmKPFROM", [](ui::ModalWindow &d) {
            EXPECT_EQ(d.text("edtLastName"), "BAKER");
            EXPECT_EQ(d.text("edtBookNo"), "B2");
            EXPECT_EQ(d.find<QLabel>("imgPicture")->text(), "No Photo Available");
            EXPECT_FALSE(d.find<QWidget>("pnlDeleted")->isVisible());
            // There is no save button in this step: closing the window is what stores the comment.
            d.setText("memComments", "FOUGHT IN INTAKE");
            d.click("btnClose");
        });
        QTest::mouseClick(f->btnViewKeepFrom, Qt::LeftButton);
        details.verify();
        // Reads the row that belongs to BAKER, not the one that was edited, so the text can only
        // be there if it was copied across.
        EXPECT_EQ(
            jail->scalar(QStringLiteral("SELECT COMMENTS FROM TVXKPFROM WHERE KORVID = 'MB2'")).toString(),
            "FOUGHT IN INTAKE");
        EXPECT_EQ(auditRows(QStringLiteral("View Keep From Record"), etView), 1);

        // A reason one character too long is refused and deletes nothing; cancelling too.
        const QString question = QStringLiteral("Delete BAKER, BOB from Keep From list?");
        // One responder serves all four deletions. Its boxes are used up in order, so the chains
        // below must stand in the order of the clicks.
        ui::ScriptedResponder boxes;
        // 8001 characters is one over the limit: the reason is turned down with a message, and the
        // next box belongs to the next click.
        boxes.expect(question, ui::Yes)
            .expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, QString(8001, QLatin1Char('x'))})
            .expect("Comment cannot be longer than 8000 characters");
        boxes.expect(question, ui::Yes).expect("Reason for Deleting Keep From", ui::Answer{ui::Cancel, {}});
        // A reason of blanks alone counts as none. No message follows it, and the entry stays.
        boxes.expect(question, ui::Yes)
            .expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, QStringLiteral("  ")});
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(f->btnDeleteKeepFrom, Qt::LeftButton);
        // Three attempts, three different ways of not deleting: too long, cancelled and blank.
        // Both rows must still be there.
        EXPECT_EQ(kpRows(), 2);
        // Exactly at the limit, so it must be accepted, and it is stored at full length, as the
        // checks below compare it whole.
        const QString reason(8000, QLatin1Char('r'));
        boxes.expect(question, ui::Yes).expect("Reason for Deleting Keep From", ui::Answer{ui::Ok, reason});
        QTest::mouseClick(f->btnDeleteKeepFrom, Qt::LeftButton);
        boxes.verify();
        EXPECT_EQ(kpRows(), 0);
        // Each booking has lost its only entry, so the flag must go off on both sides, not just on
        // the one being viewed.
        EXPECT_FALSE(bookingValue("B1", "KPFROM").toBool());
        EXPECT_FALSE(bookingValue("B2", "KPFROM").toBool());
        EXPECT_TRUE(f->memKeepFromComments->isReadOnly());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled());
        // As with the live list, B1 sees one deleted entry although two were moved; the full count
        // is taken at the end.
        ASSERT_EQ(dtmTarvex->qryDeletedKeepFrom->recordCount(), 1);
        EXPECT_EQ(dtmTarvex->qryDeletedKeepFrom->fieldByName(QStringLiteral("Comment"))->asString(), reason);

        // The deleted list's view is read-only with the reason and the date.
        ui::ModalDriver deleted;
        deleted.then("frmKPFROM", [&reason](ui::ModalWindow &d) {
            EXPECT_TRUE(d.find<QWidget>("pnlDeleted")->isVisible());
            EXPECT_EQ(d.find<QPlainTextEdit>("memReason")->toPlainText(), reason);
            EXPECT_FALSE(d.text("edtDeletionDate").isEmpty());
            EXPECT_TRUE(d.find<QPlainTextEdit>("memComments")->isReadOnly());
            // Being read-only goes beyond the text boxes: the picture cannot be changed from here
            // either.
            EXPECT_FALSE(d.find<QPushButton>("btnChangePicture")->isEnabled());
            d.click("btnClose");
        });
        QTest::mouseClick(f->btnViewDeletedKeepFrom, Qt::LeftButton);
        deleted.verify();
        w.click("btnCloseCancel");
    });
    const auto history =
        jail->rows(QStringLiteral("SELECT KORVID, DeletedByPerno, DeleteDate FROM KeepFromHistory"));
    // Both halves of the pair are kept in the history, each with who deleted it and when, so
    // either person's record can tell the story.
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
        // Leaves the lookup without searching or choosing.
        lookup.then("frmMNILookup", [](ui::ModalWindow &l) { l.click("btnCancel"); });
        QTest::mouseClick(rv->fraTvxInmRecView1->btnAddKeepFrom, Qt::LeftButton);
        lookup.verify();
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(kpRows(), 0);
    // The plain title must not appear: a declined add is logged under its own title, so the two
    // can be told apart by text alone.
    EXPECT_EQ(auditRows(QStringLiteral("Add Keep From Record"), etAdd), 0);
    EXPECT_EQ(auditRows(QStringLiteral("Add Keep From Record (declined)"), etAdd), 1);
}

TEST_P(KeepFromTest, WithoutRightsTheButtonsStayGreyAndTheFlagStaysOff) {
    // Overrides what SetUp granted, and stands before start() so that the program runs with the
    // reduced rights from the beginning. The add right stays, so the entry itself can still be
    // made.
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
        // Both rows are written as usual; what is missing without the edit right is the flag on
        // the inmate's own booking.
        EXPECT_EQ(kpRows(), 2);
        EXPECT_FALSE(bookingValue("B1", "KPFROM").toBool()) << "without the edit right";
        EXPECT_TRUE(f->memKeepFromComments->isReadOnly());
        // Viewing stays possible with the list filled, while deleting depends on its own right and
        // stays off.
        EXPECT_TRUE(f->btnViewKeepFrom->isEnabled());
        EXPECT_FALSE(f->btnDeleteKeepFrom->isEnabled());
        w.click("btnCloseCancel");
    });
}

// The transport record's "View Keep From" opens the same details, read-only without the edit right.
TEST_P(KeepFromTest, TheTransportRecordViewsTheKeepFromDetails) {
    // Date and time are both taken from this one moment. Run at 00:30 it gives 23:30 of the day
    // before, and the two columns still agree, as they would not if each were worked out
    // separately.
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    jail->execute(
        QStringLiteral("INSERT INTO TVXMOVE (BOOKNO, KORVID, MOVENO, MOVEINT, MOVETYPE, DEST, DATE, TIME, "
                       "CANCELED, COMPLETE, UNIQUEKEY) VALUES ('B1', 'MB1', 'MOV0001', 1, 'O', 'COURT', "
                       ":D, :T, 0, 0, 'T1')"),
        {{QStringLiteral("D"), QDateTime(past.date(), QTime(0, 0))},
         {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), past.time())}});
    // Only B1's half of the pair is written, because only that side is looked at here.
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FACILITY, "
                       "COMMENTS, UNIQUEKEY) VALUES ('B1', 'MB1', 'B2', 'MB2', 'BAKER', 'Main Jail', "
                       "'NO CONTACT', 'KP1')"));
    setRight("TARVEX", "ADD_KEEP_FROM", "XX");
    ASSERT_NO_FATAL_FAILURE(start());
    // No record view is opened in this test, so the current booking and person are set by hand on
    // the shared data module.
    dtmTarvex->xsTvxNO = QStringLiteral("B1");
    dtmTarvex->xsTvxMNINO = QStringLiteral("MB1");
    QDialog host;
    // The dialog is the frame's parent and deletes it at the end of the test, so there is no
    // delete here.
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

// A juvenile kept from, by his own booking's flag or (no booking on the row) by the name index's
// date of birth, reaches a user whose juvenile-view level is "XX" only as "[JUVENILE]" on both keep-from
// lists (his facility empty), his details do not open, and the Classification printout leaves him
// out; an adult on the same lists shows as before. The inmate's own booking decides nothing.
TEST_P(KeepFromTest, AJuvenileKeptFromReachesAUserWithoutTheJuvenileRightOnlyMasked) {
    // The age is counted back from today, so he is fifteen whenever the test runs and never grows
    // out of the case.
    tvxtest::insertPerson(*mni, {"MJ3", "YOUNGER", "YAN", "", QDate::currentDate().addYears(-15), ""});
    // B2 belongs to BAKER, whom the name index shows as born in 1980. Only the flag on the booking
    // can make him a juvenile, just as only the birth date can for YOUNGER, who has no booking.
    jail->execute(QStringLiteral("UPDATE TARVEX SET JUVENILE = 1 WHERE BOOKNO = 'B2'"));
    // Shared by both inserts below. It ends in a comma, because each of them adds its own last
    // columns.
    const char *const columns =
        "(BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, FACILITY, CELLNO, COMMENTS, ";
    // Three entries on B1: KP1 is a juvenile by his booking's flag, KP2 by the birth date in the
    // name index, and KP3 an adult who must stay readable in every run.
    jail->execute(
        QStringLiteral("INSERT INTO TVXKPFROM %1UNIQUEKEY) VALUES ('B1', 'MB1', 'B2', 'MB2', 'BAKER', "
                       "'BOB', 'Main Jail', 'C-22', 'FOUGHT BAKER', 'KP1'), ('B1', 'MB1', NULL, 'MJ3', "
                       "'YOUNGER', 'YAN', 'Main Jail', 'C-33', 'THREATENED YOUNGER', 'KP2'), ('B1', 'MB1', "
                       "'H1', 'MH1', 'HILL', 'HAL', 'Main Jail', 'C-44', 'ARGUED', 'KP3')")
            .arg(QLatin1String(columns)));
    jail->execute(
        QStringLiteral("INSERT INTO KeepFromHistory %1Comment, UNIQUEKEY) VALUES ('B1', 'MB1', NULL, "
                       "'MJ3', 'YOUNGER', 'YAN', 'Main Jail', 'C-33', 'OLD', 'YOUNGER RELEASED', 'KH1'), "
                       "('B1', 'MB1', 'H1', 'MH1', 'HILL', 'HAL', 'Main Jail', 'C-44', 'OLD', 'SETTLED', "
                       "'KH2')")
            .arg(QLatin1String(columns)));
    // Pieces of the two juveniles' names, numbers, cells and comments. They are searched for as
    // parts of longer text, so "FOUGHT" also catches "FOUGHT BAKER". Nothing of HILL's is listed,
    // since he may be shown.
    const QStringList secrets{"BAKER", "B2", "MB2", "C-22", "FOUGHT", "YOUNGER", "MJ3", "C-33", "THREATENED"};
    std::vector<report::Document> printed;
    // Catches the finished document instead of showing a preview window. The former handler is
    // kept and put back at the end, so later tests print as before.
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&printed](const report::Document &d, const report::PreviewOptions &) { printed.push_back(d); });
    // The run with "FA" is the control: it shows that the same rows do appear when the right is
    // there, so their absence under "XX" means masking and not missing data.
    for (const char *level : {"XX", "FA"}) {
        SCOPED_TRACE(level);
        const bool masked = QLatin1String(level) == QLatin1String("XX");
        setRight("ALL_APPS", "VIEWJUV", level);
        printed.clear();
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
            rv->NavigateTabs(tabClassification);
            rv->UpdateActions();
            const struct {
                TfraTvxGenericGrid *grid;
                db::DataSet *rows;
                QPushButton *view;
                QStringList juveniles;
            } lists[] = {
                {f->fraKeepFrom, dtmTarvex->qryKpFrom, f->btnViewKeepFrom, {"KP1", "KP2"}},
                {f->fraDeletedKeepFrom, dtmTarvex->qryDeletedKeepFrom, f->btnViewDeletedKeepFrom, {"KH1"}}};
            for (const auto &l : lists) {
                const ui::DataSetModel *m = l.grid->Model();
                const int facility = m->columnOf(QStringLiteral("FACILITY"));
                ASSERT_GE(facility, 0);
                // The juveniles plus the one adult: 2 + 1 = 3 on the live list and 1 + 1 = 2 on
                // the deleted one. Masked rows stay in the list; they are not dropped.
                ASSERT_EQ(m->rowCount(), l.juveniles.size() + 1);
                for (int r = 0; r < m->rowCount(); ++r) {
                    // The key is not masked, so it still tells which entry a row is, whatever the
                    // order of the rows.
                    const QString key =
                        l.rows->valueAt(r, l.rows->fieldByName(QStringLiteral("UNIQUEKEY"))->index())
                            .toString();
                    const bool hidden = masked && l.juveniles.contains(key);
                    QStringList values;
                    // Gathers all fields of the row, including those the grid does not show.
                    // Masking only the visible cells would fail here.
                    for (int v = 0; v < l.rows->fieldCount(); ++v)
                        values << l.rows->valueAt(r, v).toString();
                    for (const QString &secret : secrets) {
                        if (!hidden) continue;
                        EXPECT_FALSE(values.join('|').contains(secret))
                            << key.toStdString() << " " << secret.toStdString();
                    }
                    for (int c = 0; c < m->columnCount(); ++c) {
                        // What the user sees, cell by cell: a masked row reads "[JUVENILE]" in
                        // each column except the facility, which is empty, and any other row must
                        // not contain that word as a cell.
                        const QString cell = m->index(r, c).data().toString();
                        if (!hidden)
                            EXPECT_NE(cell, "[JUVENILE]") << key.toStdString() << " column " << c;
                        else
                            EXPECT_EQ(cell, c == facility ? QString() : QStringLiteral("[JUVENILE]"))
                                << key.toStdString() << " column " << c;
                    }
                    // Chosen with the mouse: the view opens on an adult only.
                    showPageOf(l.grid);
                    // The page was brought to the front first, because the click needs the row
                    // laid out and visible.
                    QTableView *g = l.grid->wwDBGrid1;
                    QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                                      g->visualRect(m->index(r, 1)).center());
                    // Confirms that the click moved the data set to this row; otherwise the
                    // button's state below would belong to another entry.
                    ASSERT_EQ(CurrentRowText(l.rows, "UNIQUEKEY"), key);
                    rv->UpdateActions();
                    EXPECT_EQ(l.view->isEnabled(), !hidden) << key.toStdString();
                }
            }
            // The details window refuses him whoever asks for it.
            if (masked) {
                // Calls the window directly, past the greyed button, for the juvenile without a
                // booking. The refusal has to come from the window's own check, and the step
                // expects no window to open.
                ui::ScriptedResponder boxes;
                boxes.expect(
                    ui::BoxIcon::Information,
                    QStringLiteral("Only users with appropriate security rights can view juvenile records."));
                ViewKPFromRec(QStringLiteral("KP2"), kUser, true, false);
                boxes.verify();
            }
            w.find<QAction>(QStringLiteral("lassification1"))->trigger();
            w.click("btnCloseCancel");
        });
        // One print per run. The list is emptied at the top of each round, so a document from the
        // first run cannot stand in for the second.
        ASSERT_EQ(printed.size(), 1u);
        QStringList kept;
        // Only the keep-from texts of the printout are gathered, so HILL's name counts only if it
        // was printed in that part.
        for (const report::TextEntry &e : report::textEntries(printed[0]))
            if (e.element.startsWith(QLatin1String("txtKpf"))) kept << e.text;
        EXPECT_TRUE(kept.contains(QStringLiteral("HAL HILL")));
        const QString listing = report::textListing(printed[0]);
        for (const QString &secret : secrets)
            EXPECT_EQ(listing.contains(secret), !masked) << secret.toStdString();
        // Takes the program down inside the loop, so the next round's start() begins afresh with
        // the new level of the right.
        startup->FreeAll();
        startup.reset();
    }
    report::setPreviewHandler(previous);
}

// Each test runs once per database backend and carries the backend's name in its own.
INSTANTIATE_TEST_SUITE_P(Backends, KeepFromTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
