// The inmate search bar driven as an officer drives it: controls set, the search run, the rows
// and the texts compared.
#include "SearchFixture.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/fraSavedSearches.h"
#include "mainwindow/fraTvxSearch.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using searchtest::SearchSite;

namespace {

// Holds the search bar over the fixture's query and offers helpers that work it by mouse and
// keyboard, so that focus changes and key handling are tested along with the SQL.
class TvxSearchTest : public SearchSite {
protected:
    void SetUp() override {
        SearchSite::SetUp();
        // The bar takes raw pointers to the query and the connection, so the base SetUp() has to
        // have made both.
        frame = std::make_unique<TfraTvxSearch>(nullptr, list.get(), conn.get());
        frame->FacilityID = "MAIN";
        frame->UpdateFACIChange();
        frame->resize(778, 134);
        frame->show();
        frame->activateWindow();
        // Keyboard focus needs an active window. If it does not become active, the assertion fails
        // here and the test body is not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        // The bar goes first, while the query and connection it points to still exist.
        frame.reset();
        SearchSite::TearDown();
    }
    template <class W> W *find(const char *name) {
        W *w = frame->findChild<W *>(QString::fromLatin1(name));
        // A wrong name or widget type is reported with the name asked for, and null is returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void type(const char *edit, const QString &text) {
        auto *e = find<QLineEdit>(edit);
        e->setFocus();
        // The old text is deleted first, so typing an empty string simply clears the box.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        // Many checks depend on the edit losing focus. Moving it to the button does that without
        // pressing the button, so no search runs yet.
        find<QPushButton>("btnApply")->setFocus(); // leaving the edit
    }
    // A click on the box itself (a wide box does not take clicks beside its caption).
    void tick(const char *box) {
        // This toggles: a second call for the same box unticks it.
        auto *b = find<QCheckBox>(box);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // Picks the row of that key with the keyboard, as an officer does in a closed list.
    void choose(const char *combo, const QString &key) {
        auto *c = find<ui::LookupCombo>(combo);
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        // The walk takes at most count() steps, so a key that is not in the list ends the loop and
        // fails the assertion below instead of running on. That assertion leaves this helper, not
        // the calling test.
        for (int i = 0; i < c->count() && c->keyValue().toString() != key; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->keyValue().toString(), key) << combo;
    }
    // Pages as the tests use them: 0 names, 1 identification numbers, 2 sex, race and date of
    // birth, 3 location and check-out, 4 booking dates, court case and jurisdiction, 5 status
    // boxes.
    void page(int index) { find<QTabWidget>("pcSearch")->setCurrentIndex(index); }
    // The search is finished when the click returns, so rows can be read at once.
    void search() { QTest::mouseClick(find<QPushButton>("btnApply"), Qt::LeftButton); }
    std::unique_ptr<TfraTvxSearch> frame;
};

} // namespace

TEST_P(TvxSearchTest, NamePageFindsByPrefixSoundexAndAliases) {
    ui::ScriptedResponder boxes;
    search(); // nothing typed: everything, with the limit
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2", "B3", "B4"}));
    // Without a condition the filter's line still holds a true one, so the Where above it stays
    // valid SQL.
    EXPECT_EQ(list->sqlLines()[3], "1 = 1");
    EXPECT_EQ(find<QLabel>("lblResultCount")->text(), "4");

    // Typed in small letters on purpose: the box turns them into capitals, which the stored names
    // use.
    type("edtLastName", "smi");
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMI");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
    tick("ckIncludeAKAs");
    EXPECT_TRUE(find<QLineEdit>("edtNickname")->isEnabled());
    search();
    // B3 joins through the alias SMIRNOFF.
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3"}));
    // The alias condition is joined with OR and reaches the bookings through KORVID, since the
    // aliases live in the name index. The SQL comment in front of LName and KORVID marks the
    // fields that belong to the alias part.
    EXPECT_EQ(frame->FilterList()->FilterStr(), "((LName LIKE 'SMI%') OR (/*MNI_AKA*/KORVID = ANY (SELECT "
                                                "KORVID FROM MNI.DBO.MNI_AKA (READUNCOMMITTED) "
                                                "WHERE ((/*MNI_AKA*/LName LIKE 'SMI%')))))");
    type("edtLastName", "");
    type("edtNickname", "SLI");
    search();
    // SLI begins SLIM, the street name of the person booked as B4.
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));

    type("edtNickname", "");
    tick("ckIncludeAKAs");
    type("edtLastName", "SMITH");
    tick("ckSoundex");
    search();
    // SMITH and SMYTHE both have the Soundex code S530, so the prefix no longer decides.
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2"}));
    type("edtLastName", "O'NEIL");
    tick("ckSoundex");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));
    // Read as SQL, this text would make the condition true for every row. An empty list shows it
    // was compared as a name.
    type("edtLastName", "X' OR '1'='1");
    search();
    EXPECT_TRUE(bookNos().isEmpty());
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM TARVEX").toInt(), 4);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(TvxSearchTest, PagesCombineOnlyInAdvancedSearch) {
    ui::ScriptedResponder boxes;
    type("edtLastName", "SM");
    page(4);
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "") << "a page change clears the other pages";
    // 1 to 10 March takes in B1 (5 March) and B2 (9 March) and leaves out B3 (12 March). The
    // cleared name would have let the same two through, which is why the empty edit is checked
    // separately above.
    find<ui::DateTimeEdit>("dtpBookFromDate")->setValue(QDate(2024, 3, 1).startOfDay());
    find<ui::DateTimeEdit>("dtpBookToDate")->setValue(QDate(2024, 3, 10).startOfDay());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2"}));
    // The first digit is the page, the second the mode, which is 0 while advanced search is off.
    EXPECT_TRUE(frame->SearchString().startsWith("40"));

    tick("ckAdvancedSearchEnabled");
    page(0);
    // From here the name has to survive the page change. The March dates alone would find B1, B2
    // and B3; together with SMY they leave B2.
    type("edtLastName", "SMY");
    page(4);
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMY");
    find<ui::DateTimeEdit>("dtpBookFromDate")->setValue(QDate(2024, 3, 1).startOfDay());
    find<ui::DateTimeEdit>("dtpBookToDate")->setValue(QDate(2024, 3, 31).startOfDay());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2"}));
    // An advanced search ends on its summary page, not on the page where it was started.
    EXPECT_EQ(find<QTabWidget>("pcSearch")->currentWidget()->objectName(), "tsAdvancedSearch");
    // Each page puts its conditions in a bracket of its own, and the brackets are joined with AND.
    EXPECT_EQ(frame->FilterList()->FilterStr(),
              "((LName LIKE 'SMY%')) AND ((BookDate BETWEEN '03/01/2024' AND '03/31/2024'))");
    const QString memo = frame->mmSummary->toPlainText();
    EXPECT_TRUE(memo.contains(": SMY")) << memo.toStdString();
    EXPECT_TRUE(memo.contains(": 03/01/2024 to 03/31/2024")) << memo.toStdString();
}

