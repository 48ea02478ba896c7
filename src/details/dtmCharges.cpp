/*
 * Opens the statute catalogue on its own connection and keeps four detail queries in step with the
 * current statute. Both constructors go through init, which builds the connection, then the
 * queries with their handlers, and then opens the lookup lists and the catalogue.
 * SetChargesMasterDetail hooks the master's afterScroll, so moving to another row reopens the
 * details with that row's charge number. The hook replaces a handler the master may already have;
 * that handler is kept, called from the new one and put back by releaseMaster.
 */
#include "dtmCharges.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"

TdtmCharges *dtmCharges = nullptr;

namespace {

// One type of cross reference (1 UCR, 2 NIBRS) of :ChargeNum with its code's texts under the
// type's own names; `join` is "LEFT OUTER" for every row, "" for coded rows only.
QString xrefSql(int type, const char *prefix, const char *join) {
    // Type 1 with prefix Ucr gives UcrCode, UcrDescription and UcrCodeDescr and the filter
    // X.TypeID = 1. With LEFT OUTER a cross reference whose CodeID matches no choice still
    // appears, with null texts; an empty join leaves a plain JOIN, which drops it.
    return QStringLiteral("SELECT X.*, C.Code AS %1Code, C.Description AS %1Description, C.Code || ' - ' || "
                          "C.Description AS %1CodeDescr\n"
                          "FROM FssUcrNibrsXref X\n"
                          "%2 JOIN CfgUcrNibrsChoices C (READUNCOMMITTED) ON C.CodeID = X.CodeID\n"
                          "WHERE X.TypeID = %3 AND X.ChargeNum = :ChargeNum")
        .arg(QLatin1String(prefix), QLatin1String(join))
        .arg(type);
}

} // namespace

TdtmCharges::TdtmCharges(QObject *owner) : QObject(owner) {
    init(QString());
}

TdtmCharges::TdtmCharges(QObject *owner, const QString &AFilename) : QObject(owner) {
    init(AFilename);
}

TdtmCharges::~TdtmCharges() {
    // The hooked handler captures this object, so it has to come off a master that may live
    // longer.
    releaseMaster();
    if (dtmCharges == this) dtmCharges = nullptr;
}

