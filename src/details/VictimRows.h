#pragma once
// What both victim screens share: the booking module's victim list, and the read-only person
// data of its current victim shown in line edits, masked for a juvenile the user may not see.
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/ui/DataSetModel.h"
#include "recordview/RecordViewDataSets.h"
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>

inline db::DataSet *victims() {
    return dtmTarvex->qryVictims;
}
inline bool haveVictim() {
    return victims()->isActive() && !victims()->isEmpty();
}
// Each edit shows its column of the current victim (`masked`: the mask text of the column).
inline void ShowVictimFields(const QList<QPair<QString, QLineEdit *>> &fields, bool masked) {
    db::DataSet *v = victims();
    const bool any = haveVictim();
    for (const auto &[field, edit] : fields) {
        const db::Field *f = any ? v->findField(field) : nullptr;
        edit->setText(masked ? JuvenileVictimText(field) : f ? ui::fieldText(*f, f->value()) : QString());
    }
}
// A button of a screen's button row.
inline QPushButton *AddVictimButton(QWidget *owner, QBoxLayout *row, const char *name, const char *caption) {
    auto *b = new QPushButton(QLatin1String(caption), owner);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}
