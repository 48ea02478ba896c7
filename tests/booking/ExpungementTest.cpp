// The expungement of a released booking's person on both backends: the booking's own rows of the
// person take the placeholder's number and data table by table, the rows of other persons and of
// the person's other bookings stay; a failure in any table leaves every table as it was, and a
// second run changes nothing. The placeholder is chosen in the name-index lookup and checked.
#include "InjectedFailure.h"
#include "NameIndexRows.h"
#include "QtPrint.h"
#include "SiteFixture.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmTarvex.h"
#include "booking/utKvxLinkDll.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/UniqueKey.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

const QString S = QStringLiteral("MNIS0001");  // the person expunged
const QString P = QStringLiteral("MNIP0001");  // the placeholder
const QString O = QStringLiteral("MNIO0001");  // another person
const QString V = QStringLiteral("MNIV0001");  // a victim

// Tables whose rows link the booking's person by KORVID and BOOKNO only.
const char *const kKorvidTables[] = {"TVXEVENT",  "TVXTICKET", "TVXSURRES", "TVXCASE",  "TVXCHARGE", "TVXASSES",
                                     "TVXDISPO",  "TVXIPROP",  "TVXPITEMS", "TVXMEDI",  "TVXMEDVIS", "TVXMEDS",
                                     "TVXMEDREC", "TVXKPFROM", "TVXINCIDE", "TVXADJLOG", "TVXDISPLN"};

class ExpungementTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        mni = site->open("MNI");
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        index = std::make_unique<TdtmJailMNI>();
        dtmJailMNI = index.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        TdtmTarvex::SetClock([] { return QDateTime(QDate(2026, 6, 1), QTime(12, 0)); });
        module->xsTvxNO = "B1";
        module->xsTvxMNINO = S;
        seedPlaceholder();
        seedBookings();
    }
    void TearDown() override {
        TdtmTarvex::SetClock(nullptr);
        FreeLinkDlls();
        module.reset();
        dtmTarvex = nullptr;
        index.reset();
        dtmJailMNI = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        mni.reset();
        jail.reset();
        SiteFixture::TearDown();
    }

    void insert(db::Connection &c, const QString &table, db::Params values) {
        values.set(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
        QStringList cols, marks;
        for (const db::Param &p : values.items()) {
            cols << p.name;
            marks << ':' + p.name;
        }
        c.execute("INSERT INTO " + table + " (" + cols.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }

    void seedPlaceholder() {
        // Born 1 July 2008: 17 on the day of the expungement, so a juvenile.
        mni->execute("INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, MNAME, DOB, SEX, RACE, HAIR, EYES, HEIGHT, "
                     "WEIGHT, SSN, B_COUNTY, CITIZEN_OF, NCIC_FPC, IDSTATE, HENRY_TOP, HENRY_BOT, SID, FBI, OCA, "
                     "UNIQUEKEY) VALUES (:K, :K, 'EXPUNGED', 'RECORD', 'X', :DOB, 'U', 'U', 'XXX', 'XXX', '000', 0, "
                     "'000-00-0000', 'NONE', 'NONE', 'FPC0', 'ST0', 'HT', 'HB', 'SID0', 'FBI0', 'OCA0', :U)",
                     {{"K", P}, {"DOB", QDateTime(QDate(2008, 7, 1), QTime(0, 0))}, {"U", NewUniqueKey()}});
        insert(*mni, "MNI_Add",
               {{"KORVID", P}, {"HOUSENU", "1"}, {"QUAD", "N"}, {"STREET", "OLD RD"}, {"CITY", "OLDTOWN"},
                {"STATE", "OS"}, {"ZIP", "11111"}, {"CURRENTADD", true},
                {"DATE", QDateTime(QDate(2001, 1, 1), QTime(0, 0))}});
        insert(*mni, "MNI_Add",
               {{"KORVID", P}, {"HOUSENU", "100"}, {"QUAD", "E"}, {"STREET", "MAIN ST"}, {"CITY", "SPRINGFIELD"},
                {"STATE", "IL"}, {"ZIP", "62701"}, {"CURRENTADD", true},
                {"DATE", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        insert(*mni, "MNI_Occu",
               {{"KORVID", P}, {"BUSINESS", "NONE INC"}, {"TITLE", "NONE"}, {"DATE", QDateTime(QDate(2020, 1, 1), QTime(0, 0))}});
        insert(*mni, "MNI_Phone", {{"MNINo", P}, {"PhoneType", 104000}, {"Phone", "555-0100"}, {"PrimaryNumber", true}});
        insert(*mni, "MNI_Phone", {{"MNINo", P}, {"PhoneType", 104001}, {"Phone", "555-0199"}, {"PrimaryNumber", false}});
        // The earliest frontal picture is the one taken; a side view is older still.
        const auto mug = [&](const char *id, const char *type, int year, const QByteArray &bytes) {
            insert(*mni, "MNI_Mug",
                   {{"MUGID", id}, {"KORVID", P}, {"IMAGE_TYPE", type}, {"IMAGE01", bytes},
                    {"DATE", QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                    {"TIME", QDateTime(QDate(1899, 12, 30), QTime(10, 0))}});
        };
        mug("M1", "S", 2000, "SIDE");
        mug("M2", "F", 2019, "NEWER");
        mug("M3", "F", 2010, "EARLIEST");
    }

    void booking(const char *table, const char *bookNo, const QString &korvid, const char *last) {
        insert(*jail, table,
               {{"BOOKNO", bookNo}, {"KORVID", korvid}, {"LNAME", last}, {"FNAME", "JOHN"}, {"SSN", "123-45-6789"},
                {"FACICODE", "MAIN"}, {"NAMERELEAS", 1}, {"SUICIDEW", true}, {"VIOLENT", true}, {"ADULT", true},
                {"INMPICTURE", QByteArray("PERSON")}});
    }

    void seedBookings() {
        booking("TVXHISTO", "B1", S, "SMITH"); // the booking expunged
        booking("TVXHISTO", "B0", S, "SMITH"); // the person's earlier booking
        booking("TARVEX", "B2", O, "OTHER");   // another inmate
        for (const char *t : kKorvidTables)
            for (const auto &[b, k] : {std::pair{"B1", S}, std::pair{"B0", S}, std::pair{"B2", O}})
                insert(*jail, QLatin1String(t), {{"BOOKNO", b}, {"KORVID", k}});
        for (const auto &[b, k] : {std::pair{"B1", S}, std::pair{"B0", S}, std::pair{"B2", O}}) {
            insert(*jail, "TVXVISIT", {{"INM_BOOKNO", b}, {"INM_KORVID", k}, {"VKORVID", V}, {"LNAME", "VISITOR"}});
            insert(*jail, "TVXMOVE", {{"BOOKNO", b}, {"KORVID", k}, {"APPROX_AGE", 40}, {"MOVENO", "MOV0001"}});
            insert(*jail, "TVXINCPER", {{"BOOKNO", b}, {"KORVID", k}, {"PERKORVID", k}, {"LINKINMNI", k}});
        }
        // Victims of B1's cases: another person, and the inmate himself.
        insert(*jail, "TVXVICTIM", {{"BOOKNO", "B1"}, {"KORVID", S}, {"VICKORVID", V}, {"CASENO", "C1"}});
        insert(*jail, "TVXVICTIM", {{"BOOKNO", "B1"}, {"KORVID", S}, {"VICKORVID", S}, {"CASENO", "C2"}});
        insert(*jail, "TVXVICTIM", {{"BOOKNO", "B0"}, {"KORVID", S}, {"VICKORVID", S}, {"CASENO", "C3"}});
        // Persons of events: the inmate and another person in B1's event, the inmate in B0's event.
        insert(*jail, "TVXEVNPER",
               {{"LINKTOTVX", "B1"}, {"INVOVLED_BOOKNO", "B1"}, {"LINKINMNI", S}, {"PERKORVID", S},
                {"PERSONTYPE", "I"}, {"LNAME", "SMITH"}, {"SSN", "123-45-6789"}});
        insert(*jail, "TVXEVNPER",
               {{"LINKTOTVX", "B1"}, {"INVOVLED_BOOKNO", "B2"}, {"LINKINMNI", S}, {"PERKORVID", O},
                {"PERSONTYPE", "I"}, {"LNAME", "OTHER"}, {"SSN", "999-99-9999"}});
        insert(*jail, "TVXEVNPER",
               {{"LINKTOTVX", "B0"}, {"INVOVLED_BOOKNO", "B0"}, {"LINKINMNI", S}, {"PERKORVID", S},
                {"PERSONTYPE", "I"}, {"LNAME", "SMITH"}, {"SSN", "123-45-6789"}});
    }

    QString value(const QString &sql) { return jail->scalar(sql).toString().trimmed(); }
    int count(const QString &sql) { return jail->scalar(sql).toInt(); }

    // Every row of every table the expungement walks, as text.
    QStringList snapshot() {
        QStringList out;
        QStringList tables = module->ExpungementTablesRewritten();
        tables.removeDuplicates();
        for (const QString &t : tables)
            for (const QVariantList &r : jail->rows("SELECT * FROM " + t + " ORDER BY UNIQUEKEY")) {
                QStringList cells;
                for (const QVariant &v : r) cells << v.toString().trimmed();
                out << t + ": " + cells.join('|');
            }
        return out;
    }

    std::unique_ptr<db::Connection> jail, mni;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmJailMNI> index;
    std::unique_ptr<TdtmTarvex> module;
};

TEST_P(ExpungementTest, RewritesOnlyTheBookingsOwnRowsOfThePersonTableByTable) {
    ASSERT_TRUE(module->GoExpungeInmateRecords(P + "  "));

    for (const char *t : kKorvidTables) {
        const QString table = QLatin1String(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(value("SELECT KORVID FROM " + table + " WHERE BOOKNO = 'B1'"), P);
        EXPECT_EQ(value("SELECT KORVID FROM " + table + " WHERE BOOKNO = 'B0'"), S) << "the person's other booking";
        EXPECT_EQ(value("SELECT KORVID FROM " + table + " WHERE BOOKNO = 'B2'"), O) << "another inmate";
    }
    EXPECT_EQ(value("SELECT INM_KORVID FROM TVXVISIT WHERE INM_BOOKNO = 'B1'"), P);
    EXPECT_EQ(value("SELECT INM_KORVID FROM TVXVISIT WHERE INM_BOOKNO = 'B0'"), S);
    EXPECT_EQ(value("SELECT VKORVID FROM TVXVISIT WHERE INM_BOOKNO = 'B1'"), V) << "the visitor stays";
    EXPECT_EQ(value("SELECT KORVID FROM TVXMOVE WHERE BOOKNO = 'B1'"), P);
    EXPECT_EQ(count("SELECT APPROX_AGE FROM TVXMOVE WHERE BOOKNO = 'B1'"), 17);
    EXPECT_EQ(count("SELECT APPROX_AGE FROM TVXMOVE WHERE BOOKNO = 'B0'"), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXINCPER WHERE BOOKNO = 'B1' AND KORVID = '" + P + "' AND PERKORVID = '" +
                    P + "' AND LINKINMNI = '" + P + "'"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TVXINCPER WHERE BOOKNO = 'B0' AND PERKORVID = '" + S + "'"), 1);

    // Victims: the booking's link everywhere, the victim only where the inmate is the victim.
    EXPECT_EQ(value("SELECT KORVID || '/' || VICKORVID FROM TVXVICTIM WHERE CASENO = 'C1'"), P + "/" + V);
    EXPECT_EQ(value("SELECT KORVID || '/' || VICKORVID FROM TVXVICTIM WHERE CASENO = 'C2'"), P + "/" + P);
    EXPECT_EQ(value("SELECT KORVID || '/' || VICKORVID FROM TVXVICTIM WHERE CASENO = 'C3'"), S + "/" + S);

    // Event persons: the inmate's row of this booking takes the placeholder's data; another
    // person's row keeps its own, and the inmate's row of the other booking stays.
    EXPECT_EQ(value("SELECT PERKORVID || '/' || LINKINMNI || '/' || LNAME || '/' || SSN FROM TVXEVNPER WHERE "
                    "LINKTOTVX = 'B1' AND LNAME <> 'OTHER'"),
              P + "/" + P + "/EXPUNGED/000-00-0000");
    EXPECT_EQ(value("SELECT PERKORVID || '/' || LINKINMNI || '/' || SSN FROM TVXEVNPER WHERE LNAME = 'OTHER'"),
              O + "/" + P + "/999-99-9999");
    EXPECT_EQ(value("SELECT PERKORVID || '/' || LINKINMNI || '/' || LNAME FROM TVXEVNPER WHERE LINKTOTVX = 'B0'"),
              S + "/" + S + "/SMITH");

    // The booking row: the placeholder's person data, its flags cleared.
    const QList<QVariantList> b1 = jail->rows(
        "SELECT KORVID, LNAME, FNAME, SSN, AGE, ADULT, JUVENILE, HOUSENO, STREET, PHYSICALADDRESS, PHONE, "
        "EMPLOYERPHONE, EMPLOYER, OCCUPATION, HENRY, FBI_ID, PLACEOFBIRTH, SUICIDEW, VIOLENT, INMPICTURE, IMAGE_TYPE, "
        "DOB FROM TVXHISTO WHERE BOOKNO = 'B1'");
    ASSERT_EQ(b1.size(), 1);
    QStringList got;
    for (int i = 0; i < 21; ++i) got << b1[0][i].toString().trimmed();
    EXPECT_EQ(got, (QStringList{P, "EXPUNGED", "RECORD", "000-00-0000", "17", "0", "1", "100", "MAIN ST",
                                "100 E MAIN ST SPRINGFIELD IL 62701", "555-0100", "555-0199", "NONE INC", "NONE",
                                "HT/HB", "FBI0", "NONE", "0", "0", "EARLIEST", "F"}));
    EXPECT_EQ(b1[0][21].toDateTime().date(), QDate(2008, 7, 1));
    EXPECT_EQ(value("SELECT LNAME FROM TVXHISTO WHERE BOOKNO = 'B0'"), "SMITH");
    EXPECT_EQ(value("SELECT LNAME FROM TARVEX WHERE BOOKNO = 'B2'"), "OTHER");

    // A second run finds no row of the person any more: nothing changes.
    const QStringList after = snapshot();
    ASSERT_TRUE(module->GoExpungeInmateRecords(P));
    EXPECT_EQ(snapshot(), after);
}

TEST_P(ExpungementTest, AFailureInAnyTableLeavesEveryTableAsItWas) {
    const QStringList before = snapshot();
    for (const char *failing : {"TVXVISIT", "TVXEVNPER", "TVXHISTO", "TVXDISPLN"}) {
        SCOPED_TRACE(failing);
        tvxtest::InjectedFailure failure(*jail, QLatin1String(failing), "UPDATE");
        ui::ScriptedResponder boxes;
        boxes.expectContaining("injected failure", ui::Ok);
        EXPECT_FALSE(module->GoExpungeInmateRecords(P));
        boxes.verify();
        EXPECT_EQ(snapshot(), before) << "nothing of the run stays";
    }
    // Run again once the fault is gone: it completes.
    ASSERT_TRUE(module->GoExpungeInmateRecords(P));
    EXPECT_EQ(value("SELECT KORVID FROM TVXHISTO WHERE BOOKNO = 'B1'"), P);
    EXPECT_EQ(value("SELECT KORVID FROM TVXCASE WHERE BOOKNO = 'B1'"), P);
}

TEST_P(ExpungementTest, APlaceholderThatIsNoneOfTheIndexIsRefused) {
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Error, "Process Abort, MNI No not found on MNI table");
    EXPECT_FALSE(module->GoExpungeInmateRecords("NOSUCHPERSON"));
    boxes.verify();
    EXPECT_EQ(value("SELECT KORVID FROM TVXHISTO WHERE BOOKNO = 'B1'"), S);
}

TEST_P(ExpungementTest, ThePlaceholderIsChosenInTheIndexAndChecked) {
    tvxtest::insertPerson(*mni, {"MNIL0001", "Expunged", "ANN", "", QDate(1980, 1, 1), ""});
    tvxtest::insertPerson(*mni, {"MNIN0001", "EXPUNGEMENT", "NODOB", "", QDate(), ""});
    tvxtest::insertPerson(*mni, {"MNIF0001", "DOE", "EXPUNGE", "", QDate(1980, 1, 1), ""});
    const QString wrongPerson = QStringLiteral(
        "You need to be sure you expunge inmate with an MNI expungement record.  Please select another record.");
    const QString noBirthDate = QStringLiteral(
        "You need to be sure you expunge inmate with an MNI expungement record that have a Date of Birth.  Please "
        "select another record or update and retry the selected record from the MNI.");
    struct Case {
        const char *lastName; // searched and chosen; null: the lookup is cancelled
        QString refusal;      // empty: the expungement runs
    };
    const Case cases[] = {{nullptr, "Expungement canceled by user."},
                          {"Expunged", wrongPerson}, // letter case counts
                          {"EXPUNGEMENT", noBirthDate},
                          {"DOE", QString()}}; // the first name is the placeholder's word
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lastName ? c.lastName : "cancel");
        ui::ModalDriver lookup;
        lookup.then("frmMNILookup", [&c](ui::ModalWindow &w) {
            EXPECT_TRUE(w.text("lblCaller").contains("Expungement Of Inmate"));
            if (!c.lastName) {
                w.click("btnCancel");
                return;
            }
            w.setText("edtLastName", QString::fromLatin1(c.lastName));
            w.click("btnSearch");
            w.click("btnSelect");
        });
        ui::ScriptedResponder boxes;
        if (!c.refusal.isEmpty()) boxes.expect(ui::BoxIcon::Warning, c.refusal);
        EXPECT_EQ(module->ExpungmentOfInmate(S), c.refusal.isEmpty());
        lookup.verify();
        boxes.verify();
    }
    EXPECT_EQ(value("SELECT KORVID || '/' || LNAME FROM TVXHISTO WHERE BOOKNO = 'B1'"), "MNIF0001/DOE");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExpungementTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
