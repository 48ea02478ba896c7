// Property records and items of a booking, and the storage places they take in the property rooms.
#include "SiteFixture.h"
#include "foundation/data/KeptReads.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "harness/ScriptedResponder.h"
#include <gtest/gtest.h>

using namespace db;

namespace {

// The clock is fixed so that the record's stored date and time can be compared exactly instead of
// within a tolerance.
const QDateTime kPropNow(QDate(2024, 5, 10), QTime(14, 30, 0));
const char *const kAddPropertyRecord = "Add new PROPERTY record?";
const char *const kDeletePropertyQuestion =
    "Are you sure you want to delete the selected Property \r\nRecord?";

// Each test works on booking B1 through a real module and reads the outcome back over its own JAIL
// connection, so checks see what was stored, not what the module holds in memory. The module's
// helpers are reached through global pointers, which the fixture aims at objects it owns.
class PropertyTest : public tvxtest::SiteFixture {
protected:
    // Order matters: the clock is set before anything can ask for the time, and the number and
    // settings globals are filled before the module is built, so it finds them in place.
    void SetUp() override {
        TdtmTarvex::SetClock([] { return kPropNow; });
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        numbers = std::make_unique<TdtmJailGetNextNumber>();
        dtmJailGetNextNumber = numbers.get();
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = "K1";
        // The parameter has to be bound before the open. It ties the list to B1, which has no
        // records at the start of a test.
        module->qryProperty->setParam("BOOKNO", "B1");
        module->qryProperty->open();
    }
    // Takes things down in reverse: the module goes while its helpers still exist, and the
    // connections close before the base fixture ends. Each global is cleared so that no later test
    // meets a dangling pointer, and the clock override is removed because it is static and would
    // outlive this test.
    void TearDown() override {
        module.reset();
        dtmTarvex = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        numbers.reset();
        dtmJailGetNextNumber = nullptr;
        cfg.reset();
        jail.reset();
        TdtmTarvex::SetClock(nullptr);
        SiteFixture::TearDown();
    }

    // A storage location; answers its key.
    int location(const QString &code, int allow, int onLoc) {
        // AVAILABLE is derived from the two counts, so a row starts consistent even when overfull:
        // 0 of 2 is stored as true, 5 of 2 as false.
        jail->execute(
            "INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, UNIQUEKEY) VALUES "
            "(:C, :L, :A, :O, :V, :U)",
            {{"C", code},
             {"L", "Room " + code},
             {"A", allow},
             {"O", onLoc},
             {"V", onLoc < allow},
             {"U", NewUniqueKey()}});
        // The insert leaves LOCKEY out, so the key is read back by code. A code must therefore be
        // used once per test, or the wrong key could come back.
        return jail->scalar("SELECT LOCKEY FROM CFGPROPL WHERE LOCATIONCODE = :C", {{"C", code}}).toInt();
    }
    // Count and flag are compared as one value, so a count that is right beside a stale flag still
    // fails.
    struct Places {
        int onLoc;
        bool available;
        bool operator==(const Places &o) const { return onLoc == o.onLoc && available == o.available; }
    };
    // The key must belong to an existing location, because the first row is read without checking
    // that there is one.
    Places places(int key) {
        const auto r = jail->rows("SELECT ONLOC, AVAILABLE FROM CFGPROPL WHERE LOCKEY = :K", {{"K", key}});
        return {r.value(0).value(0).toInt(), r.value(0).value(1).toBool()};
    }
    // Every location holds 0..ALLOW records and says it is available exactly when one more fits.
    void expectConsistentPlaces() {
        for (const auto &r : jail->rows("SELECT LOCATIONCODE, ALLOW, ONLOC, AVAILABLE FROM CFGPROPL")) {
            const int allow = r[1].toInt(), onLoc = r[2].toInt();
            EXPECT_GE(onLoc, 0) << r[0].toString().toStdString();
            // A negative ALLOW is treated as no room at all, so the upper bound does not drop
            // below zero. Call this only where the test started from counts within their limits; a
            // location stored as 5 of 2 would fail here.
            EXPECT_LE(onLoc, std::max(allow, 0)) << r[0].toString().toStdString();
            EXPECT_EQ(r[3].toBool(), onLoc < allow) << r[0].toString().toStdString();
        }
    }

