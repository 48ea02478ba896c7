// The record view's fifteen tabs: each lists its rows on entry, rights are read again each time a
// tab is entered, the cases footer totals the bonds; and the grid colour and edit rules as tables.
#include "Accelerators.h"
#include "RecordViewFixture.h"
#include "capture/fraAttachments.h"
#include "foundation/data/FieldText.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "platform/ui/GridCellColors.h"
#include "recordview/RecordViewGridColors.h"
#include "recordview/RecordViewRights.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <tuple>

using namespace rvtest;

namespace {

// Runs once per database backend. Tests that need seeded rows call fill() before start(), then
// select a booking of the main grid and do their checks in the function they hand to
// viewSelected(), which runs while the record window is open and ends by clicking btnCloseCancel.
class TabsTest : public RecordViewFixture {
protected:
    // Seeds rows for booking B1, whose person is MB1 and whose inmate key is KB1. The row counts,
    // totals and button states checked below depend on these exact rows, so adding one here means
    // adjusting the expectations of the tests that call it.
    void fill() {
        // Some rows exist to be left out. Incident JIN2 belongs to booking B9, so B1 must list one
        // incident and not two. Case C2 is cancelled and carries a bond of 9999, so a total that
        // wrongly took it in would be far off.
        const char *rows[] = {
            "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, PROPRELEASE, UNIQUEKEY) VALUES "
            "('B1', "
            "'PROP0001', 1, 'MB1', 1, 'P1')",
            "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, KORVID, UNIQUEKEY) VALUES ('B1', "
            "'PROP0002', 2, "
            "'MB1', 'P2')",
            "INSERT INTO CfgIssueProp (Description, UniqueKey) VALUES ('BLANKET', 'IP1')",
            "INSERT INTO TvxIssuedProp (BookNo, CfgIssuePropFKey, Quantity, Returned, UNIQUEKEY) VALUES "
            "('B1', 'IP1', "
            "2, 0, 'IS1')",
            "INSERT INTO TVXMEDI (BOOKNO, MEDICALNO, MEDICALINT, KORVID, USEMEDICINE, UNIQUEKEY) VALUES "
            "('B1', "
            "'MED0001', 1, 'MB1', 1, 'M1')",
            "INSERT INTO TVXVISIT (INM_BOOKNO, INM_KORVID, VKORVID, LNAME, ALLOWED, STATUS, UNIQUEKEY) "
            "VALUES ('B1', "
            "'MB1', 'MV1', 'VISITOR', 1, 1, 'V1')",
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, BONDLEO, BONDLEOAMOUNT, BONDJUD, "
            "BONDJUDGEAMOUNT, "
            "UNIQUEKEY) VALUES ('B1', 'CASE0001', 1, 'MB1', 1, 500, 1, 1250.5, 'C1')",
            "INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, BONDLEO, BONDLEOAMOUNT, CANCEL, "
            "UNIQUEKEY) VALUES "
            "('B1', 'CASE0002', 2, 'MB1', 1, 9999, 1, 'C2')",
            "INSERT INTO TVXEVENT (BOOKNO, EVENTNO, EVENTINT, KORVID, USEOFFORCE, UNIQUEKEY) VALUES ('B1', "
            "'EVN0001', "
            "1, 'MB1', 1, 'E1')",
            "INSERT INTO TVXMOVE (BOOKNO, MOVENO, MOVEINT, KORVID, DEST, CANCELED, UNIQUEKEY) VALUES ('B1', "
            "'MOV0001', "
            "1, 'MB1', 'Court', 1, 'MV1')",
            "INSERT INTO TVXLOG (JailLogNo, LogCode, CodeDesc, Officer, UNIQUEKEY) VALUES ('JLG1', 'W', "
            "'Watch', "
            "'DOE', 'L1')",
            "INSERT INTO JL_Tvx_XRef (JAILOGNO, MNINO, BOOKNO, UNIQUEKEY) VALUES ('JLG1', 'MB1', 'B1', 'X1')",
            "INSERT INTO TvxAttachments (AttachedToFKey, FileName, UniqueKey) VALUES ('B1', 'warrant.pdf', "
            "'A1')",
            "INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', "
            "'MB1', "
            "'CASE0001', 'MVIC', 1, 'VI1')",
            "INSERT INTO CfgSpecialRequirements (Requirement, Description, MealService, UniqueKey) VALUES "
            "('KOSHER', "
            "'KOSHER', 1, 'SR1')",
            "INSERT INTO TVXINCIDE (INCIDENTNO, KORVID, BOOKNO, SHORTDESC, UNIQUEKEY) VALUES ('JIN1', 'MB1', "
            "'B1', "
            "'Fight', 'I1')",
            "INSERT INTO TVXINCIDE (INCIDENTNO, KORVID, BOOKNO, SHORTDESC, UNIQUEKEY) VALUES ('JIN2', 'MX9', "
            "'B9', "
            "'Other inmate', 'I2')",
            "INSERT INTO CfgProgramAvailableSkills (SkillKey, AvailableSkills) VALUES (1, 'COOK')",
            "INSERT INTO CfgProgramAvailableSkills (SkillKey, AvailableSkills) VALUES (2, 'WELDER')",
            "INSERT INTO InmateSkillsXRef (UniqueKey, SkillFKey, InmateFKey) VALUES ('S1', 2, 'KB1')",
        };
        for (const char *sql : rows)
            jail->execute(QLatin1String(sql));
        // The requirement hangs on the inmate key KB1 instead of the booking number, and points at
        // the SR1 definition inserted by the loop above. The start date is passed as a bound
        // value, which avoids writing a date as text in the statement.
        jail->execute(
            QStringLiteral("INSERT INTO TvxSpecialRequirements (FK_TvxUniqueKey, FK_SRUniqueKey, StartDate, "
                           "UniqueKey) VALUES ('KB1', 'SR1', :D, 'TS1')"),
            {{QStringLiteral("D"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
    }
    // Counts the rows of the model behind the grid, so a test sees what the tab lists and not
    // merely what its query returned.
    static int rowsOf(TfraTvxGenericGrid *g) { return g->Model()->rowCount(); }
};

} // namespace

TEST_P(TabsTest, EachTabListsTheBookingsRowsOnEntry) {
    fill();
    // A fatal assertion inside a helper returns only from that helper. This wrapper carries the
    // failure up, so the test stops here instead of going on with a program that did not start.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        // One line per grid, not per tab: the Property tab holds two grids and so appears twice,
        // with 2 property records and 1 issued item.
        const struct {
            int tab;
            TfraTvxGenericGrid *grid;
            int rows;
        } expected[] = {{tabProperty, f->fraProperty, 2},
                        {tabProperty, f->fraIssuedProperty, 1},
                        {tabMedical, f->fraMedical, 1},
                        {tabVisitors, f->fraVisitors, 1},
                        {tabCases, f->fraCases, 2},
                        {tabEvents, f->fraEvents, 1},
                        {tabTransportation, f->fraMove, 1},
                        {tabOfficerLog, f->fraOfficerLog, 1},
                        {tabAllVictims, f->fraVictims, 1},
                        {tabSpecialRequirements, f->fraSpecialRequirements, 1},
                        {tabIncidents, f->fraIncidents, 1}};
        // The tab is entered before its rows are counted, because a grid is expected to be filled
        // on entry. The index check comes first in each round, so a count is read next to proof
        // that the right page is on top.
        for (const auto &e : expected) {
            rv->NavigateTabs(e.tab);
            EXPECT_EQ(f->pgctrlInmateRecView->currentIndex(), e.tab);
            EXPECT_EQ(rowsOf(e.grid), e.rows) << e.grid->objectName().toStdString();
        }
        // Attachments: the attachments frame lists the booking's row.
        rv->NavigateTabs(tabAttachments);
        EXPECT_EQ(f->pgctrlInmateRecView->currentIndex(), tabAttachments);
        ASSERT_NE(f->fraAttachments, nullptr);
        EXPECT_EQ(f->fraAttachments->RecordCount(), 1);
        // The Sentence tab has no page: the sentencing library's window, then Info.
        {
            // The driver has to be ready before NavigateTabs, since the sentence window is modal
            // and the call does not return until it has been closed. verify() then confirms that
            // the window did come up. The tab left was Attachments, so ending on Info is a real
            // move and not a return to the previous page.
            ui::ModalDriver sentence;
            sentence.then("frmSentence", [](ui::ModalWindow &s) { s.click("btnClose"); });
            rv->NavigateTabs(tabSentence);
            sentence.verify();
        }
        EXPECT_EQ(f->pgctrlInmateRecView->currentIndex(), tabInfo);
        // Skills of the booking and the others.
        EXPECT_EQ(dtmTarvex->qryInmateSkills->recordCount(), 1);
        // Two skills are configured, COOK with key 1 and WELDER with key 2, and the cross
        // reference gives the inmate key 2. That leaves one skill held and one still available; a
        // skill already held must not be offered again.
        EXPECT_EQ(dtmTarvex->qryInmateAvailibleSkills->recordCount(), 1);
        // Cases footer: open, unsealed cases only.
        rv->NavigateTabs(tabCases);
        // Case C1 brings 500 from the LEO bond and 1250.50 from the judge's bond, which add up to
        // 1750.50. The cancelled case C2 with its 9999 stays out; counted in, it would make the
        // first figure $10,499.00.
        EXPECT_EQ(f->lblLEOBondTotal->text(), "$500.00");
        EXPECT_EQ(f->lblJudgeBondTotal->text(), "$1,250.50");
        EXPECT_EQ(f->lblTotalBonds->text(), "$1,750.50");
        // Release: no pending case flag wording.
        rv->NavigateTabs(tabRelease);
        // The booking still has the uncancelled case C1 from fill(), and the label is expected to
        // say that cases are pending.
        EXPECT_EQ(f->lblReleaseFlag->text(), "This inmate has pending cases.");
        // Colours: the released property record is struck out in silver.
        rv->NavigateTabs(tabProperty);
        const ui::DataSetModel *m = f->fraProperty->Model();
        // The row is looked up by its property number, so the check does not depend on the order
        // of the grid. It does rely on the number being in the first column. The -1 stays if no
        // row matches, and the assertion after the loop then stops before a bad index is used.
        int released = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == "PROP0001") released = r;
        ASSERT_GE(released, 0);
        // The delegate is asked for the PROPRELEASE cell, because the colour belongs to the flag's
        // own column and not to the whole row.
        const TRecCellColors c =
            f->fraProperty->Delegate()->CellColors(m->index(released, m->columnOf("PROPRELEASE")), false);
        EXPECT_TRUE(c.StrikeOut);
        EXPECT_EQ(c.Brush, QColor(192, 192, 192));
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// The transportation legend's entries show whole, none over another, and read at 4.5:1 or better;
// the medical legend shows its first entries alone; a jurisdiction's long name shows whole in its
// box.
TEST_P(TabsTest, LegendAndJurisdictionShowWhole) {
    fill();
    // The doubled apostrophe is SQL quoting; the stored name has a single one, as the text
    // compared further down shows.
    jail->execute("UPDATE TARVEX SET JURISDICTION = 'HARLAN COUNTY SHERIFF''S OFFICE' WHERE BOOKNO = 'B1'");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabInfo);
        // Showing a page posts layout and resize events. They have to be handled before any
        // geometry is measured, or the checks would read sizes from before the page was laid out.
        QApplication::processEvents();
        QLineEdit *e = f->edtJurisdiction;
        ASSERT_EQ(e->text(), QStringLiteral("HARLAN COUNTY SHERIFF'S OFFICE"));
        EXPECT_TRUE(showsWholeText(e));
        // geometry() is relative to a widget's parent, so this comparison means something only
        // while the box and its button share the same parent.
        EXPECT_FALSE(e->geometry().intersects(f->btnJurisdiction->geometry()))
            << "the button covers the name";

        // Each entry gives the tab, its grid frame and how many legend labels should show there:
        // nine for transportation and four for medical. Changing a legend means changing its
        // number here.
        for (const auto &[tab, frame, shown] : {std::tuple{int(tabTransportation), f->fraMove, 9},
                                                std::tuple{int(tabMedical), f->fraMedical, 4}}) {
            SCOPED_TRACE(tab);
            rv->NavigateTabs(tab);
            QApplication::processEvents();
            QList<QLabel *> visible;
            // isVisible() is true only if the parents are shown as well, so the labels can be
            // gathered only after their tab has been brought to the front.
            for (QLabel *l : frame->LegendLabels)
                if (l->isVisible()) visible << l;
            ASSERT_EQ(visible.size(), shown);
            // Comparing with the head of the full list checks identity and order, not just the
            // number: a hidden label between two shown ones fails even when the count is right.
            EXPECT_EQ(visible, frame->LegendLabels.mid(0, shown));
            for (QLabel *l : visible) {
                const QString text = l->text();
                // The label's margin lies inside its contents rectangle on both sides, so it is
                // added twice. A text 80 pixels wide with a margin of 2 needs 84.
                EXPECT_LE(l->fontMetrics().horizontalAdvance(text) + 2 * l->margin(),
                          l->contentsRect().width())
                    << text.toStdString();
                // The label's corner is translated into the frame's coordinates, since the label
                // may sit in a nested container. QRect::right() is the last pixel inside, hence
                // the minus one: a label at x 10 and 50 wide ends at 59, which just fits a frame
                // 60 wide.
                const QRect at(l->mapTo(frame, QPoint(0, 0)), l->size());
                EXPECT_LE(at.right(), frame->width() - 1) << text.toStdString();
                for (QLabel *other : visible)
                    if (other != l) {
                        EXPECT_FALSE(l->geometry().intersects(other->geometry()))
                            << text.toStdString() << " / " << other->text().toStdString();
                    }
                // Only a label that paints its own background has its palette's Window colour
                // behind the text. For the others that colour says nothing about what is on
                // screen, so their contrast is not measured.
                if (l->autoFillBackground()) {
                    EXPECT_GE(ui::contrastRatio(l->palette().color(QPalette::WindowText),
                                                l->palette().color(QPalette::Window)),
                              ui::kReadableContrast)
                        << text.toStdString();
                }
            }
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// Every key of the record view has one owner, on every tab.
TEST_P(TabsTest, EveryAcceleratorHasOneOwner) {
    fill();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        // The clash check is given the whole record window, after the tab has been entered. A tab
        // takes part only if it is named in this list.
        for (int tab :
             {tabInfo, tabProperty, tabCases, tabEvents, tabTransportation, tabRelease, tabIncidents}) {
            rv->NavigateTabs(tab);
            EXPECT_EQ(tvxtest::acceleratorClashes(rv), QStringList()) << "tab " << tab;
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// Buttons with nothing to act on are greyed: Delete Record without cases, Print Selected without
// incidents, Unassign Cell before a cell; the header's values are drawn as shown, not typed.
TEST_P(TabsTest, NothingToActOnGreysTheButton) {
    fill();
    // Gives B1 a cell before the program starts, so that Unassign Cell has something to act on for
    // that booking.
    jail->execute("UPDATE TARVEX SET CELLNO = 'A101' WHERE BOOKNO = 'B1'");
    ASSERT_NO_FATAL_FAILURE(start());
    ui::ScriptedResponder boxes;
    // B1 is the booking with cases and a cell, B2 the one with neither. Running both through the
    // same steps shows that the buttons follow the data of the booking that is open.
    for (const char *bookNo : {"B1", "B2"}) {
        SCOPED_TRACE(bookNo);
        const bool b1 = QLatin1String(bookNo) == QLatin1String("B1");
        ASSERT_NO_FATAL_FAILURE(select(0, bookNo));
        // B2 brings up this notice as its window opens. The answer must be queued before
        // viewSelected(), which returns only after the window has been closed.
        if (!b1)
            boxes.expect(ui::BoxIcon::Information,
                         QStringLiteral("Only users with appropriate security rights can make post release "
                                        "changes."));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
            rv->NavigateTabs(tabCases);
            // Button states are recomputed in UpdateActions(). Calling it directly makes the new
            // state certain at this point instead of waiting for the program to become idle.
            rv->UpdateActions();
            EXPECT_EQ(f->btnDeleteCase->isEnabled(), b1) << "B1 has cases, B2 none";
            rv->NavigateTabs(tabIncidents);
            rv->UpdateActions();
            // Only the empty case is asserted. For B1, which has an incident, the test makes no
            // claim about this button.
            if (!b1) {
                EXPECT_FALSE(f->btnPrintSelected->isEnabled()) << "no incidents";
            }
            // Having a cell is not enough: the action also follows Assign Cell. For B1 it is
            // enabled only if Assign Cell is, and for B2 it must be off whatever Assign Cell says.
            EXPECT_EQ(rv->actUnAssignCell->isEnabled(), b1 && rv->actAssignCell->isEnabled());
            for (const char *name : {"ppHEIGHT", "ppWEIGHT", "ppHAIR", "ppEYES", "ppLNAME"}) {
                auto *e = w.find<QLineEdit>(name);
                EXPECT_TRUE(e->isReadOnly()) << name;
                // A text box fills itself with Base and its surroundings use Window. Equal colours
                // make the read-only value look like part of the form rather than a field to type
                // in.
                EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window)) << name;
            }
            w.click("btnCloseCancel");
        });
    }
    boxes.verify();
}

// Rights are read again on each tab entry: a right taken away shows at the next entry.
TEST_P(TabsTest, RightsAreReadAgainOnEachEntry) {
    fill();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabSpecialRequirements);
        // Records the starting value, so that the later change to LA can be told apart from a
        // value that was never FA.
        EXPECT_EQ(dtmTarvex->xsAddSpecialRequirementsAccess, "FA");
        rv->NavigateTabs(tabMedical);
        // isVisibleTo(rv) asks whether the frame would show if the window did, so the answer does
        // not hinge on the window itself being on screen.
        EXPECT_TRUE(f->fraMedical->isVisibleTo(rv));
        EXPECT_FALSE(f->lblNoAccessMedical->isVisibleTo(rv));
        // Both rights change while the window is open and nothing is re-entered yet. The steps
        // below then show which entry picks up which right: Medical the first, Special
        // Requirements the second.
        setRight("TARVEX", "VIEW_SCREENING", "XX");
        setRight("TARVEX", "ADD_SPEC_REQ", "LA");
        // Leaving for Info makes the next call a real entry of the Medical tab, not a request for
        // the page already on top.
        rv->NavigateTabs(tabInfo);
        rv->NavigateTabs(tabMedical);
        EXPECT_FALSE(f->fraMedical->isVisibleTo(rv));
        EXPECT_TRUE(f->lblNoAccessMedical->isVisibleTo(rv));
        EXPECT_EQ(dtmTarvex->xsAddSpecialRequirementsAccess, "FA") << "read only when its tab is entered";
        rv->NavigateTabs(tabSpecialRequirements);
        EXPECT_EQ(dtmTarvex->xsAddSpecialRequirementsAccess, "LA");
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// A user who may see the screenings but not their medical groups gets a list without them: the
// statement leaves them out, so no column, frame or copy of the row can show them.
TEST_P(TabsTest, ScreeningListHoldsTheMedicalGroupsOnlyWithTheMedicalRight) {
    fill();
    // The two columns stand on either side of the rule: the allergy belongs to the medical groups,
    // the emergency contact does not and must be there under every right.
    jail->execute(QStringLiteral("UPDATE TVXMEDI SET MEDALLERGICTO = 'PENICILLIN', EMERGCONTLNAME = 'KIN'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    // The right is missing, then granted, then missing again. The last round shows that columns
    // fetched while it was granted do not linger in the query or the grid when the window is
    // opened again.
    for (const char *right : {"XX", "FA", "XX"}) {
        SCOPED_TRACE(right);
        setRight("TARVEX", "ADD_SCREENING", right);
        const bool medical = QLatin1String(right) == QLatin1String("FA");
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabMedical);
            db::DataSet *m = dtmTarvex->qryMedical;
            ASSERT_TRUE(m->isActive());
            // Reading a non-medical value first proves that the list is open on a row, so a
            // missing medical column below cannot be explained by an empty result.
            EXPECT_EQ(CurrentRowText(m, "EMERGCONTLNAME"), "KIN");
            // The field itself must be absent from the data set, not just blank or hidden, since a
            // blank field would still be found by name.
            for (const char *column : {"MEDALLERGICTO", "USEMEDICINE", "CANCER", "MEDICATIONINFO"})
                EXPECT_EQ(m->findField(QLatin1String(column)) != nullptr, medical) << column;
            QStringList titles;
            const QAbstractItemModel *grid = rv->fraTvxInmRecView1->fraMedical->wwDBGrid1->model();
            // Hidden columns are skipped, so the titles are those the officer can actually see.
            for (int c = 0; c < grid->columnCount(); ++c)
                if (!rv->fraTvxInmRecView1->fraMedical->wwDBGrid1->isColumnHidden(c))
                    titles << grid->headerData(c, Qt::Horizontal).toString();
            EXPECT_TRUE(titles.contains("Contact Last Name"));
            EXPECT_EQ(titles.contains("Medication"), medical);
            w.click("btnCloseCancel");
        });
    }
}

// The Attachments tab: the attachment rights set what the frame allows, and an add through it
// leaves an audit row of the booking.
TEST_P(TabsTest, AttachmentsTabFollowsTheAttachmentRightsAndAudits) {
    fill();
    setRight("TARVEX", "DEL_ATTACHMENTS", "LA");
    setRight("TARVEX", "Modify_Attachments", "FA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabAttachments);
        // The record view holds the frame through a more general type. The cast reaches the
        // toolbar buttons and actions of the concrete frame, and yields null if another frame is
        // in use.
        auto *frame = dynamic_cast<TfraAttachments *>(rv->fraTvxInmRecView1->fraAttachments);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->tbAdd->isEnabled());
        EXPECT_FALSE(frame->tbDelete->isEnabled()) << "someone else's row under limited delete";
        // The answer is queued first because triggering the action opens the prompt and waits for
        // it.
        boxes.expect("Enter URL", ui::Answer{ui::Ok, "https://court.example/docket/123.html"});
        frame->actAddURL->trigger();
        // One row comes from fill() and one from this add.
        EXPECT_EQ(frame->RecordCount(), 2);
        EXPECT_TRUE(frame->tbDelete->isEnabled()) << "the officer's own row";
        // The note carries the file name made from the address: the scheme and slashes are dropped
        // and the ending is replaced, so court.example, docket and 123.html become
        // court.exampledocket123.url. Counting exactly 1 also rules out a second audit row for the
        // same add.
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM JailTransLog WHERE KEY1 = 'B1' AND EVENT_TABLE = "
                               "'TvxAttachments' AND NOTE2 = 'Add attachment: court.exampledocket123.url'")
                      .toInt(),
                  1);
        w.click("btnCloseCancel");
    });
    // The window reads the attachment rights when it opens.
    setRight("TARVEX", "Modify_Attachments", "LA");
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabAttachments);
        auto *frame = dynamic_cast<TfraAttachments *>(rv->fraTvxInmRecView1->fraAttachments);
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->tbAdd->isEnabled());
        EXPECT_FALSE(frame->tbDelete->isEnabled());
        // Opening an attachment does not depend on the right to change them, so it stays enabled
        // while adding and deleting are greyed.
        EXPECT_TRUE(frame->tbOpen->isEnabled());
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// The officer log's "Date/Time" titles: the first click shows the newest entry first; the next
// shows the oldest day first with each day's latest entry on top, and so on in turn. Another
// title in between starts it over.
TEST_P(TabsTest, OfficerLogDateTimeClicksAlternateTheNamedOrders) {
    // fill() is not called here, so these four entries are the ones to be ordered. Two share 5
    // March, which is what separates sorting by day alone from sorting by day and time.
    const struct {
        const char *no;
        QDate date;
        QTime time;
    } entries[] = {{"JLG1", {2024, 3, 5}, {8, 0}},
                   {"JLG2", {2024, 3, 5}, {17, 30}},
                   {"JLG3", {2024, 3, 6}, {9, 0}},
                   {"JLG4", {2024, 3, 4}, {12, 0}}};
    for (const auto &e : entries) {
        // Day and time lie in separate columns: DATE holds midnight of the day, TIME the hour on
        // 30 December 1899, the zero date of Delphi date values. Neither column alone gives the
        // order of the entries.
        jail->execute(QStringLiteral("INSERT INTO TVXLOG (JailLogNo, DATE, TIME, LogCode, UNIQUEKEY) VALUES "
                                     "(:N, :D, :T, 'W', :N)"),
                      {{QStringLiteral("N"), QLatin1String(e.no)},
                       {QStringLiteral("D"), e.date.startOfDay()},
                       {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), e.time)}});
        // The log row holds no booking number; this cross reference ties it to B1 and its person.
        // Its key is the log number with an X added, such as JLG1X.
        jail->execute(
            QStringLiteral("INSERT INTO JL_Tvx_XRef (JAILOGNO, MNINO, BOOKNO, UNIQUEKEY) VALUES "
                           "(:N, 'MB1', 'B1', :K)"),
            {{QStringLiteral("N"), QLatin1String(e.no)}, {QStringLiteral("K"), QLatin1String(e.no) + 'X'}});
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxGenericGrid *g = rv->fraTvxInmRecView1->fraOfficerLog;
        rv->NavigateTabs(tabOfficerLog);
        const ui::DataSetModel *m = g->Model();
        // Clicks the real header, so the grid's own handling of title clicks is tested and not
        // just a sort routine. The assertion inside leaves only this lambda, which is why the
        // calls below are wrapped.
        auto clickTitle = [&](const char *field) {
            QHeaderView *h = g->wwDBGrid1->horizontalHeader();
            const int column = m->columnOf(QLatin1String(field));
            ASSERT_GE(column, 0);
            // The header is a scroll area and takes mouse events on its viewport. The section's
            // position is asked in viewport terms, so it allows for scrolling, and 5 pixels
            // further lands inside the title.
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(column) + 5, 5));
        };
        auto order = [&] {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, m->columnOf(QStringLiteral("JAILOGNO"))).data().toString();
            return out.join(' ');
        };
        // By day and then time, both descending: 6 March, 5 March 17:30, 5 March 8:00, 4 March.
        const char *newestFirst = "JLG3 JLG2 JLG1 JLG4";
        // Days ascend but times within a day still descend, so JLG2 at 17:30 comes before JLG1 at
        // 8:00 on 5 March. A plain ascending sort would swap those two.
        const char *oldestDayFirst = "JLG4 JLG2 JLG1 JLG3";
        // DATE and TIME share one alternation: clicking TIME after DATE moves on to the other
        // order instead of starting its own. LOGCODE has no expected rows, because only its effect
        // on the next click matters.
        const struct {
            const char *title, *rows;
        } clicks[] = {{"DATE", newestFirst},    {"TIME", oldestDayFirst}, {"DATE", newestFirst},
                      {"DATE", oldestDayFirst}, {"LOGCODE", nullptr},     {"TIME", newestFirst},
                      {"DATE", oldestDayFirst}};
        for (const auto &c : clicks) {
            ASSERT_NO_FATAL_FAILURE(clickTitle(c.title));
            if (c.rows) {
                EXPECT_EQ(order(), c.rows) << c.title;
            }
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// Each TEST_P of this suite runs once for every value of backends(), with the backend's name in
// the test name.
INSTANTIATE_TEST_SUITE_P(Backends, TabsTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

// --- rules without a site ---------------------------------------------------------------------

TEST(RecordViewGridColors, CellsAreColouredByTheirRowsFlags) {
    // A default QColor is invalid and compares equal only to another invalid one, so none stands
    // for a rule that sets no brush.
    const QColor aqua(0, 255, 255), yellow(255, 255, 0), red(255, 0, 0), silver(192, 192, 192),
        lime(0, 255, 0), green(0, 128, 0), black(0, 0, 0), white(255, 255, 255), none;
    // Flags are given as true, 1 and T on purpose, since the rules must read them alike. A flag
    // colours its own column only: DRUGUSAGE set leaves RPTDATE plain. For movements, cancelled
    // outranks completed, so a COMPLETE cell loses its aqua once CANCELED is set.
    struct Case {
        const char *name;
        TRecGridKind kind;
        const char *column;
        QVariantMap row;
        QColor brush;
        bool strike;
    } cases[] = {
        {"medication", TRecGridKind::MedicalScreening, "USEMEDICINE", {{"USEMEDICINE", true}}, aqua, false},
        {"alcohol", TRecGridKind::MedicalScreening, "ALCOHOLABUSE", {{"ALCOHOLABUSE", 1}}, yellow, false},
        {"drugs", TRecGridKind::MedicalScreening, "DRUGUSAGE", {{"DRUGUSAGE", "T"}}, red, false},
        {"no drugs", TRecGridKind::MedicalScreening, "DRUGUSAGE", {{"DRUGUSAGE", 0}}, none, false},
        {"other column", TRecGridKind::MedicalScreening, "RPTDATE", {{"DRUGUSAGE", 1}}, none, false},
        {"cancelled move", TRecGridKind::Movements, "CANCELED", {{"CANCELED", 1}}, silver, true},
        {"completed move",
         TRecGridKind::Movements,
         "COMPLETE",
         {{"COMPLETE", 1}, {"CANCELED", 0}},
         aqua,
         false},
        {"completed but cancelled",
         TRecGridKind::Movements,
         "COMPLETE",
         {{"COMPLETE", 1}, {"CANCELED", 1}},
         none,
         false},
        {"first appearance", TRecGridKind::Movements, "FIRSTAPPEAR", {{"FIRSTAPPEAR", 1}}, yellow, false},
        {"released property", TRecGridKind::Property, "PROPRELEASE", {{"PROPRELEASE", 1}}, silver, true},
        {"use of force", TRecGridKind::Events, "USEOFFORCE", {{"USEOFFORCE", 1}}, red, false},
        {"incident", TRecGridKind::Events, "INCIDENT", {{"INCIDENT", 1}}, silver, false},
        {"discipline", TRecGridKind::Events, "DISCIPLINE", {{"DISCIPLINE", 1}}, aqua, false},
        {"visiting", TRecGridKind::Visitors, "ACTIVE", {{"ACTIVE", 1}}, yellow, false},
        {"may visit", TRecGridKind::Visitors, "CanVisit", {{"CanVisit", 1}}, lime, false},
        {"victim", TRecGridKind::Visitors, "ISVICTIM", {{"ISVICTIM", 1}}, red, false},
        {"warrant", TRecGridKind::Visitors, "WARRANT", {{"WARRANT", 1}}, red, false},
    };
    for (const Case &c : cases) {
        // The rules read a row through this callback. A field not in the map comes back as an
        // invalid QVariant, so the rules must take a missing value as a flag that is not set.
        const TRowValue value = [&c](const QString &f) { return c.row.value(f); };
        const TRecCellColors got = GenericGridCellColors(c.kind, QLatin1String(c.column), value);
        EXPECT_EQ(got.Brush, c.brush) << c.name;
        EXPECT_EQ(got.StrikeOut, c.strike) << c.name;
    }
    // Cases: satisfaction flags green or red, no bond red, a sealed case black for those who may not see it.
    const QVariantMap sealed{{"SEAL", 1}, {"BONDSATISFIED", 1}};
    // The map has no FINESATISFIED, so that flag counts as unset and its cell is red, while
    // BONDSATISFIED is 1 and green.
    const TRowValue s = [&sealed](const QString &f) { return sealed.value(f); };
    EXPECT_EQ(CasesCellColors("BONDSATISFIED", s, true).Brush, green);
    EXPECT_EQ(CasesCellColors("FINESATISFIED", s, true).Brush, red);
    // Font and brush are both black, which blots out the value. The IsSealed cell gets a white
    // font instead, so the mark itself can still be read. With the last argument true the same
    // CASENO cell has no brush at all.
    EXPECT_EQ(CasesCellColors("CASENO", s, false).Font, black);
    EXPECT_EQ(CasesCellColors("CASENO", s, false).Brush, black);
    EXPECT_EQ(CasesCellColors("IsSealed", s, false).Font, white);
    EXPECT_FALSE(CasesCellColors("CASENO", s, true).Brush.isValid());
    // Events recorded on this booking have a yellow number.
    const QVariantMap own{{"LINK_TO_TVXEVNPER", "  "}}, copied{{"LINK_TO_TVXEVNPER", "KEY"}};
    // The link holds two spaces, and blanks count as no link, so the event is this booking's own.
    // With KEY in the field it is not, and the number stays plain.
    EXPECT_EQ(EventsCellColors("EVENTNO", [&own](const QString &f) { return own.value(f); }).Brush, yellow);
    EXPECT_FALSE(
        EventsCellColors("EVENTNO", [&copied](const QString &f) { return copied.value(f); }).Brush.isValid());
    // Incidents: completed ones silver and struck out, open ones green, the highlighted cell aqua on
    // a cell it reads on (the grid's own selection colour where the rule gives none).
    const QVariantMap done{{"COMPLETED", 1}}, open{{"COMPLETED", 0}};
    EXPECT_TRUE(IncidentsCellColors([&done](const QString &f) { return done.value(f); }, false).StrikeOut);
    EXPECT_EQ(IncidentsCellColors([&open](const QString &f) { return open.value(f); }, false).Font, green);
    // A completed row is used on purpose: the highlight must win over the row's own colouring.
    const TRecCellColors highlighted =
        IncidentsCellColors([&done](const QString &f) { return done.value(f); }, true);
    EXPECT_EQ(highlighted.Font, aqua);
    const QColor under =
        highlighted.Brush.isValid() ? highlighted.Brush : QApplication::palette().color(QPalette::Highlight);
    EXPECT_GE(ui::contrastRatio(highlighted.Font, under), ui::kReadableContrast);
}

TEST(RecordViewRights, WhatMayBeChangedInEachMode) {
    // Each case lists the three modes, then the five rights, then the eight expected answers. View
    // only turns everything off even with full rights. A released booking that may be edited opens
    // jurisdiction, group, label, classification and release details, but not identity, the
    // release button or the mandatory checks.
    struct Case {
        const char *name;
        bool view, released, isNew;
        const char *program, *editReleased, *classification, *makePublic, *release;
        bool juris, identity, group, publicLabel, classi, releaseInfo, releaseButton, checks;
    } cases[] = {
        {"current, full", false, false, false, "FA", "XX", "FA", "FA", "FA", 1, 1, 1, 1, 1, 1, 1, 1},
        {"current, limited classification", false, false, false, "FA", "XX", "LA", "XX", "XX", 1, 1, 1, 0, 0,
         0, 0, 0},
        {"view only", true, false, false, "FA", "FA", "FA", "FA", "FA", 0, 0, 0, 0, 0, 0, 0, 0},
        {"released, may edit released", false, true, false, "FA", "FA", "FA", "FA", "FA", 1, 0, 1, 1, 1, 1, 0,
         0},
        {"released, may not", false, true, false, "FA", "XX", "FA", "FA", "FA", 0, 0, 0, 0, 0, 0, 0, 0},
        {"new booking", false, false, true, "FA", "XX", "FA", "FA", "FA", 1, 1, 1, 1, 1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        TRecordEditRules r;
        // The three modes are filled by position and are all plain bools, so a change in their
        // declared order would still compile and silently mix up the cases.
        r.Modes = {c.view, c.released, c.isNew};
        r.Program = QLatin1String(c.program);
        r.EditReleased = QLatin1String(c.editReleased);
        r.Classification = QLatin1String(c.classification);
        r.MakePublic = QLatin1String(c.makePublic);
        r.ReleaseRight = QLatin1String(c.release);
        EXPECT_EQ(r.JurisdictionEditable(), c.juris) << c.name;
        EXPECT_EQ(r.IdentityEditable(), c.identity) << c.name;
        EXPECT_EQ(r.BookingGroupEnabled(false), c.group) << c.name;
        EXPECT_EQ(r.PublicRecordEnabled(false), c.publicLabel) << c.name;
        EXPECT_EQ(r.ClassificationEditable(), c.classi) << c.name;
        EXPECT_EQ(r.ReleaseInfoEditable(), c.releaseInfo) << c.name;
        EXPECT_EQ(r.ReleaseButtonEnabled(), c.releaseButton) << c.name;
        EXPECT_EQ(r.MandatoryChecksApply(), c.checks) << c.name;
    }
    // While the person is still to be added, the booking group and the public label wait.
    TRecordEditRules fresh;
    // With these rights the new booking case in the table expects both answers to be true when the
    // argument is false. Here only the argument differs in effect: true holds both back, whatever
    // the rights allow.
    fresh.Modes.NewBooking = true;
    fresh.Program = QStringLiteral("FA");
    fresh.MakePublic = QStringLiteral("FA");
    EXPECT_FALSE(fresh.BookingGroupEnabled(true));
    EXPECT_FALSE(fresh.PublicRecordEnabled(true));
}
