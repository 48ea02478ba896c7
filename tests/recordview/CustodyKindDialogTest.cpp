// A new custody classification from the list: the kind chosen in the dialog, the current
// classification from the booking's observation flags (a later flag in the order high, close, low
// wins), and the date of the last classification (empty for the first one).
#include "CustodyFixture.h"
#include "classification/frmAssesSelection.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using cltest::CustodyFixture;

namespace {
class CustodyKindDialogTest : public CustodyFixture {};
} // namespace

TEST_P(CustodyKindDialogTest, KindCurrentClassificationAndLastDate) {
    struct Case {
        const char *flags; // observation flags set on B1
        bool earlier;      // a classification already stored
        int choice;        // 4 Initial, 3 Modified Initial, 2 Reclass, 1 Cancel
        const char *kind, *current;
    };
    const Case cases[] = {
        {"HIGHOBSERVATION = 1, LOWOBSERVATION = 1", false, 4, "I", "Minimum"},
        {"HIGHOBSERVATION = 1, CLOSEOBSERVATION = 1", true, 3, "IM", "Medium"},
        {"HIGHOBSERVATION = 1", true, 2, "R", "Maximum"},
        {"HIGHOBSERVATION = 0", false, 2, "R", ""},
        {"LOWOBSERVATION = 1", false, 1, nullptr, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(hold("B1"));
    dtmTarvex->xbCustodyAssessment = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        jail->execute("DELETE FROM TVXCUSTODYASSESS");
        jail->execute(QStringLiteral("UPDATE TARVEX SET HIGHOBSERVATION = 0, CLOSEOBSERVATION = 0, LOWOBSERVATION = 0"));
        jail->execute(QStringLiteral("UPDATE TARVEX SET %1 WHERE BOOKNO = 'B1'").arg(QLatin1String(c.flags)));
        if (c.earlier) storeClassification("C0", "B1", "I", 1, 1);
        dtmTarvex->tblTarvex->close();
        dtmTarvex->tblTarvex->open();
        ReopenWithParam(dtmTarvex->qryTvxCUSTODYASSESS, QStringLiteral("BookNo"), QStringLiteral("B1"));
        const int before = dtmTarvex->qryTvxCUSTODYASSESS->recordCount();
        TfrmAssesSelection list;
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Select the type of Assessment you want to create."), c.choice);
        ui::ModalDriver driver;
        QVariant last, current, kind;
        if (c.kind)
            driver.then("frmInitialCustody", [&](ui::ModalWindow &w) {
                db::DataSet *r = dtmTarvex->qryTvxCUSTODYASSESS;
                last = r->fieldByName("LASTCLASSIFICATIONDATETIME")->value();
                current = r->fieldByName("CURRENTCLASSIFICATION")->value();
                kind = r->fieldByName("CLASSIFICATIONTYPE")->value();
                // A new classification's boxes start unticked.
                for (const char *box : {"chkSEX_OFFENDER", "chkOverride", "chkPretrial"})
                    EXPECT_EQ(w.find<QCheckBox>(QLatin1String(box))->checkState(), Qt::Unchecked) << box;
                boxes.expect(QStringLiteral("Are you sure you want to exit without saving? Any changes you made will "
                                            "not be saved."),
                             ui::Yes);
                w.reject();
            });
        list.btnAdd->click();
        driver.verify();
        boxes.verify();
        // Laid out from the right: Initial, Modified Initial, Reclass, Cancel read left to right.
        EXPECT_EQ(boxes.shown().front().box.choices,
                  (QStringList{" &Cancel ", " &Reclass ", " &Modified Initial ", " &Initial "}));
        EXPECT_EQ(dtmTarvex->qryTvxCUSTODYASSESS->recordCount(), before);
        if (!c.kind) continue;
        EXPECT_EQ(kind.toString().trimmed(), QLatin1String(c.kind));
        EXPECT_EQ(current.toString(), QLatin1String(c.current));
        if (c.earlier) {
            EXPECT_EQ(last.typeId(), QMetaType::QDateTime);
            EXPECT_EQ(last.toDateTime(), QDateTime(QDate(2026, 11, 2), QTime(9, 30)));
        } else {
            EXPECT_TRUE(last.isNull());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, CustodyKindDialogTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
