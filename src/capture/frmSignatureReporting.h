#pragma once
// The signing window: a report that needs signatures, shown with one signature box per configured
// signer. Once every box is accepted, Save stores the signed output as one attachment of the
// record named by dtmSignatures->AttachedToFKey() with one signature row per box, all in one
// transaction: a failure anywhere leaves nothing.
#include "foundation/forms/VtxThemeForm.h"
#include "platform/report/Document.h"
#include <QList>
#include <QVariant>
#include <memory>

class QAction;
class QFrame;
class QPushButton;
class QScrollArea;
class QSplitter;
class QHBoxLayout;
class QLabel;
class QTimer;
class TKvxCrystalEx;
class TfraReportPreviewer;
class TKvxUserFormPrint;
class TfraSignatureBase;
namespace report {
class Report;
}

enum TkvxExportFileType { eftPDF = 0, eftRTF = 1, eftXLS = 2 };
enum TkvxSignatureDeviceType { sdtTopaz1By5 = 0 };

// One configured box.
struct TKvxSignatureFrame {
    TkvxSignatureDeviceType DeviceType = sdtTopaz1By5;
    QString SignatureCaption, SignatureFieldName, BindingFieldName;
    int SignaturePosition = 0, SignatureType = 0, ComPort = 0;
};

class TfrmSignatureReporting : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmSignatureReporting(QWidget *owner = nullptr);
    ~TfrmSignatureReporting() override;

    TfraReportPreviewer *fraReportPreviewer = nullptr;
    // The outside report library's binding, for a report file it runs (CreateCRSignatureReport).
    std::unique_ptr<TKvxCrystalEx> KvxCrystalEx;
    QString ReportName;
    // The signature report (CfgSignatureReports.UniqueKey) of the boxes.
    QString ReportKey;
    bool ShowAddSignatureFrameError = false;
    TkvxExportFileType ExportType = eftPDF;
    QString ExportFile;
    QChar ReportDesigner = QLatin1Char('R');
    QList<int> ExcludedPositions;
    // A report file of the outside library: the file, its ";"-separated parameter names and their
    // values (one value, or a list in the order of the names); the names of its sub-reports'
    // parameters that receive the signed document's key.
    QString ReportLocation, ReportParamNames, SubReportParamNames;
    QVariant ReportParamValues;
    int OriginalParamCount = 0, NewParamCount = 0;
    bool SignaturesVisible() const { return FSignaturesVisible; }
    void SetSignaturesVisible(bool on);

    QFrame *pnlReport, *pnlButtons;
    QLabel *lblGenerating;
    QTimer *timerShowCRReport;
    QSplitter *SplitSignatures;
    QScrollArea *sbSignatures;
    QPushButton *pbPrevious, *pbNext, *pbSave, *pbCancel;
    QAction *actEdit, *actAccept, *actClear;
    QList<TfraSignatureBase *> Boxes;

    // The boxes of the report with that key (dtmSignatures' configuration).
    void AddSignatureFrames(const QString &reportKey);
    // The report shown and signed.
    void SetReport(report::Report *report);
    // The report file shown and signed, run by the outside library (loaded here; false when it
    // did not load: its error box said why).
    bool SetCrystalReport(const QString &reportFile, const QString &paramNames, const QVariant &paramValues);
    bool AllAccepted();
    // The report as last rendered (after a save: with the stored signatures).
    const report::Document &RenderedReport() const { return FDocument; }

    void pbSaveClick();
    void pbCancelClick();
    void pbPreviousClick();
    void pbNextClick();
    void actEditExecute();
    void actAcceptExecute();
    void actClearExecute();
    void LeaveSignatureFrame(TfraSignatureBase *sender);
    void timerShowCRReportTimer();

    // Where the signed output is written before it is stored: a private folder of its own under
    // this one (tests point it elsewhere; empty: the system's temporary folder).
    static void SetTemporaryFolderForTests(const QString &folder);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void RefreshReport();
    bool ExportReport(const QString &folder);
    bool ExportCrystalReport();
    void MergeSubReportParams();
    void SetSubReportParamValues(const QString &documentKey);
    void StopCrystalReport();
    void focusBox(int step);
    TfraSignatureBase *focusedBox() const;
    bool saveSigned();

    report::Report *FReport = nullptr;
    report::Document FDocument;
    QHBoxLayout *FBoxRow = nullptr;
    bool FSignaturesVisible = true;
    bool FClosing = false;
    bool FShown = false;
    bool FCrystalShown = false;
};

// Shows the report with its signature boxes and lets the signers sign it (report key of
// CfgSignatureReports; positions the caller leaves out). Answers the window's modal result.
int CreateRBSignatureReport(const QString &caption, const QString &reportKey, report::Report &report,
                            const QList<int> &excludedPositions = {});

// The same for a report file of the outside report library, run with its parameters (`paramNames`
// ";"-separated, `paramValues` one value or a list in their order). Answers the window's modal
// result; 2 also when the library did not load.
int CreateCRSignatureReport(const QString &caption, const QString &reportKey, const QString &reportFile,
                            const QList<int> &excludedPositions, const QVariant &paramValues,
                            const QString &paramNames);

// Where the outside report library's sub-reports read a signed document's signatures (see
// foundation/config/ReportSignatureSource.h): the signature rows of the signature module's table,
// on its connection, so that a document being saved shows its own signatures.
class TReportSignatureSource : public QObject {
    Q_OBJECT
public:
    explicit TReportSignatureSource(QObject *parent);
    Q_INVOKABLE QVariantList Signatures(const QString &documentKey) const;
};

// Signs a site-defined form's report when its booking is a current one, signatures are captured
// and its signature report is used; false when it was not shown there (it prints unsigned).
bool SignFormReport(const TKvxUserFormPrint &request);

// Hands the printouts of the report modules (reports/SignedPrint.h) the signing window and the
// signature module: a configured report of a current booking is signed here, and the modules'
// signature slots are fed by dtmSignatures.
void ConnectSignedPrints();
// Hands the site-defined forms' report prints the signing window.
void ConnectSignedFormPrints();
