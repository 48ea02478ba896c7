// Qt's PDF writer sets zlib up at its default level; in this program that level is 3, and a level
// asked for by name is kept.
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

QByteArray deflated(const QByteArray &input, int level) {
    z_stream s{};
    EXPECT_EQ(deflateInit(&s, level), Z_OK);
    QByteArray out(int(deflateBound(&s, uLong(input.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    s.avail_in = uInt(input.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.truncate(int(s.total_out));
    deflateEnd(&s);
    return out;
}

TEST(PdfCompression, TheDefaultLevelIsThree) {
    // A page's drawing as the PDF writer hands it to zlib.
    QByteArray page;
    for (int i = 0; i < 400; ++i)
        page += QByteArray("BT /F1 9 Tf ") + QByteArray::number(36 + i % 7 * 80) + ' ' +
                QByteArray::number(700 - i % 60 * 11.5) + " Td <00" + QByteArray::number(i * 7919 % 1000) +
                "2a0031> Tj ET\n";
    const QByteArray three = deflated(page, 3);
    EXPECT_EQ(deflated(page, Z_DEFAULT_COMPRESSION), three);
    // Levels asked for by name are their own.
    EXPECT_NE(deflated(page, 6), three);
    EXPECT_NE(deflated(page, Z_BEST_SPEED), three);

    // And the writer's pages still come out whole.
    report::Document doc;
    for (int p = 0; p < 3; ++p) {
        report::Page pg;
        pg.size = QSizeF(215.9, 279.4);
        pg.number = p + 1;
        for (int i = 0; i < 40; ++i) {
            report::DrawItem item;
            item.text = QStringLiteral("LINE %1 OF PAGE %2").arg(i).arg(p + 1);
            item.rect = QRectF(10, 10 + i * 6, 80, 5);
            item.font = QFont(QStringLiteral("DejaVu Sans"), 9);
            pg.items.push_back(item);
        }
        doc.pages.push_back(std::move(pg));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("p.pdf");
    ASSERT_TRUE(report::writePdf(doc, pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/FlateDecode"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
}

} // namespace
