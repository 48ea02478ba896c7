#include "DisciplinaryReportNumbers.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

QString DisciplinaryReportNumber(qint64 value) {
    return QStringLiteral("DR%1").arg(value, 8, 10, QLatin1Char('0'));
}

void NumberDisciplinaryReports(db::DataSet &reports) {
    reports.storeNewRow = [](db::DataSet &d, const std::function<void()> &store) {
        db::Connection *c = d.connection();
        if (!c) throw db::Error(QStringLiteral("%1: no connection").arg(d.objectName()));
        db::inTransaction(*c, [&] {
            // The draw row is keyed by a key of its own, so that it is found again on either backend
            // without asking the driver for the last identity.
            const QString key = NewUniqueKey();
            const db::Params p{{QStringLiteral("UNIQUEKEY"), key}};
            c->execute(QStringLiteral("INSERT INTO TVXDISPLNSEQ (UNIQUEKEY) VALUES (:UNIQUEKEY)"), p);
            const qint64 value =
                c->scalar(QStringLiteral("SELECT DISPLNINT FROM TVXDISPLNSEQ WHERE UNIQUEKEY = :UNIQUEKEY"),
                          p)
                    .toLongLong();
            if (value <= 0) throw db::Error(QStringLiteral("No disciplinary report number was drawn."));
            d.fieldByName(QStringLiteral("DISPLNNO"))->setValue(DisciplinaryReportNumber(value));
            store();
        });
    };
}
