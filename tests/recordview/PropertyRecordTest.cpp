// Property records from the record view's Property tab: adding a record with items in
// containers, cash and kept items through the item dialog, deleting items and records, the
// storage place of the record, the frame's rules, and the item lines and container lists of the
// property screens.
#include "GridFit.h"
#include "PropertyFixture.h"
#include "details/PropertyItemCommon.h"
#include "details/fraPropertyRec.h"
#include "details/frmPropertyAddEdit.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "recordview/fraTvxGenericGrid.h"
#include "recordview/fraTvxInmRecView.h"
#include "support/InjectedFailure.h"
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <vector>

using namespace rvtest;

namespace {

// Three tests answer this question, one of them with No as well as Yes. With the text held in one
// place, a change of its wording is followed here alone.
const char *const kAddPropertyQuestion = "Add new PROPERTY record?";

// Adds nothing to the fixture but a suite name, which the instantiation at the end of the file
// runs against each backend. The tests that drive windows share one order: rows are stored through
// jail, the answers to message boxes and the handlers of modal windows are queued, and only then
// is the button clicked that opens them. That click returns when the windows are closed, so
// verify() and the reads from the tables come after it.
class PropertyRecordTest : public PropertyFixture {};

} // namespace

// The received date and time are read-only: drawn so, like every read-only box of the window, and
// no key empties, steps or types over them, nor puts the record into edit.
TEST_P(PropertyRecordTest, TheReceivedDateLooksReadOnlyAndKeepsItsValue) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    const QDateTime received(QDate(2024, 3, 1), QTime(0, 0));
    // Date and time sit in two columns. RECDATE carries midnight, and RECTIME carries its time on
    // 30 December 1899, day zero of OLE dates, so only the time part of the second value has a
    // meaning.
    jail->execute(QStringLiteral("UPDATE TVXIPROP SET RECDATE = :D, RECTIME = :T"),
                  {{QStringLiteral("D"), received},
                   {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(9, 30))}});
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            h.click("btnEditRecord");
            const QList<QWidget *> shownOnly = readOnlyBoxes(h.widget());
            for (QWidget *w : shownOnly)
                EXPECT_TRUE(looksReadOnly(w)) << w->objectName().toStdString();
            // The lower bound keeps the loop above from passing for want of boxes to look at.
            EXPECT_GE(shownOnly.size(), 4);
            for (const char *name : {"dtpRecDate", "dtpRecTime"}) {
                SCOPED_TRACE(name);
                auto *box = h.find<ui::DateTimeEdit>(QLatin1String(name));
                ASSERT_TRUE(box->isReadOnly());
                const QDateTime before = box->value();
                box->setFocus();
                // Ctrl+A comes first so that Backspace or Delete would empty the whole box if it
                // took keys. The digits then try typing and Up tries stepping, and one comparison
                // after the last key covers them together.
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClick(box, Qt::Key_Delete);
                QTest::keyClicks(box, QStringLiteral("0415"));
                QTest::keyClick(box, Qt::Key_Up);
                EXPECT_EQ(box->value(), before);
                // The click on btnEditRecord opens the window for editing without putting the
                // dataset itself into edit. An editing dataset at this point would therefore mean
                // that one of the keys got through to a field.
                EXPECT_FALSE(dtmTarvex->qryProperty->isEditing());
            }
            h.click("bbButton");
        });
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
    });
    // The boxes keeping their value says nothing about what closing the window writes, so the
    // table is asked as well.
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT RECDATE FROM TVXIPROP")).toDateTime().date(),
              received.date());
}

