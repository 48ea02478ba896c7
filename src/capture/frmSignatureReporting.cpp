/*
 * Runs a signing: a modal window shows a report above a row of signature boxes, and Save stores
 * the signatures with the signed document. A runner creates the window, adds the boxes from the
 * stored settings and hands over either a report object or a file for the outside library. Saving
 * writes the images first, renders and exports the report with them, then binds each signature to
 * that exported file and stores it, in one transaction. The shared dtmSignatures must know the
 * attached record before the run, and its signatures are cleared afterwards.
 */
#include "capture/frmSignatureReporting.h"
#include "booking/dtmTarvex.h"
#include "capture/SignatureBinding.h"
#include "capture/dtmSignatures.h"
#include "capture/fraSignatureTopaz1By5.h"
#include "foundation/config/ReportSignatureSource.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/signin/ConfidentialAttachments.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/Report.h"
#include "platform/report/Rtf.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include "reports/KvxCrystalEx.h"
#include "reports/SignedPrint.h"
#include "reports/dmUserDefForms.h"
#include "reports/faReportPreviewer.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

// An empty folder means the system's temporary directory; saveSigned makes the choice.
QString &temporaryFolderForTests() {
    static QString folder;
    return folder;
}

// Thrown inside the save to roll it back after its step has told the officer.
struct SaveStopped {};

// Splits at semicolons, trims and drops blank parts: "A; ;B" gives A and B. The number of names
// decides how many values are passed, so a blank name must not count.
QStringList paramNames(const QString &names) {
    QStringList out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) out << n.trimmed();
    return out;
}

// A list comes back as it is and a string list is converted. Another value, even an invalid one,
// becomes a list of one element, which the caller then cuts or pads to the number of names.
QVariantList paramValueList(const QVariant &values) {
    if (values.metaType().id() == QMetaType::QVariantList) return values.toList();
    if (values.metaType().id() == QMetaType::QStringList) return QVariant(values.toStringList()).toList();
    return {values};
}

// The library's export type of the signed output's format.
TKvxCrExportType crystalExportType(TkvxExportFileType t) {
    // A type other than RTF and XLS falls to PDF, in step with the file extension that
    // ExportReport chooses.
    return t == eftRTF ? RichText : t == eftXLS ? MSExcel : AdobeAcrobatPDF;
}

} // namespace

void TfrmSignatureReporting::SetTemporaryFolderForTests(const QString &folder) {
    temporaryFolderForTests() = folder;
}

