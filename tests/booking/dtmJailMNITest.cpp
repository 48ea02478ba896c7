/*
 * Checks the person lookups of TdtmJailMNI against rows in the MNI database, on each database
 * backend. The tests plant rows through the fixture's own connection, then call the module or open
 * one of its datasets and compare what comes back. Text answers arrive through reference
 * parameters, which are filled with a marker beforehand so that an untouched one is noticed. One
 * test drops the tables to see which lookups show a box and which raise, and another switches on
 * the guard against a module stored with an open connection.
 */
#include "booking/dtmJailMNI.h"
#include "NameIndexRows.h"
#include "QtPrint.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxMSQuery.h"
#include "harness/ScriptedResponder.h"
#include <gtest/gtest.h>

using namespace tvxtest;

namespace {

// Holds one connection for planting and checking rows, and the module under test, published as
// dtmJailMNI. The module is released before the connection and the site it works on.
class JailMNITest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        mni = site->open("MNI");
        module = std::make_unique<TdtmJailMNI>();
        dtmJailMNI = module.get();
    }
    void TearDown() override {
        module.reset();
        mni.reset();
        SiteFixture::TearDown();
    }

    // Phone rows: type, primary, date (invalid: none), number.
    struct Phone {
        int type;
        bool primary;
        QDate date;
        const char *number;
    };
    // Inserts the rows in the order given, so a case can put the expected winner last and show
    // that insertion order does not decide. An invalid date is bound as a null that still has the
    // date-time type.
    void insertPhones(const QString &korvid, const QList<Phone> &phones) {
        for (const Phone &p : phones)
            mni->execute("INSERT INTO MNI_Phone (MNINo, PhoneType, Phone, PrimaryNumber, Date, UniqueKey) "
                         "VALUES (:N, :T, :P, :PR, :D, :K)",
                         {{"N", korvid},
                          {"T", p.type},
                          {"P", QString::fromLatin1(p.number)},
                          {"PR", p.primary},
                          {"D", p.date.isValid() ? QVariant(QDateTime(p.date, QTime(9, 0)))
                                                 : QVariant(QMetaType::fromType<QDateTime>())},
                          {"K", NewUniqueKey()}});
    }
    // Varies just what the address rule looks at, the current flag and the date, plus a street to
    // recognise the row by. The other columns are the same in each row.
    void insertAddress(const QString &korvid, const QString &street, bool current, const QDate &date) {
        mni->execute(
            "INSERT INTO MNI_Add (KORVID, HouseNu, Quad, Street, City, State, Zip, CurrentAdd, Date, "
            "UniqueKey) VALUES (:K, '12', 'NE', :S, 'SPRINGFIELD', 'IL', '62701', :C, :D, :U)",
            {{"K", korvid},
             {"S", street},
             {"C", current},
             {"D", QDateTime(date, QTime(0, 0))},
             {"U", NewUniqueKey()}});
    }

    std::unique_ptr<db::Connection> mni;
    std::unique_ptr<TdtmJailMNI> module;
};

// The main phone goes by the primary flag first, then by type in the order home, cell, work, then
// by the newest date. The business phone considers work numbers alone, with primary before newest.
// In the first case the older WORK wins both because it is primary.
TEST_P(JailMNITest, MainAndBusinessPhoneFollowThePriorityRules) {
    const QDate d1(2020, 1, 1), d2(2022, 6, 1);
    const struct {
        const char *why;
        QList<Phone> phones;
        const char *main;
        const char *business;
    } cases[] = {
        {"primary work beats non-primary home",
         {{mptHome, false, d2, "HOME"}, {mptWork, true, d1, "WORK"}},
         "WORK",
         "WORK"},
        {"no primary: home beats work",
         {{mptWork, false, d2, "WORK"}, {mptHome, false, d1, "HOME"}},
         "HOME",
         "WORK"},
        {"no primary: cell beats work",
         {{mptWork, false, d2, "WORK"}, {mptCell, false, d1, "CELL"}},
         "CELL",
         "WORK"},
        {"no primary: home beats cell",
         {{mptCell, false, d2, "CELL"}, {mptHome, false, d1, "HOME"}},
         "HOME",
         ""},
        {"same type: newest wins, an undated row last",
         {{mptHome, false, {}, "NODATE"}, {mptHome, false, d1, "OLD"}, {mptHome, false, d2, "NEW"}},
         "NEW",
         ""},
        {"business: primary work beats a newer work",
         {{mptWork, false, d2, "NEWER"}, {mptWork, true, d1, "PRIMARY"}},
         "PRIMARY",
         "PRIMARY"},
        {"other phone types are no main phone", {{104003, true, d2, "FAX"}}, "", ""},
        {"no phone at all", {}, "", ""},
    };
    // Each case gets a person of its own, MNI000000000001 for the first, so phones of earlier
    // cases need no clearing away.
    int n = 0;
    for (const auto &c : cases) {
        const QString korvid = QString("MNI%1").arg(++n, 12, 10, QChar('0'));
        insertPhones(korvid, c.phones);
        // The marker shows that a lookup which finds nothing writes an empty text and does not
        // leave the old value standing.
        QString main = "x", business = "x";
        module->GetMNIMainPhone(korvid, main);
        module->GetMNIBusinessPhone(korvid, business);
        EXPECT_EQ(main, c.main) << c.why;
        EXPECT_EQ(business, c.business) << c.why;
    }
}

