/*
 * Works out one cell's brush, font and style by running rules in order, so that a later rule
 * overrides an earlier one. Rules on the cell's own field come first, then the row's SEX, check-in
 * and release state, then the selection, and last a contrast correction. Moving a rule therefore
 * changes which colour wins.
 */
#include "InmGridColors.h"

TInmCellColors InmGridCellColors(const QString &field, const ui::GridRowValue &value, bool selected) {
    using namespace ui::gridcolor;
    using ui::gridFlag;
    using ui::sameField;
    TInmCellColors c;
    auto set = [&c](const QColor &brush, const QColor &font) {
        c.Brush = brush;
        c.Font = font;
    };
    auto style = [&c](bool bold, bool italic) {
        c.StyleSet = true;
        c.Bold = bold;
        c.Italic = italic;
    };
    const QVariant own = value(field);
    if (sameField(field, "HOLD") && gridFlag(own)) set(Red, White);
    const bool custodyCell = sameField(field, "custodylevel");
    if (custodyCell) {
        const QString level = own.toString().trimmed().toUpper();
        if (level == QLatin1String("MAXIMUM"))
            set(Red, White);
        else if (level == QLatin1String("MEDIUM"))
            set(Yellow, Black);
        else if (level == QLatin1String("MINIMUM"))
            set(Lime, Black);
    }
    if (sameField(field, "ESCAPERISK") && gridFlag(own)) set(Red, White);
    if (sameField(field, "SUICIDEW") && gridFlag(own)) set(Red, White);
    if (sameField(field, "TRUSTY") && gridFlag(own)) set(Yellow, White);
    if (sameField(field, "typeofinmate") && own.toString().trimmed().toUpper() == QLatin1String("JUV")) {
        c.Brush = Red;
        style(true, false);
    }
    // Only the custody cell keeps the font set with its brush. Elsewhere the sex rule replaces it:
    // a set HOLD cell in a checked-in man's row goes from White to Navy on Red, which the last
    // step then corrects.
    if (!custodyCell) {
        const QVariant sexValue = value(QStringLiteral("SEX"));
        const QString sex = sexValue.isNull() ? QString() : sexValue.toString().trimmed().toUpper();
        if (sex.isEmpty() || sex == QLatin1String("U")) {
            c.Font = Black;
        } else {
            if (sex == QLatin1String("F"))
                c.Font = Green;
            else if (sex == QLatin1String("M"))
                c.Font = Navy;
            style(true, false);
        }
    }
    const bool checkedIn = gridFlag(value(QStringLiteral("CHECKEDIN")));
    // True only when the flag is off, so a checked-in row shows no silver here.
    const bool checkedInCell = sameField(field, "CHECKEDIN") && !checkedIn;
    if (checkedInCell) set(Silver, White);
    if (gridFlag(value(QStringLiteral("NAMERELEAS"))) || !checkedIn) {
        // Grey text marks the row; the silver Checked In cell keeps its own.
        if (!checkedInCell) c.Font = Grey;
        // Replaces both style flags, so an archived row loses the bold that the sex or JUV rule
        // gave it.
        if (gridFlag(value(QStringLiteral("ARCHIVED")))) style(false, true);
    }
    // Only the brush changes here; the font stays the one the row rules chose.
    if (sameField(field, "ScreeningDue") && gridFlag(own)) c.Brush = Red;
    if (sameField(field, "WORKRELEASE") && gridFlag(own)) c.Brush = Lime;
    if (selected) {
        // The selected row takes the desktop's selection colours; a cell that marks an exception
        // keeps its brush, with black or white text, whichever reads on it.
        c.Font = c.Brush.isValid() ? ui::readableOn(c.Brush) : QColor();
    }
    // Every text reads on its cell (the list's own background is white).
    if (c.Font.isValid()) c.Font = ui::readableFont(c.Font, c.Brush.isValid() ? c.Brush : White);
    return c;
}
