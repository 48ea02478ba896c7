/*
 * Splits and checks parameter text, binds the report library's entry points, and renders a
 * report's text export in the program's own preview. The constructor fills a pointer table that
 * the calling methods read through entry(), which first makes sure the library is still loaded.
 * Report names, parameters and connection strings are turned into single-byte text before the
 * call. A preview exports to a temporary file, reads it back as lines and lays those out as a
 * one-label report. The two functions for configured reports create a binder for a single run and
 * stop quietly when no library was loaded.
 */
#include "KvxCrystalEx.h"
#include "faReportPreviewer.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/Connection.h"
#include "platform/files/RegularFileReader.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/report/Engine.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// The entry points in the order they are bound: the first missing required one is reported.
enum Slot {
    // Each value indexes both kEntries and FEntries, from eShow = 0 to eDescription = 16. A new
    // slot must take the same position here and in the table, and the size 17 has to grow in the
    // table, the constructor's loop and the header's array; otherwise a pointer is called with
    // another entry's signature.
    eShow,
    eExport,
    eGetParamsShow,
    eShowReport,
    eDeleteReport,
    eEditParameters,
    eShowSummary,
    eSelectPrinter,
    eConnection,
    eConnectionOverride,
    ePrint,
    eSubRptParams,
    eCancelReport,
    eCancelViewer,
    eResizeViewer,
    eRegisterCallback,
    eDescription
};
// "required" only decides whether binding fails. A slot marked false may stay null after
// construction, and the method that uses it then chooses between doing nothing and throwing.
const struct {
    const char *name;
    bool required;
} kEntries[17] = {{"PassParametersAndShow", true},
                  {"PassParametersAndExport", true},
                  {"GetParametersAndShow", true},
                  {"ShowReport", true},
                  {"DeleteReport", true},
                  {"EditParameters", true},
                  {"SetShowSummary", false},
                  {"SetSelectPrinter", false},
                  {"SetConnectionString", false},
                  {"SetConnectionStringAllowDBOverride", false},
                  {"PassParametersAndPrint", false},
                  {"SetSubRptParams", true},
                  {"CancelReport", true},
                  {"CancelViewer", true},
                  {"ResizeViewer", true},
                  {"RegisterReportCallback", true},
                  {"GetReportDescription", false}};

using ShowProc = void (*)(QWidget *, TCallback, const char *, const char *);
using ExportProc = void (*)(QWidget *, TCallback, const char *, const char *, std::uint8_t, const char *);
using GetParamsShowProc = void (*)(QWidget *, TCallback, const char *);
using ShowReportProc = void (*)(const char *, TReportCallback);
using NameProc = void (*)(const char *);
using EditProc = bool (*)(const char *);
using FlagProc = void (*)(bool);
using PlainProc = void (*)();
using CallbackProc = void (*)(TReportCallback);
using DescriptionProc = void (*)(const char *, char *, std::int32_t);

// The library's single-byte text: characters it cannot hold become "?".
QByteArray singleByte(const QString &s) {
    return s.toLatin1();
}

// A null value becomes empty text, so its parameter is still sent, as "Name=" with nothing after
// it.
QString valueText(const QVariant &v) {
    return v.isNull() ? QString() : v.toString();
}

// Text for a message: control characters shown as "?".
QString shownText(QString s) {
    // Keeps a refused name readable in the error message, since a line break inside it would split
    // the message.
    for (QChar &c : s)
        if (c.category() == QChar::Other_Control) c = QLatin1Char('?');
    return s;
}

} // namespace

