#pragma once
// The outside report helper library ("Crystal.dll" in the library folder): loaded by its bare file
// name, its entry points bound by name. Each method converts the program's text to the library's
// single-byte text and shows the hourglass while the library works. One instance per use; each
// loads the library anew.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class QWidget;
namespace libs {
class SharedLibrary;
}

// A method value handed to the library: the function and the object it is called for.
struct TCallback {
    void (*Code)(void *Data) = nullptr;
    void *Data = nullptr;
};
// How the library reports on a report: its type, a message, whether it is critical.
struct TReportCallback {
    void (*Code)(void *Data, const char *pReportType, const char *pMessage, bool bCritical) = nullptr;
    void *Data = nullptr;
};

enum TKvxCrExportType : std::uint8_t {
    AdobeAcrobatPDF = 0,
    CrystalReportRPT = 1,
    HTML32 = 2,
    HTML40 = 3,
    MSExcel = 4,
    MSWord = 5,
    ODBCTable = 6,
    Records = 7,
    ReportDefinition = 8,
    RichText = 9,
    SeparatedValues = 10,
    TabSeparatedText = 11,
    TextFormat = 12,
    XML1 = 13
};

// The parameter lines the library takes: "Name=Value" and a line break each. `AParamNames` is split
// at ";" (blanks separate too, double quotes group); a single name takes the whole names text and
// the single value, several names the elements of the value list in order. A name holding "=" or a
// control character, or a value holding a control character (a line break would start a parameter
// line of its own), throws db::Error: nothing reaches the library.
QString KvxCrystalParamText(const QString &AParamNames, const QVariant &AParamValues);

class TKvxCrystalEx {
public:
    // An empty name means "Crystal.dll". A name that fails to load is reported in an error box
    // (the object exists without a library); a missing required entry point throws and releases
    // the library.
    explicit TKvxCrystalEx(const QString &ADLLFileName = QString());
    ~TKvxCrystalEx();
    TKvxCrystalEx(const TKvxCrystalEx &) = delete;
    TKvxCrystalEx &operator=(const TKvxCrystalEx &) = delete;

    bool DLLLoaded() const;
    QString DLLFileName() const { return FDLLFileName; }
    // Frees the library; throws when the system refuses.
    void Unload();

    void PassParamsAndOpen(QWidget *Parent, TCallback AProc, const QString &sReportName, const QString &AParamNames,
                           const QVariant &AParamValues);
    void PassParamsAndExport(QWidget *Parent, TCallback AProc, const QString &sCrystalFilename,
                             const QString &sExportFileName, TKvxCrExportType ExportType, const QString &AParamNames,
                             const QVariant &AParamValues);
    void PassParamsAndPrint(QWidget *Parent, TCallback AProc, const QString &sCrystalFilename,
                            const QString &AParamNames, const QVariant &AParamValues);
    void GetParametersAndShow(QWidget *Parent, TCallback AProc, const QString &SName);
    void ShowReport(const QString &sName, TReportCallback AProc);
    void DeleteReport(const QString &sName);
    bool EditParameters(const QString &sName);
    void SetShowSummary(bool bShowSummary);
    void SetSelectPrinter(bool bSelectPrinter);
    void SetSubRptParams(bool bSetSubRptParams);
    void SetConnectionString(const QString &AConnectionString);
    void SetConnectionStringAllowDBOverride(const QString &AConnectionString);
    void CancelReport();
    void CancelViewer();
    void ResizeViewer();
    void RegisterReportCallback(TReportCallback AProc);
    QString GetReportDescription(const QString &AReportFileName);

private:
    void *entry(int slot, const char *name, bool required) const;
    void requireLoaded() const;

    std::unique_ptr<libs::SharedLibrary> FLibrary;
    QString FDLLFileName;
    void *FEntries[17] = {};
};

// Runs a report file through the library's text export and shows the text it printed in the
// program's preview (Print, Export, Close, as every printout has): one line a row, in a fixed
// pitch, over as many pages as it takes; titled by the report's description where the library
// gives one. Throws db::Error when the library wrote nothing.
void PreviewLibraryReport(TKvxCrystalEx &binder, const QString &sReportName, const QString &AParamNames,
                          const QVariant &AParamValues);

class TKvxReportInfo;
// A configured report of the Reports menus through the report library: no summary, no printer
// choice, shown in the program's preview with the report's parameters. Nothing runs when the
// library did not load (its error box said why).
void PrintConfiguredReport(TKvxReportInfo &AReport);
// The same report saved to a file in one of the library's export types.
void SaveConfiguredReport(TKvxReportInfo &AReport, const QString &AFileName, int AExportType);
