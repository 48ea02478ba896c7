/*
 * Reads flag values and picks text colours for grid cells. Two measures of brightness are at work:
 * readableOn weighs the raw channels for a quick black-or-white choice, while readableFont
 * compares contrast ratios built on linear-light luminance and replaces a font only when it falls
 * short.
 */
#include "GridCellColors.h"
#include "platform/db/BoolText.h"
#include <algorithm>
#include <cmath>

namespace ui {

bool gridFlag(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
        return db::boolFromText(v.toString(), db::BoolSpelling::Words | db::BoolSpelling::Letters |
                                                  db::BoolSpelling::ZeroOne)
            .value_or(false);
    default:
        return v.toDouble() != 0;
    }
}

bool sameField(const QString &field, const char *name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QColor readableOn(const QColor &brush) {
    // The weights add up to 1000, so the threshold is a luma of 128 out of 255: Red gives 76245
    // and takes white, Lime 149685 and takes black.
    return 299 * brush.red() + 587 * brush.green() + 114 * brush.blue() > 128000 ? gridcolor::Black
                                                                                 : gridcolor::White;
}

namespace {
double luminance(const QColor &c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
} // namespace

double contrastRatio(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black; white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableFont(const QColor &font, const QColor &brush) {
    if (contrastRatio(font, brush) >= kReadableContrast) return font;
    return contrastRatio(gridcolor::Black, brush) >= contrastRatio(gridcolor::White, brush)
               ? gridcolor::Black
               : gridcolor::White;
}

} // namespace ui