TfrmSignatureReporting::TfrmSignatureReporting(QWidget *owner)
    : TVtxThemeForm(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowMaximizeButtonHint) {
    setObjectName(QStringLiteral("frmSignatureReporting"));
    setWindowTitle(QStringLiteral("Signature Reports"));
    resize(1024, 740);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    SplitSignatures = new QSplitter(Qt::Vertical, this);
    SplitSignatures->setObjectName(QStringLiteral("SplitSignatures"));
    // Collapsing has to be allowed, as SetSignaturesVisible hides the boxes by giving their pane a
    // size of 0.
    SplitSignatures->setChildrenCollapsible(true);
    pnlReport = new QFrame(SplitSignatures);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    auto *reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    fraReportPreviewer = new TfraReportPreviewer(pnlReport);
    fraReportPreviewer->setObjectName(QStringLiteral("fraReportPreviewer"));
    fraReportPreviewer->SetCloseButtonVisible(false);
    reportLayout->addWidget(fraReportPreviewer);
    // What shows until the outside library draws its viewer over it.
    lblGenerating = new QLabel(QStringLiteral("Generating Report..."), pnlReport);
    lblGenerating->setObjectName(QStringLiteral("lblGenerating"));
    lblGenerating->setAlignment(Qt::AlignCenter);
    lblGenerating->hide();
    reportLayout->addWidget(lblGenerating);
    sbSignatures = new QScrollArea(SplitSignatures);
    sbSignatures->setObjectName(QStringLiteral("sbSignatures"));
    sbSignatures->setWidgetResizable(true);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("sbSignaturesContents"));
    FBoxRow = new QHBoxLayout(row);
    FBoxRow->setContentsMargins(4, 4, 4, 4);
    FBoxRow->addStretch(1); // boxes line up on the right
    sbSignatures->setWidget(row);
    SplitSignatures->addWidget(pnlReport);
    SplitSignatures->addWidget(sbSignatures);
    SplitSignatures->setStretchFactor(0, 73);
    SplitSignatures->setStretchFactor(1, 27);
    outer->addWidget(SplitSignatures, 1);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 4, 0, 0);
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pnlButtons);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
        return b;
    };
    pbPrevious = button("pbPrevious", QStringLiteral("< &Previous"));
    pbNext = button("pbNext", QStringLiteral("&Next >"));
    buttons->addStretch(1);
    pbSave = button("pbSave", QStringLiteral("&Save"));
    pbCancel = button("pbCancel", QStringLiteral("&Cancel"));
    // FormShow brings these two back when a pad is active and there is more than one box to move
    // between.
    pbPrevious->hide();
    pbNext->hide();
    outer->addWidget(pnlButtons);
    connect(pbPrevious, &QPushButton::clicked, this, &TfrmSignatureReporting::pbPreviousClick);
    connect(pbNext, &QPushButton::clicked, this, &TfrmSignatureReporting::pbNextClick);
    connect(pbSave, &QPushButton::clicked, this, &TfrmSignatureReporting::pbSaveClick);
    connect(pbCancel, &QPushButton::clicked, this, &TfrmSignatureReporting::pbCancelClick);
    connect(SplitSignatures, &QSplitter::splitterMoved, this, [this] {
        // The boxes count as hidden once the report takes 99 percent of the height. With 700
        // pixels, 693 to 7 is hidden and 692 to 8 is still visible. A total of 0 counts as
        // visible.
        const QList<int> s = SplitSignatures->sizes();
        const int total = s.value(0) + s.value(1);
        FSignaturesVisible = !(total > 0 && s.value(0) * 100 >= total * 99);
    });

    // The actions get no shortcut of their own; eventFilter maps the keys to them.
    auto action = [&](const char *name, const QString &text, void (TfrmSignatureReporting::*slot)()) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    actEdit = action("actEdit", QStringLiteral("Edit"), &TfrmSignatureReporting::actEditExecute);
    actAccept = action("actAccept", QStringLiteral("Accept"), &TfrmSignatureReporting::actAcceptExecute);
    actClear = action("actClear", QStringLiteral("Clear"), &TfrmSignatureReporting::actClearExecute);
    timerShowCRReport = new QTimer(this);
    timerShowCRReport->setObjectName(QStringLiteral("timerShowCRReport"));
    // The timer is started before the window runs, so the library's report is opened from the
    // event loop and not during construction. Its handler stops it, which makes every start a
    // single run.
    timerShowCRReport->setInterval(10);
    connect(timerShowCRReport, &QTimer::timeout, this, &TfrmSignatureReporting::timerShowCRReportTimer);
    // The window sees these keys before its controls (the boxes' own buttons carry the same
    // mnemonics, once per box).
    qApp->installEventFilter(this);
}

TfrmSignatureReporting::~TfrmSignatureReporting() {
    // The filter goes first, so that events sent while the boxes and the viewer are taken down no
    // longer reach eventFilter.
    qApp->removeEventFilter(this);
    StopCrystalReport();
    // The previewer was given a pointer to FDocument, and members are destroyed before the child
    // widgets.
    fraReportPreviewer->SetReport(nullptr);
    // Boxes go first: the first one leaves its pad idle.
    qDeleteAll(Boxes);
    Boxes.clear();
}

bool TfrmSignatureReporting::eventFilter(QObject *watched, QEvent *event) {
    // The filter sits on the application and so sees the events of every widget; the panel's
    // resize is picked out here to let the library's viewer follow.
    if (watched == pnlReport && event->type() == QEvent::Resize && KvxCrystalEx && KvxCrystalEx->DLLLoaded()) {
        try {
            KvxCrystalEx->ResizeViewer();
        } catch (const std::exception &) {
            // A viewer that cannot follow keeps its size.
        }
    }
    // The override event comes before shortcuts are looked up. Accepting it makes Qt deliver the
    // key as a normal press, which then triggers the action once. The window tests leave keys
    // typed in a message box or another window alone.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && isActiveWindow() &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        auto *k = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // Plain E and Alt+E both edit, while Ctrl+E and Shift+E pass through. The keypad flag is
        // masked out above because it says nothing about a held key.
        if (mods == Qt::NoModifier || mods == Qt::AltModifier) {
            QAction *a = k->key() == Qt::Key_E   ? actEdit
                         : k->key() == Qt::Key_A ? actAccept
                         : k->key() == Qt::Key_R ? actClear
                                                 : nullptr;
            // Without boxes the keys go on to the control that has the focus.
            if (a && !Boxes.isEmpty()) {
                event->accept();
                if (event->type() == QEvent::KeyPress) a->trigger();
                return true;
            }
        }
    }
    return TVtxThemeForm::eventFilter(watched, event);
}