TEST_P(TvxSearchTest, BookingTimeAndCourtCaseAndLocation) {
    ui::ScriptedResponder boxes;
    page(4);
    // The day has to be 1899-12-30, the one the booking times are stored on.
    find<ui::DateTimeEdit>("dtpBookFromTime")->setValue(QDateTime(QDate(1899, 12, 30), QTime(22, 0)));
    find<ui::DateTimeEdit>("dtpBookToTime")->setValue(QDateTime(QDate(1899, 12, 30), QTime(23, 59)));
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B4"})) << "23:59 counts to its last second";
    // B4 also fits the time range just used, so the range is cleared to let the court case number
    // find B4 by itself.
    frame->ClearAll();
    type("txtCourtCaseNumber", "CR-24-001");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));

    page(3);
    auto *dorm = find<ui::LookupCombo>("wdlcDorm");
    // Three cells, but dorm B is offered once although it has two pods.
    ASSERT_EQ(dorm->count(), 2);
    choose("wdlcDorm", "B");
    auto *pod = find<ui::LookupCombo>("wdlcPod");
    // With dorm B chosen the list holds pods 2 and 3; pod 1 belongs to dorm A.
    EXPECT_EQ(pod->count(), 2);
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B3"}));
    choose("wdlcPod", "3");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));
    // Cleared, the pod list no longer offers the pods of the dorm chosen before.
    frame->ClearAll();
    // The list is opened before it is counted, so the check covers what an officer would see
    // there.
    pod->showPopup();
    EXPECT_EQ(pod->count(), 0);
    pod->hidePopup();
}

