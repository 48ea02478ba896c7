/*
 * Drives the report engine from database rows to finished documents and checks which text is
 * printed, in what order, on which page and at what position in millimetres. The fixture builds a
 * scratch catalog per backend; a test inserts rows, opens a data set, wraps it in a pipeline, lays
 * out a report, generates it and reads the printed elements back by name. Rows must be in the
 * table before the data set opens, and whatever a report points to must outlive its generation.
 * The last tests need no database: exact money, RTF reading, and a preview that stores nothing.
 */
#include "QtPrint.h"
#include "TestSite.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/db/Money.h"
#include "platform/db/Schema.h"
#include "platform/report/Barcode.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/report/Rtf.h"
#include "platform/report/UnknownFieldError.h"
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace db;
using report::ElementKind;
using report::TextEntry;

namespace {

// Parts.ITEMID holds an Items.ID and Pieces.PARTID a Parts.ID, which gives the nested sub-reports
// their two links. CELLNO must stay absent from these tables, since the unknown-field test counts
// on that.
const char *kScratch = R"(
database Scratch
version 1
table Items
  ID       int not null
  GRP      varchar(10)
  SUB      varchar(10)
  NAME     varchar(40)
  AMOUNT   money
  FLAG     bit
  NOTES    memo
  PIC      blob
  primary key (ID)
table Parts
  ID       int not null
  ITEMID   int
  PART     varchar(20)
  primary key (ID)
table Pieces
  ID       int not null
  PARTID   int
  PIECE    varchar(20)
  primary key (ID)
)";

// Keeps the order of report::textEntries, so an index into the result follows the order of
// printing. An element that printed nothing gives an empty vector.
std::vector<TextEntry> entries(const report::Document &doc, const QString &element) {
    std::vector<TextEntry> out;
    for (const TextEntry &e : report::textEntries(doc))
        if (e.element == element) out.push_back(e);
    return out;
}

// A report of the items in their order, one detail band per item.
struct ItemsReport {
    // Opens the data set at once, so a test has to insert its rows before it builds an
    // ItemsReport.
    explicit ItemsReport(DataSet &items) : pp("Items", &items) {
        items.setSql("SELECT * FROM Items ORDER BY ID");
        items.open();
        // Points into this same object: a copied or moved ItemsReport would still refer to the
        // first one's pipeline. The tests build it in place and take r by reference.
        r.pipeline = &pp;
        r.detail.height = 5;
    }
    // Declared before r, so it is destroyed after the report that points to it.
    report::Pipeline pp;
    report::Report r;
};

// Reduces entries() to strings, so that one comparison checks content, count and order together.
QStringList texts(const report::Document &doc, const QString &element) {
    QStringList out;
    for (const TextEntry &e : entries(doc, element)) out << e.text;
    return out;
}

class EngineTest : public ::testing::TestWithParam<Backend> {
protected:
    // One parsed definition serves both to register the schema and to build the tables, so the two
    // agree. q is left bound to the connection but closed and without SQL, for the test to open
    // after inserting.
    void SetUp() override {
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        site->addCatalog("Scratch");
        conn = site->openCatalog("Scratch");
        const DatabaseDef def = parseSchema(kScratch, "scratch");
        registerSchema(def);
        buildSchema(*conn, def);
        q = std::make_unique<DataSet>(conn.get());
    }
    // Undoes SetUp backwards: q holds a raw pointer to the connection, and the connection was
    // opened through the site, so each goes before what it depends on.
    void TearDown() override {
        q.reset();
        conn.reset();
        site.reset();
    }
    // Groups A (3 rows), B (2 rows), C (4 rows) with amounts 1.10, 2.20 ...
    void items(int perGroupExtra = 0) {
        // Runs on across the groups: without extra rows A has ids 1 to 3, B 4 and 5, C 6 to 9. An
        // amount is id times 1.10 and so identifies its row.
        int id = 0;
        for (const auto &[g, n] : std::vector<std::pair<QString, int>>{{"A", 3}, {"B", 2}, {"C", 4}})
            for (int i = 0; i < n + perGroupExtra; ++i) {
                ++id;
                // The amount goes in as text with two decimals, so id 3 gives "3.30" and not the
                // binary product 3.3000000000000003. SUB is X for the first two rows of a group
                // and Y for the rest; FLAG is 1 on odd ids.
                conn->execute("INSERT INTO Items (ID, GRP, SUB, NAME, AMOUNT, FLAG) VALUES (:I, :G, :S, :N, :A, :F)",
                              {{"I", id}, {"G", g}, {"S", i < 2 ? "X" : "Y"}, {"N", QString("%1-%2").arg(g).arg(i)},
                               {"A", QString::number(id * 1.1, 'f', 2)}, {"F", id % 2}});
            }
        // Rows of one group must come together for the group bands to cover them in one run; ID
        // then fixes the order within the group.
        q->setSql("SELECT * FROM Items ORDER BY GRP, ID");
        q->open();
    }
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> conn;
    std::unique_ptr<DataSet> q;
};

