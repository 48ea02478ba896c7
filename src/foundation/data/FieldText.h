#pragma once
// The text of a column of a dataset's current row: empty without an open row or such a column.
#include "platform/db/DataSet.h"

inline QString CurrentRowText(const db::DataSet *d, const char *field) {
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

// The same column as a flag: false without an open row or such a column.
inline bool CurrentRowFlag(const db::DataSet *d, const char *field) {
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QLatin1String(field)) : nullptr;
    return f && f->asBoolean();
}