TEST_P(JailMNITest, PersonAddressIsTheNewestCurrentOne) {
    insertAddress("MNI1", "OLD CURRENT ST", true, QDate(2019, 1, 1));
    insertAddress("MNI1", "NEW CURRENT ST", true, QDate(2023, 1, 1));
    // Newer than both current addresses, so a choice by date alone would pick it.
    insertAddress("MNI1", "NEWER PAST ST", false, QDate(2024, 1, 1));
    insertAddress("MNI2", "ONLY PAST ST", false, QDate(2024, 1, 1));
    QString house = "x", quad = "x", street = "x", city = "x", state = "x", zip = "x";
    module->GetMNIPersonAddress("MNI1", house, quad, street, city, state, zip);
    EXPECT_EQ(QStringList({house, quad, street, city, state, zip}),
              QStringList({"12", "NE", "NEW CURRENT ST", "SPRINGFIELD", "IL", "62701"}));
    // The variables still hold the address of MNI1. The blanks prove that a person with past
    // addresses only gets none, and that all six parameters are cleared.
    module->GetMNIPersonAddress("MNI2", house, quad, street, city, state, zip);
    EXPECT_EQ(QStringList({house, quad, street, city, state, zip}), QStringList({"", "", "", "", "", ""}));
}

TEST_P(JailMNITest, PresenceAndUniversalPrecautions) {
    // The last value is the precautions flag. An unknown person gives the same answer as one
    // without the flag, so false does not prove that the person exists.
    insertPerson(*mni, {"MNI000000000001", "DOE", "JOHN", "Q", QDate(1980, 3, 15), "111-22-3333", true});
    insertPerson(*mni, {"MNI000000000002", "ROE", "JANE", "", QDate(), "", false});
    EXPECT_TRUE(module->InmateIsInMNITable("MNI000000000001"));
    EXPECT_FALSE(module->InmateIsInMNITable("MNI000000000009"));
    EXPECT_TRUE(module->GetUniversalPrecautionsStatus("MNI000000000001"));
    EXPECT_FALSE(module->GetUniversalPrecautionsStatus("MNI000000000002"));
    EXPECT_FALSE(module->GetUniversalPrecautionsStatus("MNI000000000009"));
}

TEST_P(JailMNITest, PersonDatasetsReadAndMarkThePersonInJail) {
    // The trailing blanks of the last name must not reach the computed FullName, expected below as
    // "DOE JOHN".
    insertPerson(*mni, {"MNI000000000001", "DOE  ", "JOHN", "", QDate(1980, 3, 15), "", false});
    for (const auto &[id, date, type] :
         {std::tuple{"M1", QDate(2021, 1, 1), "F"}, std::tuple{"M2", QDate(2023, 1, 1), "F"},
          std::tuple{"M3", QDate(2024, 1, 1), "P"}})
        mni->execute("INSERT INTO MNI_Mug (MUGID, KORVID, DATE, TIME, IMAGE_TYPE, UniqueKey) "
                     "VALUES (:M, 'MNI000000000001', :D, :T, :I, :K)",
                     {{"M", id},
                      {"D", QDateTime(date, QTime(0, 0))},
                      {"T", QDateTime(QDate(1899, 12, 30), QTime(10, 0))},
                      {"I", type},
                      {"K", NewUniqueKey()}});
    // Here the later job is inserted last; the dataset has to come up on it, as the test reads the
    // first row without moving.
    for (const auto &[title, date] :
         {std::pair{"COOK", QDate(2018, 1, 1)}, std::pair{"WELDER", QDate(2022, 1, 1)}})
        mni->execute("INSERT INTO MNI_Occu (KORVID, Title, Business, Date, UniqueKey) "
                     "VALUES ('MNI000000000001', :T, 'ACME', :D, :K)",
                     {{"T", title}, {"D", QDateTime(date, QTime(0, 0))}, {"K", NewUniqueKey()}});

    TKvxMSQuery *mug = module->qryMNI_MUG_Select;
    // The parameter has to be set before the dataset is opened, since it selects the person.
    mug->setParam("KORVID", "MNI000000000001");
    mug->open();
    ASSERT_EQ(mug->recordCount(), 1);
    EXPECT_EQ(mug->fieldByName("MUGID")->asString(), "M2"); // the newest frontal, not the newer profile
    TKvxMSQuery *occu = module->qryMNI_OCCU_Select;
    occu->setParam("KORVID", "MNI000000000001");
    occu->open();
    EXPECT_EQ(occu->fieldByName("Title")->asString(), "WELDER");

    // What the new booking does with the person's row.
    TKvxMSQuery *person = module->qryMNI_Select;
    person->setParam("KORVID", "MNI000000000001");
    person->open();
    ASSERT_FALSE(person->isEmpty());
    EXPECT_EQ(person->fieldByName("FullName")->asString(), "DOE JOHN");
    person->edit();
    person->fieldByName("TARVEX")->setValue(true);
    person->fieldByName("JAILHIST")->setValue(false);
    person->post();
    person->close();
    // Read back through the fixture's connection, which shows that the change was stored and does
    // not just sit in the dataset.
    EXPECT_EQ(mni->scalar("SELECT TARVEX FROM MNI WHERE KORVID = 'MNI000000000001'").toInt(), 1);
}

