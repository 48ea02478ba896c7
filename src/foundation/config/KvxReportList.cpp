/*
 * Holds process-wide functions that print, export or launch reports, and reads from the
 * configuration tables a list of reports with an optional menu action for each. BuildReportsMenu
 * fills the list; a click goes through PrintReport to run, which greys the entries, calls
 * BeforePrint, checks the parameter, prints and calls AfterPrint. Print prefers the function
 * registered for the report's type and falls back on the general runner. Register these functions
 * before building a menu, because an entry's first enabled state depends on what is registered at
 * that moment.
 */
#include "foundation/config/KvxReportList.h"
#include "platform/db/Connection.h"
#include "platform/files/FolderFile.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenu>

namespace {

// A static inside a function is created on the first call, so registering works even during
// another file's static initialisation, whatever the order. The three functions below rely on the
// same.
TKvxReportRunner &reportRunner() {
    static TKvxReportRunner runner;
    return runner;
}

TKvxReportExporter &reportExporter() {
    static TKvxReportExporter exporter;
    return exporter;
}

// Keys are upper-cased on every insert, removal and lookup, so report types match without regard
// to case. The launches below are keyed by the handler name exactly as given.
QHash<QString, TKvxReportRunner> &builtInReports() {
    static QHash<QString, TKvxReportRunner> reports;
    return reports;
}

QHash<QString, TKvxReportLaunch> &reportLaunches() {
    static QHash<QString, TKvxReportLaunch> launches;
    return launches;
}

} // namespace

void RegisterKvxReportLaunch(const QString &AHandler, TKvxReportLaunch ALaunch) {
    // An empty function removes the name instead of being stored, so a name found in the table has
    // something to call. Registering a name again replaces its earlier launch.
    if (ALaunch)
        reportLaunches().insert(AHandler, std::move(ALaunch));
    else
        reportLaunches().remove(AHandler);
}

bool KvxReportLaunchRegistered(const QString &AHandler) {
    return reportLaunches().contains(AHandler);
}

bool RunKvxReportLaunch(const QString &AHandler, const TKvxReportLaunchContext &AContext) {
    // A copy: the launch may register or remove launches while it runs.
    const TKvxReportLaunch launch = reportLaunches().value(AHandler);
    // value() gives an empty function for an unknown name, so this one test covers it.
    if (!launch) return false;
    launch(AContext);
    return true;
}

void SetKvxReportRunner(TKvxReportRunner ARunner) {
    reportRunner() = std::move(ARunner);
}

void SetKvxReportExporter(TKvxReportExporter AExporter) {
    reportExporter() = std::move(AExporter);
}

bool KvxReportRunnerRegistered() {
    return static_cast<bool>(reportRunner());
}

void RegisterKvxBuiltInReport(const QString &AReportType, TKvxReportRunner ARunner) {
    if (ARunner)
        builtInReports().insert(AReportType.toUpper(), std::move(ARunner));
    else
        builtInReports().remove(AReportType.toUpper());
}

bool KvxBuiltInReportRegistered(const QString &AReportType) {
    return builtInReports().contains(AReportType.toUpper());
}

TKvxReportInfo::TKvxReportInfo(const QString &AFileName, const QString &AParamNames, const QString &ATitle,
                               bool ASingleRecordRpt, QAction *AMenuItem)
    : FileName(AFileName), ParamNames(AParamNames), Title(ATitle), SingleRecordRpt(ASingleRecordRpt),
      MenuItem(AMenuItem) {}

TKvxReportInfo::~TKvxReportInfo() {
    delete MenuItem;
}

QString ProgramFolderReportFile(const QString &AFileName) {
    const files::FolderFile f = files::fileInFolder(QCoreApplication::applicationDirPath(), AFileName);
    if (!f.ok()) throw db::Error(files::refusalText(f, QStringLiteral("report file"), AFileName));
    return f.path;
}

QString ExistingProgramFolderReportFile(const QString &AFileName) {
    const QString path = ProgramFolderReportFile(AFileName);
    const QFileInfo file(path);
    // A folder of that name fails too. For "forms/a.rpt" the message names "a.rpt" and the full
    // path of the forms folder.
    if (!file.isFile())
        throw db::Error(QStringLiteral("The report %1 is missing from the folder %2.")
                            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())));
    return path;
}