void TfrmSignatureReporting::SetSignaturesVisible(bool on) {
    FSignaturesVisible = on;
    // The minimum of 100 gives usable sizes while the splitter has no height yet. A height of 700
    // is divided into 511 for the report and 189 for the boxes.
    const int total = qMax(100, SplitSignatures->height());
    if (on) SplitSignatures->setSizes({total * 73 / 100, total - total * 73 / 100});
    else SplitSignatures->setSizes({total, 0});
}

void TfrmSignatureReporting::AddSignatureFrames(const QString &reportKey) {
    // The module is made on first use and owned by the application, so it outlives this window and
    // is shared by later signings.
    if (!dtmSignatures) dtmSignatures = new TdtmSignatures(qApp);
    // Signed documents carry the officer who had them signed, so that the limited delete right
    // of the attachments matches them.
    if (dtmAccess && dtmTarvex && !dtmTarvex->xsTvxUserName.isEmpty())
        dtmSignatures->SetUserFKey(dtmAccess->GetLoginPERNO(dtmTarvex->xsTvxUserName));
    ReportKey = reportKey;
    try {
        dtmSignatures->ReportsUsed(reportKey);
        TKvxMSQuery *r = dtmSignatures->qrySignatureReports;
        // Without a settings row the members keep the values they had. An empty designer counts as
        // R, and of a longer text the first letter is kept, which ExportReport compares with C and
        // R.
        if (!r->isEmpty()) {
            ReportName = r->fieldByName(QStringLiteral("ReportName"))->asString();
            ShowAddSignatureFrameError = r->fieldByName(QStringLiteral("ShowSignatureFrameError"))->asBoolean();
            ExportType = TkvxExportFileType(r->fieldByName(QStringLiteral("ExportType"))->asInteger());
            const QString designer = r->fieldByName(QStringLiteral("ReportDesigner"))->asString();
            ReportDesigner = designer.isEmpty() ? QLatin1Char('R') : designer.at(0);
            SubReportParamNames = r->fieldByName(QStringLiteral("SubReportParamNames"))->asString();
        }
        QList<TKvxSignatureFrame> frames;
        TKvxMSQuery *f = dtmSignatures->qrySignatureFields;
        for (f->first(); !f->eof(); f->next()) {
            TKvxSignatureFrame s;
            s.SignaturePosition = int(f->fieldByName(QStringLiteral("Pos"))->asInteger());
            // Left-out positions get no box, so AllAccepted does not wait for them and no
            // signature record is created for them.
            if (ExcludedPositions.contains(s.SignaturePosition)) continue;
            s.DeviceType = TkvxSignatureDeviceType(f->fieldByName(QStringLiteral("DeviceType"))->asInteger());
            s.SignatureCaption = f->fieldByName(QStringLiteral("Caption"))->asString();
            s.SignatureFieldName = f->fieldByName(QStringLiteral("SignatureField"))->asString();
            s.BindingFieldName = f->fieldByName(QStringLiteral("BindingField"))->asString();
            s.SignatureType = int(f->fieldByName(QStringLiteral("SignatureType"))->asInteger());
            s.ComPort = int(f->fieldByName(QStringLiteral("ComPort"))->asInteger());
            frames << s;
        }
        // Runs once, after all rows are read and only if a signer is left. SetCrystalReport has to
        // come before the boxes, or the sub-report names would not join the caller's.
        if (!frames.isEmpty() && KvxCrystalEx) MergeSubReportParams();
        for (const TKvxSignatureFrame &s : frames) {
            if (s.DeviceType != sdtTopaz1By5)
                throw db::Error(QStringLiteral("Error creating signatures for the report.  The signature capture "
                                               "device is unknown.  Please contact support."));
            // The columns a box writes reach SQL as identifiers: only the signature table's own.
            auto column = [](const QString &name, const QStringList &allowed) {
                // Returns the table's own spelling and not the configured text, so differences in
                // case and surrounding blanks disappear and only a listed name goes further. An
                // unknown name throws.
                for (const QString &a : allowed)
                    if (a.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return a;
                throw db::Error(QStringLiteral("'%1' is not a column of the signature table.").arg(name));
            };
            const QString imageColumn = column(s.SignatureFieldName, TdtmSignatures::SignatureImageColumns());
            const QString bindingColumn = column(s.BindingFieldName, TdtmSignatures::BindingColumns());
            auto *box = new TfraSignatureTopaz1By5(sbSignatures->widget(), s.ComPort);
            box->setObjectName(QStringLiteral("fraSignature%1").arg(Boxes.size() + 1));
            box->SetCaptureLabelCaption(s.SignatureCaption);
            box->SignatureField = imageColumn;
            box->BindingField = bindingColumn;
            box->SignatureType = s.SignatureType;
            box->SignaturePosition = s.SignaturePosition;
            // Choosing a box calls back here so that the others are left, which ends a signing
            // still open in one of them.
            box->UpdateSelected = [this](TfraSignatureBase *b) { LeaveSignatureFrame(b); };
            FBoxRow->addWidget(box);
            Boxes << box;
        }
    } catch (const std::exception &e) {
        // The flag comes from the settings row read above; a failure before that row is read goes
        // by the flag's earlier value. The exception ends here either way, and the window can
        // still show the report.
        if (ShowAddSignatureFrameError)
            ui::MessageBox::error(QStringLiteral("There was an error creating the signature portion for the report.  "
                                                 "\r\n\r\nPlease contact your system administrator.\r\nError: ") +
                                  QString::fromUtf8(e.what()));
    }
}

void TfrmSignatureReporting::SetReport(report::Report *rpt) {
    // The bare pointer is kept and read again at each refresh, so the report has to outlive the
    // window.
    FReport = rpt;
    RefreshReport();
}

void TfrmSignatureReporting::RefreshReport() {
    // A report of the outside library has no report object, which makes this a no-op for it.
    if (!FReport) return;
    try {
        // The previewer lets go of the document before it is overwritten, as it would otherwise
        // point at pages being replaced.
        fraReportPreviewer->SetReport(nullptr);
        FDocument = report::generate(*FReport);
        fraReportPreviewer->SetReport(&FDocument);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" / Procedure : TfrmSignatureReporting.RefreshReport"));
        // The message has been shown, so callers stop without a second one: saveSigned rolls back,
        // runSigningWindow ends without opening the window, and pbSaveClick goes on.
        throw SaveStopped{};
    }
}