// A sealed case's court number finds nothing for a user without the view-sealed right (nobody is
// signed in here): the listed booking would give the sealed case away.
TEST_P(TvxSearchTest, ASealedCasesCourtNumberFindsNothingWithoutTheRight) {
    ui::ScriptedResponder boxes;
    conn->execute("UPDATE TVXCASE SET SEAL = 1 WHERE COURTCASENUM = 'CR-24-001'");
    page(4);
    type("txtCourtCaseNumber", "CR-24-001");
    search();
    EXPECT_TRUE(bookNos().isEmpty());
    // The same search with the seal lifted finds B4, which proves that the seal, and not a
    // mistyped number, emptied the first result.
    conn->execute("UPDATE TVXCASE SET SEAL = 0 WHERE COURTCASENUM = 'CR-24-001'");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));
}

TEST_P(TvxSearchTest, LookupListsSearchByTheirCodes) {
    ui::ScriptedResponder boxes;
    page(2);
    // The row shows the description, while choose() goes by the code stored in the bookings.
    EXPECT_EQ(find<ui::LookupCombo>("wdlcSex")->itemText(1), "Male");
    choose("wdlcSex", "M");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3", "B4"}));
    choose("wdlcRace", "B");
    search();
    // Race B alone covers B2 and B4. Sex M, still chosen from the step before, drops B2.
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));
    // The summary gives the description, not the code B.
    EXPECT_TRUE(frame->FilterList()->Summary().contains(": Black"))
        << frame->FilterList()->Summary().toStdString();
    // Backspace empties a list, and its value no longer counts.
    QTest::keyClick(find<ui::LookupCombo>("wdlcSex"), Qt::Key_Backspace);
    // An emptied list has an invalid key, not an empty text. With sex gone, B2 comes back below.
    EXPECT_FALSE(find<ui::LookupCombo>("wdlcSex")->keyValue().isValid());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B4"}));

    page(4);
    choose("wdlcJuris", "HCSO");
    search();
    // B1 and B3 are of race W, so a race B left over from page 2 would have emptied this list.
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3"}));

    page(3);
    choose("wdlcCheckOutReason", "1");
    EXPECT_EQ(find<ui::LookupCombo>("wdlcCheckOutReason")->currentText(), "Court Appearance");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2"})) << "out at court now";
    find<ui::DateTimeEdit>("dtpCheckedOutDateStart")->setValue(QDate(2024, 4, 1).startOfDay());
    find<ui::DateTimeEdit>("dtpCheckedOutDateEnd")->setValue(QDate(2024, 4, 30).startOfDay());
    search();
    // B2 left on 10 March, so the April range excludes it although the reason still matches.
    EXPECT_TRUE(bookNos().isEmpty()) << "checked out in March, not April";
    // B4 left for this reason on 2 April, inside the range. What excludes it is the check-in time
    // on its record.
    choose("wdlcCheckOutReason", "2");
    search();
    EXPECT_TRUE(bookNos().isEmpty()) << "back from the hospital";
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(TvxSearchTest, EnterSearchesFromAnyField) {
    ui::ScriptedResponder boxes;
    auto *name = find<QLineEdit>("edtLastName");
    name->setFocus();
    // Enter in a field stands for this button, so it has to be the default one.
    EXPECT_TRUE(find<QPushButton>("btnApply")->isDefault());
    QTest::keyClicks(name, "JON");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));
    page(4);
    auto *from = find<ui::DateTimeEdit>("dtpBookFromDate");
    // With the other end left empty, a single date searches that one day: B4, booked on 1 April,
    // is not listed.
    from->setValue(QDate(2024, 3, 12).startOfDay());
    from->setFocus();
    // This is the key of the number pad; the name above was sent with the main Return key.
    QTest::keyClick(from, Qt::Key_Enter);
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));
    // In an open list Enter picks the entry and does not search.
    page(2);
    int searches = 0;
    frame->OnSearchComplete = [&](QObject *) { ++searches; };
    auto *sex = find<ui::LookupCombo>("wdlcSex");
    sex->showPopup();
    // The keys go to the list's own view, which is what receives them while the list is open.
    QTest::keyClick(sex->view(), Qt::Key_Down);
    QTest::keyClick(sex->view(), Qt::Key_Return);
    EXPECT_TRUE(sex->keyValue().isValid());
    // The entry was taken, yet the Return that took it did not also start a search.
    EXPECT_EQ(searches, 0);
}

