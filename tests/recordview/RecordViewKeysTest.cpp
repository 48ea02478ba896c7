// The record view worked by keys alone: it opens with the focus in its first box, Tab and Shift+Tab
// go on from every box of the Info tab in reading order (read-only ones too), and tabbing round the
// window after Save So Far changes nothing: no edit, no lock, Save So Far stays greyed.
#include "RecordViewFixture.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/RecordLocks.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace rvtest;

namespace {

class RecordViewKeysTest : public RecordViewFixture {
protected:
    // The columns the Info tab and the Housing page show, as stored.
    QVariantList storedB1() {
        return jail
            ->rows(QStringLiteral(
                "SELECT BOOKBY, IMAGE_TYPE, RELIGION, MARITALSTATUS, SID, INSNUMBER, DOCNumber, "
                "ADULT, JUVENILE, INS, DOC, FEDERAL, CLASSCODE, LASTRECLASSDATE, "
                "SPECIALSEGREGATION, GENERALPOPULATION, HIGHOBSERVATION FROM TARVEX WHERE BOOKNO = "
                "'B1'"))
            .value(0);
    }
};

// A key as the officer presses it: to the window, which hands it to the box with the focus.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

QString nameOf(const QWidget *w) {
    return w ? w->objectName() : QStringLiteral("(nothing)");
}

// The Info tab's boxes and buttons as it reads: the left column down (booking information, then
// the person type row by row), then the identifiers; only those that can take the focus.
QStringList infoInReadingOrder(TfraTvxInmRecView *f) {
    const QList<QWidget *> all = {f->dlkpBookedBy,
                                  f->dlkpSearchBy,
                                  f->dlkpPhotoBy,
                                  f->dlkpPrintsBy,
                                  f->cbMugType,
                                  f->edtFacility,
                                  f->edtReligion,
                                  f->edtJurisdiction,
                                  f->btnJurisdiction,
                                  f->edtMaritalStatus,
                                  f->edtINSCountryCode,
                                  f->btnEmbassy,
                                  f->btnConsulateNotification,
                                  f->chkAdult,
                                  f->chkJuvenile,
                                  f->chkINS,
                                  f->chkDOC,
                                  f->chkFederal,
                                  f->edtDriverLicense,
                                  f->edtFBIID,
                                  f->edtOtherID,
                                  f->edtOCAID,
                                  f->edtPrints,
                                  f->edtHenry,
                                  f->edtPhonePin,
                                  f->edtSID,
                                  f->edtINSNumber,
                                  f->edtDOCNumber};
    QStringList out;
    for (QWidget *w : all)
        if (w->isEnabled()) out << w->objectName();
    return out;
}

// The boxes the focus reaches with `count` presses of the key.
QStringList walk(QWidget *window, int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        press(window, Qt::Key_Tab, modifiers);
        out << nameOf(QApplication::focusWidget());
    }
    return out;
}

// Presses the key until the focus is back where it started (the whole round of the window);
// false when it never comes back or stops where the officer cannot see it.
bool round(QWidget *window, Qt::KeyboardModifiers modifiers, QStringList &seen) {
    QWidget *start = QApplication::focusWidget();
    for (int i = 0; i < 300; ++i) {
        press(window, Qt::Key_Tab, modifiers);
        QWidget *at = QApplication::focusWidget();
        seen << nameOf(at);
        if (!at || !at->isVisible()) return false;
        if (at == start) return true;
    }
    return false;
}

void activate(QWidget *window) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace

// Every opening puts the focus in Booked By, the first box, and a letter typed there chooses the
// officer whose name starts with it.
TEST_P(RecordViewKeysTest, OpensWithTheFocusInItsFirstBox) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            ASSERT_NO_FATAL_FAILURE(activate(rv));
            TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
            EXPECT_EQ(nameOf(QApplication::focusWidget()), "dlkpBookedBy");
            if (opening == 1) {
                ASSERT_GT(f->dlkpBookedBy->count(), 0);
                const QString officer = f->dlkpBookedBy->itemText(0);
                ASSERT_FALSE(officer.isEmpty());
                EXPECT_EQ(f->dlkpBookedBy->currentIndex(), -1);
                QTest::keyClick(rv->windowHandle(), officer.at(0).toLower().toLatin1());
                EXPECT_EQ(f->dlkpBookedBy->currentText(), officer);
                EXPECT_EQ(dtmTarvex->tblTarvex->fieldByName("BOOKBY")->asString(), officer);
            }
            press(rv, Qt::Key_C, Qt::AltModifier); // Cancel: nothing is kept
        });
    }
    boxes.verify();
    EXPECT_TRUE(bookingValue("B1", "BOOKBY").isNull());
}

