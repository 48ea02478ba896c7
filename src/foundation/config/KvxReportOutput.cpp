/*
 * Drives an outside report library through a table of function pointers looked up by name.
 * SetEnabled(true) loads the library, binds the table and calls Initialize; SetEnabled(false)
 * calls Uninitialize and unmaps it. The print, preview, design and label calls pass on
 * ReportNumber, UserName, IsCopy and Params as they stand, so set those first. Calls reach the
 * table through entry, which throws while the library is not enabled, or required, which also
 * throws when the function is absent.
 */
#include "KvxReportOutput.h"
#include "PelorinIni.h"
#include "ReportParams.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Each value indexes both kEntries and FEntries, so the enum and the name table must keep the same
// order: eSaveReportToPDF is 9 and kEntries[9] is "SaveReportToPDF". A new entry also changes the
// size 17 in the name table, the binding loop and the class.
enum Slot {
    eInitialize,
    eCreatePreviewer,
    eFreePreviewer,
    eResetPreview,
    ePrintReport,
    ePreviewReport,
    ePreviewReport2,
    ePreviewReport3,
    eSetLabels,
    eSaveReportToPDF,
    eDesignReport,
    eUninitialize,
    eSetReportID,
    eGetParamNames,
    eGetParamValue,
    eSetParamValue,
    eGetParamCount
};
// In binding order: the first missing required one is reported.
const struct {
    const char *name;
    bool required;
} kEntries[17] = {{"Initialize", true},       {"CreatePreviewer", true}, {"FreePreviewer", true},
                  {"ResetPreview", true},     {"PrintReport", true},     {"PreviewReport", true},
                  {"PreviewReport2", false},  {"PreviewReport3", false}, {"SetLabels", false},
                  {"SaveReportToPDF", false}, {"DesignReport", false},   {"Uninitialize", true},
                  {"SetReportID", false},     {"GetParamNames", false},  {"GetParamValue", false},
                  {"SetParamValue", false},   {"GetParamCount", false}};

using InitProc = void (*)(void *);
using PlainProc = void (*)();
using PreviewerProc = void *(*)();
using CommonProc = void (*)(const char *, const char *, bool, TReportParams *);
using Preview2Proc = void (*)(const char *, const char *, bool, TReportParams *, bool);
using Preview3Proc = void (*)(const char *, const char *, bool, TReportParams *, bool, bool *);
using PdfProc = void (*)(const char *, const char *, const char *, bool, TReportParams *);
using TextProc = void (*)(const char *);
using NamesProc = void (*)(char **, int, int);
using ValueProc = void (*)(const char *, char16_t *, int);
using SetValueProc = void (*)(const char *, const char *);
using CountProc = int (*)();

// The lengths leave out the closing zero, so the buffers below are one element longer.
constexpr int kMaxParams = 50, kNameLength = 25, kValueLength = 255;

// A QPointer turns null when its window is destroyed, so load never hands the library a dead
// window from here.
QPointer<QWidget> &applicationWindow() {
    static QPointer<QWidget> w;
    return w;
}

// The library's single-byte text: characters it cannot hold become "?".
QByteArray singleByte(const QString &s) {
    return s.toLatin1();
}

} // namespace

TkvxReportOutput::TkvxReportOutput() : FLibraryFileName(QStringLiteral("OffenseReportPrint.dll")) {}

TkvxReportOutput::~TkvxReportOutput() {
    // An exception leaving a destructor would end the program, and unload can throw.
    try {
        SetEnabled(false);
    } catch (...) {
        // Nothing to tell at teardown: the library stays mapped.
    }
}

void TkvxReportOutput::SetApplicationWindow(QWidget *w) {
    applicationWindow() = w;
}

void TkvxReportOutput::SetLibraryFileName(const QString &Value) {
    // Outside libraries come only from the library folder by their bare name: no look in the
    // working folder, and a name with a folder part is kept as given, to be refused on load.
    FLibraryFileName = libs::isBareFileName(Value) ? GetLibPath() + libs::platformFileName(Value) : Value;
}

void TkvxReportOutput::SetEnabled(bool Value) {
    // Keeps a repeated enable from loading and initialising the library a second time.
    if (Value == FEnabled) return;
    ui::WaitCursor wait;
    if (Value) {
        // The flag is set only after load returns, so a failed load leaves the object disabled.
        load();
        FEnabled = true;
    } else {
        unload();
        FEnabled = false;
    }
}

