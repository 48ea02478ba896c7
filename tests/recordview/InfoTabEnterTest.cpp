// Enter in a box of the record view's Info tab answers nothing and opens nothing: the window has
// no default button, and the jurisdiction's "Pick" is not one.
#include "RecordViewFixture.h"
#include "recordview/fraTvxInmRecView.h"
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace rvtest;

namespace {

class InfoTabEnterTest : public RecordViewFixture {};

} // namespace

// In every box of the tab that takes the focus, with the booking unchanged and after a letter
// typed (the booking in edit, which "Pick" would offer to save): the typed text stays, nothing is
// asked or saved.
TEST_P(InfoTabEnterTest, EnterInABoxClicksNoButton) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    QStringList tried;
    viewSelected([&](ui::ModalWindow &w) {
        TfraTvxInmRecView *f = recordView(w)->fraTvxInmRecView1;
        ASSERT_EQ(f->btnJurisdiction->text(), "Pick");
        QList<QWidget *> boxes;
        for (QWidget *b :
             f->gbBookingInfo->findChildren<QWidget *>() + f->gbIdentifiers->findChildren<QWidget *>())
            if ((qobject_cast<QLineEdit *>(b) || qobject_cast<QComboBox *>(b)) && b->isEnabled() &&
                b->focusPolicy() != Qt::NoFocus && !b->parentWidget()->inherits("QComboBox"))
                boxes << b;
        for (QWidget *b : boxes) {
            SCOPED_TRACE(b->objectName().toStdString());
            tried << b->objectName();
            auto *edit = qobject_cast<QLineEdit *>(b);
            for (const bool typed : {false, true}) {
                if (typed && (!edit || edit->isReadOnly())) continue;
                ui::ScriptedResponder asked;
                ui::ModalDriver opened;
                b->setFocus(Qt::TabFocusReason);
                if (typed) {
                    QTest::keyClick(edit, Qt::Key_End);
                    QTest::keyClicks(edit, QStringLiteral("Q"));
                    ASSERT_TRUE(dtmTarvex->tblTarvex->isEditing());
                }
                const QString before = edit ? edit->text() : QString();
                const bool editing = dtmTarvex->tblTarvex->isEditing();
                QTest::keyClick(b, Qt::Key_Return);
                opened.verify();
                asked.verify();
                EXPECT_TRUE(asked.shown().isEmpty());
                EXPECT_TRUE(opened.handled().isEmpty());
                EXPECT_TRUE(w.widget()->isVisible());
                if (edit) {
                    EXPECT_EQ(edit->text(), before);
                }
                EXPECT_EQ(dtmTarvex->tblTarvex->isEditing(), editing) << "nothing saved";
                if (dtmTarvex->tblTarvex->isEditing()) dtmTarvex->tblTarvex->cancel();
            }
        }
        w.click("btnCloseCancel");
    });
    for (const char *name : {"edtReligion", "edtMaritalStatus", "edtSID", "edtDOCNumber", "dlkpBookedBy"})
        EXPECT_TRUE(tried.contains(QLatin1String(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(Backends, InfoTabEnterTest, testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
