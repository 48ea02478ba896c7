#pragma once
// The signing window: a report that needs signatures, shown with one signature box per configured
// signer. Once every box is accepted, Save stores the signed output as one attachment of the
// record named by dtmSignatures->AttachedToFKey() with one signature row per box, all in one
// transaction: a failure anywhere leaves nothing.
#include "foundation/forms/VtxThemeForm.h"
#include "platform/report/Document.h"
#include <QList>

class QAction;
class QFrame;
class QPushButton;
class QScrollArea;
class QSplitter;
class QHBoxLayout;
class TfraReportPreviewer;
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
    QString ReportName;
    bool ShowAddSignatureFrameError = false;
    TkvxExportFileType ExportType = eftPDF;
    QString ExportFile;
    QChar ReportDesigner = QLatin1Char('R');
    QList<int> ExcludedPositions;
    bool SignaturesVisible() const { return FSignaturesVisible; }
    void SetSignaturesVisible(bool on);

    QFrame *pnlReport, *pnlButtons;
    QSplitter *SplitSignatures;
    QScrollArea *sbSignatures;
    QPushButton *pbPrevious, *pbNext, *pbSave, *pbCancel;
    QAction *actEdit, *actAccept, *actClear;
    QList<TfraSignatureBase *> Boxes;

    // The boxes of the report with that key (dtmSignatures' configuration).
    void AddSignatureFrames(const QString &reportKey);
    // The report shown and signed.
    void SetReport(report::Report *report);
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
    void focusBox(int step);
    TfraSignatureBase *focusedBox() const;
    bool saveSigned();

    report::Report *FReport = nullptr;
    report::Document FDocument;
    QHBoxLayout *FBoxRow = nullptr;
    bool FSignaturesVisible = true;
    bool FClosing = false;
    bool FShown = false;
};

// Shows the report with its signature boxes and lets the signers sign it (report key of
// CfgSignatureReports; positions the caller leaves out). Answers the window's modal result.
int CreateRBSignatureReport(const QString &caption, const QString &reportKey, report::Report &report,
                            const QList<int> &excludedPositions = {});

// Hands the printouts of the report modules (reports/SignedPrint.h) the signing window and the
// signature module: a configured report of a current booking is signed here, and the modules'
// signature slots are fed by dtmSignatures.
void ConnectSignedPrints();