// Group footers sum their own rows, the summary sums all, a group header shows its total before
// its rows print, and "Page N of M" is right on page 1.
TEST_P(EngineTest, GroupTotalsAndPageCountsAreKnownFromTheFirstPage) {
    items(6); // 9, 8, 10 rows
    report::Pipeline pp("Items", q.get());
    report::Report r;
    r.pipeline = &pp;
    r.page.height = 80; // small pages: several of them
    // With 6.35 mm margins the body runs from 6.35 to 80 - 6.35 - 5 = 68.65 mm, room for twelve
    // bands of 5 mm, so 27 rows need several pages.
    r.pageFooter.height = 5;
    auto *ps = r.pageFooter.add(ElementKind::System, "sysPage", {0, 0, 40, 5});
    ps->system = report::SystemValue::PageSetDesc;
    auto *g = r.addGroup("Grp", &pp, "GRP");
    g->header.height = 5;
    g->header.addField("txtGrp", {0, 0, 20, 5}, "GRP");
    // Tied to g, so it starts again from its initial zero for each group, while a variable with
    // Reset::Report runs through to the summary.
    auto *sum = r.addVariable("varSum", report::Variable::Reset::Group, g);
    sum->initial = QVariant::fromValue(Money());
    // Adds the amount of the pipeline's current row to the variable it is handed. Because the
    // target is the parameter v and not sum, the same function can serve a second variable.
    sum->onCalc = [&](report::Variable &v) {
        v.value = QVariant::fromValue(Money::fromVariant(v.value) + Money::fromVariant(pp.value("AMOUNT")));
    };
    auto *grand = r.addVariable("varGrand", report::Variable::Reset::Report);
    grand->initial = QVariant::fromValue(Money());
    grand->onCalc = sum->onCalc;
    auto *ahead = g->header.add(ElementKind::Variable, "varAhead", {30, 0, 30, 5});
    ahead->variable = sum;
    // The header is placed before the group's rows, when their total is not summed yet. Look-ahead
    // asks for the final value, which is why varAhead and varGroupSum have to print the same list.
    ahead->lookAhead = true;
    r.detail.height = 5;
    r.detail.addField("txtName", {0, 0, 30, 5}, "NAME");
    g->footer.height = 5;
    g->footer.add(ElementKind::Variable, "varGroupSum", {30, 0, 30, 5})->variable = sum;
    r.summary.height = 5;
    r.summary.add(ElementKind::Variable, "varGrandSum", {30, 0, 30, 5})->variable = grand;

    const report::Document doc = report::generate(r);
    ASSERT_GT(doc.pages.size(), 2u);
    const QString count = QString::number(doc.pages.size());
    EXPECT_EQ(texts(doc, "sysPage").first(), "Page 1 of " + count);
    EXPECT_EQ(texts(doc, "sysPage").last(), "Page " + count + " of " + count);
    EXPECT_EQ(texts(doc, "txtName").size(), 27);
    // A: ids 1..9, B: 10..17, C: 18..27 at 1.1 each.
    const QStringList expected = {"$49.50", "$118.80", "$247.50"};
    // The ids sum to 45, 108 and 225, times 1.1 gives 49.50, 118.80 and 247.50; together 378 x 1.1
    // = 415.80 for the summary.
    EXPECT_EQ(texts(doc, "varGroupSum"), expected);
    EXPECT_EQ(texts(doc, "varAhead"), expected);
    EXPECT_EQ(texts(doc, "varGrandSum"), QStringList{"$415.80"});
    // Nothing is drawn into the footer's area.
    for (const TextEntry &e : report::textEntries(doc)) {
        if (e.band == "Footer") continue;
        // The limit is 68.65 mm from the top of the page; the 0.01 absorbs rounding.
        EXPECT_LE(e.rect.bottom(), 80 - 6.35 - 5 + 0.01) << e.element.toStdString();
    }

    // The preview's first page: both passes' answers on it, the rest not generated; the preview
    // completes the document for whoever receives it.
    report::GenerateOptions firstOnly;
    firstOnly.printedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 30));
    // Page 1 still needs figures from beyond it, the page count and the look-ahead totals, so a
    // shortened run must not take them from the pages it keeps.
    firstOnly.firstPages = 1;
    const report::Document first = report::generate(r, firstOnly);
    // partial means that the remaining pages were left for later; truncated is the mark of a page
    // limit, as the column test shows, and must stay off here.
    EXPECT_TRUE(first.partial);
    EXPECT_FALSE(first.truncated);
    ASSERT_EQ(first.pages.size(), 1u);
    // Pairs each element's name with its text in printed order, so a missing, reordered or altered
    // element on page 1 shows up as a difference.
    const auto pageOne = [](const report::Document &d) {
        QStringList out;
        for (const TextEntry &e : report::textEntries(d))
            if (e.page == 1) out << e.element + "=" + e.text;
        return out;
    };
    EXPECT_EQ(pageOne(first), pageOne(doc));
    EXPECT_FALSE(doc.partial);
    std::vector<size_t> received;
    // The handler captures this test's locals by reference, so the previous one is put back as
    // soon as the preview call has returned.
    const report::PreviewHandler previous = report::setPreviewHandler(
        [&](const report::Document &d, const report::PreviewOptions &o) {
            received.push_back(d.pages.size());
            EXPECT_FALSE(d.partial);
            EXPECT_FALSE(o.complete);
        });
    report::PreviewOptions options;
    // Generates again without options, which gives every page. r is captured by reference and must
    // live as long as these options, or a window made from them, can call this.
    options.complete = [&r] { return report::generate(r); };
    // The document is completed before the handler is called, so the handler sees the full page
    // count and an empty complete function.
    report::preview(first, options);
    report::setPreviewHandler(previous);
    EXPECT_EQ(received, std::vector<size_t>{doc.pages.size()});
    // The window shows page 1 at once and the whole document once it runs.
    report::PreviewWindow w(first, options);
    EXPECT_EQ(w.viewer()->pageCount(), 1);
    // The window completes its document while events are processed, so the test pumps them for up
    // to five seconds and goes on once a second page is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.viewer()->pageCount() > 1; }, 5000));
    EXPECT_EQ(w.viewer()->pageCount(), int(doc.pages.size()));
    // The counter counts the whole document's pages, on its last page too.
    const auto *counter = w.findChild<QLabel *>("lblPageCount");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->text(), QString(" of %1 ").arg(doc.pages.size()));
    w.viewer()->setPageIndex(int(doc.pages.size()) - 1);
    EXPECT_EQ(w.findChild<QLineEdit *>("edtPage")->text(), QString::number(doc.pages.size()));
    EXPECT_EQ(counter->text(), QString(" of %1 ").arg(doc.pages.size()));
}

