#pragma once
// The reader of the sibling product's arrest database (program ID "ARREST"): a person's arrest
// reports and served warrants with their charges, persons and victims, and the report's bond
// decision. The booking module's import reads the chosen report through IArrestReports and writes
// only the report's TARVEXNO.
//
// A person's reports are those naming the person as arrestee (Arr_Per, CODE "A"); the report's
// arrest type and warrant status are described by CfgArrType.
#include "booking/ArrestImport.h"
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;

class TdtmJailArrest : public QObject, public IArrestReports {
    Q_OBJECT
public:
    explicit TdtmJailArrest(QObject *owner = nullptr);
    ~TdtmJailArrest() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbArrest = nullptr; // program ID "ARREST"
    bool xbBuiltWithDBConnected = false;

    // The person's reports (:KORVID) with ArrTypeShortLookup, ArrTypeLongLookup, WarStatusLookup,
    // NameCalcForward and NameCalcReverse, newest first. Moving to a report re-reads the three
    // datasets below for its ARRESTNO.
    TKvxMSQuery *qryArrest = nullptr;
    TKvxMSQuery *qryArr_Afss = nullptr;        // the report's charges, by FSN
    TKvxMSQuery *qryArr_Per = nullptr;         // the report's persons by name, with IsJuvenile
    TKvxMSQuery *qryArr_Per_Victims = nullptr; // the same, victims only
    TKvxMSQuery *qryBondInfo = nullptr;        // the bond columns of :ARRESTNO
    TKvxMSQuery *tblCfgArrType = nullptr;      // included arrest types, by long description

    // Reopens the person's reports and their details.
    void OpenPersonReports(const QString &korvid);
    // Leaves out the report of that number (empty: shows them all) and reads the reports again.
    void HideReport(const QString &arrestNo);
    void CloseReports();

    // IArrestReports
    db::DataSet *ArrestReport() override;
    db::DataSet *ArrestCharges() override;
    db::DataSet *ArrestVictims() override;
    bool HasLEOBondInfo(const QString &arrestNo) override;
    bool HasJudgeBondInfo(const QString &arrestNo) override;
    bool HasNoBond(const QString &arrestNo) override;

private:
    bool anyBondFlag(const QString &arrestNo, std::initializer_list<const char *> flags);
};

extern TdtmJailArrest *dtmJailArrest;
