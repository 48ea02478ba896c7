// Victims of the booking's cases, on each backend: a juvenile victim masked in the rows a user
// without the juvenile right is given, the all-victims window's edit with its audit row, and the
// case editor's victim list with its rights, deletion and the relationship that must be chosen.
#include "RecordViewFixture.h"
#include "details/fraCaseVictims.h"
#include "details/frmTvxVictimsList.h"
#include "foundation/config/dtmJAILCFG.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace rvtest;

// Holds a second connection beside the fixture's jail one, because a victim's data lies in two
// databases: name, number, sex and date of birth in the name index, and the tie to the booking's
// case in TVXVICTIM. VICKORVID of the one matches MNINO of the other.
class VictimsTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        // Opened after the base's SetUp, which provides the site.
        mni = site->open(QStringLiteral("MNI"));
        const QDate today = QDate::currentDate();
        // KIDD is ten, OLDE an adult; both victims of B1's case.
        struct P {
            const char *no, *last, *first, *ssn, *sex;
            QDate dob;
        };
        // The child's date of birth is counted back from today, so KIDD stays ten whenever the
        // test runs, while a fixed date is enough for the adult.
        for (const P &p : {P{"MJUV", "KIDD", "KAY", "123-45-6789", "F", today.addYears(-10)},
                           P{"MADU", "OLDE", "AL", "987-65-4321", "M", QDate(1970, 3, 4)}}) {
            // The person's number goes into both MNINO and KORVID. The row keys are built from it
            // with a letter in front, so MJUV has UMJUV here and VMJUV in the victims' table.
            mni->execute(
                QStringLiteral("INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, SSN, SEX, DOB, UNIQUEKEY) "
                               "VALUES (:N, :N, :L, :F, :S, :X, :D, :K)"),
                {{QStringLiteral("N"), QLatin1String(p.no)},
                 {QStringLiteral("L"), QLatin1String(p.last)},
                 {QStringLiteral("F"), QLatin1String(p.first)},
                 {QStringLiteral("S"), QLatin1String(p.ssn)},
                 {QStringLiteral("X"), QLatin1String(p.sex)},
                 {QStringLiteral("D"), QDateTime(p.dob, QTime(0, 0))},
                 {QStringLiteral("K"), QStringLiteral("U") + QLatin1String(p.no)}});
            // Both victims get the same relationship, message and notice flag, so a difference in
            // how these are shown comes from the person and not from the row.
            jail->execute(
                QStringLiteral("INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, RELATIONSHIP, "
                               "MESSAGE, NOTIFYOFREL, UNIQUEKEY) VALUES ('B1', 'MB1', 'CASE0001', :N, "
                               "'CHILD', 'CALL THE SCHOOL', 1, :K)"),
                {{QStringLiteral("N"), QLatin1String(p.no)},
                 {QStringLiteral("K"), QStringLiteral("V") + QLatin1String(p.no)}});
        }
        // The order matters to the test that picks a relationship by its row: SPOUSE is expected
        // second in the list, after CHILD.
        for (const char *r : {"CHILD", "SPOUSE"})
            jail->execute(
                QStringLiteral("INSERT INTO CfgRelationship (Relationship, UNIQUEKEY) VALUES (:R, :K)"),
                {{QStringLiteral("R"), QLatin1String(r)}, {QStringLiteral("K"), NewUniqueKey()}});
    }
    // The connection is closed before the base takes its own things down. As a member it would
    // otherwise stay open until the test object is destroyed, which is later than TearDown.
    void TearDown() override {
        mni.reset();
        RecordViewFixture::TearDown();
    }
    // Every value of the victim's row in the list, as text.
    static QStringList rowValues(const char *person) {
        // Walks the rows by index and so leaves the cursor where it was. The number is trimmed
        // before comparing, as a stored text may be padded with blanks. A person without a row
        // gives an empty list, in which no text is found, so a check for absent text should first
        // make sure that the row is there.
        db::DataSet *d = dtmTarvex->qryVictims;
        const int col = d->fieldByName(QStringLiteral("VICKORVID"))->index();
        for (int r = 0; r < d->recordCount(); ++r)
            if (d->valueAt(r, col).toString().trimmed() == QLatin1String(person)) {
                QStringList out;
                for (int f = 0; f < d->fieldCount(); ++f)
                    out << d->valueAt(r, f).toString();
                return out;
            }
        return {};
    }
    static QString victimValue(const char *person, const char *field) {
        db::DataSet *d = dtmTarvex->qryVictims;
        if (!d->locate(QStringLiteral("VICKORVID"), QLatin1String(person))) return QStringLiteral("<none>");
        return d->fieldByName(QLatin1String(field))->asString();
    }

    // The case editor's victim list of B1's case, editable, on `host`.
    static TfraCaseVictims *caseVictims(QDialog &host) {
        // The data module's state is set before the frame is made: the booking and person, with
        // viewing and release both off so that the list can be edited. The frame belongs to the
        // dialog passed in and must not be used after that dialog is gone.
        TdtmTarvex *t = dtmTarvex;
        t->xsTvxNO = QStringLiteral("B1");
        t->xsTvxMNINO = QStringLiteral("MB1");
        t->xbViewMode = false;
        t->xbIsRelease = false;
        auto *frame = new TfraCaseVictims(&host);
        frame->OpenForCase(QStringLiteral("B1"), QStringLiteral("CASE0001"));
        return frame;
    }

    std::unique_ptr<db::Connection> mni;
};