TEST_P(JailMNITest, FailuresAreShownAndAnswerEmpty) {
    ui::ScriptedResponder boxes;
    mni->execute("DROP TABLE MNI_Phone");
    mni->execute("DROP TABLE MNI_Add");
    mni->execute("DROP TABLE MNI");
    // The first three lookups catch their failure, show one box each and give an empty or false
    // answer. Their boxes are announced in the order of the calls.
    boxes.expectContaining(" / Procedure: TdtmJailMNI.GetMNIMainPhone");
    boxes.expectContaining(" / Procedure: TdtmJailMNI.GetMNIPersonAddress");
    boxes.expectContaining(" / Procedure: TdtmJailMNI.InmateIsInMNITable");
    QString phone = "x", a = "x", b = "x", c = "x", d = "x", e = "x", f = "x";
    module->GetMNIMainPhone("MNI1", phone);
    EXPECT_EQ(phone, "");
    module->GetMNIPersonAddress("MNI1", a, b, c, d, e, f);
    EXPECT_EQ(QStringList({a, b, c, d, e, f}), QStringList({"", "", "", "", "", ""}));
    EXPECT_FALSE(module->InmateIsInMNITable("MNI1"));
    // This one leaves the failure to its caller.
    EXPECT_THROW(module->GetUniversalPrecautionsStatus("MNI1"), std::exception);
    // A failed read must not leave this query open for the next lookup that uses it.
    EXPECT_FALSE(module->qryGeneric->isActive());
    boxes.verify();
}

// A module stored with its connection open ends the program at the first scroll of the person row.
TEST_P(JailMNITest, BuiltWithConnectionGuardEndsTheProgram) {
    insertPerson(*mni, {"MNI000000000001", "DOE", "JOHN", "", QDate(1980, 3, 15), "", false});
    bool terminated = false;
    // The second hook replaces the ending of the program with a flag, so the test can go on after
    // the guard has fired.
    SetTarvexStartupHooks({{}, [&] { terminated = true; }});
    ui::ScriptedResponder boxes;
    EXPECT_FALSE(module->xbBuiltWithDBConnected); // stored closed, as it should be
    // With the flag off, reading a person is harmless. This is the counterpart to the open below.
    EXPECT_TRUE(module->InmateIsInMNITable("MNI000000000001"));
    EXPECT_FALSE(terminated);
    module->xbBuiltWithDBConnected = true;
    boxes.expect(ui::BoxIcon::Warning, "You built the Application with the DB connected, please close "
                                       "\r\nand rebuild with DB disconnected.");
    // Opening places the dataset on its first row, and that scroll sets off the guard.
    module->qryMNI_ActiveWarrant->setParam("KORVID", "MNI000000000001");
    module->qryMNI_ActiveWarrant->open();
    EXPECT_TRUE(terminated);
    boxes.verify();
    // The hook refers to a local variable of this test and must not outlive it.
    SetTarvexStartupHooks({});
}

INSTANTIATE_TEST_SUITE_P(Backends, JailMNITest, ::testing::ValuesIn(backends()), backendName);

} // namespace
