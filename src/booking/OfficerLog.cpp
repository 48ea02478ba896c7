/*
 * Fetches the dorm code and description for one booking number through a single parameterised join
 * and returns them as a pair.
 */
#include "OfficerLog.h"
#include "platform/db/Connection.h"
#include <QString>

TOfficerLogDorm BookingCellDorm(db::Connection &c, const QString &bookNo) {
    const auto dorm = c.rows(QStringLiteral("SELECT b.dormcode, c.dormdesc FROM TARVEX a JOIN cfgcell b ON (b.CELLKEY = "
                                            "a.CELLKEY AND b.FACILITYID = a.FACICODE) JOIN cfgdorms c ON (c.dormcode = "
                                            "b.dormcode and c.facilityid = b.FACILITYID) WHERE a.BOOKNO = :BOOKNO"),
                             {{QStringLiteral("BOOKNO"), bookNo}});
    if (dorm.isEmpty()) return {};
    // The SELECT's column order fixes these indexes; further rows are ignored.
    return {dorm.first().value(0), dorm.first().value(1)};
}