// The road of a new record: the default location, the receiving officer, then three items:
// clothing in the first container (numeric names in numeric order), cash into the inmate's
// account, and a ring the inmate keeps.
TEST_P(PropertyRecordTest, NewRecordWithItemsInContainersCashAndKept) {
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *add = rv->fraTvxInmRecView1->btnAddProperty;
        ASSERT_TRUE(add->isEnabled());
        ui::ScriptedResponder boxes;
        // The answer and both window handlers have to be in place before add->click() below,
        // because that call stays inside the modal windows until they close.
        boxes.expect(QLatin1String(kAddPropertyQuestion), ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            EXPECT_EQ(h.title(), QStringLiteral("Property Record # [PROP0001] / Inmate: [") +
                                     dtmTarvex->xsInmateFullName + QStringLiteral("] Book No # [B1 ]"));
            EXPECT_TRUE(h.find<QGroupBox>("gbRecord")->isEnabled()) << "a new record starts editing";
            EXPECT_EQ(h.find<QComboBox>("cbLocation")->currentText(), "Room ROOM1");
            // Add Items and Save and Exit both wait for a receiving officer. Picking the name
            // fills in the personnel number, and that is enough to open Add Items, as the location
            // is already set by default.
            EXPECT_FALSE(h.find<QPushButton>("btnAddItems")->isEnabled()) << "no receiving officer yet";
            EXPECT_FALSE(h.find<QPushButton>("btnSaveAndExit")->isEnabled());
            h.selectItem("cbRecOfficer", "SMITH, PAT");
            EXPECT_EQ(h.text("edtRecOffNo"), "0300");
            ASSERT_TRUE(h.find<QPushButton>("btnAddItems")->isEnabled());
            // This click runs the whole item dialog, by the frmPropertyAddEdit handler queued
            // below, and returns when it closes. The grid is therefore expected to show the three
            // items on the very next lines.
            h.click("btnAddItems");
            auto *items = h.find<QTableView>("wwDBGrid1");
            EXPECT_EQ(items->model()->rowCount(), 3);
            // The caption tells the state of the record: a new one not yet stored offers Cancel, a
            // stored one Close. Adding items stores the record first, since the items refer to it.
            EXPECT_EQ(h.find<QToolButton>("bbButton")->text(), "&Close") << "the record was saved";
            h.click("bbButton");
        });
        driver.then("frmPropertyAddEdit", [&](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Add property item to PROP0001");
            // Nothing has been clicked in the lists yet; the first free container in numeric order
            // is proposed by itself.
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 1");
            auto *available = d.find<QTableView>("grdAvailableContainers");
            ASSERT_EQ(available->model()->rowCount(), 3);
            // The room has containers 1, 2 and 10. Sorted as text the order would be 1, 10, 2 and
            // the last row would read 2, so 10 in row 2 shows the numeric order.
            EXPECT_EQ(available->model()->index(2, 0).data().toString(), "10") << "numbers sort as numbers";
            d.selectItem("cbItemType", "CLOTHING");
            d.find<QSpinBox>("spnQuantity")->setValue(2);
            // Typed in small letters on purpose: the panel below and the stored row both show BLUE
            // JEANS.
            d.setText("edtDescription", "blue jeans");
            // Stores the item and leaves the dialog open for the next one, so the panels checked
            // below describe the item just stored and not the one being entered.
            d.click("btnSaveAndAddAnother");
            EXPECT_EQ(d.text("pnlEntered"), "1 Items Entered");
            EXPECT_EQ(d.text("pnlLastItem"), "Last Item Entered: CLOTHING BLUE JEANS");
            EXPECT_EQ(d.text("pnlContainer"), "Container: 1");
            // Container 1 now holds an item of this booking, so it is listed among the inmate's
            // own containers, and the next item is offered the same place.
            EXPECT_EQ(d.find<QTableView>("grdInmateContainers")->model()->rowCount(), 1);
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 1")
                << "the next item goes where the last one went";
            d.selectItem("cbItemType", "CASH");
            EXPECT_FALSE(d.find<QSpinBox>("spnQuantity")->isEnabled());
            d.setText("edtCashAmount", "12.35");
            d.setChecked("chkInInmateAccount", true);
            // Cash in the inmate's account lies in no container, so ticking the box replaces the
            // container line. The stored row has no container id for the same reason.
            EXPECT_EQ(d.text("lblSelectedContainer"), "Cash placed in inmate account.");
            d.click("btnSaveAndAddAnother");
            d.selectItem("cbItemType", "JEWELRY");
            d.setText("edtDescription", "ring");
            d.setChecked("chkKeptByInmate", true);
            d.click("btnSaveAndClose");
        });
        add->click();
        driver.verify();
        boxes.verify();
    });
    const auto rec =
        jail->rows(QStringLiteral("SELECT LOCKEY, LOCATION, RECOFFNAME, RECOFFNO, KORVID FROM TVXIPROP "
                                  "WHERE BOOKNO = 'B1'"));
    ASSERT_EQ(rec.size(), 1);
    // The location is stored twice, as the key LOCKEY and as the text shown in the box. Both are
    // checked, since one could be right without the other.
    EXPECT_EQ(rec[0][0].toInt(), room);
    EXPECT_EQ(rec[0][1].toString(), "Room ROOM1");
    EXPECT_EQ(rec[0][2].toString(), "SMITH, PAT");
    EXPECT_EQ(rec[0][3].toString(), "0300");
    EXPECT_EQ(rec[0][4].toString(), "MB1");
    // The count goes by records and not by items: three items were stored and one place is taken.
    EXPECT_EQ(onLoc(), 1) << "the record took a place";
    // PROPITEMINT follows the order of entry, so row 0 is the clothing, row 1 the cash and row 2
    // the ring.
    const auto items =
        jail->rows(QStringLiteral("SELECT PROPITEMNO, GROUPID, QTY, DESCRIPTION, LOCATION, CONTAINERID, "
                                  "CASH, CASHAMOUNT, InInmateAccount, KeptByInmate, LOCKEY FROM TVXPITEMS "
                                  "WHERE BOOKNO = 'B1' ORDER BY PROPITEMINT"));
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0][0].toString(), "PROPITEM0001");
    EXPECT_EQ(items[0][2].toInt(), 2);
    EXPECT_EQ(items[0][3].toString(), "BLUE JEANS");
    EXPECT_EQ(items[0][4].toString(), "1");
    EXPECT_EQ(items[0][5].toInt(), containerId(room, "1"));
    EXPECT_EQ(items[1][0].toString(), "PROPITEM0002");
    EXPECT_TRUE(items[1][6].toBool());
    // Money counts in ten-thousandths, so the 12.35 typed in the dialog gives 12.35 x 10,000 =
    // 123,500 units.
    EXPECT_EQ(db::Money::fromVariant(items[1][7]).units(), 123500);
    EXPECT_TRUE(items[1][2].isNull()) << "cash has no quantity";
    EXPECT_TRUE(items[1][5].isNull());
    EXPECT_TRUE(items[1][8].toBool());
    EXPECT_EQ(items[2][3].toString(), "RING");
    EXPECT_TRUE(items[2][9].toBool());
    EXPECT_TRUE(items[2][5].isNull() && items[2][10].isNull()) << "a kept item has no place";
    // Storing the clothing marked container 1 as in use. Container 2 stays free, because the cash
    // and the ring went into no container.
    EXPECT_FALSE(containerFree("1"));
    EXPECT_TRUE(containerFree("2"));
    EXPECT_EQ(auditRows(QStringLiteral("Add Property Record"), etAdd), 1);
}

// Adding answered No, and a new record cancelled in the host: nothing stored, no place taken.
TEST_P(PropertyRecordTest, DecliningOrCancellingStoresNothing) {
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *add = rv->fraTvxInmRecView1->btnAddProperty;
        ui::ScriptedResponder boxes;
        // No window handler is queued for this first click, since the answer No must not open the
        // record window.
        boxes.expect(QLatin1String(kAddPropertyQuestion), ui::No);
        add->click();
        boxes.expect(QLatin1String(kAddPropertyQuestion), ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            // A change is made to the new record before it is cancelled, so that the cancel has
            // something to throw away.
            h.selectItem("cbRecOfficer", "SMITH, PAT");
            EXPECT_EQ(h.find<QToolButton>("bbButton")->text(), "&Cancel");
            h.click("bbButton");
        });
        add->click();
        driver.verify();
        boxes.verify();
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXIPROP")).toInt(), 0);
    EXPECT_EQ(onLoc(), 0);
    // The click on Add is logged whatever the answer: one No and one Yes make two rows. The cancel
    // row is written once, for the record that was opened.
    EXPECT_EQ(auditRows(QStringLiteral("Add Property Record"), etAdd), 2);
    EXPECT_EQ(auditRows(QStringLiteral("Cancel Property Record"), etCancel), 1);
}