// Splits the names, brings the values into list form, then pairs them by position. For example,
// the names "A;B" with the values 1 and 2 give "A=1", CR LF, "B=2", CR LF. Empty names text gives
// an empty result whatever the values are.
QString KvxCrystalParamText(const QString &AParamNames, const QVariant &AParamValues) {
    // Names as the delimited-text reading splits them: ";" and blanks separate, quotes group.
    QStringList names;
    QString current;
    // `any` remembers that a quote was seen, so a quoted empty name ("") still counts as a name
    // and keeps the later values at their positions.
    bool quoted = false, any = false;
    for (QChar c : AParamNames) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == QLatin1Char(';') || c <= QLatin1Char(' '))) {
            // Separators in a row add nothing: "A; B" and "A;;B" both give two names. Only a pair
            // of quotes can produce an empty one.
            if (any || !current.isEmpty()) names << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    // The last name has no separator after it, and a name whose quote is never closed also ends up
    // here.
    if (any || !current.isEmpty()) names << current;
    // A list is taken as it is, a string list is converted element by element, and any other value
    // becomes a list of one, so the code below can always index by position.
    const QVariantList values = AParamValues.metaType().id() == QMetaType::QVariantList
                                    ? AParamValues.toList()
                                    : (AParamValues.metaType().id() == QMetaType::QStringList
                                           ? QVariant(AParamValues.toStringList()).toList()
                                           : QVariantList{AParamValues});
    // One line per parameter: a line break (or a NUL, which ends the library's text) inside a name
    // or a value would make a parameter of its own, "=" inside a name another name and value.
    const auto name = [](const QString &n) {
        // The first "=" would end the name early: a name "A=B" with the value 1 would give
        // "A=B=1", which reads as A with the value "B=1".
        if (n.contains(QLatin1Char('=')) || HasControlCharacters(n))
            throw db::Error(QStringLiteral("The report parameter name \"%1\" is refused: it holds \"=\" or a "
                                           "control character.")
                                .arg(shownText(n)));
        return n;
    };
    const auto value = [](const QString &n, const QVariant &v) {
        // The check runs on the converted text, so it covers values of every type, not just
        // strings. An "=" is allowed here because the name before it cannot contain one.
        const QString text = valueText(v);
        if (HasControlCharacters(text))
            throw db::Error(
                QStringLiteral("The value of the report parameter \"%1\" is refused: it holds a line "
                               "break or another control character.")
                    .arg(shownText(n)));
        return text;
    };
    // The names text goes out unsplit here, so quotes around a single name stay in the line, while
    // a value's error message shows the split name without them. Only the first element of a value
    // list is used.
    if (names.size() == 1)
        return name(AParamNames) + QLatin1Char('=') + value(names[0], values.value(0)) +
               QStringLiteral("\r\n");
    QString out;
    // A name without a matching value gets an empty one: "A;B" with only the value 1 gives "A=1"
    // and "B=". Values beyond the last name are ignored.
    for (int i = 0; i < names.size(); ++i)
        out += name(names[i]) + QLatin1Char('=') + value(names[i], values.value(i)) + QStringLiteral("\r\n");
    return out;
}

TKvxCrystalEx::TKvxCrystalEx(const QString &ADLLFileName) {
    // The default applies only to an empty argument. A name made of blanks is trimmed to nothing
    // afterwards, leaves FDLLFileName empty and ends in the error box below.
    const QString name = (ADLLFileName.isEmpty() ? QStringLiteral("Crystal.dll") : ADLLFileName).trimmed();
    if (!name.isEmpty()) {
        // Outside libraries come only from the library folder, by their bare file name: a name
        // with a folder is kept as given and refused below.
        FDLLFileName = libs::isBareFileName(name) ? GetLibPath() + libs::platformFileName(name) : name;
    }
    // Held in a local until every required entry is bound, so FLibrary is never set to a partly
    // bound library.
    auto lib = std::make_unique<libs::SharedLibrary>();
    const QString file = libs::platformFileName(name);
    // The conditions are checked in this order so that load() is not reached with an empty name or
    // one that contains a folder.
    if (name.isEmpty() || !libs::isBareFileName(name) || !lib->load(GetLibPath(), file)) {
        ui::MessageBox::error(FDLLFileName + QStringLiteral(" Could not be loaded."));
        return;
    }
    for (int i = 0; i < 17; ++i) {
        FEntries[i] = lib->resolve(kEntries[i].name);
        if (!FEntries[i] && kEntries[i].required) {
            // The destructor does not run when a constructor throws, so the library has to be
            // unloaded here.
            lib->unload();
            throw db::Error(QStringLiteral("Procedure ") + QLatin1String(kEntries[i].name) +
                            QStringLiteral(" not found in ") + FDLLFileName + QLatin1Char('.'));
        }
    }
    FLibrary = std::move(lib);
}

TKvxCrystalEx::~TKvxCrystalEx() {
    // FLibrary is null when loading failed or Unload() has already released it.
    if (FLibrary && FLibrary->isLoaded()) FLibrary->unload();
}