void TkvxReportOutput::load() {
    // Cuts the library folder off the front. The result counts only if the name really starts with
    // that folder, which the condition below checks first; a name such as "other/x.dll" is refused
    // there.
    const QString file = FLibraryFileName.mid(GetLibPath().size());
    auto lib = std::make_unique<libs::SharedLibrary>();
    if (!FLibraryFileName.startsWith(GetLibPath()) || !libs::isBareFileName(file) ||
        !lib->load(GetLibPath(), file))
        throw db::Error(FLibraryFileName + QStringLiteral(" could not be loaded."));
    // Stored before binding, so that unload in the catch below has a handle to release.
    ReportDLLHandle = std::move(lib);
    try {
        for (int i = 0; i < 17; ++i) {
            FEntries[i] = ReportDLLHandle->resolve(kEntries[i].name);
            // A missing optional function stays null in the table and is dealt with when it is
            // called.
            if (!FEntries[i] && kEntries[i].required) missing(kEntries[i].name);
        }
        QWidget *w = applicationWindow();
        // May still be null when the program has no active window; Initialize then receives null.
        if (!w) w = QApplication::activeWindow();
        reinterpret_cast<InitProc>(FEntries[eInitialize])(w);
    } catch (...) {
        // If PrintReport (slot 4) is missing, slot 11 is not bound yet, so unload skips
        // Uninitialize and just releases the library.
        unload();
        throw;
    }
}

void TkvxReportOutput::unload() {
    if (!ReportDLLHandle) return;
    // Has to run while the library's code is still mapped.
    if (FEntries[eUninitialize]) reinterpret_cast<PlainProc>(FEntries[eUninitialize])();
    // Cleared before unmapping, so no pointer into the library's former code remains.
    std::memset(FEntries, 0, sizeof FEntries);
    ReportDLLHandle->unload();
    // The handle is kept when the library is still loaded; only a real unload resets it.
    if (ReportDLLHandle->isLoaded())
        throw db::Error(FLibraryFileName + QStringLiteral(" could not be unloaded."));
    ReportDLLHandle.reset();
}

void TkvxReportOutput::missing(const char *name) const {
    throw db::Error(QStringLiteral("Procedure ") + QLatin1String(name) + QStringLiteral(" not found in ") +
                    FLibraryFileName + QLatin1Char('.'));
}

// May return null for an optional function, which lets callers choose a fallback.
void *TkvxReportOutput::entry(int slot) const {
    if (!FEnabled)
        throw db::Error(QStringLiteral("The report library ") + FLibraryFileName +
                        QStringLiteral(" is not loaded."));
    return FEntries[slot];
}

void *TkvxReportOutput::required(int slot) const {
    void *f = entry(slot);
    if (!f) missing(kEntries[slot].name);
    return f;
}

// Answers without throwing, even when disabled. Editing needs all four functions, and a library
// may lack any of them.
bool TkvxReportOutput::ParamsEditable() const {
    return FEnabled && FEntries[eGetParamCount] && FEntries[eGetParamNames] && FEntries[eGetParamValue] &&
           FEntries[eSetParamValue];
}

void TkvxReportOutput::Print() {
    auto *f = reinterpret_cast<CommonProc>(required(ePrintReport));
    // The converted texts are temporaries that live until the call returns, so a library that
    // needs them later must copy them.
    f(singleByte(ReportNumber).constData(), singleByte(UserName).constData(), IsCopy, Params);
}

void TkvxReportOutput::Preview() {
    const QByteArray number = singleByte(ReportNumber), user = singleByte(UserName);
    // PreviewReport2 is tried first because it can take UsePreviewer; the older PreviewReport has
    // no argument for it.
    if (auto *f2 = reinterpret_cast<Preview2Proc>(entry(ePreviewReport2)))
        f2(number.constData(), user.constData(), IsCopy, Params, UsePreviewer);
    else
        reinterpret_cast<CommonProc>(required(ePreviewReport))(number.constData(), user.constData(), IsCopy,
                                                               Params);
}

void TkvxReportOutput::PreviewEx(bool &WasPrinted) {
    // Set before the call, so a library without PreviewReport3, which cannot report back, counts
    // as having printed.
    WasPrinted = true;
    const QByteArray number = singleByte(ReportNumber), user = singleByte(UserName);
    // Without this function the call falls to Preview, which in turn tries PreviewReport2 and then
    // PreviewReport.
    if (auto *f3 = reinterpret_cast<Preview3Proc>(entry(ePreviewReport3)))
        f3(number.constData(), user.constData(), IsCopy, Params, UsePreviewer, &WasPrinted);
    else
        Preview();
}