// Booking dates typed by keys as officers write them search for those days, by Enter or by the
// button; a date that is none is refused with a word and nothing is searched.
TEST_P(TvxSearchTest, DatesTypedAsOfficersWriteThemSearchOrAreRefused) {
    ui::ScriptedResponder boxes;
    page(4);
    auto *from = find<ui::DateTimeEdit>("dtpBookFromDate");
    auto *to = find<ui::DateTimeEdit>("dtpBookToDate");
    // The two dates are typed in different forms, with slashes and as bare digits, and both have
    // to end up as month/day/four-digit year.
    from->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(from, "3/1/24");
    to->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(to, "031024");
    // Return is pressed while the second date is still being edited, so the typed text has to be
    // taken before the search reads it.
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2"}));
    EXPECT_EQ(from->text(), "03/01/2024");
    EXPECT_EQ(to->text(), "03/10/2024");

    int searches = 0;
    // Counting starts after the first search, so any number above zero comes from the refused
    // date.
    frame->OnSearchComplete = [&](QObject *) { ++searches; };
    // The expectation is set before the key that raises the box. The example date that ends the
    // message is left out of the comparison.
    boxes.expectContaining("'3/45/24' is not a valid date. Enter a date such as ");
    from->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(from, "3/45/24");
    QTest::keyClick(from, Qt::Key_Return);
    boxes.verify();
    EXPECT_EQ(searches, 0);
    // The refused text is dropped and the last good date returns, both on the screen and as a
    // value.
    EXPECT_EQ(from->text(), "03/01/2024");
    EXPECT_EQ(from->dateValue(), QDate(2024, 3, 1));
    // 12 March lies after the other end, 10 March, which therefore moves along to 12 March. The
    // range becomes that one day and finds B3. The click on the button is what makes the bar take
    // the typed date.
    QTest::keyClicks(from, "3/12/2024");
    search();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(bookNos(), QStringList{"B3"});
}

