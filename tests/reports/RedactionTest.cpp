/*
 * Checks the redaction of report pages from the mouse drag to the output. Rectangles drawn on a
 * page image are kept per page; they are either burnt into page images for printing or put into
 * the report layout, from which a new document is generated without the covered text. Pages must
 * be loaded before one can draw, and the layout must be generated again after the rectangles are
 * added or removed. The last test drives the same redactor through the previewer's actions.
 * Rectangles are in pixels at 96 per inch, layouts in millimetres.
 */
#include "QtPrint.h"
#include "ZipEntry.h"
#include "harness/ScriptedResponder.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "reports/KvxRedactionLib.h"
#include "reports/faReportPreviewer.h"
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Pages with a black bar across their middle.
report::Document pages(int n) {
    // Each page is Letter size in millimetres and holds a single line of text near its top left
    // corner, which leaves the area below it blank for the pixel counts.
    report::Document doc;
    doc.title = "Redaction";
    for (int i = 0; i < n; ++i) {
        report::Page p;
        p.size = {215.9, 279.4};
        p.number = i + 1;
        report::DrawItem t;
        t.kind = report::DrawItem::Kind::Text;
        t.rect = {20, 20, 100, 8};
        t.text = QString("Page %1 secret").arg(i + 1);
        t.font = QFont("Arial", 12);
        p.items.push_back(t);
        doc.pages.push_back(p);
    }
    return doc;
}

