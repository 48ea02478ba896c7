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

    QString FileName;   // as configured, relative to the program's folder
    QString ParamNames; // the report's parameter name
    QString Title;
    QString ReportType; // the type under which the list found it
    bool SingleRecordRpt = false;
    QAction *MenuItem = nullptr;
    QVariant ParamValues;

    QString FullFileName() const;
    // Runs the report: the built-in layout of its type when one is registered, else through the
    // registered runner.
    void Print();
};

// Runs one configured report (its file, parameter names and values); registered at start-up by
// the report side. Without one the lists' entries are built greyed out: nothing can print.
using TKvxReportRunner = std::function<void(TKvxReportInfo &AReport)>;
void SetKvxReportRunner(TKvxReportRunner ARunner);
bool KvxReportRunnerRegistered();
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
    QString Key; // the record an entry prints when it prints one (a booking number)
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

    // Runs before an entry's report prints: may set its parameter values or cancel the print.
    std::function<void(TKvxReportInfo &AReport, bool &CancelPrint)> BeforePrint;
    // An entry's click: BeforePrint, then the report unless cancelled.
    void PrintReport(TKvxReportInfo &AReport);

private:
    void assignParamValue(TKvxReportInfo &info) const;

    std::vector<std::unique_ptr<TKvxReportInfo>> ReportList;
    QString FReportNum, FUniqueKey;
    TKvxReportInfo *FDefaultReport = nullptr;
};
