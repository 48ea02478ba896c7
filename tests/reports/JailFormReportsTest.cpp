/*
 * Runs the jail report print functions against a scripted site and checks what they print. A test
 * fills the booking, case, person and arrest tables, queues the answers to the prompts the report
 * will open, calls the print function, then reads the captured preview documents by element name.
 * The fixture ties this together: it installs the two global data modules, diverts the preview
 * into a list, and reads back the print rows of the audit log. Answers have to be queued before
 * the print call, because the prompts open and close inside it. The parameterized tests repeat per
 * database backend, while the last test checks the text helpers without any database.
 */
#include "reports/JailFormReports.h"
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/frmDateTimeEntry.h"
#include "harness/ModalDriver.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "reports/KvxReportModule.h"
#include "reports/dmInmatesToBeReleasedLongReport.h"
#include "reports/dmInmatesToBeReleasedReport.h"
#include "reports/frmTarvexReports.h"
#include "support/ExportedTexts.h"
#include "support/LayoutFit.h"
#include <gtest/gtest.h>

using namespace db;
using report::TextEntry;

namespace {

// The expectations spell this day out as 06/01/2024 and count on from it to 06/02 and 06/03, so
// moving it means changing those literals too.
const QDate kFormDay(2024, 6, 1);

// A booking row: the columns given, over defaults of facility MAIN.
struct FormRow {
    // The two trailing defaults let a plain booking be written as five values in braces. A sixth
    // value marks the inmate checked out, and a seventh carries extra columns.
    FormRow(QString t, QString b, QString l, QString s, QDateTime at, int o = 0, QVariantMap m = {})
        : table(std::move(t)), bookNo(std::move(b)), last(std::move(l)), sex(std::move(s)), booked(std::move(at)),
          out(o), more(std::move(m)) {}
    QString table, bookNo, last, sex;
    QDateTime booked;
    // Ignored for TVXHISTO rows, which add() writes with 1 whatever is given here.
    int out; // NAMERELEAS
    // Extra columns by name. The columns add() fills itself win over the same name given here,
    // except FACICODE, which is kept when present.
    QVariantMap more;
};

// Owns the objects behind the global module pointers and the documents the reports preview. The
// reports reach their settings, facility and user through those globals, so a test must not print
// before SetUp has set them.
class JailFormReportsTest : public tvxtest::SiteFixture {
protected:
    // The base fixture goes first because the site it prepares is what opens the JAIL connection.
    // Facility MAIN set here is what keeps the EAST bookings of the tests out of the expected
    // lists.
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open(QStringLiteral("JAIL"));
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        module = std::make_unique<TdtmTarvex>();
        dtmTarvex = module.get();
        module->xsFacilityID = QStringLiteral("MAIN");
        module->xsFacilityDesc = QStringLiteral("Main Jail");
        module->xsTvxUserName = QStringLiteral("jdoe");
        // Copies the document, since the handler only receives a reference. The handler captures
        // this fixture, so TearDown has to put the previous one back before the fixture is
        // destroyed.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
    }
    void TearDown() override {
        // The form is released first, while the data module, the settings and the connection still
        // exist. After that the teardown runs through SetUp's steps backwards.
        FreeJailReportForm();
        report::setPreviewHandler(previous);
        module.reset();
        dtmTarvex = nullptr;
        settings.reset();
        dtmSharedINI = nullptr;
        // Closed before the base fixture takes the site down.
        jail.reset();
        SiteFixture::TearDown();
    }

