// The program's own PDF writer: its words stand where Qt's writer puts them (wrapped texts' lines
// among them), its text comes back out of the file, its fonts are embedded subsets, and what it
// does not draw goes to Qt's writer.
#include "platform/report/PdfFile.h"
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Writes sample report documents to a temporary folder and reads the PDFs back with poppler's
// command-line tools. A sample builder supplies the pages, and small helpers start a tool and turn
// its output into words with their boxes, or into the producer entry that tells which writer made
// a file. One test sets the direct writer's file beside Qt's, one examines the direct file alone,
// and one adds items the direct writer declines. Every test first skips itself when a tool is not
// installed.
struct Output {
    QString out, err;
    int code = -1;
};

// A tool that does not start, or runs past 30 seconds, leaves the code at -1 and both texts empty,
// so a caller that checks for exit code 0 fails.
Output runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    Output o;
    if (!p.waitForFinished(30000)) return o;
    o.out = QString::fromUtf8(p.readAllStandardOutput());
    o.err = QString::fromUtf8(p.readAllStandardError());
    o.code = p.exitCode();
    return o;
}

bool popplerMissing() {
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "pdftoppm"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return true;
    return false;
}

// Takes the box in millimetres of the page. The flags carry Qt's alignment and its wrapping bits
// together, and the item's kind stays at its default.
report::DrawItem text(const QString &s, const QRectF &mm, const QFont &font,
                      int flags = Qt::AlignLeft | Qt::AlignTop) {
    report::DrawItem item;
    item.text = s;
    item.rect = mm;
    item.font = font;
    item.flags = flags;
    return item;
}