// A new record takes the default location only while it has a container for the booking: a free
// one, or one the booking already uses there. A full room is left for the officer to choose, so
// that Add Items never leads to a location without a container.
TEST_P(PropertyRecordTest, ANewRecordTakesTheDefaultLocationOnlyWithRoom) {
    // Gives each inserted item a number of its own, running on through the cases.
    int n = 0;
    // Makes a container taken by storing an unreleased item in it (RELEASE 0); the AVAILABLE flag
    // is left alone, so the outcome rests on the item rows. PROP0009 has no record in TVXIPROP,
    // which lets the final count of records be 0.
    const auto hold = [this, &n](const char *bookNo, const char *container) {
        jail->execute(QStringLiteral("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMNO, PROPITEMINT, "
                                     "LOCATION, CONTAINERID, LOCKEY, RELEASE, UNIQUEKEY) VALUES (:B, "
                                     "'PROP0009', 'PROPITEM', :N, :C, :CI, :L, 0, :K)"),
                      {{QStringLiteral("B"), QLatin1String(bookNo)},
                       {QStringLiteral("N"), ++n},
                       {QStringLiteral("C"), QLatin1String(container)},
                       {QStringLiteral("CI"), containerId(room, container)},
                       {QStringLiteral("L"), room},
                       {QStringLiteral("K"), NewUniqueKey()}});
    };
    // The opened booking is B1. In the second case B2 holds 1, 2 and 10, so B1 has nowhere to put
    // an item and the location stays blank. The third case is just as full, but 10 holds an item
    // of B1, and that is enough for the default location to be taken.
    const struct {
        const char *what;
        std::vector<std::pair<const char *, const char *>> held; // booking, container
        const char *location;
    } cases[] = {
        {"containers free", {{"B2", "1"}}, "Room ROOM1"},
        {"every container another booking's", {{"B2", "1"}, {"B2", "2"}, {"B2", "10"}}, ""},
        {"full, one of them the booking's own", {{"B2", "1"}, {"B2", "2"}, {"B1", "10"}}, "Room ROOM1"}};
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            // Each case describes the whole room, so the items of the case before have to go
            // first.
            jail->execute(QStringLiteral("DELETE FROM TVXPITEMS"));
            for (const auto &[bookNo, container] : c.held)
                hold(bookNo, container);
            ui::ScriptedResponder boxes;
            boxes.expect(QLatin1String(kAddPropertyQuestion), ui::Yes);
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                EXPECT_EQ(h.find<QComboBox>("cbLocation")->currentText(), QLatin1String(c.location));
                h.selectItem("cbRecOfficer", "SMITH, PAT");
                // The expression is true when the expected text is not empty, as an empty string
                // starts with its terminating zero. With the officer just chosen, the location
                // alone decides whether Add Items opens.
                EXPECT_EQ(h.find<QPushButton>("btnAddItems")->isEnabled(), *c.location != 0);
                // The record has not been stored yet, so this button cancels it. The next case
                // starts without a record, and the count after the loop is 0.
                h.click("bbButton");
            });
            rv->fraTvxInmRecView1->btnAddProperty->click();
            driver.verify();
            boxes.verify();
        }
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXIPROP")).toInt(), 0);
}

// A record with items cannot be deleted; its marked items go in one step, then the record, which
// gives its place back.
TEST_P(PropertyRecordTest, ItemsGoBeforeTheirRecord) {
    // An empty container name stores an item kept by the inmate, as the WATCH line of the question
    // below shows.
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}, {"BELT", "2"}, {"WATCH", ""}});
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QPushButton *del = rv->fraTvxInmRecView1->btnDeleteProperty;
        ASSERT_TRUE(del->isEnabled());
        ui::ScriptedResponder boxes;
        // The first attempt to delete meets a refusal and not a question, so no answer is given
        // here.
        boxes.expect(
            ui::BoxIcon::Information,
            QStringLiteral("This property record has items related to it. You cannot delete this\rrecord "
                           "until the items are deleted."));
        del->click();
        boxes.verify();

        // The question names just the two marked items. The belt between them is missing from the
        // text and must survive the deletion.
        boxes.expect(
            QStringLiteral("Delete the following property items?\r\n\r\n   1 SHIRT CLOTHING in Container "
                           "2.\r\n   1 WATCH CLOTHING Kept By Inmate."),
            ui::Yes);
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *grid = h.find<QTableView>("wwDBGrid1");
            ASSERT_EQ(grid->model()->rowCount(), 3);
            // Rows 0 and 2 are marked with the belt unmarked between them, so a deletion that took
            // the current row or a continuous range would be noticed. The Select flag adds to the
            // rows already marked; it does not replace them.
            grid->selectionModel()->select(grid->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            grid->selectionModel()->select(grid->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            EXPECT_FALSE(h.find<QPushButton>("btnViewItem")->isEnabled()) << "two rows marked";
            h.click("btnDeleteItem");
            EXPECT_EQ(grid->model()->rowCount(), 1);
            h.click("bbButton");
        });
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
        boxes.verify();
        // Takes the belt away directly in the table, so that the next click on Delete finds a
        // record without items and reaches the question.
        jail->execute(QStringLiteral("DELETE FROM TVXPITEMS"));
        boxes.expect(QStringLiteral("Are you sure you want to delete the selected Property \r\nRecord?"),
                     ui::Yes);
        del->click();
        boxes.verify();
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXIPROP")).toInt(), 0);
    EXPECT_EQ(onLoc(), 0);
    EXPECT_EQ(auditRows(QStringLiteral("View Property Record"), etView), 1);
    // Delete was clicked twice, refused the first time and carried out the second, and the log
    // holds two rows.
    EXPECT_EQ(auditRows(QStringLiteral("Delete Property Record"), etDelete), 2);
}