    // Builds the INSERT from a map, so a test names only the columns it cares about. Table and
    // column names go into the SQL text because they cannot be bound; the values are bound as
    // parameters.
    void add(const FormRow &r) {
        QVariantMap v = r.more;
        v.insert(QStringLiteral("BOOKNO"), r.bookNo);
        // Person keys follow from the booking number, so booking B1 belongs to person KB1. The
        // warrant tests insert their MNI and ARREST rows under these derived keys.
        v.insert(QStringLiteral("KORVID"), QStringLiteral("K") + r.bookNo);
        // Pads to 22 characters: B1 becomes U, nineteen zeros and B1. The key is unique as long as
        // the booking number is not reused within a table.
        v.insert(QStringLiteral("UNIQUEKEY"), QStringLiteral("U") + r.bookNo.rightJustified(21, '0'));
        v.insert(QStringLiteral("LNAME"), r.last);
        v.insert(QStringLiteral("FNAME"), QStringLiteral("ANN"));
        v.insert(QStringLiteral("SEX"), r.sex);
        if (!v.contains(QStringLiteral("FACICODE"))) v.insert(QStringLiteral("FACICODE"), QStringLiteral("MAIN"));
        v.insert(QStringLiteral("FACILITY"), QStringLiteral("Main Jail"));
        // A row of the history table is a released booking, so it is written as out even when the
        // caller left the default 0.
        v.insert(QStringLiteral("NAMERELEAS"), r.table == QLatin1String("TVXHISTO") ? 1 : r.out);
        // The booking moment is split over two columns: the date at midnight, and the time on the
        // day 1899-12-30, the zero day of the OLE date format. An invalid moment leaves both
        // columns unset.
        if (r.booked.isValid()) {
            v.insert(QStringLiteral("BOOKDATE"), r.booked.date().startOfDay());
            v.insert(QStringLiteral("BOOKTIME"), QDateTime(QDate(1899, 12, 30), r.booked.time()));
        }
        QStringList cols, marks;
        Params p;
        int i = 0;
        // One pass fills column list, placeholder list and parameters together, so the placeholder
        // P0 belongs to the first column, P1 to the second and so on.
        for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            p.set(QStringLiteral("P%1").arg(i), it.value());
        }
        jail->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(r.table, cols.join(','), marks.join(',')), p);
    }
    // Adds a case to a booking by number. The booking need not exist yet, as the two rows are tied
    // only by the BOOKNO and KORVID values.
    void kase(const QString &bookNo, const QString &caseNo, const QVariantMap &more = {}) {
        QVariantMap v = more;
        v.insert(QStringLiteral("BOOKNO"), bookNo);
        v.insert(QStringLiteral("CASENO"), caseNo);
        // Incremented here, before UNIQUEKEY is built from the same counter two lines below. Case
        // numbers may therefore repeat across bookings while the keys stay distinct.
        v.insert(QStringLiteral("CASEINT"), ++caseInt);
        v.insert(QStringLiteral("KORVID"), QStringLiteral("K") + bookNo);
        v.insert(QStringLiteral("UNIQUEKEY"), QStringLiteral("C") + QString::number(caseInt).rightJustified(21, '0'));
        QStringList cols, marks;
        Params p;
        int i = 0;
        for (auto it = v.cbegin(); it != v.cend(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":P%1").arg(i);
            p.set(QStringLiteral("P%1").arg(i), it.value());
        }
        jail->execute(QStringLiteral("INSERT INTO TVXCASE (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')), p);
    }

    // The range prompt answered with these dates and times.
    static ui::ModalDriver::Step range(QDate d1, QTime t1, QDate d2, QTime t2) {
        // Captures by value because the step runs later, when the print function has opened the
        // prompt and the arguments of this call are gone.
        return [=](ui::ModalWindow &m) {
            m.setDate(QStringLiteral("edtFromDate"), d1);
            // An invalid time leaves the prompt's own time untouched; the head count test passes
            // empty times for this reason.
            if (t1.isValid()) m.setTime(QStringLiteral("edtFromTime"), t1);
            m.setDate(QStringLiteral("edtToDate"), d2);
            if (t2.isValid()) m.setTime(QStringLiteral("edtToTime"), t2);
            m.click(QStringLiteral("btnOk"));
        };
    }

    // Collects the printed texts of one element in document order. A negative index means the
    // latest document. With no document at all the result is an empty list, so an expected empty
    // list says something only once docs.size() has been checked.
    QStringList texts(const QString &element, int doc = -1) const {
        QStringList out;
        if (docs.empty()) return out;
        for (const TextEntry &e : report::textEntries(docs.at(doc < 0 ? docs.size() - 1 : size_t(doc))))
            if (e.element == element) out << e.text;
        return out;
    }
    // Reads the print events logged so far in this test, not just those of the last call, so
    // expected lists grow with each successful print. The texts are trimmed so that padded columns
    // compare equal.
    QStringList audit() {
        QStringList out;
        for (const QVariantList &r :
             jail->rows(QStringLiteral("SELECT NOTE2, EVENT_TABLE FROM JAILTRANSLOG WHERE EVENT = :E ORDER BY "
                                       "UNIQUEKEY"),
                        {{QStringLiteral("E"), int(etPrint)}}))
            out << r[0].toString().trimmed() + QStringLiteral(" | ") + r[1].toString().trimmed();
        out.sort(); // rows of one second have no order of their own
        return out;
    }

    // Used by the tests to write rows and to read the audit log.
    std::unique_ptr<Connection> jail;
    // The globals dtmSharedINI and dtmTarvex only borrow the objects held here and in the next
    // member. They must be set to null when these are reset, or they would dangle.
    std::unique_ptr<TdtmSharedINI> settings;
    std::unique_ptr<TdtmTarvex> module;
    // Previews in the order they were printed. Tests compare the size before and after a call to
    // tell a print from a refused one.
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
    // Starts at 0 for each test, because the test framework constructs a new fixture object per
    // test.
    int caseInt = 0;
};

// Bookings on three days around the range's ends, current and released, of MAIN (and one of
// EAST).
void bookThreeDays(JailFormReportsTest &t, std::function<void(const FormRow &)> add) {
    (void)t;
    // The booking numbers tell the row: the letter gives the day (A, B, C), the digits the time,
    // so C1659 is booked at 16:59 on the third day. H marks the released row and E the one in
    // EAST. The rows are handed to a callback because add() is a protected member of the fixture.
    const QDate d0 = kFormDay, d1 = kFormDay.addDays(1), d2 = kFormDay.addDays(2);
    add({QStringLiteral("TARVEX"), "A0759", "ABLE", "M", QDateTime(d0, QTime(7, 59))});
    add({QStringLiteral("TARVEX"), "A0800", "BAKER", "F", QDateTime(d0, QTime(8, 0))});
    // Checked out, and one minute inside a window that starts at 08:00. It shows up or not
    // depending on the answer about checked-out inmates.
    add({QStringLiteral("TARVEX"), "A0801", "COLE", "M", QDateTime(d0, QTime(8, 1)), 1});
    // A sex other than M or F, which the counts put under unknown.
    add({QStringLiteral("TARVEX"), "A1659", "DUNN", "X", QDateTime(d0, QTime(16, 59))});
    add({QStringLiteral("TARVEX"), "A1700", "EADS", "M", QDateTime(d0, QTime(17, 0))});
    add({QStringLiteral("TARVEX"), "B0100", "FOX", "F", QDateTime(d1, QTime(1, 0))});
    add({QStringLiteral("TARVEX"), "C1659", "GRAY", "M", QDateTime(d2, QTime(16, 59))});
    add({QStringLiteral("TARVEX"), "C1700", "HILL", "M", QDateTime(d2, QTime(17, 0))});
    // The single released booking, released the day after it was booked.
    add({QStringLiteral("TVXHISTO"), "H0900", "IVES", "F", QDateTime(d0, QTime(9, 0)),
         0, {{"RELDATE", d1.startOfDay()}}});
    // Inside the time windows but in another facility, so it is missing from the expected lists.
    // If the facility filter were lost, this row would show it.
    add({QStringLiteral("TARVEX"), "E0900", "JAMES", "M", QDateTime(d0, QTime(9, 0)), 0, {{"FACICODE", "EAST"}}});
}

} // namespace

// The booking date/time window: within one day strictly between the two times, over several days
// every booking of the days between and those of the end days after the start or before the end
// time; active, released and both, with and without checked-out inmates.
TEST_P(JailFormReportsTest, BookDateRostersTakeTheBookingWindowStrictlyAtItsTimes) {
    bookThreeDays(*this, [this](const FormRow &r) { add(r); });
    // For three days from 08:00 to 17:00, A0759 and A0800 fall out at the start and C1700 at the
    // end. A1700 stays although it is past 17:00, and B0100 although it is before 08:00, because
    // the times bind only on their own end day. In the last case A0801 is excluded twice over, by
    // the 08:30 start and by being checked out.
    const struct {
        const char *what;
        TJailRosterStatus status;
        QDate d2;
        QTime t1, t2;
        bool includeOut;
        QStringList bookNos;
    } cases[] = {
        {"one day, active", TJailRosterStatus::Active, kFormDay, QTime(8, 0), QTime(17, 0), true,
         {"A0801", "A1659"}},
        {"one day, present only", TJailRosterStatus::Active, kFormDay, QTime(8, 0), QTime(17, 0), false, {"A1659"}},
        {"three days, active", TJailRosterStatus::Active, kFormDay.addDays(2), QTime(8, 0), QTime(17, 0), true,
         {"A0801", "A1659", "A1700", "B0100", "C1659"}},
        {"one day, released", TJailRosterStatus::Inactive, kFormDay, QTime(8, 0), QTime(17, 0), true, {"H0900"}},
        {"one day, both", TJailRosterStatus::Both, kFormDay, QTime(8, 30), QTime(17, 0), false, {"A1659", "H0900"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptedResponder boxes;
        // The released list does not ask about checked-out inmates, so the question is scripted
        // only for the other two statuses.
        if (c.status != TJailRosterStatus::Inactive)
            boxes.expect(QStringLiteral("Include checked out inmates?"), c.includeOut ? ui::Yes : ui::No);
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", range(kFormDay, c.t1, c.d2, c.t2));
        const size_t before = docs.size();
        PrintBookDateShortRoster(c.status);
        driver.verify();
        boxes.verify();
        // Stops the test when nothing was printed; texts() would otherwise read the document of
        // the previous case.
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), c.bookNos);
    }
    // The last print: the released name in italics only for the current booking's row, the title
    // set for both, and the range as entered.
    EXPECT_EQ(texts("lblTitle"), QStringList{"All Inmates By Booking Date/Time"});
    // The last case ran with a start of 08:30, unlike the 08:00 of the ones before.
    EXPECT_EQ(texts("txtFromTime"), QStringList{"08:30"});
    // Each booking date counts its own bookings.
    const std::vector<TextEntry> all = report::textEntries(docs[2]);
    QStringList perDay;
    for (const TextEntry &e : all)
        if (e.element == QLatin1String("varBookedText")) perDay << e.text;
    // The third document is the three-day case: A0801, A1659 and A1700 on the first day, B0100 on
    // the second, C1659 on the third. The count starts again at each date.
    EXPECT_EQ(perDay, (QStringList{"3", "1", "1"}));
    EXPECT_EQ(frmDateTimeEntry, nullptr) << "the prompt is freed after the print";
    // One row per print, sorted by text rather than by time. Only the released list names the
    // history table; the list of both statuses is logged under TARVEX.
    EXPECT_EQ(audit(), (QStringList{"Jail Reports, Inmate Rosters, By BookDate, Active, Short | TARVEX",
                                    "Jail Reports, Inmate Rosters, By BookDate, Active, Short | TARVEX",
                                    "Jail Reports, Inmate Rosters, By BookDate, Active, Short | TARVEX",
                                    "Jail Reports, Inmate Rosters, By BookDate, Both, Short | TARVEX",
                                    "Jail Reports, Inmate Rosters, By BookDate, Inactive, Short | TVXHISTO"}));
    // Nothing in the window: the text, no print and no audit row.
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("No records match the selected dates and times."));
    ui::ModalDriver driver;
    // June 11 to 12, well after the last booking. The released status is used so that the only box
    // to script is the message.
    driver.then("frmDateTimeEntry", range(kFormDay.addDays(10), QTime(0, 0), kFormDay.addDays(11), QTime(0, 0)));
    PrintBookDateShortRoster(TJailRosterStatus::Inactive);
    driver.verify();
    boxes.verify();
    // Still the five rows of the loop above; the empty run added none.
    EXPECT_EQ(audit().size(), 5);
}

