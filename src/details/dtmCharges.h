#pragma once
// The statute catalogue of the configuration database (program ID "CFG", on a connection of its
// own): the active statutes, their UCR and NIBRS cross references and categories, the UCR/NIBRS
// code list and the violation types. The cross references and categories follow the current
// statute of a master dataset (SetChargesMasterDetail); at creation that master is the module's
// own catalogue.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;

namespace db {
class DataSet;
}

class TdtmCharges : public QObject {
    Q_OBJECT
public:
    explicit TdtmCharges(QObject *owner = nullptr);
    // With the SQL login of another configuration file (section "SQL", keys "Username" and
    // "Password") laid over the connection string.
    TdtmCharges(QObject *owner, const QString &AFilename);
    ~TdtmCharges() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbCFG = nullptr; // "CFG"

    TKvxMSQuery *tblFSS_AFIS = nullptr;           // active statutes, by FSN then ACL descending
    TKvxMSQuery *tblCfgUcrNibrsChoices = nullptr; // the UCR and NIBRS codes, by Code
    TKvxMSQuery *tblFssUcrXref = nullptr;         // UCR codes of :ChargeNum, with UcrCode...
    TKvxMSQuery *qryFssUcrXref = nullptr;         // the same, coded rows only, with CodeDescrCalc
    TKvxMSQuery *tblFssNibrsXref = nullptr;       // NIBRS codes of :ChargeNum, with NibrsCode...
    TKvxMSQuery *tblFSS_Category = nullptr;       // categories of :ChargeNum, with ChoiceDescription
    TKvxMSQuery *qryViolationTypes = nullptr;     // UniqueKey, Description, Include by SortOrder

    // Makes the cross references and categories follow the master's current statute, named by
    // its field `chargeNumField`. The master's own after-scroll handler still runs, after ours;
    // binding another master gives the previous one its handler back.
    void SetChargesMasterDetail(db::DataSet *master, const QString &chargeNumField);

private:
    void init(const QString &configFilename);
    void releaseMaster();

    QPointer<db::DataSet> m_master;
    std::function<void(db::DataSet &)> m_keptAfterScroll;
};

extern TdtmCharges *dtmCharges;