// Moving a record with items to another room empties their containers after the question and
// frees the containers they leave; the record's place moves with it. A container that cannot be
// freed fails the whole change: the record keeps its room and count, the item its container, and
// the container stays in use.
TEST_P(PropertyRecordTest, LocationChangeMovesRecordAndFreesContainersOrChangesNothing) {
    // The room the record moves to; its key is what LOCKEY must hold once the change has gone
    // through.
    const int other = location("ROOM2", 5, false);
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    const int bin = containerId(room, "2");
    // The container is marked as in use by hand, so that containerFree can later tell whether the
    // move released it.
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINERID = :C"),
                  {{QStringLiteral("C"), bin}});
    // The failed change first: what it leaves is where the change then starts from.
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        for (const bool failing : {true, false}) {
            SCOPED_TRACE(failing ? "the container update fails" : "the change goes through");
            // The failure exists in the first pass alone. Being optional, it can be put in place
            // here and taken away before the tables are read and the second pass begins.
            std::optional<tvxtest::InjectedFailure> failure;
            if (failing) failure.emplace(*jail, QStringLiteral("CFGPROPC"), QStringLiteral("UPDATE"));
            ui::ScriptedResponder boxes;
            boxes.expect(
                QStringLiteral("If you change the actual location, the related Items will lose their actual "
                               "containers and you will need to reassign them.\r\n\r\nAre you sure you want "
                               "to change the Location?"),
                ui::Yes);
            // The failing pass shows a second box after the question. It is matched by a part of
            // its text, as the rest of the message is not the test's concern.
            if (failing) boxes.expectContaining(QStringLiteral("injected failure"));
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                h.click("btnEditRecord");
                // The pick itself asks the question and carries out the change, without waiting
                // for a save. By the next line it has either gone through or been undone.
                h.selectItem("cbLocation", "Room ROOM2");
                if (failing) {
                    EXPECT_EQ(h.find<QComboBox>("cbLocation")->currentText(), "Room ROOM1")
                        << "the pick is undone";
                    // The box alone could be put back while the dataset still held the new room,
                    // and a later save would then write it. The field is therefore checked as
                    // well.
                    EXPECT_EQ(dtmTarvex->qryProperty->fieldByName(QStringLiteral("LOCKEY"))->asInteger(),
                              room)
                        << "the record shows what is stored";
                }
                h.click("bbButton");
            });
            rv->fraTvxInmRecView1->btnViewProperty->click();
            driver.verify();
            boxes.verify();
            // The second pass has to update CFGPROPC to free the container, so the failure must be
            // gone by then.
            failure.reset();
            EXPECT_EQ(jail->scalar(QStringLiteral("SELECT LOCKEY FROM TVXIPROP")).toInt(),
                      failing ? room : other);
            EXPECT_EQ(jail->scalar(QStringLiteral("SELECT LOCATIONCODE FROM TVXIPROP")).toString(),
                      failing ? "ROOM1" : "ROOM2");
            // An item that lost its container reads as 0 here, because toInt turns a null into 0.
            EXPECT_EQ(jail->scalar(QStringLiteral("SELECT CONTAINERID FROM TVXPITEMS")).toInt(),
                      failing ? bin : 0);
            EXPECT_EQ(containerFree("2"), !failing) << "freed only when the items left it";
            // The two counts move together: 1 and 0 while the change fails, 0 and 1 after it. A
            // half-done move would show as 0 and 0 or as 1 and 1.
            EXPECT_EQ(onLoc(), failing ? 1 : 0);
            EXPECT_EQ(jail->scalar(QStringLiteral("SELECT ONLOC FROM CFGPROPL WHERE LOCKEY = :L"),
                                   {{QStringLiteral("L"), other}})
                          .toInt(),
                      failing ? 0 : 1);
            // The change is logged as an addition, and only when it went through; the failing pass
            // leaves no row behind.
            EXPECT_EQ(auditRows(QStringLiteral("Property Location Changed"), etAdd), failing ? 0 : 1);
        }
    });
}

// Items go one by one from the frame's pop-up menu: the shirt and the kept ring to a typed name
// (the belt keeps container 2 in use), then the belt (container 2 free again); unreleasing the
// shirt puts it back in container 2, in use again. An incomplete record is refused.
TEST_P(PropertyRecordTest, ReleasingAndUnreleasingSelectedItems) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}, {"BELT", "2"}, {"RING", ""}});
    // Items go out only from a record that has its receive date, receive time, officer name and
    // personnel number. Date and time are filled in here; the personnel number is taken away later
    // to bring about the refusal.
    jail->execute(QStringLiteral("UPDATE TVXIPROP SET RECDATE = :D, RECTIME = :T"),
                  {{QStringLiteral("D"), QDateTime(QDate(2026, 3, 1), QTime())},
                   {QStringLiteral("T"), QDateTime(QDate(2026, 3, 1), QTime(9, 30))}});
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINERID = :C"),
                  {{QStringLiteral("C"), containerId(room, "2")}});
    // The items are looked up by description, which differs for each of the three, so the checks
    // do not depend on row numbers.
    auto released = [&](const char *description) {
        return jail
            ->scalar(QStringLiteral("SELECT RELEASE FROM TVXPITEMS WHERE DESCRIPTION = :D"),
                     {{QStringLiteral("D"), QLatin1String(description)}})
            .toBool();
    };
    auto receiver = [&](const char *description) {
        return jail
            ->scalar(QStringLiteral("SELECT RELEASENAME FROM TVXPITEMS WHERE DESCRIPTION = :D"),
                     {{QStringLiteral("D"), QLatin1String(description)}})
            .toString();
    };
    // The old selection is cleared first because Select adds rows to it; without that, a later
    // step would still include the rows of the one before.
    auto select = [](TfraPropertyRec *f, std::initializer_list<int> rows) {
        QTableView *grid = f->fraItems->wwDBGrid1;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Builds the handler for the release window. The name is captured as a pointer, which is fine
    // for string literals, as they live as long as the program, though the handler runs long after
    // this call has returned.
    auto toRelative = [](const char *name) {
        return [name](ui::ModalWindow &w) {
            w.setText("edtName", name);
            w.click("btnReleaseProperty");
        };
    };
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            auto *f = h.widget()->findChild<TfraPropertyRec *>();
            ASSERT_TRUE(f);
            // The rows stand in the order stored: shirt 0, belt 1, ring 2.
            select(f, {0, 2});
            EXPECT_FALSE(f->actUnrelease->isEnabled()) << "nothing selected is released";
            ASSERT_TRUE(f->actReleaseSelectedItem->isEnabled());
            boxes.expect(QStringLiteral("Are you sure you want to release this item record?"), ui::Yes);
            // After the question is answered, this opens the release window and runs the first of
            // the two handlers queued below. One window serves both marked items, so both get the
            // same receiver.
            f->actReleaseSelectedItem->trigger();
            EXPECT_TRUE(released("SHIRT"));
            EXPECT_TRUE(released("RING"));
            EXPECT_FALSE(released("BELT"));
            // The shirt has left, but the belt is still unreleased in container 2, and one such
            // item keeps the container in use.
            EXPECT_FALSE(containerFree("2"));

            select(f, {1});
            boxes.expect(QStringLiteral("Are you sure you want to release this item record?"), ui::Yes);
            f->actReleaseSelectedItem->trigger();
            // The belt was the last unreleased item in container 2, so its release frees the
            // container.
            EXPECT_TRUE(containerFree("2"));

            select(f, {0, 1});
            EXPECT_FALSE(f->actReleaseSelectedItem->isEnabled()) << "all selected are out";
            select(f, {0});
            ASSERT_TRUE(f->actUnrelease->isEnabled());
            boxes.expect(QStringLiteral("Are you sure you want to unrelease these items?"), ui::Yes);
            // The shirt goes back to where it lay. That container 2 is in use again and that the
            // receiver is cleared is checked after the window has closed.
            f->actUnrelease->trigger();

            jail->execute(QStringLiteral("UPDATE TVXIPROP SET RECOFFNO = NULL"));
            // The officer number was changed behind the dataset's back, so the current record is
            // read again; the refusal depends on the frame seeing the missing number.
            dtmTarvex->qryProperty->refreshRecord();
            boxes.expect(ui::BoxIcon::Warning,
                         QStringLiteral("Cannot release or return Property Items from an incomplete "
                                        "record.\r\n\r\n Either Receive Date, Receive Time, Receive Officer "
                                        "Name or \r\nPersonnel No has not been filled in."));
            // The shirt is in custody again and could be released, so it is the missing number
            // that stops it. No third release window is queued, as the refusal comes before one
            // opens.
            select(f, {0});
            f->actReleaseSelectedItem->trigger();
            h.click("bbButton");
        });
        // The handlers are used in the order queued: the first name goes to shirt and ring, the
        // second to the belt.
        driver.then("frmPropertyRelease", toRelative("jane roe"));
        driver.then("frmPropertyRelease", toRelative("joe roe"));
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
        boxes.verify();
    });
    EXPECT_FALSE(released("SHIRT"));
    EXPECT_EQ(receiver("SHIRT"), "");
    EXPECT_TRUE(jail->scalar(QStringLiteral("SELECT ReleasedDateTime FROM TVXPITEMS WHERE DESCRIPTION = "
                                            "'SHIRT'"))
                    .isNull());
    // The names were typed in small letters and are stored in capitals.
    EXPECT_EQ(receiver("RING"), "JANE ROE");
    EXPECT_EQ(receiver("BELT"), "JOE ROE");
    EXPECT_FALSE(containerFree("2"));
}

