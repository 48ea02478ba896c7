// The keep-from report on both backends, read from the text device: present flagged inmates of the
// facility with their entries, the question that lists persons outside the jail, the cell and
// released texts, and the message when nobody is listed.
#include "SiteFixture.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/report/Devices.h"
#include "platform/report/PreviewWindow.h"
#include "reports/dmKeepFromRpt.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The tests match this text against the box that `KeepFrom()` raises, so a change to the report's
// wording has to be made here too.
const char *const kIncludeQuestion = "Do you want to include Keep From's that are not currently in Jail?";

// Each case starts from the seven bookings and five entries made in `SetUp`, runs the report
// against them, and reads back the document the preview handler stored in `docs`.
class KeepFromReportTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        jail = site->open("JAIL");
        settings = std::make_unique<TdtmSharedINI>();
        // The global only borrows the object; `settings` owns it, so `TearDown` clears both.
        dtmSharedINI = settings.get();
        // Stands in for the preview window: the finished document is copied into `docs`. The
        // lambda holds `this`, so the previous handler must be put back before the fixture goes
        // away.
        previous = report::setPreviewHandler(
            [this](const report::Document &d, const report::PreviewOptions &) { docs.push_back(d); });
        // ADAMS keeps from BAKER (here, cell B-202), EAST (booked at another facility) and OWENS (not
        // booked); CROSS is flagged without rows; DAVIS's only entry is a checked-out inmate's;
        // GONE is flagged but checked out.
        book("B1", "ADAMS", "MAIN", 0, 1, "A-101");
        book("B2", "BAKER", "MAIN", 0, 0, "B-202");
        book("B3", "CROSS", "MAIN", 0, 1, "A-103");
        // The null cell is what makes the report print "Cell not assigned." for DAVIS.
        book("B4", "DAVIS", "MAIN", 0, 1, QVariant());
        book("B5", "EAST", "EAST", 0, 0, "E-1");
        book("B6", "FIELD", "MAIN", 1, 0, "F-9");
        // GONE has both the flag and an entry, so being checked out is the one thing that keeps it
        // off the list.
        book("B7", "GONE", "MAIN", 1, 1, "G-1");
        entry("B1", "B2", "BAKER", "STAY APART");
        entry("B1", "B5", "EAST", "");
        entry("B1", QString(), "OWENS", "GANG RIVAL");
        entry("B4", "B6", "FIELD", "");
        entry("B7", "B1", "ADAMS", "");
    }
    void TearDown() override {
        report::setPreviewHandler(previous);
        settings.reset();
        dtmSharedINI = nullptr;
        jail.reset();
        SiteFixture::TearDown();
    }
    // `out` goes to NAMERELEAS (1 is checked out) and `flag` to KPFROM. Everyone booked gets the
    // first name ANN, while `entry` uses BO, so an expected name shows which table it was read
    // from.
    void book(const QString &bookNo, const QString &last, const QString &faci, int out, int flag,
              const QVariant &cell) {
        jail->execute(
            "INSERT INTO TARVEX (BOOKNO, KORVID, UNIQUEKEY, LNAME, FNAME, FACICODE, FACILITY, NAMERELEAS, "
            "CELLNO, KPFROM) VALUES (:B, :K, :U, :L, 'ANN', :F, :FD, :R, :C, :KP)",
            {{"B", bookNo},
             {"K", "M" + bookNo},
             {"U", "U" + bookNo},
             {"L", last},
             {"F", faci},
             {"FD", faci == "MAIN" ? "Main Jail" : "East Jail"},
             {"R", out},
             {"C", cell},
             {"KP", flag}});
    }
    // An empty `otherBook` means a person without a booking: KPF_BOOKNO is stored as null and
    // KPF_MNINO is built from the last name. The OWENS entry thus gets "MOWENS" and the key
    // "KB1OWENS".
    void entry(const QString &bookNo, const QString &otherBook, const QString &last,
               const QString &comments) {
        jail->execute(
            "INSERT INTO TVXKPFROM (BOOKNO, KORVID, KPF_BOOKNO, KPF_MNINO, LNAME, FNAME, COMMENTS, "
            "UNIQUEKEY) VALUES (:B, :K, :KB, :KM, :L, 'BO', :C, :U)",
            {{"B", bookNo},
             {"K", "M" + bookNo},
             {"KB", otherBook.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(otherBook)},
             {"KM", "M" + (otherBook.isEmpty() ? last : otherBook)},
             {"L", last},
             {"C", comments},
             {"U", "K" + bookNo + last}});
    }
    // Needs at least one captured document, since it reads `docs.back()`; the tests check the size
    // first. Texts come back in document order, so equal indexes in two enemy columns belong to
    // the same entry.
    QStringList texts(const QString &element) const {
        QStringList out;
        for (const report::TextEntry &e : report::textEntries(docs.back()))
            if (e.element == element) out << e.text;
        return out;
    }
    void run(int answer) {
        TdtmKeepFromRpt m;
        m.xsTvxUserName = "jdoe";
        // The blanks around the code are deliberate: the MAIN rows must still be found.
        m.xsFacilityID = " MAIN ";
        ui::ScriptedResponder boxes;
        boxes.expect(kIncludeQuestion, answer);
        m.KeepFrom();
        boxes.verify();
    }

    std::unique_ptr<db::Connection> jail;
    std::unique_ptr<TdtmSharedINI> settings;
    std::vector<report::Document> docs;
    report::PreviewHandler previous;
};

