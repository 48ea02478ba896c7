// The record view's Cases tab, on each backend: which commands the rights and the case's state
// offer, a case added there (open, its boxes decided, taking a charge at once), the first-appearance
// movement of an added case, the sealed-case guard and the "Exclude From LiveScan" box copied to the
// case's charges.
#include "RecordViewFixture.h"
#include "foundation/config/BookingIniProvider.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "recordview/frmDetails.h"
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace rvtest;

// Each test starts from the rows seeded here on top of whatever the base fixture sets up. The case
// numbers, states and counts in the tests below depend on this seed, so a row added or renumbered
// here changes the expected values there.
class CasesTabTest : public RecordViewFixture {
protected:
    // The base SetUp runs first because the inserts go through its `jail` connection and hang on
    // booking B1.
    void SetUp() override {
        RecordViewFixture::SetUp();
        // Open, closed, dismissed and sealed cases of B1.
        const struct {
            // Column order is case number, ACTIVE, CANCEL, SEAL. A dismissed case has CANCEL 1
            // with ACTIVE 0, and the sealed one is also active, so only its seal sets it apart
            // from CASE0001.
            const char *no;
            int active, cancel, seal;
        } cases[] = {
            {"CASE0001", 1, 0, 0}, {"CASE0002", 0, 0, 0}, {"CASE0003", 0, 1, 0}, {"CASE0004", 1, 0, 1}};
        // `n` is raised in the CASEINT entry and read again for the UNIQUEKEY. A braced list is
        // evaluated left to right, so CASE0001 gets CASEINT 1 and key KC1. Moving the key entry
        // above CASEINT would shift the keys to KC0 onwards.
        int n = 0;
        for (const auto &c : cases)
            jail->execute(
                QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, ACTIVE, CANCEL, SEAL, "
                               "UNIQUEKEY) VALUES ('B1', :C, :I, 'MB1', :A, :X, :S, :K)"),
                {{QStringLiteral("C"), QLatin1String(c.no)},
                 {QStringLiteral("I"), ++n},
                 {QStringLiteral("A"), c.active},
                 {QStringLiteral("X"), c.cancel},
                 {QStringLiteral("S"), c.seal},
                 {QStringLiteral("K"), QStringLiteral("KC%1").arg(n)}});
        // Only CASE0001 has charges: CHRG0001 to CHRG0003, the number padded to four digits. The
        // LiveScan test counts on exactly these three.
        for (int i = 1; i <= 3; ++i)
            jail->execute(
                QStringLiteral("INSERT INTO TVXCHARGE (BOOKNO, CASENO, CHARGENO, CHARGEINT, KORVID, "
                               "UNIQUEKEY) VALUES ('B1', 'CASE0001', :N, :I, 'MB1', :K)"),
                {{QStringLiteral("N"), QStringLiteral("CHRG%1").arg(i, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("I"), i},
                 {QStringLiteral("K"), QStringLiteral("KH%1").arg(i)}});
    }
    void TearDown() override {
        RegisterDetailFrame(tabCases, {});
        RecordViewFixture::TearDown();
    }
    // Moves the cursor of the shared `qryCases`, which the record view's commands and
    // `CanViewSelectedCase` work on. A failed ASSERT leaves only this helper, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE to stop as well.
    static void onCase(const char *caseNo) {
        ASSERT_TRUE(dtmTarvex->qryCases->locate(QStringLiteral("CASENO"), QLatin1String(caseNo)));
    }
    // Counts first-appearance movements of the whole booking, not of one case, that are neither
    // complete nor canceled.
    int openFirstAppearances() {
        return jail
            ->scalar(
                QStringLiteral("SELECT COUNT(*) FROM TVXMOVE WHERE BOOKNO = 'B1' AND FIRSTAPPEAR = 1 AND "
                               "COMPLETE = 0 AND CANCELED = 0"))
            .toInt();
    }
};