// The counts by booking date over the same window: one line per day with its men, women and
// others, the grand sums in the title and summary; both tables together for "Both".
TEST_P(JailFormReportsTest, InmateCountsSumByDayAndSex) {
    bookThreeDays(*this, [this](const FormRow &r) { add(r); });
    // Checked-out inmates count here without a question. The first day holds A0801 (M), A1659 (X)
    // and A1700 (M), giving 3 booked, 2 men and 1 unknown. Adding the released H0900 (F) for both
    // statuses makes it 4 booked with 1 woman, and the total goes from 5 to 6.
    const struct {
        TJailRosterStatus status;
        QStringList days, booked, male, female, unknown;
        QString total;
    } cases[] = {
        {TJailRosterStatus::Active, {"06/01/2024", "06/02/2024", "06/03/2024"}, {"3", "1", "1"}, {"2", "0", "1"},
         {"0", "1", "0"}, {"1", "0", "0"}, "5"},
        {TJailRosterStatus::Inactive, {"06/01/2024"}, {"1"}, {"0"}, {"1"}, {"0"}, "1"},
        {TJailRosterStatus::Both, {"06/01/2024", "06/02/2024", "06/03/2024"}, {"4", "1", "1"}, {"2", "0", "1"},
         {"1", "1", "0"}, {"1", "0", "0"}, "6"},
    };
    for (const auto &c : cases) {
        // A scoped enum has no implicit conversion, so it is cast to put its number into the
        // failure trace.
        SCOPED_TRACE(int(c.status));
        ui::ModalDriver driver;
        driver.then("frmDateTimeEntry", range(kFormDay, QTime(8, 0), kFormDay.addDays(2), QTime(17, 0)));
        const size_t before = docs.size();
        PrintInmateCountRange(c.status);
        driver.verify();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookDate"), c.days);
        EXPECT_EQ(texts("txtBooked"), c.booked);
        EXPECT_EQ(texts("txtMale"), c.male);
        EXPECT_EQ(texts("txtFemale"), c.female);
        EXPECT_EQ(texts("txtUnknown"), c.unknown);
        // Compares only the first occurrence, while txtTotalAll below must occur exactly once.
        EXPECT_EQ(texts("txtTotalBooked").value(0), c.total);
        EXPECT_EQ(texts("txtTotalAll"), QStringList{c.total});
    }
    // All three runs log the same text and table, whichever status was printed, unlike the rosters
    // by booking date.
    EXPECT_EQ(audit().count("Jail Reports, Inmate Count, Specify, Range of Date/Time | TARVEX"), 3);
}

// As of a moment: every booking made up to and including it (released ones too), grouped by sex
// with a count per sex and the total.
TEST_P(JailFormReportsTest, CountAsOfAMomentIncludesTheMomentItself) {
    bookThreeDays(*this, [this](const FormRow &r) { add(r); });
    // Answers the prompt for a single moment. It is a different form from the range prompt, and
    // its button is btnOK where the other has btnOk.
    const auto asOf = [](QDate d, QTime t) {
        return [=](ui::ModalWindow &m) {
            m.setDate(QStringLiteral("edtFromDate"), d);
            m.setTime(QStringLiteral("edtFromTime"), t);
            m.click(QStringLiteral("btnOK"));
        };
    };
    // At 08:00 the booking of 08:00 sharp is in and the one of 08:01 is out. Women print before
    // men, so A0800 precedes A0759. At 09:00 with both statuses, H0900 is in at its own minute and
    // the checked-out A0801 counts as well, giving two women and two men.
    const struct {
        TJailRosterStatus status;
        QTime at;
        QStringList bookNos, genders;
    } cases[] = {
        {TJailRosterStatus::Active, QTime(8, 0), {"A0800", "A0759"}, {"F", "M"}},
        {TJailRosterStatus::Inactive, QTime(9, 0), {"H0900"}, {"F"}},
        {TJailRosterStatus::Both, QTime(9, 0), {"A0800", "H0900", "A0759", "A0801"}, {"F", "M"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.status));
        ui::ModalDriver driver;
        driver.then("frmAsOfDateTime", asOf(kFormDay, c.at));
        const size_t before = docs.size();
        PrintInmateCountAsOf(c.status);
        driver.verify();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), c.bookNos);
        EXPECT_EQ(texts("txtGender"), c.genders);
        EXPECT_EQ(texts("txtTotal"), QStringList{QString::number(c.bookNos.size())});
    }
    // The trailing blank belongs to the expected text.
    EXPECT_EQ(texts("pplblAsofCount"), QStringList{"Inmate Count As Of 06/01/2024 09:00 "});
    EXPECT_EQ(texts("varGenderCountText"), (QStringList{"2", "2"}));
}

