// Who receives an inmate's property, the release of a record's items to that person, and the
// storage places of a record and its items.
#include "dtmJailMNI.h"
#include "dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "utKvxLinkDll.h"

namespace {

QString personPart(const db::DataSet &person, const char *field) {
    return person.fieldByName(QLatin1String(field))->asString();
}

// The containers that hold items of the booking, or of one of its records.
QList<QVariantList> itemContainers(db::Connection &c, const QString &bookNo, const QString &propertyNo = {}) {
    // CONTAINERID 0 marks an item without a container, and the test drops null as well. DISTINCT
    // lists a container once however many items it holds. setContainersStatus reads the two
    // columns by position, so LOCKEY must stay first.
    if (propertyNo.isEmpty())
        return c.rows(
            QStringLiteral("SELECT DISTINCT LOCKEY, CONTAINERID FROM TVXPITEMS WHERE BOOKNO = :BOOKNO AND "
                           "CONTAINERID <> 0"),
            {{QStringLiteral("BOOKNO"), bookNo}});
    return c.rows(
        QStringLiteral("SELECT DISTINCT LOCKEY, CONTAINERID FROM TVXPITEMS WHERE BOOKNO = :BOOKNO AND "
                       "PROPERTYNO = :PROPERTYNO AND CONTAINERID <> 0"),
        {{QStringLiteral("BOOKNO"), bookNo}, {QStringLiteral("PROPERTYNO"), propertyNo}});
}

// "AVAILABLE": each container is free unless unreleased items of the booking still lie in it;
// "INUSE": each is in use.
void setContainersStatus(db::Connection &c, const QList<QVariantList> &containers, const char *status,
                         const QString &bookNo) {
    // Without dtmJAILCFG the statuses are left as they are, while the callers' own item updates
    // still go ahead.
    if (!dtmJAILCFG) return;
    // The connection is passed on so that the status change belongs to the caller's transaction
    // and sees the item rows it has just written.
    for (const QVariantList &r : containers)
        dtmJAILCFG->UpdateContainerStatus(r.value(0).toInt(), r.value(1).toInt(), QLatin1String(status),
                                          bookNo, &c);
}

} // namespace

// Lets the user pick a person and writes that person into the record or item named by sCaller. If
// nobody is picked, the number comes back empty and the name keeps the value it came with. The
// number is returned whether or not the write succeeded.
void TdtmTarvex::AddPropertyReleasePerson(const QString &sCaller, QString &sPropertyReleasePersonName,
                                          QString &sPropertyReleasePersonMNINo) {
    QString chosen;
    CallMasterNameIndexLinked(QString(), xsTvxUserName, QStringLiteral("Tarvex Record"), false, chosen);
    if (!chosen.isEmpty()) AppendFromMNIForPropertyRelease(sCaller, chosen, sPropertyReleasePersonName);
    sPropertyReleasePersonMNINo = chosen;
}

// Loads the person and marks the current row as released to them: sender PROPRELTO means the
// property record, PROPITEMRELTO the item. Any other sender writes nothing, leaves sName alone and
// still returns true. The row is posted here, so the caller has nothing left to save.
bool TdtmTarvex::AppendFromMNIForPropertyRelease(const QString &sSender, const QString &sMNINo,
                                                 QString &sName) {
    db::DataSet *person = dtmJailMNI->qryMNI_Select;
    // Stays null until a branch has chosen its dataset, so the error path cancels the edit on the
    // right one, or none if loading the person failed.
    db::DataSet *row = nullptr;
    try {
        ReopenWithParam(person, QStringLiteral("KORVID"), sMNINo);
        if (sSender == QLatin1String("PROPRELTO")) {
            row = qryProperty;
            row->edit();
            row->fieldByName(QStringLiteral("RELEASETOMNINO"))->setValue(personPart(*person, "KORVID"));
            // The record keeps the blank before an empty middle name.
            sName = personPart(*person, "LNAME").trimmed() + QLatin1Char(' ') +
                    personPart(*person, "FNAME").trimmed() + QLatin1Char(' ') +
                    personPart(*person, "MNAME").trimmed();
            row->fieldByName(QStringLiteral("RELEASETONAME"))->setValue(sName);
            row->fieldByName(QStringLiteral("PROPRELEASE"))->setValue(true);
            row->post();
        } else if (sSender == QLatin1String("PROPITEMRELTO")) {
            row = qryPropItems;
            row->edit();
            row->fieldByName(QStringLiteral("RELEASETOMNI"))->setValue(personPart(*person, "KORVID"));
            // Here the outer trim removes the blank that the record keeps: DOE, JOHN and no middle
            // name give "DOE JOHN" for an item, but "DOE JOHN " for a record.
            sName =
                (personPart(*person, "LNAME") + QLatin1Char(' ') + personPart(*person, "FNAME").trimmed() +
                 QLatin1Char(' ') + personPart(*person, "MNAME").trimmed())
                    .trimmed();
            row->fieldByName(QStringLiteral("RELEASENAME"))->setValue(sName);
            row->fieldByName(QStringLiteral("RELEASE"))->setValue(true);
            // Only the item branch stamps a release time; the record branch sets the recipient and
            // the flag.
            row->fieldByName(QStringLiteral("ReleasedDateTime"))->setValue(Now());
            row->post();
        }
        person->close();
        return true;
    } catch (const std::exception &e) {
        // The failure may come before edit() or after post(), so only an edit still open is
        // cancelled.
        if (row && row->isEditing()) row->cancel();
        person->close();
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TdtmTarvex.AppendFromMNIForPropertyRelease"));
        return false;
    }
}