// Drives the menu from a table. Each row picks a seeded case, overwrites the access levels and
// mode flags on `dtmTarvex`, refreshes the actions and compares what is enabled. After the table
// come one triggered command and the sealed-case check.
TEST_P(CasesTabTest, TheStateMenuOffersWhatTheRightsAndTheCaseAllow) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        TdtmTarvex *t = dtmTarvex;
        rv->NavigateTabs(tabCases);
        // The strings after `caseNo` are the access levels for closing, opening, dismissing,
        // classification and deleting. The capitalised flags at the end are the expected enabled
        // states.
        struct Row {
            const char *name, *caseNo, *close, *open, *cancel, *classi, *del;
            bool viewOnly, released;
            bool Close, Active, Dismissed, Satisfied, Delete;
        };
        // Every right is "FA" unless the row is about lacking it; "LA" and "XX" both count as too
        // little. Most rows change one thing. "No close right", for example, uses open CASE0001
        // with close at "LA": Close goes off, Active is off anyway because the case is already
        // open, and the other three stay on. The last two rows keep full rights and expect
        // everything off.
        const Row rows[] = {
            {"open case", "CASE0001", "FA", "FA", "FA", "FA", "FA", false, false, true, false, true, true,
             true},
            {"closed case", "CASE0002", "FA", "FA", "FA", "FA", "FA", false, false, false, true, false, true,
             true},
            {"dismissed case", "CASE0003", "FA", "FA", "FA", "FA", "FA", false, false, true, true, false,
             true, true},
            {"no close right", "CASE0001", "LA", "FA", "FA", "FA", "FA", false, false, false, false, true,
             true, true},
            {"no dismiss right", "CASE0001", "FA", "FA", "XX", "FA", "LA", false, false, true, false, false,
             true, false},
            {"no classification right", "CASE0003", "FA", "FA", "FA", "LA", "FA", false, false, true, true,
             false, false, true},
            {"view only", "CASE0001", "FA", "FA", "FA", "FA", "FA", true, false, false, false, false, false,
             false},
            {"released without its right", "CASE0001", "FA", "FA", "FA", "FA", "FA", false, true, false,
             false, false, false, false},
        };
        for (const Row &r : rows) {
            SCOPED_TRACE(r.name);
            ASSERT_NO_FATAL_FAILURE(onCase(r.caseNo));
            t->xsCloseCasesAccess = QLatin1String(r.close);
            t->xsOpenCasesAccess = QLatin1String(r.open);
            t->xsCancelCasesAccess = QLatin1String(r.cancel);
            t->xsTvxCLASSIAccessLevel = QLatin1String(r.classi);
            t->xsDeleteCasesAccess = QLatin1String(r.del);
            // Held at "LA" for every row, but it matters in the last one, where `released` is set:
            // full case rights are then not enough to enable anything.
            t->xsEditReleasedInmate = QStringLiteral("LA");
            t->xbViewMode = r.viewOnly;
            t->xbIsRelease = r.released;
            // The enabled states are worked out here from the current case and the fields just
            // set, so this call has to follow both the locate and the assignments.
            rv->UpdateActions();
            EXPECT_EQ(f->actCloseCase->isEnabled(), r.Close);
            EXPECT_EQ(f->actOpenCase->isEnabled(), r.Active);
            EXPECT_EQ(f->actCancelCase->isEnabled(), r.Dismissed);
            EXPECT_EQ(f->actBondSatisfied->isEnabled(), r.Satisfied);
            // Bond and fine share one expectation, since both follow the classification right and
            // not the close, open or dismiss rights.
            EXPECT_EQ(f->actFineSatisfied->isEnabled(), r.Satisfied);
            EXPECT_EQ(f->btnDeleteCase->isEnabled(), r.Delete);
        }
        // The last row left the released flag on, which would keep the next command disabled. The
        // access levels need no reset, because that row also left them all at "FA".
        t->xbViewMode = t->xbIsRelease = false;

        // "Bond Satisfied" turns the flag over on the current case.
        ASSERT_NO_FATAL_FAILURE(onCase("CASE0001"));
        // Without a refresh the action would still be disabled from the last row, and triggering a
        // disabled QAction does nothing.
        rv->UpdateActions();
        f->actBondSatisfied->trigger();
        // Read from the table and not from the dataset, so the flag must have been saved and not
        // merely edited.
        EXPECT_EQ(jail->scalar(QStringLiteral("SELECT BONDSATISFIED FROM TVXCASE WHERE CASENO = 'CASE0001'"))
                      .toInt(),
                  1);

        // A sealed case, for a user without the sealed right, cannot be viewed.
        setRight("TARVEX", "VIEW_SEALED", "LA");
        ASSERT_NO_FATAL_FAILURE(onCase("CASE0004"));
        // The check takes no argument and judges the current row, hence the locate before it. The
        // right is changed below with the cursor left where it is, and the answer must follow at
        // once, without entering the tab again.
        EXPECT_FALSE(TfrmTvxInmRecView::CanViewSelectedCase());
        setRight("TARVEX", "VIEW_SEALED", "FA");
        EXPECT_TRUE(TfrmTvxInmRecView::CanViewSelectedCase());
        w.click("btnCloseCancel");
    });
}