// The facility rosters: dorms and cells with their counts, the checked-out question, the released
// list from the history table, and their audit rows.
TEST_P(JailFormReportsTest, FacilityRostersGroupByDormAndCellWithTheirCounts) {
    const QDateTime t(kFormDay, QTime(10, 0));
    // B1 and B2 share cell key 1 and differ only in the bed after the star, so they fall under one
    // cell header. B3 has a cell number without a bed, B4 no cell at all, and B5 sits in another
    // facility.
    add({QStringLiteral("TARVEX"), "B1", "ADAMS", "M", t, 0, {{"POD", "NORTH"}, {"CELLKEY", 1}, {"CELLNO", "N-1*A"}}});
    add({QStringLiteral("TARVEX"), "B2", "BAKER", "F", t, 1, {{"POD", "NORTH"}, {"CELLKEY", 1}, {"CELLNO", "N-1*B"}}});
    add({QStringLiteral("TARVEX"), "B3", "CRUZ", "M", t, 0, {{"POD", "NORTH"}, {"CELLKEY", 2}, {"CELLNO", "N-2"}}});
    add({QStringLiteral("TARVEX"), "B4", "DIAZ", "M", t, 0, {{"CLASSCODEDESC", "MEDIUM"}}});
    add({QStringLiteral("TARVEX"), "B5", "EVANS", "M", t, 0, {{"FACICODE", "EAST"}}});
    add({QStringLiteral("TVXHISTO"), "H1", "FOX", "M", t, 1, {{"POD", "SOUTH"}, {"CELLKEY", 3}, {"CELLNO", "S-1*A"}}});

    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Include checked out inmates?"), ui::Yes);
    PrintFacilityRoster(false);
    ASSERT_EQ(docs.size(), 1u);
    // B4 leads because the group without a dorm prints before NORTH.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B4", "B1", "B2", "B3"}));
    EXPECT_EQ(texts("txtDorm"), (QStringList{"These cells are not assigned to a dorm or a cell has not been assigned.",
                                             "NORTH"}));
    // The header is the part of the cell number before the star. N-2 has no star, so its header is
    // empty, while the detail line below still prints N-2 in full.
    EXPECT_EQ(texts("txtCellHeader"), (QStringList{"Cell not assigned.", "N-1", ""}));
    EXPECT_EQ(texts("txtCellNo"), (QStringList{"Cell not assigned.", "N-1*A", "N-1*B", "N-2"}));
    // Only B4 was given a class description; a missing one prints as N/A.
    EXPECT_EQ(texts("txtClassDesc"), (QStringList{"MEDIUM", "N/A", "N/A", "N/A"}));
    // One inmate without a dorm and three in NORTH; the running count on the next line adds up to
    // 4.
    EXPECT_EQ(texts("varDormCountText"), (QStringList{"1", "3"}));
    EXPECT_EQ(texts("varRunningCountText"), QStringList{"4"});
    EXPECT_EQ(texts("txtTotalInmates").value(0), "4");
    // Present inmates only; then the released ones.
    boxes.expect(QStringLiteral("Include checked out inmates?"), ui::No);
    PrintFacilityRoster(false);
    // B2 is the checked-out inmate and drops out when the question is answered with no.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B4", "B1", "B3"}));
    // No answer is queued for this run, as the released list does not ask about checked-out
    // inmates.
    PrintFacilityRoster(true);
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(texts("lblTitle"), QStringList{"Inactive Inmate Listing by Facility"});
    EXPECT_EQ(texts("txtBookNo"), QStringList{"H1"});
    EXPECT_EQ(texts("lblRunningCount"), QStringList{"Inmates Released:"});
    boxes.verify();
    EXPECT_EQ(audit(), (QStringList{"Jail Reports, Inmate Rosters, By Facility, Active | TARVEX",
                                    "Jail Reports, Inmate Rosters, By Facility, Active | TARVEX",
                                    "Jail Reports, Inmate Rosters, By Facility, Released | TVXHISTO"}));
    EXPECT_EQ(texts("txtUserName").value(0), "jdoe");
    EXPECT_FALSE(dtmTarvex->qryGeneric->isActive()) << "the scratch query is closed after the print";
}

// The warrant roster: present inmates whose person has an active warrant flag, once per case and
// warrant, arrest reports of type A left out; the range labels only with a range; the report form
// freed after every run.
TEST_P(JailFormReportsTest, WarrantRosterListsCaseAndWarrantPairs) {
    // Persons and arrests live in databases of their own, so they need their own connections. They
    // meet the bookings through KORVID, which add() derives as K plus the booking number.
    auto mni = site->open(QStringLiteral("MNI"));
    auto arrest = site->open(QStringLiteral("ARREST"));
    const QDateTime t(kFormDay, QTime(10, 0));
    add({QStringLiteral("TARVEX"), "B1", "ADAMS", "M", t});
    // Booked three days later, so that the range used further down can separate it from the other
    // two.
    add({QStringLiteral("TARVEX"), "B2", "BAKER", "F", t.addDays(3)});
    add({QStringLiteral("TARVEX"), "B3", "CRUZ", "M", t});
    kase("B1", "C1", {{"AGENCY", "WCSO"}});
    kase("B1", "C2");
    kase("B2", "C3");
    kase("B3", "C4");
    int n = 0;
    // KB3 has no active flag, so B3 must stay off the roster although it has a case and an active
    // warrant W9.
    for (const auto &[korvid, waract] : {std::pair{"KB1", 1}, {"KB2", 1}, {"KB3", 0}})
        mni->execute(QStringLiteral("INSERT INTO MNI (KORVID, LNAME, WARACT, UNIQUEKEY) VALUES (:K, 'X', :W, :U)"),
                     {{"K", korvid}, {"W", waract}, {"U", QStringLiteral("MNI%1").arg(++n).rightJustified(22, '0')}});
    // The counter runs on from the loop above, so arrest numbers start at AR4. Reading it again
    // for the unique key is well defined, because the elements of a braced list are evaluated from
    // left to right.
    for (const auto &[korvid, no, type, status] :
         {std::tuple{"KB1", "W1", "W", "1"}, {"KB1", "W2", "W", "j"}, {"KB1", "W3", "A", "1"}, {"KB2", "", "C", "E"},
          {"KB3", "W9", "W", "1"}})
        arrest->execute(QStringLiteral("INSERT INTO ARREST (KORVID, ARRESTNO, WARRANTNO, ARRESTTYPE, WARSTATUS, "
                                       "UNIQUEKEY) VALUES (:K, :A, :W, :T, :S, :U)"),
                        {{"K", korvid},
                         {"A", QStringLiteral("AR%1").arg(++n)},
                         {"W", no},
                         {"T", type},
                         {"S", status},
                         {"U", QStringLiteral("ARR%1").arg(n).rightJustified(22, '0')}});
    const QString question = QStringLiteral("Do you want to input an Inmate Booking Date and Time range?");
    {
        // The blocks limit the responders to one run, so that a script of one run cannot answer a
        // box of the next.
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::No);
        PrintWarrantRoster();
        boxes.verify();
    }
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(frmTarvexReports, nullptr);
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"C1", "C2", "C3"}));
    // The roster is the product of cases and warrants: W1 and W2 print under C1 and again under
    // C2. W3 is missing because its arrest is of type A, and the empty warrant number of KB2
    // prints as N/A.
    EXPECT_EQ(texts("txtWarrantNo"), (QStringList{"W1", "W2", "W1", "W2", "N/A"}));
    // Status codes are case-sensitive: the lower-case j of W2 is not a known code and prints as
    // N/A.
    EXPECT_EQ(texts("txtWarStatus"), (QStringList{"Active", "N/A", "Active", "N/A", "Expired"}));
    EXPECT_EQ(texts("txtArrestType"), (QStringList{"Warrant/Ottic", "Warrant/Ottic", "Warrant/Ottic", "Warrant/Ottic",
                                                   "Commitment"}));
    EXPECT_TRUE(texts("dbFromDate").isEmpty()) << "no range: its labels hidden";
    // With a range that takes only the first day's bookings.
    {
        ui::ScriptedResponder boxes;
        boxes.expect(question, ui::Yes);
        ui::ModalDriver driver;
        // B1 is booked at 10:00 on this day and stays. B2 is booked on June 4 and falls out,
        // taking C3 with it.
        driver.then("frmDateTimeEntry", range(kFormDay, QTime(0, 0), kFormDay, QTime(23, 59)));
        PrintWarrantRoster();
        driver.verify();
        boxes.verify();
    }
    ASSERT_EQ(docs.size(), 2u);
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"C1", "C2"}));
    EXPECT_EQ(texts("dbFromDate").value(0), "06/01/2024");
    EXPECT_EQ(texts("lblFromDateTime").value(0), "From:");
    EXPECT_EQ(audit(), (QStringList{"Jail Reports, Inmates with Warrants | TARVEX",
                                    "Jail Reports, Inmates with Warrants | TARVEX"}));
    // Cancelling the range prints nothing.
    ui::ScriptedResponder boxes;
    boxes.expect(question, ui::Yes);
    ui::ModalDriver driver;
    // Leaves the prompt through Cancel, without setting dates.
    driver.then("frmDateTimeEntry", [](ui::ModalWindow &m) { m.click(QStringLiteral("btnCancel")); });
    PrintWarrantRoster();
    driver.verify();
    EXPECT_EQ(docs.size(), 2u);
    EXPECT_EQ(frmTarvexReports, nullptr);
}