TEST_P(KeepFromReportTest, OnlyEntriesBookedHereWhenNotAskedForOthers) {
    ASSERT_NO_FATAL_FAILURE(run(ui::No));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("lblTitle").value(0), "Inmate Keep From Report");
    EXPECT_LT(docs.back().pages.front().size.width(), docs.back().pages.front().size.height()); // portrait
    // CROSS has no rows; GONE is checked out. DAVIS's entry (a checked-out inmate) is booked here.
    EXPECT_EQ(texts("txtInmateName"), (QStringList{"ADAMS, ANN", "DAVIS, ANN"}));
    // Enemy names come from the entry, but the cells below come from the other person's booking.
    EXPECT_EQ(texts("txtInmateCellNo"), (QStringList{"A-101", "Cell not assigned."}));
    EXPECT_EQ(texts("txtEnemyName"), (QStringList{"BAKER, BO", "FIELD, BO"}));
    EXPECT_EQ(texts("txtEnemyBookNo"), (QStringList{"B2", "B6"}));
    EXPECT_EQ(texts("txtEnemyFacility"), (QStringList{"Main Jail", "Main Jail"}));
    EXPECT_EQ(texts("txtEnemyCellNo"), (QStringList{"B-202", "F-9"}));
    EXPECT_EQ(texts("chkEnemyReleased"), (QStringList{"[ ]", "[X]"}));
    EXPECT_EQ(texts("txtKpFromComments").value(0), "STAY APART");
}

TEST_P(KeepFromReportTest, EveryEntryWhenAskedWithEmptyPlacesForOthers) {
    ASSERT_NO_FATAL_FAILURE(run(ui::Yes));
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_EQ(texts("txtInmateName"), (QStringList{"ADAMS, ANN", "DAVIS, ANN"}));
    EXPECT_EQ(texts("txtEnemyName"), (QStringList{"BAKER, BO", "EAST, BO", "OWENS, BO", "FIELD, BO"}));
    EXPECT_EQ(texts("txtEnemyCellNo"),
              (QStringList{"B-202", "Cell not assigned.", "Cell not assigned.", "F-9"}));
    // EAST has a booking with cell E-1 at another facility, yet its facility and cell print as for
    // OWENS, who has no booking at all.
    EXPECT_EQ(texts("txtEnemyFacility"), (QStringList{"Main Jail", "", "", "Main Jail"}));
    // Index 2 is OWENS; EAST's empty comment still takes up index 1.
    EXPECT_EQ(texts("txtKpFromComments").value(2), "GANG RIVAL");

    // The page as an officer reads it (TVX_SHOT_DIR: where to leave the PDF).
    const QString dir = qEnvironmentVariable("TVX_SHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QString error;
        // On failure the writer's own error text is added to the test output.
        EXPECT_TRUE(report::writePdf(docs.back(), dir + "/keep-from-report.pdf", &error))
            << error.toStdString();
    }
}

TEST_P(KeepFromReportTest, NobodyListedIsSaid) {
    // Bookings and entries stay in place, so the flag alone decides that nobody is listed.
    jail->execute("UPDATE TARVEX SET KPFROM = 0");
    TdtmKeepFromRpt m;
    m.xsFacilityID = "MAIN";
    ui::ScriptedResponder boxes;
    boxes.expect(kIncludeQuestion, ui::Yes);
    // The question comes first even when there is nobody to list, and this message takes the place
    // of the preview.
    boxes.expect("No Active inmates have been identified on the keep from list.");
    m.KeepFrom();
    boxes.verify();
    EXPECT_TRUE(docs.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, KeepFromReportTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