// A sealed case, for a user without the sealed right, reaches the grid as its "Sealed?" text
// alone: no text, tool tip, value or check box in any other cell, and it is not deleted (nor named
// in a question). A user with the right sees and may delete it as any case.
TEST_P(CasesTabTest, ASealedCaseShowsOnlyItsSealedTextToAUserWithoutTheRight) {
    // Fills the sealed case with distinctive values and ticked boxes, so that the grid would have
    // something to show in these columns if it did not withhold them.
    jail->execute(
        "UPDATE TVXCASE SET COURTCASENUM = '24-CF-909', ARRESTNO = 'ARR-77', OBTS = 'OBTS-5', "
        "AGENCYNAME = 'CITY POLICE', BONDLEO = 1, BONDLEOAMOUNT = 450, BONDCASH = 1, BONDSATISFIED = 1, "
        "ExcludeFromLiveScan = 1 WHERE CASENO = 'CASE0004'");
    const QStringList secrets{"CASE0004", "24-CF-909", "ARR-77", "OBTS-5", "CITY POLICE", "450"};
    setRight("TARVEX", "VIEW_SEALED", "LA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(BookingIniProvider::SetAllowSealCase(true)); // the grid has its "Sealed?" column
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        TdtmTarvex *t = dtmTarvex;
        QTableView *grid = f->fraCases->wwDBGrid1;
        const ui::DataSetModel *m = f->fraCases->Model();
        // Finds the sealed case by its SEAL value in the dataset, not through the model, whose
        // cells for that row are blanked. Dataset rows and model rows share the same index. Gives
        // -1 when no row is sealed.
        auto sealedRow = [&] {
            const int seal = t->qryCases->fieldByName(QStringLiteral("SEAL"))->index();
            for (int r = 0; r < m->rowCount(); ++r)
                if (ui::gridFlag(t->qryCases->valueAt(r, seal))) return r;
            return -1;
        };
        // The cell as the grid's delegate paints it (not selected) over white: its pixels other than
        // `other` (black: what is not covered black; white: what was drawn).
        auto paintedPixels = [&](const QModelIndex &index, QRgb other) {
            // RGB32 pixels are opaque, so they compare directly with `qRgb` values.
            QImage image(120, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(grid->viewport());
            option.widget = grid;
            option.rect = image.rect();
            // Leaving out State_Selected keeps the highlight colour from being counted as cell
            // content.
            option.state = QStyle::State_Enabled;
            grid->itemDelegate()->paint(&painter, option, index);
            // The painter must be finished before the image is read.
            painter.end();
            // With black as `other`, 0 means the cell is black all over; with white, anything
            // above 0 means something was drawn on it.
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != other) ++count;
            return count;
        };
        // Leaves the tab and comes back, because a changed right reaches the grid when the tab is
        // entered. It then settles on CASE0001, an open and unsealed case.
        auto enterCases = [&] {
            rv->NavigateTabs(tabInfo);
            rv->NavigateTabs(tabCases);
            ASSERT_NO_FATAL_FAILURE(onCase("CASE0001"));
        };

        ASSERT_NO_FATAL_FAILURE(enterCases());
        // A missing column gives a negative index. This one exists because sealing was allowed in
        // the booking settings above.
        const int sealedColumn = m->columnOf(QStringLiteral("IsSealed"));
        ASSERT_GE(sealedColumn, 0);
        const int row = sealedRow();
        ASSERT_GE(row, 0);
        // The loop below only visits columns the grid has. Without this check a box column dropped
        // from the grid would go untested and the test would still pass.
        const QStringList boxColumns{"ExcludeFromLiveScan", "BONDSATISFIED", "BONDLEO", "BONDNONE"};
        for (const QString &name : boxColumns)
            ASSERT_GE(m->columnOf(name), 0) << name.toStdString();
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex index = m->index(row, c);
            const std::string column = m->fieldAt(c)->name().toStdString();
            if (c == sealedColumn) {
                EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "Sealed");
                // Text is drawn in white on the black cell, so at least some pixels must differ
                // from black.
                EXPECT_GT(paintedPixels(index, qRgb(0, 0, 0)), 0) << "its white text";
                continue;
            }
            // An invalid QVariant is asked for, which is stricter than an empty text. EditRole is
            // included because the box columns hand out their value through it.
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::EditRole)})
                EXPECT_FALSE(index.data(role).isValid()) << column << " role " << role;
            // Not one pixel may differ from black, so even the outline of a check box would fail
            // here.
            EXPECT_EQ(paintedPixels(index, qRgb(0, 0, 0)), 0) << column;
        }
        // The box cells of an open case are painted.
        EXPECT_GT(paintedPixels(m->index(0, m->columnOf(QStringLiteral("ExcludeFromLiveScan"))),
                                qRgb(255, 255, 255)),
                  0);

        // Delete: refused with a word, the case number unsaid.
        t->xsDeleteCasesAccess = t->xsTvxAccessLevel = QStringLiteral("FA");
        // With the delete right at "FA" the refusal below can only come from the seal, not from a
        // missing right.
        ASSERT_NO_FATAL_FAILURE(onCase("CASE0004"));
        rv->UpdateActions();
        // The expected box is scripted before the click, since the click does not return until the
        // box has been answered.
        boxes.expect(ui::BoxIcon::Information,
                     "This case is sealed.\r\nYou do not have the right to view or delete sealed cases.");
        f->btnDeleteCase->click();
        boxes.verify();
        // Looks through every box that was shown, so a secret in any message fails the test, not
        // only in the expected one.
        for (const auto &shown : boxes.shown())
            for (const QString &secret : secrets)
                EXPECT_FALSE(shown.box.text.contains(secret)) << shown.box.text.toStdString();
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXCASE WHERE CASENO = 'CASE0004'").toInt(), 1);
        // NOTE2 is matched whole, so counting "Delete Case Record" leaves out the rows marked
        // "(refused)" or "(declined)".
        auto deleteRows = [this](const char *note) {
            return jail
                ->scalar("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND KEY3 = 'CASE0004'",
                         {{QStringLiteral("N"), QLatin1String(note)}})
                .toInt();
        };
        EXPECT_EQ(deleteRows("Delete Case Record"), 0) << "nothing was deleted";
        // The refused attempt still leaves one log row, under its own note.
        EXPECT_EQ(deleteRows("Delete Case Record (refused)"), 1);

        // With the right, at the next entry: the values, the boxes and the question naming the case.
        setRight("TARVEX", "VIEW_SEALED", "FA");
        ASSERT_NO_FATAL_FAILURE(enterCases());
        // The row is looked up again because the tab was entered anew and an earlier index need
        // not still hold.
        const int seen = sealedRow();
        const QModelIndex court = m->index(seen, m->columnOf(QStringLiteral("COURTCASENUM")));
        EXPECT_EQ(court.data(Qt::DisplayRole).toString(), "24-CF-909");
        EXPECT_EQ(court.data(Qt::ToolTipRole).toString(), "24-CF-909");
        EXPECT_EQ(m->index(seen, m->columnOf(QStringLiteral("CASENO"))).data().toString(), "CASE0004");
        EXPECT_TRUE(m->index(seen, m->columnOf(QStringLiteral("BONDLEO"))).data(Qt::EditRole).toBool());
        // The counterpart of the blank cells above: one text column and one box column must now
        // draw something, which also shows that the pixel count can tell the difference.
        for (const char *column : {"AGENCYNAME", "BONDLEO"})
            EXPECT_GT(paintedPixels(m->index(seen, m->columnOf(QLatin1String(column))), qRgb(255, 255, 255)),
                      0)
                << column;
        ASSERT_NO_FATAL_FAILURE(onCase("CASE0004"));
        rv->UpdateActions();
        // Answering No keeps the case. What is being tested is that the question appears and names
        // the case, and that declining is logged apart from a real deletion.
        boxes.expect("Delete Case: CASE0004 from Inmate Booking Record: B1?", ui::No);
        f->btnDeleteCase->click();
        boxes.verify();
        EXPECT_EQ(deleteRows("Delete Case Record"), 0);
        EXPECT_EQ(deleteRows("Delete Case Record (declined)"), 1);
        w.click("btnCloseCancel");
    });
}