QString TKvxReportInfo::FullFileName() const {
    return ProgramFolderReportFile(FileName);
}

void TKvxReportInfo::Print() {
    // A copy: the runner may register or remove runners while it prints.
    const TKvxReportRunner builtIn = builtInReports().value(ReportType.toUpper());
    // The layout registered for the type wins even when a general runner exists. With neither,
    // nothing prints and no error is raised.
    if (builtIn)
        builtIn(*this);
    else if (reportRunner())
        reportRunner()(*this);
}

QString TKvxReportInfo::FirstParamValue() const {
    // The stored type decides: the list {"17", "18"} gives "17", a plain "17" gives itself, and an
    // empty list gives a null value that ends as empty text.
    const QVariant first = ParamValues.metaType().id() == QMetaType::QVariantList ? ParamValues.toList().value(0)
                           : ParamValues.metaType().id() == QMetaType::QStringList
                               ? QVariant(ParamValues.toStringList().value(0))
                               : ParamValues;
    return first.isNull() ? QString() : first.toString();
}

void TKvxReportInfo::CheckSingleRecord() const {
    if (SingleRecordRpt && FirstParamValue().isEmpty())
        throw db::Error(QStringLiteral("Report number parameter cannot be blank for a single-record report"));
}

void TKvxReportInfo::SaveToFile(const QString &AFileName, int AExportType) {
    // Without an exporter this returns quietly and writes no file.
    if (reportExporter()) reportExporter()(*this, AFileName, AExportType);
}

void TKvxReportInfo::Assign(const TKvxReportInfo &Source) {
    FileName = Source.FileName;
    ParamNames = Source.ParamNames;
    ParamValues = Source.ParamValues;
    Title = Source.Title;
    SingleRecordRpt = Source.SingleRecordRpt;
    MenuItem = Source.MenuItem;
    ReportType = Source.ReportType;
}

void TKvxReportList::setEntriesEnabled(bool on) {
    for (const auto &info : ReportList)
        if (info->MenuItem) info->MenuItem->setEnabled(on);
}

// The common frame of printing and saving; output does the actual work. With askCancel false, as
// for saving, CancelPrint is not consulted and the output goes ahead.
void TKvxReportList::run(TKvxReportInfo &AReport, const std::function<void()> &output, bool askCancel) {
    // A disabled action cannot be triggered, so no entry of this list starts a second report while
    // a handler or the report is still busy.
    setEntriesEnabled(false);
    try {
        if (BeforePrint) BeforePrint(AReport, CancelPrint);
        // The before-print handler may give the values (the bond forms do): checked after it.
        if (!askCancel || !CancelPrint) {
            AReport.CheckSingleRecord();
            output();
        }
    } catch (...) {
        // A failed print gives the entries back too, so that the officer can try again.
        setEntriesEnabled(true);
        // The flag belongs to the list, not to the report: left set, it would cancel the next
        // print as well.
        CancelPrint = false;
        throw;
    }
    // The value is read after the output, so it includes what BeforePrint put in.
    if (AfterPrint) AfterPrint(AReport, AReport.Title, AReport.FirstParamValue());
    setEntriesEnabled(true);
    CancelPrint = false;
}

void TKvxReportList::PrintReport(TKvxReportInfo &AReport) {
    run(AReport, [&AReport] { AReport.Print(); }, true);
}

void TKvxReportList::SaveReportToFile(TKvxReportInfo &AReport, const QString &AFileName, int AExportType) {
    run(AReport, [&] { AReport.SaveToFile(AFileName, AExportType); }, false);
}

void TKvxReportList::PrintDefaultReport() {
    if (FDefaultReport) PrintReport(*FDefaultReport);
}

TKvxReportList::TKvxReportList(QObject *AOwner) : QObject(AOwner) {}

TKvxReportList::~TKvxReportList() = default;

void TKvxReportList::Clear() {
    // This points into an element of ReportList, so it is reset before those elements are
    // destroyed.
    FDefaultReport = nullptr;
    // Destroying the infos deletes their actions, which takes the old entries out of the menu.
    ReportList.clear();
}

