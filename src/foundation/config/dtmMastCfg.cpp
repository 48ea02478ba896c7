/*
 * Wires up the databases, datasets and settings queries of the master configuration and answers
 * questions about the current agency from them. Both constructors go through init, which makes the
 * config info and databases first, then the datasets with their handlers, then the settings
 * queries, and last reads the juvenile ages through those queries. AgencyInfo is the centre of the
 * agency lookups: CurrentAgencyAbbrev, GetAgencyName and GetAgencyInfo call it, and GetNextNumber
 * falls back on it when the caller gives no agency. The sign-in link and the clock are shared by
 * all instances in the process, while the ages and the logo are held per instance.
 */
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KeptReads.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "foundation/procedures/ServerFunctions.h"
#include "platform/config/IniFile.h"
#include "platform/db/BoolText.h"
#include "platform/ui/MessageBox.h"

TdtmMastCfg *dtmMastCfg = nullptr;
// Distinct from an empty text, which AgencyInfo answers for a row whose column is null.
// CurrentAgencyAbbrev compares with it, so an agency whose real abbreviation had this text would
// count as no agency.
const char *const kNoAgencyInfo = "XXXX";

namespace {

// Held in a function-local static, so it exists as soon as someone asks for it, whatever the order
// in which other globals are set up. Both functions in it start out empty, and callers must test
// them before calling.
TMastCfgSignInLink &signInLink() {
    static TMastCfgSignInLink l;
    return l;
}

// An empty function here means the system time; qryPropertyBeforePost makes that choice at each
// post.
std::function<QDateTime()> &propertyClock() {
    static std::function<QDateTime()> c;
    return c;
}

// Takes white space off the end and keeps it at the start, so a padded "Main Office   " becomes
// "Main Office" while a leading indent survives.
QString trimRight(QString s) {
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

// The keys of GetAgencyInfo and the CFGAGNCY column each answers: the only names spliced into
// its statement.
QString agencyColumn(const QString &key) {
    // Two keys may share a column: STATE and ORG_STATEA both read ORG_STATEA, while ORGSTATE reads
    // ORG_STATE. Because AgencyInfo puts the column into the SQL text, a new key must be added
    // here with a literal column name and must not be passed through from the caller.
    static const QHash<QString, QString> columns{
        {"NAME", "ORG"},
        {"ABBREV", "ORG_ABBREV"},
        {"ORGCOUNTY", "ORG_COUNTY"},
        {"ORGSTATE", "ORG_STATE"},
        {"ORG_STATEA", "ORG_STATEA"},
        {"BOSS", "ORG_HEAD"},
        {"BOSS_TITLE", "ORG_TITLE"},
        {"STREET", "ORG_ADD"},
        {"CITY", "ORG_CITY"},
        {"STATE", "ORG_STATEA"},
        {"ZIP", "ORG_ZIP"},
        {"MSTREET", "ORG_MADD"},
        {"MCITY", "ORG_MCITY"},
        {"MSTATE", "ORG_MSTATE"},
        {"MZIP", "ORG_MZIP"},
        {"PHONE", "ORG_PHONE"},
        {"ORI", "ORI"},
        {"UNIQUEKEY", "UNIQUEKEY"},
        {"POPULATION", "Pop_Served"},
    };
    // The lookup ignores case and outer spaces, so " zip " finds ORG_ZIP. An unknown key gives an
    // empty string, which AgencyInfo turns into kNoAgencyInfo before touching the database.
    return columns.value(key.trimmed().toUpper());
}

// Adds a parameter with its direction and type stated, which the stored procedure needs for its
// return value and its in-out number. Text is the default type.
void setParam(db::Params &p, const QString &name, const QVariant &value, db::ParamDirection direction,
              int type = QMetaType::QString) {
    db::Param x;
    x.name = name;
    x.value = value;
    x.direction = direction;
    x.dataType = type;
    p.add(x);
}

} // namespace

// Replaces both functions at once, so a caller that wants to change one must pass the other again.
// AgencyInfo asks the link at each call, so a new link or a new user takes effect on the next
// question.
void SetMastCfgSignInLink(TMastCfgSignInLink link) {
    signInLink() = std::move(link);
}

void TdtmMastCfg::SetClock(std::function<QDateTime()> c) {
    propertyClock() = std::move(c);
}

// Neither constructor assigns dtmMastCfg; whoever creates the shared instance must set the
// pointer.
TdtmMastCfg::TdtmMastCfg(QObject *owner) : QObject(owner) {
    init(false, QString());
}

// An empty AFilename still counts as an override, since the flag and not the name decides whether
// the login is laid over.
TdtmMastCfg::TdtmMastCfg(QObject *owner, const QString &AFilename) : QObject(owner) {
    init(true, AFilename);
}

TdtmMastCfg::~TdtmMastCfg() {
    // Clears the global just when it points at this object, so destroying a second instance, such
    // as one made with another login, leaves the shared one reachable.
    if (dtmMastCfg == this) dtmMastCfg = nullptr;
}

// The order matters: the login overlay is set before the databases are created from KvxConfigInfo,
// and the datasets need those databases. The settings reads at the end use qrySharedIni, so they
// must stay after it.
void TdtmMastCfg::init(bool override, const QString &configFilename) {
    setObjectName(QStringLiteral("dtmMastCfg"));
    FOverride = override;
    FConfigFilename = configFilename;
    // The settings upsert calls the server function kvxadmin.dbo.fnkvx_GetUniqueID, so the
    // functions are registered before a dataset can run it.
    RegisterServerFunctions();
    RegisterNumberingProcedure();

    KvxConfigInfo = new TKvxConfigInfo(this);
    KvxConfigInfo->setObjectName(QStringLiteral("KvxConfigInfo"));
    // The SQL login of the other file, laid over every connection string; never shown.
    if (FOverride) KvxConfigInfo->SetConnectionStringOverlay(SqlLoginOverlay(FConfigFilename));
    dbCFG = TKvxSQLDatabase::Create(this, QStringLiteral("dbCFG"), QStringLiteral("CFG"), KvxConfigInfo);
    dbEmpMast =
        TKvxSQLDatabase::Create(this, QStringLiteral("dbEmpMast"), QStringLiteral("EMPMAST"), KvxConfigInfo);

    auto query = [this](const char *name, TKvxSQLDatabase *c, const QString &sql) {
        return NewModuleQuery(this, name, c, sql);
    };
    auto table = [this](const char *name, TKvxSQLDatabase *c, const char *tableName, const char *order) {
        return NewModuleTable(this, name, c, tableName, order);
    };
    // The handler is static and captures nothing, so the one function serves all these datasets
    // and works on whichever one is passed in.
    auto newKeys = [](db::DataSet *d) { d->afterInsert = &TdtmMastCfg::AllDataSetsAfterInsert; };

    tblCFGAGNCY = table("tblCFGAGNCY", dbCFG, "CFGAGNCY", "IS_PRIMARY;ORG_ABBREV");
    newKeys(tblCFGAGNCY);
    // Keeps qryCFGLOGOList in step with the agency row the table stands on.
    tblCFGAGNCY->afterScroll = [this](db::DataSet &d) { tblCFGAGNCYAfterScroll(d); };
    // The WHERE on A.IS_PRIMARY drops the unmatched rows that the LEFT JOIN would keep, so a logo
    // whose AGENCY matches no agency does not come back.
    tblCFGLOGO =
        query("tblCFGLOGO", dbCFG,
              QStringLiteral("SELECT L.* FROM CFGLOGO L LEFT JOIN CFGAGNCY A ON L.AGENCY = A.UNIQUEKEY "
                             "WHERE A.IS_PRIMARY = 1"));
    newKeys(tblCFGLOGO);
    qryCFGLOGOList =
        query("qryCFGLOGOList", dbCFG, QStringLiteral("SELECT * FROM CFGLOGO WHERE AGENCY = :CurrentAgency"));
    newKeys(qryCFGLOGOList);
    qryIsNIBRS =
        query("qryIsNIBRS", dbCFG, QStringLiteral("SELECT UseNIBRS FROM CFGAGNCY WHERE (IS_PRIMARY = 1)"));
    qryGetOrgFromOrg_Abbrev =
        query("qryGetOrgFromOrg_Abbrev", dbCFG,
              QStringLiteral("Select ORG From CfgAgncy Where Org_Abbrev = :Org_Abbrev"));
    tblNextNumber = table("tblNextNumber", dbCFG, "CfgNextNumber", "TYPE");
    newKeys(tblNextNumber);

    tblEMPMAST_TableName = QStringLiteral("EMPMAST");
    tblEmpMast = table("tblEmpMast", dbEmpMast, "EMPMAST", "CALLNO");
    qryEmpMast = query(
        "qryEmpMast", dbEmpMast,
        QStringLiteral("SELECT UNIQUEKEY, NAME, CALLNO, UNIT, PERNO, HIDE, LNAME, FNAME, MNAME, AGENCY, "
                       "TITLE, ISAPPARATUS FROM EMPMAST ORDER BY CALLNO"));
    // The casts give the two different dataset types one common type, which the braced list needs.
    // Both then get the same key handler and the same calculated field.
    for (db::DataSet *d : {static_cast<db::DataSet *>(tblEmpMast), static_cast<db::DataSet *>(qryEmpMast)}) {
        newKeys(d);
        d->addCalculatedField(QStringLiteral("CALLNOTRIM"), db::FieldType::String);
        // CALLNO can carry padding, so CALLNOTRIM offers the bare text: " 12 " in CALLNO shows as
        // "12". The stored CALLNO is left as it is.
        d->onCalcFields = [](db::DataSet &ds) {
            ds.fieldByName(QStringLiteral("CALLNOTRIM"))
                ->setValue(ds.fieldByName(QStringLiteral("CALLNO"))->asString().trimmed());
        };
    }

    qryCfgCourt = query("qryCfgCourt", dbCFG,
                        QStringLiteral("SELECT UniqueKey, CourtDesc, CourtCode, Include FROM CfgCourtTypes"));
    newKeys(qryCfgCourt);
    // The check runs before the row is stored and can stop the post by throwing.
    qryCfgCourt->beforePost = [this](db::DataSet &d) { qryCfgCourtBeforePost(d); };
    qryProperty = query("qryProperty", dbCFG,
                        QStringLiteral("SELECT * FROM CFG..CfgPropertyType WHERE UniqueKey = :UniqueKey"));
    newKeys(qryProperty);
    qryProperty->beforePost = [this](db::DataSet &d) { qryPropertyBeforePost(d); };

    kvxsp_GetNextNum = new TKvxMSStoredProc(this, dbCFG);
    kvxsp_GetNextNum->setObjectName(QStringLiteral("kvxsp_GetNextNum"));
    kvxsp_GetNextNum->StoredProcName = QStringLiteral("kvxsp_GetNextNumber");
    kvxsp_GetNextNum->RecordLocksMake = false;
    db::Params &sp = kvxsp_GetNextNum->params();
    // The parameters are declared by hand here, and GetNextNumber later sets and reads them by
    // these same names, so a rename must be made in both places.
    setParam(sp, QLatin1String(db::kReturnValue), QVariant(), db::ParamDirection::ReturnValue,
             QMetaType::Int);
    setParam(sp, QStringLiteral("NumberType"), QString(), db::ParamDirection::Input);
    setParam(sp, QStringLiteral("Agency"), QString(), db::ParamDirection::Input);
    setParam(sp, QStringLiteral("ServerKey"), QString(), db::ParamDirection::Input);
    // In-out because the procedure answers through it: the number on success, and on an error the
    // text that GetNextNumber shows as the description.
    setParam(sp, QStringLiteral("NextNumber"), QString(), db::ParamDirection::InputOutput);

    qrySharedIni =
        query("qrySharedIni", dbCFG,
              QStringLiteral("SELECT /* 000046-000000 */ /* TdtmMastCfg.qrySharedIni to be used only by "
                             "TdtmMastCfg.SharedIni functions */ VariableValue FROM SHAREDINI WHERE "
                             "VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    qrySharedIni->RecordLocksMake = false;
    qrySharedIni->readOnly = true;
    // One statement, so that two workstations writing a new option at once leave one row.
    qryInsertSharedIni = query("qryInsertSharedIni", dbCFG, SharedIniUpsertSql());

    // Read once, while the module is being built, so a later change to the settings reaches a new
    // instance and not this one. A missing row, a failed read or a text that is not a whole number
    // gives 18.
    FJuvenileSuspectAge = SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("S"), 18);
    FJuvenileVictimAge = SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("V"), 18);
    FJuvenileAge = SharedIniReadInteger(QStringLiteral("JuvenileAges"), QStringLiteral("General"), 18);
}

// ---------------------------------------------------------------------------------------------
// agency

bool TdtmMastCfg::CurrentAgencyAbbrev(QString &abbrev) {
    // Works through AgencyInfo, so it follows the same choice of agency and also confirms that a
    // row exists: a configured abbreviation without a row answers false. On false the caller's
    // `abbrev` keeps its old value.
    const QString a = AgencyInfo(QStringLiteral("ABBREV"));
    if (a == QLatin1String(kNoAgencyInfo) || a.trimmed().isEmpty()) return false;
    abbrev = a.trimmed();
    return true;
}

// Picks the agency in two steps: it finds an abbreviation from the mobile configuration or the
// sign-in link, and if that is empty it uses the row marked primary. A non-empty abbreviation
// without a row gives kNoAgencyInfo and does not fall back to the primary agency.
QString TdtmMastCfg::AgencyInfo(const QString &Key) {
    const QString column = agencyColumn(Key);
    if (column.isEmpty()) return QLatin1String(kNoAgencyInfo);
    try {
        QString abbrev;
        // On a mobile installation the sign-in link is not asked, even when the file has no Agency
        // entry; that case ends at the primary agency.
        if (KvxConfigInfo->IsMobile()) {
            abbrev = cfg::IniFile(KvxConfigInfo->PelorinIni())
                         .readString(QStringLiteral("USER_DATA"), QStringLiteral("Agency"))
                         .trimmed();
        } else if (signInLink().UserPrimaryAgency) {
            abbrev = signInLink().UserPrimaryAgency().trimmed();
        }
        // The column comes from the fixed list above; the abbreviation travels as a value.
        const QVariant kept = keptreads::read(dbCFG, {QStringLiteral("CfgAgncy"), column, abbrev}, [&] {
            // TOP 1 with an ORDER BY settles which row answers when several match: of two primary
            // rows "ABC" and "XYZ", "ABC" is taken. Column and abbreviation are both part of the
            // key above, so a change of user does not pick up the answer kept for another agency.
            // The primary agency is kept under an empty abbreviation.
            const QList<QVariantList> rows =
                abbrev.isEmpty()
                    ? dbCFG->rows(
                          QStringLiteral("SELECT TOP 1 %1 FROM CFGAGNCY WHERE IS_PRIMARY = 1 ORDER BY ORG_ABBREV")
                              .arg(column))
                    : dbCFG->rows(QStringLiteral("SELECT TOP 1 %1 FROM CFGAGNCY WHERE ORG_ABBREV = :ABBREV "
                                                 "ORDER BY IS_PRIMARY, ORG_ABBREV")
                                      .arg(column),
                                  db::Params{{QStringLiteral("ABBREV"), abbrev}});
            // The row's value in a list, so that a null value is told from no row.
            return rows.isEmpty() ? QVariant() : QVariant(QVariantList{rows.first().value(0)});
        });
        // An invalid value means no row. A null column arrives as a valid list holding a null and
        // goes on to the conversions below.
        if (!kept.isValid()) return QLatin1String(kNoAgencyInfo);
        const QVariant v = kept.toList().value(0);
        // The population is formatted as a whole number, so a null answers "0", where the other
        // columns answer an empty text for null.
        if (column == QLatin1String("Pop_Served")) return QString::number(v.toLongLong());
        return v.isNull() ? QString() : trimRight(v.toString());
    } catch (const std::exception &) {
        // Database errors end here without a message, so callers such as report headers get the
        // placeholder and no exception.
        return QLatin1String(kNoAgencyInfo);
    }
}

QString GetAgencyInfo(const QString &Key) {
    return dtmMastCfg ? dtmMastCfg->AgencyInfo(Key) : QString::fromLatin1(kNoAgencyInfo);
}

QString TdtmMastCfg::GetServerKey(const QString &AgencyAbbrev) {
    // Without an abbreviation a missing primary row is tolerated and gives an empty key, while the
    // named lookup below throws. SelectScalar is handed a null `v`, and a `v` that is still null
    // afterwards means nothing was found.
    if (AgencyAbbrev.isEmpty()) {
        QVariant v;
        SelectScalar(dbCFG, QStringLiteral("SELECT TOP 1 ServerKey FROM CfgAgncy WHERE IS_PRIMARY = 1"), {},
                     v);
        return v.isNull() ? QString() : trimRight(v.toString());
    }
    QVariant v;
    SelectScalar(dbCFG,
                 QStringLiteral("SELECT TOP 1 ServerKey FROM CfgAgncy WHERE Org_Abbrev = :AgencyAbbrev"),
                 {AgencyAbbrev}, v);
    if (v.isNull())
        throw db::Error(QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(AgencyAbbrev));
    return trimRight(v.toString());
}

// ---------------------------------------------------------------------------------------------
// numbers

bool TdtmMastCfg::GetNextNumber(const QString &NumberType, const QString &Agency, QString &NextNumber) {
    // Cleared before anything can fail, so that on each false answer the caller holds no number
    // left from an earlier call.
    NextNumber.clear();
    QString agency = Agency.trimmed();
    const QString serverKey = KvxConfigInfo->ServerKey();
    // Captures `agency` by reference, so the message shows the agency actually used, including one
    // filled in by CurrentAgencyAbbrev. It returns false so that a failing path can show the
    // reason and leave in one statement.
    auto refuse = [&](const QStringList &reason) {
        QStringList lines{
            QStringLiteral("Could not obtain next number for ") + ui::applicationTitle() +
                QStringLiteral(".  "),
            QStringLiteral("Please contact your administrator with the following information:  ")};
        lines << reason << QStringLiteral("Number Type: ") + NumberType << QStringLiteral("Agency: ") + agency
              << QStringLiteral("Server Key: ") + serverKey;
        ui::MessageBox::error(lines.join(QStringLiteral("\r\n")));
        return false;
    };
    try {
        // If the lookup fails, `agency` stays empty and the message shows it so. A given agency is
        // passed to the procedure without being checked here.
        if (agency.isEmpty() && !CurrentAgencyAbbrev(agency))
            return refuse({QStringLiteral("No agency is set up for the current user (table CFGAGNCY).  ")});
        db::Params &p = kvxsp_GetNextNum->params();
        p.set(QStringLiteral("NumberType"), NumberType);
        p.set(QStringLiteral("Agency"), agency);
        p.set(QStringLiteral("ServerKey"), serverKey);
        // The number and the return code are reset on each call because the parameters live as
        // long as the module. Otherwise a 0 or a number from the previous draw could be taken for
        // this one.
        p.set(QStringLiteral("NextNumber"), QString());
        p.set(QLatin1String(db::kReturnValue), QVariant());
        kvxsp_GetNextNum->ExecProc();
        const QVariant code = p.value(QLatin1String(db::kReturnValue));
        const QString answer = p.value(QStringLiteral("NextNumber")).toString().trimmed();
        // Three things must hold: a code came back, it is 0, and the number is not blank. Code 0
        // with an answer of spaces is refused, because the trimmed text is empty.
        if (!code.isNull() && code.toInt() == 0 && !answer.isEmpty()) {
            NextNumber = answer;
            return true;
        }
        return refuse({QStringLiteral("Error returned by kvxsp_GetNextNumber.  "),
                       QStringLiteral("Code: ") + (code.isNull() ? QStringLiteral("none") : code.toString()),
                       QStringLiteral("Description: ") + answer});
    } catch (const std::exception &e) {
        ui::MessageBox::error(messageOf(e) + QStringLiteral(" / Procedure : TdtmMastCfg.GetNextNumber"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// settings

bool TdtmMastCfg::sharedIniRead(const QString &section, const QString &ident, const char *procedure,
                                QString *value, bool onFailure) {
    try {
        // `value` may be null when the caller just wants to know whether the row exists. The
        // failure path closes qrySharedIni, so the shared query is ready for the next read.
        return ReadSharedIniRow(*qrySharedIni, section, ident, value);
    } catch (const std::exception &e) {
        ReportSharedIniFailure(qrySharedIni, e, QStringLiteral("TdtmMastCfg.") + QLatin1String(procedure));
        return onFailure;
    }
}

QString TdtmMastCfg::SharedIniReadString(const QString &Section, const QString &Ident,
                                         const QString &Default) {
    // An existing row with an empty value answers the empty text; Default stands for a missing row
    // or a failed read.
    QString v;
    return sharedIniRead(Section, Ident, "SharedIniReadString", &v) ? v : Default;
}

int TdtmMastCfg::SharedIniReadInteger(const QString &Section, const QString &Ident, int Default) {
    QString v;
    if (!sharedIniRead(Section, Ident, "SharedIniReadInteger", &v)) return Default;
    bool ok = false;
    // The text is trimmed and read as decimal: " 21 " gives 21, while "21a", an empty text or a
    // number too large for int gives Default.
    const int n = v.trimmed().toInt(&ok, 10);
    return ok ? n : Default;
}

bool TdtmMastCfg::SharedIniReadBool(const QString &Section, const QString &Ident, bool Default) {
    QString v;
    if (!sharedIniRead(Section, Ident, "SharedIniReadBool", &v)) return Default;
    // A stored text that fits neither accepted spelling is treated like a missing row and gives
    // Default.
    return db::boolFromText(v, db::BoolSpelling::Words | db::BoolSpelling::Integers).value_or(Default);
}

bool TdtmMastCfg::SharedIniCheckIfExist(const QString &Group, const QString &Id) {
    // A failed check answers true, so that a caller never takes an unreadable row for a missing one.
    return sharedIniRead(Group, Id, "SharedIniCheckIfExist", nullptr, true);
}

bool TdtmMastCfg::SharedIniWriteString(const QString &Group, const QString &Id, const QString &Value) {
    return WriteSharedIniRow(*qryInsertSharedIni, Group, Id, Value,
                             QStringLiteral("TdtmMastCfg.SharedIniWriteString"));
}

// ---------------------------------------------------------------------------------------------
// employees, logo

QString TdtmMastCfg::GetEmployeeDivision(const QString &PerNo) {
    // Two lookups are needed because the employee row holds just the key of the division, and the
    // name lives in another database. READUNCOMMITTED keeps the reads from waiting on other users'
    // locks, at the price of possibly seeing changes not yet committed.
    QVariant key;
    SelectScalar(dbEmpMast,
                 QStringLiteral("SELECT DIVISION FROM EMPMAST (READUNCOMMITTED) WHERE PERNO = :PERNO"),
                 {PerNo}, key);
    const QString divisionKey = key.isNull() ? QString() : key.toString().trimmed();
    // An unknown employee, a null division and a blank one all end here, without a second query.
    if (divisionKey.isEmpty()) return QString();
    QVariant name;
    SelectScalar(dbCFG,
                 QStringLiteral("SELECT DIVISION FROM CFGDivisions (READUNCOMMITTED) WHERE UNIQUEKEY = "
                                ":DIVISIONFOREIGNKEY"),
                 {divisionKey}, name);
    return name.isNull() ? QString() : trimRight(name.toString());
}

const QImage *TdtmMastCfg::GetLogoAsJpeg() {
    // Once an image has loaded it is kept as long as the module, so a logo changed later in the
    // table does not show in this instance. The returned pointer stays owned by the module and
    // must not be deleted by the caller.
    if (!FPrimaryAgencyLogo) {
        // The table may be open for a screen, so it is closed again just when this method opened
        // it. An open table is still moved to its first row.
        const bool wasOpen = tblCFGLOGO->isActive();
        if (!wasOpen) tblCFGLOGO->open();
        tblCFGLOGO->first();
        if (!tblCFGLOGO->isEmpty()) {
            const db::Field *f = tblCFGLOGO->fieldByName(QStringLiteral("AGENCYLOGO"));
            const QByteArray bytes = f->isNull() ? QByteArray() : f->asBytes();
            // Only an image that loads is kept: without one, the next call looks again.
            auto image = std::make_unique<QImage>();
            if (!bytes.isEmpty() && image->loadFromData(bytes)) FPrimaryAgencyLogo = std::move(image);
        }
        if (!wasOpen) tblCFGLOGO->close();
    }
    return FPrimaryAgencyLogo.get();
}

QString TdtmMastCfg::GetAgencyName() {
    return AgencyInfo(QStringLiteral("NAME"));
}

// ---------------------------------------------------------------------------------------------
// event handlers

void TdtmMastCfg::AllDataSetsAfterInsert(db::DataSet &dataSet) {
    SetNewUniqueKey(dataSet);
}

void TdtmMastCfg::tblCFGAGNCYAfterScroll(db::DataSet &dataSet) {
    // With no agency row there is no key to look up, so qryCFGLOGOList is left as it was.
    if (dataSet.isEmpty()) return;
    ReopenWithParam(qryCFGLOGOList, QStringLiteral("CurrentAgency"),
                    dataSet.fieldByName(QStringLiteral("UNIQUEKEY"))->asString());
}

void TdtmMastCfg::qryCfgCourtBeforePost(db::DataSet &dataSet) {
    const bool noCode = dataSet.fieldByName(QStringLiteral("CourtCode"))->asString().trimmed().isEmpty();
    const bool noName = dataSet.fieldByName(QStringLiteral("CourtDesc"))->asString().trimmed().isEmpty();
    // Blank means empty after trimming, so a code of spaces is refused too. When both fields are
    // blank one joint message is shown instead of two.
    const char *text = noCode && noName ? "Court Code and Court Name cannot be blank"
                       : noCode         ? "Court Code cannot be blank"
                       : noName         ? "Court Name cannot be blank"
                                        : nullptr;
    if (!text) return;
    ui::MessageBox::information(QLatin1String(text));
    // The exception is what stops the post; returning normally would let the incomplete row be
    // stored.
    throw db::Abort();
}

void TdtmMastCfg::qryPropertyBeforePost(db::DataSet &dataSet) {
    // Both stamps overwrite whatever the row held, so a value typed into them does not survive the
    // post. Without a sign-in link ModifiedBy becomes empty and the post goes on.
    dataSet.fieldByName(QStringLiteral("LastModified"))
        ->setValue(propertyClock() ? propertyClock()() : QDateTime::currentDateTime());
    dataSet.fieldByName(QStringLiteral("ModifiedBy"))
        ->setValue(signInLink().LoginPerNo ? signInLink().LoginPerNo() : QString());
}
