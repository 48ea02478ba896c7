/*
 * Connects to the person index and answers questions about one person: phone, address, precaution
 * flag, warrants, whether the number exists. The constructor prepares one connection and the
 * datasets on it; the methods set a person number, open a dataset and read its first row. The
 * datasets are shared, and code outside this class opens them too, so a call replaces what was
 * loaded before. Phone, address and existence lookups log and show their failures and return a
 * blank or false, while the precaution and warrant lookups let errors reach the caller.
 */
#include "dtmJailMNI.h"
#include "dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/ui/MessageBox.h"

// The constructor does not set this pointer; whoever creates the module must. Users such as the
// visitor refresh test it for null.
TdtmJailMNI *dtmJailMNI = nullptr;

namespace {

// Called from catch blocks, where an exception thrown by the close would take the place of the
// error being handled.
void closeQuietly(db::DataSet *q) {
    try {
        q->close();
    } catch (...) {
    }
}

// Newest first, a missing date last, alike on both backends (they sort nulls differently).
QString newestFirst(const QString &column) {
    // Both %1 are replaced by the same column. For 5 May, null and 7 May the first key is 0, 1 and
    // 0, which gives 7 May, 5 May, null.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 1 ELSE 0 END, %1 DESC").arg(column);
}

// "LNAME FNAME MNAME", each trimmed, a missing part counting as empty.
void addFullName(db::DataSet *d) {
    d->addCalculatedField(QStringLiteral("FullName"), db::FieldType::String);
    d->onCalcFields = [](db::DataSet &ds) {
        auto part = [&ds](const char *name) {
            return ds.fieldByName(QLatin1String(name))->asString().trimmed();
        };
        // Both separators are written even for missing parts, so a person without a middle name
        // gets a trailing space.
        ds.fieldByName(QStringLiteral("FullName"))
            ->setValue(part("LNAME") + ' ' + part("FNAME") + ' ' + part("MNAME"));
    };
}

// Logs before showing the box, so the entry exists while the message still waits for the user.
void reportFailure(const std::exception &e, const char *operation) {
    const QString text =
        messageOf(e) + QStringLiteral(" / Procedure: TdtmJailMNI.") + QLatin1String(operation);
    LogError(QStringLiteral("N/A"), text);
    ui::MessageBox::error(text);
}

} // namespace