// Editing an item: its photo is stored with who added it, a cleared photo leaves an empty photo
// row; switching the type to cash and back brings back the quantity typed; moving the item to
// another container leaves the container flags alone.
TEST_P(PropertyRecordTest, EditingAnItemAndItsPhoto) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINER = '2'"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes a small red square as a JPEG in memory. The same bytes are compared later with what
    // the item dialog gives back.
    image.save(&buffer, "JPG");
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        // Goes the whole way for each edit: opens the record, opens its item, runs the step, saves
        // and closes both windows. The second edit thus sees what was stored and not what a window
        // still remembered.
        auto editItem = [&, rv](const std::function<void(ui::ModalWindow &, TfrmPropertyAddEdit *)> &step) {
            ui::ModalDriver driver;
            driver.then("frmDetails", [](ui::ModalWindow &h) {
                // No row is marked first; View Item takes the record's single item. The click
                // returns once the item dialog is closed, and only then is the record window
                // closed.
                h.click("btnViewItem");
                h.click("bbButton");
            });
            driver.then("frmPropertyAddEdit", [&](ui::ModalWindow &d) {
                EXPECT_EQ(d.title(), "Edit property item in PROP0001");
                step(d, qobject_cast<TfrmPropertyAddEdit *>(d.widget()));
                d.click("btnSaveAndClose");
            });
            rv->fraTvxInmRecView1->btnViewProperty->click();
            driver.verify();
        };
        editItem([&](ui::ModalWindow &d, TfrmPropertyAddEdit *dlg) {
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 2");
            auto *qty = d.find<QSpinBox>("spnQuantity");
            qty->setValue(4);
            // The quantity runs 4, 1, 4: cash shows 1 in the box, while the 4 typed before is
            // remembered and comes back with a type that has a quantity.
            d.selectItem("cbItemType", "CASH");
            EXPECT_EQ(qty->value(), 1);
            d.selectItem("cbItemType", "JEWELRY");
            EXPECT_EQ(qty->value(), 4) << "the quantity typed comes back";
            // Typing a container's name into the find box is enough to choose it; no row is
            // clicked.
            d.setText("edtFindContainer", "10");
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 10");
            dlg->SetPhoto(jpeg, QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
        });
        editItem([&](ui::ModalWindow &d, TfrmPropertyAddEdit *dlg) {
            // The dialog has been closed and opened again since the photo was set, so equal bytes
            // mean that it was stored and read back unchanged.
            EXPECT_EQ(dlg->Photo(), jpeg);
            d.click("btnClearImage");
        });
    });
    const auto item = jail->rows(QStringLiteral("SELECT GROUPID, QTY, LOCATION, CONTAINERID FROM TVXPITEMS"));
    ASSERT_EQ(item.size(), 1);
    // The type is stored as the number of its choice, and 20003 belongs to JEWELRY, the type
    // picked last.
    EXPECT_EQ(item[0][0].toString(), "20003");
    EXPECT_EQ(item[0][1].toInt(), 4);
    EXPECT_EQ(item[0][2].toString(), "10");
    EXPECT_EQ(item[0][3].toInt(), containerId(room, "10"));
    EXPECT_FALSE(containerFree("2")) << "an edit leaves the flags alone";
    // The item now lies in container 10, yet its flag still says free: the edit touches neither
    // the flag of the container left nor that of the one entered.
    EXPECT_TRUE(containerFree("10"));
    const auto photo = jail->rows(QStringLiteral("SELECT PIMAGE, AddedBy, IMAGE_TYPE FROM TVXIMAGES"));
    ASSERT_EQ(photo.size(), 1) << "the cleared photo keeps its row";
    EXPECT_TRUE(photo[0][0].isNull() || photo[0][0].toByteArray().isEmpty());
    EXPECT_EQ(photo[0][1].toString(), kUser);
    EXPECT_EQ(photo[0][2].toString(), "Property");
}

