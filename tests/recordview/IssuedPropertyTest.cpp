// Issued property on the record view's Property tab: issuing several items at once, changing one
// row, toggling its returned state, deleting it, the rules that enable each action, and the
// release's questions about items still out.
#include "LocalZone.h"
#include "RecordViewFixture.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxInmRecView.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace rvtest;

namespace {

class IssuedPropertyTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        // Listed by description: BLANKET (pre-ticked) first, then SHIRT & PANTS.
        for (const char *sql : {"INSERT INTO CfgIssueProp (Description, Defaulted, UniqueKey) VALUES ('SHIRT "
                                "& PANTS', 0, 'IP1'), "
                                "('BLANKET', 1, 'IP2')",
                                "INSERT INTO CfgIssuePropSize (CfgIssuePropFKey, Description, UniqueKey) "
                                "VALUES ('IP1', 'LARGE', "
                                "'SZ1'), ('IP1', 'SMALL', 'SZ2'), ('IP2', 'TWIN', 'SZ3')"})
            jail->execute(QLatin1String(sql));
    }
    void addIssued(const char *key, const char *bookNo, const char *item, const char *size, bool returned) {
        jail->execute(
            QStringLiteral("INSERT INTO TVXISSUEDPROP (UniqueKey, BookNo, Item, CfgIssuePropFKey, "
                           "CfgIssuePropSizeFKey, Quantity, IssuedOn, IssuedByPerNo, Returned) VALUES "
                           "(:K, :B, 'stored text', :I, :S, 2, :ON, '0100', :R)"),
            {{QStringLiteral("K"), QLatin1String(key)},
             {QStringLiteral("B"), QLatin1String(bookNo)},
             {QStringLiteral("I"), QLatin1String(item)},
             {QStringLiteral("S"), size ? QVariant(QLatin1String(size)) : QVariant()},
             {QStringLiteral("ON"), QDateTime::currentDateTime().addDays(-1)},
             {QStringLiteral("R"), returned ? 1 : 0}});
    }
    // The booking's record view on the Property tab; `step` acts on it.
    void onProperty(int tab, const char *bookNo, const std::function<void(TfrmTvxInmRecView *)> &step) {
        ASSERT_NO_FATAL_FAILURE(select(tab, bookNo));
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            rv->NavigateTabs(tabProperty);
            rv->UpdateActions();
            step(rv);
            w.click("btnCloseCancel");
        });
    }
    void onB1(const std::function<void(TfrmTvxInmRecView *)> &step) {
        ASSERT_NO_FATAL_FAILURE(start());
        onProperty(0, "B1", step);
    }
    QVariant issued(const char *key, const char *column) {
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TVXISSUEDPROP WHERE UniqueKey = :K").arg(QLatin1String(column)),
            {{QStringLiteral("K"), QLatin1String(key)}});
    }
    int issuedLogRows(const char *note, int event) {
        return jail
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE NOTE2 = :N AND EVENT = :E AND "
                                    "KEY1 = 'B1' AND KEY2 = 'MB1' AND EVENT_TABLE = 'TVXISSUEDPROP'"),
                     {{QStringLiteral("N"), QLatin1String(note)}, {QStringLiteral("E"), event}})
            .toInt();
    }
    int issuedRows() { return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXISSUEDPROP")).toInt(); }
};