void TkvxReportOutput::SaveToPDF(const QString &AFileName) {
    auto *f = reinterpret_cast<PdfProc>(required(eSaveReportToPDF));
    f(singleByte(AFileName).constData(), singleByte(ReportNumber).constData(),
      singleByte(UserName).constData(), IsCopy, Params);
}

void TkvxReportOutput::Design() {
    // entry throws when nothing is loaded, so the message below appears only for a loaded library
    // that lacks the function.
    if (auto *f = reinterpret_cast<CommonProc>(entry(eDesignReport)))
        f(singleByte(ReportNumber).constData(), singleByte(UserName).constData(), IsCopy, Params);
    else
        ui::MessageBox::information(QStringLiteral("This report does not support designing."));
}

void TkvxReportOutput::SetLabels() {
    if (auto *f = reinterpret_cast<CommonProc>(entry(eSetLabels)))
        f(singleByte(ReportNumber).constData(), singleByte(UserName).constData(), IsCopy, Params);
    else
        ui::MessageBox::information(QStringLiteral("DLLSetLabels was not assigned."));
}

void TkvxReportOutput::SetReportID(const QString &sReportID) {
    // A library without the entry keeps no report id: nothing to pass.
    if (auto *f = reinterpret_cast<TextProc>(entry(eSetReportID))) f(singleByte(sReportID).constData());
}

QWidget *TkvxReportOutput::CreatePreviewer() {
    // The library must return a QWidget pointer converted to void*; a pointer to another base of
    // the same object would be misread by this cast.
    return static_cast<QWidget *>(reinterpret_cast<PreviewerProc>(required(eCreatePreviewer))());
}

void TkvxReportOutput::FreePreviewer() {
    // No widget is passed, so which previewer is freed is up to the library.
    reinterpret_cast<PlainProc>(required(eFreePreviewer))();
}

void TkvxReportOutput::ResetPreview() {
    reinterpret_cast<PlainProc>(required(eResetPreview))();
}

int TkvxReportOutput::GetParamCount() {
    return reinterpret_cast<CountProc>(required(eGetParamCount))();
}

void TkvxReportOutput::GetParamNames(QStringList &AParamNames) {
    auto *f = reinterpret_cast<NamesProc>(required(eGetParamNames));
    // The name table has room for 50: a library reporting more gives the first 50.
    const int n = std::clamp(GetParamCount(), 0, kMaxParams);
    // Zero-filled, so a name the library does not fill in stays empty and is skipped below.
    std::vector<std::array<char, kNameLength + 1>> buffers(std::size_t(n),
                                                           std::array<char, kNameLength + 1>{});
    char *table[kMaxParams] = {};
    for (int i = 0; i < n; ++i)
        table[i] = buffers[std::size_t(i)].data();
    AParamNames.clear();
    // Gets n writable buffers and the length 25, without the closing zero.
    f(table, n, kNameLength);
    for (auto &b : buffers) {
        // Ends the text even if the library used all 26 bytes.
        b[kNameLength] = '\0';
        // A name "Zone" becomes "Zone=". Empty names are dropped, so the list can be shorter than
        // GetParamCount.
        if (b[0]) AParamNames << QString::fromLatin1(b.data()) + QLatin1Char('=');
    }
}

QVariant TkvxReportOutput::GetParamValue(const QString &AParamName) {
    auto *f = reinterpret_cast<ValueProc>(required(eGetParamValue));
    // The name goes out as single-byte text but the value comes back as UTF-16, at most 255 units.
    char16_t buffer[kValueLength + 1] = {};
    f(singleByte(AParamName).constData(), buffer, kValueLength);
    buffer[kValueLength] = u'\0';
    return QString::fromUtf16(buffer);
}

void TkvxReportOutput::SetParamValue(const QString &AParamName, const QVariant &AParamValue) {
    auto *f = reinterpret_cast<SetValueProc>(required(eSetParamValue));
    // A null value is sent as empty text; the library never receives a null pointer here.
    f(singleByte(AParamName).constData(),
      singleByte(AParamValue.isNull() ? QString() : AParamValue.toString()).constData());
}
