// The new-booking road of the booking module (number, appended row, person copied from the name
// index, first check-in, visit restriction, index flags), its all-or-nothing write, and the
// re-sync of a booking with the name index.
#include "NameIndexRows.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "booking/dtmJailMNI.h"
#include "booking/dtmSentencingNew.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KeptReads.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/forms/frmJail_Progress.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Formats.h"
#include "platform/ui/DateTimeEdit.h"
#include "support/ChildWorkstation.h"
#include "support/CrashingVfs.h"
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

using namespace db;

namespace {

// Both test clocks return this moment, so results that depend on today are fixed: the year gives
// the "24" in LCSO24TVN000001, and the day puts birthdays on 11 May one day ahead.
const QDateTime kBookingNow(QDate(2024, 5, 10), QTime(14, 30, 0));

// Expected as a whole, so the spacing and line breaks must match what AppendInmateFromMNI shows.
// The same test answers it once with Yes and once with No.
const char *const kNoDobQuestion = "This person does not have a date of birth.  It is recommended that you "
                                   "\r\nupdate the MNI prior to booking this person.\r\n\r\nContinue booking "
                                   "without updating MNI?";

// A person of the index with every column the booking copies.
void insertFullPerson(Connection &mni, const QString &korvid, const QDate &dob) {
    // The one id goes into both MNINO and KORVID, because the phone rows join on the former name.
    // HENRY_BOT is left NULL and the four flags alternate 1, 0, 1, 0, so a column copied from the
    // wrong source shows up. An invalid dob is bound as a typed null and the column becomes NULL.
    mni.execute(
        "INSERT INTO MNI (MNINO, KORVID, LNAME, FNAME, MNAME, TITLE, DOB, RACE, SEX, HEIGHT, WEIGHT, HAIR, "
        "EYES, SSN, B_COUNTY, CITIZEN_OF, NCIC_FPC, IDSTATE, IDNO, SID, FBI, OCA, HENRY_TOP, HENRY_BOT, "
        "I_SUICIDE, I_CONSXOF, I_REGSXPR, I_VIOLENT, UNIQUEKEY) VALUES (:K, :K, 'DOE', 'JOHN', 'Q', 'JR', "
        ":DOB, "
        "'W', 'M', '601', 180, 'BRO', 'BLU', '123-45-6789', 'LAMAR', 'USA', 'FPC1', 'TX', 'DL55', 'SID7', "
        "'FBI8', 'OCA9', 'TOP1', NULL, 1, 0, 1, 0, :U)",
        {{"K", korvid},
         {"DOB",
          dob.isValid() ? QVariant(QDateTime(dob, QTime(0, 0))) : QVariant(QMetaType::fromType<QDateTime>())},
         {"U", NewUniqueKey()}});
}

// Adds an occupation and a phone as well as the address, one row each and all dated the same day.
// The booking is expected to join the six address parts with blanks into "12 NW ELM ST PARIS TX
// 75460".
void insertAddress(Connection &mni, const QString &korvid) {
    mni.execute("INSERT INTO MNI_Add (KORVID, HouseNu, Quad, Street, City, State, Zip, Date, CurrentAdd, "
                "UniqueKey) VALUES (:K, '12', 'NW', 'ELM ST', 'PARIS', 'TX', '75460', :D, 1, :U)",
                {{"K", korvid}, {"D", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}, {"U", NewUniqueKey()}});
    mni.execute("INSERT INTO MNI_Occu (KORVID, Title, Business, Date, UniqueKey) VALUES (:K, 'WELDER', "
                "'ACME STEEL', :D, :U)",
                {{"K", korvid}, {"D", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}, {"U", NewUniqueKey()}});
    // This table is keyed by MNINo, not KORVID. Passing korvid works because insertFullPerson
    // stores the same value in both columns.
    mni.execute("INSERT INTO MNI_Phone (MNINo, PhoneType, Phone, PrimaryNumber, Date, UniqueKey) VALUES (:K, "
                "104000, '903-555-0101', 1, :D, :U)",
                {{"K", korvid}, {"D", QDateTime(QDate(2023, 1, 1), QTime(0, 0))}, {"U", NewUniqueKey()}});
}

// The day serves twice: it forms the picture's id ("MUG2" for 2) and its date in January 2024.
// Pictures of one person therefore need different days between 1 and 31, and the higher day is the
// newer picture.
void insertPicture(Connection &mni, const QString &korvid, const QString &type, const QByteArray &bytes,
                   int day) {
    mni.execute(
        "INSERT INTO MNI_Mug (MUGID, KORVID, DATE, TIME, IMAGE01, IMAGE_TYPE, UniqueKey) VALUES (:M, :K, "
        ":D, :D, :I, :T, :U)",
        {{"M", "MUG" + QString::number(day)},
         {"K", korvid},
         {"D", QDateTime(QDate(2024, 1, day), QTime(9, 0))},
         {"I", bytes},
         {"T", type},
         {"U", NewUniqueKey()}});
}

// Runs each test against a fresh site with its own jail, configuration and person index databases,
// once per backend. The tests write their data through the three connections, then build the
// modules and drive them, and read the tables back over the same connections.
class NewBookingTest : public ::testing::TestWithParam<Backend> {
protected:
    // The modules are not built here, so that a test can write its settings and people first and
    // then call createModules. The agency row matters for numbering: its ORG_ABBREV "LCSO" starts
    // every booking number the tests expect.
    void SetUp() override {
        TdtmTarvex::SetClock([] { return kBookingNow; });
        SetNumberingClock([] { return kBookingNow.date(); });
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        // Points the configuration search at the site's own directory. It has to be set before
        // createModules, so that the modules work on this site's databases.
        TPelorinIni::SetExecutablePathForSearch(site->appDir() + "/tarvex");
        jail = site->open("JAIL");
        cfg = site->open("CFG");
        mniDb = site->open("MNI");
        cfg->execute(
            "INSERT INTO CFGAGNCY (ORG_ABBREV, ORG, IS_PRIMARY, UNIQUEKEY) VALUES ('LCSO', 'County', 1, "
            "'AGENCYAAAAAAAAAAAAAAA1')");
    }
    // Takes things down in the reverse of their making: modules, then connections, then the site
    // they work on. The clocks, the record view and the search path are static and outlive the
    // fixture, so they are cleared or the next test would inherit them.
    void TearDown() override {
        freeModules();
        mniDb.reset();
        cfg.reset();
        jail.reset();
        site.reset();
        TdtmTarvex::SetNewBookingRecordView(nullptr);
        TdtmTarvex::SetClock(nullptr);
        SetNumberingClock(nullptr);
        TPelorinIni::SetExecutablePathForSearch(QString());
    }