// Two items ticked, a size and a quantity chosen only for the second: both stored in one go with
// one moment and the officer, the second with its size, the first without; each size list offers
// only its own item's sizes; the ampersand is doubled in the stored name while the list shows
// the configured description.
TEST_P(IssuedPropertyTest, IssuingStoresEachTickedItemWithItsOwnSize) {
    onB1([&](TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->fraTvxInmRecView1->btnAddIssuedProperty->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmAddIssuedProperty", [](ui::ModalWindow &w) {
            EXPECT_TRUE(w.find<QCheckBox>("ckIssueProp0")->isChecked()) << "BLANKET is pre-ticked";
            EXPECT_TRUE(w.find<QPushButton>("btnIssueProperty")->isEnabled());
            EXPECT_EQ(w.find<QCheckBox>("ckIssueProp1")->text(), "SHIRT && PANTS");
            EXPECT_LT(w.find<QComboBox>("dcbSize0")->findText("LARGE"), 0);
            EXPECT_GE(w.find<QComboBox>("dcbSize0")->findText("TWIN"), 0);
            w.setChecked("ckIssueProp1", true);
            w.selectItem("dcbSize1", "LARGE");
            w.setText("seQuantity1", "3");
            w.click("btnIssueProperty");
        });
        rv->fraTvxInmRecView1->btnAddIssuedProperty->click();
        driver.verify();
        db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
        ASSERT_TRUE(q->locate(QStringLiteral("CfgIssuePropFKey"), QStringLiteral("IP1")));
        EXPECT_EQ(q->fieldByName(QStringLiteral("Item"))->asString(), "SHIRT & PANTS");
        EXPECT_EQ(q->fieldByName(QStringLiteral("Size"))->asString(), "LARGE");
    });
    const auto rows = jail->rows(
        QStringLiteral("SELECT CfgIssuePropFKey, Item, Size, CfgIssuePropSizeFKey, Quantity, IssuedByPerNo, "
                       "Returned, BookNo, IssuedOn FROM TVXISSUEDPROP ORDER BY CfgIssuePropFKey"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "IP1");
    EXPECT_EQ(rows[0][1].toString(), "SHIRT && PANTS");
    EXPECT_EQ(rows[0][2].toString(), "LARGE");
    EXPECT_EQ(rows[0][3].toString(), "SZ1");
    EXPECT_EQ(rows[0][4].toInt(), 3);
    EXPECT_EQ(rows[1][0].toString(), "IP2");
    EXPECT_EQ(rows[1][1].toString(), "BLANKET");
    EXPECT_TRUE(rows[1][2].isNull());
    EXPECT_TRUE(rows[1][3].isNull());
    EXPECT_EQ(rows[1][4].toInt(), 1);
    for (const QVariantList &r : rows) {
        EXPECT_EQ(r[5].toString(), kPerNo);
        EXPECT_EQ(r[6].toInt(), 0);
        EXPECT_EQ(r[7].toString(), "B1");
    }
    EXPECT_EQ(rows[0][8].toDateTime(), rows[1][8].toDateTime()) << "one moment for all rows";
    EXPECT_EQ(issuedLogRows("Add Issued Property Record", etAdd), 1);
}

// "Clear Selected" disables issuing, a ticked-then-unticked box enables it again, and issuing with
// nothing ticked writes nothing; without configured items the button stays off.
TEST_P(IssuedPropertyTest, IssuingNothingWritesNothing) {
    onB1([&](TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmAddIssuedProperty", [](ui::ModalWindow &w) {
            w.click("btnClearSelected");
            EXPECT_FALSE(w.find<QPushButton>("btnIssueProperty")->isEnabled());
            w.click("ckIssueProp1");
            w.click("ckIssueProp1");
            EXPECT_TRUE(w.find<QPushButton>("btnIssueProperty")->isEnabled());
            w.click("btnIssueProperty");
        });
        rv->fraTvxInmRecView1->btnAddIssuedProperty->click();
        driver.verify();
        EXPECT_EQ(issuedRows(), 0);
        jail->execute(QStringLiteral("DELETE FROM CfgIssueProp"));
        driver.then("frmAddIssuedProperty", [](ui::ModalWindow &w) {
            EXPECT_FALSE(w.has("ckIssueProp0"));
            EXPECT_FALSE(w.find<QPushButton>("btnIssueProperty")->isEnabled());
            w.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnAddIssuedProperty->click();
        driver.verify();
    });
    EXPECT_EQ(issuedRows(), 0);
    EXPECT_EQ(issuedLogRows("Add Issued Property Record", etAdd), 2);
}