// Looks at the juvenile in three places, the data set, the grid and an attempt to edit, and then
// gives the right back to see the real values return.
TEST_P(VictimsTest, AJuvenileVictimReachesAUserWithoutTheJuvenileRightOnlyMasked) {
    setRight("ALL_APPS", "VIEWJUV", "XX");
    // The limited level is still enough to view a victim, as the enabled button on the adult shows
    // further down. The refusal on the juvenile therefore comes from the juvenile right.
    setRight("TARVEX", "VIEW_VICTIM", "LA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabAllVictims);
        // The juvenile's row is still listed. This also makes sure that the search for forbidden
        // texts below does not run on an empty result.
        ASSERT_EQ(dtmTarvex->qryVictims->recordCount(), 2);
        const QString juvenile = rowValues("MJUV").join(QLatin1Char('|'));
        for (const char *secret : {"KIDD", "KAY", "123-45-6789"})
            EXPECT_FALSE(juvenile.contains(QLatin1String(secret)))
                << secret << " in " << juvenile.toStdString();
        // The last name takes the label, while sex and date of birth go blank.
        EXPECT_EQ(victimValue("MJUV", "VICLNAME"), "[JUVENILE]");
        EXPECT_EQ(victimValue("MJUV", "SEX"), "");
        EXPECT_EQ(victimValue("MJUV", "DOB"), "");
        // The adult's values come through whole under the same rights, so the masking goes by
        // person.
        EXPECT_EQ(victimValue("MADU", "VICLNAME"), "OLDE");
        EXPECT_EQ(victimValue("MADU", "SSN"), "987-65-4321");

        // The grid masks the victim's own details too; its view is refused, an adult's is not.
        ASSERT_TRUE(dtmTarvex->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MJUV")));
        // The cursor was left on the adult by the checks above, so the juvenile was located again
        // first. recNo then gives the row in the grid's model, and columns are found by field
        // name.
        const ui::DataSetModel *m = f->fraVictims->Model();
        const int row = dtmTarvex->qryVictims->recNo();
        EXPECT_EQ(m->index(row, m->columnOf(QStringLiteral("VICLNAME"))).data().toString(), "[JUVENILE]");
        EXPECT_EQ(m->index(row, m->columnOf(QStringLiteral("RELATIONSHIP"))).data().toString(), "[JUVENILE]");
        // The view button follows the current row, so its state is worked out again after each
        // locate.
        rv->UpdateActions();
        EXPECT_FALSE(f->btnViewVictim->isEnabled());
        ASSERT_TRUE(dtmTarvex->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MADU")));
        rv->UpdateActions();
        EXPECT_TRUE(f->btnViewVictim->isEnabled());
        // A masked row is never put into edit, so its masks cannot be written back.
        ASSERT_TRUE(dtmTarvex->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MJUV")));
        // The refusal may come as an exception or as a call that does nothing. Either will do,
        // since what counts is that the data set is not in edit afterwards.
        try {
            dtmTarvex->qryVictims->edit();
        } catch (const std::exception &) {
        }
        EXPECT_FALSE(dtmTarvex->qryVictims->isEditing());

        // With the right the juvenile is shown as any victim.
        setRight("ALL_APPS", "VIEWJUV", "FA");
        // The right was changed while the window is open. Leaving the tab and coming back loads
        // the victims again under the new right.
        rv->NavigateTabs(tabInfo);
        rv->NavigateTabs(tabAllVictims);
        EXPECT_EQ(victimValue("MJUV", "VICLNAME"), "KIDD");
        // The row still says that the person is a juvenile; only the masking has gone.
        EXPECT_EQ(victimValue("MJUV", "IsJuvenile"), "1");
        w.click("btnCloseCancel");
    });
}

// A victim of a case sealed from the officer is left out of the booking's victims; with the sealed
// right the victim is listed.
TEST_P(VictimsTest, AVictimOfASealedCaseReachesOnlyAUserWithTheSealedRight) {
    // A sealed case with a victim of its own, added to the two that the fixture gives B1. The
    // later check reads MESSAGE, which is in the victim's own row, so this person needs no entry
    // in the name index.
    jail->execute(
        QStringLiteral("INSERT INTO TVXCASE (BOOKNO, CASENO, CASEINT, KORVID, SEAL, UNIQUEKEY) VALUES "
                       "('B1', 'CASE0009', 9, 'MB1', 1, 'C9')"));
    jail->execute(
        QStringLiteral("INSERT INTO TVXVICTIM (BOOKNO, KORVID, CASENO, VICKORVID, RELATIONSHIP, MESSAGE, "
                       "UNIQUEKEY) VALUES ('B1', 'MB1', 'CASE0009', 'MSEC', 'SPOUSE', 'SEALED', 'VMSEC')"));
    setRight("TARVEX", "VIEW_SEALED", "XX");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        // Both levels are tried in the same open window. Going to another tab and back makes the
        // list load again under the right just set.
        for (const char *right : {"XX", "FA"}) {
            SCOPED_TRACE(right);
            const bool sees = QLatin1String(right) == QLatin1String("FA");
            setRight("TARVEX", "VIEW_SEALED", right);
            rv->NavigateTabs(tabInfo);
            rv->NavigateTabs(tabAllVictims);
            // Two seeded victims without the sealed right, and 2 + 1 = 3 with it.
            EXPECT_EQ(dtmTarvex->qryVictims->recordCount(), sees ? 3 : 2);
            EXPECT_EQ(victimValue("MSEC", "MESSAGE"), sees ? "SEALED" : "<none>");
        }
        w.click("btnCloseCancel");
    });
}