void TKvxReportList::BuildReportsMenu(db::Connection &AConnection, const QString &AReportGroup,
                                      const QStringList &AReportTypes, QMenu *AMenuItem,
                                      TKvxReportKind AReportKind) {
    // Clearing comes before the query, so a rebuild does not double the entries, and a query that
    // throws leaves the list empty.
    Clear();
    // The group, the kind and each type travel as bound values.
    db::Params params{{QStringLiteral("REPORTGROUP"), AReportGroup}};
    QString types;
    // Two types give "IN (:REPORTTYPE0,:REPORTTYPE1)". With no types the whole condition is left
    // out, since an empty IN list is not valid SQL.
    if (!AReportTypes.isEmpty()) {
        QStringList names;
        for (int i = 0; i < AReportTypes.size(); ++i) {
            const QString name = QStringLiteral("REPORTTYPE%1").arg(i);
            names << QLatin1Char(':') + name;
            params.set(name, AReportTypes[i]);
        }
        types = QStringLiteral(" AND U.ReportType IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString kind;
    if (AReportKind != rkAll) {
        kind = QStringLiteral(" AND R.SingleRecordRpt = :REPORTKIND");
        // The enum values are the reverse of the column's: rkSingleRecord is 0 but matches rows
        // holding 1, and rkMultiRecord is 1 but matches 0.
        params.set(QStringLiteral("REPORTKIND"), AReportKind == rkSingleRecord ? 1 : 0);
    }
    // The loop below reads the columns by position, so a change to the SELECT order must be made
    // there too. The left join keeps an applicability row without a matching report, with null
    // report columns, unless the kind condition filters it out.
    const QList<QVariantList> rows = AConnection.rows(
        QStringLiteral(
            "SELECT U.DefaultReport, R.Title, R.FileName, R.SingleRecordRpt, R.ReportNumParamName, "
            "U.ReportType "
            "FROM Cfg..CfgReportApplicability U LEFT JOIN Cfg..CfgReports R ON U.FK_Report = "
            "R.UniqueKey WHERE U.ProgramGroup = :REPORTGROUP") +
            types + kind + QStringLiteral(" ORDER BY R.Title"),
        params);
    int index = 0;
    for (const QVariantList &r : rows) {
        const QString title = r.value(1).toString();
        QAction *entry = nullptr;
        if (AMenuItem) {
            // Created without a parent, and a menu does not take ownership of an added action, so
            // the info built below is its one owner.
            entry = new QAction(title);
            // The entry's position in Reports(), counting from 0.
            entry->setData(index);
            entry->setEnabled(KvxReportRunnerRegistered() ||
                              KvxBuiltInReportRegistered(r.value(5).toString()));
            AMenuItem->addAction(entry);
        }
        auto info = std::make_unique<TKvxReportInfo>(r.value(2).toString(), r.value(4).toString(), title,
                                                     r.value(3).toLongLong() != 0, entry);
        info->ReportType = r.value(5).toString().trimmed();
        if (entry)
            QObject::connect(entry, &QAction::triggered, this,
                             [this, report = info.get()] {
                                 // Exceptions must not escape into Qt's event handling, so they
                                 // end here. Abort is caught first to keep a silent stop away from
                                 // the message box.
                                 try {
                                     PrintReport(*report);
                                 } catch (const db::Abort &) {
                                     // a silent stop: nothing to say
                                 } catch (const std::exception &e) {
                                     ui::MessageBox::error(QString::fromUtf8(e.what()));
                                 }
                             });
        // Uses the number and key the list holds now, so they may be set before or after the menu
        // is built.
        assignParamValue(*info);
        // When several rows are marked as default, the first in title order wins.
        if (r.value(0).toLongLong() != 0 && !FDefaultReport) FDefaultReport = info.get();
        ReportList.push_back(std::move(info));
        ++index;
    }
}

void TKvxReportList::SetReportNum(const QString &Value) {
    FReportNum = Value;
    // Overwrites the value of each listed report, including one that a BeforePrint handler had
    // set.
    for (const auto &info : ReportList)
        assignParamValue(*info);
}

void TKvxReportList::SetUniqueKey(const QString &Value) {
    FUniqueKey = Value;
    for (const auto &info : ReportList)
        assignParamValue(*info);
}

// A report whose parameter is named exactly "UniqueKey" gets the record's key, any other its
// number.
void TKvxReportList::assignParamValue(TKvxReportInfo &info) const {
    info.ParamValues = info.ParamNames == QLatin1String("UniqueKey") ? FUniqueKey : FReportNum;
}
