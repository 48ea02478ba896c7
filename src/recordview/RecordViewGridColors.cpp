/*
 * Chooses brush, font and strike-out for single grid cells from the column name and the values of
 * the row. Nothing here paints or keeps state: each function starts from a default TRecCellColors,
 * asks the value callback for fields by name, and returns the result to the caller.
 * EventsCellColors builds on the generic rules, while cases and incidents have their own.
 */
#include "RecordViewGridColors.h"

namespace {

using namespace ui::gridcolor;
using ui::gridFlag;

bool is(const QString &column, const char *name) {
    return ui::sameField(column, name);
}

} // namespace

TRecCellColors GenericGridCellColors(TRecGridKind kind, const QString &column, const TRowValue &value) {
    TRecCellColors c;
    // Reads a yes/no field of the same row, which need not be the column being coloured; the
    // Movements rules use this to look at CANCELED from the COMPLETE cell.
    auto flag = [&value](const char *f) { return gridFlag(value(QLatin1String(f))); };
    switch (kind) {
    case TRecGridKind::MedicalScreening:
        if (is(column, "USEMEDICINE") && flag("USEMEDICINE")) c.Brush = Aqua;
        if (is(column, "ALCOHOLABUSE") && flag("ALCOHOLABUSE")) c.Brush = Yellow;
        if (is(column, "DRUGUSAGE") && flag("DRUGUSAGE")) c.Brush = Red;
        break;
    case TRecGridKind::Movements:
        if (is(column, "CANCELED") && flag("CANCELED")) {
            c.Brush = Silver;
            c.StrikeOut = true;
        }
        // A movement that is both complete and cancelled gets no Aqua here, so only its CANCELED
        // cell stands out.
        if (is(column, "COMPLETE") && flag("COMPLETE") && !flag("CANCELED")) c.Brush = Aqua;
        if (is(column, "FIRSTAPPEAR") && flag("FIRSTAPPEAR")) c.Brush = Yellow;
        break;
    case TRecGridKind::Property:
        if (is(column, "PROPRELEASE") && flag("PROPRELEASE")) {
            c.Brush = Silver;
            c.StrikeOut = true;
        }
        break;
    case TRecGridKind::Events:
        if (is(column, "USEOFFORCE") && flag("USEOFFORCE")) c.Brush = Red;
        if (is(column, "INCIDENT") && flag("INCIDENT")) c.Brush = Silver;
        if (is(column, "DISCIPLINE") && flag("DISCIPLINE")) c.Brush = Aqua;
        break;
    case TRecGridKind::Visitors:
        if (is(column, "ACTIVE") && flag("ACTIVE")) c.Brush = Yellow;
        if (column.toUpper() == QLatin1String("CANVISIT") && flag("CanVisit")) c.Brush = Lime;
        if ((is(column, "ISVICTIM") && flag("ISVICTIM")) || (is(column, "WARRANT") && flag("WARRANT")))
            c.Brush = Red;
        break;
    // Other grid kinds keep the default colours.
    default:
        break;
    }
    return c;
}

TRecCellColors CasesCellColors(const QString &column, const TRowValue &value, bool canViewSealed) {
    TRecCellColors c; // other cells keep the grid's selection and window colours
    // These three columns are coloured either way, green when set and red when not, while BONDNONE
    // turns red only when set.
    if (is(column, "FIRSTAPPEARANCEDONE") || is(column, "BONDSATISFIED") || is(column, "FINESATISFIED"))
        c.Brush = gridFlag(value(column)) ? Green : Red;
    else if (is(column, "BONDNONE") && gridFlag(value(column)))
        c.Brush = Red;
    // Comes last so that it overrides the colours above. Black on black hides the text of a sealed
    // case; the IsSealed cell alone stays readable, in white.
    if (gridFlag(value(QStringLiteral("SEAL"))) && !canViewSealed) {
        c.Brush = Black;
        c.Font = is(column, "IsSealed") ? White : Black;
    }
    return c;
}

TRecCellColors EventsCellColors(const QString &column, const TRowValue &value) {
    TRecCellColors c = GenericGridCellColors(TRecGridKind::Events, column, value);
    // Marks an event number without a linked person; a link of blanks counts as none. The generic
    // rules do not colour EVENTNO, so nothing is overwritten.
    if (is(column, "EVENTNO") && value(QStringLiteral("LINK_TO_TVXEVNPER")).toString().trimmed().isEmpty()) {
        c.Brush = Yellow;
        c.Font = Black;
    }
    return c;
}

// Colours whole rows, hence no column argument. The highlight is tested first, so a completed
// incident loses its strike-out while selected.
TRecCellColors IncidentsCellColors(const TRowValue &value, bool highlighted) {
    TRecCellColors c;
    if (highlighted) {
        // Aqua reads on navy; on the style's lighter selection blue it hardly does.
        c.Font = Aqua;
        c.Brush = Navy;
    } else if (gridFlag(value(QStringLiteral("COMPLETED")))) {
        c.Font = Silver;
        c.StrikeOut = true;
    } else {
        c.Font = Green;
    }
    return c;
}