// Sends all three events to the same widget, in that widget's coordinates. With equal points it
// amounts to a click.
void drag(QWidget *w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST(Redaction, RectanglesBelongToTheirPageAndAreBurntIn) {
    // The redactor gets a pointer to the document, so doc is declared first and outlives it; the
    // same holds for area.
    const report::Document doc = pages(3);
    QWidget area;
    TKvxRedactor r(&doc, &area);
    int changes = 0;
    r.OnPageChange = [&] { ++changes; };
    r.LoadPages();
    ASSERT_EQ(r.PageCount(), 3);
    // 215.9 mm / 25.4 * 96 = 816 and 279.4 mm / 25.4 * 96 = 1056.
    EXPECT_EQ(area.size(), QSize(816, 1056)); // Letter at 96 pixels per inch
    auto *img = area.findChild<QLabel *>("imgPreview");
    ASSERT_TRUE(img);
    // A click, or a purely horizontal drag, makes nothing.
    drag(img, {100, 100}, {100, 100});
    drag(img, {100, 100}, {300, 100});
    EXPECT_TRUE(r.Rectangles(0).empty());
    r.NextPage();
    EXPECT_EQ(r.CurrentViewPage(), 1);
    // Drawn from the bottom right to the top left; the stored rectangle is normalized to a
    // positive width and height.
    drag(img, {300, 200}, {100, 50});
    ASSERT_EQ(r.Rectangles(1).size(), 1u);
    EXPECT_EQ(r.Rectangles(1)[0], QRect(100, 50, 200, 150));
    // Past the edge: the rectangle ends at the edge.
    drag(img, {700, 1000}, {2000, 3000});
    // 816 - 700 = 116 wide and 1056 - 1000 = 56 high.
    EXPECT_EQ(r.Rectangles(1)[1], QRect(700, 1000, 116, 56));
    // Page 1 shows none of page 2's rectangles; only page 2 prints them.
    r.FirstPage();
    for (auto *s : area.findChildren<TKvxRedactionShape *>()) EXPECT_FALSE(s->isVisible());
    // Pages are counted from 0 here, so index 1 is the page with the rectangles. It is rendered
    // while the first page is in view.
    const QImage p2 = r.RedactedPage(1), p1 = r.RedactedPage(0);
    // Counts the pixels darker than middle grey. QRect's right and bottom are the last pixels
    // inside, hence <= in both loops.
    auto dark = [](const QImage &img, QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    // Lies inside the first rectangle, x 100 to 300 and y 50 to 200, but below the text, whose box
    // ends at 28 mm, about 106 px.
    const QRect hidden(120, 120, 150, 20); // blank on the page itself
    EXPECT_EQ(dark(p1, hidden), 0);
    // The hatching leaves gaps, so a tenth of the 3000 pixels is enough.
    EXPECT_GT(dark(p2, hidden), 150 * 20 / 10); // hatched
    // A click on a rectangle removes it.
    r.SetCurrentViewPage(1);
    auto shapes = area.findChildren<TKvxRedactionShape *>();
    ASSERT_EQ(shapes.size(), 2);
    QTest::mouseClick(shapes[0], Qt::LeftButton);
    // The shape is deleted later, through a posted event. No event loop runs in the test, so the
    // event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(r.Rectangles(1).size(), 1u);
    // Loading, NextPage, FirstPage and SetCurrentViewPage each brought a page into view.
    EXPECT_GE(changes, 4);
    // Loading again discards every rectangle.
    r.LoadPages();
    EXPECT_TRUE(r.Rectangles(1).empty());
}

// The rectangles go into the layout: what is generated from it carries them on their page, and
// no device carries the text they cover.
TEST(Redaction, TheLayoutCarriesTheRectanglesOnTheirPageOnly) {
    report::Report rpt;
    rpt.title = "Redaction";
    // Two bands of 150 mm need 300 mm and the page has 279.4, so the detail moves to page 2.
    rpt.titleBand.height = 150;
    rpt.titleBand.addLabel("lblSecret1", {20, 20, 100, 8}, "Page one secret");
    rpt.detail.height = 150; // does not fit below the title: page 2
    rpt.detail.addLabel("lblSecret2", {20, 20, 100, 8}, "Page two secret");
    rpt.detail.addLabel("lblPublic2", {20, 60, 100, 8}, "Page two public");
    // Runs at 24 mm, through the box of the secret text (20 to 28 mm), so the rectangle covers the
    // rule as well.
    rpt.detail.add(report::ElementKind::Line, "linRule", {0, 24, 150, 0.5});
    const report::Document doc = report::generate(rpt);
    ASSERT_EQ(doc.pages.size(), 2u);
    QWidget area;
    TKvxRedactor r(&doc, &area);
    r.LoadPages();
    auto *img = area.findChild<QLabel *>("imgPreview");
    ASSERT_TRUE(img);
    r.NextPage();
    drag(img, {90, 90}, {300, 140}); // over "Page two secret" (26.35 mm from the corner: 100 px)
    drag(img, {5, 5}, {40, 30});     // mostly over the margins (24 px at 96 per inch)
    ASSERT_EQ(r.Rectangles(1).size(), 2u);

    r.AddRedactionToReport(rpt);
    r.AddRedactionToReport(rpt); // again: still one band per page
    // Page 1 gets a band too, although nothing was drawn on it.
    EXPECT_EQ(rpt.pageStyleBands().size(), 2u);
    const report::Document redacted = report::generate(rpt);
    ASSERT_EQ(redacted.pages.size(), 2u);
    std::vector<report::TextEntry> shapes;
    QStringList texts;
    for (const report::TextEntry &e : report::textEntries(redacted)) {
        if (e.element == "shpRedaction") shapes.push_back(e);
        // Page and element together, such as "2:lblPublic2", since the checks below depend on the
        // page.
        texts << QString("%1:%2").arg(e.page).arg(e.element);
    }
    ASSERT_EQ(shapes.size(), 2u);
    // One pixel at 96 per inch is 25.4 / 96, about 0.265 mm.
    const double mm = 25.4 / 96;
    for (const report::TextEntry &e : shapes) {
        EXPECT_EQ(e.page, 2);
        EXPECT_EQ(e.band, "Redaction:2");
    }
    // At the drawn place; the second cut at the margins to what lies inside them.
    EXPECT_NEAR(shapes[0].rect.left(), 90 * mm, 0.01);
    EXPECT_NEAR(shapes[0].rect.top(), 90 * mm, 0.01);
    EXPECT_NEAR(shapes[0].rect.width(), 210 * mm, 0.01);
    EXPECT_NEAR(shapes[0].rect.height(), 50 * mm, 0.01);
    // Drawn from x 5 to 40 and y 5 to 30. The margin takes the first 24 pixels, which leaves 24 to
    // 40 and 24 to 30, or 16 by 6.
    EXPECT_NEAR(shapes[1].rect.left(), 24 * mm, 0.01);
    EXPECT_NEAR(shapes[1].rect.top(), 24 * mm, 0.01);
    EXPECT_NEAR(shapes[1].rect.width(), 16 * mm, 0.01);
    EXPECT_NEAR(shapes[1].rect.height(), 6 * mm, 0.01);
    // The covered text is gone from the page; the rest, and the layout's rule under it, stay.
    EXPECT_TRUE(texts.contains("1:lblSecret1"));
    // The label's box is 100 mm wide and reaches past the rectangle's right edge at 300 px; the
    // text is dropped as a whole, not cut.
    EXPECT_FALSE(texts.contains("2:lblSecret2"));
    EXPECT_TRUE(texts.contains("2:lblPublic2"));
    EXPECT_TRUE(texts.contains("2:linRule"));
    // Drawn opaque: the page image is dark where the secret was.
    const QImage page2 = report::pageImage(redacted.pages[1], 96);
    int dark = 0;
    for (int y = 95; y < 135; ++y)
        for (int x = 95; x < 295; ++x)
            dark += qGray(page2.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200 * 40 / 10);
    QTemporaryDir dir;
    ASSERT_TRUE(report::writePdf(redacted, dir.filePath("r.pdf")));
    // Needs the external tool; where it is not installed this check is skipped.
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
        QProcess p;
        p.start("pdftotext", {dir.filePath("r.pdf"), "-"});
        p.waitForFinished(20000);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(text.contains("Page two public"));
        EXPECT_FALSE(text.contains("Page two secret"));
    }

    ASSERT_TRUE(report::writeSpreadsheet(redacted, dir.filePath("r.xlsx")));
    const QString cells =
        QString::fromUtf8(tvxtest::zipEntry(dir.filePath("r.xlsx"), "xl/sharedStrings.xml"));
    EXPECT_TRUE(cells.contains("Page two public"));
    EXPECT_FALSE(cells.contains("Page two secret"));

    // The labels were never taken out of the layout, so the next generation brings the covered
    // text back.
    r.RemoveRedactionFromReport(rpt);
    EXPECT_TRUE(rpt.pageStyleBands().empty());
    const report::Document again = report::generate(rpt);
    bool secretBack = false, anyShape = false;
    for (const report::TextEntry &e : report::textEntries(again)) {
        secretBack = secretBack || e.element == "lblSecret2";
        anyShape = anyShape || e.element == "shpRedaction";
    }
    EXPECT_TRUE(secretBack);
    EXPECT_FALSE(anyShape);
}

TEST(Redaction, PrintsARangeOfRedactedPagesWithProgress) {
    const report::Document doc = pages(5);
    QWidget area;
    TKvxRedactor r(&doc, &area);
    r.LoadPages();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing to a PDF file lets the test run without a printer and count the pages afterwards.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("redacted.pdf"));
    r.SetPrinter(&printer);
    std::vector<std::pair<int, int>> progress;
    r.OnPrintProgress = [&](int pos, int max) {
        progress.emplace_back(pos, max);
        return true;
    };
    // Both ends are included: 1 to 3 makes three pages.
    ASSERT_TRUE(r.PrintRange(1, 3));
    EXPECT_EQ(r.PrintPageCount(), 3);
    // Progress runs to 100 for each page, so three pages end at 300 and the single page below at
    // 100.
    EXPECT_EQ(progress.front(), std::make_pair(0, 300));
    EXPECT_EQ(progress.back(), std::make_pair(300, 300));
    if (!QStandardPaths::findExecutable("pdfinfo").isEmpty()) {
        QProcess p;
        p.start("pdfinfo", {dir.filePath("redacted.pdf")});
        p.waitForFinished(20000);
        // The \b keeps a count such as 30 from passing as 3.
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\b")));
    }
    progress.clear();
    printer.setOutputFileName(dir.filePath("one.pdf"));
    ASSERT_TRUE(r.PrintCurrentPage());
    EXPECT_EQ(progress.front(), std::make_pair(0, 100));
    EXPECT_EQ(progress.back(), std::make_pair(100, 100));
}

