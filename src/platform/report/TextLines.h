#pragma once
// Single-line texts laid out once and placed as QPainter::drawText(rect, flags, text) places them:
// shared by the painter's road and the direct PDF writer, so that both put every glyph alike.
#include "Document.h"
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

namespace report {

// A single line laid out left-aligned on a line without a width limit, placed in the rect by the
// flags afterwards.
struct LaidOutLine {
    std::shared_ptr<QTextLayout> layout;
    double width = 0;   // without trailing blanks: what the alignment and the clipping measure
    double advance = 0; // with them: where a right-aligned or centred line is placed
    double height = 0;
};

struct TextLayoutCache::Data {
    // By the font as resolved for the device, then by the text.
    QHash<QFont, QHash<QString, LaidOutLine>> lines;
    int count = 0;
};

// Whether the text is one plain line: texts that the painter's own drawing changes first (line
// breaks, tabs, mnemonics, length variants), wraps, justifies or decorates, or lays out right to
// left, are not.
bool singleLine(const QFont &font, Qt::LayoutDirection direction, const QString &text, int flags);
// The line of `text` in `font` (resolved for the device); `keep`: the layout keeps what it drew
// with, for drawing it again.
LaidOutLine layOutLine(const QFont &font, Qt::LayoutDirection direction, const QString &text, bool keep);
// The same, laid out once per cache.
const LaidOutLine &laidOut(TextLayoutCache::Data &cache, const QFont &font, Qt::LayoutDirection direction,
                           const QString &text);

struct LinePlacement {
    QPointF origin;    // where the layout's top-left corner goes
    bool clip = false; // the line does not fit the rect and is clipped to it
};
LinePlacement place(const LaidOutLine &line, const QRectF &rect, int flags);

} // namespace report
