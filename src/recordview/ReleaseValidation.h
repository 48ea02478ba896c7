#pragma once
// The checks a booking must pass before its inmate is released: error rules, any of which stops
// the release, and warning rules the officer may override. The rules read the booking row in use
// and ask the booking module about cases, warrants, victims, visitors and property.
#include "platform/db/Money.h"
#include <QStringList>
#include <functional>

class QWidget;
class TValidationList;
namespace db {
class DataSet;
}

// The release error rules in their order. `releaseControls` holds the record view's controls; each
// rule that has one marks the control of that name found below it (absent: nothing to mark), and
// names the field where the officer puts it right.
void AddReleaseErrorRules(TValidationList &list, db::DataSet &booking, QWidget *releaseControls);
// The release warning rules in their order (the first only while OBTS verification is on).
void AddReleaseWarningRules(TValidationList &list, db::DataSet &booking);
// Paints the control of each failed rule yellow until the officer changes it.
void MarkFailedRuleControls(TValidationList &list);

// The outcome without any window: the captions of the failed error rules, else of the failed
// warning rules (warnings are only asked when no error failed).
struct TReleaseValidation {
    QStringList Errors, Warnings;
    bool Go() const { return Errors.isEmpty() && Warnings.isEmpty(); }
};
TReleaseValidation ValidateRelease(db::DataSet &booking);

// The inmate as the release names it: last name + ", " + first name + " " + middle name.
QString ReleaseInmateName(db::DataSet &booking);

// The check run before a release: errors are listed, marked and stop it; warnings are listed and
// the officer chooses. True when the release may go on. A failure is raised with the run's suffix.
// An error whose caption the officer clicked hands its field to `showField` once the run is over.
bool RunReleaseChecks(db::DataSet &booking, QWidget *releaseControls, const QString &inmateName,
                      const std::function<void(QWidget *)> &showField = {});

// The booking's bond total (officer and judge bonds of its open, unsealed cases) as the record view
// shows it.
db::Money RecordViewBondTotal(const QString &bookNo, const QString &korvid);