// Follows one edit from the victims' tab through the modal window to the stored row and the audit
// row.
TEST_P(VictimsTest, TheAllVictimsWindowEditsTheVictimAndAuditsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        rv->NavigateTabs(tabAllVictims);
        ASSERT_TRUE(dtmTarvex->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MADU")));
        // The view button is worked out for the adult's row, so that the click below finds it
        // enabled.
        rv->UpdateActions();
        // The script is queued before the click, since the window is handled within that click.
        ui::ModalDriver victims;
        victims.then("frmTvxVictimsList", [](ui::ModalWindow &v) {
            // The cast gives access to the window's own controls; it yields null if the window is
            // of another class.
            auto *list = qobject_cast<TfrmTvxVictimsList *>(v.widget());
            EXPECT_EQ(list->edtLastName->text(), "OLDE");
            // The message is read-only until Edit is clicked, so the new text is entered after
            // that.
            EXPECT_TRUE(list->memMessage->isReadOnly());
            v.click("btnEdit");
            EXPECT_FALSE(list->memMessage->isReadOnly());
            list->memMessage->setPlainText(QStringLiteral("WRITE TO THE SHELTER"));
            list->cboRelationship->setCurrentText(QStringLiteral("SPOUSE"));
            // Closing is the only step after the edits, without a separate save, so the values
            // checked below were stored by it.
            v.click("btnClose");
        });
        QTest::mouseClick(f->btnViewVictim, Qt::LeftButton);
        victims.verify();
        w.click("btnCloseCancel");
    });
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT MESSAGE FROM TVXVICTIM WHERE VICKORVID = 'MADU'")).toString(),
        "WRITE TO THE SHELTER");
    // Trimmed, so that blanks padding the column do not fail the comparison.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT RELATIONSHIP FROM TVXVICTIM WHERE VICKORVID = 'MADU'"))
                  .toString()
                  .trimmed(),
              "SPOUSE");
    EXPECT_EQ(auditRows(QStringLiteral("Edit Victim Record"), etUpdate), 1);
    // KEY2 of this audit row names the victim and not the inmate.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT KEY2 FROM JailTransLog WHERE NOTE2 = 'Edit Victim Record'"))
                  .toString(),
              "MADU");
}

