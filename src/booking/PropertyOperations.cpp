// Property records, their items, and the storage places of the jail's property rooms.
#include "dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "platform/db/Money.h"
#include "platform/ui/MessageBox.h"

namespace {

// Looks the field up with findField, so a dataset without that column reads as an empty string,
// which PropertyItemGap then treats as not entered.
QString propText(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// A column the dataset does not have counts as false, just as propText turns one into an empty
// string.
bool propFlag(const db::DataSet *d, const char *field) {
    const db::Field *f = d->findField(QLatin1String(field));
    return f && f->asBoolean();
}

// Unlike the two readers above, this uses the field without testing for it, so the column must be
// part of the dataset's query.
void propSet(db::DataSet *d, const char *field, const QVariant &v) {
    d->fieldByName(QLatin1String(field))->setValue(v);
}

// Turns a null key into 0. Callers treat 0 as "no location" and only touch the counts of keys
// above 0.
int propLocationKey(const QVariant &v) {
    return v.isNull() ? 0 : v.toInt();
}

// The new count of a location after a change of `delta` places, kept within 0..ALLOW, and the
// availability that goes with it. Both are one statement, so that count and flag never part.
QString propPlacesUpdate(int delta) {
    // Only the sign of delta is used: the step is one place, and callers pass +1 or -1. COALESCE
    // lets a location that was never counted start from 0.
    const QString next = QStringLiteral("(COALESCE(ONLOC, 0) %1 1)").arg(delta > 0 ? '+' : '-');
    // With ALLOW 3 and ONLOC 3, adding gives 4, which is cut back to 3; with ONLOC 0, subtracting
    // gives -1, which becomes 0. A location with ALLOW 0 stays at 0. The one arg() call fills
    // every %1 in the text.
    const QString clamped = QStringLiteral("(CASE WHEN %1 <= 0 OR ALLOW <= 0 THEN 0 WHEN %1 > ALLOW THEN "
                                           "ALLOW ELSE %1 END)")
                                .arg(next);
    // The clamped expression appears twice because the right-hand sides of an UPDATE read the old
    // column values, so AVAILABLE cannot refer to the new ONLOC. The WHERE clause has to stay
    // last: IncrementContainersInUse appends a further AND condition to this text.
    return QStringLiteral(
               "UPDATE CFGPROPL SET ONLOC = %1, AVAILABLE = CASE WHEN %1 < ALLOW THEN 1 ELSE 0 END "
               "WHERE LOCKEY = :LOCKEY")
        .arg(clamped);
}

// PropertyItemGap picks these by index, so the order is fixed: 0 cash amount, 1 container, 2 item
// type, 3 quantity, 4 description.
const char *const kPropIncompleteTexts[] = {"You must enter a Cash Amount.", "You must enter a Container.",
                                            "You must enter an Item Type.", "You must enter a Quantity.",
                                            "You must enter a Description."};

} // namespace

// On success the new record is left in insert state with its keys filled in; nothing is stored
// until it is posted, for which PostPropertyRec also counts the storage place. Returns false when
// the user declines or a step fails.
bool TdtmTarvex::AddPropertyRec() {
    if (!ui::MessageBox::confirm(
            QStringLiteral("Add new $ record?").replace('$', QStringLiteral("PROPERTY"))))
        return false;
    try {
        int next = 0;
        // The call yields two forms of the number: the returned text goes to PROPERTYNO, and the
        // integer written into next goes to PROPERTYINT.
        const QString number =
            dtmJailGetNextNumber->NextNumber(TvxNumberKind::Property, QStringList{xsTvxNO}, next);
        xsPROPERTYNO = number;
        // append() needs an open dataset, so a closed one is first opened for the current booking.
        if (!qryProperty->isActive()) ReopenWithParam(qryProperty, QStringLiteral("BOOKNO"), xsTvxNO);
        qryProperty->append();
        propSet(qryProperty, "PROPERTYNO", number);
        propSet(qryProperty, "PROPERTYINT", next);
        propSet(qryProperty, "BOOKNO", xsTvxNO);
        propSet(qryProperty, "KORVID", xsTvxMNINO);
        propSet(qryProperty, "PROPRELEASE", false);
        // The clock is read once and split, so midnight cannot fall between the two fields. At
        // 14:30, RECDATE gets the day at 00:00 and RECTIME gets 14:30 on 1899-12-30, the zero day
        // of OLE date values.
        const QDateTime t = Now();
        propSet(qryProperty, "RECDATE", QDateTime(t.date(), QTime(0, 0)));
        propSet(qryProperty, "RECTIME", QDateTime(QDate(1899, 12, 30), t.time()));
        return true;
    } catch (const std::exception &e) {
        // The failure may have come before append(), so cancel() runs only when there is a started
        // row to drop.
        if (qryProperty->isEditing()) qryProperty->cancel();
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / Procedure : TdtmTarvex.AddPropertyRec"));
        return false;
    }
}

// Refuses when there is no record or when items still refer to it, then asks the user, and only
// then deletes. Returns true only once the transaction has gone through.
bool TdtmTarvex::DeletePropertyRec() {
    try {
        if (!qryProperty->isActive() || qryProperty->isEmpty()) {
            ui::MessageBox::ask(ui::BoxIcon::Question,
                                QStringLiteral("There are no records available to delete."), {ui::Ok});
            return false;
        }
        // Asked of the database, not of the item list, which may show another record.
        const QString bookNo = propText(qryProperty, "BOOKNO");
        const QString propertyNo = propText(qryProperty, "PROPERTYNO");
        const int items =
            dbJAIL
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM TVXPITEMS WHERE BOOKNO = :BOOKNO "
                                        "AND PROPERTYNO = :PROPERTYNO"),
                         {{QStringLiteral("BOOKNO"), bookNo}, {QStringLiteral("PROPERTYNO"), propertyNo}})
                .toInt();
        if (items > 0) {
            ui::MessageBox::information(
                QStringLiteral("This property record has items related to it. You cannot "
                               "delete this\rrecord until the items are deleted."));
            return false;
        }
        if (!ui::MessageBox::confirm(
                QStringLiteral("Are you sure you want to delete the selected Property \r\n"
                               "Record?")))
            return false;
        // Read before remove(), because afterwards this row is no longer the current one and its
        // location would be lost.
        const int lockey = propLocationKey(qryProperty->value(QStringLiteral("LOCKEY")));
        // The place is given back and the record removed in one transaction. If
        // SubtractFromLocation fails it throws db::Abort, which leaves the block before remove()
        // is reached.
        db::inTransaction(*dbJAIL, [&] {
            if (lockey > 0) SubtractFromLocation(lockey, dbJAIL);
            qryProperty->remove();
        });
        return true;
    } catch (const db::Abort &) {
        return false; // told where it happened
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On : TdtmTarvex.DeletePropertyRec"));
        return false;
    }
}

