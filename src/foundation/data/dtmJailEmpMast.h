#pragma once
// Employee look-ups of the jail screens: one employee by officer number, and the list of
// employees (hidden ones and apparatus rows left out) that officer pickers bind to.
#include <QObject>
#include <QString>

class TKvxConfigInfo;
class TKvxSQLDatabase;
class TKvxMSQuery;
class TKvxMSSearchQuery;

class TdtmJailEmpMast : public QObject {
    Q_OBJECT
public:
    explicit TdtmJailEmpMast(QObject *owner = nullptr);
    ~TdtmJailEmpMast() override;

    TKvxConfigInfo *KvxConfigInfo = nullptr;
    TKvxSQLDatabase *dbMNI = nullptr;         // "EMPMAST"
    TKvxMSQuery *qryEmpMast_Select = nullptr; // one employee by :PerNo
    TKvxMSSearchQuery *tblEmpMast = nullptr;  // visible employees by name
    bool xbBuiltWithDBConnected = false;

    // The UniqueKey of the employee with that officer number; empty when there is none. A
    // failure is shown and answers empty.
    QString GetEmployeeUniqueKey(const QString &PerNo);
};

extern TdtmJailEmpMast *dtmJailEmpMast;
