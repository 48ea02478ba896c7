// The property record frame's whole-record releases (the "Release All Items" box with the release to
// the inmate or to a relative, and its undo), moving items to another container, and the storage
// location picker's columns.
#include "PropertyFixture.h"
#include "details/fraPropertyRec.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "recordview/fraTvxGenericGrid.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace rvtest;

namespace {

const char *const kReleaseToInmateQuestion = "Are you sure you want to release this Property record?";
const char *const kReleaseToRelativeQuestion = "Are you sure you want to Release this property record ?";
const char *const kUndoQuestion =
    "Are you sure you wish to UNDO the release of this property record and clear all related fields?";

class PropertyFrameReleaseTest : public PropertyFixture {
protected:
    // PROP0001 of B1, received completely: a shirt and a belt in container 2, a ring the inmate
    // keeps, and cash in container 1; both containers are marked in use.
    void recordWithCash() {
        storedRecord("PROP0001", 1, {{"SHIRT", "2"}, {"BELT", "2"}, {"RING", ""}});
        jail->execute(
            QStringLiteral(
                "INSERT INTO TVXPITEMS (BOOKNO, KORVID, PROPERTYNO, PROPITEMNO, PROPITEMINT, GROUPID, "
                "DESCRIPTION, LOCATION, CONTAINERID, LOCKEY, KeptByInmate, RELEASE, CASH, CASHAMOUNT, "
                "InInmateAccount, UNIQUEKEY) VALUES ('B1', 'MB1', 'PROP0001', 'PROPITEM0004', 4, "
                "'20001', 'BILLS', '1', :C, :L, 0, 0, 1, '20.5', 0, 'ITEMPROP00014')"),
            {{QStringLiteral("C"), containerId(room, "1")}, {QStringLiteral("L"), room}});
        jail->execute(QStringLiteral("UPDATE TVXIPROP SET RECDATE = :D, RECTIME = :T"),
                      {{QStringLiteral("D"), QDateTime(QDate(2026, 3, 1), QTime())},
                       {QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(9, 30))}});
        jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINER IN ('1', '2')"));
    }
    // The frame of B1's first record in the detail host, started with "&Edit Record".
    void onFrame(const std::function<void(ui::ModalWindow &, TfraPropertyRec *)> &step) {
        onProperty([&](ui::ModalWindow &, TfrmTvxInmRecView *rv) {
            ui::ModalDriver driver;
            driver.then("frmDetails", [&](ui::ModalWindow &h) {
                auto *f = h.widget()->findChild<TfraPropertyRec *>();
                ASSERT_TRUE(f);
                h.click("btnEditRecord");
                step(h, f);
                h.click("bbButton");
            });
            rv->fraTvxInmRecView1->btnViewProperty->click();
            driver.verify();
        });
    }
    // The return date, time and officer as the officer enters them.
    void enterReturn(ui::ModalWindow &h) {
        h.setDate("dtpRetDate", QDate(2026, 3, 2));
        h.setTime("dtpRetTime", QTime(14, 5));
        h.selectItem("cbRetOfficer", "SMITH, PAT");
    }
    QVariantList record() {
        return jail
            ->rows(QStringLiteral("SELECT PROPRELEASE, RELEASETONAME, RELEASETOMNINO, RETOFFNAME, RETOFFNO, "
                                  "RETDATE FROM TVXIPROP WHERE PROPERTYNO = 'PROP0001'"))
            .value(0);
    }
    // Description and receiver of every item still in the jail or released.
    QStringList items(bool released) {
        QStringList out;
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT DESCRIPTION, RELEASENAME, RELEASE FROM TVXPITEMS ORDER BY "
                                       "PROPITEMINT")))
            if (r[2].toBool() == released) out << r[0].toString() + QLatin1Char('/') + r[1].toString();
        return out;
    }
    // Container and location key of an item.
    std::pair<QString, int> placeOf(const char *description) {
        const QVariantList r = jail->rows(QStringLiteral("SELECT LOCATION, LOCKEY FROM TVXPITEMS WHERE "
                                                         "DESCRIPTION = :D"),
                                          {{QStringLiteral("D"), QLatin1String(description)}})
                                   .value(0);
        return {r.value(0).toString(), r.value(1).toInt()};
    }
    static void select(TfraPropertyRec *f, std::initializer_list<int> rows) {
        QTableView *grid = f->fraItems->wwDBGrid1;
        grid->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f->UpdateActions();
    }
};

} // namespace