    void setting(const char *group, const char *key, const char *value) {
        cfg->execute(
            "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey) VALUES (:G, :K, "
            ":V, :U)",
            {{"G", group}, {"K", key}, {"V", value}, {"U", NewUniqueKey()}});
        // Settings may already have been read and kept. Dropping the kept reads makes the next
        // lookup see the row just inserted.
        keptreads::forgetAll();
    }

    // The unique_ptr members own the modules, while the global pointers merely refer to them, as
    // the modules reach each other through those globals. Whoever adds a module here must also
    // release it and clear its global in freeModules.
    void createModules() {
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        mast = std::make_unique<TdtmMastCfg>();
        dtmMastCfg = mast.get();
        index = std::make_unique<TdtmJailMNI>();
        dtmJailMNI = index.get();
        sentencing = std::make_unique<TdtmSentencingNew>();
        dtmSentencingNew = sentencing.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        // The facility and user name end up in the booking row, where the first test expects them
        // in FACICODE and LASTUPDUSERNAME.
        module->xsFacilityID = "MAIN";
        module->xsFacilityDesc = "Main Jail";
        module->xsTvxUserName = "OFFICER1";
    }
    // Releases in the reverse order of createModules and clears each global, leaving none
    // dangling. A second call does nothing, which the child workstation test relies on: it calls
    // this itself and TearDown calls it again.
    void freeModules() {
        // The exchange clears the global before the form's destructor runs, so nothing called from
        // there can find a half-destroyed form.
        delete std::exchange(frmJail_Progress, nullptr);
        module.reset();
        dtmTarvex = nullptr;
        sentencing.reset();
        dtmSentencingNew = nullptr;
        index.reset();
        dtmJailMNI = nullptr;
        mast.reset();
        dtmMastCfg = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
    }

    // The main window's start of the road: the booking row's dataset on the add statement.
    void openForAdd() {
        // The dataset may still be open from an earlier booking in the same test, so it is closed
        // before its statement is replaced.
        module->tblTarvex->close();
        module->tblTarvex->setSql("SELECT TOP 1 * FROM TARVEX");
        module->tblTarvex->open();
    }

    // AddInmateRecord with the record view standing in as `inView`; answers its result.
    bool addBooking(std::function<void()> inView) {
        openForAdd();
        // The view returns 1 whatever inView did. A true result from addBooking therefore says
        // nothing about whether a person was booked, and tests must capture the result of
        // AppendInmateFromMNI in a variable of their own.
        TdtmTarvex::SetNewBookingRecordView([inView] {
            inView();
            return 1;
        });
        // Scripted before the call because AddInmateRecord asks this first. Boxes that the append
        // itself raises are scripted inside inView, which keeps the script in the order the boxes
        // appear.
        boxes.expect("Add a new Tarvex Record?", ui::Yes);
        return module->AddInmateRecord();
    }

    QVariant bookingValue(const QString &bookNo, const char *column) {
        // A column name cannot be bound as a parameter, so it is spliced into the text; pass
        // literals here. The booking number is bound as usual.
        return jail->scalar(
            QStringLiteral("SELECT %1 FROM TARVEX WHERE BOOKNO = :B").arg(QLatin1String(column)),
            {{"B", bookNo}});
    }
    // The statement must use :B for the booking number and give back a single number.
    int count(Connection &c, const char *sql, const QString &bookNo) {
        return c.scalar(sql, {{"B", bookNo}}).toInt();
    }
    bool inJailFlag(const QString &korvid) {
        return mniDb->scalar("SELECT TARVEX FROM MNI WHERE KORVID = :K", {{"K", korvid}}).toBool();
    }