// A group on a new page with its own page numbers; a group kept together moves to a new page
// instead of being split; before-print and get-text events hide and change elements.
TEST_P(EngineTest, NewPageRestartedNumbersKeepTogetherAndEvents) {
    items(2); // 5, 4, 6 rows
    report::Pipeline pp("Items", q.get());
    {
        report::Report r;
        r.pipeline = &pp;
        r.page.height = 60;
        // Leaves a body of 60 - 12.7 - 5 = 42.3 mm. Below a 5 mm header that is four rows of 8 mm,
        // so A (5 rows) and C (6) take two pages each and B (4) takes one.
        r.pageFooter.height = 5;
        r.pageFooter.add(ElementKind::System, "sysPage", {0, 0, 40, 5})->system = report::SystemValue::PageSetDesc;
        auto *g = r.addGroup("Grp", &pp, "GRP");
        g->newPage = true;
        // Restarts the "of N" along with the number, so the first page of A reads "Page 1 of 2"
        // although the document has more pages.
        g->resetPageNumber = true;
        g->header.height = 5;
        g->header.addField("txtGrp", {0, 0, 20, 5}, "GRP");
        r.detail.height = 8;
        r.detail.addField("txtName", {0, 0, 30, 5}, "NAME");
        auto *flag = r.detail.add(ElementKind::CheckBox, "chkFlag", {40, 0, 4, 4});
        flag->field = "FLAG";
        auto *hidden = r.detail.addLabel("lblOdd", {50, 0, 20, 5}, "odd");
        // Sets visible both ways before each band, because one label object serves all the rows
        // and would otherwise keep the state of the row before.
        r.detail.beforePrint = [&](report::Band &) { hidden->visible = pp.value("ID").toInt() % 2 == 1; };
        // Changes the text in place, so the document holds <A-0> where the data holds A-0.
        r.detail.find("txtName")->onGetText = [](report::Element &, QString &t) { t = "<" + t + ">"; };
        const report::Document doc = report::generate(r);
        // Every group starts a page of its own, numbered from 1 with its own count.
        QStringList firstOfGroup;
        // pageNumber is the page's own number, which restarts with the group; page, used in the
        // blocks below, is the position in the document.
        for (const TextEntry &e : entries(doc, "txtGrp")) firstOfGroup << QString("%1:%2").arg(e.text).arg(e.pageNumber);
        EXPECT_EQ(firstOfGroup, (QStringList{"A:1", "B:1", "C:1"}));
        QStringList pages = texts(doc, "sysPage");
        EXPECT_TRUE(pages.contains("Page 1 of 2")) << pages.join(", ").toStdString();
        EXPECT_EQ(texts(doc, "lblOdd").size(), 8); // ids 1,3,...,15
        EXPECT_EQ(texts(doc, "txtName").first(), "<A-0>");
        // A check box is reported as text. Row 1 has FLAG 1 and row 2 has FLAG 0.
        EXPECT_EQ(texts(doc, "chkFlag").first(), "[X]");
        EXPECT_EQ(texts(doc, "chkFlag")[1], "[ ]");
    }
    {
        // Under a title the first group starts on page 1; the others on pages of their own.
        report::Report r;
        r.pipeline = &pp;
        r.page.height = 200;
        r.titleBand.height = 10;
        r.titleBand.addLabel("lblTitle", {0, 0, 40, 5}, "Title");
        auto *g = r.addGroup("Grp", &pp, "GRP");
        g->newPage = true;
        g->header.height = 5;
        g->header.addField("txtGrp", {0, 0, 20, 5}, "GRP");
        r.detail.height = 8;
        r.detail.addField("txtName", {0, 0, 30, 5}, "NAME");
        const report::Document doc = report::generate(r);
        QStringList where;
        for (const TextEntry &e : entries(doc, "lblTitle"))
            where << QString("%1:%2").arg(e.text).arg(e.page);
        for (const TextEntry &e : entries(doc, "txtGrp"))
            where << QString("%1:%2").arg(e.text).arg(e.page);
        EXPECT_EQ(where, (QStringList{"Title:1", "A:1", "B:2", "C:3"}));
    }
    {
        report::Report r;
        r.pipeline = &pp;
        r.page.height = 80; // body 67.3 mm: 8 rows of 8 mm
        auto *g = r.addGroup("Grp", &pp, "GRP");
        // A takes 5 + 5 x 8 = 45 mm of the 67.3. B needs 37 mm and finds 22.3, so it moves whole;
        // C needs 53 mm and finds 30.3 below B.
        g->keepTogether = true;
        g->header.height = 5;
        g->header.addField("txtGrp", {0, 0, 20, 5}, "GRP");
        r.detail.height = 8;
        r.detail.addField("txtName", {0, 0, 30, 5}, "NAME");
        const report::Document doc = report::generate(r);
        std::map<QString, std::set<int>> pagesOf;
        for (const TextEntry &e : entries(doc, "txtName")) pagesOf[e.text.left(1)].insert(e.page);
        // A (5 rows) fills page 1; B (4) would split, so it starts page 2; C (6) page 3.
        EXPECT_EQ(pagesOf["A"], std::set<int>{1});
        EXPECT_EQ(pagesOf["B"], std::set<int>{2});
        EXPECT_EQ(pagesOf["C"], std::set<int>{3});
        EXPECT_EQ(texts(doc, "txtName").size(), 15);
    }
}

