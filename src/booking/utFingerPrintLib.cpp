/*
 * Calls outside fingerprint libraries by entry-point name, in two ways. Capturing and matching go
 * through callEntry, which loads the library, makes one call and unloads it, so nothing is kept
 * between calls. Submission keeps its library and the resolved procedure in one static record,
 * reused while the configured name stays the same and bound again when it changes. The capture
 * path raises db::Error when a library that is present cannot be bound, while the submission path
 * shows message boxes and returns false.
 */
#include "utFingerPrintLib.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <memory>

const char *const kDefaultCaptureFingerPrintsDll = "KvxFpCrossMatch.dll";

namespace {
using CaptureProc = std::int32_t (*)(const char16_t *, const char16_t *, const char16_t *, std::uint16_t,
                                     std::int32_t, std::uint8_t, void *);
using MatchProc = std::int32_t (*)(const char16_t *, const char16_t *, const char16_t *, std::int32_t, void *);
using FpSubmitProc = void (*)(const char16_t *, const char16_t *);

// Lends the string's own buffer, zero-terminated by Qt. The pointer holds only while the QString
// lives unchanged, so callers pass strings that outlast the library call.
const char16_t *fpText(const QString &s) { return reinterpret_cast<const char16_t *>(s.utf16()); }

// The application's window, parent of the library's own capture windows.
void *fpParentWindow() {
    // Null when none of the application's windows is active; the library then gets a null parent
    // handle.
    QWidget *w = QApplication::activeWindow();
    return w ? reinterpret_cast<void *>(w->window()->effectiveWinId()) : nullptr;
}

// Loaded for each call: the reader is used seldom, and a site may swap its library.
template <class Proc, class Call> int callEntry(const QString &libraryName, const char *entry, Call call) {
    // Folder and file are joined with no separator added, so the library path has to end with one.
    const QString folder = GetLibPath();
    const QString file = libs::platformFileName(libraryName);
    const QString path = folder + file;
    // A name with a folder part leaves here just like a missing file. FingerPrintsMatched reads
    // the 0 as no match.
    if (!libs::isBareFileName(file) || !QFileInfo::exists(path)) return 0; // no reader here
    libs::SharedLibrary lib;
    // A file that will not load and one that lacks the entry point both leave proc null, and so
    // end in the same error.
    auto proc = lib.load(folder, file) ? reinterpret_cast<Proc>(lib.resolve(entry)) : nullptr;
    if (!proc) {
        lib.unload();
        throw db::Error(QStringLiteral("Error loading ") + path);
    }
    // The entry point's code lives in the library, so the call has to finish, and its answer be
    // held in a local, before the unload.
    const int answer = call(proc);
    lib.unload();
    return answer;
}

// The procedure address points into the loaded library, so the two are dropped together; an
// address kept after the unload would call into memory that is gone.
struct FpSubmission {
    std::unique_ptr<libs::SharedLibrary> lib;
    QString name;
    FpSubmitProc process = nullptr;
    // Can be called repeatedly, also when nothing was loaded. The name stays, which does no harm
    // because it is compared only while a library is held.
    void free() {
        if (lib) lib->unload();
        lib.reset();
        process = nullptr;
    }
    ~FpSubmission() { free(); }
};
FpSubmission &fpSubmission() {
    static FpSubmission s;
    return s;
}

// Without a shared configuration the setting reads as empty, which LoadFingerPrintInterfaceDll
// reports like a setting left blank.
QString fpSetting(const char *key) {
    return dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("FingerPrintInterface"), QLatin1String(key),
                                                       QString())
                        : QString();
}
} // namespace

// The answer is passed on unchanged and is not a plain yes or no: FingerPrintsMatched takes 256
// (0x100) as no match, because its low byte is zero, and 257 as a match.
int CaptureAndMatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                             const QString &officerNo, std::uint16_t minimumPrints, int minimumPercentage,
                             std::uint8_t intakeFlag) {
    return callEntry<CaptureProc>(libraryName, "CaptureAndMatchAllPrints", [&](CaptureProc capture) {
        return capture(fpText(personNo), fpText(bookNo), fpText(officerNo), minimumPrints, minimumPercentage,
                       intakeFlag, fpParentWindow());
    });
}

int MatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                   const QString &officerNo, int minimumPercentage) {
    // The order and widths of these arguments must agree with MatchProc and the library. The entry
    // point is found by name alone, so a mismatch would not be noticed when binding.
    return callEntry<MatchProc>(libraryName, "MatchAllPrints", [&](MatchProc match) {
        return match(fpText(personNo), fpText(bookNo), fpText(officerNo), minimumPercentage, fpParentWindow());
    });
}

// Both settings are checked before any library is touched, so a configuration error leaves an
// already loaded one in place. The destination agency is only required to be there; it is not
// handed to the library.
bool LoadFingerPrintInterfaceDll(const QString &bookNo, const QString &personNo) {
    const QString name = fpSetting("FingerPrintDLLName").trimmed();
    if (name.isEmpty()) {
        ui::MessageBox::warning(
            QStringLiteral("Invalid configuration, System does not know which Fingerprint Dll to load.\r\n"
                           "Please contact your system administrator."));
        return false;
    }
    if (fpSetting("DestinationAgency").trimmed().isEmpty()) {
        ui::MessageBox::warning(
            QStringLiteral("Invalid configuration, System does not know the destination agency. \r\n"
                           "Usually the destination agency is the State agency we are submitting to.\r\n"
                           "Please contact your system administrator."));
        return false;
    }
    FpSubmission &s = fpSubmission();
    if (s.lib && name != s.name) s.free();
    const QString folder = GetLibPath();
    // Also taken after an earlier failure, since that frees the record: each new submission tries
    // to load again.
    if (!s.lib || !s.process) {
        s.free();
        s.name = name;
        s.lib = std::make_unique<libs::SharedLibrary>();
        const QString file = libs::platformFileName(name);
        // A name with a folder part is not loaded; it leaves the procedure null and is reported
        // below as not found.
        if (libs::isBareFileName(file) && s.lib->load(folder, file)) {
            s.process = reinterpret_cast<FpSubmitProc>(s.lib->resolve("ProcessFingerPrint"));
            if (!s.process) {
                // The error text is taken while the library object still exists; the check below
                // frees it.
                ui::MessageBox::error(s.lib->errorString() +
                                      QStringLiteral("GetProcAddress() failed to find Address of procedure "
                                                     "ProcessFingerPrint in ") +
                                      name);
                ui::MessageBox::warning(QStringLiteral(
                    "Tarvex.Exe and the FingerPrint DLL may not be compatible versions.\r\n"
                    "Contact your manager of Information Systems, or \r\nPelorin technical support."));
            }
        }
    }
    if (!s.process) {
        s.free();
        ui::MessageBox::warning(QStringLiteral("Dll ") + folder + name + QStringLiteral("Could not be found"));
        return false;
    }
    // The trimmed copies are named locals so that their buffers stay valid for the whole call. The
    // procedure returns nothing, so true says only that it was called.
    const QString book = bookNo.trimmed(), person = personNo.trimmed();
    s.process(fpText(book), fpText(person));
    return true;
}

void UnloadFingerPrintInterfaceDll() { fpSubmission().free(); }

QString LoadedFingerPrintInterfaceDll() {
    const FpSubmission &s = fpSubmission();
    return s.lib && s.lib->isLoaded() ? s.lib->path() : QString();
}
