// Jail property issued to an inmate: issuing several items at once, and the questions and writes
// of the release about items still out.
#include "dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"

// One transaction covers the whole list: if an insert throws, the rows already inserted go back
// with it and the exception reaches the caller. An empty list writes nothing.
void TdtmTarvex::IssueProperty(const QString &sBookNo, const QList<TIssuedItem> &items,
                               const QString &sOfficerPerNo) {
    // Read once before the loop, so items handed out together share one IssuedOn.
    const QDateTime issuedOn = Now();
    db::inTransaction(*dbJAIL, [&] {
        for (const TIssuedItem &i : items) {
            // The key decides both size columns. Without a SizeKey, Size and CfgIssuePropSizeFKey
            // become NULL together, even when SizeName holds text.
            const bool sized = !i.SizeKey.isEmpty();
            dbJAIL->execute(
                QStringLiteral(
                    "INSERT INTO TVXISSUEDPROP (BookNo, Item, Size, UniqueKey, CfgIssuePropFKey, "
                    "CfgIssuePropSizeFKey, IssuedOn, IssuedByPerNo, Quantity, Returned) VALUES "
                    "(:BookNo, :Item, :Size, :UniqueKey, :CfgIssuePropFKey, :CfgIssuePropSizeFKey, "
                    ":IssuedOn, :IssuedByPerNo, :Quantity, 0)"),
                {{QStringLiteral("BookNo"), sBookNo},
                 {QStringLiteral("Item"), i.ItemName},
                 {QStringLiteral("Size"), sized ? QVariant(i.SizeName) : QVariant()},
                 {QStringLiteral("UniqueKey"), NewUniqueKey()},
                 {QStringLiteral("CfgIssuePropFKey"), i.ItemKey},
                 {QStringLiteral("CfgIssuePropSizeFKey"), sized ? QVariant(i.SizeKey) : QVariant()},
                 {QStringLiteral("IssuedOn"), issuedOn},
                 {QStringLiteral("IssuedByPerNo"), sOfficerPerNo},
                 {QStringLiteral("Quantity"), i.Quantity}});
        }
    });
}

// Walks the booking's rows in the shared dataset and marks those still out. Answers true as well
// when there was nothing to mark, and false once the failure has been shown to the user. It opens
// no transaction of its own.
bool TdtmTarvex::ReturnIssuedPropertyOnInmateRelease(const QString &sBookNo) {
    db::DataSet *q = qryTvxIssuedProp;
    try {
        ReopenWithParam(q, QStringLiteral("BookNo"), sBookNo);
        for (q->first(); !q->eof(); q->next()) {
            // Rows already returned are passed over, so they are not posted again.
            if (q->fieldByName(QStringLiteral("Returned"))->asBoolean()) continue;
            q->edit();
            q->fieldByName(QStringLiteral("Returned"))->setValue(true);
            q->post();
        }
        return true;
    } catch (const std::exception &e) {
        // A failed post can leave the row in edit state; the pending change is dropped before the
        // message box opens.
        if (q->isEditing()) q->cancel();
        ui::MessageBox::warning(
            QString::fromUtf8(e.what()) +
            QStringLiteral(" / Procedure : TdtmTarvex.ReturnIssuedPropertyOnInmateRelease"));
        return false;
    }
}
