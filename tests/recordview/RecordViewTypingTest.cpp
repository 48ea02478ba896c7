// Typing into the record view after Save So Far, when the booking row goes back into edit and is
// read again: the officer's selection and cursor act on what was shown; a row changed at another
// workstation meanwhile is shown and the keystroke is not applied to it; read-only boxes look
// read-only and take no keystroke.
#include "RecordViewFixture.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/ui/FieldBinders.h"
#include "recordview/fraTvxInmRecView.h"
#include "support/ChildWorkstation.h"
#include "support/InjectedFailure.h"
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <iostream>

using namespace rvtest;

namespace {

const QString kChangedElsewhere = QString::fromLatin1(ui::kChangedElsewhereText);

class RecordViewTypingTest : public RecordViewFixture {
protected:
    // Another workstation saves B1 with the columns given as "COLUMN=value;..." (fixed names).
    void changeAtAnotherWorkstation(const QString &assignments) {
        tvxtest::ChildWorkstation other(
            QStringLiteral("RecordViewTypingChild.DISABLED_SavesTheBooking"),
            {{QStringLiteral("TVX_RV_CHILD_CS"), site->connectionString(QStringLiteral("JAIL"))},
             {QStringLiteral("TVX_RV_CHILD_SET"), assignments},
             {QStringLiteral("USER"), QStringLiteral("OTHERUSER")}});
        ASSERT_TRUE(other.finished()) << other.output().toStdString();
        ASSERT_TRUE(other.output().contains(QLatin1String("SAVED"))) << other.output().toStdString();
    }
};

void saveSoFar(ui::ModalWindow &w) {
    w.click("btnSaveSoFar");
    ASSERT_FALSE(dtmTarvex->tblTarvex->isEditing());
}

// Every box of the window that takes typing into a field: bound, enabled, not read-only.
QList<QLineEdit *> typedBoxes(QWidget *window) {
    QList<QLineEdit *> out;
    for (QLineEdit *e : window->findChildren<QLineEdit *>())
        if (e->findChild<ui::FieldBinder *>(QString(), Qt::FindDirectChildrenOnly) && e->isEnabled() &&
            !e->isReadOnly())
            out << e;
    return out;
}

} // namespace

// Run only as the child of the tests below: another workstation saving booking B1.
TEST(RecordViewTypingChild, DISABLED_SavesTheBooking) {
    ChildEditsB1 b1;
    ASSERT_TRUE(b1.q.isEditing());
    for (const QString &pair : qEnvironmentVariable("TVX_RV_CHILD_SET").split(QLatin1Char(';'))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        ASSERT_EQ(kv.size(), 2);
        b1.q.fieldByName(kv[0])->setValue(kv[1]);
    }
    b1.q.post();
    std::cout << "SAVED" << std::endl;
}