// One end of a range typed by keys moves the other only once it is taken: what the first keys
// read as ("12/18/20" is 2020) is not the date meant. A typed end that crosses the other still
// moves it, as a picked one does.
TEST_P(TvxSearchTest, ARangeEndTypedMovesTheOtherOnlyByTheDateMeant) {
    ui::ScriptedResponder boxes;
    page(4);
    auto *from = find<ui::DateTimeEdit>("dtpBookFromDate");
    auto *to = find<ui::DateTimeEdit>("dtpBookToDate");
    // The first four texts say which box is typed in and what, in that order; the last two are
    // what both boxes must show afterwards.
    struct Case {
        const char *firstBox, *first, *secondBox, *second, *from, *to;
    } cases[] = {
        {"from", "12/1/26", "to", "12/18/2026", "12/01/2026", "12/18/2026"},
        {"to", "3/10/24", "from", "3/1/2024", "03/01/2024", "03/10/2024"},
        {"to", "12/18/2026", "from", "12/1/26", "12/01/2026", "12/18/2026"},
        {"from", "3/10/2024", "to", "3/1/2024", "03/01/2024", "03/01/2024"},
        {"to", "3/1/2024", "from", "3/10/24", "03/10/2024", "03/10/2024"},
    };
    // In the first row, 12/18/20 appears on the way to 12/18/2026 and lies before 12/1/26. Taken
    // at that moment, it would pull the first date back to 2020. In the last two rows the finished
    // dates do cross, and the one typed last wins.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        from->setNull();
        to->setNull();
        // Clearing the controls from code is followed by this call so that the filters drop the
        // dates of the case before.
        frame->FilterList()->UpdateAllFromControls();
        for (auto [box, text] : {std::pair{c.firstBox, c.first}, std::pair{c.secondBox, c.second}}) {
            // The wrapper compares the characters; two plain char pointers would be compared by
            // address.
            ui::DateTimeEdit *e = QByteArray(box) == "from" ? from : to;
            e->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(e, QString::fromLatin1(text));
            // Tab leaves the box, which is the moment the typed date is taken.
            QTest::keyClick(e, Qt::Key_Tab);
        }
        EXPECT_EQ(from->text(), QString::fromLatin1(c.from));
        EXPECT_EQ(to->text(), QString::fromLatin1(c.to));
        // The filter must hold the moved dates too, since the search is built from it and not from
        // the text on the screen.
        EXPECT_EQ(frame->BookDateFilter->GetFieldDateRange().FromDate, from->dateValue());
        EXPECT_EQ(frame->BookDateFilter->GetFieldDateRange().ToDate, to->dateValue());
    }
}