TEST(ReportPreviewer, ZoomPagesRedactionModeAndPrinterPresence) {
    const report::Document doc = pages(4);
    QWidget host;
    auto *f = new TfraReportPreviewer(&host);
    host.resize(900, 700);
    EXPECT_FALSE(f->actRedact->isEnabled()); // no report yet
    f->SetReport(&doc);
    EXPECT_TRUE(f->actRedact->isEnabled());
    EXPECT_FALSE(f->CloseButtonVisible());
    host.show();
    f->FrameShow();
    EXPECT_TRUE(f->actWholePage->isChecked());
    // Text that is no number falls back to 100 percent and ends the whole-page mode.
    f->edtZoom->setText("abc");
    QTest::keyClick(f->edtZoom, Qt::Key_Return);
    EXPECT_EQ(f->ppViewer1()->zoomMode(), report::ZoomMode::Percent);
    EXPECT_EQ(f->ppViewer1()->calculatedZoom(), 100);
    EXPECT_FALSE(f->actWholePage->isChecked());
    f->edtPage->setText("99");
    QTest::keyClick(f->edtPage, Qt::Key_Return);
    // A page past the end becomes the last one.
    EXPECT_EQ(f->edtPage->text(), "4");
    // Redaction on page 3 shows page 3; the zoom controls rest meanwhile.
    f->edtPage->setText("3");
    QTest::keyClick(f->edtPage, Qt::Key_Return);
    f->actRedact->trigger();
    EXPECT_TRUE(f->RedactionEnabled());
    // The page box counts from 1 and the redactor from 0, so page 3 is index 2.
    EXPECT_EQ(f->Redactor->CurrentViewPage(), 2);
    EXPECT_FALSE(f->actPageWidth->isEnabled());
    EXPECT_EQ(f->edtZoom->text(), "100");
    // While redacting, the page actions move the redactor.
    f->actNextPage->trigger();
    EXPECT_EQ(f->Redactor->CurrentViewPage(), 3);
    f->actRedact->trigger();
    EXPECT_FALSE(f->RedactionEnabled());
    // Leaving the mode unloads the redactor's pages.
    EXPECT_EQ(f->Redactor->PageCount(), 0);
    EXPECT_TRUE(f->actPageWidth->isEnabled());

    // Replaces the check for installed printers; the empty function passed further down removes
    // the replacement, so other tests are not affected.
    SetPrinterPresenceForTests([] { return false; });
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "An installed printer was not detected.\n\rA printer must be installed to view or print reports.");
    f->actPrint->trigger();
    boxes.verify();
    SetPrinterPresenceForTests({});
    f->Reset();
    EXPECT_FALSE(f->actRedact->isEnabled());
}

} // namespace