// Works on the frame alone, in a dialog that is not shown: first the buttons under five sets of
// rights, then the two questions before a delete, then the choice of a relationship for a new
// victim.
TEST_P(VictimsTest, TheCaseVictimListFollowsItsRightsAndDeletesAfterTwoYes) {
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmTarvex *t = dtmTarvex;
    QDialog host;
    TfraCaseVictims *frame = caseVictims(host);
    ASSERT_EQ(t->qryVictims->recordCount(), 2);
    // The cursor has to be on the adult, because the delete acts on the current row and its
    // question names OLDE.
    ASSERT_TRUE(t->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MADU")));

    // Filled by position in the table below: the four access levels, whether the panel is enabled,
    // and the three expected button states.
    struct Rule {
        const char *name, *add, *del, *viewVictim, *juvenile;
        bool panel, canAdd, canDelete, canView;
    };
    // Viewing does not need the panel: "not editing" turns off adding and deleting and leaves the
    // view button on. Deleting asks for the full juvenile right as well as the delete right, even
    // though the current victim is an adult. "no add right" also takes the view right away, so it
    // covers two buttons at once.
    const Rule rules[] = {
        {"all rights, editing", "FA", "FA", "FA", "FA", true, true, true, true},
        {"not editing", "FA", "FA", "FA", "FA", false, false, false, true},
        {"juvenile right limited", "FA", "FA", "FA", "LA", true, true, false, true},
        {"no add right", "LA", "FA", "XX", "FA", true, false, true, false},
        {"no delete right", "FA", "LA", "FA", "FA", true, true, false, true},
    };
    for (const Rule &r : rules) {
        SCOPED_TRACE(r.name);
        // The levels are written straight into the data module, and SetPanelEnabled works out the
        // buttons from them. It has to be called after each change.
        t->xsAddVictimAccessLevel = QLatin1String(r.add);
        t->xsDeleteVictimAccessLevel = QLatin1String(r.del);
        t->xsViewVictimAccessLevel = QLatin1String(r.viewVictim);
        t->xsTvxViewJuvenileInfoAccessLevel = QLatin1String(r.juvenile);
        frame->SetPanelEnabled(r.panel);
        EXPECT_EQ(frame->btnAddVictim->isEnabled(), r.canAdd);
        EXPECT_EQ(frame->btnDeleteVictim->isEnabled(), r.canDelete);
        EXPECT_EQ(frame->btnViewFromMNI->isEnabled(), r.canView);
        // The message box follows the add right and the panel, the same as the Add button, so one
        // expected value serves both.
        EXPECT_EQ(frame->memMessage->isReadOnly(), !r.canAdd);
    }

    // The last rule left the delete level limited, so the levels are put back to full before the
    // delete is tried.
    t->xsAddVictimAccessLevel = t->xsDeleteVictimAccessLevel = t->xsTvxViewJuvenileInfoAccessLevel =
        QStringLiteral("FA");
    frame->SetPanelEnabled(true);
    const QString question = QStringLiteral("Delete victim: OLDE, AL  from the list?");
    {
        ui::ScriptedResponder boxes;
        // Two boxes in this order: the first names the victim, the second asks once more. Yes
        // followed by No must leave the row in place.
        boxes.expect(question, ui::Yes).expect(QStringLiteral("Are you sure?"), ui::No);
        frame->btnDeleteVictim->click();
        boxes.verify();
    }
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXVICTIM WHERE VICKORVID = 'MADU'")).toInt(),
              1);
    {
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::Yes).expect(QStringLiteral("Are you sure?"), ui::Yes);
        frame->btnDeleteVictim->click();
        boxes.verify();
    }
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXVICTIM WHERE VICKORVID = 'MADU'")).toInt(),
              0);

    // A new victim needs a relationship: a closed list comes back until one is chosen.
    t->xsTvxCASENO = QStringLiteral("CASE0001");
    // Two windows of the same name are queued. The first is closed without a choice and the second
    // gets one. If the list did not come back, the second step would stay unused and verify would
    // fail.
    ui::ModalDriver pick;
    pick.then("lkpdlgRelationship", [](ui::ModalWindow &w) { w.reject(); });
    pick.then("lkpdlgRelationship", [](ui::ModalWindow &w) {
        auto *grid = w.find<QTableView>("grdLookup");
        // Rows count from 0, so row 1 is the second relationship, SPOUSE, as the stored value
        // confirms below.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        w.click("btnOK");
    });
    ASSERT_TRUE(t->AppendVictimFromMNI(QStringLiteral("MNEW")));
    pick.verify();
    const QList<QVariantList> added = jail->rows(
        QStringLiteral("SELECT RELATIONSHIP, CASENO, KORVID, VIC_UPDATE, NOTIFYOFREL FROM TVXVICTIM "
                       "WHERE VICKORVID = 'MNEW'"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toString().trimmed(), "SPOUSE");
    EXPECT_EQ(added[0][1].toString(), "CASE0001");
    EXPECT_EQ(added[0][2].toString(), "MB1");
    // The caller passed neither of these: a new victim is stored with VIC_UPDATE 1 and without the
    // notice flag.
    EXPECT_EQ(added[0][3].toInt(), 1);
    EXPECT_EQ(added[0][4].toInt(), 0);
}

