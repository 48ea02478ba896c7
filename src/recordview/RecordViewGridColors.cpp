#include "RecordViewGridColors.h"
#include "platform/db/BoolText.h"

namespace {

const QColor kAqua(0, 255, 255), kYellow(255, 255, 0), kRed(255, 0, 0), kSilver(192, 192, 192),
    kLime(0, 255, 0), kGreen(0, 128, 0), kBlack(0, 0, 0), kWhite(255, 255, 255);

bool is(const QString &column, const char *name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool RecGridTruthy(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return false;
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

TRecCellColors GenericGridCellColors(TRecGridKind kind, const QString &column, const TRowValue &value) {
    TRecCellColors c;
    auto flag = [&value](const char *f) { return RecGridTruthy(value(QLatin1String(f))); };
    switch (kind) {
    case TRecGridKind::MedicalScreening:
        if (is(column, "USEMEDICINE") && flag("USEMEDICINE")) c.Brush = kAqua;
        if (is(column, "ALCOHOLABUSE") && flag("ALCOHOLABUSE")) c.Brush = kYellow;
        if (is(column, "DRUGUSAGE") && flag("DRUGUSAGE")) c.Brush = kRed;
        break;
    case TRecGridKind::Movements:
        if (is(column, "CANCELED") && flag("CANCELED")) {
            c.Brush = kSilver;
            c.StrikeOut = true;
        }
        if (is(column, "COMPLETE") && flag("COMPLETE") && !flag("CANCELED")) c.Brush = kAqua;
        if (is(column, "FIRSTAPPEAR") && flag("FIRSTAPPEAR")) c.Brush = kYellow;
        break;
    case TRecGridKind::Property:
        if (is(column, "PROPRELEASE") && flag("PROPRELEASE")) {
            c.Brush = kSilver;
            c.StrikeOut = true;
        }
        break;
    case TRecGridKind::Events:
        if (is(column, "USEOFFORCE") && flag("USEOFFORCE")) c.Brush = kRed;
        if (is(column, "INCIDENT") && flag("INCIDENT")) c.Brush = kSilver;
        if (is(column, "DISCIPLINE") && flag("DISCIPLINE")) c.Brush = kAqua;
        break;
    case TRecGridKind::Visitors:
        if (is(column, "ACTIVE") && flag("ACTIVE")) c.Brush = kYellow;
        if (column.toUpper() == QLatin1String("CANVISIT") && flag("CanVisit")) c.Brush = kLime;
        if ((is(column, "ISVICTIM") && flag("ISVICTIM")) || (is(column, "WARRANT") && flag("WARRANT")))
            c.Brush = kRed;
        break;
    default:
        break;
    }
    return c;
}

TRecCellColors CasesCellColors(const QString &column, const TRowValue &value, bool canViewSealed) {
    TRecCellColors c; // other cells keep the grid's selection and window colours
    if (is(column, "FIRSTAPPEARANCEDONE") || is(column, "BONDSATISFIED") || is(column, "FINESATISFIED"))
        c.Brush = RecGridTruthy(value(column)) ? kGreen : kRed;
    else if (is(column, "BONDNONE") && RecGridTruthy(value(column)))
        c.Brush = kRed;
    if (RecGridTruthy(value(QStringLiteral("SEAL"))) && !canViewSealed) {
        c.Brush = kBlack;
        c.Font = is(column, "IsSealed") ? kWhite : kBlack;
    }
    return c;
}

TRecCellColors EventsCellColors(const QString &column, const TRowValue &value) {
    TRecCellColors c = GenericGridCellColors(TRecGridKind::Events, column, value);
    if (is(column, "EVENTNO") && value(QStringLiteral("LINK_TO_TVXEVNPER")).toString().trimmed().isEmpty()) {
        c.Brush = kYellow;
        c.Font = kBlack;
    }
    return c;
}

TRecCellColors IncidentsCellColors(const TRowValue &value, bool highlighted) {
    TRecCellColors c;
    if (highlighted) {
        c.Font = kAqua;
    } else if (RecGridTruthy(value(QStringLiteral("COMPLETED")))) {
        c.Font = kSilver;
        c.StrikeOut = true;
    } else {
        c.Font = kGreen;
    }
    return c;
}
