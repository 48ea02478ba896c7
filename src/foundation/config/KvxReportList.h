#pragma once
// The site's own reports in a menu: table CfgReports lists the report files, and
// CfgReportApplicability says in which program group and report type each applies. A list reads
// the reports of one group and some types and builds one menu entry per report. The list is read
// from the configuration tables, so it lives here, below every window that shows one (main window,
// case frame); running a report is the report engine's, above them all, which start-up registers
// (SetKvxReportRunner).
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
namespace db {
class Connection;
}

enum TKvxReportKind { rkSingleRecord = 0, rkMultiRecord = 1, rkAll = 2 };

// One configured report and the menu entry built for it (owned: it leaves its menu with the info).
class TKvxReportInfo {
public:
    TKvxReportInfo(const QString &AFileName, const QString &AParamNames, const QString &ATitle,
                   bool ASingleRecordRpt, QAction *AMenuItem);
    ~TKvxReportInfo();
    TKvxReportInfo(const TKvxReportInfo &) = delete;
    TKvxReportInfo &operator=(const TKvxReportInfo &) = delete;

    QString FileName;   // as configured, relative to the program's folder and never leaving it
    QString ParamNames; // the report's parameter name
    QString Title;
    QString ReportType; // the type under which the list found it
    bool SingleRecordRpt = false;
    QAction *MenuItem = nullptr;
    QVariant ParamValues;

    // ProgramFolderReportFile of FileName.
    QString FullFileName() const;
    // The first parameter value as text (element 0 of a list).
    QString FirstParamValue() const;
    // A single-record report with an empty first value is refused (db::Error "Report number
    // parameter cannot be blank for a single-record report").
    void CheckSingleRecord() const;
    // Runs the report: the built-in layout of its type when one is registered, else through the
    // registered runner.
    void Print();
    // Saves the report through the registered exporter.
    void SaveToFile(const QString &AFileName, int AExportType);
    // Copies another info's file, parameters, title, kind, entry and type.
    void Assign(const TKvxReportInfo &Source);
};

// A report file that the configuration names, inside the program's folder; a name that leads
// elsewhere (an absolute path, "..", a link out) or holds control characters throws db::Error
// saying so.
QString ProgramFolderReportFile(const QString &AFileName);
// ProgramFolderReportFile of a report about to run: a file that is not there throws db::Error
// naming the file and the folder it was looked for in.
QString ExistingProgramFolderReportFile(const QString &AFileName);

// Runs one configured report (its file, parameter names and values); registered at start-up by
// the report side. Without one the lists' entries are built greyed out: nothing can print.
using TKvxReportRunner = std::function<void(TKvxReportInfo &AReport)>;
void SetKvxReportRunner(TKvxReportRunner ARunner);
bool KvxReportRunnerRegistered();
// Saves one configured report to a file in an export type of the report library (its numbers);
// registered with the runner.
using TKvxReportExporter = std::function<void(TKvxReportInfo &AReport, const QString &AFileName, int AExportType)>;
void SetKvxReportExporter(TKvxReportExporter AExporter);
// Report types that the program prints with layouts of its own (the bond forms): a configured
// report of such a type prints that layout, with the parameter values set before it prints.
// Registered at start-up; an empty runner removes the type.
void RegisterKvxBuiltInReport(const QString &AReportType, TKvxReportRunner ARunner);
bool KvxBuiltInReportRegistered(const QString &AReportType);

// The built-in reports of the windows' menus, launched the same way: start-up registers, by the
// name of the menu entry's click handler, what the entry prints; the window hands over the user,
// its facility and the entry's option (which of several items sharing the handler was clicked).
// An entry without a registered launch is greyed.
struct TKvxReportLaunchContext {
    QString UserName;
    QString FacilityID;
    int Option = 0;
    QString Key; // the record an entry prints when it prints one (a booking number), or the label
                 // printer row an arm band prints on
};
using TKvxReportLaunch = std::function<void(const TKvxReportLaunchContext &AContext)>;
void RegisterKvxReportLaunch(const QString &AHandler, TKvxReportLaunch ALaunch); // empty: removed
bool KvxReportLaunchRegistered(const QString &AHandler);
// Runs the registered launch; false when there is none.
bool RunKvxReportLaunch(const QString &AHandler, const TKvxReportLaunchContext &AContext);

class TKvxReportList : public QObject {
    Q_OBJECT
public:
    explicit TKvxReportList(QObject *AOwner = nullptr);
    ~TKvxReportList() override;

    // Reads the reports of the group and types (all types when empty) of the kind, in title
    // order, and appends one entry per report to the menu when one is given.
    void BuildReportsMenu(db::Connection &AConnection, const QString &AReportGroup,
                          const QStringList &AReportTypes, QMenu *AMenuItem, TKvxReportKind AReportKind);
    void Clear();

    QString ReportNum() const { return FReportNum; }
    void SetReportNum(const QString &Value);
    QString UniqueKey() const { return FUniqueKey; }
    void SetUniqueKey(const QString &Value);
    TKvxReportInfo *DefaultReport() const { return FDefaultReport; }
    const std::vector<std::unique_ptr<TKvxReportInfo>> &Reports() const { return ReportList; }

    // Runs before an entry's report prints, the list's entries greyed: may set its parameter
    // values or cancel the print (the flag is the list's CancelPrint); an error stops the print.
    std::function<void(TKvxReportInfo &AReport, bool &CancelPrint)> BeforePrint;
    // Runs after a print, a cancelled one too (not after a failed one): the report, its title and
    // its first parameter value. The entries are enabled again and CancelPrint cleared afterwards.
    std::function<void(TKvxReportInfo &AReport, const QString &Description, const QString &ReportNo)> AfterPrint;
    bool CancelPrint = false;
    // An entry's click: the single-record check, BeforePrint, the report unless cancelled, then
    // AfterPrint. Errors propagate (the entry's click shows them).
    void PrintReport(TKvxReportInfo &AReport);
    void SaveReportToFile(TKvxReportInfo &AReport, const QString &AFileName, int AExportType);
    // Prints the default report when there is one.
    void PrintDefaultReport();

private:
    void assignParamValue(TKvxReportInfo &info) const;
    void setEntriesEnabled(bool on);
    void run(TKvxReportInfo &AReport, const std::function<void()> &output, bool askCancel);

    std::vector<std::unique_ptr<TKvxReportInfo>> ReportList;
    QString FReportNum, FUniqueKey;
    TKvxReportInfo *FDefaultReport = nullptr;
};