// Ctrl+A and typing replaces the value shown, and a cursor put at the start inserts there, in
// every box of the window that takes typing, when the keystroke is the first after Save So Far.
TEST_P(RecordViewTypingTest, TheFirstKeystrokeAfterSaveSoFarActsOnTheSelection) {
    jail->execute(
        QStringLiteral("UPDATE TARVEX SET RELIGION = 'CATHOLIC', MARITALSTATUS = 'SINGLE', SID = 'S100', "
                       "INSNUMBER = 'I200', DOCNumber = 'D300' WHERE BOOKNO = 'B1'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    QStringList tried;
    viewSelected([&](ui::ModalWindow &w) {
        for (QLineEdit *e : typedBoxes(w.widget())) {
            SCOPED_TRACE(e->objectName().toStdString());
            tried << e->objectName();
            ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
            const QString before = e->text();
            e->setFocus();
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, QStringLiteral("12"));
            EXPECT_EQ(e->text(), "12") << "was " << before.toStdString();
            ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
            QTest::keyClick(e, Qt::Key_Home);
            QTest::keyClicks(e, QStringLiteral("3"));
            EXPECT_EQ(e->text(), "312");
        }
        ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
        w.click("btnCloseCancel");
    });
    boxes.verify();
    for (const char *name : {"edtReligion", "edtMaritalStatus", "edtSID", "edtINSNumber", "edtDOCNumber"})
        EXPECT_TRUE(tried.contains(QLatin1String(name))) << name;
    EXPECT_EQ(bookingValue("B1", "RELIGION").toString().trimmed(), "312");
    EXPECT_EQ(bookingValue("B1", "DOCNumber").toString().trimmed(), "312");
}

// Text pasted with a line break (as copied from a letter or a spreadsheet) becomes one line, each
// break a blank, in the box at once and in the row saved.
TEST_P(RecordViewTypingTest, PastedLineBreaksBecomeBlanks) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    struct Row {
        const char *pasted, *kept;
    };
    const Row rows[] = {
        {"A\nB", "A B"},
        {"A\r\nB", "A B"},
        {"ROMAN\tCATHOLIC\n", "ROMAN CATHOLIC"},
        {"LINE\u2028NEXT", "LINE NEXT"},
    };
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        QLineEdit *box = recordView(w)->fraTvxInmRecView1->edtReligion;
        for (const Row &row : rows) {
            SCOPED_TRACE(QString::fromUtf8(row.pasted).toStdString());
            QGuiApplication::clipboard()->setText(QString::fromUtf8(row.pasted));
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_FALSE(box->text().contains(QLatin1Char('\n'))) << "the box holds one line";
            ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
            EXPECT_EQ(bookingValue("B1", "RELIGION").toString(), QLatin1String(row.kept));
            EXPECT_EQ(box->text(), QLatin1String(row.kept));
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// A value typed with blanks after it: the row keeps it as the box shows it after Save So Far, the
// blanks inside kept.
TEST_P(RecordViewTypingTest, TrailingBlanksAreNotStored) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    struct Row {
        const char *box, *column, *typed, *kept;
    };
    const Row rows[] = {
        {"edtReligion", "RELIGION", "SMITH ", "SMITH"},
        {"edtMaritalStatus", "MARITALSTATUS", "NEVER  MARRIED  ", "NEVER  MARRIED"},
        {"memKeepFromComments", "KPFROMCOMMENTS", "APART FROM  B2  ", "APART FROM  B2"},
    };
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.box);
            w.setText(QLatin1String(row.box), QLatin1String(row.typed));
            ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
            EXPECT_EQ(bookingValue("B1", row.column).toString(), QLatin1String(row.kept));
            EXPECT_EQ(w.text(QLatin1String(row.box)), QLatin1String(row.kept));
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// A save that fails says why and keeps what was typed: Save And Exit leaves the window open, and no
// log row stands for a save that did not happen; once the save goes through, both do their part.
TEST_P(RecordViewTypingTest, AFailedSaveKeepsTheWindowAndWhatWasTyped) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        {
            tvxtest::InjectedFailure failing(*jail, QStringLiteral("TARVEX"), QStringLiteral("UPDATE"));
            w.setText("edtReligion", "BAPTIST");
            boxes.expectContaining("injected failure");
            w.click("btnSaveSoFar");
            boxes.expectContaining("injected failure");
            w.click("btnSaveAndExit");
            boxes.verify();
            EXPECT_TRUE(w.widget()->isVisible());
            EXPECT_EQ(w.text("edtReligion"), "BAPTIST");
            EXPECT_EQ(auditRows(QStringLiteral("Save So Far")), 0);
            EXPECT_EQ(auditRows(QStringLiteral("Save and Exit")), 0);
        }
        w.click("btnSaveAndExit");
        EXPECT_FALSE(w.widget()->isVisible());
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "RELIGION").toString(), "BAPTIST");
    EXPECT_EQ(auditRows(QStringLiteral("Save and Exit")), 1);
}