// The case victim's PIN code, typed as an officer types it: a letter and a tenth digit are refused
// with a word under the box, the digits are kept.
TEST_P(VictimsTest, ThePinCodeTakesDigitsAndRefusesTheRestWithAWord) {
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmTarvex *t = dtmTarvex;
    // The add right and the juvenile right are enough for the PIN box; SetPanelEnabled applies
    // them further down.
    t->xsAddVictimAccessLevel = t->xsTvxViewJuvenileInfoAccessLevel = QStringLiteral("FA");
    QDialog host;
    TfraCaseVictims *frame = caseVictims(host);
    ASSERT_TRUE(t->qryVictims->locate(QStringLiteral("VICKORVID"), QStringLiteral("MADU")));
    frame->SetPanelEnabled(true);
    host.resize(1000, 600);
    // The dialog is shown because a label counts as visible only when its window is, and the check
    // of the word relies on that.
    host.show();
    QLineEdit *pin = frame->edtPinCode;
    ASSERT_TRUE(pin->isEnabled());
    // Looks the label up on each call, so it works before the label exists. A missing or hidden
    // label gives an empty text.
    auto word = [&host] {
        auto *l = host.findChild<QLabel *>(QStringLiteral("lblRefusedKey"));
        return l && l->isVisible() ? l->text() : QString();
    };
    struct Step {
        const char *typed, *shown, *word;
    };
    pin->setFocus();
    // The box is not cleared between the steps. After "12a" it holds 12; of "345678901" the digits
    // 3 to 9 fill it to nine characters, then 0 and 1 are both refused. The word names the later
    // one, so '1' is expected and not '0'.
    for (const Step &s : {Step{"12a", "12", "'a' was not taken: the PIN code takes digits."},
                          Step{"345678901", "123456789", "'1' was not taken: the box holds 9 characters."}}) {
        QTest::keyClicks(pin, QLatin1String(s.typed));
        EXPECT_EQ(pin->text(), QLatin1String(s.shown));
        EXPECT_EQ(word(), QLatin1String(s.word));
    }
    // The typed digits reach the table with this post. A number of nine digits fits an int, so
    // toInt can compare it exactly.
    t->qryVictims->post();
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT VICTIMPINCODE FROM TVXVICTIM WHERE VICKORVID = 'MADU'")).toInt(),
              123456789);
}

// Runs each test above once for each backend, under the backend's name.
INSTANTIATE_TEST_SUITE_P(Backends, VictimsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