bool TfrmSignatureReporting::SetCrystalReport(const QString &reportFile, const QString &names,
                                              const QVariant &values) {
    ReportLocation = reportFile;
    ReportParamNames = names;
    ReportParamValues = values;
    // The object exists even when the library did not load, which is why other methods test
    // DLLLoaded as well as the pointer.
    KvxCrystalEx = std::make_unique<TKvxCrystalEx>(QStringLiteral("Crystal.dll"));
    if (!KvxCrystalEx->DLLLoaded()) return false;
    KvxCrystalEx->SetShowSummary(false);
    KvxCrystalEx->SetSelectPrinter(false);
    KvxCrystalEx->SetSubRptParams(true);
    // The callback does no more than restore the cursor; whether an export worked is found out
    // from the file it leaves.
    KvxCrystalEx->RegisterReportCallback(
        {[](void *, const char *, const char *, bool) { ui::setScreenCursor(Qt::ArrowCursor); }, nullptr});
    fraReportPreviewer->hide();
    lblGenerating->show();
    return true;
}

// The sub-reports' parameters follow the caller's, empty until a document is signed.
void TfrmSignatureReporting::MergeSubReportParams() {
    const QStringList names = paramNames(ReportParamNames), added = paramNames(SubReportParamNames);
    OriginalParamCount = int(names.size());
    NewParamCount = OriginalParamCount + int(added.size());
    // With a single name the value is wrapped whole, even if it is itself a list, which
    // paramValueList would spread over several parameters. The resize then cuts surplus values or
    // pads missing ones, so that names and values stay in step.
    QVariantList values = OriginalParamCount == 1 ? QVariantList{ReportParamValues} : paramValueList(ReportParamValues);
    values.resize(OriginalParamCount);
    for (qsizetype i = 0; i < added.size(); ++i)
        values << QString();
    // Caller's names A;B and sub-report names S1;S2 give A;B;S1;S2, with counts of 2 and 4 and
    // values a, b and two empty strings.
    ReportParamNames = (names + added).join(QLatin1Char(';'));
    ReportParamValues = values;
}

// Sub-report parameter n carries the document's key, unless position n is left out.
void TfrmSignatureReporting::SetSubReportParamValues(const QString &documentKey) {
    // Without added parameters there is nothing to fill, and the caller's values stay as they
    // were.
    if (NewParamCount <= OriginalParamCount) return;
    QVariantList values = ReportParamValues.toList();
    values.resize(NewParamCount);
    // Positions count from 1. With 2 original and 2 added parameters and position 2 left out,
    // index 2 gets the key and index 3 stays empty. An empty key blanks them all, which
    // pbSaveClick uses after a failed save.
    for (int n = 1; n <= NewParamCount - OriginalParamCount; ++n)
        values[OriginalParamCount + n - 1] = ExcludedPositions.contains(n) ? QString() : documentKey;
    ReportParamValues = values;
}