// The Liberation families asked for here must be installed: Qt would quietly take another face,
// and the font names expected further down would not match.
QFont face(const char *family, double points, bool bold = false, bool italic = false) {
    QFont f{QString::fromLatin1(family)};
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A page of what list reports print, and a landscape page after it.
report::Document sample() {
    // Built anew on each call, so a test can add items to its own document without touching
    // another's.
    report::Document doc;
    doc.title = QStringLiteral("Inmate Roster");
    report::Page one;
    // Millimetres: 215.9 by 279.4 is 8.5 by 11 inches, or 612 by 792 points, the size pdfinfo is
    // later expected to give.
    one.size = QSizeF(215.9, 279.4);
    one.items.push_back(text("ADAMS, ANGELA KAREN", {10, 10, 60, 5}, face("Liberation Sans", 9, true)));
    one.items.push_back(text("AVATAR To Wallace", {10, 16, 120, 6}, face("Liberation Sans", 10),
                             Qt::AlignRight | Qt::AlignVCenter));
    one.items.push_back(text("Court Case No:", {10, 24, 120, 7}, face("Liberation Serif", 12, false, true),
                             Qt::AlignHCenter));
    one.items.push_back(text("CHRG0001 4511.19", {10, 32, 60, 5}, face("Liberation Mono", 8)));
    one.items.push_back(
        text(QStringLiteral("JOSÉ MUÑOZ-ÇELIK"), {100, 60, 110, 12}, face("Liberation Sans", 24)));
    // These words hold ff, fl and ffi, which a font may draw as one joined glyph; the text read
    // back must still have the separate letters.
    one.items.push_back(text("office fluffy waffle", {10, 44, 80, 5}, face("Liberation Serif", 10)));
    report::DrawItem coloured =
        text("$63,450.00", {150, 10, 40, 5}, face("Liberation Sans", 9, true), Qt::AlignRight);
    coloured.color = QColor(20, 40, 200);
    coloured.background = QColor(255, 240, 120);
    one.items.push_back(coloured);
    // Too long for its box: clipped there, its glyphs still in the file.
    one.items.push_back(text("WESTBROOK COUNTY SHERIFF", {150, 20, 18, 5}, face("Liberation Sans", 9)));
    // Wrapped, but one line is enough.
    one.items.push_back(text("OPERATING VEHICLE", {150, 30, 50, 10}, face("Liberation Sans", 8),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
    // Wrapped on several lines: placed as each alignment places them, beyond the box's foot
    // clipped, broken at blanks or anywhere.
    const int wrap = Qt::TextWordWrap;
    one.items.push_back(text("OPERATING VEHICLE UNDER THE INFLUENCE", {10, 100, 25, 20},
                             face("Liberation Sans", 9), Qt::AlignLeft | Qt::AlignTop | wrap));
    one.items.push_back(text("WESTBROOK COUNTY SHERIFF'S OFFICE", {50, 100, 30, 14},
                             face("Liberation Serif", 9), Qt::AlignRight | Qt::AlignTop | wrap));
    // Three lines of 9 points need at least 9.5 mm, so a box 7 mm high has no room for them, and
    // centring has to deal with the excess.
    one.items.push_back(text("HARLAN COUNTY SHERIFF'S OFFICE", {90, 100, 28, 7},
                             face("Liberation Sans", 9, true), Qt::AlignHCenter | Qt::AlignVCenter | wrap));
    one.items.push_back(text("STATE DEPT OF CORRECTIONS", {130, 100, 22, 14}, face("Liberation Sans", 8),
                             Qt::AlignLeft | Qt::AlignBottom | wrap));
    // Without a blank there is nowhere to break by words. A letter of this face at 8 points is
    // about 1.7 mm wide, so 20 mm hold eleven and the thirty letters take three lines.
    one.items.push_back(text("HCSO26TVN000137HCSO26MNI000111", {160, 100, 20, 12}, face("Liberation Mono", 8),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere));
    report::DrawItem line;
    line.kind = report::DrawItem::Kind::Line;
    line.rect = {10, 52, 190, 0.5};
    line.penWidth = 0.3;
    one.items.push_back(line);
    report::DrawItem box;
    box.kind = report::DrawItem::Kind::Shape;
    box.rect = {10, 56, 30, 10};
    box.penWidth = 0.2;
    box.brushStyle = Qt::SolidPattern;
    box.brushColor = QColor(230, 230, 230);
    one.items.push_back(box);
    report::DrawItem check;
    check.kind = report::DrawItem::Kind::CheckBox;
    check.rect = {45, 56, 4, 4};
    check.checked = true;
    one.items.push_back(check);
    report::DrawItem code;
    code.kind = report::DrawItem::Kind::Barcode;
    code.rect = {60, 56, 40, 14};
    code.text = "WCSO26TVN012191";
    code.font = face("Liberation Mono", 7);
    // Three bars made by hand, not a coding of the text; what the tests read back from this item
    // is its caption.
    code.bars = std::make_shared<std::vector<QRectF>>(
        std::vector<QRectF>{{0, 0, 0.05, 1}, {0.1, 0, 0.02, 1}, {0.5, 0, 0.1, 1}});
    one.items.push_back(code);
    doc.pages.push_back(std::move(one));

    report::Page two;
    two.size = QSizeF(279.4, 215.9);
    two.number = 2;
    two.items.push_back(text("Page 2 of 2", {10, 190, 259, 10}, face("Liberation Sans", 8),
                             Qt::AlignRight | Qt::AlignBottom));
    doc.pages.push_back(std::move(two));
    return doc;
}

// Pages count from 1. Coordinates are points as pdftotext gives them, measured from the page's top
// left corner with y growing downwards.
struct Word {
    int page;
    double x0, y0, x1, y1;
    QString text;
};

// Page marks and words are matched by one pattern in file order, so the count of marks passed so
// far is the word's page. A failed run gives an empty list.
std::vector<Word> words(const QString &pdf) {
    const Output o = runTool("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    int page = 0;
    // The raw string needs its own delimiter because the pattern contains a closing bracket
    // followed by a quote, which would end a plain one.
    static const QRegularExpression re(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = re.globalMatch(o.out); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        out.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                       m.captured(4).toDouble(), m.captured(5)});
    }
    return out;
}

// The dot stops at the line's end, so only this entry is taken; without it the result is empty.
QString producer(const QString &pdf) {
    const Output o = runTool("pdfinfo", {pdf});
    const auto m = QRegularExpression("Producer:\\s*(.*)").match(o.out);
    return m.captured(1).trimmed();
}

TEST(DirectPdf, PutsEveryWordWhereQtsWriterPutsIt) {
    if (popplerMissing()) GTEST_SKIP() << "poppler-utils is not installed";
    const report::Document doc = sample();
    // Were this false, both files would come from Qt's writer and the comparison would prove
    // nothing.
    ASSERT_TRUE(report::directPdfDraws(doc));
    // The same document with a picture in a corner goes to Qt's writer.
    report::Document withPicture = sample();
    report::DrawItem picture;
    picture.kind = report::DrawItem::Kind::Image;
    // One white millimetre near the page's corner: it changes the writer but adds no word and no
    // dark pixel, so the two files stay comparable.
    picture.rect = {200, 270, 1, 1};
    picture.image = QImage(2, 2, QImage::Format_RGB32);
    picture.image.fill(Qt::white);
    withPicture.pages[0].items.push_back(picture);
    ASSERT_FALSE(report::directPdfDraws(withPicture));

    QTemporaryDir dir;
    const QString own = dir.filePath("own.pdf"), qt = dir.filePath("qt.pdf");
    ASSERT_TRUE(report::writePdf(doc, own));
    ASSERT_TRUE(report::writePdf(withPicture, qt));
    EXPECT_EQ(producer(own), "Tarvex");
    EXPECT_NE(producer(qt), "Tarvex");

    const std::vector<Word> mine = words(own), theirs = words(qt);
    // Both lists are read with one index below, so their lengths must agree first; the minimum
    // after it keeps two empty lists from passing.
    ASSERT_EQ(mine.size(), theirs.size());
    ASSERT_GE(mine.size(), 20u);
    for (size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(theirs[i].text.toStdString());
        EXPECT_EQ(mine[i].page, theirs[i].page);
        EXPECT_EQ(mine[i].text, theirs[i].text);
        // Points; a glyph's hinted advance and its outline's differ by far less.
        EXPECT_NEAR(mine[i].x0, theirs[i].x0, 0.1);
        EXPECT_NEAR(mine[i].x1, theirs[i].x1, 0.1);
        EXPECT_NEAR(mine[i].y0, theirs[i].y0, 0.1);
        EXPECT_NEAR(mine[i].y1, theirs[i].y1, 0.1);
    }

    // And each word draws as much ink as Qt's: no glyph lost (an accented letter is built of two
    // others), none in another face or size.
    const auto ink = [&](const QString &pdf) {
        // EXPECT rather than ASSERT, because a lambda that returns an image cannot use ASSERT's
        // bare return. The tool adds the page number and extension to the prefix it is given,
        // hence the name loaded next.
        EXPECT_EQ(runTool("pdftoppm", {"-r", "150", "-gray", "-f", "1", "-l", "1", pdf, pdf + "-page"}).code,
                  0);
        return QImage(pdf + "-page-1.pgm");
    };
    const QImage mineDrawn = ink(own), theirsDrawn = ink(qt);
    ASSERT_FALSE(mineDrawn.isNull());
    ASSERT_EQ(mineDrawn.size(), theirsDrawn.size());
    for (const Word &w : theirs) {
        // Only the first page was rendered to pixels.
        if (w.page != 1) continue;
        // Points to pixels at 150 dpi, rounded outwards so that edge pixels count: x from 100 to
        // 130 points is 208.3 to 270.8, giving columns 208 to 270. Qt's box serves both images, so
        // a glyph that strayed from it is missed in the count.
        const QRect box =
            QRectF(QPointF(w.x0, w.y0) * 150 / 72, QPointF(w.x1, w.y1) * 150 / 72).toAlignedRect();
        int a = 0, b = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                a += qGray(mineDrawn.pixel(x, y)) < 128;
                b += qGray(theirsDrawn.pixel(x, y)) < 128;
            }
        // The allowance is 10 pixels or 1.5 percent, whichever is more: 400 dark pixels allow 10,
        // 2000 allow 30. Short words would otherwise fail on a few edge pixels.
        EXPECT_NEAR(a, b, std::max(10.0, 0.015 * b)) << w.text.toStdString();
    }

    const Output info = runTool("pdfinfo", {"-f", "1", "-l", "2", own});
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +1 size: +612 x 792 pts")))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Page +2 size: +792 x 612 pts")))
        << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(QRegularExpression("Title: +Inmate Roster"))) << info.out.toStdString();
}