// An item's quantity is a whole number from 1 to 10,000 as typed: more is refused with a word by
// every way of saving (a click, Enter, the button's letter), the window stays open with the
// quantity from before in the box and the cursor in it, and nothing of it is stored; a quantity
// written with the thousand separator is stored as meant.
TEST_P(PropertyRecordTest, AQuantityTypedIsStoredAsMeantOrRefusedWithAWord) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    // Reads the table anew at each call, so each refused save can be followed by a look at what is
    // stored.
    const auto storedQuantity = [this] { return jail->scalar(QStringLiteral("SELECT QTY FROM TVXPITEMS")); };
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            h.click("btnViewItem");
            h.click("bbButton");
        });
        driver.then("frmPropertyAddEdit", [&](ui::ModalWindow &d) {
            auto *qty = d.find<QSpinBox>("spnQuantity");
            auto *save = d.find<QPushButton>("btnSaveAndClose");
            // Both keys are sent to the quantity box itself, while the click goes to the button.
            // The text has to be checked on each of these roads, also when the save starts with
            // the cursor still in the box.
            const struct {
                const char *how;
                std::function<void()> give;
            } ways[] = {
                {"a click on Save and Close", [&] { QTest::mouseClick(save, Qt::LeftButton); }},
                {"Enter", [&] { QTest::keyClick(qty, Qt::Key_Return); }},
                {"Alt+S", [&] { QTest::keyClick(qty, Qt::Key_S, Qt::AltModifier); }},
            };
            for (const auto &way : ways) {
                SCOPED_TRACE(way.how);
                ui::ScriptedResponder boxes;
                boxes.expect(
                    ui::BoxIcon::Warning,
                    QStringLiteral("'10001' is not a quantity. Enter a whole number from 1 to 10,000."));
                // Given as text because setValue would limit the number to the box's range, and
                // the refusal would never be reached.
                d.setText("spnQuantity", QStringLiteral("10001"));
                way.give();
                QTest::qWait(300); // a button's letter clicks it after a moment
                boxes.verify();
                EXPECT_TRUE(d.widget()->isVisible()) << "closed over a refused quantity";
                // The stored item has quantity 1, so 1 is what a refusal has to bring back, both
                // as the value and as the text shown.
                EXPECT_EQ(qty->value(), 1);
                EXPECT_EQ(qty->text(), "1");
                EXPECT_TRUE(qty->hasFocus()) << "the cursor is put back in the box";
                EXPECT_EQ(storedQuantity().toInt(), 1);
            }
            // The same dialog is still open after three refusals and now saves. The comma is read
            // as a separator, so 1,200 is stored as 1200 and not as 1.
            d.setText("spnQuantity", QStringLiteral("1,200"));
            QTest::mouseClick(save, Qt::LeftButton);
        });
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
    });
    EXPECT_EQ(storedQuantity().toInt(), 1200);
}

// Tab and Shift+Tab through the item's container lists leave the chosen container as it is (the
// lists are no stops of their own rows, and reaching one chooses nothing); Space chooses the row
// a list is on, the arrows the row they reach.
TEST_P(PropertyRecordTest, TabThroughTheContainerListsKeepsTheChosenContainer) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        ui::ModalDriver driver;
        driver.then("frmDetails", [](ui::ModalWindow &h) {
            h.click("btnViewItem");
            h.click("bbButton");
        });
        driver.then("frmPropertyAddEdit", [&](ui::ModalWindow &d) {
            const QString chosen = QStringLiteral("Items will be stored in Container: 2");
            EXPECT_EQ(d.text("lblSelectedContainer"), chosen);
            auto *available = d.find<QTableView>("grdAvailableContainers");
            // Container 2 already holds the shirt and is listed as the inmate's own, which leaves
            // 1 and 10 here.
            ASSERT_EQ(available->model()->rowCount(), 2);
            d.find<QWidget>("edtFindContainer")->setFocus(Qt::TabFocusReason);
            QStringList path;
            for (const Qt::Key key :
                 {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab, Qt::Key_Backtab}) {
                // Each key goes to the widget that has the focus at that moment, as a user's key
                // would. A keyboard reports Shift+Tab as Backtab with Shift held, so the modifier
                // is sent along.
                QTest::keyClick(d.widget()->focusWidget(), key,
                                key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                path << d.widget()->focusWidget()->objectName();
                EXPECT_EQ(d.text("lblSelectedContainer"), chosen) << path.join(' ').toStdString();
            }
            // The third stop, path[2], is left open: it just has to lie outside the lists. The
            // first Shift+Tab must then lead back into the available containers, which path.mid(3)
            // checks.
            EXPECT_EQ(path.mid(0, 2), QStringList({"grdInmateContainers", "grdAvailableContainers"}));
            EXPECT_EQ(path.mid(3),
                      QStringList({"grdAvailableContainers", "grdInmateContainers", "edtFindContainer"}));
            available->setFocus(Qt::TabFocusReason);
            // The list is on its first row without having chosen it. Space chooses that row,
            // container 1, and Down then moves to the second row and chooses container 10 in one
            // step.
            QTest::keyClick(available, Qt::Key_Space);
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 1");
            QTest::keyClick(available, Qt::Key_Down);
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 10");
            // The last choice was container 10, so the stored 2 checked below also shows that
            // Cancel gives it up.
            d.click("btnCancel");
        });
        rv->fraTvxInmRecView1->btnViewProperty->click();
        driver.verify();
    });
    EXPECT_EQ(jail->scalar(QStringLiteral("SELECT LOCATION FROM TVXPITEMS")).toString(), "2");
}

// The Property tab's actions by the user's rights: viewing needs its own right, adding and
// deleting theirs on a booking in jail.
TEST_P(PropertyRecordTest, TabActionsFollowRights) {
    storedRecord("PROP0001", 1);
    // Read across the rows: LA for the program itself takes away adding and deleting but leaves
    // viewing, while LA for the view right closes viewing and nothing else.
    const struct {
        const char *name, *add, *del, *view, *run;
        bool canAdd, canDelete, canView;
    } cases[] = {
        {"full", "FA", "FA", "FA", "FA", true, true, true},
        {"limited add", "LA", "FA", "FA", "FA", false, true, true},
        {"no delete", "FA", "XX", "FA", "FA", true, false, true},
        {"no view", "FA", "FA", "LA", "FA", true, true, false},
        {"limited program", "FA", "FA", "FA", "LA", false, false, true},
    };
    // An ASSERT inside a helper ends the helper and not the test. The wrapper stops the test here,
    // before it goes on with a program that did not start.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setRight("TARVEX", "ADD_PROPERTY", c.add);
        setRight("TARVEX", "DELETE_PROPERTY", c.del);
        setRight("TARVEX", "VIEW_PROPERTY", c.view);
        viewSelected([&](ui::ModalWindow &w) {
            TfrmTvxInmRecView *rv = recordView(w);
            dtmTarvex->xsTvxAccessLevel = QLatin1String(c.run); // read once at sign-in
            rv->NavigateTabs(tabProperty);
            // Works the buttons out again after the level has been set just above, so that they
            // follow this case's level and not the one read at sign-in.
            rv->UpdateActions();
            EXPECT_EQ(rv->fraTvxInmRecView1->btnAddProperty->isEnabled(), c.canAdd);
            EXPECT_EQ(rv->fraTvxInmRecView1->btnDeleteProperty->isEnabled(), c.canDelete);
            EXPECT_EQ(rv->fraTvxInmRecView1->btnViewProperty->isEnabled(), c.canView);
            w.click("btnCloseCancel");
        });
    }
}