void TfrmSignatureReporting::timerShowCRReportTimer() {
    // Stopped before the work, since opening may take longer than the interval and the timer would
    // fire again.
    timerShowCRReport->stop();
    if (!KvxCrystalEx || !KvxCrystalEx->DLLLoaded()) return;
    try {
        KvxCrystalEx->PassParamsAndOpen(pnlReport, {}, ReportLocation, ReportParamNames, ReportParamValues);
        // Set only when the opening did not throw; pbSaveClick reads it to see whether the report
        // has to be opened again.
        FCrystalShown = true;
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" / Procedure : TfrmSignatureReporting.timerShowCRReportTimer"));
    }
}

// Stops the library's report and closes its viewer.
void TfrmSignatureReporting::StopCrystalReport() {
    // A start that is still pending is dropped too, so that the viewer does not open after it was
    // told to close.
    timerShowCRReport->stop();
    if (!KvxCrystalEx || !KvxCrystalEx->DLLLoaded()) return;
    FCrystalShown = false;
    try {
        KvxCrystalEx->CancelReport();
        KvxCrystalEx->CancelViewer();
    } catch (const std::exception &) {
        // The library has nothing running to stop.
    }
}

void TfrmSignatureReporting::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // A window can be shown more than once, but the first layout and focus must not be repeated
    // over the user's changes.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmSignatureReporting::FormShow() {
    bool connected = false;
    // One active pad is enough for signing. Without one the window only shows the report: the
    // boxes are folded away, Save is hidden and Cancel reads Close.
    for (TfraSignatureBase *b : Boxes)
        connected = connected || b->SignaturePadActive();
    if (connected) {
        SetSignaturesVisible(true);
        pbPrevious->setVisible(Boxes.size() > 1);
        pbNext->setVisible(Boxes.size() > 1);
        // The list cannot be empty here, since one of its boxes was found active.
        Boxes.first()->setFocus();
    } else {
        if (Boxes.isEmpty()) sbSignatures->hide();
        SetSignaturesVisible(false);
        pbSave->hide();
        pbCancel->setText(QStringLiteral("&Close"));
    }
    // The page is fitted once the panes have their sizes.
    if (!KvxCrystalEx) fraReportPreviewer->FrameShow();
}

void TfrmSignatureReporting::closeEvent(QCloseEvent *e) {
    // Only Cancel/Close ends the window.
    if (!FClosing) e->ignore();
    else TVtxThemeForm::closeEvent(e);
}

void TfrmSignatureReporting::LeaveSignatureFrame(TfraSignatureBase *sender) {
    // The sender is skipped, as deselecting it would end the signing it is about to start. Another
    // box that is being signed may ask whether to accept.
    for (TfraSignatureBase *b : Boxes)
        if (b != sender) b->SetFrameSelected(false);
}

TfraSignatureBase *TfrmSignatureReporting::focusedBox() const {
    for (TfraSignatureBase *b : Boxes)
        if (b->HasFocus()) return b;
    return nullptr;
}

void TfrmSignatureReporting::focusBox(int step) {
    SetSignaturesVisible(true);
    if (Boxes.isEmpty()) return;
    TfraSignatureBase *cur = focusedBox();
    const int n = int(Boxes.size());
    // Wraps at both ends. With 3 boxes, going back from index 0 gives (0 - 1 + 3) % 3 = 2, and
    // going on from 2 gives 0. Adding n keeps the left side from being negative, where % would
    // yield a negative index. With no box focused it starts at the first.
    const int i = cur ? (int(Boxes.indexOf(cur)) + step + n) % n : 0;
    Boxes[i]->setFocus();
}

void TfrmSignatureReporting::pbPreviousClick() {
    focusBox(-1);
}

void TfrmSignatureReporting::pbNextClick() {
    focusBox(1);
}

void TfrmSignatureReporting::actEditExecute() {
    // Goes through the button of the focused box, so the key takes the same path as a mouse click.
    // With no box focused, or the button greyed, nothing happens.
    if (TfraSignatureBase *b = focusedBox(); b && b->pbEditing->isEnabled()) b->pbEditing->click();
}

void TfrmSignatureReporting::actAcceptExecute() {
    if (TfraSignatureBase *b = focusedBox(); b && b->pbAccept->isEnabled()) b->pbAccept->click();
}

void TfrmSignatureReporting::actClearExecute() {
    if (TfraSignatureBase *b = focusedBox(); b && b->pbClear->isEnabled()) b->pbClear->click();
}

bool TfrmSignatureReporting::AllAccepted() {
    try {
        // Stops at the first box not yet accepted, unfolds the pane in case it was collapsed and
        // puts the focus there, so the user deals with one box at a time.
        for (TfraSignatureBase *b : Boxes) {
            if (b->SignatureStatus() == mtAccepted) continue;
            SetSignaturesVisible(true);
            ui::MessageBox::information(QStringLiteral("The ") + b->CaptureLabelCaption() +
                                        QStringLiteral(" signature must be accepted to continue."));
            b->setFocus();
            return false;
        }
        return true;
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure : TfrmSignatureReporting.AllAccepted"));
        return false;
    }
}