bool TKvxCrystalEx::DLLLoaded() const {
    return FLibrary && FLibrary->isLoaded();
}

void TKvxCrystalEx::Unload() {
    // Calling this again, or on an object that never got a library, does nothing.
    if (!DLLLoaded()) return;
    FLibrary->unload();
    // Throws before the reset, so after a refusal the object still owns the library and
    // DLLLoaded() still answers true.
    if (FLibrary->isLoaded()) throw db::Error(FDLLFileName + QStringLiteral(" could not be unloaded."));
    FLibrary.reset();
}

void TKvxCrystalEx::requireLoaded() const {
    if (!DLLLoaded())
        throw db::Error(QStringLiteral("The report library ") + FDLLFileName + QStringLiteral(" is not loaded."));
}

void *TKvxCrystalEx::entry(int slot, const char *name, bool required) const {
    // Must come before FEntries is read: Unload() leaves the old pointers in the table, and they
    // lead nowhere once the library is gone.
    requireLoaded();
    // `required` is the caller's demand for this call, separate from the flag in kEntries. ePrint,
    // for instance, may be missing at binding, yet PassParamsAndPrint asks for it with true and
    // throws here.
    if (!FEntries[slot] && required)
        throw db::Error(QStringLiteral("Procedure ") + QLatin1String(name) + QStringLiteral(" not found in ") +
                        FDLLFileName + QLatin1Char('.'));
    return FEntries[slot];
}

void TKvxCrystalEx::PassParamsAndOpen(QWidget *Parent, TCallback AProc, const QString &sReportName,
                                      const QString &AParamNames, const QVariant &AParamValues) {
    auto *f = reinterpret_cast<ShowProc>(entry(eShow, kEntries[eShow].name, true));
    // Named arrays keep the bytes alive during the call, as constData() only points into them. A
    // refused parameter throws on this line, before the cursor changes or the library is called.
    const QByteArray report = singleByte(sReportName), params = singleByte(KvxCrystalParamText(AParamNames, AParamValues));
    ui::WaitCursor wait;
    f(Parent, AProc, report.constData(), params.constData());
}

void TKvxCrystalEx::PassParamsAndExport(QWidget *Parent, TCallback AProc, const QString &sCrystalFilename,
                                        const QString &sExportFileName, TKvxCrExportType ExportType,
                                        const QString &AParamNames, const QVariant &AParamValues) {
    auto *f = reinterpret_cast<ExportProc>(entry(eExport, kEntries[eExport].name, true));
    const QByteArray report = singleByte(sCrystalFilename), out = singleByte(sExportFileName),
                     params = singleByte(KvxCrystalParamText(AParamNames, AParamValues));
    ui::WaitCursor wait;
    f(Parent, AProc, report.constData(), out.constData(), ExportType, params.constData());
}

void TKvxCrystalEx::PassParamsAndPrint(QWidget *Parent, TCallback AProc, const QString &sCrystalFilename,
                                       const QString &AParamNames, const QVariant &AParamValues) {
    // Uses the same signature as the show entry; only the slot differs.
    auto *f = reinterpret_cast<ShowProc>(entry(ePrint, kEntries[ePrint].name, true));
    const QByteArray report = singleByte(sCrystalFilename),
                     params = singleByte(KvxCrystalParamText(AParamNames, AParamValues));
    ui::WaitCursor wait;
    f(Parent, AProc, report.constData(), params.constData());
}

void TKvxCrystalEx::GetParametersAndShow(QWidget *Parent, TCallback AProc, const QString &SName) {
    auto *f = reinterpret_cast<GetParamsShowProc>(entry(eGetParamsShow, kEntries[eGetParamsShow].name, true));
    const QByteArray name = singleByte(SName);
    ui::WaitCursor wait;
    f(Parent, AProc, name.constData());
}

void TKvxCrystalEx::ShowReport(const QString &sName, TReportCallback AProc) {
    auto *f = reinterpret_cast<ShowReportProc>(entry(eShowReport, kEntries[eShowReport].name, true));
    const QByteArray name = singleByte(sName);
    ui::WaitCursor wait;
    f(name.constData(), AProc);
}

void TKvxCrystalEx::DeleteReport(const QString &sName) {
    auto *f = reinterpret_cast<NameProc>(entry(eDeleteReport, kEntries[eDeleteReport].name, true));
    const QByteArray name = singleByte(sName);
    ui::WaitCursor wait;
    f(name.constData());
}