// Who may edit the record and change its items.
TEST_P(PropertyRecordTest, FrameRulesFollowRightsAndState) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    storedRecord("PROP0002", 2, {{"BELT", "2"}});
    // Gives the booking one released record beside the ordinary one, so that a case can choose
    // between them by number.
    jail->execute(QStringLiteral("UPDATE TVXIPROP SET PROPRELEASE = 1 WHERE PROPERTYNO = 'PROP0002'"));
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmTarvex *t = dtmTarvex;
    t->xsTvxNO = QStringLiteral("B1");
    // Loads both records of the booking once; each case then only moves to the record it needs.
    ReopenWithParam(t->qryProperty, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
    // The rules are read off by comparing rows. Without the add right the record cannot be edited
    // either. A released booking closes all three actions, and the right to edit released ones
    // gives back the edit alone. A released record can still be edited, but its items stay as they
    // are. View mode closes all three even with every right granted.
    const struct {
        const char *name, *run, *add, *del, *editReleased;
        bool releasedBooking, viewOnly, releasedRecord;
        bool edit, addItems, deleteItems;
    } cases[] = {
        {"full", "FA", "FA", "FA", "XX", false, false, false, true, true, true},
        {"view only", "FA", "FA", "FA", "FA", false, true, false, false, false, false},
        {"limited run level", "LA", "FA", "FA", "FA", false, false, false, false, false, false},
        {"no add right", "FA", "LA", "FA", "XX", false, false, false, false, false, true},
        {"no delete right", "FA", "FA", "XX", "XX", false, false, false, true, true, false},
        {"released booking", "FA", "FA", "FA", "XX", true, false, false, false, false, false},
        {"released booking, edit released", "FA", "FA", "FA", "FA", true, false, false, true, false, false},
        {"released record", "FA", "FA", "FA", "XX", false, false, true, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t->xsTvxAccessLevel = QLatin1String(c.run);
        t->xsAddProperty = QLatin1String(c.add);
        t->xsDeleteProperty = QLatin1String(c.del);
        t->xsEditReleasedInmate = QLatin1String(c.editReleased);
        t->xbIsRelease = c.releasedBooking;
        t->xbViewMode = c.viewOnly;
        // The record has to be current before the frame is made, since InitializePropGUI sets the
        // buttons from the current record and from the rights above.
        ASSERT_TRUE(t->qryProperty->locate(QStringLiteral("PROPERTYNO"), c.releasedRecord
                                                                             ? QStringLiteral("PROP0002")
                                                                             : QStringLiteral("PROP0001")));
        // A new dialog and frame for each case, so no button state is carried over. The frame is a
        // child of the dialog and is deleted with it at the end of the pass.
        QDialog host;
        auto *f = new TfraPropertyRec(&host);
        f->InitializePropGUI();
        EXPECT_EQ(f->btnEditRecord->isEnabled(), c.edit);
        EXPECT_EQ(f->btnAddItems->isEnabled(), c.addItems);
        EXPECT_EQ(f->btnDeleteItem->isEnabled(), c.deleteItems);
        EXPECT_TRUE(f->btnViewItem->isEnabled());
        EXPECT_EQ(f->chkReleaseAllItems->isChecked(), c.releasedRecord);
    }
    // These flags belong to the data module and not to the frame, so they are put back whichever
    // case stands last in the table.
    t->xbIsRelease = false;
    t->xbViewMode = false;
}

// The lines an item shows in the release and container-switch lists, and why it may not go.
TEST_P(PropertyRecordTest, ItemLinesForReleaseAndContainerSwitch) {
    // The expected lines hold amounts such as $12.35, so the currency format is fixed here and not
    // left to the settings of the machine.
    db::displayFormats().currencyFormat = 0;
    db::displayFormats().negCurrFormat = 1;
    TKvxMSQuery items(nullptr, jail.get());
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 15));
    // An empty error means that the item may go. Money is refused for release wherever it lies,
    // but cash in a container may change containers and is listed there like an ordinary item. A
    // kept item is the other way round: it can be released, but has no container to change. A
    // released item is refused in both lists, with the time it went out.
    const struct {
        const char *name;
        bool cash, inAccount, released, kept;
        const char *location;
        const char *releaseLine, *releaseError, *swapLine, *swapError;
    } cases[] = {
        {"stored", false, false, false, false, "2", "3 RING JEWELRY in Container 2.", "",
         "3 RING JEWELRY in Container 2.", ""},
        {"kept", false, false, false, true, "", "3 RING JEWELRY Kept By Inmate.", "",
         "3 RING JEWELRY Kept By Inmate.", "Item kept by inmate."},
        {"released", false, false, true, false, "2", "3 RING JEWELRY in Container 2.",
         "Item released on 03/05/2024 09:15:00.", "3 RING JEWELRY in Container 2.",
         "Item released on 03/05/2024 09:15:00."},
        {"cash stored", true, false, false, false, "2", "$12.35 Cash in Container 2. RING",
         "Money can't be returned or released from here.", "3 RING JEWELRY in Container 2.", ""},
        {"cash in account", true, true, false, false, "", "$12.35 Cash In Inmate Account. RING",
         "Money can't be returned or released from here.", "$12.35 Cash In Inmate Account. RING",
         "Cash in inmate account."},
        {"cash kept", true, false, false, true, "", "$12.35 Cash Kept By Inmate. RING",
         "Money can't be returned or released from here.", "3 RING JEWELRY Kept By Inmate.",
         "Item kept by inmate."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        items.close();
        // Selects constants and parameters without a table, so a case is one made-up row with the
        // field names the two functions read. Quantity, type and amount are the same throughout;
        // the flags and the place make the difference.
        items.setSql(QStringLiteral(
            "SELECT :CASH AS CASH, '12.35' AS CashAmount, :ACC AS InInmateAccount, :REL AS Release, :WHEN AS "
            "ReleasedDateTime, :KEPT AS KeptByInmate, 'JEWELRY' AS Type, :LOC AS Location, 'RING' AS "
            "Description, "
            "3 AS Qty"));
        items.setParam(QStringLiteral("CASH"), c.cash);
        items.setParam(QStringLiteral("ACC"), c.inAccount);
        items.setParam(QStringLiteral("REL"), c.released);
        items.setParam(QStringLiteral("WHEN"), when);
        items.setParam(QStringLiteral("KEPT"), c.kept);
        items.setParam(QStringLiteral("LOC"), QLatin1String(c.location));
        items.open();
        // Both functions read the current row of the same open query, so the two lines of a case
        // describe one and the same item.
        const TItemForRelease r = TdmPropertyCommon::GetItemForRelease(items);
        EXPECT_EQ(r.ItemDescription, QLatin1String(c.releaseLine));
        EXPECT_EQ(r.ErrorMessage, QLatin1String(c.releaseError));
        const TItemForRelease s = TdmPropertyCommon::GetItemForContainerSwap(items);
        EXPECT_EQ(s.ItemDescription, QLatin1String(c.swapLine));
        EXPECT_EQ(s.ErrorMessage, QLatin1String(c.swapError));
    }
}