void TfrmSignatureReporting::pbCancelClick() {
    StopCrystalReport();
    // Has to be set before the window closes, because closeEvent refuses while it is false.
    FClosing = true;
    reject();
}

bool TfrmSignatureReporting::ExportReport(const QString &folder) {
    const QString ext = ExportType == eftXLS ? QStringLiteral("xls") : ExportType == eftRTF ? QStringLiteral("rtf")
                                                                                             : QStringLiteral("pdf");
    const QString name =
        confidentialattachments::SignedFileName(ReportName, QDateTime::currentDateTime(), ext);
    // The full path is kept in the member, as the binding and the storing of the attachment read
    // the same file later.
    ExportFile = QDir(folder).filePath(name);
    // The designer letter has to fit what the window was given: C needs the library, R needs a
    // report object. Another combination is refused here, before a file is written.
    if (ReportDesigner == QLatin1Char('C') && KvxCrystalEx) return ExportCrystalReport();
    if (ReportDesigner != QLatin1Char('R') || !FReport) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QStringLiteral("The report cannot be exported: its signature report is set up for "
                                             "another kind of report."));
        return false;
    }
    QString error;
    bool ok = false;
    // Writes FDocument as last rendered, so RefreshReport must have run after the images were
    // stored, or the file would lack them.
    if (ExportType == eftPDF) ok = report::writePdf(FDocument, ExportFile, &error);
    else if (ExportType == eftXLS) ok = report::writeSpreadsheet(FDocument, ExportFile, &error);
    else if (ExportType == eftRTF) ok = report::writeRtf(FDocument, ExportFile, &error);
    else error = QStringLiteral("The report cannot be exported in that format.");
    if (!ok) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(error);
    }
    return ok;
}

bool TfrmSignatureReporting::ExportCrystalReport() {
    // The document's key goes into the sub-report parameters, by which the signatures of this
    // document are looked up.
    SetSubReportParamValues(dtmSignatures->AttachmentUniqueKey());
    // Ends the report on screen before the export uses the same library. It also clears
    // FCrystalShown, so a save that fails later opens the viewer again.
    StopCrystalReport();
    KvxCrystalEx->PassParamsAndExport(pnlReport, {}, ReportLocation, ExportFile, crystalExportType(ExportType),
                                      ReportParamNames, ReportParamValues);
    // The library tells its failures only to its callback: no file is one.
    if (QFileInfo(ExportFile).size() > 0) return true;
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::error(QStringLiteral("The report could not be exported to ") + QFileInfo(ExportFile).fileName() +
                          QLatin1Char('.'));
    return false;
}

// Everything of one signing in one transaction on the signature module's connection.
bool TfrmSignatureReporting::saveSigned() {
    // The key and the folder are checked before the transaction begins, so a failure here leaves
    // nothing to undo.
    const QByteArray key = SiteSignatureBindingKey();
    if (key.isEmpty()) {
        ui::MessageBox::error(QStringLiteral("The signature binding key could not be read.  The file was not saved."));
        return false;
    }
    const QString base = temporaryFolderForTests().isEmpty() ? QDir::tempPath() : temporaryFolderForTests();
    // The signed file stays in a folder only this user can read until it is stored.
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("tvxsign-XXXXXX")));
    // The folder removes itself and the exported file when this method ends, whichever way it
    // ends.
    if (!folder.isValid()) {
        ui::MessageBox::information(
            QStringLiteral("The temporary directory could not be located.  The file was not \r\nsaved."));
        return false;
    }
    db::Connection *c = dtmSignatures->Connection();
    if (!c) throw db::Error(QStringLiteral("The signature module has no connection."));
    c->startTransaction();
    try {
        if (!dtmSignatures->CreateAttachmentRecord(ReportKey)) throw SaveStopped{};
        TKvxMSQuery *sig = dtmSignatures->qrySignature;
        // First pass: the images go in before the report is rendered, because the exported
        // document is meant to show them. The edit relies on CreateSignatureRecord leaving the
        // query on the new record.
        for (TfraSignatureBase *b : Boxes) {
            if (!dtmSignatures->CreateSignatureRecord(b->SignaturePosition, b->SignatureType)) throw SaveStopped{};
            sig->edit();
            sig->fieldByName(b->SignatureField)->setValue(b->GetSignatureBMPStream());
            sig->post();
        }
        // The order matters: the data sets are read again, then the report is rendered from them,
        // then it is exported.
        dtmSignatures->RefreshSignatureDataSets();
        RefreshReport();
        if (!ExportReport(folder.path())) throw SaveStopped{};
        // Second pass: the binding text is made from the bytes of the exported file, which did not
        // exist during the first. The file must not change between here and its loading below, or
        // the stored bindings would belong to other bytes.
        for (TfraSignatureBase *b : Boxes) {
            if (!dtmSignatures->FilterSignatureRecordByPos(b->SignaturePosition, b->SignatureType)) continue;
            // GetBindingInformation reads both members, and returns nothing while the file name is
            // empty.
            b->ExportedFile = ExportFile;
            b->BindingKey = key;
            sig->edit();
            sig->fieldByName(b->BindingField)->setValue(b->GetBindingInformation());
            sig->post();
        }
        if (!dtmSignatures->LoadAttachmentFromFile(ExportFile, true)) throw SaveStopped{};
        // The commit comes last, so the attachment, its signatures and their bindings are stored
        // together or not at all.
        c->commit();
        return true;
    } catch (const SaveStopped &) {
        // The step that stopped has ended the save by itself, so the answer is a plain false.
        // Other errors are rolled back in the same way and passed on for pbSaveClick to show.
        if (c->inTransaction()) c->rollback();
    } catch (...) {
        if (c->inTransaction()) c->rollback();
        dtmSignatures->ClearSignatures();
        throw;
    }
    // After a rollback the module still holds the signatures; emptying it keeps them out of the
    // report that is shown next.
    dtmSignatures->ClearSignatures();
    return false;
}