    // Members are destroyed in reverse order of declaration, so the site, declared first, outlives
    // the connections and modules even if TearDown did not empty them.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> jail, cfg, mniDb;
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmMastCfg> mast;
    std::unique_ptr<TdtmJailMNI> index;
    std::unique_ptr<TdtmSentencingNew> sentencing;
    std::unique_ptr<TdtmTarvex> module;
    // What the responder complains about goes to ADD_FAILURE, which marks the test failed but lets
    // it run on to its remaining checks.
    ui::ScriptedResponder boxes{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};

} // namespace

TEST_P(NewBookingTest, ABookingIsNumberedFilledFromTheIndexAndWrittenWithItsRows) {
    // Without this setting the arrival prompt opens, as ArrivalTimeRules shows. With it off, the
    // booking takes its arrival from the clock and no window needs driving.
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    insertFullPerson(*mniDb, "MNI000000000001", QDate(1990, 5, 11)); // 33 until tomorrow
    insertAddress(*mniDb, "MNI000000000001");
    // Two frontal pictures with different bytes, the older inserted first, show that the booking
    // picks by date and copies the newest.
    insertPicture(*mniDb, "MNI000000000001", "F", "frontal-old", 1);
    insertPicture(*mniDb, "MNI000000000001", "F", "frontal-newest", 2);
    createModules();
    bool appended = false;
    // The lambda runs while AddInmateRecord is still waiting for its view. At that moment the new
    // row exists just in the dataset, in insert state, and the table still counts 0 rows.
    ASSERT_TRUE(addBooking([&] {
        EXPECT_TRUE(module->xbInsertMode);
        EXPECT_EQ(module->tblTarvex->state(), DataSetState::Insert) << "no row is written before the person";
        EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TARVEX").toInt(), 0);
        appended = module->AppendInmateFromMNI("MNI000000000001");
    }));
    ASSERT_TRUE(appended);
    const QString b = module->xsTvxNO;
    // Made of the agency "LCSO", the year "24", the number type "TVN" and the first value of the
    // counter, padded to six digits.
    EXPECT_EQ(b, "LCSO24TVN000001");
    auto v = [&](const char *c) { return bookingValue(b, c); };
    EXPECT_EQ(v("KORVID").toString(), "MNI000000000001");
    EXPECT_EQ(v("LNAME").toString(), "DOE");
    EXPECT_EQ(v("TITLE").toString(), "JR");
    EXPECT_EQ(v("WEIGHT").toInt(), 180);
    EXPECT_EQ(v("PLACEOFBIRTH").toString(), "LAMAR");
    EXPECT_EQ(v("CITIZENSHIP").toString(), "USA");
    EXPECT_EQ(v("PRINTS").toString(), "FPC1");
    EXPECT_EQ(v("STATE_ID").toString(), "TX");
    EXPECT_EQ(v("DRIVERLICENSENO").toString(), "DL55");
    EXPECT_EQ(v("SID").toString(), "SID7");
    EXPECT_EQ(v("FBI_ID").toString(), "FBI8");
    EXPECT_EQ(v("OCA_ID").toString(), "OCA9");
    // HENRY_TOP "TOP1", the slash and an empty HENRY_BOT give "TOP1/". With both parts missing the
    // column stays empty, as the next test checks.
    EXPECT_EQ(v("HENRY").toString(), "TOP1/") << "one part present is enough";
    // 2024 minus 1990 is 34, less one because the birthday on 11 May has not come by 10 May.
    EXPECT_EQ(v("AGE").toInt(), 33);
    EXPECT_TRUE(v("ADULT").toBool());
    EXPECT_FALSE(v("JUVENILE").toBool());
    EXPECT_EQ(v("HOUSENO").toString(), "12");
    EXPECT_EQ(v("ZIP").toString(), "75460");
    EXPECT_EQ(v("PHYSICALADDRESS").toString(), "12 NW ELM ST PARIS TX 75460");
    EXPECT_EQ(v("PHONENO").toString(), "903-555-0101");
    EXPECT_EQ(v("EMPLOYER").toString(), "ACME STEEL");
    EXPECT_EQ(v("OCCUPATION").toString(), "WELDER");
    EXPECT_TRUE(v("SUICIDEW").toBool());
    EXPECT_TRUE(v("SexualPredator").toBool());
    EXPECT_FALSE(v("VIOLENT").toBool());
    EXPECT_EQ(v("INMPICTURE").toByteArray(), QByteArray("frontal-newest"));
    EXPECT_EQ(v("IMAGE_TYPE").toString(), "F");
    EXPECT_TRUE(v("CHECKEDIN").toBool());
    EXPECT_FALSE(v("NAMERELEAS").toBool());
    EXPECT_FALSE(v("FEDERAL").toBool());
    EXPECT_FALSE(v("ALLOWVISIT").toBool());
    EXPECT_TRUE(v("PublicRecord").toBool());
    EXPECT_EQ(v("FACICODE").toString(), "MAIN");
    EXPECT_EQ(v("LASTUPDUSERNAME").toString(), "OFFICER1");
    EXPECT_EQ(v("LASTUPDDATE").toDateTime().date(), kBookingNow.date());
    // The setting is off: the arrival is the moment of the add.
    EXPECT_EQ(v("BOOKTIMESTAMP").toDateTime(), kBookingNow);
    // BOOKDATE carries the day at midnight, while BOOKTIMESTAMP above carries the full moment.
    // Code that compares the two must allow for that.
    EXPECT_EQ(v("BOOKDATE").toDateTime(), QDateTime(kBookingNow.date(), QTime(0, 0)));

    // The first check-in row, with reason -1, at the arrival.
    const auto checkIn =
        jail->rows("SELECT CheckInReasonCode, CheckInTime, CheckOutTime FROM CheckInOut WHERE "
                   "BookNo = :B",
                   {{"B", b}});
    // An ASSERT, not an EXPECT, because the lines below index row 0 and would read past the end of
    // an empty result.
    ASSERT_EQ(checkIn.size(), 1);
    EXPECT_EQ(checkIn[0][0].toInt(), -1);
    EXPECT_EQ(checkIn[0][1].toDateTime(), kBookingNow);
    EXPECT_TRUE(checkIn[0][2].isNull());
    // Visits not allowed by default: the restriction row.
    const auto restriction = jail->rows(
        "SELECT Status, Comment, ExpireDate FROM TvxVisitRestrictionLog WHERE BookNo = :B", {{"B", b}});
    ASSERT_EQ(restriction.size(), 1);
    EXPECT_EQ(restriction[0][0].toInt(), 0);
    EXPECT_EQ(restriction[0][1].toString(), "Default record added for restricted visitation.");
    EXPECT_TRUE(restriction[0][2].isNull());
    // The index says in jail.
    EXPECT_TRUE(inJailFlag("MNI000000000001"));
    // A new booking sets the index's TARVEX flag and leaves JAILHIST unset. The crash test below
    // encodes the same pair as 10.
    EXPECT_FALSE(mniDb->scalar("SELECT JAILHIST FROM MNI WHERE KORVID = 'MNI000000000001'").toBool());
    EXPECT_TRUE(module->ExistOnInmatesList("MNI000000000001"));
    EXPECT_FALSE(module->ExistOnInmatesList("MNI000000000999"));
}

// The opposite extreme of the test above: a person with hardly any data, who needs a confirmation
// to be booked, and visits allowed by default, so that no restriction row may be written.
TEST_P(NewBookingTest, APersonWithoutAddressOrDateOfBirthAndVisitsAllowed) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    setting("Booking", "DefaultInmateAllowVisit", "TRUE");
    tvxtest::insertPerson(*mniDb, {"MNI000000000002", "ROE", "RICHARD", "", QDate(), "", false});
    createModules();
    bool appended = false;
    ASSERT_TRUE(addBooking([&] {
        // The question comes from AppendInmateFromMNI, after the add question. Scripting it before
        // addBooking would put it ahead of that one.
        boxes.expect(kNoDobQuestion, ui::Yes);
        appended = module->AppendInmateFromMNI("MNI000000000002");
    }));
    ASSERT_TRUE(appended);
    const QString b = module->xsTvxNO;
    // A value that was missing in the index may arrive as NULL or as empty text, and either counts
    // as not filled.
    for (const char *c :
         {"DOB", "AGE", "HOUSENO", "QUAD", "STREET", "CITY", "STATE", "ZIP", "HENRY", "INMPICTURE"})
        EXPECT_TRUE(bookingValue(b, c).isNull() || bookingValue(b, c).toString().isEmpty()) << c;
    // Without a date of birth there is no age, so neither of the two flags is set; they are not
    // simply each other's opposite.
    EXPECT_FALSE(bookingValue(b, "ADULT").toBool());
    EXPECT_FALSE(bookingValue(b, "JUVENILE").toBool());
    // The six address parts are all empty, but the five blanks between them are still written.
    EXPECT_EQ(bookingValue(b, "PHYSICALADDRESS").toString(), "     ") << "the five separating blanks";
    EXPECT_EQ(bookingValue(b, "LNAME").toString(), "ROE");
    EXPECT_TRUE(bookingValue(b, "ALLOWVISIT").toBool());
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TvxVisitRestrictionLog WHERE BookNo = :B", b), 0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B", b), 1);

    // Declining the question books no one.
    tvxtest::insertPerson(*mniDb, {"MNI000000000003", "POE", "EDGAR", "", QDate(), "", false});
    ASSERT_TRUE(addBooking([&] {
        boxes.expect(kNoDobQuestion, ui::No);
        EXPECT_FALSE(module->AppendInmateFromMNI("MNI000000000003"));
        // Declining neither posts nor cancels the new row. It stays in the dataset, unsaved, until
        // openForAdd closes it for the next booking.
        EXPECT_TRUE(module->tblTarvex->isEditing());
    }));
    // The one row left is the booking made in the first half of this test.
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM TARVEX").toInt(), 1);
    EXPECT_FALSE(inJailFlag("MNI000000000003"));
}

