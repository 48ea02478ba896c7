/*
 * Reads employees from EMPMAST over one connection, in two ways. The constructor opens the
 * connection object, prepares the single-employee query and opens the picker list at once, so the
 * list is ready for binding as soon as the object exists. GetEmployeeUniqueKey reuses the prepared
 * query, closing it around each look-up.
 */
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/PelorinIni.h"
#include "platform/ui/MessageBox.h"

TdtmJailEmpMast *dtmJailEmpMast = nullptr;

namespace {
// The employee columns the jail screens show.
const char *const kEmployeeColumns =
    "PERNO, HIDE, SSN, LNAME, FNAME, MNAME, NAME, CALLNO, UNIT, RANK, TITLE, EMPID, Office_No, "
    "PRIMARYAGENCY, AGENCY, DIVISION, BADGE_NUMBER, UNIQUEKEY";
} // namespace

TdtmJailEmpMast::TdtmJailEmpMast(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("dtmJailEmpMast"));
    KvxConfigInfo = new TKvxConfigInfo(this);
    dbMNI = TKvxSQLDatabase::Create(this, QStringLiteral("dbMNI"), QStringLiteral("EMPMAST"), KvxConfigInfo);
    // Records whether the connection was open at this point in construction, before the list below
    // is opened. The guard further down receives the address of this member, not a copy.
    xbBuiltWithDBConnected = dbMNI->isOpen();

    qryEmpMast_Select = new TKvxMSQuery(this, dbMNI);
    qryEmpMast_Select->setObjectName(QStringLiteral("qryEmpMast_Select"));
    qryEmpMast_Select->setSql(QStringLiteral("SELECT ") + QLatin1String(kEmployeeColumns) +
                              QStringLiteral(" FROM EMPMAST Where PerNo = :PerNo"));
    GuardBuiltWithDBConnected(qryEmpMast_Select, &xbBuiltWithDBConnected);
    tblEmpMast = new TKvxMSSearchQuery(this, dbMNI);
    tblEmpMast->setObjectName(QStringLiteral("tblEmpMast"));
    // Hidden employees and apparatus rows never appear in a picker.
    tblEmpMast->setSql(
        QStringLiteral("SELECT ") + QLatin1String(kEmployeeColumns) +
        QStringLiteral(", IsApparatus FROM EMPMAST WHERE HIDE = 0 AND ISAPPARATUS = 0 ORDER BY "
                       "LNAME, FNAME, MNAME"));
    // The index definitions are given by hand in the next statement, so automatic loading is
    // switched off first.
    tblEmpMast->AutoLoadIndexDefs = false;
    tblEmpMast->SetIndexDefs({{QStringLiteral("PERNO"), QStringLiteral("PERNO"), true, false},
                              {QStringLiteral("LNAME"), QStringLiteral("LNAME"), true, false},
                              {QStringLiteral("FNAME"), QStringLiteral("FNAME"), true, false},
                              {QStringLiteral("MNAME"), QStringLiteral("MNAME"), true, false}});
    // Set before opening, since the list only feeds pickers and is not meant to be edited.
    tblEmpMast->readOnly = true;
    tblEmpMast->open();
}

TdtmJailEmpMast::~TdtmJailEmpMast() {
    // Only the instance the global pointer refers to clears it; destroying another one leaves the
    // pointer in place.
    if (dtmJailEmpMast == this) dtmJailEmpMast = nullptr;
}

QString TdtmJailEmpMast::GetEmployeeUniqueKey(const QString &PerNo) {
    QString key;
    try {
        // The query is shared by all calls, so a previous result is closed before the new number
        // is set; otherwise the open could not be relied on to fetch the new employee.
        qryEmpMast_Select->close();
        qryEmpMast_Select->setParam(QStringLiteral("PerNo"), PerNo);
        qryEmpMast_Select->open();
        if (!qryEmpMast_Select->isEmpty())
            key = qryEmpMast_Select->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        qryEmpMast_Select->close();
    } catch (const std::exception &e) {
        // The failed query is closed so the next call starts clean. A second error here is
        // swallowed, and the warning below reports the first.
        try {
            qryEmpMast_Select->close();
        } catch (...) {
        }
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / Procedure TdtmJailEmpMast.GetEmployeeUniqueKey"));
        return {};
    }
    return key;
}
