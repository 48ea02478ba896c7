#pragma once
// One outside report library that prints a report by its number for a user: loaded from the
// library folder when enabled (by its bare file name only), its entry points bound by name with a
// plain C calling convention, each print handed the report number, the user name, the copy flag
// and a parameter object (see ReportParams.h).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;
class TReportParams;
namespace libs {
class SharedLibrary;
}

class TkvxReportOutput {
public:
    TkvxReportOutput();
    ~TkvxReportOutput(); // unloads
    TkvxReportOutput(const TkvxReportOutput &) = delete;
    TkvxReportOutput &operator=(const TkvxReportOutput &) = delete;

    // Loading binds and initialises the library (a failure unloads it again and propagates);
    // disabling unloads it. Setting the value it has does nothing.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // A bare name is looked for in the library folder under the platform's name for it; a name
    // with a folder is kept as given and refused when loaded.
    QString LibraryFileName() const { return FLibraryFileName; }
    void SetLibraryFileName(const QString &Value);
    QString ReportNumber, UserName;
    bool IsCopy = false;
    bool UsePreviewer = true;
    TReportParams *Params = nullptr; // not owned: the caller keeps it alive while it is set

    int ParamCount() { return GetParamCount(); }
    bool ParamsEditable() const;

    void Print();
    void Preview();
    // `WasPrinted` is true unless the library says it was not printed.
    void PreviewEx(bool &WasPrinted);
    void SaveToPDF(const QString &AFileName);
    void Design();
    void SetLabels();
    void SetReportID(const QString &sReportID);
    QWidget *CreatePreviewer();
    void FreePreviewer();
    void ResetPreview();
    int GetParamCount();
    // "Name=" lines, one per name the library gives.
    void GetParamNames(QStringList &AParamNames);
    QVariant GetParamValue(const QString &AParamName);
    void SetParamValue(const QString &AParamName, const QVariant &AParamValue);

    // The window handed to a library's initialisation: the program's main window (tests set their
    // own).
    static void SetApplicationWindow(QWidget *w);

private:
    void load();
    void unload();
    void *entry(int slot) const;
    void *required(int slot) const;
    [[noreturn]] void missing(const char *name) const;

    std::unique_ptr<libs::SharedLibrary> ReportDLLHandle;
    void *FEntries[17] = {};
    QString FLibraryFileName;
    bool FEnabled = false;
};