// The road of a whole record to the inmate: the box opens the return fields, the button waits for
// the return date, time and officer, then the record, all its items (cash too) and their
// containers go together; the place in the room stays counted. Undoing is asked first: No keeps
// the record released, Yes brings every item back into its container.
TEST_P(PropertyFrameReleaseTest, ReleaseAllItemsToTheInmateAndUndo) {
    recordWithCash();
    onFrame([&](ui::ModalWindow &h, TfraPropertyRec *f) {
        ui::ScriptedResponder boxes;
        EXPECT_FALSE(f->dtpRetDate->isEnabled()) << "return fields shut while the box is clear";
        ASSERT_TRUE(f->chkReleaseAllItems->isEnabled());
        EXPECT_FALSE(f->btnReleaseToInmate->isEnabled());
        h.setChecked("chkReleaseAllItems", true);
        EXPECT_TRUE(f->dtpRetDate->isEnabled());
        EXPECT_TRUE(f->cbRetOfficer->isEnabled());
        EXPECT_FALSE(f->btnReleaseToInmate->isEnabled()) << "no return date, time and officer yet";
        enterReturn(h);
        EXPECT_EQ(h.text("edtRetOffNo"), "0300");
        ASSERT_TRUE(f->btnReleaseToInmate->isEnabled());
        ASSERT_TRUE(f->btnReleaseToRelative->isEnabled());
        boxes.expect(QLatin1String(kReleaseToInmateQuestion), ui::Yes);
        h.click("btnReleaseToInmate");
        boxes.verify();
        EXPECT_FALSE(f->gbRecord->isEnabled());

        const QVariantList r = record();
        EXPECT_TRUE(r[0].toBool());
        EXPECT_EQ(r[1].toString(), "ADAMS, ANN ");
        EXPECT_EQ(r[2].toString(), "MB1");
        EXPECT_EQ(r[3].toString(), "SMITH, PAT");
        EXPECT_EQ(r[4].toString(), "0300");
        EXPECT_EQ(r[5].toDate(), QDate(2026, 3, 2));
        EXPECT_EQ(items(false), QStringList());
        EXPECT_EQ(items(true), (QStringList{"SHIRT/ADAMS, ANN ", "BELT/ADAMS, ANN ", "RING/ADAMS, ANN ",
                                            "BILLS/ADAMS, ANN "}));
        EXPECT_TRUE(containerFree("1"));
        EXPECT_TRUE(containerFree("2"));
        EXPECT_EQ(onLoc(), 1);
        EXPECT_EQ(auditRows(QStringLiteral("Release To Inmate"), etUpdate), 1);

        h.click("btnEditRecord");
        boxes.expect(QLatin1String(kUndoQuestion), ui::No);
        h.setChecked("chkReleaseAllItems", false);
        boxes.verify();
        EXPECT_TRUE(f->chkReleaseAllItems->isChecked()) << "No keeps the box ticked";
        EXPECT_TRUE(record()[0].toBool());

        boxes.expect(QLatin1String(kUndoQuestion), ui::Yes);
        h.setChecked("chkReleaseAllItems", false);
        boxes.verify();
        EXPECT_FALSE(f->chkReleaseAllItems->isChecked());
        EXPECT_FALSE(f->dtpRetDate->isEnabled());
        EXPECT_TRUE(f->btnAddItems->isEnabled()) << "an open record takes items again";
    });
    const QVariantList r = record();
    EXPECT_FALSE(r[0].toBool());
    EXPECT_EQ(r[1].toString(), "");
    EXPECT_EQ(r[3].toString(), "");
    EXPECT_TRUE(r[5].isNull());
    EXPECT_EQ(items(false), (QStringList{"SHIRT/", "BELT/", "RING/", "BILLS/"}));
    EXPECT_FALSE(containerFree("1"));
    EXPECT_FALSE(containerFree("2"));
    EXPECT_TRUE(containerFree("10"));
    EXPECT_EQ(onLoc(), 1);
}