// A date of birth typed with a two-digit year is of a year that has come: the inmate born 07/30/1975
// is found by "7/30/75", however the year is typed.
TEST_P(TvxSearchTest, ADateOfBirthTypedWithATwoDigitYearIsOfAYearThatHasCome) {
    ui::ScriptedResponder boxes;
    page(2);
    auto *from = find<ui::DateTimeEdit>("dtpDOBFrom");
    auto *to = find<ui::DateTimeEdit>("dtpDOBTo");
    for (const char *typed : {"7/30/75", "073075"}) {
        SCOPED_TRACE(typed);
        // Both ends get the same day, so the search covers that one date of birth. Read as 2075 it
        // would find nobody.
        for (ui::DateTimeEdit *e : {from, to}) {
            e->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(e, QString::fromLatin1(typed));
            QTest::keyClick(e, Qt::Key_Tab);
            EXPECT_EQ(e->text(), "07/30/1975") << s(e->objectName());
        }
        search();
        EXPECT_EQ(bookNos(), (QStringList{"B3"}));
        // Both boxes are emptied so that the second way of typing starts without the date of the
        // first.
        from->setNull();
        to->setNull();
        frame->FilterList()->UpdateAllFromControls();
    }
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_P(TvxSearchTest, StatusBoxesAndCheckedInOutExcludeEachOther) {
    ui::ScriptedResponder boxes;
    page(5);
    tick("ckCheckedOut");
    tick("ckMedScreeningDue");
    // The boxes are read into the filters without running a search, so the text can be compared
    // without the database evaluating the function in it.
    frame->FilterList()->UpdateAllFromControls();
    // The conditions follow the order of the filters, not of the clicks: the screening comes first
    // although its box was ticked second.
    EXPECT_EQ(
        frame->FilterList()->FilterStr(),
        "((jail.dbo.fnkvx_MedScreeningDue (bookno, GETDATE()) = 1) AND (/*Checked out*/CheckedIn = 0))");
    // This second click takes the screening condition out again before the search below runs.
    tick("ckMedScreeningDue");
    tick("ckCheckedIn");
    EXPECT_FALSE(find<QCheckBox>("ckCheckedOut")->isChecked());
    tick("ckWorkRelease");
    search();
    // B1, B3 and B4 are checked in, and of these B1 alone is on work release.
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
    // Boxes whose records are not kept yet cannot be ticked into a failing search.
    for (const char *name : {"ckReclassificationDue", "ckVisitorWaiting", "ckFingerprintsDue"})
        EXPECT_FALSE(find<QCheckBox>(name)->isEnabled()) << name;
    // Called for the summary it leaves in sSearchSummary, so the returned text is ignored.
    frame->SearchString();
    EXPECT_TRUE(frame->sSearchSummary.startsWith("STATUS  EVENTS DUE SEARCH\r\n===="))
        << frame->sSearchSummary.toStdString();
}

TEST_P(TvxSearchTest, ResultLimitWarnsOncePerSearch) {
    ui::ScriptedResponder boxes;
    // One below the four bookings, so an unfiltered search has to cut one off.
    frame->FilterList()->ResultsLimit = 3;
    boxes.expect(ui::BoxIcon::Warning,
                 "Requested search was limited to the first 3 matches.\r\n\t     Please be more specific.");
    search();
    boxes.verify();
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(find<QLabel>("lblResultCount")->palette().color(QPalette::WindowText), QColor(Qt::red));
    type("edtLastName", "SM");
    search();
    // SM finds two rows, under the limit. The responder still counts the one warning from the
    // first search, and the count loses its red colour.
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_NE(find<QLabel>("lblResultCount")->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_P(TvxSearchTest, IdentificationNumbersAndSocialSecurityNumber) {
    ui::ScriptedResponder boxes;
    page(1);
    auto *no = find<QLineEdit>("edtTarvexNo");
    // The year part comes from today's date, so the check holds in any year; in 2024 the prefix is
    // XXXX24TVN.
    const QString prefix = "XXXX" + QDate::currentDate().toString("yy") + "TVN"; // no agency on this site
    no->setFocus();
    EXPECT_EQ(no->text(), prefix);
    find<QLineEdit>("edtOCANo")->setFocus();
    // The box fills itself with the prefix on entry and empties itself when left without a number,
    // so a mere visit adds no condition to the search.
    EXPECT_EQ(no->text(), "") << "an untouched prefix goes";
    no->setFocus();
    QTest::keyClicks(no, "12");
    find<QLineEdit>("edtOCANo")->setFocus();
    // The sequence is filled up with zeros to six places: 12 becomes 000012.
    EXPECT_EQ(no->text(), prefix + "000012");

    // A sequence with letters is a number of its own, not an empty one.
    no->setFocus();
    QTest::keyClicks(no, "A123");
    find<QLineEdit>("edtOCANo")->setFocus();
    // The letter stays in front and the digits are filled up behind it, again to six places: A123
    // becomes A00123. It replaces the earlier 000012.
    EXPECT_EQ(no->text(), prefix + "A00123");

    // Typed after a click in the middle of the empty box: the digits fill it from its start.
    auto *ssn = find<QLineEdit>("edtSSN");
    QTest::mouseClick(ssn, Qt::LeftButton, {}, ssn->rect().center());
    QTest::keyClicks(ssn, "12345");
    // Five digits come out as 123-45, which begins B1's number but not B2's 123-99-0000.
    EXPECT_EQ(find<QLineEdit>("edtSSNInvisible")->text(), "123-45");
    // The number typed above has to go, since it would count in the search as well.
    no->clear();
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
}

TEST_P(TvxSearchTest, SearchStringRestoresAndRunsTheSearch) {
    ui::ScriptedResponder boxes;
    tick("ckIncludeAKAs");
    type("edtLastName", "SMI");
    QString saved, summary;
    // The handler receives the state to restore and a readable summary as two separate texts.
    frame->OnSaveSearch = [&](const QString &s, const QString &sum) {
        saved = s;
        summary = sum;
    };
    find<QAction>("actSave")->trigger();
    ASSERT_TRUE(saved.startsWith("00")) << saved.toStdString();
    EXPECT_TRUE(summary.startsWith("NAME SEARCH\r\n=")) << summary.toStdString();

    // The bar is emptied and turned to another page, so whatever is right afterwards was restored
    // from the saved text.
    frame->ClearAll();
    page(2);
    int completed = 0;
    frame->OnSearchComplete = [&](QObject *) { ++completed; };
    frame->SetSearchString(saved);
    // Restoring runs the search itself, exactly once, without a click on the button.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(find<QTabWidget>("pcSearch")->currentIndex(), 0);
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMI");
    EXPECT_TRUE(find<QCheckBox>("ckIncludeAKAs")->isChecked());
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3"}));
    // Writing the restored state out again gives the same text, so nothing was lost on the way.
    EXPECT_EQ(frame->SearchString(), saved);
}

TEST_P(TvxSearchTest, AdvancedSearchStartedOnAnotherPageStillTakesNames) {
    ui::ScriptedResponder boxes;
    page(4);
    tick("ckAdvancedSearchEnabled");
    page(0);
    // Advanced search was switched on from page 4, and the name page has to be open for typing all
    // the same.
    EXPECT_TRUE(find<QLineEdit>("edtLastName")->isEnabled());
    type("edtLastName", "JON");
    page(4);
    type("txtCourtCaseNumber", "CR-24");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));
    // TR-24 belongs to B1, a SMITH, while the name still asks for JON. Each page would match a
    // booking by itself, but no booking matches both.
    type("txtCourtCaseNumber", "TR-24");
    search();
    EXPECT_TRUE(bookNos().isEmpty()) << "both pages count";
}

TEST_P(TvxSearchTest, SavedSearchesRestoreHostileValuesAsValues) {
    ui::ScriptedResponder boxes;
    // Opened before the saved-search list is made, so the connection outlives the list that uses
    // it.
    auto em = site->open("EmpMast");
    TfraSavedSearches saved;
    saved.SetConnection(em.get());
    saved.SetProgramName("TARVEX");
    saved.SetPerNo("0100");
    // These two handlers join the parts: saving in the bar stores the text in the list, and
    // opening an entry feeds it back to the bar.
    frame->OnSaveSearch = [&](const QString &s, const QString &sum) { saved.SaveSearch(s, sum); };
    saved.OnOpenSearch = [&](const QString &s) { frame->SetSearchString(s); };

    type("edtLastName", "O'NEIL");
    find<QAction>("actSave")->trigger();
    frame->ClearAll();
    page(4);
    saved.lvSavedSearches->setCurrentRow(0);
    saved.miSavedSearchOpen->trigger();
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "O'NEIL");
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));

    // A stored search whose values hold SQL finds nothing and changes nothing.
    const QString O(kStateEntryOpen), C(kStateEntryClose), S(kStateItemSep);
    // Builds one filter's entry of a saved search by hand: opening mark, field name, the items
    // with a separator before each, closing mark. This puts values into the state that never
    // passed through the controls.
    auto entry = [&](const QString &field, const QString &value) {
        return O + field + S + "Enabled=1" + S + "FieldString=" + value + S + "UseSoundex=0" + C;
    };
    for (const QString &hostile : {QString("X' OR '1'='1"), QString("'; DELETE FROM TARVEX; --"),
                                   QString("%') OR (1=1) OR (LNAME LIKE '")}) {
        // The alias filter carries a whole entry nested in its own item, so each hostile text is
        // tried in the main query and in the subquery at once.
        frame->SetSearchString("00" + entry("LName", hostile) + O + "/*MNI_AKA*/KORVID" + S + "Enabled=1" +
                               S + "SubQueryFilterList=" + entry("/*MNI_AKA*/LName", hostile) + C);
        EXPECT_TRUE(bookNos().isEmpty()) << hostile.toStdString();
        // The box shows the text unchanged, so it was neither shortened nor altered to make it
        // harmless.
        EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), hostile);
    }
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM TARVEX").toInt(), 4);
    EXPECT_EQ(mni->scalar("SELECT COUNT(*) FROM MNI_AKA").toInt(), 2);
    EXPECT_TRUE(boxes.shown().isEmpty());
}

