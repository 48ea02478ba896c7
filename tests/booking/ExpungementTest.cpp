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
#include "foundation/data/KvxMSQuery.h"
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

// The person's identity as the program stores it on the booking's rows, beyond the columns the
// first test looks at: the suffix, the second phone and mailing address, identifiers, signatures,
// and the names the tickets, assessment, medical screening, incident report and disciplinary
// report carry. After the expungement none of it is left on the booking's rows; the booking's own
// facts and the other persons named there (next of kin) stay, and so does the other booking.
TEST_P(ExpungementTest, NoColumnOfTheBookingKeepsWhatNamesOrIdentifiesThePerson) {
    for (const char *book : {"B1", "B0"})
        jail->execute(
            "UPDATE TVXHISTO SET TITLE = 'JR', MNAME = 'SMITHSON', HISPANIC = 1, DRIVERLICENSENO = "
            "'SMITH-DL', PHONENO = '555-SMITH', MAILINGADDRESS = '1 SMITH LANE', COUNTYNAME = "
            "'SMITH COUNTY', OTHER = 'SMITH-OTH', INSNUMBER = 'SMITH-ICE', INSCOUNTRYCODE = 'SMITHLAND', "
            "DOCNumber = 'SMITH-DOC', InmatePhonePinNumber = 'SMITH-PIN', SIGNATURE = 'JOHN SMITH', "
            "SIGNATURE2 = 'SMITH', SIGNATURE3 = :SIG, MARITALSTATUS = 'MARRIED', OBTS = 'OBTS77' WHERE "
            "BOOKNO = :B",
            {{"SIG", QByteArray("SMITH")}, {"B", book}});
    jail->execute("UPDATE TVXTICKET SET LNAME = 'SMITH', FNAME = 'JOHN' WHERE KORVID = :S", {{"S", S}});
    jail->execute("UPDATE TVXASSES SET LNAME = 'SMITH', INMATE_ADDRESS = '1 SMITH LANE', INMATE_PHONENO = "
                  "'555-SMITH', SSN = '123-45-6789', ACJISNO = 'SMITH-ACJ', SPN = 'SMITH-SPN', SIGNATURE = "
                  "'JOHN SMITH', NOK_NAME = 'MARY JONES' WHERE KORVID = :S",
                  {{"S", S}});
    jail->execute(
        "UPDATE TVXMEDI SET LNAME = 'SMITH', ADDRESS = '1 SMITH LANE', PHONENO = 'SMITH-PH', KINLNAME = "
        "'JONES' WHERE KORVID = :S",
        {{"S", S}});
    jail->execute(
        "UPDATE TVXINCIDE SET INMATELNAME = 'SMITH', INMATEALLNAME = 'SMITH,JOHN' WHERE KORVID = :S",
        {{"S", S}});
    jail->execute("UPDATE TVXDISPLN SET MNINO = :S, INMATE_NAME = 'SMITH, JOHN' WHERE KORVID = :S",
                  {{"S", S}});
    // His place on an incident report of B1, as the incident screens write it: no BOOKNO.
    insert(*jail, "TVXINCPER",
           {{"INCIDENTNO", "JIN1"},
            {"PERSONTYPE", "I"},
            {"PERKORVID", S},
            {"INVOLVED_BOOKNO", "B1"},
            {"LINKTOJB", "B1"},
            {"LINKINMNI", S},
            {"LNAME", "SMITH"},
            {"SSN", "123-45-6789"},
            {"ADDRESS", "1 SMITH LANE"}});

    ASSERT_TRUE(module->GoExpungeInmateRecords(P));

    // Every row of the tables walked, but those of the other bookings B0 and B2.
    QStringList tables = module->ExpungementTablesRewritten();
    tables.removeDuplicates();
    for (const QString &t : tables)
        for (const QVariantList &r : jail->rows("SELECT * FROM " + t)) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString().trimmed();
            if (cells.contains("B0") || cells.contains("B2")) continue;
            const QString row = cells.join('|');
            for (const QString &identity : {QString("SMITH"), QString("123-45-6789"), S})
                EXPECT_FALSE(row.contains(identity)) << t.toStdString() << ": " << row.toStdString();
        }
    EXPECT_EQ(value("SELECT COALESCE(TITLE, '') FROM TVXHISTO WHERE BOOKNO = 'B1'"), "") << "the suffix";
    EXPECT_EQ(count("SELECT COALESCE(HISPANIC, 0) FROM TVXHISTO WHERE BOOKNO = 'B1'"), 0);
    EXPECT_EQ(value("SELECT PHONENO FROM TVXHISTO WHERE BOOKNO = 'B1'"), "555-0100");
    // The placeholder's data where the names were.
    EXPECT_EQ(value("SELECT LNAME || '/' || SSN FROM TVXINCPER WHERE INCIDENTNO = 'JIN1'"),
              "EXPUNGED/000-00-0000");
    EXPECT_EQ(value("SELECT INMATEALLNAME FROM TVXINCIDE WHERE BOOKNO = 'B1'"), "EXPUNGED,RECORD X");
    EXPECT_EQ(value("SELECT INMATE_NAME FROM TVXDISPLN WHERE BOOKNO = 'B1'"), "EXPUNGED, RECORD X");
    EXPECT_EQ(value("SELECT LNAME || '/' || PHONENO FROM TVXMEDI WHERE BOOKNO = 'B1'"), "EXPUNGED/555-0100");
    // The booking's own facts and the other persons named on it stay.
    EXPECT_EQ(value("SELECT MARITALSTATUS || '/' || OBTS FROM TVXHISTO WHERE BOOKNO = 'B1'"),
              "MARRIED/OBTS77");
    EXPECT_EQ(value("SELECT NOK_NAME FROM TVXASSES WHERE BOOKNO = 'B1'"), "MARY JONES");
    EXPECT_EQ(value("SELECT KINLNAME FROM TVXMEDI WHERE BOOKNO = 'B1'"), "JONES");
    EXPECT_EQ(value("SELECT TITLE || '/' || DRIVERLICENSENO FROM TVXHISTO WHERE BOOKNO = 'B0'"),
              "JR/SMITH-DL");
}

