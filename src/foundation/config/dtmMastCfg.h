#pragma once
// The shared master-configuration module: facts of the current agency, agency-wide next numbers
// (kvxsp_GetNextNumber), the juvenile age limits, the agency logo and name for report headers,
// employee lookups, the reference datasets that configuration screens bind to, and the older
// reader and writer of the shared settings table.
//
// The current agency is the signed-in user's primary agency, else the row marked primary (on a
// mobile installation: USER_DATA/Agency of the shared configuration file). The sign-in module is
// a higher layer: it hands the signed-in user's agency and officer number in through
// SetMastCfgSignInLink at start-up; without that link the primary agency is used.
//
// A number that cannot be drawn is a failure the caller sees: GetNextNumber answers false (after
// telling the user why) and never hands out a placeholder that could be stored as a number.
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSTable;
class TKvxMSStoredProc;

namespace db {
class DataSet;
}

// What report modules ask of the agency for their headers.
class IPrimaryAgencyInfoProvider {
public:
    virtual ~IPrimaryAgencyInfoProvider() = default;
    // The primary agency's logo, owned by the provider; nullptr when the agency has none.
    virtual const QImage *GetLogoAsJpeg() = 0;
    virtual QString GetAgencyName() = 0;
};

// The sign-in module's answers, installed at start-up.
struct TMastCfgSignInLink {
    std::function<QString()> UserPrimaryAgency; // the signed-in user's primary agency; empty: none
    std::function<QString()> LoginPerNo;        // the signed-in officer's number
};
void SetMastCfgSignInLink(TMastCfgSignInLink link);

// The answer of GetAgencyInfo for an unknown key or a missing agency row.
extern const char *const kNoAgencyInfo; // "XXXX"

class TdtmMastCfg : public QObject, public IPrimaryAgencyInfoProvider {
    Q_OBJECT
public:
    explicit TdtmMastCfg(QObject *owner = nullptr);
    // With the SQL login of another configuration file (section "SQL", keys "Username" and
    // "Password") laid over every connection string.
    TdtmMastCfg(QObject *owner, const QString &AFilename);
    ~TdtmMastCfg() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCFG = nullptr;     // "CFG"
    TKvxSQLDatabase *dbEmpMast = nullptr; // "EMPMAST"

    TKvxMSTable *tblCFGAGNCY = nullptr;    // ordered primary agency last, then abbreviation
    TKvxMSQuery *tblCFGLOGO = nullptr;     // the primary agency's logo row
    TKvxMSQuery *qryCFGLOGOList = nullptr; // the logos of :CurrentAgency
    TKvxMSQuery *qryIsNIBRS = nullptr;
    TKvxMSQuery *qryGetOrgFromOrg_Abbrev = nullptr;
    TKvxMSTable *tblNextNumber = nullptr; // CfgNextNumber by TYPE
    TKvxMSTable *tblEmpMast = nullptr;    // EMPMAST by CALLNO, with CALLNOTRIM
    TKvxMSQuery *qryEmpMast = nullptr;
    TKvxMSQuery *qryCfgCourt = nullptr;
    TKvxMSQuery *qryProperty = nullptr; // one CfgPropertyType row by :UniqueKey
    TKvxMSStoredProc *kvxsp_GetNextNum = nullptr;
    TKvxMSQuery *qrySharedIni = nullptr;
    TKvxMSQuery *qryInsertSharedIni = nullptr; // inserts, or updates the existing row
    QString tblEMPMAST_TableName;

    int JuvenileSuspectAge() const { return FJuvenileSuspectAge; }
    int JuvenileVictimAge() const { return FJuvenileVictimAge; }
    int JuvenileAge() const { return FJuvenileAge; }

    // One fact of the current agency (see GetAgencyInfo below).
    QString AgencyInfo(const QString &Key);
    // The abbreviation of the current agency; false when no agency row matches.
    bool CurrentAgencyAbbrev(QString &abbrev);

    // The next number of the type for the agency (empty: the current agency). False when none
    // could be drawn; the user has then been told why and `NextNumber` is empty.
    bool GetNextNumber(const QString &NumberType, const QString &Agency, QString &NextNumber);
    // The ServerKey of the primary agency (empty abbreviation; empty when none) or of the named
    // one, which must exist (db::Error "Agency 'X' does not exist in table CfgAgncy.").
    QString GetServerKey(const QString &AgencyAbbrev);

    // The older settings reader and writer. A read that fails, or a value that does not read as
    // the type, answers the default (after showing a database error).
    QString SharedIniReadString(const QString &Section, const QString &Ident, const QString &Default);
    int SharedIniReadInteger(const QString &Section, const QString &Ident, int Default);
    bool SharedIniReadBool(const QString &Section, const QString &Ident, bool Default);
    bool SharedIniCheckIfExist(const QString &Group, const QString &Id);
    // Answers whether the value was stored; a failure is shown.
    bool SharedIniWriteString(const QString &Group, const QString &Id, const QString &Value);

    // The division name of the employee's division; empty when none. Database errors propagate.
    QString GetEmployeeDivision(const QString &PerNo);

    // IPrimaryAgencyInfoProvider
    const QImage *GetLogoAsJpeg() override;
    QString GetAgencyName() override;

    // Event handlers bound to the datasets.
    static void AllDataSetsAfterInsert(db::DataSet &dataSet); // a new UniqueKey
    void tblCFGAGNCYAfterScroll(db::DataSet &dataSet);
    void qryCfgCourtBeforePost(db::DataSet &dataSet);
    void qryPropertyBeforePost(db::DataSet &dataSet);

    // The moment qryPropertyBeforePost stamps; tests stand in their own (nullptr: now).
    static void SetClock(std::function<QDateTime()> clock);

private:
    void init(bool override, const QString &configFilename);
    // The stored value (false: no row); a failure is shown and answers `onFailure`.
    bool sharedIniRead(const QString &section, const QString &ident, const char *procedure, QString *value,
                       bool onFailure = false);

    bool FOverride = false;
    QString FConfigFilename;
    int FJuvenileSuspectAge = 18;
    int FJuvenileVictimAge = 18;
    int FJuvenileAge = 18;
    std::unique_ptr<QImage> FPrimaryAgencyLogo;
};

extern TdtmMastCfg *dtmMastCfg;

// One fact of the current agency by key, without regard to case: NAME, ABBREV, ORGCOUNTY,
// ORGSTATE, ORG_STATEA, BOSS, BOSS_TITLE, STREET, CITY, STATE, ZIP, MSTREET, MCITY, MSTATE, MZIP,
// PHONE, ORI, UNIQUEKEY, POPULATION. "XXXX" for any other key, when no agency row matches, on an
// error, or without the module.
QString GetAgencyInfo(const QString &Key);