// Leaves AllowUserEntryOfBookTime unset, so every booking opens the arrival prompt. Each case
// types one time, answers the box it causes, if any, and checks whether the person was booked.
TEST_P(NewBookingTest, ArrivalTimeRules) {
    tvxtest::insertPerson(*mniDb, {"MNI000000000004", "DOE", "JANE", "", QDate(1980, 1, 1), "", false});
    createModules();
    struct Case {
        const char *what;
        QDateTime entered;
        QString box;     // the warning shown, empty when none
        int answer;      // to the box
        bool askedAgain; // the prompt comes back (and is cancelled)
    };
    // The two sides of the limit: 8 May 14:30 is exactly two days back and passes without a
    // question, while 8 May 14:29 brings up the warning.
    const QDateTime exactlyTwoDays = kBookingNow.addDays(-2);
    const QDateTime twoDaysAndAMinute = kBookingNow.addDays(-2).addSecs(-60);
    // Uses the same dateTimeToString as the other expected text, so the expectation follows that
    // format. The wording has to match the box letter for letter.
    const QString longAgo = [](const QDateTime &t) {
        return "You entered " + dateTimeToString(t) +
               ".  The date and time entered is more then 2 \r\ndays past.  "
               "Continue with this Date and Time?\r\n\r\nClick Yes to continue.\r\nClick No to re-enter.";
    }(twoDaysAndAMinute);
    const QList<Case> cases = {
        {"a minute ago", kBookingNow.addSecs(-60), {}, 0, false},
        {"exactly 2.0 days ago, accepted without a question", exactlyTwoDays, {}, 0, false},
        {"2 days and a minute ago, Yes accepts", twoDaysAndAMinute, longAgo, ui::Yes, false},
        {"2 days and a minute ago, No asks again", twoDaysAndAMinute, longAgo, ui::No, true},
        {"a minute in the future is refused", kBookingNow.addSecs(60),
         "You entered " + dateTimeToString(kBookingNow.addSecs(60)) +
             "\r\nThe booking Date and Time may not be set in the future.",
         ui::Ok, true},
        // The prompt itself refuses an empty value and stays open.
        {"nothing entered is refused", QDateTime(), "A date and time must be entered.", ui::Ok, true},
    };
    // Should the prompt ever answer OK without a value, the booking refuses it all the same.
    EXPECT_EQ(TdtmTarvex::CheckArrivalTime(QDateTime(), kBookingNow), TdtmTarvex::TArrivalCheck::Empty);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as true so that a refused case passes just when the call itself returned false.
        // For accepted cases the stored times checked below are the proof.
        bool appended = true;
        QString bookNo;
        ASSERT_TRUE(addBooking([&] {
            ui::ModalDriver driver;
            // The steps are consumed in order: the first prompt gets the case's time, and a second
            // step is added below when the prompt is expected to return.
            driver.then("frmTimeStampEntry", [&](ui::ModalWindow &w) {
                EXPECT_EQ(w.title(), "New Booking");
                if (c.entered.isValid())
                    w.setDateTime("dtpDateTime", c.entered);
                else
                    w.clearDate("dtpDateTime");
                w.click("btnOK");
            });
            // An entered time that is questioned or refused brings a Warning box, while the
            // complaint about an empty value has no icon.
            if (!c.box.isEmpty())
                boxes.expect(c.entered.isValid() ? ui::BoxIcon::Warning : ui::BoxIcon::None, c.box, c.answer);
            // After a refusal or a No the prompt opens again. Cancelling it is what ends the
            // append with false; without this step the second prompt would have no answer.
            if (c.askedAgain)
                driver.then("frmTimeStampEntry", [](ui::ModalWindow &w) { w.click("btnCancel"); });
            appended = module->AppendInmateFromMNI("MNI000000000004");
            // Read inside the view and also when nothing was booked, because the number is given
            // to the row before the append and the checks below need it in both cases.
            bookNo = module->xsTvxNO;
        }));
        // Checked per case, so that an expected box that never came is reported under this case's
        // trace and does not linger in the script for the next one.
        boxes.verify();
        EXPECT_EQ(appended, !c.askedAgain);
        if (appended) {
            EXPECT_EQ(bookingValue(bookNo, "BOOKTIMESTAMP").toDateTime(), c.entered);
            EXPECT_EQ(jail->scalar("SELECT CheckInTime FROM CheckInOut WHERE BookNo = :B", {{"B", bookNo}})
                          .toDateTime(),
                      c.entered);
            jail->execute("DELETE FROM TARVEX"); // the person may be booked again for the next case
        } else {
            // Check-in rows of earlier accepted cases are not deleted, so the count is taken for
            // this booking number and not over the whole table.
            EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B", bookNo), 0);
        }
    }
}

// The arrival prompt offers now; a time the officer types at the end of it is the time stored.
TEST_P(NewBookingTest, TheArrivalTimeStartsAtNowAndKeepsTheTimeTyped) {
    tvxtest::insertPerson(*mniDb, {"MNI000000000004", "DOE", "JANE", "", QDate(1980, 1, 1), "", false});
    createModules();
    bool appended = false;
    ASSERT_TRUE(addBooking([&] {
        ui::ModalDriver driver;
        driver.then("frmTimeStampEntry", [&](ui::ModalWindow &w) {
            auto *box = w.find<ui::DateTimeEdit>("dtpDateTime");
            EXPECT_EQ(box->value(), kBookingNow);
            QLineEdit *line = box->findChild<QLineEdit *>();
            // Clicking three pixels inside the right edge puts the cursor at the end of the text,
            // where the time stands. The keys are then sent to the box itself, as an officer's
            // typing would be.
            QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 3, line->height() / 2));
            QTest::keyClicks(box, "05:30");
            w.click("btnOK");
        });
        appended = module->AppendInmateFromMNI("MNI000000000004");
        driver.verify();
    }));
    ASSERT_TRUE(appended);
    // Just the time of day is typed, so the date offered by the prompt remains: 10 May 2024 at
    // 05:30.
    const QDateTime typed(kBookingNow.date(), QTime(5, 30));
    EXPECT_EQ(bookingValue(module->xsTvxNO, "BOOKTIMESTAMP").toDateTime(), typed);
    EXPECT_EQ(bookingValue(module->xsTvxNO, "BOOKTIME").toDateTime().time(), typed.time());
}

