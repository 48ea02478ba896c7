// Searches saved per program and officer, their names, renames and deletion.
#include "QtPrint.h"
#include "TestSite.h"
#include "harness/ScriptedResponder.h"
#include "mainwindow/fraSavedSearches.h"
#include "platform/db/Connection.h"
#include <QAction>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Every test runs once per database backend on a site opened afresh in SetUp. The panel and the
// SQL checks share the connection em, so a query sees what the panel has just written.
class SavedSearchesTest : public ::testing::TestWithParam<db::Backend> {
protected:
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        em = site->open("EmpMast");
    }
    // The panel gets only a raw pointer to em, which the fixture keeps owning, so a panel must not
    // outlive its test.
    std::unique_ptr<TfraSavedSearches> frame(const QString &perNo, const QString &program = "TARVEX") {
        auto f = std::make_unique<TfraSavedSearches>();
        f->SetConnection(em.get());
        f->SetProgramName(program);
        f->SetPerNo(perNo);
        return f;
    }
    // Reads the texts in row order, so comparisons with it check the sorting as well as the
    // contents.
    static QStringList names(TfraSavedSearches &f) {
        QStringList out;
        for (int i = 0; i < f.lvSavedSearches->count(); ++i)
            out << f.lvSavedSearches->item(i)->text();
        return out;
    }
    // The match is case-sensitive and must be unique. A failed ASSERT here leaves only this
    // helper, and the calling test runs on.
    static void rename(TfraSavedSearches &f, const QString &from, const QString &to) {
        auto items = f.lvSavedSearches->findItems(from, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        f.lvSavedSearches->closePersistentEditor(items[0]);
        items[0]->setText(to); // what the in-place editor writes
    }
    // Members are destroyed in reverse order, so the connection goes before the site that opened
    // it. Keep site declared first.
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<db::Connection> em;
};

} // namespace

TEST_P(SavedSearchesTest, NamesRenamesAndDeletes) {
    ui::ScriptedResponder boxes;
    auto f = frame("0100");
    // Names count from 1 but the states from 0, so "Search 2" holds "00state1".
    for (int i = 0; i < 3; ++i)
        f->SaveSearch(QString("00state%1").arg(i), QString("NAME SEARCH\r\n=\r\nline %1").arg(i));
    EXPECT_EQ(names(*f), (QStringList{"Search 1", "Search 2", "Search 3"}));
    EXPECT_EQ(em->scalar("SELECT SearchState FROM SavedSearches WHERE SearchName = 'Search 2'").toString(),
              "00state1");

    // Row 1 is "Search 2". Deleting it leaves 1 and 3, and the next save fills the gap instead of
    // becoming "Search 4".
    f->lvSavedSearches->setCurrentRow(1);
    f->miSavedSearchDelete->trigger();
    EXPECT_EQ(names(*f), (QStringList{"Search 1", "Search 3"}));
    f->SaveSearch("00again", "x");
    EXPECT_EQ(names(*f), (QStringList{"Search 1", "Search 2", "Search 3"}))
        << "the freed number is used again";

    // The expectation must be in place before the rename, because setText itself sets off the
    // check. "search 3" differs from "Search 3" only in case, yet counts as a duplicate, and the
    // item gets its old name back.
    boxes.expect(ui::BoxIcon::Error,
                 "A search with the name you specified already exists.\r\nSpecify a different search name.");
    rename(*f, "Search 1", "search 3");
    boxes.verify();
    EXPECT_EQ(names(*f), (QStringList{"Search 1", "Search 2", "Search 3"}));
    rename(*f, "Search 1", "Drug court");
    EXPECT_EQ(em->scalar("SELECT COUNT(*) FROM SavedSearches WHERE SearchName = 'Drug court'").toInt(), 1);
    f->RefreshSavedList();
    EXPECT_EQ(names(*f), (QStringList{"Drug court", "Search 2", "Search 3"}));

    // Deleting the last item and refreshing selects the new last item.
    f->lvSavedSearches->setCurrentRow(2);
    f->miSavedSearchDelete->trigger();
    f->RefreshSavedList();
    EXPECT_EQ(f->lvSavedSearches->currentRow(), 1);

    QString opened;
    // Row 0 is now "Drug court", once "Search 1", so the state and tooltip of the first save show
    // that a rename leaves the contents alone.
    f->OnOpenSearch = [&](const QString &s) { opened = s; };
    f->lvSavedSearches->setCurrentRow(0);
    f->miSavedSearchOpen->trigger();
    EXPECT_EQ(opened, "00state0");
    EXPECT_TRUE(f->lvSavedSearches->item(0)->toolTip().contains("line 0"));
}

