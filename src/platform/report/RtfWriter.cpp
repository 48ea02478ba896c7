// RTF output of a generated report: every page a section of its own paper size, every item placed
// where the report put it, in a frame fixed to the page. Texts stay text (with their face, size,
// weight, colour and alignment); pictures, bar codes, shapes and lines go in as pictures drawn by
// the page painter, so they look as they do in the preview.
#include "platform/report/Devices.h"
#include "platform/report/Document.h"
#include "platform/report/Rtf.h"
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cmath>

namespace report {

namespace {

int twips(double mm) {
    return int(std::lround(mm * 1440.0 / 25.4));
}

// Text as RTF: the three marks escaped, line breaks as \line, anything beyond ASCII as \u with a
// '?' for readers that do not know it.
QString escapeText(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\line ");
        } else if (c == QLatin1Char('\r')) {
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\tab ");
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

// The item drawn alone on a page of its own size, as PNG bytes.
QByteArray itemPicture(const DrawItem &item, double dpi) {
    Page page;
    page.size = item.rect.size().expandedTo(QSizeF(0.3, 0.3));
    DrawItem copy = item;
    copy.rect.moveTopLeft(QPointF(0, 0));
    page.items.push_back(std::move(copy));
    const QImage image = pageImage(page, dpi);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

class RtfBuilder {
public:
    QByteArray build(const Document &doc) {
        QString body;
        for (size_t i = 0; i < doc.pages.size(); ++i) {
            const Page &page = doc.pages[i];
            if (i > 0) body += QStringLiteral("\\sect");
            body += QStringLiteral("\\sectd\\pgwsxn%1\\pghsxn%2\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0%3\n")
                        .arg(twips(page.size.width()))
                        .arg(twips(page.size.height()))
                        .arg(page.size.width() > page.size.height() ? QStringLiteral("\\lndscpsxn") : QString());
            for (const DrawItem &item : page.items)
                body += itemText(item);
            // A section needs a paragraph of its own to end on.
            body += QStringLiteral("\\pard\\plain\\fs2\\par\n");
        }
        QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i)
            out += QStringLiteral("{\\f%1\\fnil %2;}").arg(i).arg(escapeText(m_fonts[i]));
        out += QStringLiteral("}{\\colortbl;");
        for (const QColor &c : m_colors)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
        out += QLatin1Char('}');
        if (!doc.title.isEmpty()) out += QStringLiteral("{\\info{\\title %1}}").arg(escapeText(doc.title));
        out += QLatin1Char('\n') + body + QLatin1Char('}');
        return out.toLatin1(); // everything beyond ASCII is escaped
    }

private:
    int fontIndex(const QString &family) {
        const QString f = family.isEmpty() ? QStringLiteral("Arial") : family;
        int i = int(m_fonts.indexOf(f));
        if (i < 0) {
            m_fonts << f;
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }
    int colorIndex(const QColor &color) {
        const QColor c = color.isValid() ? color.toRgb() : QColor(Qt::black);
        for (int i = 0; i < m_colors.size(); ++i)
            if (m_colors[i].rgb() == c.rgb()) return i + 1;
        m_colors << c;
        return int(m_colors.size());
    }
    // A frame fixed to the page at the item's place; exact height.
    static QString frame(const DrawItem &item) {
        return QStringLiteral("\\pard\\plain\\pvpg\\phpg\\posx%1\\posy%2\\absw%3\\absh-%4\\nowrap\\sl0")
            .arg(twips(item.rect.left()))
            .arg(twips(item.rect.top()))
            .arg(std::max(1, twips(item.rect.width())))
            .arg(std::max(1, twips(item.rect.height())));
    }
    QString itemText(const DrawItem &item) {
        switch (item.kind) {
        case DrawItem::Kind::Text:
        case DrawItem::Kind::RichText:
        case DrawItem::Kind::CheckBox: {
            if (item.text.isEmpty()) return {};
            QString f = frame(item);
            const int align = item.flags & Qt::AlignHorizontal_Mask;
            if (align & Qt::AlignHCenter) f += QStringLiteral("\\qc");
            else if (align & Qt::AlignRight) f += QStringLiteral("\\qr");
            f += QStringLiteral("\\f%1\\fs%2\\cf%3")
                     .arg(fontIndex(item.font.family()))
                     .arg(std::max(2, int(std::lround(item.font.pointSizeF() > 0 ? item.font.pointSizeF() * 2 : 20))))
                     .arg(colorIndex(item.color));
            if (item.font.bold()) f += QStringLiteral("\\b");
            if (item.font.italic()) f += QStringLiteral("\\i");
            if (item.font.underline()) f += QStringLiteral("\\ul");
            return QStringLiteral("{") + f + QLatin1Char(' ') + escapeText(item.text) + QStringLiteral("\\par}\n");
        }
        case DrawItem::Kind::Image:
        case DrawItem::Kind::Barcode:
        case DrawItem::Kind::Shape:
        case DrawItem::Kind::Line: {
            const QByteArray png = itemPicture(item, 200);
            return QStringLiteral("{") + frame(item) + QStringLiteral(" {\\pict\\pngblip\\picwgoal%1\\pichgoal%2 ")
                       .arg(std::max(1, twips(item.rect.width())))
                       .arg(std::max(1, twips(item.rect.height()))) +
                   QString::fromLatin1(png.toHex()) + QStringLiteral("}\\par}\n");
        }
        }
        return {};
    }

    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace

bool writeRtf(const Document &doc, const QString &fileName, QString *error) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    const QByteArray bytes = RtfBuilder().build(doc);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error) *error = QStringLiteral("Cannot write %1").arg(fileName);
        return false;
    }
    return true;
}

} // namespace report
