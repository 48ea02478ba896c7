#include "utFingerPrintLib.h"
#include "foundation/config/PelorinIni.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"

const char *const kDefaultCaptureFingerPrintsDll = "KvxFpCrossMatch.dll";

namespace {
using CaptureProc = int (*)(const char16_t *, const char16_t *, const char16_t *, int, int, int);
using MatchProc = int (*)(const char16_t *, const char16_t *, const char16_t *, int);

const char16_t *fpText(const QString &s) {
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Loaded for each call: the reader is used seldom, and a site may swap its library.
template <class Proc, class Call> bool callEntry(const QString &libraryName, const char *entry, Call call) {
    const QString folder = GetLibPath();
    const QString file = libs::platformFileName(libraryName);
    libs::SharedLibrary lib;
    auto proc = lib.load(folder, file) ? reinterpret_cast<Proc>(lib.resolve(entry)) : nullptr;
    if (!proc) {
        lib.unload();
        throw db::Error(QStringLiteral("Error loading ") + folder + file);
    }
    const bool answer = call(proc) != 0;
    lib.unload();
    return answer;
}
} // namespace

bool CaptureAndMatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                              const QString &officerNo, int minimumPrints, int minimumPercentage, int flag) {
    return callEntry<CaptureProc>(libraryName, "CaptureAndMatchAllPrints", [&](CaptureProc capture) {
        return capture(fpText(personNo), fpText(bookNo), fpText(officerNo), minimumPrints, minimumPercentage,
                       flag);
    });
}

bool MatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                    const QString &officerNo, int minimumPercentage) {
    return callEntry<MatchProc>(libraryName, "MatchAllPrints", [&](MatchProc match) {
        return match(fpText(personNo), fpText(bookNo), fpText(officerNo), minimumPercentage);
    });
}
