// Appending a charge to the current case, and the live-scan exclusion shared by a case and its
// charges.
#include "dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "platform/ui/MessageBox.h"

namespace {

// The case rows and the charge rows carry this column under the same name, so one constant serves
// both datasets.
const QString kExclude = QStringLiteral("ExcludeFromLiveScan");

// A row already in edit is left as it is, so values entered but not yet posted go out with the
// next post.
void editRow(db::DataSet *d) {
    if (!d->isEditing()) d->edit();
}

// After a failed write the rows show what the server holds.
void showStored(std::initializer_list<db::DataSet *> datasets) {
    for (db::DataSet *d : datasets) {
        try {
            // Values that were set but not stored are dropped before the reread. Each dataset has
            // its own try, so a failure on one still lets the next be refreshed.
            if (d->isEditing()) d->cancel();
            ReopenKeepPosition(d);
        } catch (...) {
            // the first failure is the one reported
        }
    }
}

} // namespace

bool TdtmTarvex::CaseRefusesChanges() {
    QString refusal;
    if (!CaseCloseOrCancel(refusal)) return false;
    if (!refusal.isEmpty()) ui::MessageBox::warning(refusal); // a failure was shown already
    return true;
}

// Leaves qryCharges on a new, filled row that is not yet posted; storing it is left to the caller.
// False means no number was obtained.
bool TdtmTarvex::AppendCharge() {
    xsTvxCASENO = qryCases->fieldByName(QStringLiteral("CASENO"))->asString();
    int chargeInt = 0;
    const QString chargeNo = dtmJailGetNextNumber->TvxGetNextChargeNo(
        qryCases->fieldByName(QStringLiteral("BOOKNO"))->asString(), xsTvxCASENO, chargeInt);
    // Tested before append, so that a failed numbering leaves no blank row behind.
    if (chargeNo.isEmpty()) return false;
    xsTvxCHARGENO = chargeNo;
    if (!qryCharges->isActive())
        ReopenWithParam(qryCharges, QStringLiteral("BookNo;CaseNo"), QVariantList{xsTvxNO, xsTvxCASENO});
    qryCharges->append();
    // Declared defaults go in first, so that the explicit values below win where both name a
    // field.
    qryCharges->setDeclaredDefaults();
    const bool isPublic =
        !dtmSharedINI || dtmSharedINI->GetBooleanValue(QStringLiteral("Booking"),
                                                       QStringLiteral("DefaultMakeRecordPublic"), true);
    const std::pair<const char *, QVariant> values[] = {{"CHARGENO", chargeNo},  {"CHARGEINT", chargeInt},
                                                        {"CASENO", xsTvxCASENO}, {"BOOKNO", xsTvxNO},
                                                        {"KORVID", xsTvxMNINO},  {"DV", false},
                                                        {"HC", false},           {"PublicRecord", isPublic}};
    for (const auto &[field, value] : values)
        qryCharges->fieldByName(QLatin1String(field))->setValue(value);
    return true;
}

// The two directions differ. Excluding a charge leaves the case alone, while including it again
// also clears the case's flag, because a case marked as excluded would contradict an included
// charge.
void TdtmTarvex::ToggleChargeLiveScan() {
    const bool exclude = !qryCharges->fieldByName(kExclude)->asBoolean();
    try {
        db::inTransaction(*dbJAIL, [&] {
            editRow(qryCharges);
            qryCharges->fieldByName(kExclude)->setValue(exclude);
            if (!exclude) {
                editRow(qryCases);
                qryCases->fieldByName(kExclude)->setValue(false);
                qryCases->post();
            }
            qryCharges->post();
        });
    } catch (...) {
        showStored({qryCharges, qryCases});
        throw;
    }
}

void TdtmTarvex::ApplyCaseLiveScanToCharges(bool exclude) {
    try {
        db::inTransaction(*dbJAIL, [&] {
            editRow(qryCases);
            qryCases->fieldByName(kExclude)->setValue(exclude);
            // This writes past qryCharges, covering the charges of the case in one statement. The
            // open charge rows therefore still show the old flag until they are reopened after the
            // transaction.
            dbJAIL->execute(
                QStringLiteral("UPDATE TVXCHARGE SET ExcludeFromLiveScan = :X WHERE BOOKNO = :B AND "
                               "CASENO = :C"),
                {{QStringLiteral("X"), exclude},
                 {QStringLiteral("B"), qryCases->fieldByName(QStringLiteral("BOOKNO"))->asString()},
                 {QStringLiteral("C"), qryCases->fieldByName(QStringLiteral("CASENO"))->asString()}});
            qryCases->post();
        });
    } catch (...) {
        showStored({qryCases, qryCharges});
        throw;
    }
    if (qryCharges->isActive()) ReopenKeepPosition(qryCharges);
}
