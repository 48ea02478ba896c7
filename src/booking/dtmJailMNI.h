#pragma once
// The booking program's reader of the master name index (program ID "MNI"): a person's row,
// addresses, occupations, pictures, active warrant and phones. The booking writes only the
// in-jail flags of the person's row, through qryMNI_Select.
//
// Phone types of MNI_Phone: 104000 home, 104001 work, 104002 cell. The main phone is the
// primary number first, then home before cell before work, then the newest; the business phone
// is the newest primary work number, else the newest work number. A missing date counts as the
// oldest.
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSTable;

namespace db {
class DataSet;
}

// MNI_Phone.PhoneType
enum TMNIPhoneType : int { mptHome = 104000, mptWork = 104001, mptCell = 104002 };

class TdtmJailMNI : public QObject {
    Q_OBJECT
public:
    explicit TdtmJailMNI(QObject *owner = nullptr);
    ~TdtmJailMNI() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbMNI = nullptr; // program ID "MNI"
    bool xbBuiltWithDBConnected = false;

    TKvxMSQuery *qryMNI_Select = nullptr;     // the person by :KORVID, with FullName
    TKvxMSTable *tblMNI = nullptr;            // every person, with FullName
    TKvxMSQuery *qryMNI_Add_Select = nullptr; // current addresses of :KORVID, newest first
    TKvxMSTable *tblMNI_ADD = nullptr;
    TKvxMSQuery *qryMNI_OCCU_Select = nullptr; // occupations of :KORVID, newest first
    TKvxMSTable *tblMNI_OCCU = nullptr;
    TKvxMSQuery *qryMNI_MUG_Select = nullptr;               // newest frontal picture of :KORVID
    TKvxMSQuery *qryMNI_All_MUGS_Specific_Person = nullptr; // every picture of :KORVID, newest first
    TKvxMSTable *tblMNI_MUG = nullptr;
    TKvxMSQuery *qryMNI_ActiveWarrant = nullptr;  // WarAct of :KORVID
    TKvxMSQuery *qryMNI_Main_Phone = nullptr;     // :MNINO
    TKvxMSQuery *qryMNI_Business_Phone = nullptr; // :MNINO
    TKvxMSQuery *qryGeneric = nullptr;            // scratch

    // Empty when the person has no such phone. Failures are shown and answer empty.
    void GetMNIMainPhone(const QString &sMNINO, QString &sPhone);
    void GetMNIBusinessPhone(const QString &sMNINO, QString &sPhone);
    // The newest current address; all parts empty when there is none (or on a shown failure).
    void GetMNIPersonAddress(const QString &sMNINO, QString &sHouseNum, QString &sQuad, QString &sStreet,
                             QString &sCity, QString &sState, QString &sZip);
    // I_UNIVPRE of the person; false when the person is not found. Database errors propagate.
    bool GetUniversalPrecautionsStatus(const QString &InmateId);
    // The person's index row carries an active warrant (WarAct). Database errors propagate.
    bool InmateHasWarrants(const QString &sMNINO);
    // The index holds the person; a failure is shown and answers false.
    bool InmateIsInMNITable(const QString &sMNINO);

private:
    QString phoneOf(TKvxMSQuery *q, const QString &sMNINO, const char *procedure);
};

extern TdtmJailMNI *dtmJailMNI;