// Memos stretch their band; the next band starts below the stretched text.
TEST_P(EngineTest, StretchingMemoPushesTheNextBandDown) {
    // The first text is 600 characters, far more than a 60 mm line holds; the second fits the
    // designed box.
    conn->execute("INSERT INTO Items (ID, GRP, NAME, NOTES) VALUES (1, 'A', 'one', :N), (2, 'A', 'two', 'short')",
                  {{"N", QString("word ").repeated(120)}});
    ItemsReport items(*q);
    report::Report &r = items.r;
    auto *m = r.detail.add(ElementKind::Memo, "memNotes", {20, 0, 60, 4});
    m->field = "NOTES";
    m->stretch = true;
    r.detail.addField("txtName", {0, 0, 20, 4}, "NAME");
    const report::Document doc = report::generate(r);
    const auto memos = entries(doc, "memNotes");
    const auto names = entries(doc, "txtName");
    ASSERT_EQ(memos.size(), 2u);
    EXPECT_GT(memos[0].rect.height(), 12); // several lines
    // A text that fits keeps the designed 4 mm, so stretching leaves the box as it was.
    EXPECT_NEAR(memos[1].rect.height(), 4, 0.001);
    // The name sits at the top of its band, so the second name's top marks where the second band
    // starts.
    EXPECT_GE(names[1].rect.top(), memos[0].rect.bottom() - 0.001);
}

