// The inmate search bar driven as an officer drives it: controls set, the search run, the rows
// and the texts compared.
#include "SearchFixture.h"
#include "mainwindow/faTvxSearch.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/ScriptedResponder.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using searchtest::SearchSite;

namespace {

class TvxSearchTest : public SearchSite {
protected:
    void SetUp() override {
        SearchSite::SetUp();
        frame = std::make_unique<TfraTvxSearch>(nullptr, list.get(), conn.get());
        frame->FacilityID = "MAIN";
        frame->UpdateFACIChange();
        frame->resize(778, 134);
        frame->show();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    void TearDown() override {
        frame.reset();
        SearchSite::TearDown();
    }
    template <class W> W *find(const char *name) {
        W *w = frame->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void type(const char *edit, const QString &text) {
        auto *e = find<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        find<QPushButton>("btnApply")->setFocus(); // leaving the edit
    }
    // A click on the box itself (a wide box does not take clicks beside its caption).
    void tick(const char *box) {
        auto *b = find<QCheckBox>(box);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void page(int index) { find<QTabWidget>("pcSearch")->setCurrentIndex(index); }
    void search() { QTest::mouseClick(find<QPushButton>("btnApply"), Qt::LeftButton); }
    std::unique_ptr<TfraTvxSearch> frame;
};

} // namespace

TEST_P(TvxSearchTest, NamePageFindsByPrefixSoundexAndAliases) {
    ui::ScriptedResponder boxes;
    search(); // nothing typed: everything, with the limit
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2", "B3", "B4"}));
    EXPECT_EQ(list->sqlLines()[3], "1 = 1");
    EXPECT_EQ(find<QLabel>("lblResultCount")->text(), "4");

    type("edtLastName", "smi");
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMI");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
    tick("ckIncludeAKAs");
    EXPECT_TRUE(find<QLineEdit>("edtNickname")->isEnabled());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3"}));
    EXPECT_EQ(frame->FilterList()->FilterStr(), "((LName LIKE 'SMI%') OR (/*MNI_AKA*/KORVID = ANY (SELECT "
                                                "KORVID FROM MNI.DBO.MNI_AKA (READUNCOMMITTED) "
                                                "WHERE ((/*MNI_AKA*/LName LIKE 'SMI%')))))");
    type("edtLastName", "");
    type("edtNickname", "SLI");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));

    type("edtNickname", "");
    tick("ckIncludeAKAs");
    type("edtLastName", "SMITH");
    tick("ckSoundex");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2"}));
    type("edtLastName", "O'NEIL");
    tick("ckSoundex");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));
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
    find<ui::DateTimeEdit>("dtpBookFromDate")->setValue(QDate(2024, 3, 1).startOfDay());
    find<ui::DateTimeEdit>("dtpBookToDate")->setValue(QDate(2024, 3, 10).startOfDay());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B2"}));
    EXPECT_TRUE(frame->SearchString().startsWith("40"));

    tick("ckAdvancedSearchEnabled");
    page(0);
    type("edtLastName", "SMY");
    page(4);
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMY");
    find<ui::DateTimeEdit>("dtpBookFromDate")->setValue(QDate(2024, 3, 1).startOfDay());
    find<ui::DateTimeEdit>("dtpBookToDate")->setValue(QDate(2024, 3, 31).startOfDay());
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2"}));
    EXPECT_EQ(find<QTabWidget>("pcSearch")->currentWidget()->objectName(), "tsAdvancedSearch");
    EXPECT_EQ(frame->FilterList()->FilterStr(),
              "((LName LIKE 'SMY%')) AND ((BookDate BETWEEN '03/01/2024' AND '03/31/2024'))");
    const QString memo = frame->mmSummary->toPlainText();
    EXPECT_TRUE(memo.contains(": SMY")) << memo.toStdString();
    EXPECT_TRUE(memo.contains(": 03/01/2024 to 03/31/2024")) << memo.toStdString();
}

TEST_P(TvxSearchTest, BookingTimeAndCourtCaseAndLocation) {
    ui::ScriptedResponder boxes;
    page(4);
    find<ui::DateTimeEdit>("dtpBookFromTime")->setValue(QDateTime(QDate(1899, 12, 30), QTime(22, 0)));
    find<ui::DateTimeEdit>("dtpBookToTime")->setValue(QDateTime(QDate(1899, 12, 30), QTime(23, 59)));
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B4"})) << "23:59 counts to its last second";
    frame->ClearAll();
    type("txtCourtCaseNumber", "CR-24-001");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B4"}));

    page(3);
    auto *dorm = find<ui::LookupCombo>("wdlcDorm");
    ASSERT_EQ(dorm->count(), 2);
    dorm->setKeyValue("B");
    emit dorm->choiceMade();
    EXPECT_EQ(find<ui::LookupCombo>("wdlcPod")->count(), 2);
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B2", "B3"}));
    find<ui::LookupCombo>("wdlcPod")->setKeyValue("3");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B3"}));
}

