#pragma once
// What a grid's colour rules give one cell, and the small pieces every set of rules uses. The
// rules themselves know their lists' columns and live with their grids.
#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

namespace ui {

// The colours of one cell as the rules leave them: an invalid colour keeps the grid's own.
struct GridCellColors {
    QColor Brush;
    QColor Font;
    bool StyleSet = false; // Bold and Italic replace the grid's font style
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
};

// A value of the cell's row, by field name.
using GridRowValue = std::function<QVariant(const QString &field)>;

// A flag as the grids read it: numbers non-zero, texts "1"/"TRUE"/"T"/"Y"; null is false.
bool gridFlag(const QVariant &v);
// Field names compare without regard to case.
bool sameField(const QString &field, const char *name);
// Black on a light brush, white on a dark one (by the brush's luma).
QColor readableOn(const QColor &brush);
// How two colours contrast, from 1 to 21 (relative luminance, as accessibility guidelines measure).
double contrastRatio(const QColor &a, const QColor &b);
// The least contrast a cell's text keeps on its brush.
constexpr double kReadableContrast = 4.5;
// The font when it reads on the brush at kReadableContrast, else black or white, whichever reads
// better.
QColor readableFont(const QColor &font, const QColor &brush);

// The standard colours the rules name.
namespace gridcolor {
inline const QColor Red(255, 0, 0), White(255, 255, 255), Yellow(255, 255, 0), Lime(0, 255, 0),
    Black(0, 0, 0), Green(0, 128, 0), Navy(0, 0, 128), Silver(192, 192, 192), Aqua(0, 255, 255),
    // The text of rows that are out or released: grey that still reads on a white list.
    Grey(107, 107, 107);
} // namespace gridcolor

} // namespace ui