// Releases what is still unreleased in one record; items handed out earlier keep their own
// recipient and time. All rows get the same time because the caller passes it in. Errors are not
// caught, so the update can form part of a larger transaction on c.
void TdtmTarvex::ReleasePropertyRecordItems(db::Connection &c, const QString &sBookno,
                                            const QString &sPropertyNo, const QString &sName,
                                            const QString &sMNINO, const QDateTime &at) {
    c.execute(
        QStringLiteral("UPDATE TVXPITEMS SET RELEASE = :RELEASE, RELEASENAME = :RELEASENAME, RELEASETOMNI = "
                       ":RELEASETOMNI, ReleasedDateTime = :ReleasedDateTime WHERE BOOKNO = :BOOKNO AND "
                       "PROPERTYNO = :PROPERTYNO AND (RELEASE = 0 OR RELEASE IS NULL)"),
        {{QStringLiteral("RELEASE"), true},
         {QStringLiteral("RELEASENAME"), sName},
         {QStringLiteral("RELEASETOMNI"), sMNINO},
         {QStringLiteral("ReleasedDateTime"), at},
         {QStringLiteral("BOOKNO"), sBookno},
         {QStringLiteral("PROPERTYNO"), sPropertyNo}});
}

// The version for screens: it runs the release on dbJAIL and shows any error itself. A single
// UPDATE needs no transaction around it. Nothing is returned, so the caller learns of a failure
// only through the message the user sees.
void TdtmTarvex::GoReleasePropertyItems(const QString &sBookno, const QString &sPropertyNo,
                                        const QString &sName, const QString &sMNINO) {
    ui::WaitCursor wait;
    try {
        ReleasePropertyRecordItems(*dbJAIL, sBookno, sPropertyNo, sName, sMNINO, Now());
    } catch (const std::exception &e) {
        // The wait cursor object is still alive here, so the arrow is set by hand before the
        // message box opens.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Location : TdtmTarvex.GoReleasePropertyItems"));
    }
}

// Takes all items of the current record out of their containers, released ones included, and frees
// the containers. Every failure inside the transaction leaves as db::Abort after its message, so a
// caller can stop without showing it again.
void TdtmTarvex::ClearAsignContainersFromPropItems() {
    const QString propertyNo = qryProperty->fieldByName(QStringLiteral("PROPERTYNO"))->asString();
    try {
        // Joins the caller's transaction (a location change): the record, its items and their
        // containers change together or not at all.
        db::inTransaction(*dbJAIL, [&] {
            // The list must be read before the update. If the items lie in containers 5 and 8, it
            // holds both; after the update each CONTAINERID is 0 and the same query would find
            // nothing to free.
            const QList<QVariantList> left = itemContainers(*dbJAIL, xsTvxNO, propertyNo);
            dbJAIL->execute(
                QStringLiteral("UPDATE TVXPITEMS SET LOCKEY = :LOCKEY, LOCATION = :LOCATION, CONTAINERID = "
                               ":CONTAINERID WHERE BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO"),
                {{QStringLiteral("LOCKEY"), 0},
                 {QStringLiteral("LOCATION"), QString()},
                 {QStringLiteral("CONTAINERID"), 0},
                 {QStringLiteral("BOOKNO"), xsTvxNO},
                 {QStringLiteral("PROPERTYNO"), propertyNo}});
            // A container the items leave is free again unless other items still lie in it.
            setContainersStatus(*dbJAIL, left, "AVAILABLE", xsTvxNO);
        });
    } catch (const db::Abort &) {
        throw; // shown by the container's status update
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Location : TdtmTarvex.ClearAsignContainersFromPropItems"));
        throw db::Abort(); // the caller's change fails with it
    }
}