// Stores the pending record and moves its storage place along with it; does nothing when no edit
// is open. It catches nothing, so a failure reaches the caller and the record does not count as
// posted.
void TdtmTarvex::PostPropertyRec() {
    if (!qryProperty->isEditing()) return;
    db::Field *key = qryProperty->fieldByName(QStringLiteral("LOCKEY"));
    const bool inserting = qryProperty->state() == db::DataSetState::Insert;
    // A new record has not been counted anywhere yet, so its old location is taken as 0. For an
    // edit, going from 4 to 7 frees a place in 4 and takes one in 7, going from 4 to null only
    // frees, and 4 to 4 leaves the counts alone.
    const int before = inserting ? 0 : propLocationKey(key->oldValue());
    const int after = propLocationKey(key->value());
    db::inTransaction(*dbJAIL, [&] {
        if (before != after) {
            if (before > 0) SubtractFromLocation(before, dbJAIL);
            if (after > 0) IncrementContainersInUse(after, dbJAIL);
        }
        qryProperty->post();
    });
}

// Keeps the item list on the record just scrolled to. The names joined by a semicolon match the
// values by position, so both lists must keep the same order.
void TdtmTarvex::qryPropertyAfterScroll(db::DataSet &dataSet) {
    ReopenWithParam(qryPropItems, QStringLiteral("BookNo;PropertyNo"),
                    QVariantList{propText(&dataSet, "BOOKNO"), propText(&dataSet, "PROPERTYNO")});
}

// Starts a new item for the current record and leaves it in insert state for the caller to
// complete and post. With ShowMessage false the question is skipped. Returns false if the user
// says no or any step fails.
bool TdtmTarvex::AddPropItems(bool ShowMessage) {
    if (ShowMessage &&
        ui::MessageBox::ask(ui::BoxIcon::Information,
                            QStringLiteral("Add new $ record?").replace('$', QStringLiteral("PROPERTY ITEM")),
                            {ui::Yes, ui::No}) != ui::Yes)
        return false;
    try {
        // The record is posted before anything is read from it, so the item number is drawn for a
        // stored BOOKNO and PROPERTYNO. If posting fails, no item is started.
        PostPropertyRec();
        const QString bookNo = propText(qryProperty, "BOOKNO");
        const QString propertyNo = propText(qryProperty, "PROPERTYNO");
        int next = 0;
        const QString number =
            dtmJailGetNextNumber->NextNumber(TvxNumberKind::PropItem, QStringList{bookNo, propertyNo}, next);
        xsPROPITEMNO = number;
        if (!qryPropItems->isActive())
            ReopenWithParam(qryPropItems, QStringLiteral("BookNo;PropertyNo"),
                            QVariantList{bookNo, propertyNo});
        qryPropItems->append();
        propSet(qryPropItems, "PROPITEMNO", number);
        propSet(qryPropItems, "PROPITEMINT", next);
        propSet(qryPropItems, "PROPERTYNO", xsPROPERTYNO);
        propSet(qryPropItems, "BOOKNO", xsTvxNO);
        propSet(qryPropItems, "KORVID", xsTvxMNINO);
        // Description, container and location key describe one place and are set together, just as
        // ClearAsignContainersFromPropItems resets them together.
        propSet(qryPropItems, "LOCATION", xsActualContainerDesc);
        propSet(qryPropItems, "CONTAINERID", xiActualContainerKey);
        propSet(qryPropItems, "LOCKEY", xiActualLocationKey);
        propSet(qryPropItems, "CASHAMOUNT", 0);
        return true;
    } catch (const std::exception &e) {
        // An error in PostPropertyRec or NextNumber arrives here before an item row exists, hence
        // the test before cancel().
        if (qryPropItems->isEditing()) qryPropItems->cancel();
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On: TdtmTarvex.AddPropItems"));
        return false;
    }
}