void TdtmCharges::init(const QString &configFilename) {
    setObjectName(QStringLiteral("dtmCharges"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    // The other file's SQL login is laid over the connection string only: never logged or shown.
    if (!configFilename.isEmpty()) KvxConfigInfo->SetConnectionStringOverlay(SqlLoginOverlay(configFilename));
    dbCFG = TKvxSQLDatabase::Create(this, QStringLiteral("dbCFG"), QStringLiteral("CFG"), KvxConfigInfo);

    auto query = [this](const char *name, const QString &sql) {
        TKvxMSQuery *q = NewModuleQuery(this, name, dbCFG, sql);
        // Every query made here gets this handler, the read-only ones included.
        q->afterInsert = &SetNewUniqueKey;
        return q;
    };
    // Written through by key; read again after each change, on the same row.
    auto writable = [](TKvxMSQuery *q, const char *table) {
        // The SELECT joins a second table, so the table to be written is named explicitly.
        // Reopening after a post also fetches the joined texts for a changed code.
        q->setUpdateTable(QLatin1String(table));
        q->afterPost = [](db::DataSet &d) { ReopenKeepPosition(&d); };
        q->afterDelete = [](db::DataSet &d) { ReopenKeepPosition(&d); };
        return q;
    };
    auto withType = [](TKvxMSQuery *q, int type) {
        // Sets the type that the query's own WHERE filters on; without it a new row would be
        // missing once the post reopens the query.
        q->onNewRecord = [type](db::DataSet &d) { d.fieldByName(QStringLiteral("TypeID"))->setValue(type); };
        return q;
    };

    tblFSS_AFIS =
        query("tblFSS_AFIS", QStringLiteral("SELECT * FROM FSS_AFIS WHERE INACTIVE = 0 ORDER BY FSN, "
                                            "ACL DESC"));
    tblCfgUcrNibrsChoices =
        query("tblCfgUcrNibrsChoices", QStringLiteral("SELECT * FROM CfgUcrNibrsChoices ORDER BY Code"));
    tblFssUcrXref =
        withType(writable(query("tblFssUcrXref", xrefSql(1, "Ucr", "LEFT OUTER")), "FssUcrNibrsXref"), 1);
    qryFssUcrXref =
        query("qryFssUcrXref", xrefSql(1, "Ucr", "") + QStringLiteral("\nORDER BY X.ChargeNum, C.Code"));
    qryFssUcrXref->readOnly = true;
    qryFssUcrXref->addCalculatedField(QStringLiteral("CodeDescrCalc"), db::FieldType::String);
    qryFssUcrXref->onCalcFields = [](db::DataSet &d) {
        d.fieldByName(QStringLiteral("CodeDescrCalc"))
            ->setValue(d.fieldByName(QStringLiteral("UcrCode"))->asString().trimmed() +
                       QStringLiteral(" - ") +
                       d.fieldByName(QStringLiteral("UcrDescription"))->asString().trimmed());
    };
    tblFssNibrsXref =
        withType(writable(query("tblFssNibrsXref", xrefSql(2, "Nibrs", "LEFT OUTER")), "FssUcrNibrsXref"), 2);
    tblFSS_Category =
        writable(query("tblFSS_Category",
                       QStringLiteral(
                           "SELECT F.*, C.LongDescr AS ChoiceDescription\nFROM FSS_Category F\n"
                           "LEFT OUTER JOIN CfgChoices C (READUNCOMMITTED) ON C.UniqueKey = F.CategoryFKey\n"
                           "WHERE F.ChargeNum = :ChargeNum")),
                 "FSS_Category");
    qryViolationTypes =
        query("qryViolationTypes",
              QStringLiteral("SELECT UniqueKey, Description, Include FROM "
                             "CFG.dbo.CfgViolationTypes (READUNCOMMITTED) ORDER BY SortOrder"));
    qryViolationTypes->readOnly = true;

    // Errors here reach the creator: start-up reports them.
    tblCfgUcrNibrsChoices->open();
    qryViolationTypes->open();
    // Bound while the catalogue is still closed, so the immediate refresh at the end of
    // SetChargesMasterDetail does not run here.
    SetChargesMasterDetail(tblFSS_AFIS, QStringLiteral("ChargeNum"));
    tblFSS_AFIS->open();
}

void TdtmCharges::releaseMaster() {
    // The QPointer turns null when the master is destroyed, in which case there is no handler to
    // put back.
    if (m_master) m_master->afterScroll = m_keptAfterScroll;
    m_master = nullptr;
    m_keptAfterScroll = nullptr;
}

void TdtmCharges::SetChargesMasterDetail(db::DataSet *master, const QString &chargeNumField) {
    // Releasing comes first even when the same master is bound again. Otherwise the module's own
    // handler would be saved as the kept one and would call itself without end.
    releaseMaster();
    // A null master just unbinds; the details keep the rows they last showed.
    if (!master) return;
    m_master = master;
    m_keptAfterScroll = master->afterScroll;
    master->afterScroll = [this, chargeNumField](db::DataSet &d) {
        // A closed or empty master, or one without the field, leads to an empty charge number, so
        // the details are reopened then too and don't stay on the previous statute.
        const db::Field *f = d.isActive() && !d.isEmpty() ? d.findField(chargeNumField) : nullptr;
        const QVariant chargeNum = f ? f->value() : QVariant();
        ReopenWithParams({tblFssUcrXref, qryFssUcrXref, tblFssNibrsXref, tblFSS_Category},
                         QStringLiteral("ChargeNum"), chargeNum);
        if (m_keptAfterScroll) m_keptAfterScroll(d);
    };
    // The details show the master's statute at once when it is open.
    if (master->isActive()) master->afterScroll(*master);
}