// Adds a case three times, first cancelled and then saved twice, and checks that the booking ends
// with a single open first appearance, linked to the first saved case.
TEST_P(CasesTabTest, AnAddedCaseGetsOneOpenFirstAppearanceMovement) {
    // The case editor stands in: it saves the new case, or leaves with Cancel.
    bool save = true;
    TDetailFrameEntry e;
    // `save` is captured by reference, so changing it between adds changes what the next editor
    // does. The post happens while the host dialog is creating its editor, before the dialog is
    // accepted. The returned widget is owned by `host` as its Qt parent.
    e.Create = [&save](TfrmDetails &host, bool, IDetailFrameControl *&) -> QWidget * {
        if (save) dtmTarvex->qryCases->post();
        return new QWidget(&host);
    };
    RegisterDetailFrame(tabCases, e);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabCases);
        rv->UpdateActions();
        ASSERT_TRUE(f->btnAddCase->isEnabled());
        // Both the answer to the question and the closing of the dialog are scripted before the
        // click, because the click runs through both. The two `verify` calls then fail the test if
        // either did not appear.
        auto add = [&](bool ok) {
            ui::ScriptedResponder boxes;
            boxes.expect(QStringLiteral("Add new CASE record?"), ui::Yes);
            ui::ModalDriver host;
            host.then("frmDetails", [ok](ui::ModalWindow &d) { ok ? d.accept() : d.reject(); });
            f->btnAddCase->click();
            host.verify();
            boxes.verify();
        };
        // A cancelled add must not leave a movement behind.
        save = false;
        add(false);
        EXPECT_EQ(openFirstAppearances(), 0);
        // Drops a new row that is still being edited, so the next add does not start on top of it.
        if (dtmTarvex->qryCases->isEditing()) dtmTarvex->qryCases->cancel();
        save = true;
        add(true);
        EXPECT_EQ(openFirstAppearances(), 1);
        // The second saved case finds an open first appearance on the booking already, so the
        // count stays at 1.
        add(true);
        EXPECT_EQ(openFirstAppearances(), 1);
        w.click("btnCloseCancel");
    });
    // One audit row for each of the three adds, so the cancelled one is logged too.
    EXPECT_EQ(auditRows(QStringLiteral("Add Case Record"), etAdd), 3);
    // A movement refers to its case through MOVELINK, which holds the case's UNIQUEKEY. The join
    // therefore also proves that the link leads to a stored case.
    const QList<QVariantList> move = jail->rows(QStringLiteral(
        "SELECT M.MOVETYPE, M.DEST, M.TRANSREQ, M.FACICODE, C.CASENO FROM TVXMOVE M JOIN TVXCASE C ON "
        "C.UNIQUEKEY = M.MOVELINK WHERE M.BOOKNO = 'B1' AND M.FIRSTAPPEAR = 1"));
    ASSERT_EQ(move.size(), 1);
    EXPECT_EQ(move[0][0].toString(), "F");
    EXPECT_EQ(move[0][1].toString(),
              "First Appearance Automatic Entry (Complete Schedule When Info Available)");
    EXPECT_EQ(move[0][2].toInt(), 1);
    EXPECT_EQ(move[0][3].toString(), "MAIN");
    // The seed ends at CASE0004, so this is the first case saved. The cancelled add before it did
    // not use up a number.
    EXPECT_EQ(move[0][4].toString(), "CASE0005");
}