TEST(DirectPdf, GivesItsTextBackAndEmbedsSubsetsAViewerReads) {
    if (popplerMissing()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("own.pdf");
    // The result has three states: true for a file written, false for a failed write, and empty
    // for a document the direct writer declines.
    ASSERT_EQ(report::writeDirectPdf(sample(), pdf, 600, nullptr), std::optional<bool>(true));

    const QString plain = runTool("pdftotext", {pdf, "-"}).out;
    for (const char *expected :
         {"ADAMS, ANGELA KAREN", "AVATAR To Wallace", "CHRG0001 4511.19", "JOSÉ MUÑOZ-ÇELIK",
          "office fluffy waffle", "$63,450.00", "WCSO26TVN012191", "Page 2 of 2"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(expected))) << expected << "\n" << plain.toStdString();

    // Every face embedded, as a subset, with its table back to text.
    const Output fonts = runTool("pdffonts", {pdf});
    QStringList faces;
    // The first two rows are pdffonts' column titles and the dashes under them.
    for (const QString &row : fonts.out.split('\n').mid(2, -1)) {
        if (row.trimmed().isEmpty()) continue;
        // A subset's name has a tag and a plus sign before the face. A name without the plus gives
        // an empty string here and fails the comparison below.
        faces << row.section(' ', 0, 0).section('+', 1);
        EXPECT_TRUE(row.contains(QRegularExpression("CID TrueType +Identity-H +yes +yes +yes")))
            << row.toStdString();
    }
    // Sorted because the order of fonts in the file does not matter; a face embedded twice would
    // still show as an extra entry.
    faces.sort();
    EXPECT_EQ(faces, QStringList({"LiberationMono", "LiberationSans", "LiberationSans-Bold",
                                  "LiberationSerif", "LiberationSerif-Italic"}));
    // A subset: the five faces whole are well over a megabyte.
    EXPECT_LT(QFileInfo(pdf).size(), 120 * 1024);

    // A viewer draws every page without complaint.
    const Output drawn = runTool("pdftoppm", {"-r", "50", "-png", pdf, dir.filePath("page")});
    EXPECT_EQ(drawn.code, 0);
    EXPECT_TRUE(drawn.err.isEmpty()) << drawn.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("page-1.png")) && QFile::exists(dir.filePath("page-2.png")));

    QString error;
    // The folder does not exist, so this must be false with a message, not empty, which would mean
    // the document was declined.
    EXPECT_EQ(report::writeDirectPdf(sample(), dir.filePath("missing/own.pdf"), 600, &error),
              std::optional<bool>(false));
    EXPECT_TRUE(error.startsWith("Cannot write")) << error.toStdString();
}