// A workstation that holds one of the rows the expungement would change (the released booking open
// in its record view, a case, the person's place on an event or incident report) refuses it with
// the lock's message: nothing is rewritten, and the refusal is said to the caller. Once the row is
// let go, the expungement runs.
TEST_P(ExpungementTest, ARowHeldByAnotherWorkstationRefusesItAndNothingIsRewritten) {
    std::unique_ptr<db::Connection> other = site->open("JAIL");
    const QStringList before = snapshot();
    const struct {
        const char *table, *row;
    } held[] = {{"TVXHISTO", "BOOKNO = 'B1'"},
                {"TVXCASE", "BOOKNO = 'B1'"},
                {"TVXEVNPER", "LINKTOTVX = 'B1' AND LNAME = 'SMITH'"},
                {"TVXINCPER", "BOOKNO = 'B1'"}};
    for (const auto &h : held) {
        SCOPED_TRACE(h.table);
        TKvxMSQuery holder(nullptr, other.get());
        holder.setSql(
            QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(h.table), QLatin1String(h.row)));
        holder.open();
        ASSERT_EQ(holder.recordCount(), 1);
        holder.edit();
        ui::ScriptedResponder boxes;
        boxes.expectContaining("The requested lock could not be granted.", ui::Ok);
        std::optional<TransAttempt> notDone;
        EXPECT_FALSE(module->GoExpungeInmateRecords(P, &notDone));
        boxes.verify();
        EXPECT_EQ(notDone, std::optional<TransAttempt>(TransAttempt::Refused));
        EXPECT_EQ(snapshot(), before) << "nothing rewritten";
        holder.cancel();
    }
    std::optional<TransAttempt> notDone;
    ASSERT_TRUE(module->GoExpungeInmateRecords(P, &notDone));
    EXPECT_FALSE(notDone.has_value());
    EXPECT_EQ(value("SELECT KORVID FROM TVXHISTO WHERE BOOKNO = 'B1'"), P);
}

// The placeholder's values, as long as its own columns allow, go into narrower columns of the
// booking's rows cut to the width those are declared with.
TEST_P(ExpungementTest, LongPlaceholderValuesAreCutToTheColumnsTheyGoInto) {
    mni->execute("UPDATE MNI_Phone SET Phone = '(555) 555-01009' WHERE MNINo = :P AND PrimaryNumber = 1",
                 {{"P", P}});
    mni->execute("UPDATE MNI_Add SET STREET = 'A VERY LONG STREET NAME AVENUE', CITY = 'SPRINGFIELD TOWNS' "
                 "WHERE KORVID = :P",
                 {{"P", P}});
    ASSERT_TRUE(module->GoExpungeInmateRecords(P));
    EXPECT_EQ(value("SELECT PHONE FROM TVXHISTO WHERE BOOKNO = 'B1'"), "(555) 555-010");
    EXPECT_EQ(value("SELECT PHONENO FROM TVXHISTO WHERE BOOKNO = 'B1'"), "(555) 555-01009");
    EXPECT_EQ(value("SELECT PHONENO FROM TVXMEDI WHERE BOOKNO = 'B1'"), "(555) 555-");
    EXPECT_EQ(value("SELECT PHYSICALADDRESS FROM TVXHISTO WHERE BOOKNO = 'B1'"),
              "100 E A VERY LONG STREET NAME AVENUE SPRINGFI");
}

INSTANTIATE_TEST_SUITE_P(Backends, ExpungementTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

} // namespace
