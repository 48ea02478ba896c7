#include "utFingerPrintLib.h"
#include "foundation/config/PelorinIni.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"

const char *const kDefaultCaptureFingerPrintsDll = "KvxFpCrossMatch.dll";

namespace {
using CaptureProc = int (*)(const char16_t *, const char16_t *, const char16_t *, int, int, int);
}

bool CaptureAndMatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                              const QString &officerNo, int minimumPrints, int minimumPercentage, int flag) {
    const QString folder = GetLibPath();
    const QString file = libs::platformFileName(libraryName);
    // Loaded for the call: the capture runs seldom, and a site may swap its reader's library.
    libs::SharedLibrary lib;
    auto capture = lib.load(folder, file)
                       ? reinterpret_cast<CaptureProc>(lib.resolve("CaptureAndMatchAllPrints"))
                       : nullptr;
    if (!capture) {
        lib.unload();
        throw db::Error(QStringLiteral("Error loading ") + folder + file);
    }
    const bool captured = capture(reinterpret_cast<const char16_t *>(personNo.utf16()),
                                  reinterpret_cast<const char16_t *>(bookNo.utf16()),
                                  reinterpret_cast<const char16_t *>(officerNo.utf16()), minimumPrints,
                                  minimumPercentage, flag) != 0;
    lib.unload();
    return captured;
}
