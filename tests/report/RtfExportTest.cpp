// The RTF export read back: a section per page in its paper size, texts in frames at their place
// with their look and escapes, everything drawn as PNG pictures that load again.
#include "platform/report/Document.h"
#include "platform/report/Rtf.h"
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

report::DrawItem text(const QString &t, const QRectF &rect, bool bold, Qt::Alignment align) {
    report::DrawItem i;
    i.kind = report::DrawItem::Kind::Text;
    i.element = QStringLiteral("txt");
    i.text = t;
    i.rect = rect;
    i.font = QFont(QStringLiteral("Arial"), 9);
    i.font.setBold(bold);
    i.flags = int(align);
    return i;
}

TEST(RtfExportTest, PagesFramesTextsAndPictures) {
    report::Document doc;
    doc.title = QStringLiteral("Face Sheet");
    report::Page letter;
    letter.size = QSizeF(215.9, 279.4);
    letter.items.push_back(text(QStringLiteral("{Brace} \\ caf\u00e9\nnext"), {25.4, 50.8, 50.8, 10}, true, Qt::AlignHCenter));
    report::DrawItem sig;
    sig.kind = report::DrawItem::Kind::Image;
    sig.rect = QRectF(0, 100, 60, 10);
    sig.image = QImage(422, 74, QImage::Format_RGB32);
    sig.image.fill(Qt::black);
    letter.items.push_back(sig);
    report::DrawItem empty = text(QString(), {0, 0, 10, 5}, false, Qt::AlignLeft);
    letter.items.push_back(empty);
    report::Page landscape;
    landscape.size = QSizeF(279.4, 215.9);
    report::DrawItem line;
    line.kind = report::DrawItem::Kind::Line;
    line.rect = QRectF(10, 20, 100, 0.3);
    line.penWidth = 0.3;
    landscape.items.push_back(line);
    landscape.items.push_back(text(QStringLiteral("Right"), {120, 20, 40, 5}, false, Qt::AlignRight));
    doc.pages = {letter, landscape};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("signed.rtf"));
    QString error;
    ASSERT_TRUE(report::writeRtf(doc, path, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("{\\title Face Sheet}")));
    // Groups balance once the escaped marks are left out.
    const QString bare = QString(rtf).remove(QStringLiteral("\\{")).remove(QStringLiteral("\\}"));
    EXPECT_EQ(bare.count(QLatin1Char('{')), bare.count(QLatin1Char('}')));
    // One section per page, each in its own size; the second turned.
    EXPECT_EQ(rtf.count(QStringLiteral("\\sectd")), 2);
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\pgwsxn12240\\pghsxn15840")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\pgwsxn15840\\pghsxn12240\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0\\lndscpsxn")));
    // The text at one inch across and two down, centred, bold, escaped.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\posx1440\\posy2880\\absw2880")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\qc\\f0\\fs18\\cf1\\b \\{Brace\\} \\\\ caf\\u233?\\line next\\par}")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\qr\\f0\\fs18\\cf1 Right\\par}")));
    EXPECT_EQ(rtf.count(QStringLiteral("\\par}")), 4) << "an empty text makes no frame";
    // The signature and the line as pictures that load again, the signature at its place and size.
    const QRegularExpression pict(QStringLiteral("\\\\pict\\\\pngblip\\\\picwgoal(\\d+)\\\\pichgoal(\\d+) ([0-9a-f]+)\\}"));
    QList<QRegularExpressionMatch> picts;
    for (auto it = pict.globalMatch(rtf); it.hasNext();)
        picts << it.next();
    ASSERT_EQ(picts.size(), 2);
    EXPECT_EQ(picts[0].captured(1), "3402");
    EXPECT_EQ(picts[0].captured(2), "567");
    const QImage back = QImage::fromData(QByteArray::fromHex(picts[0].captured(3).toLatin1()), "PNG");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.pixelColor(back.width() / 2, back.height() / 2), QColor(Qt::black));
    EXPECT_FALSE(QImage::fromData(QByteArray::fromHex(picts[1].captured(3).toLatin1()), "PNG").isNull());
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\posx0\\posy5669\\absw3402\\absh-567")));
    // Our own reader finds the texts again.
    const QString plain = report::rtfToPlainText(rtf);
    EXPECT_TRUE(plain.contains(QStringLiteral("{Brace} \\ caf\u00e9"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Right")));

    EXPECT_FALSE(report::writeRtf(doc, dir.filePath(QStringLiteral("no/such/folder/x.rtf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
