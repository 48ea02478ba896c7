#pragma once
// The colour rules of the inmate grid: each cell's brush, font colour and style from the
// inmate's status flags.
#include <QColor>
#include <QString>
#include <QVariant>
#include <functional>

// The colours of one cell, as the rules leave them: an invalid colour keeps the grid's own.
struct TInmCellColors {
    QColor Brush;
    QColor Font;
    bool StyleSet = false; // Bold and Italic replace the grid's font style
    bool Bold = false;
    bool Italic = false;
};

// The colour rules of the inmate grid for the cell of `fieldName` in a row whose values
// `value(name)` answers; `selected` tells whether the row is the selected one, whose text is drawn
// in the selection's colours (or, on a cell's own brush, in black or white).
TInmCellColors InmGridCellColors(const QString &fieldName,
                                 const std::function<QVariant(const QString &)> &value, bool selected);

// A flag value as the grid reads it: numbers non-zero, texts "1"/"TRUE"/"T"/"Y"; null is false.
bool InmGridTruthy(const QVariant &v);
// Field names compare without regard to case.
bool InmGridIsField(const QString &field, const char *name);