bool TKvxCrystalEx::EditParameters(const QString &sName) {
    auto *f = reinterpret_cast<EditProc>(entry(eEditParameters, kEntries[eEditParameters].name, true));
    const QByteArray name = singleByte(sName);
    ui::WaitCursor wait;
    return f(name.constData());
}

// Without these optional entries the library keeps its own defaults: nothing is called.
void TKvxCrystalEx::SetShowSummary(bool bShowSummary) {
    // entry() returns null for a missing optional entry, but it still throws when no library is
    // loaded.
    if (auto *f = reinterpret_cast<FlagProc>(entry(eShowSummary, kEntries[eShowSummary].name, false))) {
        ui::WaitCursor wait;
        f(bShowSummary);
    }
}

void TKvxCrystalEx::SetSelectPrinter(bool bSelectPrinter) {
    if (auto *f = reinterpret_cast<FlagProc>(entry(eSelectPrinter, kEntries[eSelectPrinter].name, false))) {
        ui::WaitCursor wait;
        f(bSelectPrinter);
    }
}

void TKvxCrystalEx::SetSubRptParams(bool bSetSubRptParams) {
    auto *f = reinterpret_cast<FlagProc>(entry(eSubRptParams, kEntries[eSubRptParams].name, true));
    ui::WaitCursor wait;
    f(bSetSubRptParams);
}

void TKvxCrystalEx::SetConnectionString(const QString &AConnectionString) {
    auto *f = reinterpret_cast<NameProc>(entry(eConnection, kEntries[eConnection].name, true));
    // The temporary byte array lives until the end of this statement, so the pointer is valid for
    // the duration of the call only.
    f(singleByte(AConnectionString).constData());
}

void TKvxCrystalEx::SetConnectionStringAllowDBOverride(const QString &AConnectionString) {
    auto *f = reinterpret_cast<NameProc>(entry(eConnectionOverride, kEntries[eConnectionOverride].name, true));
    f(singleByte(AConnectionString).constData());
}

void TKvxCrystalEx::CancelReport() {
    auto *f = reinterpret_cast<PlainProc>(entry(eCancelReport, kEntries[eCancelReport].name, true));
    ui::WaitCursor wait;
    f();
}

void TKvxCrystalEx::CancelViewer() {
    auto *f = reinterpret_cast<PlainProc>(entry(eCancelViewer, kEntries[eCancelViewer].name, true));
    ui::WaitCursor wait;
    f();
}

void TKvxCrystalEx::ResizeViewer() {
    auto *f = reinterpret_cast<PlainProc>(entry(eResizeViewer, kEntries[eResizeViewer].name, true));
    ui::WaitCursor wait;
    f();
}

void TKvxCrystalEx::RegisterReportCallback(TReportCallback AProc) {
    auto *f = reinterpret_cast<CallbackProc>(entry(eRegisterCallback, kEntries[eRegisterCallback].name, true));
    ui::WaitCursor wait;
    // The function and its Data pointer are passed by value; the object behind Data must outlive
    // any call the library makes to it.
    f(AProc);
}

QString TKvxCrystalEx::GetReportDescription(const QString &AReportFileName) {
    auto *f = reinterpret_cast<DescriptionProc>(entry(eDescription, kEntries[eDescription].name, true));
    const QByteArray name = singleByte(AReportFileName);
    // One byte more than the 512 passed to the library. The last byte is set to zero again after
    // the call, so the conversion finds an end even when all 512 bytes were filled.
    QByteArray buffer(513, '\0');
    ui::WaitCursor wait;
    f(name.constData(), buffer.data(), 512);
    buffer[512] = '\0';
    return QString::fromLatin1(buffer.constData());
}