// Toggling stamps the time and officer when the item comes back and clears both when it goes out
// again; no audit row. A row returned by a release shows "Unknown" as its returned date.
TEST_P(IssuedPropertyTest, ChangeReturnedStatusStampsAndClearsTheReceiver) {
    addIssued("I1", "B1", "IP2", nullptr, false);
    addIssued("I2", "B1", "IP1", nullptr, true);
    onB1([&](TfrmTvxInmRecView *rv) {
        db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
        ASSERT_TRUE(q->locate(QStringLiteral("UniqueKey"), QStringLiteral("I2")));
        EXPECT_EQ(q->fieldByName(QStringLiteral("ReceivedOnDisp"))->displayText(), "Unknown");
        ASSERT_TRUE(q->locate(QStringLiteral("UniqueKey"), QStringLiteral("I1")));
        EXPECT_EQ(q->fieldByName(QStringLiteral("ReceivedOnDisp"))->displayText(), "");
        ASSERT_TRUE(rv->actChangeReturnedStatus->isEnabled());
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        rv->actChangeReturnedStatus->trigger();
        EXPECT_EQ(issued("I1", "Returned").toInt(), 1);
        EXPECT_EQ(issued("I1", "ReceivedByPerNo").toString(), kPerNo);
        EXPECT_TRUE(tvxtest::readingWithin(issued("I1", "ReceivedOn").toDateTime(), before,
                                           QDateTime::currentDateTime()));
        EXPECT_EQ(issued("I1", "Item").toString(), "stored text")
            << "the configured text is not written back";
        ASSERT_EQ(q->fieldByName(QStringLiteral("UniqueKey"))->asString(), "I1") << "position kept";
        rv->actChangeReturnedStatus->trigger();
        EXPECT_EQ(issued("I1", "Returned").toInt(), 0);
        EXPECT_TRUE(issued("I1", "ReceivedOn").isNull());
        EXPECT_TRUE(issued("I1", "ReceivedByPerNo").isNull());
    });
    EXPECT_EQ(
        jail->scalar(QStringLiteral("SELECT COUNT(*) FROM JailTransLog WHERE EVENT_TABLE = 'TVXISSUEDPROP'"))
            .toInt(),
        0);
}

// The delete is logged before the question, so No leaves the row and the log row.
TEST_P(IssuedPropertyTest, DeleteLogsFirstAndAsks) {
    addIssued("I1", "B1", "IP2", nullptr, false);
    onB1([&](TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actDeleteIssuedProperty->isEnabled());
        const QString question =
            QStringLiteral("Are you sure you want to delete the issued property record?");
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::No);
        rv->actDeleteIssuedProperty->trigger();
        EXPECT_EQ(issuedRows(), 1);
        boxes.expect(question, ui::Yes);
        rv->actDeleteIssuedProperty->trigger();
        boxes.verify();
        EXPECT_EQ(issuedRows(), 0);
        EXPECT_FALSE(rv->actDeleteIssuedProperty->isEnabled()) << "no row left";
    });
    EXPECT_EQ(issuedLogRows("Delete Issued Property Record", etDelete), 2);
}