TEST_P(NewBookingTest, TheFederalQuestionAndTheJuvenileAge) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    setting("Booking", "AtBookingAskIfInmateIsFederal", "TRUE");
    tvxtest::insertPerson(*mniDb, {"MNI000000000005", "KID", "BILLY", "", QDate(2007, 5, 11), "", false});
    createModules();
    bool appended = false;
    ASSERT_TRUE(addBooking([&] {
        boxes.expect(ui::BoxIcon::Question, "Is this a Federal Inmate?", ui::Yes);
        appended = module->AppendInmateFromMNI("MNI000000000005");
    }));
    ASSERT_TRUE(appended);
    // The responder keeps the last box it answered, which allows its caption and default button to
    // be checked. With No as the default, pressing Enter does not mark the inmate as federal.
    EXPECT_EQ(boxes.last().box.caption, "Confirm");
    EXPECT_EQ(boxes.last().box.defaultButton, ui::No);
    const QString b = module->xsTvxNO;
    EXPECT_TRUE(bookingValue(b, "FEDERAL").toBool());
    // 2024 minus 2007 is 17, less one because the birthday is tomorrow. At 16 the juvenile flag is
    // set and the adult flag is not.
    EXPECT_EQ(bookingValue(b, "AGE").toInt(), 16);
    EXPECT_TRUE(bookingValue(b, "JUVENILE").toBool());
    EXPECT_FALSE(bookingValue(b, "ADULT").toBool());
}

// The booking writes the jail and the index together: a failure at its last write (the booking
// row refused by the server) leaves none of the rows written before it.
TEST_P(NewBookingTest, AFailureHalfwayLeavesNothingOfTheBooking) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    insertFullPerson(*mniDb, "MNI000000000006", QDate(1990, 1, 1));
    createModules();
    // Starts as true, so the check below passes because the append returned false and not because
    // it was never reached.
    bool appended = true;
    QString bookNo;
    ASSERT_TRUE(addBooking([&] {
        bookNo = module->xsTvxNO;
        // Another row already holds the new row's key: the booking row's insert fails after the
        // restriction, the check-in and the index flags were written.
        jail->execute("INSERT INTO TARVEX (BOOKNO, UNIQUEKEY) VALUES ('OTHER', :U)",
                      {{"U", module->tblTarvex->fieldByName("UNIQUEKEY")->asString()}});
        boxes.expectContaining(" On TdtmTarvex.AppendInmateFromMNI");
        appended = module->AppendInmateFromMNI("MNI000000000006");
        EXPECT_TRUE(module->tblTarvex->isEditing()) << "the row stays unposted for another try";
    }));
    EXPECT_FALSE(appended);
    EXPECT_EQ(boxes.last().box.icon, ui::BoxIcon::Error);
    // Counted by booking number because the row 'OTHER', planted by the test, is still in the
    // table.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :B", bookNo), 0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B", bookNo), 0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TvxVisitRestrictionLog WHERE BookNo = :B", bookNo), 0);
    // The flag lives in the index database, not in the jail, so this shows that the undo reaches
    // across both.
    EXPECT_FALSE(inJailFlag("MNI000000000006"));

    // The jail and the index stay usable afterwards: the next booking goes through whole.
    jail->execute("DELETE FROM TARVEX WHERE BOOKNO = 'OTHER'");
    // openForAdd starts over with a new row and a new key. The same person can be booked now
    // because neither a booking nor a flag was left behind.
    ASSERT_TRUE(addBooking([&] { appended = module->AppendInmateFromMNI("MNI000000000006"); }));
    EXPECT_TRUE(appended);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B", module->xsTvxNO), 1);
    EXPECT_TRUE(inJailFlag("MNI000000000006"));
}

// The officer's check passed, then another workstation booked the same person: refused whole.
TEST_P(NewBookingTest, APersonBookedMeanwhileElsewhereIsRefused) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    insertFullPerson(*mniDb, "MNI000000000007", QDate(1990, 1, 1));
    createModules();
    bool appended = true;
    QString bookNo;
    ASSERT_TRUE(addBooking([&] {
        bookNo = module->xsTvxNO;
        // Inserted from inside the view, after AddInmateRecord has started the booking and before
        // the append writes. A row with the person's KORVID is enough to count as in jail, so the
        // append must look again at the time it writes.
        jail->execute("INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY) VALUES ('ELSEWHERE', 'MNI000000000007', 'K9')");
        boxes.expectContaining("This person is already in jail.");
        appended = module->AppendInmateFromMNI("MNI000000000007");
    }));
    EXPECT_FALSE(appended);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :B", bookNo), 0);
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM CheckInOut WHERE BookNo = :B", bookNo), 0);
    // The refusal must undo this workstation's own work without touching the other one's row.
    EXPECT_EQ(count(*jail, "SELECT COUNT(*) FROM TARVEX WHERE BOOKNO = :B", "ELSEWHERE"), 1);
}

TEST_P(NewBookingTest, NoNumberNoRow) {
    createModules();
    // The agency's abbreviation starts each number, so without the row none can be made. The kept
    // reads are dropped as well, or the agency could still be found there.
    cfg->execute("DELETE FROM CFGAGNCY");
    keptreads::forgetAll();
    // Calls openForAdd directly instead of addBooking, which would script a Yes and install its
    // own view. Here the first answer is No, and the view records whether it was opened at all.
    openForAdd();
    bool opened = false;
    TdtmTarvex::SetNewBookingRecordView([&] {
        opened = true;
        return 1;
    });
    boxes.expect("Add a new Tarvex Record?", ui::No);
    EXPECT_TRUE(module->AddInmateRecord()) << "declining is no failure";
    boxes.expect("Add a new Tarvex Record?", ui::Yes);
    // Two boxes follow the Yes in this order: one from drawing the number, then the warning from
    // the add itself.
    boxes.expectContaining("Could not obtain next number for ");
    boxes.expect(
        ui::BoxIcon::Warning,
        "Unable to generate a number for this record, please ensure system Date and Time is correct and "
        "retry.If this error persists, contact your system administrator");
    EXPECT_FALSE(module->AddInmateRecord());
    EXPECT_FALSE(opened);
    // The failed add may not leave a half-started row in the dataset, or the next attempt would
    // begin in the middle of an edit.
    EXPECT_FALSE(module->tblTarvex->isEditing());
}

