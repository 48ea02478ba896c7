#include "GridCellColors.h"

namespace ui {

bool gridFlag(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("1") || s == QLatin1String("TRUE") || s == QLatin1String("T") ||
               s == QLatin1String("Y");
    }
    default:
        return v.toDouble() != 0;
    }
}

bool sameField(const QString &field, const char *name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QColor readableOn(const QColor &brush) {
    return 299 * brush.red() + 587 * brush.green() + 114 * brush.blue() > 128000 ? gridcolor::Black
                                                                                 : gridcolor::White;
}

} // namespace ui