// From Facility, Tab goes down the left column and on through the identifiers without a stop;
// Shift+Tab comes back the same way.
TEST_P(RecordViewKeysTest, TabGoesOnThroughTheInfoTabInReadingOrder) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        ASSERT_NO_FATAL_FAILURE(activate(rv));
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        const QStringList order = infoInReadingOrder(f);
        ASSERT_TRUE(order.contains("edtMaritalStatus") && order.contains("edtDOCNumber"));
        const qsizetype from = order.indexOf("edtFacility");
        f->edtFacility->setFocus(Qt::MouseFocusReason);
        QStringList forward = order.mid(from + 1);
        forward << "btnViewInmateMNI"; // then the window's buttons
        EXPECT_EQ(walk(rv, int(forward.size())), forward);
        QStringList back = order;
        std::reverse(back.begin(), back.end());
        back.removeFirst(); // from the button back to the last identifier, and on up
        back.prepend("edtDOCNumber");
        EXPECT_EQ(walk(rv, int(back.size()), Qt::ShiftModifier), back);
        w.click("btnCloseCancel");
    });
    boxes.verify();
}

// After Save So Far the officer tabs round the whole window, forwards and back, on the Info tab and
// on the Classification tab (its lookup, date and check boxes): the booking stays as saved, no
// edit, no lock, Save So Far greyed.
TEST_P(RecordViewKeysTest, TabbingRoundTheWindowChangesNothing) {
    jail->execute(
        QStringLiteral("UPDATE TARVEX SET RELIGION = 'CATHOLIC', MARITALSTATUS = 'SINGLE', SID = 'S100', "
                       "LASTRECLASSDATE = :D WHERE BOOKNO = 'B1'"),
        {{QStringLiteral("D"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    const QVariantList before = storedB1();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        ASSERT_NO_FATAL_FAILURE(activate(rv));
        TKvxMSQuery *booking = dtmTarvex->tblTarvex;
        const QString lock = booking->LockName(QStringLiteral("KB1"));
        press(rv, Qt::Key_S, Qt::AltModifier); // Save So Far
        ASSERT_FALSE(booking->isEditing());
        ASSERT_FALSE(db::recordLockHolder(*dtmTarvex->dbJAIL, lock).has_value());
        const auto unchanged = [&](const char *where) {
            SCOPED_TRACE(where);
            EXPECT_FALSE(booking->isEditing());
            EXPECT_FALSE(db::recordLockHolder(*dtmTarvex->dbJAIL, lock).has_value());
            rv->UpdateActions();
            EXPECT_FALSE(rv->actSaveInmateSoFar->isEnabled());
            EXPECT_FALSE(rv->btnSaveSoFar->isEnabled());
        };
        QStringList seen;
        EXPECT_TRUE(round(rv, Qt::NoModifier, seen)) << seen.join(' ').toStdString();
        EXPECT_TRUE(seen.contains("edtReligion") && seen.contains("edtDOCNumber"));
        unchanged("Tab on the Info tab");
        seen.clear();
        EXPECT_TRUE(round(rv, Qt::ShiftModifier, seen)) << seen.join(' ').toStdString();
        unchanged("Shift+Tab on the Info tab");

        // The tab buttons are one stop, at the tab shown; the arrows go on to the Classification tab.
        TfraTvxInmRecView *f = rv->fraTvxInmRecView1;
        QAbstractButton *info = f->TabButtons->button(tabInfo);
        for (int i = 0; i < 300 && QApplication::focusWidget() != info; ++i)
            press(rv, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), info);
        for (int i = tabInfo; i < tabClassification; ++i)
            press(rv, Qt::Key_Right);
        ASSERT_EQ(f->pgctrlInmateRecView->currentIndex(), tabClassification);
        seen.clear();
        EXPECT_TRUE(round(rv, Qt::NoModifier, seen)) << seen.join(' ').toStdString();
        EXPECT_TRUE(seen.contains("dlkpClassCode") && seen.contains("dtpLastReclass") &&
                    seen.contains("chkMaximum"))
            << seen.join(' ').toStdString();
        unchanged("Tab on the Classification tab");
        seen.clear();
        EXPECT_TRUE(round(rv, Qt::ShiftModifier, seen)) << seen.join(' ').toStdString();
        unchanged("Shift+Tab on the Classification tab");
        w.click("btnCloseCancel");
    });
    boxes.verify();
    EXPECT_EQ(storedB1(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordViewKeysTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
