#pragma once
// What a reader of a printout cannot read: a one-line text wider than its box (it is cut), a wrapped
// text taller than its box (its lower lines are cut) or running into another text, and two texts of
// one line standing closer than a blank of the left one's font (they read as one, as
// "HCSO26MNI00011103/18/2007"). Measured in the fonts that print here, at the resolution the
// engine lays texts out at, from the generated pages (so every value a layout computes counts).
#include "platform/report/Document.h"
#include <QFontMetricsF>
#include <QImage>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace layoutfit {

inline const QImage &referenceDevice() {
    static const QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(qRound(report::kReferenceDpi / 0.0254));
        d.setDotsPerMeterY(qRound(report::kReferenceDpi / 0.0254));
        return d;
    }();
    return device;
}

// Millimetres of `text` on one line in `font`.
inline double widthMm(const QFont &font, const QString &text) {
    return QFontMetricsF(font, &referenceDevice()).horizontalAdvance(text) * 25.4 / report::kReferenceDpi;
}

// A text as it stands on the page: its box, and from where to where its letters run.
struct PlacedText {
    const report::DrawItem *item;
    double left, right;
    QString shown;
};

inline PlacedText place(const report::DrawItem &item) {
    const QRectF &r = item.rect;
    if (item.flags & Qt::TextWordWrap) {
        // Its widest line as the engine breaks it in its box.
        const double px = report::kReferenceDpi / 25.4;
        const QRectF ink = QFontMetricsF(item.font, &referenceDevice())
                               .boundingRect(QRectF(0, 0, r.width() * px, 1e6), item.flags, item.text);
        return {&item, r.left() + ink.left() / px, r.left() + std::min(ink.right() / px, r.width()),
                item.text.simplified()};
    }
    // Several lines: the widest counts; trailing blanks print nothing.
    double needs = 0, lead = 0;
    for (const QString &line : item.text.split(QLatin1Char('\n'))) {
        QString ink = line;
        while (ink.endsWith(QLatin1Char(' ')))
            ink.chop(1);
        needs = std::max(needs, widthMm(item.font, ink));
        qsizetype blanks = 0;
        while (blanks < ink.size() && ink.at(blanks) == QLatin1Char(' '))
            ++blanks;
        lead = std::max(lead, widthMm(item.font, ink.left(blanks)));
    }
    const double used = std::min(needs, r.width()); // a wrapped or cut text stays in its box
    double left = r.left();
    if (item.flags & Qt::AlignRight)
        left = r.right() - used;
    else if (item.flags & Qt::AlignHCenter)
        left = r.left() + (r.width() - used) / 2;
    return {&item, left + std::min(lead, used), left + used, item.text.simplified()};
}

// The faults of one document, each a line naming the elements, their texts and the page.
inline QStringList layoutFaults(const report::Document &doc) {
    QStringList out;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        std::vector<PlacedText> texts;
        for (const report::DrawItem &item : doc.pages[p].items) {
            if (item.kind != report::DrawItem::Kind::Text || item.text.trimmed().isEmpty()) continue;
            texts.push_back(place(item));
            if (item.flags & Qt::TextWordWrap) {
                // Its lines as the engine breaks them: the lower ones are cut where the box is lower.
                const double px = report::kReferenceDpi / 25.4;
                const double high =
                    QFontMetricsF(item.font, &referenceDevice())
                        .boundingRect(QRectF(0, 0, item.rect.width() * px, 1e6), item.flags, item.text)
                        .height() /
                    px;
                if (high > item.rect.height() + 0.05)
                    out << QStringLiteral("page %1: %2 \"%3\" needs %4 mm high, has %5 mm")
                               .arg(p + 1)
                               .arg(item.element, texts.back().shown)
                               .arg(high, 0, 'f', 1)
                               .arg(item.rect.height(), 0, 'f', 1);
                continue;
            }
            double needs = 0;
            for (const QString &line : item.text.split(QLatin1Char('\n')))
                needs = std::max(needs, widthMm(item.font, line.trimmed()));
            if (needs > item.rect.width() + 0.05)
                out << QStringLiteral("page %1: %2 \"%3\" needs %4 mm, has %5 mm")
                           .arg(p + 1)
                           .arg(item.element, texts.back().shown)
                           .arg(needs, 0, 'f', 1)
                           .arg(item.rect.width(), 0, 'f', 1);
        }
        // Texts of several lines: none runs into another's box.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const report::DrawItem &a = *texts[i].item, &b = *texts[j].item;
                if (!((a.flags | b.flags) & Qt::TextWordWrap)) continue;
                const QRectF both = a.rect.intersected(b.rect);
                if (both.width() > 0.05 && both.height() > 0.05)
                    out << QStringLiteral("page %1: %2 \"%3\" and %4 \"%5\" overlap")
                               .arg(p + 1)
                               .arg(a.element, texts[i].shown, b.element, texts[j].shown);
            }
        // Texts of one line: boxes sharing most of the lower one's height.
        std::sort(texts.begin(), texts.end(),
                  [](const PlacedText &a, const PlacedText &b) { return a.left < b.left; });
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const QRectF &a = texts[i].item->rect, &b = texts[j].item->rect;
                const double shared = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                if (shared < 0.5 * std::min(a.height(), b.height())) continue;
                const double gap = texts[j].left - texts[i].right;
                const double blank = widthMm(texts[i].item->font, QStringLiteral(" "));
                if (gap < blank - 0.05)
                    out << QStringLiteral("page %1: %2 \"%3\" and %4 \"%5\" stand %6 mm apart")
                               .arg(p + 1)
                               .arg(texts[i].item->element, texts[i].shown, texts[j].item->element,
                                    texts[j].shown)
                               .arg(gap, 0, 'f', 2);
            }
    }
    out.removeDuplicates();
    return out;
}

} // namespace layoutfit