TEST(DirectPdf, LeavesWhatItDoesNotDrawToQtsWriter) {
    if (popplerMissing()) GTEST_SKIP() << "poppler-utils is not installed";
    // Each case pairs a name, used for the trace and the file, with a function that adds a single
    // item to an otherwise drawable page.
    const std::vector<std::pair<const char *, std::function<void(report::Page &)>>> cases = {
        {"rich text",
         [](report::Page &p) {
             report::DrawItem rich;
             rich.kind = report::DrawItem::Kind::RichText;
             rich.rect = {10, 100, 80, 20};
             rich.rich = std::make_shared<QTextDocument>();
             rich.rich->setHtml("<b>bold</b>");
             p.items.push_back(rich);
         }},
        {"ellipse",
         [](report::Page &p) {
             report::DrawItem e;
             e.kind = report::DrawItem::Kind::Shape;
             e.shape = int(report::ShapeKind::Ellipse);
             e.rect = {10, 100, 20, 10};
             e.penWidth = 0.2;
             p.items.push_back(e);
         }},
        {"half-transparent text",
         [](report::Page &p) {
             p.items.push_back(text("SEE THROUGH", {10, 100, 80, 5}, face("Liberation Sans", 9)));
             p.items.back().color = QColor(0, 0, 0, 128);
         }},
        {"underlined text",
         [](report::Page &p) {
             QFont f = face("Liberation Sans", 9);
             f.setUnderline(true);
             p.items.push_back(text("UNDERLINED", {10, 100, 80, 5}, f));
         }},
        {"right-to-left text",
         [](report::Page &p) {
             p.items.push_back(text(QStringLiteral("\u05e9\u05dc\u05d5\u05dd"), {10, 100, 80, 5},
                                    face("Liberation Sans", 9)));
         }},
    };
    QTemporaryDir dir;
    for (const auto &[name, add] : cases) {
        SCOPED_TRACE(name);
        report::Document doc = sample();
        add(doc.pages[0]);
        // A file name for each case, such as right-to-left-text.pdf, so the check that no file
        // exists cannot meet an earlier case's output.
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(name)).replace(' ', '-'));
        // Declining must leave nothing on disk. This is checked before writePdf, which then writes
        // to the same path.
        EXPECT_EQ(report::writeDirectPdf(doc, pdf, 600, nullptr), std::nullopt);
        EXPECT_FALSE(QFile::exists(pdf));
        ASSERT_TRUE(report::writePdf(doc, pdf));
        EXPECT_NE(producer(pdf), "Tarvex");
        // The rest of the page must survive the change of writer, not just the added item.
        EXPECT_TRUE(runTool("pdftotext", {pdf, "-"}).out.contains("ADAMS, ANGELA KAREN"));
    }
}

} // namespace
