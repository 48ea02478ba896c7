#pragma once
// The property printouts that the record view and the property record frame offer live in the
// reports subsystem above them; start-up registers them here. Until then they are not offered.
#include <QString>
#include <functional>

namespace db {
class DataSet;
}

struct TPropertyPrintouts {
    // The property report of a booking: released or current, all its records or the one numbered.
    std::function<void(bool released, bool allRecords, const QString &propertyNo, const QString &bookNo,
                       const QString &facilityID)>
        PropertyReport;
    // The property tag of the booking row's current record.
    std::function<void(db::DataSet &booking)> PropertyTag;
};

void SetPropertyPrintouts(TPropertyPrintouts printouts);
const TPropertyPrintouts &PropertyPrintouts();
