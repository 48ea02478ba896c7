/*
 * Works out the colours and font style of one inmate cell from its field name and the values of
 * its row, which it fetches through a callback and so needs no grid or data set. The rules run
 * from the cell's own value to the inmate's sex, then to checked-in and release state, and finally
 * to selection. Later rules overwrite earlier ones, so their order is part of the result. A colour
 * left invalid tells the caller to use its own.
 */
#include "fraInmGridColors.h"
#include "platform/db/BoolText.h"

namespace {

// The standard colours the rules name.
const QColor clRed(255, 0, 0), clWhite(255, 255, 255), clYellow(255, 255, 0), clLime(0, 255, 0),
    clBlack(0, 0, 0), clGreen(0, 128, 0), clNavy(0, 0, 128), clSilver(192, 192, 192);

// Black on a light brush, white on a dark one (by the brush's luma).
QColor readableOn(const QColor &brush) {
    // The weights add up to 1000, so the sum runs from 0 to 255000. Red gives 76245 and takes
    // white text; lime gives 149685 and takes black.
    return 299 * brush.red() + 587 * brush.green() + 114 * brush.blue() > 128000 ? clBlack : clWhite;
}

} // namespace

bool InmGridTruthy(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return false;
    // Text is parsed first because QVariant::toBool would take "N" for true. Text that is not
    // recognised counts as false.
    if (v.typeId() == QMetaType::QString)
        return db::boolFromText(v.toString(), db::BoolSpelling::Words | db::BoolSpelling::Letters |
                                                  db::BoolSpelling::ZeroOne)
            .value_or(false);
    return v.toBool();
}

bool InmGridIsField(const QString &field, const char *name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

TInmCellColors InmGridCellColors(const QString &field, const std::function<QVariant(const QString &)> &value,
                                 bool selected) {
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
    if (InmGridIsField(field, "HOLD") && InmGridTruthy(own)) set(clRed, clWhite);
    const bool custodyCell = InmGridIsField(field, "custodylevel");
    if (custodyCell) {
        const QString level = own.toString().trimmed().toUpper();
        if (level == QLatin1String("MAXIMUM"))
            set(clRed, clWhite);
        else if (level == QLatin1String("MEDIUM"))
            set(clYellow, clBlack);
        else if (level == QLatin1String("MINIMUM"))
            set(clLime, clBlack);
    }
    if (InmGridIsField(field, "ESCAPERISK") && InmGridTruthy(own)) set(clRed, clWhite);
    if (InmGridIsField(field, "SUICIDEW") && InmGridTruthy(own)) set(clRed, clWhite);
    if (InmGridIsField(field, "TRUSTY") && InmGridTruthy(own)) set(clYellow, clWhite);
    if (InmGridIsField(field, "typeofinmate") && own.toString().trimmed().toUpper() == QLatin1String("JUV")) {
        c.Brush = clRed;
        style(true, false);
    }
    // Overwrites the text colour set above but not the brush: a man's hold cell turns from white
    // on red to navy on red. Custody cells are left out to keep their own pairing.
    if (!custodyCell) {
        const QVariant sexValue = value(QStringLiteral("SEX"));
        const QString sex = sexValue.isNull() ? QString() : sexValue.toString().trimmed().toUpper();
        if (sex.isEmpty() || sex == QLatin1String("U")) {
            c.Font = clBlack;
        } else {
            if (sex == QLatin1String("F"))
                c.Font = clGreen;
            else if (sex == QLatin1String("M"))
                c.Font = clNavy;
            style(true, false);
        }
    }
    const bool checkedIn = InmGridTruthy(value(QStringLiteral("CHECKEDIN")));
    const bool checkedInCell = InmGridIsField(field, "CHECKEDIN") && !checkedIn;
    if (checkedInCell) set(clSilver, clWhite);
    if (InmGridTruthy(value(QStringLiteral("NAMERELEAS"))) || !checkedIn) {
        // The silver Checked In cell keeps its white text: silver on silver could not be read.
        if (!checkedInCell) c.Font = clSilver;
        // Replaces the bold set for the sex, so an archived row is italic only.
        if (InmGridTruthy(value(QStringLiteral("ARCHIVED")))) style(false, true);
    }
    // From here only the brush changes; the text colour found so far stays.
    if (InmGridIsField(field, "ScreeningDue") && InmGridTruthy(own)) c.Brush = clRed;
    if (InmGridIsField(field, "WORKRELEASE") && InmGridTruthy(own)) c.Brush = clLime;
    if (selected) {
        // The selected row takes the desktop's selection colours; a cell that marks an exception
        // keeps its brush, with black or white text, whichever reads on it.
        c.Font = c.Brush.isValid() ? readableOn(c.Brush) : QColor();
    }
    return c;
}