// Add Record on the Cases tab, as an officer does it: the new case shows every yes/no box decided
// from its default, and once filled in it takes a charge at once (it is open from the moment it
// exists), whose boxes are decided too.
TEST_P(CasesTabTest, ANewCaseIsOpenAndDecidedAndTakesAChargeAtOnce) {
    // Lists the check boxes at any depth below `w` that are still in the third, partially checked
    // state, meaning neither yes nor no. An empty list means all of them are decided.
    auto undecided = [](QWidget *w) {
        QStringList out;
        for (QCheckBox *b : w->findChildren<QCheckBox *>())
            if (b->checkState() == Qt::PartiallyChecked) out << b->objectName();
        return out;
    };
    // Both lists start with a dummy entry and the flag starts false, so the checks at the end fail
    // if a dialog never opened and its handler never ran.
    QStringList caseBoxes{"not shown"}, chargeBoxes{"not shown"};
    bool caseOpen = false;
    QString chargeTitle;
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabCases);
        rv->UpdateActions();
        ASSERT_TRUE(f->btnAddCase->isEnabled());
        ui::ScriptedResponder boxes;
        // The second question belongs to the charge added from inside the case editor, so both are
        // scripted before the first click.
        boxes.expect(QStringLiteral("Add new CASE record?"), ui::Yes)
            .expect(QStringLiteral("Add new CHARGE record?"), ui::Yes);
        ui::ModalDriver host;
        host.then("frmDetails", [&](ui::ModalWindow &d) {
            caseBoxes = undecided(d.widget());
            // Read before anything is typed or saved, so it shows the state of the case at the
            // moment it is created.
            caseOpen = d.find<QCheckBox>("chkExcludeLiveScan")->checkState() == Qt::Unchecked &&
                       dtmTarvex->qryCases->fieldByName(QStringLiteral("ACTIVE"))->asBoolean();
            auto *arrest = d.find<QLineEdit>("edtArrestNo");
            QTest::mouseClick(arrest, Qt::LeftButton);
            // Typed in lower case on purpose: the stored value is expected to be "A-17".
            QTest::keyClicks(arrest, QStringLiteral("a-17"));
            // Opens the charge dialog on top of this one, so the "frmTvxCharges" handler runs
            // inside this click. The case editor is closed only after the charge dialog has gone.
            d.click("btnAddCharge");
            d.click("bbButton");
        });
        host.then("frmTvxCharges", [&](ui::ModalWindow &c) {
            chargeTitle = c.title();
            chargeBoxes = undecided(c.widget());
            // The charge is given up; only its title and boxes matter here.
            c.click("btnCancel");
        });
        QTest::mouseClick(f->btnAddCase, Qt::LeftButton);
        host.verify();
        boxes.verify();
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(caseBoxes, QStringList());
    EXPECT_TRUE(caseOpen);
    // Charge numbers start again for each case: the new one gets CHRG0001 although CASE0001
    // already has a charge of that number.
    EXPECT_EQ(chargeTitle, "Charge # [CHRG0001] / Inmate: [ADAMS ANN] Book No # [B1 ]");
    EXPECT_EQ(chargeBoxes, QStringList());
    const QList<QVariantList> stored =
        jail->rows(QStringLiteral("SELECT ARRESTNO, ACTIVE, CANCEL, CaseCivilFlag, ExcludeFromLiveScan FROM "
                                  "TVXCASE WHERE BOOKNO = 'B1' AND CASENO = 'CASE0005'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toString(), "A-17");
    EXPECT_EQ(stored[0][1].toInt(), 1);
    EXPECT_EQ(stored[0][2].toInt(), 0);
    EXPECT_EQ(stored[0][3].toInt(), 0);
    EXPECT_EQ(stored[0][4].toInt(), 0);
}

// Ticks the box as a user would, with a mouse click in the grid cell, then checks in the tables
// that the case and all of its charges carry the flag.
TEST_P(CasesTabTest, ExcludingACaseFromLiveScanExcludesEveryChargeOfIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabCases);
        ASSERT_NO_FATAL_FAILURE(onCase("CASE0001"));
        QTableView *grid = f->fraCases->wwDBGrid1;
        const int col = f->fraCases->Model()->columnOf(QStringLiteral("ExcludeFromLiveScan"));
        ASSERT_GE(col, 0);
        grid->setFocus();
        // `recNo` serves as the model row of the current case, so the cursor must be on CASE0001
        // before the cell is worked out.
        const QRect cell = grid->visualRect(grid->model()->index(dtmTarvex->qryCases->recNo(), col));
        // `visualRect` gives viewport coordinates, so the click goes to the viewport and not to
        // the grid widget, whose origin differs by the headers.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT ExcludeFromLiveScan FROM TVXCASE WHERE CASENO = 'CASE0001'"))
            .toInt(),
        1);
    // Three is every charge seeded for the case, so a copy that reached only the first or current
    // charge would fail.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXCHARGE WHERE CASENO = 'CASE0001' AND "
                                          "ExcludeFromLiveScan = 1"))
                  .toInt(),
              3);
}

// Runs each test above once for every backend listed, with `backendName` supplying the suffix that
// tells the runs apart.
INSTANTIATE_TEST_SUITE_P(Backends, CasesTabTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