// To a relative: every row is offered, the cash under "Can't Be Released"; a typed name carries no
// person number, and the record, all items and the containers go in one step.
TEST_P(PropertyFrameReleaseTest, ReleaseAllItemsToARelative) {
    recordWithCash();
    onFrame([&](ui::ModalWindow &h, TfraPropertyRec *) {
        ui::ScriptedResponder boxes;
        ui::ModalDriver driver;
        h.setChecked("chkReleaseAllItems", true);
        enterReturn(h);
        driver.then("frmPropertyRelease", [](ui::ModalWindow &d) {
            auto *refused = d.find<QListWidget>("lstErrors");
            ASSERT_EQ(refused->count(), 2);
            EXPECT_EQ(refused->item(1)->text(), "      Money can't be returned or released from here.");
            EXPECT_EQ(d.find<QListWidget>("lstItems")->count(), 3);
            EXPECT_EQ(d.text("lblItemCount"), "3 items will be released.");
            d.setText("edtName", "jane roe");
            d.click("btnReleaseProperty");
        });
        boxes.expect(QLatin1String(kReleaseToRelativeQuestion), ui::Yes);
        h.click("btnReleaseToRelative");
        driver.verify();
        boxes.verify();
    });
    const QVariantList r = record();
    EXPECT_TRUE(r[0].toBool());
    EXPECT_EQ(r[1].toString(), "JANE ROE");
    EXPECT_TRUE(r[2].isNull() || r[2].toString().isEmpty());
    EXPECT_EQ(items(true),
              (QStringList{"SHIRT/JANE ROE", "BELT/JANE ROE", "RING/JANE ROE", "BILLS/JANE ROE"}));
    EXPECT_TRUE(containerFree("1"));
    EXPECT_TRUE(containerFree("2"));
    EXPECT_EQ(auditRows(QStringLiteral("Release To Relative"), etUpdate), 1);
}

// A failure half-way (the containers' flags cannot be written) leaves the record and every item as
// they were, and no log row.
TEST_P(PropertyFrameReleaseTest, AFailedReleaseChangesNothing) {
    recordWithCash();
    onFrame([&](ui::ModalWindow &h, TfraPropertyRec *) {
        ui::ScriptedResponder boxes;
        h.setChecked("chkReleaseAllItems", true);
        enterReturn(h);
        jail->execute(QStringLiteral("DROP TABLE CFGPROPC"));
        boxes.expect(QLatin1String(kReleaseToInmateQuestion), ui::Yes);
        boxes.expectContaining(QStringLiteral("TdtmJAILCFG.UpdateContainerStatus"));
        h.click("btnReleaseToInmate");
        boxes.verify();
    });
    EXPECT_FALSE(record()[0].toBool());
    EXPECT_TRUE(record()[1].toString().isEmpty());
    EXPECT_EQ(items(true), QStringList());
    EXPECT_EQ(auditRows(QStringLiteral("Release To Inmate")), 0);
}