TdtmJailMNI::TdtmJailMNI(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailMNI"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    dbMNI = TKvxSQLDatabase::Create(this, QStringLiteral("dbMNI"), QStringLiteral("MNI"), KvxConfigInfo);
    dbMNI->Options.Provider = QStringLiteral("SQLOLEDB.1");
    // Taken right after creation, before this class opens anything, so true means that the
    // connection came up already open. The guards at the end receive the address of this member,
    // not a copy.
    xbBuiltWithDBConnected = dbMNI->isOpen();

    auto query = [this](const char *name, const QString &sql) {
        auto *q = new TKvxMSQuery(this, dbMNI);
        q->setObjectName(QLatin1String(name));
        q->setSql(sql);
        return q;
    };
    auto table = [this](const char *name, const char *tableName, const char *order) {
        auto *t = new TKvxMSTable(this, dbMNI);
        t->setObjectName(QLatin1String(name));
        t->SetTableName(QLatin1String(tableName));
        t->setOrderFields(QLatin1String(order));
        return t;
    };
    auto readOnly = [](TKvxMSQuery *q) {
        q->RecordLocksMake = false;
        q->readOnly = true;
        return q;
    };

    qryMNI_Select =
        query("qryMNI_Select", QStringLiteral("SELECT * FROM MNI (READUNCOMMITTED) WHERE KORVID = :KORVID"));
    addFullName(qryMNI_Select);
    tblMNI = table("tblMNI", "MNI", "KORVID");
    addFullName(tblMNI);

    // Several rows may be marked current; readers take the first, which this order makes the
    // newest.
    qryMNI_Add_Select = query("qryMNI_Add_Select",
                              QStringLiteral("SELECT * FROM MNI_Add (READUNCOMMITTED) WHERE KORVID = :KORVID "
                                             "AND CurrentAdd = 1 ORDER BY ") +
                                  newestFirst(QStringLiteral("Date")));
    tblMNI_ADD = table("tblMNI_ADD", "MNI_Add", "KORVID");

    qryMNI_OCCU_Select =
        query("qryMNI_OCCU_Select",
              QStringLiteral("SELECT * FROM MNI_Occu (READUNCOMMITTED) WHERE KORVID = :KORVID ORDER BY ") +
                  newestFirst(QStringLiteral("Date")));
    tblMNI_OCCU = table("tblMNI_OCCU", "MNI_Occu", "KORVID");

    // Date and time are separate columns, so pictures of the same day are told apart by the second
    // key.
    const QString newestPicture =
        newestFirst(QStringLiteral("DATE")) + QStringLiteral(", ") + newestFirst(QStringLiteral("TIME"));
    qryMNI_MUG_Select =
        query("qryMNI_MUG_Select",
              QStringLiteral("SELECT TOP 1 * FROM MNI_Mug (READUNCOMMITTED) WHERE KORVID = :KORVID "
                             "AND IMAGE_TYPE = 'F' ORDER BY ") +
                  newestPicture);
    qryMNI_All_MUGS_Specific_Person =
        query("qryMNI_All_MUGS_Specific_Person",
              QStringLiteral("SELECT * FROM MNI_Mug (READUNCOMMITTED) WHERE KORVID = :KORVID ORDER BY ") +
                  newestPicture);
    tblMNI_MUG = table("tblMNI_MUG", "MNI_Mug", "KORVID");

    qryMNI_ActiveWarrant = readOnly(query(
        "qryMNI_ActiveWarrant", QStringLiteral("SELECT KORVID, WarAct FROM MNI WHERE KORVID = :KORVID")));

    // Home (1) before cell (2) before work (3).
    qryMNI_Main_Phone = readOnly(
        query("qryMNI_Main_Phone",
              QStringLiteral(
                  "SELECT TOP 1 Phone FROM MNI_Phone (READUNCOMMITTED) WHERE MNINo = :MNINO AND PhoneType IN "
                  "(104000, 104001, 104002) ORDER BY PrimaryNumber DESC, CASE PhoneType WHEN 104000 THEN 1 "
                  "WHEN 104002 THEN 2 ELSE 3 END, ") +
                  newestFirst(QStringLiteral("Date"))));
    qryMNI_Business_Phone = readOnly(
        query("qryMNI_Business_Phone",
              QStringLiteral(
                  "SELECT TOP 1 Phone FROM MNI_Phone (READUNCOMMITTED) WHERE MNINo = :MNINO AND PhoneType = "
                  "104001 ORDER BY PrimaryNumber DESC, ") +
                  newestFirst(QStringLiteral("Date"))));

    qryGeneric = new TKvxMSQuery(this, dbMNI);
    qryGeneric->setObjectName(QStringLiteral("qryGeneric"));

    // A module stored with its connection open would read the wrong site: the first scroll ends
    // the program.
    for (db::DataSet *d : {static_cast<db::DataSet *>(qryMNI_Select), static_cast<db::DataSet *>(tblMNI),
                           static_cast<db::DataSet *>(qryMNI_ActiveWarrant)})
        GuardBuiltWithDBConnected(d, &xbBuiltWithDBConnected, QLatin1String(kBookingBuiltWithDBConnectedText),
                                  EndBookingProgram);
}

// Clears the global only if it points here, so destroying a second instance does not cut off the
// one in use.
TdtmJailMNI::~TdtmJailMNI() {
    if (dtmJailMNI == this) dtmJailMNI = nullptr;
}

// Copies the number before closing the query. An empty result means no phone or a failure; only
// the failure is reported.
QString TdtmJailMNI::phoneOf(TKvxMSQuery *q, const QString &sMNINO, const char *procedure) {
    try {
        ReopenWithParam(q, QStringLiteral("MNINO"), sMNINO);
        const QString phone = q->isEmpty() ? QString() : q->fieldByName(QStringLiteral("Phone"))->asString();
        q->close();
        return phone;
    } catch (const std::exception &e) {
        closeQuietly(q);
        reportFailure(e, procedure);
        return QString();
    }
}