// A container belongs to one booking while it holds an unreleased item; names sort as numbers only
// when every name of the location is a number.
TEST_P(PropertyRecordTest, ContainerListsOfALocation) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}});
    // Two items of booking B2: an unreleased one in container 10 and a released one in container
    // 1. The first takes its container away from other bookings, the second does not.
    jail->execute(
        QStringLiteral("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMINT, LOCKEY, CONTAINERID, "
                       "RELEASE, UNIQUEKEY) VALUES ('B2', 'PROP0001', 1, :L, :C, 0, 'OTHERBOOKINGITEM1'), "
                       "('B2', 'PROP0001', 2, :L, :C2, 1, 'OTHERBOOKINGITEM2')"),
        {{QStringLiteral("L"), room},
         {QStringLiteral("C"), containerId(room, "10")},
         {QStringLiteral("C2"), containerId(room, "1")}});
    TdmPropertyCommon common;
    common.SetConnection(jail.get());
    // Walks the dataset from its first row and keeps its order, so the comparisons below test the
    // sorting as well as the contents.
    auto names = [](TKvxMSQuery *q) {
        QStringList out;
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QStringLiteral("CONTAINER"))->asString();
        return out;
    };
    common.OpenContainers(room, QStringLiteral("B1"));
    EXPECT_EQ(names(common.qryInmateContainers), QStringList{"2"});
    EXPECT_EQ(names(common.qryAvailableContainers), QStringList{"1"}) << "10 holds B2's item, 2 holds B1's";
    common.OpenContainers(room, QStringLiteral("B2"));
    EXPECT_EQ(names(common.qryInmateContainers), QStringList{"10"}) << "a released item holds no container";

    container(room, "3");
    container(room, "11");
    // B9 has no items. Containers 2 and 10 are held by B1 and B2, which leaves 1, 3 and 11, and 11
    // after 3 shows that they are sorted as numbers.
    common.OpenContainers(room, QStringLiteral("B9"));
    EXPECT_EQ(names(common.qryAvailableContainers), (QStringList{"1", "3", "11"}));
    // One name that is not a number turns the whole location to text order: 11 now comes before 3.
    // The lists are opened again to take in the new container.
    container(room, "A");
    common.OpenContainers(room, QStringLiteral("B9"));
    EXPECT_EQ(names(common.qryAvailableContainers), (QStringList{"1", "11", "3", "A"}));
}

// On the workstation's screen the property lists show their numbers, types, places and officers
// whole beside the empty photo and release columns, and the receiving officer's box the whole
// name: the record view and the record window take the screen's width.
TEST_P(PropertyRecordTest, TheListsShowWholeOnTheWorkstationScreen) {
    storedRecord("PROP0001", 1, {{"READING GLASSES", ""}, {"BILLS AND COINS", ""}});
    // Adds a type with a long name, so that the type column is measured with a wide text.
    site->open(QStringLiteral("CFG"))
        ->execute(QStringLiteral("INSERT INTO CfgChoices (GroupID, ChoiceID, LongDescr, UniqueKey) VALUES "
                                 "(20, 20004, 'EYEGLASSES', :K)"),
                  {{QStringLiteral("K"), NewUniqueKey()}});
    // The officer is added to the personnel table too, as the box checked below should show the
    // name with its full length.
    site->open(QStringLiteral("EMPMAST"))
        ->execute(
            QStringLiteral("INSERT INTO EMPMAST (PERNO, NAME, CALLNO, HIDE, ISAPPARATUS, UNIQUEKEY) VALUES "
                           "('1052', 'DEP LUKE BRANNIGAN', '52', 0, 0, 'EMPPROPAAAAAAAAAAAAAA2')"));
    jail->execute(QStringLiteral("UPDATE TVXIPROP SET LOCATION = 'Property Room - Shelf 1', RECOFFNAME = "
                                 "'DEP LUKE BRANNIGAN', RECOFFNO = '1052', RECDATE = :D, RECTIME = :T"),
                  {{QStringLiteral("D"), QDateTime(QDate(2026, 12, 17), QTime(0, 0))},
                   {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(0, 47))}});
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET GROUPID = 20004 WHERE PROPITEMINT = 1"));
    // Turns the second item into cash the way the program stores it: no quantity, an amount, and
    // the account flag set. It was stored as kept by the inmate, so that flag is taken away.
    jail->execute(
        QStringLiteral("UPDATE TVXPITEMS SET GROUPID = 20001, CASH = 1, QTY = NULL, CASHAMOUNT = 76.19, "
                       "InInmateAccount = 1, KEPTBYINMATE = 0 WHERE PROPITEMINT = 2"));
    // Has to be set before onProperty, which opens the windows whose widths are measured.
    atWorkstation = true;
    onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
        QTableView *records = rv->fraTvxInmRecView1->fraProperty->wwDBGrid1;
        ASSERT_EQ(records->model()->rowCount(), 1);
        // Both helpers return a list of findings, so an empty list is the pass. The row count is
        // asserted first, because an empty grid would have no texts to cut.
        EXPECT_EQ(tvxtest::fitFaults(records), QStringList());
        EXPECT_EQ(tvxtest::cutColumns(records), QStringList());
        ui::ModalDriver driver;
        driver.then("frmDetails", [&](ui::ModalWindow &h) {
            QTableView *items = h.find<TfraTvxGenericGrid>("fraItems")->wwDBGrid1;
            ASSERT_EQ(items->model()->rowCount(), 2);
            EXPECT_EQ(tvxtest::fitFaults(items), QStringList());
            EXPECT_EQ(tvxtest::cutColumns(items), QStringList());
            auto *officer = h.find<QComboBox>("cbRecOfficer");
            ASSERT_EQ(officer->currentText(), "DEP LUKE BRANNIGAN");
            EXPECT_TRUE(showsWholeText(officer));
            h.click("bbButton");
        });
        QTest::mouseClick(rv->fraTvxInmRecView1->btnViewProperty, Qt::LeftButton);
        driver.verify();
    });
}

// Runs each test once for each entry of tvxtest::backends(). backendName makes the end of the
// test's name, so a failure tells which backend it belongs to.
INSTANTIATE_TEST_SUITE_P(Backends, PropertyRecordTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