// What each whole-record release refuses, and that a refusal changes nothing.
TEST_P(PropertyFrameReleaseTest, WholeRecordReleasesRefuse) {
    recordWithCash();
    ASSERT_NO_FATAL_FAILURE(start());
    TdtmTarvex *t = dtmTarvex;
    t->xsTvxNO = QStringLiteral("B1");
    t->xsTvxAccessLevel = t->xsReleaseProperty = t->xsAddProperty = QStringLiteral("FA");
    ReopenWithParam(t->qryProperty, QStringLiteral("BOOKNO"), QStringLiteral("B1"));
    const struct {
        const char *name, *update;
        bool toInmate;
        const char *refusal;
    } cases[] = {
        {"incomplete, to the inmate", "UPDATE TVXIPROP SET RECOFFNO = NULL", true,
         "Cannot release or return property from an incomplete record.\r\n\r\n Either Receive Date, Receive "
         "Time, Receive Officer Name or \r\nPersonnel No has not been filled in."},
        {"incomplete, to a relative", "UPDATE TVXIPROP SET RECTIME = NULL", false,
         "Cannot release or return property from an incomplete record. Either Receive Date, Receive Time, "
         "Receive Officer Name or Personnel No has not been fill in."},
        {"released, to the inmate", "UPDATE TVXIPROP SET PROPRELEASE = 1", true,
         "This property record has already been released."},
        {"released, to a relative", "UPDATE TVXIPROP SET PROPRELEASE = 1", false,
         "This property record has already been released."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Returned as entered, so that both buttons are open.
        jail->execute(QStringLiteral("UPDATE TVXIPROP SET PROPRELEASE = 0, RECOFFNO = '0300', RECTIME = :T, "
                                     "RETDATE = :D, RETTIME = :T, RETOFFNAME = 'SMITH, PAT'"),
                      {{QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(9, 30))},
                       {QStringLiteral("D"), QDateTime(QDate(2026, 3, 2), QTime())}});
        jail->execute(QLatin1String(c.update));
        ReopenKeepPosition(t->qryProperty);
        QDialog host;
        auto *f = new TfraPropertyRec(&host);
        f->InitializePropGUI();
        f->chkReleaseAllItems->setChecked(true);
        f->UpdateActions();
        QAction *release = c.toInmate ? f->actReleaseToInmate : f->actReleaseToRelative;
        ASSERT_TRUE(release->isEnabled());
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Warning, QLatin1String(c.refusal));
        release->trigger();
        boxes.verify();
        EXPECT_EQ(items(true), QStringList());
        EXPECT_TRUE(record()[1].toString().isEmpty());
        EXPECT_EQ(record()[0].toBool(), QLatin1String(c.update).contains(QLatin1String("PROPRELEASE")));
    }
}

// Moving items: the dialog offers the booking's containers first and lists what cannot move; the
// container an item leaves is free once empty, the chosen one in use; an item that lost its place
// with a location change gets the record's location back. Cancel moves nothing.
TEST_P(PropertyFrameReleaseTest, ChangeItemContainer) {
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}, {"BELT", "2"}, {"RING", ""}, {"CAP", "10"}});
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 0 WHERE CONTAINER IN ('2', '10')"));
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET LOCKEY = 0, CONTAINERID = 0, LOCATION = '' WHERE "
                                 "DESCRIPTION = 'CAP'"));
    jail->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = 1 WHERE CONTAINER = '10'"));
    onFrame([&](ui::ModalWindow &, TfraPropertyRec *f) {
        ui::ModalDriver driver;
        select(f, {2});
        EXPECT_FALSE(f->actSwapContainer->isEnabled()) << "a kept item cannot move";

        select(f, {0});
        ASSERT_TRUE(f->actSwapContainer->isEnabled());
        driver.then("frmPropertySwitchContainer", [](ui::ModalWindow &d) {
            EXPECT_EQ(d.title(), "Switch Container");
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 2")
                << "the booking's own container first";
            EXPECT_FALSE(d.find<QLabel>("lblCantMove")->isVisible());
            d.setText("edtFindContainer", "1");
            EXPECT_EQ(d.text("lblSelectedContainer"), "Items will be stored in Container: 1");
            d.click("btnCancel");
        });
        f->actSwapContainer->trigger();
        driver.verify();
        EXPECT_EQ(placeOf("SHIRT").first, "2") << "cancel moves nothing";

        driver.then("frmPropertySwitchContainer", [](ui::ModalWindow &d) {
            EXPECT_EQ(d.text("lblItemCount"), "1 item will be moved.");
            d.setText("edtFindContainer", "1");
            d.click("btnSwitchContainer");
        });
        f->actSwapContainer->trigger();
        driver.verify();
        EXPECT_EQ(placeOf("SHIRT").first, "1");
        EXPECT_FALSE(containerFree("2")) << "the belt is still in it";
        EXPECT_FALSE(containerFree("1"));

        select(f, {1, 2, 3});
        driver.then("frmPropertySwitchContainer", [](ui::ModalWindow &d) {
            auto *refused = d.find<QListWidget>("lstErrors");
            ASSERT_EQ(refused->count(), 2);
            EXPECT_EQ(refused->item(0)->text(), "1 RING CLOTHING Kept By Inmate.");
            EXPECT_EQ(refused->item(1)->text(), "      Item kept by inmate.");
            EXPECT_EQ(d.text("lblItemCount"), "2 items will be moved.");
            d.setText("edtFindContainer", "10");
            d.click("btnSwitchContainer");
        });
        f->actSwapContainer->trigger();
        driver.verify();
        EXPECT_EQ(f->fraItems->wwDBGrid1->model()->rowCount(), 4);
    });
    EXPECT_EQ(placeOf("BELT"), std::make_pair(QStringLiteral("10"), room));
    EXPECT_EQ(placeOf("CAP"), std::make_pair(QStringLiteral("10"), room)) << "the record's location again";
    EXPECT_EQ(placeOf("RING").first, "");
    EXPECT_TRUE(containerFree("2")) << "empty now";
    EXPECT_FALSE(containerFree("10"));
    EXPECT_FALSE(containerFree("1"));
    EXPECT_EQ(onLoc(), 1);
}