TEST_P(NewBookingTest, TheIceFlagFollowsTheCountryOfTheStateCode) {
    createModules();
    // Countries and states in the one list; a state names its country's row.
    const struct {
        const char *code, *key, *country;
    } states[] = {{"US", "STATEUS", nullptr},   {"MX", "STATEMX", nullptr}, {"TX", "STATETX", "STATEUS"},
                  {"SO", "STATESO", "STATEMX"}, {"ZZ", "STATEZZ", nullptr}, {"DD", "STATEDD", "NOSUCHROW"}};
    // CountryFKey holds the UNIQUEKEY of another row of the same table, not a country code. A
    // missing country is bound as a typed null; "NOSUCHROW" is a key that matches nothing.
    for (const auto &st : states)
        cfg->execute("INSERT INTO CFGSTATE (CODE, DESCRIPT, UNIQUEKEY, CountryFKey) VALUES (:C, :C, :K, :F)",
                     {{"C", st.code},
                      {"K", st.key},
                      {"F", st.country ? QVariant(st.country) : QVariant(QMetaType::fromType<QString>())}});
    // The answer takes two lookups: "SO" finds its row, whose CountryFKey "STATEMX" leads to the
    // row with code "MX", giving true. "TX" ends at "US" and gives false, and a chain broken at
    // either step also gives false.
    const struct {
        const char *what;
        QString code;
        bool ice;
    } cases[] = {
        {"a state of Mexico", "SO", true},
        {"the same code as typed with blanks", " SO ", true},
        {"a US state", "TX", false},
        {"a code not in the list", "QQ", false},
        {"empty", "", false},
        {"a country row has no country of its own", "MX", false},
        {"a state without a country", "ZZ", false},
        {"a state whose country row is missing", "DD", false},
        {"quotes travel as a value", "SO' OR '1'='1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(module->IsICECountryCode(c.code), c.ice);
    }
}

TEST_P(NewBookingTest, ResyncCopiesDifferencesAndAsksPerFlag) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    insertFullPerson(*mniDb, "MNI000000000007", QDate(1990, 1, 1));
    insertAddress(*mniDb, "MNI000000000007");
    createModules();
    bool appended = false;
    ASSERT_TRUE(addBooking([&] { appended = module->AppendInmateFromMNI("MNI000000000007"); }));
    ASSERT_TRUE(appended);
    const QString b = module->xsTvxNO;
    // Later openings select by both number and key, so the key is read back from the stored row.
    const QString key = bookingValue(b, "UNIQUEKEY").toString();
    // The address text edited by hand survives while the parts agree with the index.
    jail->execute("UPDATE TARVEX SET PHYSICALADDRESS = 'BY HAND' WHERE BOOKNO = :B", {{"B", b}});
    // The index changes: a name, the violent and the suicide flags, a side picture only.
    mniDb->execute(
        "UPDATE MNI SET LNAME = 'DOE-SMITH', I_VIOLENT = 1, I_SUICIDE = 0, CITIZEN_OF = 'MEX' WHERE "
        "KORVID = 'MNI000000000007'");
    insertPicture(*mniDb, "MNI000000000007", "P", "profile", 3);
    // Reloads the booking from the table before a step, so that step compares the index with what
    // was really saved. xsJailTableInUse has to point at the opened dataset, as it names the table
    // the re-sync works on.
    auto openBooking = [&] {
        module->tblTarvex->close();
        module->tblTarvex->setSql("SELECT * FROM TARVEX WHERE BOOKNO = :BOOKNO AND UNIQUEKEY = :UNIQUEKEY");
        module->tblTarvex->setParam("BOOKNO", b);
        module->tblTarvex->setParam("UNIQUEKEY", key);
        module->tblTarvex->open();
        module->xsJailTableInUse = module->tblTarvex;
    };

    // View mode: nothing changes.
    openBooking();
    // The second argument says the booking is released and the third that it is being viewed. A
    // true result means a full re-sync was made.
    EXPECT_FALSE(module->UpdateInmateRecordWithMNIData("MNI000000000007", false, true));
    EXPECT_FALSE(module->tblTarvex->isEditing());

    // A current booking: the suicide flag is taken (Yes), the violent flag is not (No).
    openBooking();
    // The suicide flag is asked about before the violent flag, and the two scripts follow that
    // order. Each is asked because the values differ: the booking has YES and NO, the index now NO
    // and YES.
    boxes.expect(
        ui::BoxIcon::Warning,
        "The Inmate Suicide Risk Flag is not the same as the MNI Flag. \r\nDo you want to change Inmate "
        "record to match MNI?\r\n\r\nMNI Flag = NO" +
            QString(32, ' ') + "Jail Flag = YES",
        ui::Yes);
    boxes.expect(
        ui::BoxIcon::Warning,
        "Inmate Violent Flag is not the same as the MNI. \r\nDo you want to change Inmate record to match "
        "MNI?\r\n\r\nMNI Flag = YES" +
            QString(32, ' ') + "Jail Flag = NO",
        ui::No);
    EXPECT_TRUE(module->UpdateInmateRecordWithMNIData("MNI000000000007", false, false));
    EXPECT_EQ(module->tblTarvex->state(), DataSetState::Edit) << "the caller saves";
    ASSERT_TRUE(module->SaveInmateRecord());
    EXPECT_EQ(bookingValue(b, "LNAME").toString(), "DOE-SMITH");
    EXPECT_EQ(bookingValue(b, "CITIZENSHIP").toString(), "MEX");
    EXPECT_FALSE(bookingValue(b, "SUICIDEW").toBool());
    // Answering No keeps the booking's own value, so booking and index still differ and each later
    // full re-sync asks about this flag again.
    EXPECT_FALSE(bookingValue(b, "VIOLENT").toBool());
    EXPECT_EQ(bookingValue(b, "PHYSICALADDRESS").toString(), "BY HAND");
    // No picture existed when the person was booked, so the side view is the only one to choose
    // from and is taken in place of a frontal one.
    EXPECT_EQ(bookingValue(b, "INMPICTURE").toByteArray(), QByteArray("profile")) << "side views only";
    EXPECT_EQ(bookingValue(b, "IMAGE_TYPE").toString(), "P");

    // A moved person: all six parts and the joined text are rewritten.
    mniDb->execute("UPDATE MNI_Add SET Street = 'OAK AVE' WHERE KORVID = 'MNI000000000007'");
    openBooking();
    boxes.expectContaining("Inmate Violent Flag", ui::No);
    EXPECT_TRUE(module->UpdateInmateRecordWithMNIData("MNI000000000007", false, false));
    ASSERT_TRUE(module->SaveInmateRecord());
    EXPECT_EQ(bookingValue(b, "STREET").toString(), "OAK AVE");
    // One differing part is enough to rebuild the joined text, which also replaces the "BY HAND"
    // that survived the step before.
    EXPECT_EQ(bookingValue(b, "PHYSICALADDRESS").toString(), "12 NW OAK AVE PARIS TX 75460");

    // A released booking outside view mode: only citizenship, SID and OCA; no full re-sync.
    mniDb->execute("UPDATE MNI SET LNAME = 'CHANGED', SID = 'SID99' WHERE KORVID = 'MNI000000000007'");
    openBooking();
    // False here means no full re-sync, not that nothing changed: the SID has been altered in the
    // dataset and still has to be saved by the caller.
    EXPECT_FALSE(module->UpdateInmateRecordWithMNIData("MNI000000000007", true, false));
    ASSERT_TRUE(module->SaveInmateRecord());
    EXPECT_EQ(bookingValue(b, "SID").toString(), "SID99");
    EXPECT_EQ(bookingValue(b, "LNAME").toString(), "DOE-SMITH");

    // No date of birth any more: No changes nothing; Yes re-syncs and keeps DOB and AGE.
    mniDb->execute("UPDATE MNI SET DOB = NULL WHERE KORVID = 'MNI000000000007'");
    const QString question =
        "The MNI record for this person does not have a valid Date of \r\nBirth.  Update "
        "Tarvex record from MNI record anyway?";
    openBooking();
    boxes.expect(ui::BoxIcon::Warning, question, ui::No);
    EXPECT_FALSE(module->UpdateInmateRecordWithMNIData("MNI000000000007", false, false));
    EXPECT_FALSE(module->tblTarvex->isEditing());
    boxes.expect(ui::BoxIcon::Warning, question, ui::Yes);
    boxes.expectContaining("Inmate Violent Flag", ui::No);
    EXPECT_TRUE(module->UpdateInmateRecordWithMNIData("MNI000000000007", false, false));
    ASSERT_TRUE(module->SaveInmateRecord());
    // The surname changed during the released step arrives now, with the first full re-sync after
    // it.
    EXPECT_EQ(bookingValue(b, "LNAME").toString(), "CHANGED");
    EXPECT_EQ(bookingValue(b, "DOB").toDateTime().date(), QDate(1990, 1, 1));
    // The age still follows from the booking's own date of birth: 1 January 1990 gives 34 on 10
    // May 2024.
    EXPECT_EQ(bookingValue(b, "AGE").toInt(), 34);
}

