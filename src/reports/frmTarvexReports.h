#pragma once
// The jail report form: the layouts that the main window's rosters and counts print over the
// booking module's scratch queries. It is never shown; callers bind its pipelines, set its
// captions and flags and print a layout by name. Created on first use and kept, so pipeline
// bindings and captions stay from one print to the next.
#include "KvxReportModule.h"
#include <memory>

namespace report {
class Pipeline;
class Report;
} // namespace report
namespace db {
class DataSet;
}

class TfrmTarvexReports : public TKvxReportModule {
    Q_OBJECT
public:
    explicit TfrmTarvexReports(QObject *owner = nullptr);
    ~TfrmTarvexReports() override;

    // Pipelines over the booking module's datasets; callers rebind `dataSet` before printing.
    std::unique_ptr<report::Pipeline> ppTarvex2, dbpJailHistory, ppHeadCount;

    // Captions and flags the callers set.
    QString lblByBookDateRelShort_ReportTitle, lblByBookDateRelShort_ReportHeader;
    QString ppLabel7;       // head count title
    bool HeadCountRangeShown = true; // pplblHCFrom, pplblHCTo, pplblFromDate, pplblToDate
    QString pplblAsofCount; // as-of count title
    bool xbUseInputDateRange = false; // the warrant layout's six range labels

    // The layouts by name (rptInmFacility, rptInmFacilityRel, rptBookDateShort, rptBookDateRelShort,
    // rptWarrant, rptHeadCount, rptInmateCount, rptInmateCountAsofDate); null for another name.
    std::unique_ptr<report::Report> Build(const QString &layout);
    // Builds the layout and previews it; the user name is the booking module's.
    void PrintLayout(const QString &layout);

private:
    void buildFacility(report::Report &rpt, bool released);
    void buildBookDate(report::Report &rpt, bool released);
    void buildWarrant(report::Report &rpt);
    void buildHeadCount(report::Report &rpt);
    void buildInmateCount(report::Report &rpt);
    void buildInmateCountAsOf(report::Report &rpt);
    double heading(report::Report &rpt, const QString &title, report::Pipeline *facility);
    void rangeLine(report::Report &rpt, report::Band &band, double top, const QString &prefix, bool withTimes);
};

extern TfrmTarvexReports *frmTarvexReports;
// The form in its global, created (owned by the application) when there is none.
TfrmTarvexReports &JailReportForm();
// Frees the form and clears its global.
void FreeJailReportForm();

// The texts the form's layouts compute from the row they print.
namespace JailReportTexts {
// Characters of a cell number before its last "*" (empty without one); "Cell not assigned." for
// an empty number.
QString CellPart(const QString &cellNo);
// The cell header of a listing by cell: the cell part of CELLNO; without one, "Cell not
// assigned." when no cell key, else the cell's location (facility, tower, pod, floor, cell).
QString CellGroup(const report::Pipeline &p);
// The cell of a detail line of a listing by cell: CELLNO as it is; "Cell not assigned." for an
// inmate without one; for an empty bed its location and bed.
QString DetailCell(const report::Pipeline &p);
QString CellLocation(const report::Pipeline &p); // facility*tower*pod*floor*cell, empty parts left out
QString Pod(const report::Pipeline &p);          // the dorm, or why there is none
QString Description(const report::Pipeline &p);  // CLASSCODEDESC, "N/A" when null
QString Code(const report::Pipeline &p);         // CLASSCODE, "N/A" when null
QString WarrantStatus(const QString &code);      // exact codes; "N/A" otherwise
QString ArrestType(const QString &code);
QString NotAvailableIfEmpty(const QString &text); // "N/A"
QString Duration(double days);      // "%dd %dh %dm"
QString DurationHours(double days); // "%dh %dm", days counted in hours
} // namespace JailReportTexts
