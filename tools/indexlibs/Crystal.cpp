// A stand-in for the outside report helper library, so that the configurable report menus and
// the site-defined forms' reports run end to end where the report product is not installed. It
// runs report files of its own simple kind: plain text whose optional first line
// "Description: ..." describes the report and whose other lines are printed with every {Name}
// replaced by the value of the parameter line "Name=Value", the value printed as it is. A line
// "{Signatures:Name}" of the report file is the sub-report of a signed document's signatures: with sub-report parameters on, it prints the
// signature images of the document whose key is the value of parameter Name, read from the
// program (foundation/config/ReportSignatureSource.h); otherwise nothing. Shown reports open in a
// viewer ("frmReportViewer"): a window of its own, or inside the parent window handed over;
// exports write the text with the signatures for the PDF and rich-text types, the text alone for
// the others. A line "Record: <table> <Name>" makes the report print one stored row: every
// "{<table>.<column>}" is replaced by that column's text as the program serves it
// (foundation/config/ReportRecordSource.h) for the key that is the value of parameter Name. A shown
// report's own window stays usable above the program's modal window it was opened from. Report files
// of the real product are not read here.
#include "foundation/config/ReportRecordSource.h"
#include "foundation/config/ReportSignatureSource.h"
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMarginsF>
#include <QMetaObject>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantMap>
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
QPointer<QWidget> g_viewer;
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

// The parameter lines "Name=Value", each ended by CR LF; the first line of a name counts.
QHash<QString, QString> parameters(const QString &params) {
    QHash<QString, QString> values;
    for (const QString &line : params.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !values.contains(line.left(eq))) values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// The stored row a report prints: its table and its columns by upper-case name.
struct RecordRow {
    QString table;
    QVariantMap columns;
};

// Every {Name} of a parameter, and every {<table>.<column>} of the report's row, replaced by its
// value in one pass: a value prints as it is, never read again for names.
QString fill(const QString &line, const QHash<QString, QString> &values, const RecordRow &record = {}) {
    QString out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = line.indexOf(QLatin1Char('{'), at);
        const qsizetype close = open < 0 ? -1 : line.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) break;
        const QString name = line.mid(open + 1, close - open - 1);
        const auto value = values.constFind(name);
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        const bool ofRecord = value == values.constEnd() && !record.table.isEmpty() && dot > 0 &&
                              name.left(dot).compare(record.table, Qt::CaseInsensitive) == 0;
        if (value != values.constEnd()) {
            out += line.mid(at, open - at) + *value;
            at = close + 1;
        } else if (ofRecord) {
            out += line.mid(at, open - at) + record.columns.value(name.mid(dot + 1).toUpper()).toString();
            at = close + 1;
        } else {
            out += line.mid(at, open + 1 - at);
            at = open + 1;
        }
    }
    return out + line.mid(at);
}

// The row named by the report's "Record:" line, read from the program; the line itself does not
// print and is taken out of `lines`.
RecordRow takeRecord(QStringList &lines, const QHash<QString, QString> &values) {
    static const QRegularExpression directive(QStringLiteral("^Record:\\s*(\\w+)\\s+(\\w+)\\s*$"));
    RecordRow row;
    for (auto it = lines.begin(); it != lines.end();) {
        const QRegularExpressionMatch m = directive.match(it->trimmed());
        if (!m.hasMatch()) {
            ++it;
            continue;
        }
        row.table = m.captured(1);
        row.columns.clear();
        const QString key = values.value(m.captured(2));
        namespace K = ReportRecordSource;
        QObject *source =
            qApp ? qApp->findChild<QObject *>(QLatin1String(K::kObjectName), Qt::FindDirectChildrenOnly) : nullptr;
        if (source && !key.isEmpty())
            QMetaObject::invokeMethod(source, K::kMethod, Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, row.columns),
                                      Q_ARG(QString, row.table), Q_ARG(QString, key));
        it = lines.erase(it);
    }
    return row;
}

// One printed signature of the sub-report.
struct Signature {
    int pos = 0, type = 0;
    QImage image;
};

QList<Signature> signaturesOf(const QString &documentKey) {
    namespace K = ReportSignatureSource;
    QList<Signature> out;
    if (documentKey.isEmpty() || !qApp) return out;
    QObject *source = qApp->findChild<QObject *>(QLatin1String(K::kObjectName), Qt::FindDirectChildrenOnly);
    if (!source) return out;
    QVariantList rows;
    if (!QMetaObject::invokeMethod(source, K::kMethod, Qt::DirectConnection, Q_RETURN_ARG(QVariantList, rows),
                                   Q_ARG(QString, documentKey)))
        return out;
    for (const QVariant &v : rows) {
        const QVariantMap m = v.toMap();
        Signature sig{m.value(QLatin1String(K::kPos)).toInt(), m.value(QLatin1String(K::kSignatureType)).toInt(),
                      QImage::fromData(m.value(QLatin1String(K::kImage)).toByteArray())};
        if (!sig.image.isNull()) out << sig;
    }
    return out;
}

// The report's content: text, and the signatures where its sub-report lines stand.
struct Part {
    QString text;
    QList<Signature> signatures;
};

