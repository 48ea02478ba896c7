// A stand-in for the outside report helper library, so that the configurable report menus and
// the site-defined forms' reports run end to end where the report product is not installed. It
// runs report files of its own simple kind: plain text whose optional first line
// "Description: ..." describes the report and whose other lines are printed with every {Name}
// replaced by the value of the parameter line "Name=Value". Shown reports open in a viewer window
// ("frmReportViewer"); exports write the text (PDF for the PDF type). Report files of the real
// product are not read here.
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <cstring>

#define REPORT_EXPORT extern "C" __attribute__((visibility("default")))

struct TCallback {
    void (*Code)(void *Data) = nullptr;
    void *Data = nullptr;
};
struct TReportCallback {
    void (*Code)(void *Data, const char *pReportType, const char *pMessage, bool bCritical) = nullptr;
    void *Data = nullptr;
};

namespace {

TReportCallback g_callback;
QPointer<QDialog> g_viewer;
bool g_showSummary = true, g_subRptParams = false;

QString text(const char *s) {
    return s ? QString::fromLatin1(s) : QString();
}

void report(const char *type, const QString &message, bool critical) {
    if (g_callback.Code) g_callback.Code(g_callback.Data, type, message.toLatin1().constData(), critical);
}

struct ReportFile {
    bool ok = false;
    QString description, body;
};

ReportFile readReport(const QString &fileName) {
    ReportFile r;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        report("Error", QStringLiteral("Report file not found: ") + fileName, true);
        return r;
    }
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("Description:"))) {
        r.description = lines.takeFirst().mid(12).trimmed();
    }
    r.body = lines.join(QLatin1Char('\n'));
    r.ok = true;
    return r;
}

QString fill(QString body, const QString &params) {
    for (const QString &line : params.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        body.replace(QLatin1Char('{') + line.left(eq) + QLatin1Char('}'), line.mid(eq + 1));
    }
    return body;
}

void show(QWidget *parent, const QString &title, const QString &content) {
    if (g_viewer) g_viewer->close();
    auto *dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("frmReportViewer"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dlg);
    auto *view = new QPlainTextEdit(dlg);
    view->setObjectName(QStringLiteral("memReport"));
    view->setReadOnly(true);
    view->setPlainText(content);
    layout->addWidget(view);
    dlg->resize(800, 600);
    dlg->show();
    g_viewer = dlg;
}

void run(QWidget *parent, const char *fileName, const char *params) {
    const ReportFile r = readReport(text(fileName));
    if (!r.ok) return;
    QString content = fill(r.body, text(params));
    if (g_showSummary && !r.description.isEmpty()) content = r.description + QStringLiteral("\n\n") + content;
    show(parent, r.description.isEmpty() ? QFileInfo(text(fileName)).fileName() : r.description, content);
    report("Report", QStringLiteral("Shown: ") + text(fileName), false);
}

} // namespace

REPORT_EXPORT void PassParametersAndShow(QWidget *parent, TCallback, const char *sName, const char *params) {
    run(parent, sName, params);
}

REPORT_EXPORT void PassParametersAndExport(QWidget *, TCallback, const char *sFileName, const char *sExportFileName,
                                           std::uint8_t exportType, const char *params) {
    const ReportFile r = readReport(text(sFileName));
    if (!r.ok) return;
    const QString content = fill(r.body, text(params));
    if (exportType == 0) { // PDF
        QPdfWriter pdf(text(sExportFileName));
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        QTextDocument doc;
        doc.setPlainText(content);
        doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        doc.print(&pdf);
        return;
    }
    QFile out(text(sExportFileName));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report("Error", QStringLiteral("Cannot write ") + text(sExportFileName), true);
        return;
    }
    out.write(content.toUtf8());
}

#ifndef CRYSTAL_WITHOUT_OPTIONAL
REPORT_EXPORT void PassParametersAndPrint(QWidget *parent, TCallback, const char *sName, const char *params) {
    run(parent, sName, params);
}
#endif

REPORT_EXPORT void GetParametersAndShow(QWidget *parent, TCallback, const char *sName) {
    run(parent, sName, "");
}

REPORT_EXPORT void ShowReport(const char *sName, TReportCallback proc) {
    const TReportCallback saved = g_callback;
    g_callback = proc;
    run(nullptr, sName, "");
    g_callback = saved;
}

REPORT_EXPORT void DeleteReport(const char *sName) {
    if (g_viewer && g_viewer->windowTitle() == QFileInfo(text(sName)).fileName()) g_viewer->close();
}

REPORT_EXPORT bool EditParameters(const char *sName) {
    return QFileInfo::exists(text(sName));
}

#ifndef CRYSTAL_WITHOUT_OPTIONAL
REPORT_EXPORT void SetShowSummary(bool on) {
    g_showSummary = on;
}

REPORT_EXPORT void SetSelectPrinter(bool on) {
    (void)on; // the viewer has no printer choice to skip
}

REPORT_EXPORT void SetConnectionString(const char *) {}

REPORT_EXPORT void SetConnectionStringAllowDBOverride(const char *) {}
#endif

REPORT_EXPORT void SetSubRptParams(bool on) {
    g_subRptParams = on;
}

REPORT_EXPORT void CancelReport() {}

REPORT_EXPORT void CancelViewer() {
    if (g_viewer) g_viewer->close();
}

#ifndef CRYSTAL_WITHOUT_RESIZEVIEWER
REPORT_EXPORT void ResizeViewer() {
    if (g_viewer && g_viewer->parentWidget()) g_viewer->resize(g_viewer->parentWidget()->size());
}
#endif

REPORT_EXPORT void RegisterReportCallback(TReportCallback proc) {
    g_callback = proc;
}

#ifndef CRYSTAL_WITHOUT_OPTIONAL
REPORT_EXPORT void GetReportDescription(const char *fileName, char *buffer, std::int32_t maxLength) {
    if (!buffer || maxLength <= 0) return;
    const QByteArray d = readReport(text(fileName)).description.toLatin1();
    const int n = std::min<int>(d.size(), maxLength);
    std::memcpy(buffer, d.constData(), size_t(n));
    buffer[n] = '\0';
}
#endif