// A stretched text's height follows its own font, width and text, however often the same text
// comes back.
TEST_P(EngineTest, StretchedTextsTakeTheHeightOfTheirFontWidthAndText) {
    const QString longText = QString("word ").repeated(60);
    conn->execute("INSERT INTO Items (ID, GRP, NAME, NOTES) VALUES (1, 'A', 'one', :N), (2, 'A', 'two', 'short'), "
                  "(3, 'A', 'three', :N)",
                  {{"N", longText}});
    ItemsReport items(*q);
    report::Report &r = items.r;
    // The text is the same in all three memos while width or font differs, so a height remembered
    // for the text alone would fail the comparisons below.
    const struct {
        const char *name;
        double width;
        double points;
    } memos[] = {{"memNarrow", 40, 8}, {"memWide", 120, 8}, {"memLarge", 40, 14}};
    for (const auto &m : memos) {
        auto *e = r.detail.add(ElementKind::Memo, m.name, {0, 0, m.width, 4});
        e->field = "NOTES";
        e->stretch = true;
        e->font.setPointSizeF(m.points);
    }
    const report::Document doc = report::generate(r);
    std::map<QString, std::vector<double>> heights;
    for (const auto &m : memos)
        for (const TextEntry &e : entries(doc, m.name)) heights[m.name].push_back(e.rect.height());
    for (const auto &m : memos) {
        const std::vector<double> &h = heights[m.name];
        ASSERT_EQ(h.size(), 3u) << m.name;
        // Measured against the one-line memo and not the 4 mm box, because 14 point type alone is
        // 14 x 25.4 / 72 = 4.9 mm high and may stretch the box for a single line.
        EXPECT_GT(h[0], h[1] + 4) << m.name << ": several lines against one";
        EXPECT_DOUBLE_EQ(h[2], h[0]) << m.name;
    }
    EXPECT_LT(heights["memWide"][0], heights["memNarrow"][0]) << "fewer lines in a wider text";
    EXPECT_GT(heights["memLarge"][0], heights["memNarrow"][0]) << "taller lines in a larger font";
}