// Another workstation saved the booking since this one's Save So Far: the first keystroke shows
// what is stored, says so, and is not applied; a selection in a box that did not change stays.
TEST_P(RecordViewTypingTest, ARowChangedAtAnotherWorkstationIsShownBeforeTheKeystrokeLands) {
    jail->execute(QStringLiteral("UPDATE TARVEX SET LOWOBSERVATION = 1, HIGHOBSERVATION = 0, "
                                 "CLOSEOBSERVATION = 0 WHERE BOOKNO = 'B1'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfraTvxInmRecView *f = recordView(w)->fraTvxInmRecView1;
        w.setText("edtReligion", QStringLiteral("CATHOLIC"));
        ASSERT_NO_FATAL_FAILURE(saveSoFar(w));

        // The box typed into was changed there.
        ASSERT_NO_FATAL_FAILURE(
            changeAtAnotherWorkstation(QStringLiteral("RELIGION=METHODIST;SID=S-77;MARITALSTATUS=WIDOWED")));
        EXPECT_EQ(f->edtReligion->text(), "CATHOLIC") << "nothing read yet";
        boxes.expect(ui::BoxIcon::Information, kChangedElsewhere);
        f->edtReligion->setFocus();
        QTest::keyClick(f->edtReligion, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->edtReligion, 'B');
        EXPECT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(f->edtReligion->text(), "METHODIST");
        EXPECT_EQ(f->edtSID->text(), "S-77");
        EXPECT_EQ(f->edtMaritalStatus->text(), "WIDOWED");
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing()) << "the keystroke changed nothing";
        EXPECT_TRUE(dtmTarvex->tblTarvex->FLockTableName.isEmpty());
        // Typed again over what is shown now.
        QTest::keyClick(f->edtReligion, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->edtReligion, QStringLiteral("BAPTIST"));
        EXPECT_EQ(f->edtReligion->text(), "BAPTIST");
        ASSERT_NO_FATAL_FAILURE(saveSoFar(w));

        // Another box was changed there: the selection made here is kept for the next keystroke.
        ASSERT_NO_FATAL_FAILURE(changeAtAnotherWorkstation(QStringLiteral("SID=S-88")));
        boxes.expect(ui::BoxIcon::Information, kChangedElsewhere);
        QTest::keyClick(f->edtReligion, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f->edtReligion, 'L');
        EXPECT_EQ(f->edtSID->text(), "S-88");
        EXPECT_EQ(f->edtReligion->text(), "BAPTIST");
        EXPECT_EQ(f->edtReligion->selectedText(), "BAPTIST");
        QTest::keyClicks(f->edtReligion, QStringLiteral("LUTHERAN"));
        EXPECT_EQ(f->edtReligion->text(), "LUTHERAN");
        ASSERT_NO_FATAL_FAILURE(saveSoFar(w));

        // A check box clicked over a row changed there: shown as stored, the click taken by
        // neither the box nor its group (Maximum would clear Minimum).
        TfrmTvxInmRecView *rv = recordView(w);
        rv->NavigateTabs(tabClassification);
        ASSERT_TRUE(f->chkMinimum->isChecked());
        ASSERT_NO_FATAL_FAILURE(changeAtAnotherWorkstation(QStringLiteral("SID=S-99")));
        boxes.expect(ui::BoxIcon::Information, kChangedElsewhere);
        QTest::mouseClick(f->chkMaximum, Qt::LeftButton);
        EXPECT_FALSE(f->chkMaximum->isChecked());
        EXPECT_TRUE(f->chkMinimum->isChecked());
        EXPECT_EQ(f->edtSID->text(), "S-99");
        EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing());
        // Clicked again over what is shown now.
        QTest::mouseClick(f->chkMaximum, Qt::LeftButton);
        EXPECT_TRUE(f->chkMaximum->isChecked());
        EXPECT_FALSE(f->chkMinimum->isChecked());
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "RELIGION").toString().trimmed(), "LUTHERAN");
    EXPECT_EQ(bookingValue("B1", "LOWOBSERVATION").toInt(), 1) << "closed without saving the click";
    EXPECT_EQ(bookingValue("B1", "SID").toString().trimmed(), "S-99");
    EXPECT_EQ(bookingValue("B1", "MARITALSTATUS").toString().trimmed(), "WIDOWED");
}

// Read-only boxes are drawn read-only, and a keystroke in one neither puts the booking into edit
// (no lock, Save greyed) nor changes its value.
TEST_P(RecordViewTypingTest, ReadOnlyBoxesLookReadOnlyAndTakeNoKeystroke) {
    jail->execute(QStringLiteral(
        "UPDATE TARVEX SET DRIVERLICENSENO = 'DL1', FBI_ID = 'F1', OBTS = 'O1', OCA_ID = 'C1', "
        "PRINTS = 'P1', HENRY = 'H1', InmatePhonePinNumber = '1234', RELIGION = 'CATHOLIC' "
        "WHERE BOOKNO = 'B1'"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        EXPECT_FALSE(looksReadOnly(f->edtReligion)) << "an editable box keeps its look";
        const QList<QWidget *> shownOnly = readOnlyBoxes(rv);
        for (QWidget *e : shownOnly)
            EXPECT_TRUE(looksReadOnly(e)) << e->objectName().toStdString();
        EXPECT_GT(shownOnly.size(), 20);
        ASSERT_NO_FATAL_FAILURE(saveSoFar(w));
        for (QLineEdit *e : {f->edtDriverLicense, f->edtFBIID, f->edtOtherID, f->edtOCAID, f->edtPrints,
                             f->edtHenry, f->edtPhonePin}) {
            SCOPED_TRACE(e->objectName().toStdString());
            const QString before = e->text();
            EXPECT_FALSE(before.isEmpty());
            e->setFocus();
            QTest::keyClick(e, Qt::Key_X);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClick(e, Qt::Key_Backspace);
            EXPECT_EQ(e->text(), before);
            EXPECT_FALSE(dtmTarvex->tblTarvex->isEditing());
            EXPECT_TRUE(dtmTarvex->tblTarvex->FLockTableName.isEmpty());
            rv->UpdateActions();
            EXPECT_FALSE(rv->actSaveInmateSoFar->isEnabled());
            EXPECT_FALSE(rv->actSaveAndExit->isEnabled());
        }
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(bookingValue("B1", "HENRY").toString().trimmed(), "H1");
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordViewTypingTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