void TfrmSignatureReporting::pbSaveClick() {
    // Prevents a second save while messages are open. It is enabled again only at the end of the
    // failure path; after a success the button is hidden, so one signing is not stored twice.
    pbSave->setEnabled(false);
    bool saved = false;
    try {
        if (AllAccepted()) saved = saveSigned();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure : TfrmSignatureReporting.pbSaveClick"));
    }
    if (saved) {
        pbCancel->setText(QStringLiteral("&Close"));
        pbSave->hide();
        // The parameters still carry the document's key from the export, so a window that stays
        // open can reopen the library's report with them as they are.
        if (ui::MessageBox::confirm(QStringLiteral("The file has been successfully created and saved as an attachment.  Do "
                                                   "you want to close this form?"))) {
            StopCrystalReport();
            FClosing = true;
            accept();
        } else if (KvxCrystalEx) {
            // Shown again, now with the stored signatures.
            timerShowCRReport->start();
        }
        return;
    }
    // The viewer is closed only if the save got as far as the export. If it stopped earlier, for
    // instance at a box not accepted, the report is still on screen and is left alone.
    if (KvxCrystalEx && !FCrystalShown) {
        // Nothing was stored: the report is shown again without signatures.
        SetSubReportParamValues(QString());
        timerShowCRReport->start();
    }
    // Nothing was stored: the report shows no signatures until saved.
    try {
        RefreshReport();
    } catch (const SaveStopped &) {
    }
    pbSave->setEnabled(true);
}

namespace {

// One signing: the window with the report that `show` hands it (false: nothing to show), shown
// modally; the signatures are emptied afterwards, also on failure.
int runSigningWindow(const QString &procedure, const QString &caption, const QList<int> &excludedPositions,
                     const std::function<bool(TfrmSignatureReporting &)> &show) {
    // Stays 2 when there was nothing to show or the setup failed, which sets it apart from the
    // dialog's 0 and 1.
    int result = 2;
    try {
        TfrmSignatureReporting w(qApp->activeWindow());
        w.setWindowTitle(caption);
        // Has to be set before show runs, as AddSignatureFrames already leaves these positions
        // out.
        w.ExcludedPositions = excludedPositions;
        if (show(w)) result = w.exec();
    } catch (const SaveStopped &) {
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::error(QString::fromUtf8(e.what()) + QStringLiteral(" / Procedure : ") + procedure);
    }
    // By now the window and its boxes are gone, so nothing on screen depends on the signatures any
    // more.
    if (dtmSignatures) dtmSignatures->ClearSignatures();
    return result;
}

} // namespace

int CreateRBSignatureReport(const QString &caption, const QString &reportKey, report::Report &rpt,
                            const QList<int> &excludedPositions) {
    return runSigningWindow(QStringLiteral("CreateRBSignatureReport"), caption, excludedPositions,
                            [&](TfrmSignatureReporting &w) {
                                w.AddSignatureFrames(reportKey);
                                // The report is passed by its address; it belongs to the caller
                                // and lives through the modal run.
                                w.SetReport(&rpt);
                                return true;
                            });
}