// Sub-reports three deep, each a detail of the row above it; columns across; the page limit;
// the current record only.
TEST_P(EngineTest, NestedSubReportsColumnsPageLimitAndCurrentRecord) {
    conn->execute("INSERT INTO Items (ID, GRP, NAME) VALUES (1, 'A', 'first'), (2, 'A', 'second')");
    conn->execute("INSERT INTO Parts (ID, ITEMID, PART) VALUES (1, 1, 'p11'), (2, 1, 'p12'), (3, 2, 'p21')");
    // Part 2 (p12) gets no pieces, which covers a sub-report without rows.
    conn->execute("INSERT INTO Pieces (ID, PARTID, PIECE) VALUES (1, 1, 'x1'), (2, 1, 'x2'), (3, 3, 'y1')");
    q->setSql("SELECT * FROM Items ORDER BY ID");
    q->open();
    DataSet parts(conn.get()), pieces(conn.get());
    parts.setSql("SELECT * FROM Parts ORDER BY ID");
    parts.open();
    pieces.setSql("SELECT * FROM Pieces ORDER BY ID");
    pieces.open();
    report::Pipeline pi("Items", q.get()), pa("Parts", &parts), pc("Pieces", &pieces);
    // The master's field comes first, then the detail's: Parts shows the rows whose ITEMID equals
    // the current item's ID. Pieces hang on Parts in turn, so they follow the part being printed.
    pa.setMaster(&pi, "ID", "ITEMID");
    pc.setMaster(&pa, "ID", "PARTID");
    report::Report r;
    r.pipeline = &pi;
    r.detail.height = 5;
    r.detail.addField("txtItem", {0, 0, 30, 5}, "NAME");
    // Starts at y 5, where the item's own text ends, so the parts print under their item, shifted
    // 10 mm to the right.
    report::Report *sub = r.addSubReport(r.detail, "subParts", {10, 5, 100, 5});
    sub->pipeline = &pa;
    sub->detail.height = 5;
    sub->detail.addField("txtPart", {0, 0, 30, 5}, "PART");
    report::Report *sub2 = sub->addSubReport(sub->detail, "subPieces", {10, 5, 100, 5});
    sub2->pipeline = &pc;
    sub2->detail.height = 5;
    sub2->detail.addField("txtPiece", {0, 0, 30, 5}, "PIECE");
    sub2->summary.height = 5;
    sub2->summary.addLabel("lblEnd", {0, 0, 30, 5}, "end");
    const report::Document doc = report::generate(r);
    QStringList order;
    for (const TextEntry &e : report::textEntries(doc)) order << e.text;
    // After p12 comes "end" at once: the sub-report's summary prints even when it has no rows.
    EXPECT_EQ(order, (QStringList{"first", "p11", "x1", "x2", "end", "p12", "end", "second", "p21", "y1", "end"}));
    // The left margin plus 10 mm for each of the two levels of nesting.
    EXPECT_NEAR(entries(doc, "txtPiece")[0].rect.left(), 6.35 + 10 + 10, 0.001);

    // Three columns down the page, then a page limit of one page.
    for (int i = 3; i <= 40; ++i) conn->execute("INSERT INTO Items (ID, GRP, NAME) VALUES (:I, 'A', :N)", {{"I", i}, {"N", QString("n%1").arg(i)}});
    // Reopening runs the query again, which brings in the 38 rows just inserted.
    q->close();
    q->open();
    report::Report c;
    c.pipeline = &pi;
    c.page.height = 60; // 47.3 mm body: 9 rows of 5 mm per column
    c.columns = 3;
    c.detail.height = 5;
    c.detail.addField("txtItem", {0, 0, 30, 5}, "NAME");
    const report::Document cols = report::generate(c);
    const auto items = entries(cols, "txtItem");
    ASSERT_EQ(items.size(), 40u);
    EXPECT_EQ(cols.pages.size(), 2u);
    EXPECT_NEAR(items[0].rect.left(), 6.35, 0.001);
    // Nine rows fill a column, so index 9 is the first entry of the second column, a third of the
    // printable width to the right and level with the first.
    EXPECT_NEAR(items[9].rect.left(), 6.35 + c.page.printableWidth() / 3, 0.001);
    EXPECT_NEAR(items[9].rect.top(), items[0].rect.top(), 0.001);
    c.pageLimit = 1;
    const report::Document limited = report::generate(c);
    EXPECT_EQ(limited.pages.size(), 1u);
    EXPECT_TRUE(limited.truncated);
    // Three columns of nine rows; the other 13 items are left out, and truncated says so.
    EXPECT_EQ(entries(limited, "txtItem").size(), 27u);

    // Record numbers count from 0, so 4 is the fifth row, whose name is n5.
    q->setRecNo(4);
    pi.range = report::Pipeline::Range::CurrentRecord;
    EXPECT_EQ(texts(report::generate(c), "txtItem"), QStringList{"n5"});
}