// The dialog shows the row's own item and size; choosing another item empties the size and offers
// that item's sizes; Save posts the row.
TEST_P(IssuedPropertyTest, ViewChangesTheItemAndEmptiesTheSize) {
    addIssued("I1", "B1", "IP1", "SZ1", false);
    onB1([&](TfrmTvxInmRecView *rv) {
        ASSERT_TRUE(rv->actViewIssuedProperty->isEnabled());
        ui::ModalDriver driver;
        driver.then("frmIssuedProperty", [](ui::ModalWindow &w) {
            EXPECT_EQ(w.find<QComboBox>("dcbItem")->currentText(), "SHIRT & PANTS");
            EXPECT_EQ(w.find<QComboBox>("dcbSize")->currentText(), "LARGE");
            EXPECT_EQ(w.find<QSpinBox>("seQuantity")->value(), 2);
            EXPECT_FALSE(w.find<QPushButton>("btnSave")->isEnabled());
            w.selectItem("dcbItem", "BLANKET");
            EXPECT_EQ(w.find<QComboBox>("dcbSize")->currentIndex(), -1);
            EXPECT_LT(w.find<QComboBox>("dcbSize")->findText("LARGE"), 0);
            w.selectItem("dcbSize", "TWIN");
            w.click("btnSave");
        });
        rv->actViewIssuedProperty->trigger();
        driver.verify();
        EXPECT_FALSE(dtmTarvex->qryTvxIssuedProp->isEditing());
    });
    EXPECT_EQ(issued("I1", "CfgIssuePropFKey").toString(), "IP2");
    EXPECT_EQ(issued("I1", "CfgIssuePropSizeFKey").toString(), "SZ3");
    EXPECT_EQ(issuedLogRows("View Issued Property Record", etView), 1);
}

// A quantity is a whole number from 1 to 10,000 as typed, in the window that issues items and in
// the one that changes an issued row: more is refused with a word, by a click on the window's
// button or by Enter, the window stays open with the quantity from before in the box and the
// cursor in it, and nothing of it is stored; one written with the thousand separator is stored as
// meant.
TEST_P(IssuedPropertyTest, AQuantityTypedIsStoredAsMeantOrRefusedWithAWord) {
    // "10001" typed into `box` and given by a click on `button`, then by Enter: refused each time.
    auto refusedBothWays = [](ui::ModalWindow &w, const char *box, const char *button) {
        auto *qty = w.find<QSpinBox>(QLatin1String(box));
        for (bool enter : {false, true}) {
            SCOPED_TRACE(enter ? "Enter" : "a click");
            ui::ScriptedResponder boxes;
            boxes.expect(ui::BoxIcon::Warning,
                         QStringLiteral("'10001' is not a quantity. Enter a whole number from 1 to 10,000."));
            w.setText(QLatin1String(box), QStringLiteral("10001"));
            if (enter)
                QTest::keyClick(qty, Qt::Key_Return);
            else
                QTest::mouseClick(w.find<QPushButton>(QLatin1String(button)), Qt::LeftButton);
            QApplication::processEvents();
            boxes.verify();
            EXPECT_TRUE(w.widget()->isVisible()) << "closed over a refused quantity";
            EXPECT_EQ(qty->value(), 1);
            EXPECT_EQ(qty->text(), "1");
            EXPECT_TRUE(qty->hasFocus()) << "the cursor is put back in the box";
        }
    };
    onB1([&](TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmAddIssuedProperty", [&](ui::ModalWindow &w) {
            w.setChecked("ckIssueProp1", true);
            refusedBothWays(w, "seQuantity1", "btnIssueProperty");
            EXPECT_EQ(issuedRows(), 0);
            w.setText("seQuantity1", "1,200");
            QTest::mouseClick(w.find<QPushButton>("btnIssueProperty"), Qt::LeftButton);
        });
        rv->fraTvxInmRecView1->btnAddIssuedProperty->click();
        driver.verify();
    });
    const auto rows = jail->rows(QStringLiteral(
        "SELECT CfgIssuePropFKey, Quantity, UniqueKey FROM TVXISSUEDPROP ORDER BY CfgIssuePropFKey"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "IP1");
    EXPECT_EQ(rows[0][1].toInt(), 1200);
    EXPECT_EQ(rows[1][1].toInt(), 1);
    const QByteArray key = rows[1][2].toString().toLatin1();
    onProperty(0, "B1", [&](TfrmTvxInmRecView *rv) {
        db::DataSet *q = dtmTarvex->qryTvxIssuedProp;
        ASSERT_TRUE(q->locate(QStringLiteral("UniqueKey"), rows[1][2]));
        ui::ModalDriver driver;
        driver.then("frmIssuedProperty", [&](ui::ModalWindow &w) {
            w.selectItem("dcbItem", "SHIRT & PANTS"); // a change that lets the row be saved
            refusedBothWays(w, "seQuantity", "btnSave");
            EXPECT_EQ(q->fieldByName(QStringLiteral("Quantity"))->asInteger(), 1);
            w.setText("seQuantity", "2,500");
            QTest::mouseClick(w.find<QPushButton>("btnSave"), Qt::LeftButton);
        });
        rv->actViewIssuedProperty->trigger();
        driver.verify();
    });
    EXPECT_EQ(issued(key.constData(), "Quantity").toInt(), 2500);
}

