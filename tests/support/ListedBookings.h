#pragma once
// The booking numbers the main window's list holds, in its order.
#include "booking/dtmTarvex.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include <QStringList>

namespace tvxtest {

inline QStringList listedBookNos() {
    QStringList out;
    const db::DataSet *list = dtmTarvex->qryTarvex_MainGrid;
    const int bookNo = list->fieldByName(QStringLiteral("BOOKNO"))->index();
    for (int r = 0; r < list->recordCount(); ++r)
        out << list->valueAt(r, bookNo).toString().trimmed();
    return out;
}

} // namespace tvxtest