// The head count: each present booking under the statuses of its cases of the lowest level, with
// the gender, status and age-category counters reset after their footers and the total on each
// page; "Specify Date" takes the bookings of both end days.
TEST_P(JailFormReportsTest, HeadCountCountsEachBookingUnderItsLowestLevelStatus) {
    int n = 0;
    // SENT and PRE share the lowest level, which lets one booking qualify under two statuses. The
    // description repeats the code.
    for (const auto &[code, level] : {std::pair{"SENT", 1}, {"PRE", 1}, {"HOLD", 3}})
        jail->execute(QStringLiteral("INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, LEVEL, UNIQUEKEY) VALUES "
                                     "(:C, :C, :L, :U)"),
                      {{"C", code}, {"L", level}, {"U", QStringLiteral("CS%1").arg(++n)}});
    const QDateTime t(kFormDay, QTime(10, 0));
    add({QStringLiteral("TARVEX"), "B1", "ADAMS", "M", t, 0, {{"JUVENILE", 0}}});
    add({QStringLiteral("TARVEX"), "B2", "BAKER", "F", t.addDays(1), 0, {{"JUVENILE", 0}}});
    add({QStringLiteral("TARVEX"), "B3", "CRUZ", "M", t.addDays(2), 0, {{"JUVENILE", 1}}});
    add({QStringLiteral("TARVEX"), "B4", "DIAZ", "M", t, 0, {{"JUVENILE", 0}}}); // no case: not counted
    add({QStringLiteral("TARVEX"), "B5", "EVANS", "M", t.addDays(3), 0, {{"JUVENILE", 0}}});
    // B1 prints only under SENT, as level 1 beats the level 3 of HOLD. B2 has two cases of level 1
    // and prints under both PRE and SENT. B3 has nothing lower than HOLD, so it prints there.
    kase("B1", "C1", {{"STATUS", "SENT"}});
    kase("B1", "C2", {{"STATUS", "HOLD"}});
    kase("B2", "C3", {{"STATUS", "SENT"}});
    kase("B2", "C4", {{"STATUS", "PRE"}});
    kase("B3", "C5", {{"STATUS", "HOLD"}});
    kase("B5", "C6", {{"STATUS", "SENT"}});
    PrintHeadCount(false);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtAgeCategory"), (QStringList{"Adults", "Juveniles"}));
    EXPECT_EQ(texts("txtStatus"), (QStringList{"PRE", "SENT", "HOLD"}));
    // Read by group: adults under PRE (B2), adults under SENT (B2, then B1 and B5), juveniles
    // under HOLD (B3). Women come before men within a status, which also gives the gender counts
    // 1, 1, 2 and 1.
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B2", "B2", "B1", "B5", "B3"}));
    EXPECT_EQ(texts("varGenderCountText"), (QStringList{"1", "1", "2", "1"}));
    EXPECT_EQ(texts("varStatusCountText"), (QStringList{"1", "3", "1"}));
    EXPECT_EQ(texts("varTotalCountText"), (QStringList{"4", "1"}));
    // The total adds up the printed lines, so B2 counts once under each of its two statuses: five
    // lines from four bookings.
    EXPECT_EQ(texts("varTotalInmateCountText"), QStringList{"5"});
    EXPECT_EQ(texts("lblTitle"), QStringList{"Head Count Report As of Now"});
    EXPECT_TRUE(texts("pplblFromDate").isEmpty());
    // A second print starts its counters again.
    PrintHeadCount(false);
    EXPECT_EQ(texts("varTotalInmateCountText"), QStringList{"5"});
    // Bookings of the first and the last day of the range count.
    ui::ModalDriver driver;
    // Only the dates are set and the prompt keeps its own times. June 2 to June 3 takes B2 and B3,
    // leaving B1 the day before and B5 the day after outside.
    driver.then("frmDateTimeEntry", range(kFormDay.addDays(1), {}, kFormDay.addDays(2), {}));
    PrintHeadCount(true);
    driver.verify();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(texts("txtBookNo"), (QStringList{"B2", "B2", "B3"}));
    EXPECT_EQ(texts("lblTitle"), QStringList{"Head Count Report"});
    EXPECT_EQ(texts("pplblFromDate"), QStringList{"06/02/2024"});
    EXPECT_EQ(audit(), (QStringList{"Misc Reports, Head Count, AsOfNow Report | TVXCASE",
                                    "Misc Reports, Head Count, AsOfNow Report | TVXCASE",
                                    "Misc Reports, Head Count, Specify Date Report | TVXCASE"}));
}

// A case sealed from the officer reaches neither the warrant roster nor the head count, on screen
// or in an export: the roster lists the inmate with the cases he may see; the head count counts a
// booking under its highest case he may see, or on the "Unknown" line when every one is sealed.
TEST_P(JailFormReportsTest, SealedCasesStayOutOfTheWarrantRosterAndHeadCount) {
    // The right is set through a hook outside the fixture and would carry over into later tests. A
    // destructor clears it even when a failed ASSERT returns early.
    struct ForgetRight {
        ~ForgetRight() { SetReportSealedRightForTests({}); }
    } forget;
    auto mni = site->open(QStringLiteral("MNI"));
    auto arrest = site->open(QStringLiteral("ARREST"));
    int n = 0;
    // Here the levels differ, so the sealed SENT case would win over PRE if it were visible. That
    // makes the status line itself show whether the case was taken into account.
    for (const auto &[code, level] : {std::pair{"SENT", 1}, {"PRE", 2}})
        jail->execute(
            QStringLiteral("INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, LEVEL, UNIQUEKEY) VALUES "
                           "(:C, :C, :L, :U)"),
            {{"C", code}, {"L", level}, {"U", QStringLiteral("CS%1").arg(++n)}});
    const QDateTime t(kFormDay, QTime(10, 0));
    add({QStringLiteral("TARVEX"), "B1", "ADAMS", "M", t, 0, {{"JUVENILE", 0}}});
    add({QStringLiteral("TARVEX"), "B2", "BAKER", "F", t, 0, {{"JUVENILE", 0}}});
    // The free texts of the sealed case carry the marker SECRET, so a search of the exported text
    // finds a leak from whichever of these columns prints.
    const QVariantMap secret{{"SEAL", 1},
                             {"STATUS", "SENT"},
                             {"STATUSDESC", "SECRET STATUS"},
                             {"ARROFFNAME", "SECRET OFFICER"},
                             {"ARROFFNO", "SECRET-7"}};
    kase("B1", "C1", secret);
    kase("B1", "C2", {{"STATUS", "PRE"}, {"STATUSDESC", "Pretrial"}, {"ARROFFNAME", "OPEN OFFICER"}});
    kase("B2", "C3", secret); // every case sealed
    mni->execute(
        QStringLiteral("INSERT INTO MNI (KORVID, LNAME, WARACT, UNIQUEKEY) VALUES ('KB1', 'X', 1, :U)"),
        {{"U", QStringLiteral("MNI1").rightJustified(22, '0')}});
    arrest->execute(
        QStringLiteral("INSERT INTO ARREST (KORVID, ARRESTNO, WARRANTNO, ARRESTTYPE, WARSTATUS, UNIQUEKEY) "
                       "VALUES ('KB1', 'AR1', 'W1', 'W', '1', :U)"),
        {{"U", QStringLiteral("ARR1").rightJustified(22, '0')}});
    // Without the right, B1 falls back to its open case C2 under PRE, and B2, whose only case is
    // sealed, prints as Unknown. With the right both bookings stand under SENT. The grand total is
    // 2 either way, so sealing a case does not make an inmate vanish from the count.
    const struct {
        bool sees;
        QStringList caseNos, statuses, statusCounts;
    } rows[] = {{false, {"C2"}, {"PRE  Pretrial", "Unknown"}, {"1", "1"}},
                {true, {"C1", "C2"}, {"SENT  SECRET STATUS"}, {"2"}}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.sees);
        // Copies the flag into the function, which is stored and called later by the reports, so
        // it does not refer to the loop variable.
        SetReportSealedRightForTests([sees = r.sees] { return sees; });
        // Empties the list so that the roster is document 1 and the head count document 2 in both
        // passes.
        docs.clear();
        ui::ScriptedResponder boxes;
        boxes.expect(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"), ui::No);
        PrintWarrantRoster();
        boxes.verify();
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(texts("txtCaseNo"), r.caseNos);
        // The person has one warrant, printed once per visible case.
        EXPECT_EQ(texts("txtWarrantNo"), QStringList(r.caseNos.size(), "W1"));
        PrintHeadCount(false);
        ASSERT_EQ(docs.size(), 2u);
        EXPECT_EQ(texts("txtStatus"), r.statuses);
        EXPECT_EQ(texts("varStatusCountText"), r.statusCounts);
        EXPECT_EQ(texts("varTotalInmateCountText"), QStringList{"2"});
        for (const report::Document &doc : docs) {
            const auto exported = tvxtest::exportedTexts(doc);
            EXPECT_EQ(exported.size(), 3u) << "PDF, spreadsheet and RTF";
            for (const auto &[format, text] : exported) {
                SCOPED_TRACE(format.toStdString());
                // Proves that the export really yielded the text of the document; without it the
                // check for the missing marker would also pass on an empty export.
                EXPECT_TRUE(text.contains("ADAMS"));
                EXPECT_EQ(text.contains("SECRET"), r.sees);
            }
        }
    }
}