// Typed and saved values that no search can take are refused in plain words on both backends: no
// statement on the screen, no exception left for the crash reporter, nothing of a refused saved
// search left in the bar, no search run for it and the rows shown stay as they were.
TEST_P(TvxSearchTest, ValuesNoSearchCanTakeAreRefusedInPlainWords) {
    ui::ScriptedResponder boxes;
    type("edtLastName", "SMI");
    search();
    // This one row is the reference: after every refused case below, the list must still show it.
    ASSERT_EQ(bookNos(), (QStringList{"B1"}));
    int completed = 0, saves = 0;
    frame->OnSearchComplete = [&](QObject *) { ++completed; };
    frame->OnSaveSearch = [&](const QString &, const QString &) { ++saves; };

    // The NUL is made from a character value because a plain text literal would end at it.
    const QString O(kStateEntryOpen), C(kStateEntryClose), S(kStateItemSep), nul(QChar(0));
    auto saved = [&](const char *pageAndMode, const QString &field, const QString &items) {
        return QString::fromLatin1(pageAndMode) + O + field + S + items + C;
    };
    const QString control =
        "The value for Last Name holds a character that cannot be searched for (a control "
        "character, which pasting can bring along). Please type the value again.";
    const QString cannotOpen = "The saved search cannot be opened. ";
    // A case with an empty state is typed into the name box; the others are opened as saved
    // searches.
    struct Case {
        const char *what;
        QString typed, state, message;
    };
    const Case cases[] = {
        {"NUL pasted into a name", "SMI" + nul + "TH", {}, control},
        {"line break pasted into a name", "SMI\nTH", {}, control},
        {"NUL in a saved name",
         {},
         saved("00", "LName", "Enabled=1" + S + "FieldString=SMI" + nul + S + "UseSoundex=0"),
         cannotOpen + control},
        {"a greyed-out filter switched on",
         {},
         saved("50", "jail.dbo.fnkvx_ReClassificationDue (bookno, GETDATE())",
               "Enabled=1" + S + "FieldBoolean=1"),
         cannotOpen + "It searches on Reclassification Due, which this version does not offer."},
        {"a date that is none",
         {},
         saved("40", "BookDate", "Enabled=1" + S + "FieldDateRange=13/45/2024,3/1/2024"),
         cannotOpen + "'13/45/2024' is not a valid date."},
        {"a time that is none",
         {},
         saved("40", "BookTime", "Enabled=1" + S + "FieldTimeRange=25:61:00,10:00:00"),
         cannotOpen + "'25:61:00' is not a valid time."},
        {"a Boolean that is none",
         {},
         saved("50", "WorkRelease", "Enabled=1" + S + "FieldBoolean=perhaps"),
         cannotOpen + "'perhaps' is not a valid boolean value."},
        {"switched on in other words",
         {},
         saved("00", "LName", "Enabled=on" + S + "FieldString=SMITH"),
         cannotOpen + "'on' is not a valid boolean value."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.expect(c.message);
        if (c.state.isEmpty()) {
            find<QLineEdit>("edtLastName")->setText(c.typed); // as a paste puts it there
            EXPECT_NO_THROW(search());
            EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), c.typed) << "kept to be mended";
            // Nor is it saved.
            boxes.expect("The search cannot be saved. " + control);
            EXPECT_NO_THROW(find<QAction>("actSave")->trigger());
        } else {
            EXPECT_NO_THROW(frame->SetSearchString(c.state));
            // Nothing of the refused search stays, and neither does the text that an earlier case
            // left in the box.
            EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "");
            EXPECT_FALSE(find<QCheckBox>("ckReclassificationDue")->isChecked());
        }
        boxes.verify();
        // The counters are not reset between the cases, so zero here covers the earlier ones as
        // well.
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(bookNos(), (QStringList{"B1"}));
    }
    EXPECT_EQ(boxes.unexpectedCount(), 0);

    // A failure of the database itself says so without the statement.
    list->close();
    // The table does not exist, so the value itself is acceptable and the failure comes from the
    // database.
    list->setSqlLines({"Select * from NoSuchTable", "Where", "  1 = 1"});
    type("edtLastName", "SMI");
    boxes.expect("The search could not be run. Please check the values you entered; if this happens again, "
                 "tell your system administrator.");
    EXPECT_NO_THROW(search());
    boxes.verify();
    // A search that failed does not report completion either.
    EXPECT_EQ(completed, 0);
}

// Runs each test above once for every backend the test setup offers, with the backend's name in
// the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, TvxSearchTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
