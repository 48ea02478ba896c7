#pragma once
// The copy that follows a choice in a lookup box: a column of the chosen list row into a field of
// the record being edited (which is put into edit), or nothing when no row was chosen.
#include "platform/db/DataSet.h"
#include "platform/ui/LookupCombo.h"

inline void CopyLookupChoice(ui::LookupCombo *combo, db::DataSet *target, const char *targetField,
                             const char *listField) {
    db::DataSet *list = combo->listSource();
    if (!target->isEditing()) target->edit();
    const bool chosen =
        list && combo->keyValue().isValid() && list->locate(combo->keyField(), combo->keyValue());
    target->fieldByName(QLatin1String(targetField))
        ->setValue(chosen ? list->fieldByName(QLatin1String(listField))->value() : QVariant());
}