// Null counts as 0 on both sides. ALLOW 3 with ONLOC 2 has room, 3 with 3 has none, and a null or
// zero ALLOW never has any.
bool TdtmTarvex::PropLocationHasRoom(const QVariant &allow, const QVariant &onLoc) {
    const int places = allow.isNull() ? 0 : allow.toInt();
    const int used = onLoc.isNull() ? 0 : onLoc.toInt();
    return places >= 1 && used < places;
}

// Judges the row on which tblCFGPROPL currently stands, so the caller must have moved to the
// wanted location. The answer comes from loaded data and may be behind the database; the binding
// test is the one inside IncrementContainersInUse. A closed or empty table gives false.
bool TdtmTarvex::PropLocationAvailable() {
    try {
        const db::DataSet *l = dtmJAILCFG->tblCFGPROPL;
        if (!l->isActive() || l->isEmpty()) return false;
        return PropLocationHasRoom(l->value(QStringLiteral("ALLOW")), l->value(QStringLiteral("ONLOC")));
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure : TdtmTarvex.PropLocationAvailable"));
        return false;
    }
}

// Gives one place back, on the passed connection or on dbJAIL when it is null. It returns true
// even if no row has that key. A failure is shown here and then thrown as db::Abort, so the
// caller's transaction ends and the message need not appear twice.
bool TdtmTarvex::SubtractFromLocation(int iLocKey, db::Connection *connection) {
    try {
        (connection ? connection : dbJAIL)
            ->execute(propPlacesUpdate(-1), {{QStringLiteral("LOCKEY"), iLocKey}});
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / Procedure: TdtmTarvex.SubtractFromLocation"));
        throw db::Abort();
    }
}

// Returns true when a place was taken, false when the location is full, has no ALLOW or does not
// exist. Test and count are one UPDATE, so two users cannot both take the last place. Errors are
// shown and end the caller's transaction through db::Abort.
bool TdtmTarvex::IncrementContainersInUse(int iLockey, db::Connection *connection) {
    try {
        // Only a location with a free place counts one more.
        return (connection ? connection : dbJAIL)
                   ->execute(propPlacesUpdate(+1) + QStringLiteral(" AND COALESCE(ONLOC, 0) < ALLOW"),
                             {{QStringLiteral("LOCKEY"), iLockey}}) > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TdtmTarvex.IncrementContainersInUse"));
        throw db::Abort();
    }
}

// Marks a container available once no unreleased item of any booking lies in it; a null RELEASE
// counts as unreleased. With two items inside, releasing the first changes nothing and releasing
// the second frees it. The item's own change must therefore be written first, and be visible on
// the same connection.
void TdtmTarvex::SubstracItemFromContainer(int iLockey, int iContainerKey, db::Connection *connection) {
    try {
        (connection ? connection : dbJAIL)
            ->execute(QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = :AVAILABLE WHERE LOCKEY = :LOCKEY AND "
                                     "CONTAINERID = :CONTAINERID AND NOT EXISTS (SELECT 1 FROM TVXPITEMS I "
                                     "WHERE I.LOCKEY = :LOCKEY AND I.CONTAINERID = :CONTAINERID AND "
                                     "(I.RELEASE = 0 OR I.RELEASE IS NULL))"),
                      {{QStringLiteral("AVAILABLE"), 1},
                       {QStringLiteral("LOCKEY"), iLockey},
                       {QStringLiteral("CONTAINERID"), iContainerKey}});
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" On TdtmTarvex.SubstracItemFromContainer"));
        throw db::Abort();
    }
}

