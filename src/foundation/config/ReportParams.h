#pragma once
// The parameter object handed to an outside report library with each print. Header-only: the
// program and the libraries it ships compile the same layout, so a library reads the object the
// program hands it directly.
#include <QString>
#include <cstdint>

class TReportParams {
public:
    virtual ~TReportParams() = default;
};

enum TJailReportsType : std::uint8_t { jrActiveInmates = 0, jrInactiveInmates = 1 };

class TJailReportParams : public TReportParams {
public:
    // Dates as day counts from 1899-12-30 (0: none).
    double BeginDate() const { return FBeginDate; }
    void SetBeginDate(double v) { FBeginDate = v; }
    double EndDate() const { return FEndDate; }
    void SetEndDate(double v) { FEndDate = v; }
    TJailReportsType ReportType() const { return FReportType; }
    void SetReportType(TJailReportsType v) { FReportType = v; }
    // The library runs the printout through signature capture.
    bool UseSignature() const { return FUseSignatures; }
    void SetUseSignature(bool v) { FUseSignatures = v; }
    QString CaseNumber() const { return FCaseNumber; }
    void SetCaseNumber(const QString &v) { FCaseNumber = v; }
    bool HasViewSealedAccess() const { return FHasViewSealedAccess; }
    void SetHasViewSealedAccess(bool v) { FHasViewSealedAccess = v; }

private:
    double FBeginDate = 0;
    double FEndDate = 0;
    TJailReportsType FReportType = jrActiveInmates;
    bool FUseSignatures = false;
    QString FCaseNumber;
    bool FHasViewSealedAccess = false;
};

// The libraries we ship print through the program's own report modules: they find the object the
// program registers under this name among the application object's children and call its
// `PrintReport(QVariantMap)` with the request below.
namespace ReportLibraryHost {
inline constexpr char kObjectName[] = "TvxReportLibraryHost";
inline constexpr char kMethod[] = "PrintReport";
// Request keys: the library's report ("FullDetails", "InmateCases"), the common arguments, the
// parameter object's values and where the print goes ("Preview", "Print" or "PDF" with "FileName").
inline constexpr char kReport[] = "Report", kReportNumber[] = "ReportNumber", kUserName[] = "UserName",
                      kIsCopy[] = "IsCopy", kReportType[] = "ReportType", kUseSignature[] = "UseSignature",
                      kCaseNumber[] = "CaseNumber", kSealedAccess[] = "HasViewSealedAccess",
                      kDevice[] = "Device", kFileName[] = "FileName";
} // namespace ReportLibraryHost
