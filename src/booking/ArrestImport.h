#pragma once
// The sibling product's arrest reports as the booking module's import reads them. The arrest
// reports module of the case screens implements this over its own connection to the arrest
// database and registers itself in dtmTarvex->arrestReports.
class QString;
namespace db {
class DataSet;
}

class IArrestReports {
public:
    virtual ~IArrestReports() = default;
    // The chosen report (a row of table Arrest), its charges (Arr_Afss, positioned by the
    // bookmarks the import is given) and its victims (its persons of code "V").
    virtual db::DataSet *ArrestReport() = 0;
    virtual db::DataSet *ArrestCharges() = 0;
    virtual db::DataSet *ArrestVictims() = 0;
    // The report's bond decision by the arresting officer, by a judge, or none; each answers
    // false on any error.
    virtual bool HasLEOBondInfo(const QString &arrestNo) = 0;
    virtual bool HasJudgeBondInfo(const QString &arrestNo) = 0;
    virtual bool HasNoBond(const QString &arrestNo) = 0;
};
