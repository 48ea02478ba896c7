#include "GridCellColors.h"
#include "platform/db/BoolText.h"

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
    return 299 * brush.red() + 587 * brush.green() + 114 * brush.blue() > 128000 ? gridcolor::Black
                                                                                 : gridcolor::White;
}

} // namespace ui