// The location picker shows, per room, its containers, how many hold items of inmates in jail
// (released items and released bookings do not count) and whether it is full.
TEST_P(PropertyFrameReleaseTest, LocationPickerColumns) {
    const int small = location("SMALL", 3, false);
    const int bin = container(small, "S1");
    storedRecord("PROP0001", 1, {{"SHIRT", "2"}, {"BELT", "2"}, {"CAP", "1"}});
    jail->execute(QStringLiteral("UPDATE TVXPITEMS SET RELEASE = 1 WHERE DESCRIPTION = 'CAP'"));
    // Container 10 holds an item of a released booking; S1 one of B1's.
    jail->execute(
        QStringLiteral(
            "INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMINT, LOCKEY, CONTAINERID, RELEASE, "
            "UNIQUEKEY) VALUES ('H1', 'PROP0001', 1, :L, :C, 0, 'HISTORYITEM1'), ('B1', 'PROP0009', "
            "1, :S, :SC, 0, 'SMALLITEM1')"),
        {{QStringLiteral("L"), room},
         {QStringLiteral("C"), containerId(room, "10")},
         {QStringLiteral("S"), small},
         {QStringLiteral("SC"), bin}});
    onFrame([&](ui::ModalWindow &, TfraPropertyRec *f) {
        QAbstractItemModel *m = f->cbLocation->model();
        ASSERT_EQ(m->columnCount(), 5);
        QStringList titles;
        for (int c = 0; c < 5; ++c)
            titles << m->headerData(c, Qt::Horizontal).toString().replace('\n', ' ');
        EXPECT_EQ(titles, (QStringList{"Description", "Code", "On Location", "In Use", "Full"}));
        ASSERT_EQ(m->rowCount(), 2);
        auto row = [m](int r) {
            QStringList out;
            for (int c = 0; c < 5; ++c)
                out << m->index(r, c).data().toString();
            return out;
        };
        EXPECT_EQ(row(0), (QStringList{"Room ROOM1", "ROOM1", "3", "1", "No"}));
        EXPECT_EQ(row(1), (QStringList{"Room SMALL", "SMALL", "1", "1", "Yes"}));
        EXPECT_EQ(f->cbRecOfficer->model()->columnCount(), 2);
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, PropertyFrameReleaseTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
