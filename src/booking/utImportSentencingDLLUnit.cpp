/*
 * Keeps one sentencing library at a time and forwards calls to it. LoadSentencingDLL binds a local
 * library object first and moves it into the static record only when each entry point is found, so
 * the record never holds a half-bound library. The calls that need it fetch the record through
 * loaded(), which throws db::Error when there is none, so a successful load has to come first.
 */
#include "utImportSentencingDLLUnit.h"
#include "foundation/config/PelorinIni.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/MessageBox.h"
#include <memory>

const char *const kDefaultSentencingDLLName = "SentencingVersion2.dll";

namespace {

using ShowSentenceFormProc = void (*)(const char16_t *, const char16_t *, const char16_t *, double,
                                      const char16_t *, bool, bool);
using AddAdjustmentProc = void (*)(qint32, const char16_t *, const char16_t *, const char16_t *);
using PlainProc = void (*)();

// The two addresses are valid only while lib is loaded, so free() clears them with it. It leaves
// the name, which UnloadSentencingDLL clears itself.
struct SentencingLibrary {
    QString name;
    std::unique_ptr<libs::SharedLibrary> lib;
    ShowSentenceFormProc showSentenceForm = nullptr;
    AddAdjustmentProc addAdjustment = nullptr;
    void free() {
        if (lib) lib->unload();
        lib.reset();
        showSentenceForm = nullptr;
        addAdjustment = nullptr;
    }
};

SentencingLibrary &library() {
    static SentencingLibrary l;
    return l;
}

const char16_t *utf16(const QString &s) {
    return reinterpret_cast<const char16_t *>(s.utf16());
}

// Testing the library is enough: LoadSentencingDLL sets both addresses before it stores the
// library.
SentencingLibrary &loaded() {
    SentencingLibrary &l = library();
    if (!l.lib || !l.lib->isLoaded())
        throw db::Error(QStringLiteral("The sentencing library is not loaded."));
    return l;
}

} // namespace

bool LoadSentencingDLL(const QString &DLLName) {
    SentencingLibrary &l = library();
    // The old library goes before the new one is tried, so a failed switch leaves none loaded
    // rather than the old one.
    if (DLLName != l.name && l.lib) l.free();
    if (l.lib && l.lib->isLoaded()) return true;
    // Recorded before the checks below, so the name asked for can still be read after a failure.
    l.name = DLLName;
    const QString file = libs::platformFileName(DLLName);
    if (!libs::isBareFileName(DLLName) || !libs::isBareFileName(file)) return false;
    auto lib = std::make_unique<libs::SharedLibrary>();
    if (!lib->load(GetLibPath(), file)) return false;
    void *procs[5] = {};
    // The order matters: positions 0 and 4 are picked out below, so a name put in front of
    // AddAdjustment would bind the wrong procedure to it.
    const char *names[5] = {"ShowSentenceForm", "ReturnANumber", "UpdateAllCaseValues",
                            "UpdateAllInmateValues", "AddAdjustment"};
    for (int i = 0; i < 5; ++i) {
        procs[i] = lib->resolve(names[i]);
        if (!procs[i]) {
            // The first missing entry point ends the search, so only one is reported. Its error
            // text is read before the library is unloaded.
            ui::MessageBox::message(lib->errorString() +
                                    QStringLiteral("GetProcAddress() failed to find Address of procedure ") +
                                    QLatin1String(names[i]) + QStringLiteral(" in ") + DLLName);
            ui::MessageBox::warning(QStringLiteral(
                "Tarvex.Exe and the Sentencing DLL may not be compatible \r\nversions.  Contact "
                "your manager of Information Systems, or \r\nPelorin technical support."));
            lib->unload();
            return false;
        }
    }
    l.showSentenceForm = reinterpret_cast<ShowSentenceFormProc>(procs[0]);
    l.addAdjustment = reinterpret_cast<AddAdjustmentProc>(procs[4]);
    // Moving the pointer hands over the same loaded library, so the addresses just stored stay
    // valid.
    l.lib = std::move(lib);
    return true;
}

QString LoadedSentencingDLLName() {
    return library().name;
}

void UnloadSentencingDLL() {
    library().free();
    library().name.clear();
}

void SentencingShowSentenceForm(const QString &BookNo, const QString &PersonNo, const QString &FullName,
                                const QDateTime &BookTimeStamp, const QString &UserName, bool ViewOnly,
                                bool Released) {
    // The booking time crosses as a day count with the time of day as its fraction: noon on
    // 1900-01-01 is 2.5, two and a half days after 1899-12-30.
    loaded().showSentenceForm(utf16(BookNo), utf16(PersonNo), utf16(FullName), libs::dayCount(BookTimeStamp),
                              utf16(UserName), ViewOnly, Released);
}

void SentencingAddAdjustment(const QString &BookNo, const QString &UserName) {
    const QString none;
    // The number 0 and the empty third text are the same for every call; only the booking and the
    // user vary.
    loaded().addAdjustment(0, utf16(BookNo), utf16(none), utf16(UserName));
}