TEST_P(TvxSearchTest, StatusBoxesAndCheckedInOutExcludeEachOther) {
    ui::ScriptedResponder boxes;
    page(5);
    tick("ckCheckedOut");
    tick("ckMedScreeningDue");
    frame->FilterList()->UpdateAllFromControls();
    EXPECT_EQ(
        frame->FilterList()->FilterStr(),
        "((jail.dbo.fnkvx_MedScreeningDue (bookno, GETDATE()) = 1) AND (/*Checked out*/CheckedIn = 0))");
    tick("ckMedScreeningDue");
    tick("ckCheckedIn");
    EXPECT_FALSE(find<QCheckBox>("ckCheckedOut")->isChecked());
    tick("ckWorkRelease");
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
    frame->SearchString();
    EXPECT_TRUE(frame->sSearchSummary.startsWith("STATUS  EVENTS DUE SEARCH\r\n===="))
        << frame->sSearchSummary.toStdString();
}

TEST_P(TvxSearchTest, ResultLimitWarnsOncePerSearch) {
    ui::ScriptedResponder boxes;
    frame->FilterList()->ResultsLimit = 3;
    boxes.expect(ui::BoxIcon::Warning,
                 "Requested search was limited to the first 3 matches.\r\n\t     Please be more specific.");
    search();
    boxes.verify();
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_EQ(find<QLabel>("lblResultCount")->palette().color(QPalette::WindowText), QColor(Qt::red));
    type("edtLastName", "SM");
    search();
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_NE(find<QLabel>("lblResultCount")->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_P(TvxSearchTest, IdentificationNumbersAndSocialSecurityNumber) {
    ui::ScriptedResponder boxes;
    page(1);
    auto *no = find<QLineEdit>("edtTarvexNo");
    const QString prefix = "XXXX" + QDate::currentDate().toString("yy") + "TVN"; // no agency on this site
    no->setFocus();
    EXPECT_EQ(no->text(), prefix);
    find<QLineEdit>("edtOCANo")->setFocus();
    EXPECT_EQ(no->text(), "") << "an untouched prefix goes";
    no->setFocus();
    QTest::keyClicks(no, "12");
    find<QLineEdit>("edtOCANo")->setFocus();
    EXPECT_EQ(no->text(), prefix + "000012");

    auto *ssn = find<QLineEdit>("edtSSN");
    ssn->setFocus();
    ssn->setCursorPosition(0);
    QTest::keyClicks(ssn, "12345");
    EXPECT_EQ(find<QLineEdit>("edtSSNInvisible")->text(), "123-45");
    no->clear();
    search();
    EXPECT_EQ(bookNos(), (QStringList{"B1"}));
}

TEST_P(TvxSearchTest, SearchStringRestoresAndRunsTheSearch) {
    ui::ScriptedResponder boxes;
    tick("ckIncludeAKAs");
    type("edtLastName", "SMI");
    QString saved, summary;
    frame->OnSaveSearch = [&](const QString &s, const QString &sum) {
        saved = s;
        summary = sum;
    };
    find<QAction>("actSave")->trigger();
    ASSERT_TRUE(saved.startsWith("00")) << saved.toStdString();
    EXPECT_TRUE(summary.startsWith("NAME SEARCH\r\n=")) << summary.toStdString();

    frame->ClearAll();
    page(2);
    int completed = 0;
    frame->OnSearchComplete = [&](QObject *) { ++completed; };
    frame->SetSearchString(saved);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(find<QTabWidget>("pcSearch")->currentIndex(), 0);
    EXPECT_EQ(find<QLineEdit>("edtLastName")->text(), "SMI");
    EXPECT_TRUE(find<QCheckBox>("ckIncludeAKAs")->isChecked());
    EXPECT_EQ(bookNos(), (QStringList{"B1", "B3"}));
    EXPECT_EQ(frame->SearchString(), saved);
}

INSTANTIATE_TEST_SUITE_P(Backends, TvxSearchTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