namespace {

// A report's text is read whole; more than this is no report.
constexpr qint64 kReportTextLimit = 32 * 1024 * 1024;

// The export's text: UTF-8, else the single-byte text the library speaks.
QStringList reportLines(const QByteArray &bytes) {
    // Bytes that are not valid UTF-8 make the whole text be read again as Latin-1, so one file is
    // never decoded in two ways.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    text.remove(QLatin1Char('\r'));
    // Drops only the line break that ends the last line: "a\r\nb\r\n" gives the two lines "a" and
    // "b", and further blank lines at the end stay. Empty text still splits into one empty line.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

QString reportTitle(TKvxCrystalEx &binder, const QString &file) {
    QString title;
    try {
        title = binder.GetReportDescription(file).trimmed();
    } catch (const db::Error &) {
        // A library without descriptions: the file's name says which report it is.
    }
    // Covers both a missing description entry, which throws above, and a blank description.
    // "Daily.Log.rpt" becomes "Daily.Log", as only the last suffix is removed.
    return title.isEmpty() ? QFileInfo(file).completeBaseName() : title;
}

} // namespace

void PreviewLibraryReport(TKvxCrystalEx &binder, const QString &sReportName, const QString &AParamNames,
                          const QVariant &AParamValues) {
    // The export lands in a folder of this user's only, gone with the call.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("tvxreport-XXXXXX")));
    if (!folder.isValid()) throw db::Error(QStringLiteral("The temporary directory could not be located."));
    const QString out = folder.filePath(QStringLiteral("report.txt"));
    // The empty callback means nothing is heard from the library during the export, so the file
    // check below decides whether it worked.
    binder.PassParamsAndExport(nullptr, {}, sReportName, out, TextFormat, AParamNames, AParamValues);
    // The library tells its failures only to its callback: no file is one.
    files::RegularFileReader reader(kReportTextLimit);
    QByteArray bytes;
    if (!reader.open(out) || !reader.readAll(bytes))
        throw db::Error(QStringLiteral("The report ") + QFileInfo(sReportName).fileName() +
                        QStringLiteral(" printed nothing."));
    const QStringList lines = reportLines(bytes);

    report::Pipeline rows(QStringLiteral("Lines"), nullptr);
    // One row per text line; the detail band is printed once for each, and the label picks its
    // text by the current row number.
    rows.rowCount = int(lines.size());
    report::Report rpt;
    rpt.name = QStringLiteral("rptLibraryReport");
    rpt.title = reportTitle(binder, sReportName);
    rpt.pipeline = &rows;
    // Report files line their columns up with blanks; a line wider than the page wraps.
    const QFont font(QStringLiteral("Courier New"), 10);
    rpt.detail.height = 4.5;
    auto *line = rpt.detail.addLabel(QStringLiteral("txtLine"), {0, 0, rpt.page.printableWidth(), 4.5}, {});
    line->font = font;
    line->wordWrap = true;
    // Lets the label grow beyond its 4.5 height when a long line wraps, so the wrapped part is not
    // cut off.
    line->stretch = true;
    line->alignment = Qt::AlignLeft | Qt::AlignTop;
    // Captures `lines` and `rows` by reference; both are locals that outlive the report and the
    // document made from it.
    line->onGetText = [&lines, &rows](report::Element &, QString &text) { text = lines.value(rows.row()); };
    const report::Document doc = report::generate(rpt);
    report::PreviewOptions options;
    options.beforePrint = [] { return CheckPrinterInstalled(); };
    ui::setScreenCursor(Qt::ArrowCursor);
    report::preview(doc, options, QApplication::activeWindow());
}

void PrintConfiguredReport(TKvxReportInfo &AReport) {
    const QString file = ExistingProgramFolderReportFile(AReport.FileName);
    TKvxCrystalEx binder(QStringLiteral("Crystal.dll"));
    // The constructor has already shown its error box, so a second message is not needed.
    if (!binder.DLLLoaded()) return;
    binder.SetShowSummary(false);
    binder.SetSelectPrinter(false);
    PreviewLibraryReport(binder, file, AReport.ParamNames, AReport.ParamValues);
}

// AExportType must be the number of a TKvxCrExportType value, such as 12 for TextFormat, since the
// cast below does not check it. Unlike the preview, the library writes straight to AFileName.
void SaveConfiguredReport(TKvxReportInfo &AReport, const QString &AFileName, int AExportType) {
    const QString file = ExistingProgramFolderReportFile(AReport.FileName);
    TKvxCrystalEx binder(QStringLiteral("Crystal.dll"));
    if (!binder.DLLLoaded()) return;
    binder.PassParamsAndExport(nullptr, {}, file, AFileName, TKvxCrExportType(AExportType),
                               AReport.ParamNames, AReport.ParamValues);
}