// Returns the text for the first thing missing, or an empty string when the item may be saved. It
// works on the passed facts alone, without datasets or messages, and the order of the tests
// decides which text the user sees.
QString TdtmTarvex::PropertyItemGap(const TPropItemFacts &item) {
    // Blanks and case do not matter, so " fa " passes. Unless both levels read FA, the item is not
    // checked at all.
    auto full = [](const QString &level) { return level.trimmed().toUpper() == QLatin1String("FA"); };
    if (!full(item.programLevel) || !full(item.addPropertyLevel)) return {};
    if (item.recordReleased) return {};
    // A cash item needs only its amount; container, type and quantity are asked of other items.
    // For example, a non-cash item kept by the inmate, with a type but quantity 0, passes the
    // container test and gets text 3.
    if (item.cash) {
        if (!item.hasCashAmount) return QString::fromLatin1(kPropIncompleteTexts[0]);
    } else {
        if (item.container.trimmed().isEmpty() && !item.keptByInmate)
            return QString::fromLatin1(kPropIncompleteTexts[1]);
        if (item.groupId.trimmed().isEmpty()) return QString::fromLatin1(kPropIncompleteTexts[2]);
        if (item.qty == 0) return QString::fromLatin1(kPropIncompleteTexts[3]);
    }
    // Applies to cash and other items alike, but only when the setting demands it and the item has
    // not been released.
    if (item.descriptionMandatory && !item.released && item.description.trimmed().isEmpty())
        return QString::fromLatin1(kPropIncompleteTexts[4]);
    return {};
}

// Gathers the facts from the current record and item rows and shows the first gap. Quantity and
// description come from the caller, so they need not be in the row yet. Returns true when
// complete; an exception gives false without a message.
bool TdtmTarvex::CheckForCompletePropertyItemInformation(int iQty, const QString &sDescription) {
    try {
        TPropItemFacts item;
        item.programLevel = xsTvxAccessLevel;
        item.addPropertyLevel = xsAddProperty;
        item.recordReleased = propFlag(qryProperty, "PROPRELEASE");
        item.cash = propFlag(qryPropItems, "CASH");
        // An amount of nothing is no amount: new items start at 0.
        const db::Field *amount = qryPropItems->findField(QStringLiteral("CASHAMOUNT"));
        item.hasCashAmount = amount && !db::Money::fromVariant(amount->value()).isZero();
        item.container = propText(qryPropItems, "LOCATION");
        item.keptByInmate = propFlag(qryPropItems, "KeptByInmate");
        item.groupId = propText(qryPropItems, "GROUPID");
        item.qty = iQty;
        item.released = propFlag(qryPropItems, "RELEASE");
        item.description = sDescription;
        // Only the exact text "1" makes the description mandatory; without dtmSharedINI, or with
        // no such setting, it stays optional.
        item.descriptionMandatory =
            dtmSharedINI && dtmSharedINI->GetStringValue(QStringLiteral("Booking"),
                                                         QStringLiteral("PropertyDescriptionMandatory"),
                                                         QString()) == QLatin1String("1");
        const QString gap = PropertyItemGap(item);
        if (gap.isEmpty()) return true;
        ui::MessageBox::information(gap);
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

// Tells whether the record holds at least one cash item. The READUNCOMMITTED hint makes the count
// include rows of transactions still open and keeps it from waiting for them. After an error it
// also returns false, once the message has been shown.
bool TdtmTarvex::CheckForCashPropertyItemOnInmatePropertyRecord(const QString &sBookno,
                                                                const QString &sPropertyNo) {
    try {
        return dbJAIL
                   ->scalar(
                       QStringLiteral("SELECT Count(Bookno) FROM TVXPITEMS (READUNCOMMITTED) WHERE CASH = "
                                      ":CASH AND PROPERTYNO = :PROPERTYNO AND BOOKNO = :BOOKNO"),
                       {{QStringLiteral("CASH"), 1},
                        {QStringLiteral("PROPERTYNO"), sPropertyNo},
                        {QStringLiteral("BOOKNO"), sBookno}})
                   .toInt() > 0;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(
            messageOf(e) +
            QStringLiteral(" / Procedure : TdtmTarvex.CheckForCashPropertyItemOnInmatePropertyRecord"));
        return false;
    }
}

// Returns true even when the item had no image. Unlike the location methods it does not throw
// db::Abort on failure, so a caller inside a transaction has to test the result to stop it.
bool TdtmTarvex::DeletePropItemImage(const QString &sPropItemUniqueKey, db::Connection *connection) {
    try {
        (connection ? connection : dbJAIL)
            ->execute(QStringLiteral("DELETE FROM TVXIMAGES WHERE FK_UNIQUEKEY = :FK_UNIQUEKEY "),
                      {{QStringLiteral("FK_UNIQUEKEY"), sPropItemUniqueKey}});
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::warning(messageOf(e) + QStringLiteral(" On : TdtmTarvex.DeletePropItemImage"));
        return false;
    }
}