// The query sorts by PrimaryNumber before the type, so a work number marked 1 wins over a home
// number marked 0.
void TdtmJailMNI::GetMNIMainPhone(const QString &sMNINO, QString &sPhone) {
    sPhone = phoneOf(qryMNI_Main_Phone, sMNINO, "GetMNIMainPhone");
}

void TdtmJailMNI::GetMNIBusinessPhone(const QString &sMNINO, QString &sPhone) {
    sPhone = phoneOf(qryMNI_Business_Phone, sMNINO, "GetMNIBusinessPhone");
}

void TdtmJailMNI::GetMNIPersonAddress(const QString &sMNINO, QString &sHouseNum, QString &sQuad,
                                      QString &sStreet, QString &sCity, QString &sState, QString &sZip) {
    // The two arrays are matched by position, so their order and the count of 6 in the loop must
    // change together.
    QString *const parts[] = {&sHouseNum, &sQuad, &sStreet, &sCity, &sState, &sZip};
    static const char *const columns[] = {"HouseNu", "Quad", "Street", "City", "State", "Zip"};
    auto clearAll = [&parts] {
        for (QString *p : parts)
            p->clear();
    };
    // Emptied first, so a person without a current address does not keep the parts of the one
    // asked for before.
    clearAll();
    TKvxMSQuery *q = qryMNI_Add_Select;
    try {
        ReopenWithParam(q, QStringLiteral("KORVID"), sMNINO);
        if (!q->isEmpty())
            for (int i = 0; i < 6; ++i)
                *parts[i] = q->fieldByName(QLatin1String(columns[i]))->asString();
        q->close();
    } catch (const std::exception &e) {
        closeQuietly(q);
        // The failure may come after some parts were filled; half an address must not be returned.
        clearAll();
        reportFailure(e, "GetMNIPersonAddress");
    }
}

// Shares qryGeneric, so the SQL is set on each call, after closing and before the parameter that
// belongs to it. No row gives false.
bool TdtmJailMNI::GetUniversalPrecautionsStatus(const QString &InmateId) {
    TKvxMSQuery *q = qryGeneric;
    try {
        q->close();
        q->setSql(QStringLiteral("Select I_UNIVPRE FROM MNI (READUNCOMMITTED) Where KORVID = :InmateId"));
        q->setParam(QStringLiteral("InmateId"), InmateId);
        q->open();
        const bool flag = !q->isEmpty() && q->fieldByName(QStringLiteral("I_UNIVPRE"))->asBoolean();
        q->close();
        return flag;
    } catch (...) {
        closeQuietly(q);
        throw; // the caller shows it
    }
}

// On success qryMNI_Select stays open on the person, so the caller can read the row; other lookups
// in this class close their query.
bool TdtmJailMNI::InmateIsInMNITable(const QString &sMNINO) {
    try {
        ReopenWithParam(qryMNI_Select, QStringLiteral("KORVID"), sMNINO);
        return !qryMNI_Select->isEmpty();
    } catch (const std::exception &e) {
        closeQuietly(qryMNI_Select);
        reportFailure(e, "InmateIsInMNITable");
        return false;
    }
}

// An error goes to the caller with the query possibly still open; the close at the start of the
// next call deals with that.
bool TdtmJailMNI::InmateHasWarrants(const QString &sMNINO) {
    qryMNI_ActiveWarrant->close();
    qryMNI_ActiveWarrant->setParam(QStringLiteral("KORVID"), sMNINO);
    qryMNI_ActiveWarrant->open();
    const bool active = !qryMNI_ActiveWarrant->isEmpty() &&
                        qryMNI_ActiveWarrant->fieldByName(QStringLiteral("WarAct"))->asBoolean();
    qryMNI_ActiveWarrant->close();
    return active;
}