// A head count over several pages states the whole count on each of them.
TEST_P(JailFormReportsTest, HeadCountStatesTheWholeCountOnEveryPage) {
    jail->execute(QStringLiteral("INSERT INTO CFGCASST (CASE_STATUS_CODE, DESCRIPT, LEVEL, UNIQUEKEY) VALUES "
                                 "('SENT', 'SENT', 1, 'CS1')"));
    // Enough lines to run past one page; the check for more than one page below fails if a layout
    // change ever makes them fit.
    const int inmates = 90;
    for (int i = 1; i <= inmates; ++i) {
        // Zero-padded to three digits, B001 to B090, so the numbers have equal length and sort in
        // order.
        const QString bookNo = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'));
        add({QStringLiteral("TARVEX"),
             bookNo,
             QStringLiteral("NAME") + bookNo,
             "M",
             QDateTime(kFormDay, QTime(10, 0)),
             0,
             {{"JUVENILE", 0}}});
        // The case number is the same for each booking; kase() still gives the rows distinct keys
        // from its counter.
        kase(bookNo, QStringLiteral("C1"), {{"STATUS", "SENT"}});
    }
    PrintHeadCount(false);
    ASSERT_EQ(docs.size(), 1u);
    QList<int> pages;
    for (const TextEntry &e : report::textEntries(docs.back()))
        if (e.element == QLatin1String("varTotalInmateCountText")) pages << e.page;
    ASSERT_GT(pages.size(), 1);
    // One total per page, no page without it; the next check then requires the full 90 on each
    // rather than a running number.
    EXPECT_EQ(pages.size(), int(docs.back().pages.size()));
    EXPECT_EQ(texts("varTotalInmateCountText"), QStringList(pages.size(), QString::number(inmates)));
}