QList<Part> compose(const QString &bodyText, const QString &params) {
    const QHash<QString, QString> values = parameters(params);
    QList<Part> parts;
    QStringList lines;
    // Sub-report lines are those of the report file, never ones a value printed.
    QStringList body = bodyText.split(QLatin1Char('\n'));
    const RecordRow record = takeRecord(body, values);
    for (const QString &line : body) {
        const QString t = line.trimmed();
        if (!t.startsWith(QLatin1String("{Signatures:")) || !t.endsWith(QLatin1Char('}'))) {
            lines << fill(line, values, record);
            continue;
        }
        // The sub-report takes its own line.
        const QString key = g_subRptParams ? values.value(t.mid(12, t.size() - 13)) : QString();
        parts << Part{lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'), signaturesOf(key)};
        lines.clear();
    }
    parts << Part{lines.join(QLatin1Char('\n')), {}};
    return parts;
}

QString plainText(const QList<Part> &parts) {
    QString out;
    for (const Part &p : parts)
        out += p.text;
    return out;
}

// The signature at half the pad's resolution, its position and kind under it.
void fillDocument(QTextDocument &doc, const QList<Part> &parts) {
    // Report files line their columns up with blanks.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    for (const Part &p : parts) {
        c.insertText(p.text);
        for (const Signature &s : p.signatures) {
            c.insertImage(s.image.scaledToWidth(qMax(1, s.image.width() / 2), Qt::SmoothTransformation));
            c.insertText(QStringLiteral("\n________________________________\nSignature %1 (type %2)\n\n")
                             .arg(s.pos)
                             .arg(s.type));
        }
    }
}

QByteArray richText(const QList<Part> &parts) {
    auto escape = [](const QString &t) {
        QByteArray out;
        for (const QChar ch : t) {
            const ushort u = ch.unicode();
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}')) out += '\\', out += char(u);
            else if (ch == QLatin1Char('\n')) out += "\\par\n";
            else if (u < 128) out += char(u);
            else out += "\\u" + QByteArray::number(short(u)) + '?';
        }
        return out;
    };
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
    for (const Part &p : parts) {
        rtf += escape(p.text);
        for (const Signature &s : p.signatures) {
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            s.image.save(&b, "PNG");
            rtf += "{\\pict\\pngblip\\picw" + QByteArray::number(s.image.width()) + "\\pich" +
                   QByteArray::number(s.image.height()) + "\\picwgoal" + QByteArray::number(s.image.width() * 15 / 2) +
                   "\\pichgoal" + QByteArray::number(s.image.height() * 15 / 2) + "\n" + png.toHex() + "}\\par\n";
            rtf += escape(QStringLiteral("________________________________\nSignature %1 (type %2)\n\n").arg(s.pos).arg(s.type));
        }
    }
    return rtf + "}\n";
}

void show(QWidget *parent, const QString &title, const QString &summary, const QList<Part> &parts) {
    if (g_viewer) g_viewer->close();
    QWidget *viewer;
    if (parent) {
        // Drawn inside the caller's window, filling it (ResizeViewer keeps it so).
        viewer = new QWidget(parent);
        viewer->setGeometry(parent->rect());
    } else {
        // A window of its own, over the modal window the program shows (were it not that
        // window's, the modal window would keep it behind and out of reach until closed).
        auto *dlg = new QDialog(QApplication::activeModalWidget());
        dlg->resize(800, 600);
        viewer = dlg;
    }
    viewer->setObjectName(QStringLiteral("frmReportViewer"));
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setWindowTitle(title);
    auto *layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new QPlainTextEdit(viewer);
    view->setObjectName(QStringLiteral("memReport"));
    view->setReadOnly(true);
    QString content;
    for (const Part &p : parts) {
        content += p.text;
        for (const Signature &s : p.signatures)
            content += QStringLiteral("[signature]\n________________________________\nSignature %1 (type %2)\n\n")
                           .arg(s.pos)
                           .arg(s.type);
    }
    view->setPlainText(summary.isEmpty() ? content : summary + QStringLiteral("\n\n") + content);
    layout->addWidget(view, 1);
    // The signatures themselves, in the order they print.
    QList<Signature> all;
    for (const Part &p : parts)
        all += p.signatures;
    if (!all.isEmpty()) {
        auto *strip = new QWidget(viewer);
        strip->setObjectName(QStringLiteral("pnlSignatures"));
        auto *row = new QHBoxLayout(strip);
        for (const Signature &s : all) {
            auto *img = new QLabel(strip);
            img->setObjectName(QStringLiteral("imgSignature%1").arg(s.pos));
            img->setPixmap(QPixmap::fromImage(s.image.scaledToWidth(qMax(1, s.image.width() / 2), Qt::SmoothTransformation)));
            img->setToolTip(QStringLiteral("Signature %1 (type %2)").arg(s.pos).arg(s.type));
            img->setFrameShape(QFrame::Box);
            row->addWidget(img);
        }
        row->addStretch(1);
        layout->addWidget(strip);
    }
    viewer->show();
    g_viewer = viewer;
}

void run(QWidget *parent, const char *fileName, const char *params) {
    const ReportFile r = readReport(text(fileName));
    if (!r.ok) return;
    show(parent, r.description.isEmpty() ? QFileInfo(text(fileName)).fileName() : r.description,
         g_showSummary ? r.description : QString(), compose(r.body, text(params)));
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
    const QList<Part> parts = compose(r.body, text(params));
    if (exportType == 0) { // PDF
        QPdfWriter pdf(text(sExportFileName));
        pdf.setPageSize(QPageSize(QPageSize::Letter));
        pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
        // Laid out at the screen's resolution, so that text and pictures print at their own size.
        pdf.setResolution(96);
        QTextDocument doc;
        fillDocument(doc, parts);
        doc.setPageSize(pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
        doc.print(&pdf);
        return;
    }
    QFile out(text(sExportFileName));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report("Error", QStringLiteral("Cannot write ") + text(sExportFileName), true);
        return;
    }
    out.write(exportType == 9 ? richText(parts) : plainText(parts).toUtf8());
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