// Which actions each right and each booking mode leaves on.
TEST_P(IssuedPropertyTest, ActionsFollowRightsAndBookingMode) {
    addIssued("I1", "B1", "IP2", nullptr, false);
    addIssued("I2", "H1", "IP2", nullptr, false);
    struct Case {
        const char *name, *section, *level;
        int tab;
        const char *bookNo;
        bool view, add, remove, change;
    } cases[] = {
        {"full rights", "ADD_PROPERTY", "FA", 0, "B1", true, true, true, true},
        {"no delete right", "DELETE_PROPERTY", "XX", 0, "B1", true, true, false, true},
        {"no add right", "ADD_PROPERTY", "XX", 0, "B1", true, false, true, false},
        {"no view right", "VIEW_PROPERTY", "XX", 0, "B1", false, true, true, true},
        {"released booking", "VIEW_PROPERTY", "FA", 4, "H1", true, false, false, false},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *section : {"ADD_PROPERTY", "DELETE_PROPERTY", "VIEW_PROPERTY"})
            setRight("TARVEX", section, "FA");
        setRight("TARVEX", c.section, c.level);
        ui::ScriptedResponder boxes;
        if (c.tab == 4)
            boxes.expect(
                ui::BoxIcon::Information,
                QStringLiteral("Only users with appropriate security rights can make post release changes."));
        onProperty(c.tab, c.bookNo, [&](TfrmTvxInmRecView *rv) {
            EXPECT_EQ(rv->actViewIssuedProperty->isEnabled(), c.view);
            EXPECT_EQ(rv->fraTvxInmRecView1->btnAddIssuedProperty->isEnabled(), c.add);
            EXPECT_EQ(rv->fraTvxInmRecView1->btnDeleteIssuedProperty->isEnabled(), c.remove);
            EXPECT_EQ(rv->actChangeReturnedStatus->isEnabled(), c.change);
        });
        boxes.verify();
    }
}

// The release's question and its write: only the booking's items still out are set returned,
// without a received date or officer.
TEST_P(IssuedPropertyTest, ReleaseReturnsTheItemsStillOut) {
    addIssued("I1", "B1", "IP2", nullptr, false);
    addIssued("I2", "B1", "IP1", nullptr, true);
    addIssued("I3", "B2", "IP2", nullptr, false);
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_FALSE(dtmTarvex->IssuedPropertyReturned(QStringLiteral("B1")));
    EXPECT_TRUE(dtmTarvex->ReturnIssuedPropertyOnInmateRelease(QStringLiteral("B1")));
    EXPECT_TRUE(dtmTarvex->IssuedPropertyReturned(QStringLiteral("B1")));
    EXPECT_EQ(issued("I1", "Returned").toInt(), 1);
    EXPECT_TRUE(issued("I1", "ReceivedOn").isNull());
    EXPECT_TRUE(issued("I1", "ReceivedByPerNo").isNull());
    EXPECT_EQ(issued("I3", "Returned").toInt(), 0) << "another booking's item";
    EXPECT_FALSE(dtmTarvex->IssuedPropertyReturned(QStringLiteral("B2")));
}

INSTANTIATE_TEST_SUITE_P(Backends, IssuedPropertyTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
