#pragma once
// Plain texts, on one line or wrapped in their box, laid out once and placed as
// QPainter::drawText(rect, flags, text) places them: shared by the painter's road and the direct
// PDF writer, so that both put every glyph alike.
#include "Document.h"
#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace report {

// The flags that wrap a text in its box.
constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

// A single line laid out left-aligned on a line without a width limit, placed in the rect by the
// flags afterwards.
struct LaidOutLine {
    std::shared_ptr<QTextLayout> layout;
    double width = 0;   // without trailing blanks: what the alignment and the clipping measure
    double advance = 0; // with them: where a right-aligned or centred line is placed
    double height = 0;
};

// A text wrapped in a box of a given width: its lines one below the other, each at whole device
// pixels below the one before with the font's leading between them; placed in the rect by the
// flags afterwards.
struct WrappedLine {
    double bottom = 0; // below the text's top
    double width = 0;  // without trailing blanks
    double advance = 0;
};
struct LaidOutText {
    std::shared_ptr<QTextLayout> layout;
    std::vector<WrappedLine> lines;
};

// A wrapped text's key: the text, the width it wraps in, and how it wraps.
struct WrapKey {
    QString text;
    double width = 0;
    int wrap = 0; // the flags' kWrapFlags
    bool operator==(const WrapKey &o) const { return width == o.width && wrap == o.wrap && text == o.text; }
};
inline size_t qHash(const WrapKey &k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.width, k.wrap);
}

struct TextLayoutCache::Data {
    // By the font as resolved for the device, then by the text.
    QHash<QFont, QHash<QString, LaidOutLine>> lines;
    QHash<QFont, QHash<WrapKey, LaidOutText>> wrapped;
    int count = 0;
};

// Whether the text is one plain line: texts that the painter's own drawing changes first (line
// breaks, tabs, mnemonics, length variants), wraps, justifies or decorates, or lays out right to
// left, are not. With the flags less kWrapFlags: whether it is a plain text that lays out as
// layOutWrapped lays it out.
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

// The plain text wrapped in `width` device pixels as the painter wraps it (the flags' kWrapFlags
// say how); `keep` as for layOutLine.
LaidOutText layOutWrapped(const QFont &font, Qt::LayoutDirection direction, const QString &text, double width,
                          int flags, bool keep);
// The same, laid out once per cache.
const LaidOutText &laidOutWrapped(TextLayoutCache::Data &cache, const QFont &font,
                                  Qt::LayoutDirection direction, const QString &text, double width,
                                  int flags);

struct WrappedPlacement {
    double top = 0;    // where the layout's top goes, below the rect's top
    size_t lines = 0;  // the lines drawn: the painter lays out none below the first that reaches the
                       // rect's foot, unless it does not clip
    bool clip = false; // the lines drawn do not fit the rect and are clipped to it
};
WrappedPlacement place(const LaidOutText &text, const QRectF &rect, int flags);
// Where a line's layout goes, right of the rect's left.
double lineLeft(const WrappedLine &line, const QRectF &rect, int flags);

} // namespace report