// Takes a place in the location and returns whether one was free. With ALLOW 2, ONLOC 2 and
// AVAILABLE wrongly at 1, the increment matches no row, the second update sets AVAILABLE to 0, and
// the result is false.
bool TdtmTarvex::AddToNewPropertyLocation(int iLocKey) {
    // Declared outside the block so that the result outlives the transaction. If the transaction
    // itself fails after the count, the handlers return false regardless of this value.
    bool counted = false;
    try {
        db::inTransaction(*dbJAIL, [&] {
            counted = IncrementContainersInUse(iLocKey, dbJAIL);
            // A location that had no free place is marked so, whatever it said before.
            if (!counted)
                dbJAIL->execute(
                    QStringLiteral("UPDATE CFGPROPL SET AVAILABLE = CASE WHEN ONLOC < ALLOW THEN 1 ELSE 0 "
                                   "END WHERE LOCKEY = :LOCKEY"),
                    {{QStringLiteral("LOCKEY"), iLocKey}});
        });
        return counted;
    } catch (const db::Abort &) {
        return false; // shown where it happened
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Procedure : TdtmTarvex.AddToNewPropertyLocation"));
        return false;
    }
}

// Covers every record of the booking, since no property number is given. Releases must already be
// written on c, otherwise their items still hold the containers. Errors go to the caller, whose
// transaction this is meant to share.
void TdtmTarvex::FreeBookingContainers(const QString &sBookNo, db::Connection &c) {
    setContainersStatus(c, itemContainers(c, sBookNo), "AVAILABLE", sBookNo);
}

// Takes back the release of a whole record: its items, the record itself and the container
// statuses, in one transaction. Items that were released singly are reset too, because the update
// does not look at who received them or when.
void TdtmTarvex::GoUnreleasePropertyItems(const QString &sBookNo, const QString &sPropertyNo) {
    ui::WaitCursor wait;
    const db::Params keys{{QStringLiteral("BOOKNO"), sBookNo}, {QStringLiteral("PROPERTYNO"), sPropertyNo}};
    try {
        db::inTransaction(*dbJAIL, [&] {
            // Each statement gets its own copy of the two keys, so neither is handed parameters
            // that belong only to the other.
            db::Params items = keys;
            items.set(QStringLiteral("RELEASE"), false);
            items.set(QStringLiteral("RELEASENAME"), QString());
            items.set(QStringLiteral("RELEASETOMNI"), QString());
            // A null that still carries the date-time type, so the column is cleared with a NULL
            // of its own kind instead of an empty text.
            items.set(QStringLiteral("ReleasedDateTime"), QVariant(QMetaType::fromType<QDateTime>()));
            dbJAIL->execute(
                QStringLiteral("UPDATE TVXPITEMS SET RELEASE = :RELEASE, RELEASENAME = :RELEASENAME, "
                               "RELEASETOMNI = :RELEASETOMNI, ReleasedDateTime = :ReleasedDateTime "
                               "WHERE BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO"),
                items);
            db::Params record = keys;
            // Each name serves as both column and parameter in the statement below, so a change to
            // one has to be made in both places.
            for (const char *name : {"RETOFFNO", "RETOFFNAME", "RELEASETONAME", "RELEASETOMNINO"})
                record.set(QLatin1String(name), QString());
            // With this flag off, PropertyItemGap checks the record's items for missing details
            // again.
            record.set(QStringLiteral("PROPRELEASE"), false);
            dbJAIL->execute(
                QStringLiteral("UPDATE TVXIPROP SET RETDATE = NULL, RETTIME = NULL, RETOFFNO = :RETOFFNO, "
                               "PROPRELEASE = :PROPRELEASE, RETOFFNAME = :RETOFFNAME, RELEASETONAME = "
                               ":RELEASETONAME, RELEASETOMNINO = :RELEASETOMNINO WHERE BOOKNO = :BOOKNO "
                               "AND PROPERTYNO = :PROPERTYNO"),
                record);
            // The items lie in their containers again.
            setContainersStatus(*dbJAIL, itemContainers(*dbJAIL, sBookNo, sPropertyNo), "INUSE", sBookNo);
        });
    } catch (const db::Abort &) {
        // shown by the container's status update; nothing was changed
    } catch (const std::exception &e) {
        // As in GoReleasePropertyItems, the arrow has to be restored while the wait cursor object
        // still exists.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TdtmTarvex.GoUnreleasePropertyItems"));
    }
}
