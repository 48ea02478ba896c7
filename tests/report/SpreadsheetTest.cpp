// The spreadsheet export read back: the workbook is a zip of XML parts; the sheet's cells name
// shared strings, which hold the texts.
#include "ZipEntry.h"
#include "platform/report/Devices.h"
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// Cell reference ("B2") to text, strings resolved through the shared-strings part.
std::map<QString, QString> cellTexts(const QString &xlsx) {
    QStringList shared;
    QXmlStreamReader s(tvxtest::zipEntry(xlsx, "xl/sharedStrings.xml"));
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == QLatin1String("si"))
            shared << QString();
        else if (s.isStartElement() && s.name() == QLatin1String("t") && !shared.isEmpty())
            shared.last() += s.readElementText();
    }
    std::map<QString, QString> cells;
    QXmlStreamReader x(tvxtest::zipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t")) { // inline string
            cells[ref] = x.readElementText();
        }
    }
    return cells;
}

report::DrawItem text(const QString &t, double left, double top,
                      report::DrawItem::Kind kind = report::DrawItem::Kind::Text) {
    report::DrawItem i;
    i.kind = kind;
    i.text = t;
    i.rect = QRectF(left, top, 30, 4);
    return i;
}

} // namespace

// Texts become rows by their top edges (within 1 mm) and columns by their left edges (within
// 1.5 mm); texts in one cell are joined; images and empty texts are left out; the second page
// continues below the first; markup characters come back as typed.
TEST(Spreadsheet, CellsHoldThePagesTextsByRowAndColumn) {
    report::Document doc;
    report::Page p1;
    p1.size = QSizeF(215.9, 279.4);
    p1.items = {text("Amount", 60, 5.5),  text("Name", 10, 5),
                text("SMITH", 10, 12),    text("ANN", 10.5, 12.2),
                text("$10.00", 60.8, 12), text("image 1x1", 100, 12, report::DrawItem::Kind::Image),
                text("", 100, 20)};
    report::Page p2 = p1;
    p2.items = {text("O'HARA & <SONS>", 10, 5), text("Page 2 of 2", 120, 260)};
    doc.pages = {p1, p2};
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("roster.xlsx");
    QString error;
    ASSERT_TRUE(report::writeSpreadsheet(doc, xlsx, &error)) << error.toStdString();
    const std::map<QString, QString> cells = cellTexts(xlsx);
    const std::map<QString, QString> expected{
        {"A1", "Name"},   {"B1", "Amount"},          {"A2", "SMITH ANN"},
        {"B2", "$10.00"}, {"A3", "O'HARA & <SONS>"}, {"C4", "Page 2 of 2"}};
    EXPECT_EQ(cells, expected);
}