    // Adds a record through the module and saves it at the location (0: none).
    QString addRecord(int lockey) {
        // The answer is queued first, because the question comes up inside AddPropertyRec.
        boxes.expect(kAddPropertyRecord, ui::Yes);
        EXPECT_TRUE(module->AddPropertyRec());
        if (lockey) module->qryProperty->fieldByName("LOCKEY")->setValue(lockey);
        module->PostPropertyRec();
        // The number is read after the post, not before, since saving may settle on a later number
        // than the one first offered.
        return module->qryProperty->value("PROPERTYNO").toString();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and
    // the calling test goes on.
    void moveRecord(const QString &propertyNo, int lockey) {
        ASSERT_TRUE(module->qryProperty->locate("PROPERTYNO", propertyNo));
        module->qryProperty->edit();
        module->qryProperty->fieldByName("LOCKEY")->setValue(lockey);
        module->PostPropertyRec();
    }
    bool deleteRecord(const QString &propertyNo) {
        // DeletePropertyRec works on the current record, so the cursor is placed first. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(module->qryProperty->locate("PROPERTYNO", propertyNo));
        boxes.expect(kDeletePropertyQuestion, ui::Yes);
        return module->DeletePropertyRec();
    }
    int rows(const char *table) {
        // A table name cannot be bound as a parameter, so it is put into the text; pass only
        // literals.
        return jail->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BOOKNO = 'B1'").arg(table)).toInt();
    }

    std::unique_ptr<Connection> jail, cfg;
    std::unique_ptr<TdtmJailGetNextNumber> numbers;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmTarvex> module;
    // A complaint from the responder becomes a nonfatal failure, so the test continues and can
    // report further mismatches.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(PropertyTest, RecordsAndItemsAreNumberedWithinTheirParent) {
    TdtmTarvex &m = *module;
    boxes.expect(kAddPropertyRecord, ui::No);
    // Answering No must leave the dataset out of edit mode, with no half-made record behind.
    EXPECT_FALSE(m.AddPropertyRec());
    EXPECT_FALSE(m.qryProperty->isEditing());

    EXPECT_EQ(addRecord(0), "PROP0001");
    TKvxMSQuery *p = m.qryProperty;
    EXPECT_EQ(p->value("BOOKNO").toString(), "B1");
    EXPECT_EQ(p->value("KORVID").toString(), "K1");
    EXPECT_EQ(p->fieldByName("RECDATE")->asDate(), kPropNow.date());
    EXPECT_EQ(p->fieldByName("RECTIME")->asTime(), kPropNow.time());
    EXPECT_EQ(addRecord(0), "PROP0002");

    // The item adder saves a record still being edited first, and fills the chosen container.
    boxes.expect(kAddPropertyRecord, ui::Yes);
    // This record is deliberately left unposted, so that the item adder meets a parent still in
    // edit.
    ASSERT_TRUE(m.AddPropertyRec());
    // These three values stand for the officer's choice of container; with true, AddPropItems
    // copies them into LOCATION, CONTAINERID and LOCKEY of the new item.
    m.xsActualContainerDesc = "BIN 7";
    m.xiActualContainerKey = 7;
    m.xiActualLocationKey = 3;
    boxes.expect(ui::BoxIcon::Information, "Add new PROPERTY ITEM record?", ui::Yes);
    ASSERT_TRUE(m.AddPropItems(true));
    EXPECT_EQ(rows("TVXIPROP"), 3) << "the record was saved before its item";
    TKvxMSQuery *i = m.qryPropItems;
    EXPECT_EQ(i->value("PROPITEMNO").toString(), "PROPITEM0001");
    EXPECT_EQ(i->value("PROPERTYNO").toString(), "PROP0003");
    EXPECT_EQ(i->value("LOCATION").toString(), "BIN 7");
    EXPECT_EQ(i->value("CONTAINERID").toInt(), 7);
    EXPECT_EQ(i->value("LOCKEY").toInt(), 3);
    i->post();
    // With false no question is asked, so no answer is queued. The item number goes on from the
    // first item of the same record.
    ASSERT_TRUE(m.AddPropItems(false));
    EXPECT_EQ(i->value("PROPITEMNO").toString(), "PROPITEM0002");
    i->post();

    // Scrolling the records follows with their items.
    p->first();
    EXPECT_TRUE(i->isEmpty());
    p->last();
    EXPECT_EQ(i->recordCount(), 2);

    // The highest number comes back once its record is gone.
    EXPECT_TRUE(deleteRecord("PROP0002"));
    // PROP0001 and PROP0003 remain, so the last record is the one with two items and its deletion
    // is refused.
    p->last();
    boxes.expect(
        ui::BoxIcon::Information,
        "This property record has items related to it. You cannot delete this\rrecord until the items "
        "are deleted.");
    EXPECT_FALSE(m.DeletePropertyRec());
    EXPECT_EQ(rows("TVXIPROP"), 2);
    // The items are removed behind the module's back, which leaves PROP0003 free to go. Only
    // PROP0001 is then left, so the next number is PROP0002 again.
    jail->execute("DELETE FROM TVXPITEMS");
    EXPECT_TRUE(deleteRecord("PROP0003"));
    EXPECT_EQ(addRecord(0), "PROP0002");
}

// Follows the counts through a sequence in which each step builds on the one before, so the steps
// cannot be reordered.
TEST_P(PropertyTest, StorageCountsFollowAddMoveAndDelete) {
    const int roomA = location("A", 2, 0);
    const int roomB = location("B", 1, 0);
    const int closed = location("X", 0, 0);

    const QString first = addRecord(roomA);
    EXPECT_EQ(places(roomA), (Places{1, true}));
    const QString second = addRecord(roomA);
    EXPECT_EQ(places(roomA), (Places{2, false})) << "full";
    expectConsistentPlaces();

    // The move gives back one place and takes another: room A goes from 2 to 1 and opens again,
    // room B goes from 0 to 1 and is full.
    moveRecord(second, roomB);
    EXPECT_EQ(places(roomA), (Places{1, true}));
    EXPECT_EQ(places(roomB), (Places{1, false}));
    // Editing anything else leaves the places alone.
    module->qryProperty->edit();
    module->qryProperty->fieldByName("COMMENTS")->setValue("watch and ring");
    module->PostPropertyRec();
    EXPECT_EQ(places(roomB), (Places{1, false}));

    // A full location stores the record but counts no further; a closed one never counts.
    const QString third = addRecord(roomB);
    EXPECT_EQ(places(roomB), (Places{1, false}));
    addRecord(closed);
    EXPECT_EQ(places(closed), (Places{0, false}));
    expectConsistentPlaces();

    // Room B holds two records but counted only one. Deleting the first brings it to 0 and marks
    // it available, although the other record is still stored there; deleting that one then has
    // nothing left to give back.
    EXPECT_TRUE(deleteRecord(second));
    EXPECT_EQ(places(roomB), (Places{0, true}));
    EXPECT_TRUE(deleteRecord(third));
    EXPECT_EQ(places(roomB), (Places{0, true})) << "never below zero";
    boxes.expect(kDeletePropertyQuestion, ui::No);
    ASSERT_TRUE(module->qryProperty->locate("PROPERTYNO", first));
    EXPECT_FALSE(module->DeletePropertyRec());
    // A deletion answered with No must not give back the place of the record that stays.
    EXPECT_EQ(places(roomA), (Places{1, true}));
    expectConsistentPlaces();
}

// A record the database refuses (here its key is another record's) is not stored; its place is not
// taken. (A number taken meanwhile is no refusal: the record takes the next one.)
TEST_P(PropertyTest, RefusedSaveTakesNoPlace) {
    // With 1 of 3 taken the location has room, so an unchanged count shows that the refusal
    // stopped the increment, not a lack of space.
    const int room = location("A", 3, 1);
    boxes.expect(kAddPropertyRecord, ui::Yes);
    ASSERT_TRUE(module->AddPropertyRec());
    module->qryProperty->fieldByName("LOCKEY")->setValue(room);
    // The clashing row is inserted after the module's record was begun. It carries a different
    // property number, so it is the key that causes the refusal.
    module->qryProperty->fieldByName("UNIQUEKEY")->setValue("OTHERWORKSTATIONAAAAA1");
    jail->execute(
        "INSERT INTO TVXIPROP (BOOKNO, PROPERTYNO, PROPERTYINT, UNIQUEKEY) VALUES ('B1', 'PROP0007', 7, "
        "'OTHERWORKSTATIONAAAAA1')");
    EXPECT_ANY_THROW(module->PostPropertyRec());
    // The failed save leaves the record in edit, so what was entered is still there to correct or
    // cancel.
    EXPECT_TRUE(module->qryProperty->isEditing());
    EXPECT_EQ(places(room), (Places{1, true}));
}

// Giving back and taking places, from any count a site may have stored (even one over ALLOW).
TEST_P(PropertyTest, PlacesStayWithinZeroAndAllow) {
    // Each row starts two locations from the same counts, one to give a place back and one to take
    // one. Giving back also trims an overfull count: 5 of 2 becomes 2, not 4, and stays
    // unavailable. A refused take leaves the count as it was, so 5 stays 5.
    const struct {
        int allow, onLoc;
        Places afterGive;
        bool taken;
        Places afterTake;
    } cases[] = {
        {3, 0, {0, true}, true, {1, true}},    {3, 3, {2, true}, false, {3, false}},
        {2, 5, {2, false}, false, {5, false}}, {0, 0, {0, false}, false, {0, false}},
        {1, 1, {0, true}, false, {1, false}},  {2, 1, {0, true}, true, {2, false}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        // The G and T prefixes with the case number keep the codes distinct, as location() finds
        // its key by code.
        const int give = location(QString("G%1").arg(n), c.allow, c.onLoc);
        const int take = location(QString("T%1").arg(n), c.allow, c.onLoc);
        ++n;
        // Giving back succeeds even at a count of 0, where nothing is subtracted.
        EXPECT_TRUE(module->SubtractFromLocation(give));
        EXPECT_EQ(places(give), c.afterGive);
        EXPECT_EQ(module->IncrementContainersInUse(take), c.taken);
        EXPECT_EQ(places(take), c.afterTake);
    }
    // A null count is read as 0: there is no room when none is allowed and room when one is, while
    // 4 of 4 is full.
    EXPECT_FALSE(TdtmTarvex::PropLocationHasRoom(0, QVariant()));
    EXPECT_TRUE(TdtmTarvex::PropLocationHasRoom(1, QVariant()));
    EXPECT_FALSE(TdtmTarvex::PropLocationHasRoom(4, 4));
}

TEST_P(PropertyTest, ContainersFreeOnlyWhenNoUnreleasedItemRemains) {
    const int room = location("A", 5, 0);
    // Containers start as unavailable, so a later true can only come from the call under test.
    auto container = [&](const char *name) {
        jail->execute(
            "INSERT INTO CFGPROPC (LOCKEY, LOCATIONCODE, CONTAINER, AVAILABLE, UNIQUEKEY) VALUES (:L, "
            "'A', :C, 0, :U)",
            {{"L", room}, {"C", QString(name)}, {"U", NewUniqueKey()}});
        return jail->scalar("SELECT CONTAINERID FROM CFGPROPC WHERE CONTAINER = :C", {{"C", QString(name)}})
            .toInt();
    };
    const int held = container("1"), emptied = container("2");
    // The item number is built from container and release state, which keeps the rows apart: a
    // released item in container 2 gets 21.
    auto item = [&](const char *book, int containerId, bool released) {
        jail->execute("INSERT INTO TVXPITEMS (BOOKNO, PROPERTYNO, PROPITEMINT, LOCKEY, CONTAINERID, RELEASE, "
                      "UNIQUEKEY) VALUES (:B, 'PROP0001', :I, :L, :C, :R, :U)",
                      {{"B", QString(book)},
                       {"I", containerId * 10 + int(released)},
                       {"L", room},
                       {"C", containerId},
                       {"R", released},
                       {"U", NewUniqueKey()}});
    };
    item("B2", held, false); // another booking still uses it
    // A released item still names its container but no longer holds it.
    item("B1", emptied, true);
    // The module is on booking B1, yet the item of B2 must keep its container occupied: the search
    // for remaining items covers all bookings.
    module->SubstracItemFromContainer(room, held);
    module->SubstracItemFromContainer(room, emptied);
    auto available = [&](int id) {
        return jail->scalar("SELECT AVAILABLE FROM CFGPROPC WHERE CONTAINERID = :C", {{"C", id}}).toBool();
    };
    EXPECT_FALSE(available(held));
    EXPECT_TRUE(available(emptied));

    EXPECT_TRUE(module->CheckForCashPropertyItemOnInmatePropertyRecord("B1", "PROP0001") == false);
    // Both bookings have a PROP0001, and only B1's item is marked as cash. The check must
    // therefore match on the booking number as well as the property number.
    jail->execute("UPDATE TVXPITEMS SET CASH = 1 WHERE BOOKNO = 'B1'");
    EXPECT_TRUE(module->CheckForCashPropertyItemOnInmatePropertyRecord("B1", "PROP0001"));
    EXPECT_FALSE(module->CheckForCashPropertyItemOnInmatePropertyRecord("B2", "PROP0001"));

    // Two images of the same type differ only in the item they belong to, so a deletion by type
    // alone would remove both.
    jail->execute(
        "INSERT INTO TVXIMAGES (FK_UNIQUEKEY, IMAGE_TYPE, UNIQUEKEY) VALUES ('ITEM1', 'Property', :U)",
        {{"U", NewUniqueKey()}});
    jail->execute(
        "INSERT INTO TVXIMAGES (FK_UNIQUEKEY, IMAGE_TYPE, UNIQUEKEY) VALUES ('ITEM2', 'Property', :U)",
        {{"U", NewUniqueKey()}});
    EXPECT_TRUE(module->DeletePropItemImage("ITEM1"));
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TVXIMAGES").toInt(), 1);
    EXPECT_EQ(jail->scalar("SELECT FK_UNIQUEKEY FROM TVXIMAGES").toString(), "ITEM2");
}

TEST_P(PropertyTest, EmptyListHasNothingToDelete) {
    // This box only informs. The usual confirmation must not follow, so no answer to it is queued.
    boxes.expect(ui::BoxIcon::Question, "There are no records available to delete.");
    EXPECT_FALSE(module->DeletePropertyRec());
}

// The first gap of an item, in the order the officer is told.
TEST(PropertyItemRule, FirstGapInOrder) {
    using F = TdtmTarvex::TPropItemFacts;
    // A complete item that each case then spoils. The two levels differ in case on purpose: they
    // must match regardless of it, or the rule would not apply and no gap would be reported.
    auto base = [] {
        F f;
        f.programLevel = "FA";
        f.addPropertyLevel = "fa";
        f.container = "BIN 1";
        f.groupId = "20002";
        f.qty = 1;
        return f;
    };
    // Several cases spoil a later field too, to prove the order: cash amount, container, type,
    // quantity, description. With both container and type missing, the container is named. A cash
    // item with an amount skips the middle three but still needs a mandatory description; a
    // container of blanks counts as missing.
    const struct {
        const char *name;
        std::function<void(F &)> change;
        const char *gap;
    } cases[] = {
        {"complete", [](F &) {}, ""},
        {"limited program level", [](F &f) { f.programLevel = "LA", f.groupId.clear(); }, ""},
        {"no add right", [](F &f) { f.addPropertyLevel = "XX", f.qty = 0; }, ""},
        {"released record", [](F &f) { f.recordReleased = true, f.container.clear(); }, ""},
        {"cash without amount", [](F &f) { f.cash = true, f.groupId.clear(); },
         "You must enter a Cash Amount."},
        {"cash with amount skips container, type, quantity",
         [](F &f) { f.cash = f.hasCashAmount = true, f.container.clear(), f.groupId.clear(), f.qty = 0; },
         ""},
        {"no container", [](F &f) { f.container = "  ", f.groupId.clear(); }, "You must enter a Container."},
        {"kept by inmate needs none", [](F &f) { f.container.clear(), f.keptByInmate = true; }, ""},
        {"no type", [](F &f) { f.groupId.clear(), f.qty = 0; }, "You must enter an Item Type."},
        {"no quantity", [](F &f) { f.qty = 0; }, "You must enter a Quantity."},
        {"description mandatory", [](F &f) { f.descriptionMandatory = true; },
         "You must enter a Description."},
        {"mandatory but released item", [](F &f) { f.descriptionMandatory = f.released = true; }, ""},
        {"mandatory cash item", [](F &f) { f.descriptionMandatory = f.cash = f.hasCashAmount = true; },
         "You must enter a Description."},
        {"mandatory and described", [](F &f) { f.descriptionMandatory = true, f.description = "RING"; }, ""},
    };
    for (const auto &c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        F f = base();
        c.change(f);
        EXPECT_EQ(TdtmTarvex::PropertyItemGap(f), QString(c.gap)) << c.name;
    }
}

// The rule as the item screen asks it, on the current rows and the site's setting.
TEST_P(PropertyTest, CompletenessReadsTheCurrentItem) {
    TdtmTarvex &m = *module;
    // The two levels must match, otherwise the rule is skipped and each check below would pass
    // without testing anything.
    m.xsTvxAccessLevel = "FA";
    m.xsAddProperty = "FA";
    addRecord(0);
    ASSERT_TRUE(m.AddPropItems(false));
    m.qryPropItems->fieldByName("CASH")->setValue(true);
    boxes.expect(ui::BoxIcon::Information, "You must enter a Cash Amount.");
    EXPECT_FALSE(m.CheckForCompletePropertyItemInformation(0, {})) << "a new cash item's 0 is no amount";
    m.qryPropItems->fieldByName("CASHAMOUNT")->setValue(QString("12.50"));
    // Passes without a description because the site setting is not stored yet.
    EXPECT_TRUE(m.CheckForCompletePropertyItemInformation(0, {}));
    cfg->execute(
        "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES ('Booking', "
        "'PropertyDescriptionMandatory', '1', :U)",
        {{"U", NewUniqueKey()}});
    // Settings already read are kept in memory, so without this the new row could go unnoticed and
    // the description would still be optional.
    keptreads::forgetAll();
    boxes.expect(ui::BoxIcon::Information, "You must enter a Description.");
    // The second argument is the description to judge, and a single blank counts as none.
    EXPECT_FALSE(m.CheckForCompletePropertyItemInformation(0, " "));
    EXPECT_TRUE(m.CheckForCompletePropertyItemInformation(0, "CASH IN ENVELOPE"));
}

// Runs every PropertyTest once per backend. PropertyItemRule is a plain TEST because it needs no
// database, so it runs once.
INSTANTIATE_TEST_SUITE_P(Backends, PropertyTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