TEST_P(NewBookingTest, CheckInAndOutStatementsTouchOnlyTheOpenRow) {
    createModules();
    TdtmSentencingNew &s = *sentencing;
    const QDateTime in1(QDate(2024, 5, 1), QTime(8, 0)), out1(QDate(2024, 5, 3), QTime(18, 0));
    // Two mirrored tables are used here: a CheckInOut row opens with a check-in and is closed by a
    // check-out, a CheckOutIn row the other way round. The closing calls return the number of rows
    // they changed, 1 with an open row and 0 without.
    s.CheckInOut_CheckIn("B1", "ID1", in1, -1, "Ann Officer", "P1", "KEY1");
    EXPECT_EQ(s.CheckInOut_CheckOut("B1", out1, 4, "Bob Officer", "P2"), 1);
    EXPECT_EQ(s.CheckInOut_CheckOut("B1", out1.addDays(1), 4, "Bob Officer", "P2"), 0) << "nothing open";
    s.CheckOutIn_CheckOut("B1", "KEY2", out1, 4, "Bob Officer", "P2", true);
    EXPECT_EQ(s.CheckOutIn_CheckIn("B1", out1.addDays(2), 5, "Ann Officer", "P1"), 1);
    EXPECT_EQ(s.CheckOutIn_CheckIn("B1", out1.addDays(3), 5, "Ann Officer", "P1"), 0);
    const auto stay =
        jail->rows("SELECT CheckOutTime, CheckOutReasonCode, CheckOutOfficerNumber FROM CheckInOut");
    ASSERT_EQ(stay.size(), 1);
    // The second check-out, a day later, found nothing open and so left the first time in place.
    // The same holds for the return two days after out1, checked further down.
    EXPECT_EQ(stay[0][0].toDateTime(), out1);
    EXPECT_EQ(stay[0][2].toString(), "P2");
    const auto away = jail->rows("SELECT CheckInTime, ClockStopsFlag FROM CheckOutIn");
    ASSERT_EQ(away.size(), 1);
    EXPECT_EQ(away[0][0].toDateTime(), out1.addDays(2));
    EXPECT_TRUE(away[0][1].toBool());

    jail->execute(
        "INSERT INTO CFGTRUSTYSTATUS (TRUSTY_STATUS, TRUSTY_STATUS_DESC, UniqueKey) VALUES ('T1', 'Kitchen', "
        "'TRUSTYAAAAAAAAAAAAAAA1')");
    // The description is found through the booking row: TRUSTYSTATUS "T1" leads to the row of that
    // status. Until here "B1" existed just in the check-in tables.
    jail->execute(
        "INSERT INTO TARVEX (BOOKNO, UNIQUEKEY, TRUSTYSTATUS) VALUES ('B1', 'BOOKAAAAAAAAAAAAAAAAA1', 'T1')");
    QString type, description;
    s.GetInmateCurrentTrustyTypeAndDescription("B1", type, description);
    EXPECT_EQ(type, "T1");
    EXPECT_EQ(description, "Kitchen");
}

// Another workstation booking at the same time: the child books kChildBookings people.
namespace {
// Parent and child both loop this often, so the parent can prepare twice as many people and expect
// twice as many bookings.
constexpr int kChildBookings = 6;
}

TEST_P(NewBookingTest, TwoWorkstationsBookingAtOnceNeverShareANumber) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    setting("Booking", "DefaultInmateAllowVisit", "TRUE");
    // The ids are padded to twelve digits, so 3 becomes MNI000000000003. The parent books the even
    // ones from 0 to 10 and the child the odd ones from 1 to 11, which means they compete for
    // numbers but not for a person.
    for (int i = 0; i < 2 * kChildBookings; ++i)
        tvxtest::insertPerson(*mniDb, {QString("MNI%1").arg(i, 12, 10, QChar('0')), "SAME", "NAME", "",
                                       QDate(1980, 1, 1), "", false});
    // The child is started by its full test name, so the prefix "Backends", the test's name and
    // the backend suffix must agree with the instantiation below. Settings and people are written
    // before this point so that the child finds them.
    tvxtest::ChildWorkstation other(QStringLiteral("Backends/NewBookingTest.DISABLED_ChildBooksPeople/") +
                                        QLatin1String(tvxtest::backendText(GetParam())),
                                    {{"TVX_CHILD_INI_DIR", site->appDir() + "/tarvex"}});
    ASSERT_TRUE(other.waitFor("READY"));
    createModules();
    // Sent once both sides have their modules ready, so that the two series of bookings overlap.
    other.say("GO");
    for (int i = 0; i < kChildBookings; ++i) {
        bool appended = false;
        ASSERT_TRUE(addBooking([&] {
            appended = module->AppendInmateFromMNI(QString("MNI%1").arg(2 * i, 12, 10, QChar('0')));
        }));
        EXPECT_TRUE(appended);
    }
    // Waits for the child to end before counting, as its last bookings could otherwise be missing
    // from the totals.
    ASSERT_TRUE(other.finished()) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains("DONE")) << other.output().toStdString();
    const auto numbers = jail->rows("SELECT BOOKNO FROM TARVEX");
    QSet<QString> distinct;
    for (const auto &r : numbers)
        distinct.insert(r[0].toString());
    // The two counts show different things: 12 rows mean that no booking was lost, and 12 distinct
    // values mean that no number was given out twice.
    EXPECT_EQ(numbers.size(), 2 * kChildBookings);
    EXPECT_EQ(distinct.size(), 2 * kChildBookings) << "every booking its own number";
    EXPECT_EQ(jail->scalar("SELECT COUNT(*) FROM CheckInOut").toInt(), 2 * kChildBookings);
    EXPECT_EQ(mniDb->scalar("SELECT COUNT(*) FROM MNI WHERE TARVEX = 1").toInt(), 2 * kChildBookings);
}

