#pragma once
// The recipient dialog of a property release lives in the detail records above the record view;
// start-up registers it here. Until then the record view offers no release to a relative.
#include <QString>
#include <functional>

namespace db {
class DataSet;
}

struct TPropertyRecipient {
    QString Name;      // empty: the officer cancelled
    QString MniNumber; // empty for a name typed in
};

// Shows the dialog for the inmate over the items of `items` (open on one property record).
using TPropertyRecipientChooser =
    std::function<TPropertyRecipient(const QString &inmateName, db::DataSet &items)>;
void SetPropertyRecipientChooser(TPropertyRecipientChooser chooser);
const TPropertyRecipientChooser &PropertyRecipientChooser();