// The lists of inmates to be released: by release time the short list takes the whole end day,
// the long one compares days and leaves juveniles out; by estimated end time the latest case end
// counts and bookings without cases never appear.
TEST_P(JailFormReportsTest, ToBeReleasedListsTakeTheirRangeEndsAsTheirDaysSay) {
    const QDate d1(2024, 3, 1), d5(2024, 3, 5);
    const QDateTime booked(QDate(2024, 2, 1), QTime(9, 0));
    // Released at 23:30 on the end day, so it is listed only if the end date covers its whole day.
    add({QStringLiteral("TARVEX"), "B1", "ADAMS", "M", booked, 0,
         {{"InmateReleaseTime", QDateTime(d5, QTime(23, 30))}, {"ADULT", 1}}});
    // Midnight after the end day, the first moment outside the range. It would slip in if the
    // upper end were inclusive of the next day's start.
    add({QStringLiteral("TARVEX"), "B2", "BAKER", "F", booked, 0,
         {{"InmateReleaseTime", QDateTime(d5.addDays(1), QTime(0, 0))}, {"ADULT", 1}}});
    // The juvenile: listed first in the short list for its early release time, and left out of the
    // long one.
    add({QStringLiteral("TARVEX"), "B3", "CRUZ", "M", booked, 0,
         {{"InmateReleaseTime", QDateTime(d1, QTime(8, 0))}, {"ADULT", 0}, {"JUVENILE", 1}}});
    // Has no release time, so it can appear only in the lists by estimated end.
    add({QStringLiteral("TARVEX"), "B4", "DIAZ", "M", booked, 0, {{"ADULT", 1}}});
    for (const char *c : {"C1", "C2", "C3"}) kase("B1", c, {{"CaseEstimatedEndTime", QDateTime(d1.addDays(1), QTime(9, 0))}});
    // The earlier case ends on March 2, the later one on March 10. A range up to March 5 must
    // leave B4 out, because the latest end decides.
    kase("B4", "C4", {{"CaseEstimatedEndTime", QDateTime(d1.addDays(1), QTime(9, 0))}});
    kase("B4", "C5", {{"CaseEstimatedEndTime", QDateTime(d1.addDays(9), QTime(9, 0))}});
    // This prompt takes dates only, so how far the end day reaches is decided by the report and
    // not by the answer.
    const auto dates = [](QDate a, QDate b) {
        return [=](ui::ModalWindow &m) {
            m.setDate(QStringLiteral("dtpStartDate"), a);
            m.setDate(QStringLiteral("dtpEndDate"), b);
            m.click(QStringLiteral("btnOK"));
        };
    };
    // The last case stretches the range to March 10, the day of B4's latest case end at 09:00,
    // which brings B4 in. B2 and B3 have no cases and are absent from both lists by estimate.
    const struct {
        const char *what;
        bool estimated, longList;
        QDate to;
        QStringList bookNos;
    } cases[] = {
        {"short by release time", false, false, d5, {"B3", "B1"}},
        {"long by release time", false, true, d5, {"B1"}},
        {"short by estimate", true, false, d5, {"B1"}},
        {"long by estimate, up to the latest case end", true, true, d1.addDays(9), {"B1", "B4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui::ModalDriver driver;
        driver.then("frmDateRangeEntry", dates(d1, c.to));
        const size_t before = docs.size();
        if (c.longList)
            InmatesToBeReleasedLongReport(c.estimated);
        else
            InmatesToBeReleasedReport(c.estimated);
        driver.verify();
        ASSERT_EQ(docs.size(), before + 1);
        EXPECT_EQ(texts("txtBookNo"), c.bookNos);
        EXPECT_EQ(texts("txtDateEnd"), QStringList{c.to.toString("MM/dd/yyyy")});
        EXPECT_EQ(texts("lbFacility"), QStringList{"Main Jail"});
    }
    // The booking with three cases prints three case lines; the estimated long list is titled so.
    EXPECT_EQ(texts("txtCaseNo"), (QStringList{"C1", "C2", "C3", "C4", "C5"}));
    EXPECT_EQ(texts("lbBasedOnType"), QStringList{"Based on Case Estimated End Time"});
    // The heading prints once per booking, hence twice for B1 and B4.
    EXPECT_EQ(texts("lbReleaseDateHeading"), (QStringList{"Estimated Release Date:", "Estimated Release Date:"}));
    EXPECT_EQ(audit(), (QStringList{"Misc Reports, To Be Released, Long (with Cases) Report | TARVEX",
                                    "Misc Reports, To Be Released, Long (with Cases) Report | TARVEX",
                                    "Misc Reports, To Be Released, Long (with Cases) Report | TARVEX",
                                    "Misc Reports, To Be Released, Short Report | TARVEX"}));
    // Nothing in range: the short list's own text.
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("There are no inmates to be released."));
    ui::ModalDriver driver;
    // March 21 to 22, later than any release time stored above.
    driver.then("frmDateRangeEntry", dates(d1.addDays(20), d1.addDays(21)));
    InmatesToBeReleasedReport(false);
    driver.verify();
    boxes.verify();
    EXPECT_EQ(dtmInmatesToBeReleasedReport, nullptr);
}

// The lists of inmates to be released leave a case sealed from the officer out: its estimated end
// does not make the booking's release date, and its lines print in no list nor export.
TEST_P(JailFormReportsTest, ToBeReleasedListsLeaveSealedCasesOut) {
    // Clears the overridden right on leaving the test, including after a failed ASSERT.
    struct ForgetRight {
        ~ForgetRight() { SetReportSealedRightForTests({}); }
    } forget;
    const QDate d1(2024, 3, 1);
    add({QStringLiteral("TARVEX"),
         "B1",
         "ADAMS",
         "M",
         QDateTime(QDate(2024, 2, 1), QTime(9, 0)),
         0,
         {{"InmateReleaseTime", QDateTime(d1.addDays(3), QTime(9, 0))}, {"ADULT", 1}}});
    kase("B1", "C1",
         {{"CaseEstimatedEndTime", QDateTime(d1.addDays(1), QTime(9, 0))}, {"COURTCASENUM", "OPEN-1"}});
    // The sealed case ends on March 20, later than the open one on March 2, so it would set the
    // release date if it were counted.
    kase("B1", "C2",
         {{"CaseEstimatedEndTime", QDateTime(d1.addDays(19), QTime(9, 0))},
          {"COURTCASENUM", "SECRET-2"},
          {"SEAL", 1}});
    // Each list is checked on the element where the sealed case would show: the release date in
    // the short list, the case lines in the long ones. The first list of texts applies without the
    // right, the second with it.
    const struct {
        const char *what;
        bool estimated, longList;
        const char *element;
        QStringList hidden, shown;
    } lists[] = {
        {"short by estimate", true, false, "txtReleaseDate", {"03/02/2024"}, {"03/20/2024"}},
        {"long by estimate", true, true, "txtCaseNo", {"C1"}, {"C1", "C2"}},
        {"long by release time", false, true, "txtCaseNo", {"C1"}, {"C1", "C2"}},
    };
    for (bool sees : {false, true})
        for (const auto &l : lists) {
            SCOPED_TRACE(testing::Message() << l.what << (sees ? " with the right" : ""));
            SetReportSealedRightForTests([sees] { return sees; });
            docs.clear();
            ui::ModalDriver driver;
            // March 1 to 31 covers both case ends and the release time on March 4, so the booking
            // is listed in each run and only its contents differ.
            driver.then("frmDateRangeEntry", [=](ui::ModalWindow &m) {
                m.setDate(QStringLiteral("dtpStartDate"), d1);
                m.setDate(QStringLiteral("dtpEndDate"), d1.addDays(30));
                m.click(QStringLiteral("btnOK"));
            });
            if (l.longList)
                InmatesToBeReleasedLongReport(l.estimated);
            else
                InmatesToBeReleasedReport(l.estimated);
            driver.verify();
            ASSERT_EQ(docs.size(), 1u);
            EXPECT_EQ(texts(QLatin1String(l.element)), sees ? l.shown : l.hidden);
            // Sealed cases are left out without a trace: no notice stands in for the missing line.
            EXPECT_TRUE(texts("lblSealedCase").isEmpty());
            const auto exported = tvxtest::exportedTexts(docs.back());
            EXPECT_EQ(exported.size(), 3u) << "PDF, spreadsheet and RTF";
            for (const auto &[format, text] : exported) {
                SCOPED_TRACE(format.toStdString());
                EXPECT_TRUE(text.contains("ADAMS"));
                // The marker sits in the court case number, which the short list does not print
                // even with the right. It is therefore expected only in the long lists.
                EXPECT_EQ(text.contains("SECRET"), sees && l.longList);
            }
        }
}

// A listing by cell: the cell header cuts the bed off; an empty bed's row composes its location
// from the cell's parts, skipping empty ones.
TEST_P(JailFormReportsTest, CellRowsOfAListingByCell) {
    // Uses a shared query of the data module instead of a report run, so the cell texts can be
    // checked row by row.
    db::DataSet *rows = dtmTarvex->qryGeneric2;
    // Three constant rows, ordered by N: an inmate with a cell number, an inmate without a cell,
    // and an empty bed that has no inmate and no cell number but a cell key and location parts.
    rows->setSql(QStringLiteral(
        "SELECT 'N-1*A' AS CELLNO, 'K1' AS KORVID, 1 AS CellKey, 'MAIN' AS FacilityID, 'T1' AS Tower, 'NORTH' AS POD, "
        "'2' AS Floor, '101' AS CfgCellNo, 'A' AS BEDDESC, 1 AS N FROM CFGFACI UNION ALL SELECT NULL, 'K2', 0, "
        "'MAIN', '', '', '', '', '', 2 FROM CFGFACI UNION ALL SELECT NULL, NULL, 7, ' MAIN ', '', 'NORTH', '', '102', "
        "' B ', 3 FROM CFGFACI ORDER BY N"));
    // The constant rows are selected from this table, so each part of the union yields one row per
    // facility. Exactly one facility, inserted before the query opens, gives the three rows
    // asserted below.
    jail->execute(QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES ('MAIN', 'Main "
                                 "Jail', 'FACIMAIN')"));
    rows->open();
    ASSERT_EQ(rows->recordCount(), 3);
    report::Pipeline p(QStringLiteral("Tarvex2"), rows);
    const struct {
        QString group, detail;
    } expected[] = {{"N-1", "N-1*A"}, {"Cell not assigned.", "Cell not assigned."}, {"MAIN*NORTH*102", "MAIN*NORTH*102*B"}};
    // The empty bed has blank tower and floor, which are skipped without leaving a doubled star,
    // and its padded facility and bed are trimmed: MAIN, NORTH and 102 for the header, with B
    // added in the detail line.
    for (int r = 0; r < 3; ++r) {
        p.setRow(r);
        EXPECT_EQ(JailReportTexts::CellGroup(p), expected[r].group) << r;
        EXPECT_EQ(JailReportTexts::DetailCell(p), expected[r].detail) << r;
    }
    // The query belongs to the module, so it is left closed and not freed.
    rows->close();
}

// Every text of the rosters of this form (by facility, by booking date, inmates with warrants) shows
// whole in its box and stands a blank apart from its neighbours on the line, at the longest values
// a site holds (those of the demo site).
TEST_P(JailFormReportsTest, RostersFitTheLongestValues) {
    auto mni = site->open(QStringLiteral("MNI"));
    auto arrest = site->open(QStringLiteral("ARREST"));
    const QDateTime t(kFormDay, QTime(10, 0));
    // Long values for the columns that add() passes through. Those it fills itself, such as the
    // first name, are widened by the UPDATE further down.
    const QVariantMap longest{{"POD", "C1"},
                              {"CELLKEY", 1},
                              {"CELLNO", "C-C1-C108*C"},
                              {"CLASSCODE", "MAX"},
                              {"CLASSCODEDESC", "MAXIMUM CUSTODY"},
                              {"DOB", QDate(2007, 3, 18).startOfDay()},
                              {"AGE", 100},
                              {"RACE", "W"},
                              {"HOLD", 1},
                              {"JURISDICTION", "HARLAN COUNTY SHERIFF'S OFFICE"},
                              {"RELDEMANDAGNCYDESC", "HARLAN COUNTY SHERIFF'S OFFICE"},
                              {"RELDATE", kFormDay.addDays(1).startOfDay()},
                              {"RELTIME", QDateTime(QDate(1899, 12, 30), QTime(23, 59))}};
    add({QStringLiteral("TARVEX"), "HCSO26TVN000137", "RODRIGUEZ", "F", t, 0, longest});
    add({QStringLiteral("TVXHISTO"), "HCSO25TVN000117", "RODRIGUEZ", "F", t, 1, longest});
    // add() always writes its own person key, first name and facility name, so they have to be
    // replaced afterwards. Both bookings get the same person key, the one the MNI and ARREST rows
    // below use.
    for (const char *table : {"TARVEX", "TVXHISTO"})
        jail->execute(QStringLiteral("UPDATE %1 SET KORVID = 'HCSO26MNI000111', FNAME = 'STEPHANIE', MNAME = "
                                     "'CHRISTINE', FACILITY = 'Harlan County Detention Ctr'")
                          .arg(QLatin1String(table)));
    kase("HCSO26TVN000137", "CASE0001",
         {{"AGENCY", "HCSO"},
          {"AGENCYNAME", "HARLAN COUNTY SHERIFF'S OFFICE"},
          {"COURTCASENUM", "2026-CRB-372192"}});
    mni->execute(
        QStringLiteral("INSERT INTO MNI (KORVID, LNAME, WARACT, UNIQUEKEY) VALUES ('HCSO26MNI000111', "
                       "'RODRIGUEZ', 1, 'MNI0000000000000000001')"));
    arrest->execute(
        QStringLiteral("INSERT INTO ARREST (KORVID, ARRESTNO, WARRANTNO, ARRESTTYPE, WARSTATUS, UNIQUEKEY) "
                       "VALUES ('HCSO26MNI000111', 'HCSO26ARR000412', '26-WR-0004127', 'W', '1', "
                       "'ARR0000000000000000001')"));

    // Keeps positions instead of references, because the document list may reallocate as further
    // reports are added.
    std::vector<std::pair<const char *, size_t>> printed;
    // A report that prints nothing is recorded as a failure but does not end the test, so the
    // others still get their layout checked.
    auto print = [&](const char *what, const std::function<void()> &run) {
        const size_t before = docs.size();
        run();
        EXPECT_EQ(docs.size(), before + 1) << what;
        if (docs.size() > before) printed.emplace_back(what, docs.size() - 1);
    };
    ui::ScriptedResponder boxes;
    boxes.expect(QStringLiteral("Include checked out inmates?"), ui::Yes);
    print("facility roster", [] { PrintFacilityRoster(false); });
    print("released facility roster", [] { PrintFacilityRoster(true); });
    // The responder is shared by the four runs. The released roster in between asks nothing, so
    // this answer is for the booking date roster, which asks because it prints both statuses.
    boxes.expect(QStringLiteral("Include checked out inmates?"), ui::Yes);
    ui::ModalDriver driver;
    driver.then("frmDateTimeEntry", range(kFormDay, QTime(0, 0), kFormDay, QTime(23, 59)));
    print("booking date roster", [] { PrintBookDateShortRoster(TJailRosterStatus::Both); });
    boxes.expect(QStringLiteral("Do you want to input an Inmate Booking Date and Time range?"), ui::No);
    print("warrant roster", [] { PrintWarrantRoster(); });
    driver.verify();
    boxes.verify();
    for (const auto &[what, i] : printed) {
        SCOPED_TRACE(what);
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the faults themselves.
        EXPECT_EQ(layoutfit::layoutFaults(docs[i]), QStringList{});
        // Writes the documents as PDF for viewing only when the variable names a directory. The
        // file name is the label with hyphens, such as facility-roster.pdf.
        if (const QString dir = qEnvironmentVariable("TVX_ROSTER_PDF_DIR"); !dir.isEmpty())
            report::writePdf(docs[i], QStringLiteral("%1/%2.pdf").arg(dir, QString(what).replace(' ', '-')));
    }
}

// Runs each parameterized test above once per backend, with the backend in the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, JailFormReportsTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

// The texts of the jail report form: cell parts and locations, warrant codes, case durations.
TEST(JailReportTexts, CellsWarrantsAndDurations) {
    using namespace JailReportTexts;
    // Cuts at the last star, so A*B*C gives A*B. A number without a star gives an empty text, and
    // only an empty number gives the wording for an unassigned cell.
    EXPECT_EQ(CellPart("B-12*3"), "B-12");
    EXPECT_EQ(CellPart("B-12"), "");
    EXPECT_EQ(CellPart("A*B*C"), "A*B");
    EXPECT_EQ(CellPart(""), "Cell not assigned.");
    // Codes are matched exactly by case: J is known, j is not, and unknown codes give N/A instead
    // of failing. The arrest types follow the same rule.
    EXPECT_EQ(WarrantStatus("1"), "Active");
    EXPECT_EQ(WarrantStatus("J"), "Sent To Judge");
    EXPECT_EQ(WarrantStatus("j"), "N/A");
    EXPECT_EQ(WarrantStatus("Q"), "N/A");
    EXPECT_EQ(ArrestType("T"), "Warrant/Ottic");
    EXPECT_EQ(ArrestType("a"), "N/A");
    // The argument is in days, so 0.5 is 12 hours. The value is rounded to the nearest minute
    // before it is split: 1.999999 days is about 2879.999 minutes and gives 2d 0h 0m, where plain
    // truncation would give 1d 23h 59m.
    EXPECT_EQ(Duration(0.5), "0d 12h 0m");
    EXPECT_EQ(Duration(1.999999), "2d 0h 0m");
    EXPECT_EQ(Duration(3 + 4.0 / 24 + 15.0 / 1440), "3d 4h 15m");
    // Days are folded into the hours here: 1.5 days is 36 hours.
    EXPECT_EQ(DurationHours(1.5), "36h 0m");
}