int CreateCRSignatureReport(const QString &caption, const QString &reportKey, const QString &reportFile,
                            const QList<int> &excludedPositions, const QVariant &paramValues,
                            const QString &paramNames) {
    // Created once and found again by its object name among the application's direct children. A
    // second signing therefore reuses it.
    if (!qApp->findChild<QObject *>(QLatin1String(ReportSignatureSource::kObjectName), Qt::FindDirectChildrenOnly))
        new TReportSignatureSource(qApp);
    return runSigningWindow(QStringLiteral("CreateCRSignatureReport"), caption, excludedPositions,
                            [&](TfrmSignatureReporting &w) {
                                // A library that did not load has said so: nothing to show or sign.
                                if (!w.SetCrystalReport(reportFile, paramNames, paramValues)) return false;
                                // Follows SetCrystalReport, whose parameter names the sub-report
                                // names are appended to. The timer starts last, so the report
                                // opens with the merged list.
                                w.AddSignatureFrames(reportKey);
                                w.timerShowCRReport->start();
                                return true;
                            });
}

TReportSignatureSource::TReportSignatureSource(QObject *parent) : QObject(parent) {
    setObjectName(QLatin1String(ReportSignatureSource::kObjectName));
}

QVariantList TReportSignatureSource::Signatures(const QString &documentKey) const {
    namespace K = ReportSignatureSource;
    QVariantList out;
    // An empty key is the normal case before a save, when the sub-report parameters are still
    // blank, and gives an empty list.
    if (!dtmSignatures || !dtmSignatures->Connection() || documentKey.isEmpty()) return out;
    // The table is one of the program's own (the module refuses others); the key is a value.
    const QString sql = QStringLiteral("SELECT Pos, SignatureType, %1 FROM %2 WHERE AttachmentFKey = :K ORDER BY Pos")
                            .arg(TdtmSignatures::SignatureImageColumns().first(), dtmSignatures->SignatureTableName());
    try {
        // Reads over the module's own connection, the one saveSigned has its transaction on, so
        // the export also finds images that are not yet committed. Each row becomes a map of
        // position, type and image, in order of position.
        for (const QVariantList &r : dtmSignatures->Connection()->rows(sql, {{QStringLiteral("K"), documentKey}}))
            out << QVariantMap{{QLatin1String(K::kPos), r.value(0)},
                               {QLatin1String(K::kSignatureType), r.value(1)},
                               {QLatin1String(K::kImage), r.value(2)}};
    } catch (const std::exception &) {
        // The sub-report prints no signatures.
        out.clear();
    }
    return out;
}

bool SignFormReport(const TKvxUserFormPrint &request) {
    const bool current = dtmTarvex && dtmTarvex->xsJailDataSourceInUse == dtmTarvex->dtsTarvex &&
                         !dtmTarvex->xsTvxNO.isEmpty();
    // False tells the caller that no signing took place, either because signatures are not
    // captured here or because this report type has none set up.
    if (!SignaturesCaptured(current) || !dtmSignatures || !dtmSignatures->ReportsUsed(request.SignatureReportType()))
        return false;
    // The booking is set before the window opens, since the attachment created on saving is stored
    // under it.
    dtmSignatures->SetAttachedToFKey(dtmTarvex->xsTvxNO);
    // The result is not passed on: true means that the signing window took over the print, even if
    // the user cancelled it.
    CreateCRSignatureReport(request.SignatureFormTitle(), request.SignatureReportType(), request.ReportFilePath(), {},
                            request.RptParmValue(), request.RptNumParamName());
    return true;
}

void ConnectSignedFormPrints() {
    TdtmUserDefForms::SetCRSignatureReportRunner(SignFormReport);
}

void ConnectSignedPrints() {
    // Answers in the same way for report objects: false for a key without a signature report, true
    // once the window has run, whatever its result.
    SetSignatureReportRunner([](const QString &key, const QString &bookNo, report::Report &report) {
        if (!dtmSignatures || !dtmSignatures->ReportsUsed(key)) return false;
        dtmSignatures->SetAttachedToFKey(bookNo);
        CreateRBSignatureReport(QStringLiteral("Jail Signature Reports"), key, report);
        return true;
    });
    // Hands over the data sets that show signatures in a report, each with its signature type.
    // saveSigned refreshes the module's data sets before it renders the report again.
    SetSignatureSlotRegistrar([](const QList<QPair<db::DataSet *, int>> &slotSets) {
        if (!dtmSignatures) return;
        QList<TSignatureDataSet> sets;
        for (const auto &[dataSet, type] : slotSets)
            sets.append({dataSet, type});
        dtmSignatures->AddSignatureDataSets(sets);
    });
}