// The child: the same site, found through the parent's configuration; books the odd people.
TEST_P(NewBookingTest, DISABLED_ChildBooksPeople) {
    // The parent passes this variable. If the disabled test is run by itself, it is missing and
    // the test skips, since there is no shared site to work on.
    const QByteArray iniDir = qgetenv("TVX_CHILD_INI_DIR");
    if (iniDir.isEmpty()) GTEST_SKIP() << "run by TwoWorkstationsBookingAtOnceNeverShareANumber";
    // The fixture made a site of its own; this workstation works on the parent's.
    freeModules();
    // Has to come before createModules, which then works on the parent's site. The fixture's jail,
    // cfg and mniDb still refer to the child's own site, so they are no use for checking the
    // bookings made here.
    TPelorinIni::SetExecutablePathForSearch(QString::fromLocal8Bit(iniDir));
    createModules();
    tvxtest::childWaitForGo();
    int booked = 0;
    for (int i = 0; i < kChildBookings; ++i) {
        bool appended = false;
        addBooking([&] {
            appended = module->AppendInmateFromMNI(QString("MNI%1").arg(2 * i + 1, 12, 10, QChar('0')));
        });
        // The result of addBooking is ignored, as it does not tell whether the person was booked.
        // A failed booking shows up as a lower count and so as a missing DONE.
        booked += appended ? 1 : 0;
    }
    freeModules();
    // Printed after the modules are released and just when all six bookings succeeded. The endl
    // flushes the output, which the parent searches for this word.
    if (booked == kChildBookings) std::cout << "DONE" << std::endl;
}

// The prefix and the names from backendName are part of the child test's name that the parent
// builds, so changing either breaks the two-workstation test.
INSTANTIATE_TEST_SUITE_P(Backends, NewBookingTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

namespace {

// A workstation killed in the middle of a new booking, on SQLite, whose commit across the jail
// and the person index is the data layer's own (PostgreSQL's is the server's).
class NewBookingCrashTest : public NewBookingTest {
protected:
    void SetUp() override {
        // SQLite ties a connection to its file layer when the connection is opened, so the
        // crashing layer must be in place before the base SetUp opens the databases.
        tvxtest::installCrashingVfs();
        NewBookingTest::SetUp();
    }
    // The rows the booking of MNI000000000001 writes, and the index's flags: "0|0|0|0" before it,
    // "1|1|1|10" after it.
    QString bookingRows() {
        // Reads both databases in one statement over the jail connection. The last figure is
        // TARVEX times ten plus JAILHIST, so in jail without history gives 10, and neither gives
        // 0.
        return jail->scalar("SELECT (SELECT COUNT(*) FROM TARVEX) || '|' || (SELECT COUNT(*) FROM CheckInOut) "
                            "|| '|' || (SELECT COUNT(*) FROM TvxVisitRestrictionLog) || '|' || (SELECT "
                            "COALESCE(TARVEX, 0) * 10 + COALESCE(JAILHIST, 0) FROM MNI..MNI WHERE KORVID = "
                            "'MNI000000000001')")
            .toString();
    }
};

} // namespace

// The booking killed at each change of a site file in turn, from the first to none: the site,
// read again, holds the whole booking or none of it. Its number is drawn and kept before the
// booking's own transaction, so a number may go unused.
TEST_P(NewBookingCrashTest, AKillAtAnyChangeLeavesTheBookingWholeOrAbsent) {
    setting("Booking", "AllowUserEntryOfBookTime", "FALSE");
    insertFullPerson(*mniDb, "MNI000000000001", QDate(1990, 5, 11));
    createModules();
    // Keeps a copy of the data files as they are before any booking. Every round ends by putting
    // it back.
    const tvxtest::SiteFiles files(site->siteDir() + "/Data");
    int crashes = 0, completedAfter = 0;
    // Each round stops the booking at change k, one further than the last. The loop ends with the
    // first booking that runs to its end; the limit of 5000 keeps it from running forever if none
    // does.
    for (int k = 1; k < 5000 && !completedAfter; ++k) {
        SCOPED_TRACE(k);
        const tvxtest::CrashRun run = tvxtest::runUntilChange(k, [&] {
            bool appended = false;
            // A booking that was refused in the ordinary way throws, so that it does not pass for
            // a completed run.
            if (!addBooking([&] { appended = module->AppendInmateFromMNI("MNI000000000001"); }) || !appended)
                throw std::runtime_error("not booked");
        });
        ASSERT_TRUE(run.crashed || run.completed);
        const QString rows = bookingRows();
        // The sum is 0 when no counter row exists yet, which makes "not drawn" and "drawn once"
        // comparable as "0" and "1".
        const QString drawn =
            cfg->scalar("SELECT COALESCE(SUM(LASTNUMBER), 0) FROM CfgNextNumber WHERE TYPE = 'TVN'").toString();
        if (run.completed) completedAfter = run.changes;
        else ++crashes;
        // Nothing was booked, which is acceptable for a killed run but not for a completed one.
        // Whether the number was already drawn depends on how far the run came.
        if (rows == "0|0|0|0") {
            EXPECT_FALSE(run.completed);
            EXPECT_TRUE(drawn == "0" || drawn == "1") << drawn.toStdString();
        } else {
            EXPECT_EQ(rows, "1|1|1|10") << "torn by a kill before changing " << run.where.toStdString();
            // The booking carries the number drawn for it.
            EXPECT_EQ(drawn, "1");
            EXPECT_EQ(jail->scalar("SELECT BOOKNO FROM TARVEX").toString(), "LCSO24TVN000001");
        }
        // Without this the next round could find the person already in jail or the counter moved
        // on, and both checks above would fail.
        files.restore();
    }
    EXPECT_GT(completedAfter, 10) << "the booking changes the site's files many times";
    // If a booking makes 12 changes, rounds 1 to 12 are each killed and round 13 completes with 12
    // changes counted. Equality therefore shows that no change was skipped.
    EXPECT_EQ(crashes, completedAfter);
}

INSTANTIATE_TEST_SUITE_P(Backends, NewBookingCrashTest, ::testing::Values(db::Backend::SQLite),
                         tvxtest::backendName);
