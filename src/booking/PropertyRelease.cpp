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

} // namespace

void TdtmTarvex::AddPropertyReleasePerson(const QString &sCaller, QString &sPropertyReleasePersonName,
                                          QString &sPropertyReleasePersonMNINo) {
    QString chosen;
    CallMasterNameIndexLinked(QString(), xsTvxUserName, QStringLiteral("Tarvex Record"), false, chosen);
    if (!chosen.isEmpty()) AppendFromMNIForPropertyRelease(sCaller, chosen, sPropertyReleasePersonName);
    sPropertyReleasePersonMNINo = chosen;
}

bool TdtmTarvex::AppendFromMNIForPropertyRelease(const QString &sSender, const QString &sMNINo,
                                                 QString &sName) {
    db::DataSet *person = dtmJailMNI->qryMNI_Select;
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
            sName =
                (personPart(*person, "LNAME") + QLatin1Char(' ') + personPart(*person, "FNAME").trimmed() +
                 QLatin1Char(' ') + personPart(*person, "MNAME").trimmed())
                    .trimmed();
            row->fieldByName(QStringLiteral("RELEASENAME"))->setValue(sName);
            row->fieldByName(QStringLiteral("RELEASE"))->setValue(true);
            row->fieldByName(QStringLiteral("ReleasedDateTime"))->setValue(Now());
            row->post();
        }
        person->close();
        return true;
    } catch (const std::exception &e) {
        if (row && row->isEditing()) row->cancel();
        person->close();
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure : TdtmTarvex.AppendFromMNIForPropertyRelease"));
        return false;
    }
}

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

void TdtmTarvex::GoReleasePropertyItems(const QString &sBookno, const QString &sPropertyNo,
                                        const QString &sName, const QString &sMNINO) {
    ui::WaitCursor wait;
    try {
        ReleasePropertyRecordItems(*dbJAIL, sBookno, sPropertyNo, sName, sMNINO, Now());
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Location : TdtmTarvex.GoReleasePropertyItems"));
    }
}

void TdtmTarvex::ClearAsignContainersFromPropItems() {
    const db::Params keys{
        {QStringLiteral("BOOKNO"), xsTvxNO},
        {QStringLiteral("PROPERTYNO"), qryProperty->fieldByName(QStringLiteral("PROPERTYNO"))->asString()}};
    try {
        db::inTransaction(*dbJAIL, [&] {
            const QList<QVariantList> left = dbJAIL->rows(
                QStringLiteral(
                    "SELECT DISTINCT LOCKEY, CONTAINERID FROM TVXPITEMS WHERE BOOKNO = :BOOKNO AND "
                    "PROPERTYNO = :PROPERTYNO AND CONTAINERID <> 0"),
                keys);
            db::Params p = keys;
            p.set(QStringLiteral("LOCKEY"), 0);
            p.set(QStringLiteral("LOCATION"), QString());
            p.set(QStringLiteral("CONTAINERID"), 0);
            dbJAIL->execute(
                QStringLiteral("UPDATE TVXPITEMS SET LOCKEY = :LOCKEY, LOCATION = :LOCATION, CONTAINERID = "
                               ":CONTAINERID WHERE BOOKNO = :BOOKNO AND PROPERTYNO = :PROPERTYNO"),
                p);
            // A container the items leave is free again unless other items still lie in it.
            if (dtmJAILCFG)
                for (const QVariantList &r : left)
                    dtmJAILCFG->UpdateContainerStatus(r.value(0).toInt(), r.value(1).toInt(),
                                                      QStringLiteral("AVAILABLE"), xsTvxNO, dbJAIL);
        });
    } catch (const db::Abort &) {
        // shown by the container's status update; nothing was changed
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" Location : TdtmTarvex.ClearAsignContainersFromPropItems"));
    }
}