// Images keep their aspect inside their box; bar codes carry bars and their text; the devices
// write PDF (its text read back), page images and a spreadsheet.
TEST_P(EngineTest, ImagesBarcodesAndDevices) {
    // Twice as wide as high, so in the 40 mm square box it becomes 40 x 20 mm, centred with 10 mm
    // free above and below.
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    wide.save(&buf, "PNG");
    conn->execute("INSERT INTO Items (ID, GRP, NAME, PIC, AMOUNT) VALUES (1, 'A', 'BK0001234', :P, 12.5)", {{"P", png}});
    q->setSql("SELECT * FROM Items");
    q->open();
    report::Pipeline pp("Items", q.get());
    report::Report r;
    r.title = "Devices";
    r.pipeline = &pp;
    r.detail.height = 40;
    auto *img = r.detail.add(ElementKind::Image, "imgPic", {0, 0, 40, 40});
    img->field = "PIC";
    auto *bc = r.detail.add(ElementKind::Barcode, "bcBookNo", {50, 0, 60, 15});
    bc->field = "NAME";
    r.detail.addField("txtName", {120, 0, 40, 5}, "NAME");
    auto *amt = r.detail.addField("txtAmount", {120, 6, 40, 5}, "AMOUNT");
    amt->displayFormat = "currency";
    const report::Document doc = report::generate(r);
    const auto pic = entries(doc, "imgPic");
    ASSERT_EQ(pic.size(), 1u);
    EXPECT_NEAR(pic[0].rect.width(), 40, 0.01);
    EXPECT_NEAR(pic[0].rect.height(), 20, 0.01);
    EXPECT_NEAR(pic[0].rect.top(), 6.35 + 10, 0.01);
    EXPECT_EQ(texts(doc, "bcBookNo"), QStringList{"BK0001234"});
    EXPECT_EQ(texts(doc, "txtAmount"), QStringList{"$12.50"});
    const auto bars = report::code128Bars("BK0001234");
    ASSERT_TRUE(bars);
    EXPECT_GT(bars->size(), 10u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("r.pdf");
    ASSERT_TRUE(report::writePdf(doc, pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    f.close();
    // pdftotext is a separate program; where it is not installed, the reading back is skipped and
    // the other checks still run.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess p;
        p.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains("BK0001234")) << text.toStdString();
        EXPECT_TRUE(text.contains("$12.50")) << text.toStdString();
    }
    const QImage page = report::pageImage(doc.pages[0], 96);
    // At 96 dots per inch a millimetre is 96 / 25.4 pixels, which makes the 215.9 mm page 816
    // pixels wide.
    EXPECT_EQ(page.width(), qRound(215.9 * 96 / 25.4));
    // The image's red box lies within its fitted rectangle, white outside it.
    EXPECT_EQ(page.pixelColor(qRound((6.35 + 20) * 96 / 25.4), qRound((6.35 + 20) * 96 / 25.4)), QColor(Qt::red));
    // 5 mm into the box is above the picture's top edge at 10 mm, while the red point before it,
    // 20 mm in both ways, is the picture's middle.
    EXPECT_EQ(page.pixelColor(qRound((6.35 + 20) * 96 / 25.4), qRound((6.35 + 5) * 96 / 25.4)), QColor(Qt::white));
    const QString xlsx = dir.filePath("r.xlsx");
    ASSERT_TRUE(report::writeSpreadsheet(doc, xlsx));
    QFile x(xlsx);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    // An xlsx file is a zip archive, and those begin with the letters PK.
    EXPECT_TRUE(x.read(2) == "PK");
}

// A layout naming a field its data does not have (a site's table or view without the column):
// generation stops with an error that names the report, the data and the field, wherever the
// field is read.
TEST_P(EngineTest, AFieldTheDataDoesNotHaveStopsWithAClearError) {
    items();
    conn->execute("INSERT INTO Parts (ID, ITEMID, PART) VALUES (1, 1, 'p11')");
    DataSet parts(conn.get());
    parts.setSql("SELECT * FROM Parts ORDER BY ID");
    parts.open();
    const struct {
        // data is the pipeline the error has to name; for a link that is the side lacking the
        // field, whichever pipeline the report itself runs on.
        const char *what, *data;
        std::function<void(report::Report &, report::Pipeline &items, report::Pipeline &parts)> layout;
    } cases[] = {
        {"a field", "Items",
         [](report::Report &r, auto &, auto &) {
             r.detail.addField("txtCell", {0, 0, 20, 5}, "CELLNO");
         }},
        {"a memo", "Items",
         [](report::Report &r, auto &, auto &) {
             r.detail.add(ElementKind::Memo, "memCell", {0, 0, 20, 5})->field = "CELLNO";
         }},
        {"a group's field", "Items",
         [](report::Report &r, auto &items, auto &) { r.addGroup("Cell", &items, "CELLNO"); }},
        {"a field of another pipeline", "Parts",
         [](report::Report &r, auto &, auto &parts) {
             r.detail.addField("txtCell", {0, 0, 20, 5}, "CELLNO", &parts);
         }},
        {"a detail's link field", "Parts",
         [](report::Report &r, auto &items, auto &parts) {
             parts.setMaster(&items, "ID", "CELLNO");
             r.addSubReport(r.detail, "subParts", {0, 5, 100, 5})->pipeline = &parts;
         }},
        {"its master's link field", "Items",
         [](report::Report &r, auto &items, auto &parts) {
             // ITEMID exists in Parts, so here the missing half of the link is on the master's
             // side and the error names Items.
             parts.setMaster(&items, "CELLNO", "ITEMID");
             r.addSubReport(r.detail, "subParts", {0, 5, 100, 5})->pipeline = &parts;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because setMaster changes a pipeline and a broken link would
        // carry over into the next case.
        report::Pipeline pi("Items", q.get()), pa("Parts", &parts);
        report::Report r;
        r.title = "Item Roster";
        r.pipeline = &pi;
        r.detail.height = 5;
        c.layout(r, pi, pa);
        try {
            report::generate(r);
            // Reached when generate returns normally, meaning that the unknown field went
            // unnoticed.
            ADD_FAILURE() << "printed";
        } catch (const report::UnknownFieldError &e) {
            EXPECT_EQ(e.message(),
                      QString("The report \"Item Roster\" cannot be printed. The report data \"%1\" has "
                              "no field \"CELLNO\".")
                          .arg(c.data));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, EngineTest, ::testing::ValuesIn(tvxtest::backends()), tvxtest::backendName);

// Units are ten-thousandths, so 1234.5 is 12345000. Further decimals are rounded: 0.10005 is
// 1000.5 units and becomes 1001. The currency text rounds to cents, as -5.125 gives -$5.13, and a
// null value reads as zero.
TEST(Money, ReadsAddsAndFormatsExactly) {
    struct Case {
        QVariant in;
        qint64 units;
        QString text;
    };
    const Case cases[] = {{QVariant("1234.5000"), 12345000, "$1,234.50"},
                          {QVariant("0.10005"), 1001, "$0.10"},
                          {QVariant(0.1 + 0.2), 3000, "$0.30"},
                          {QVariant("-5.125"), -51250, "-$5.13"},
                          {QVariant(), 0, "$0.00"},
                          {QVariant(qint64(7)), 70000, "$7.00"},
                          {QVariant("1234567890.1234"), 12345678901234, "$1,234,567,890.12"}};
    for (const Case &c : cases) {
        const Money m = Money::fromVariant(c.in);
        EXPECT_EQ(m.units(), c.units) << c.in.toString().toStdString();
        EXPECT_EQ(m.toCurrencyText(), c.text) << c.in.toString().toStdString();
    }
    Money sum;
    // In doubles, ten times 0.1 ends just below 1; as 1000 units each they add up to exactly
    // 10000.
    for (int i = 0; i < 10; ++i) sum += Money::fromVariant(0.1);
    EXPECT_EQ(sum, Money::fromUnits(10000));
}

TEST(Rtf, ReadsTheCommonControlWords) {
    struct Case {
        const char *rtf, *plain;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Hello \b bold\b0  world\par second line})",
         "Hello bold world\nsecond line"},
        {R"({\rtf1 caf\'e9 \u8364? euro\tab x\line y})", "caf\u00e9 \u20ac euro\tx\ny"},
        {R"({\rtf1{\*\generator Writer;}keep \{braces\}})", "keep {braces}"},
        {"plain text, not rtf", "plain text, not rtf"}};
    for (const Case &c : cases) EXPECT_EQ(report::rtfToPlainText(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.plain)) << c.rtf;
    QFont base("Arial", 9);
    auto doc = report::rtfToDocument(R"({\rtf1 a \b b\b0  \i c\i0\par\qc d})", base);
    QTextCursor cur(doc.get());
    // toPlainText puts a newline between blocks, so \par shows as the break before d, while \qc
    // sets the alignment and leaves no text.
    EXPECT_EQ(doc->toPlainText(), "a b c\nd");
    EXPECT_EQ(doc->blockCount(), 2);
}

// The engine keeps no settings: previewing, zooming and paging write no file anywhere under the
// user's folders.
TEST(ReportSettings, PreviewLeavesNothingBehind) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Environment variables belong to the whole process, so they are redirected before the first
    // window is made and put back at the end.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    report::Document doc;
    doc.title = "t";
    for (int i = 0; i < 3; ++i) {
        report::Page p;
        p.size = {215.9, 279.4};
        // Page numbers run from 1 to 3, while the viewer's page indexes run from 0 to 2.
        p.number = i + 1;
        doc.pages.push_back(p);
    }
    {
        report::PreviewWindow w(doc, {});
        w.show();
        w.viewer()->setZoomPercent(150);
        w.viewer()->setPageIndex(2);
        EXPECT_EQ(w.viewer()->pageIndex(), 2);
        w.viewer()->setPageIndex(7);
        // Index 7 lies past the last page, so the view is still on index 2.
        EXPECT_EQ(w.viewer()->pageIndex(), 2);
        w.close();
    }
    {
        report::PreviewWindow again(doc, {});
        // The first window was left at 150 percent on its last page; a new one starts with the
        // whole first page, so nothing was carried over.
        EXPECT_EQ(again.viewer()->zoomMode(), report::ZoomMode::WholePage);
        EXPECT_EQ(again.viewer()->pageIndex(), 0);
    }
    // Hidden is needed for the search to enter .config and to see dot files.
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList written;
    while (it.hasNext()) written << it.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(", ").toStdString();
    qputenv("HOME", oldHome);
    // An empty old value is taken as not set, so the variable is removed and not left behind as an
    // empty string.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