// The officer's other workstation adds and deletes searches meanwhile: Delete removes the search
// chosen, or nothing when it is gone, never the one that moved to its place.
TEST_P(SavedSearchesTest, DeleteRemovesTheChosenSearchAfterOthersChanged) {
    // Both statements shift the rows behind the panel's back. The added "Search 2" takes row 1
    // from "Search 3", and in the other case "Search 4" moves up to row 1, so deleting by position
    // would remove the wrong search.
    const struct {
        const char *what, *elsewhere;
        QStringList left;
    } cases[] = {
        {"one added before it",
         "INSERT INTO SavedSearches (UniqueKey, ProgramName, PerNo, SearchName, SearchState) VALUES "
         "('ELSEWHERE', 'TARVEX', '0100', 'Search 2', '00x')",
         {"Search 1", "Search 2", "Search 4"}},
        {"itself deleted",
         "DELETE FROM SavedSearches WHERE SearchName = 'Search 3'",
         {"Search 1", "Search 4"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so rows left by the first would change the names given in
        // the second.
        em->execute("DELETE FROM SavedSearches");
        auto f = frame("0100");
        // A new search takes the lowest free number, so the second and third saves both start as
        // "Search 2" and are renamed to 3 and 4. This relies on the saved search becoming the
        // current item.
        for (const char *name : {"Search 1", "Search 3", "Search 4"}) {
            f->SaveSearch("00s", "s");
            rename(*f, f->lvSavedSearches->currentItem()->text(), name);
        }
        f->RefreshSavedList();
        ASSERT_EQ(names(*f), (QStringList{"Search 1", "Search 3", "Search 4"}));
        // The row is chosen before the outside change, so Delete works from an outdated list.
        f->lvSavedSearches->setCurrentRow(1);
        em->execute(QLatin1String(c.elsewhere));
        f->miSavedSearchDelete->trigger();
        // Delete must bring the list up to date by itself; the refresh then confirms that the
        // table agrees.
        EXPECT_EQ(names(*f), c.left);
        f->RefreshSavedList();
        EXPECT_EQ(names(*f), c.left);
    }
}

// One panel differs in officer only, the other in program only, so each part of the key is tested
// alone. Both officers get a "Search 1", and the final count of 2 shows that neither save replaced
// the other.
TEST_P(SavedSearchesTest, EachOfficerAndProgramSeesItsOwn) {
    auto mine = frame("0100");
    mine->SaveSearch("00a", "a");
    auto other = frame("0200");
    EXPECT_TRUE(names(*other).isEmpty());
    other->SaveSearch("00b", "b");
    EXPECT_EQ(names(*other), QStringList{"Search 1"});
    auto otherProgram = frame("0100", "OTHERPROGRAM");
    EXPECT_TRUE(names(*otherProgram).isEmpty());
    mine->RefreshSavedList();
    EXPECT_EQ(names(*mine), QStringList{"Search 1"});
    EXPECT_EQ(em->scalar("SELECT COUNT(*) FROM SavedSearches").toInt(), 2);
}

// The panel starts visible, and the item's text names what the next trigger will do, not the
// present state.
TEST_P(SavedSearchesTest, VisibilityFollowsTheMenuItem) {
    auto f = frame("0100");
    QAction item;
    f->SetShowHideSavedSearchesMenuItem(&item);
    item.trigger();
    EXPECT_FALSE(f->IsPanelVisible());
    EXPECT_EQ(item.text(), "Show Saved Sea&rches");
    item.trigger();
    EXPECT_EQ(item.text(), "Hide Saved Sea&rches");
}

INSTANTIATE_TEST_SUITE_P(Backends, SavedSearchesTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
