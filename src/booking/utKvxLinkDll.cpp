/*
 * Runs lookups in two outside index libraries through one shared sequence, linkCall: mark the
 * library busy, load it if needed, hand it the owner window, run the lookup on a zeroed buffer and
 * turn that buffer into the result. The public calls supply only the library record and the entry
 * point with its arguments. Each library has its own record, so a lookup in one does not block the
 * other.
 */
#include "utKvxLinkDll.h"
#include "foundation/config/PelorinIni.h"
#include "platform/libs/SharedLibrary.h"
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include <memory>

const char *const kMNILibName = "MNILib.dll";
const char *const kMBILibName = "MBILib.dll";

namespace {

// The size is not passed to the libraries, so it cannot be changed on this side alone.
constexpr int kResultBufferSize = 25;

using SetAppHandleProc = void (*)(quintptr);
using MasterNameIndexLinkedProc = void (*)(const char *, const char *, const char *, char *);
using MasterBusinessIndexLinkedByTypeProc = void (*)(const char *, const char *, const char *, const char *,
                                                     char *);

// One loaded library and its call-in-progress mark.
struct LinkLibrary {
    const char *configuredName;
    // May be set yet unloaded, after a call that asked for unloading; ensureLoaded therefore tests
    // isLoaded() as well as the pointer.
    std::unique_ptr<libs::SharedLibrary> handle;
    bool inProgress = false;
};

LinkLibrary &mniLib() {
    static LinkLibrary l{kMNILibName, nullptr};
    return l;
}
LinkLibrary &mbiLib() {
    static LinkLibrary l{kMBILibName, nullptr};
    return l;
}

// The guarded pointer turns null when the form is destroyed, so ownerWindow never uses a form that
// is gone.
QPointer<QWidget> &mainForm() {
    static QPointer<QWidget> w;
    return w;
}

quintptr ownerWindow() {
    QWidget *w = mainForm();
    if (w && w->isVisible()) return quintptr(w->winId());
    return 0;
}

// Needs ensureLoaded first, as the handle is used unchecked. Addresses are looked up anew for each
// call because an unload in between would make kept ones invalid.
void *entryPoint(LinkLibrary &lib, const char *name) {
    void *p = lib.handle->resolve(name);
    if (!p)
        throw ELinkDllError(
            QStringLiteral("%1 not found in %2").arg(QLatin1String(name), lib.handle->fileName()));
    return p;
}

void ensureLoaded(LinkLibrary &lib) {
    if (lib.handle && lib.handle->isLoaded()) return;
    const QString folder = GetLibPath();
    const QString file = libs::platformFileName(QLatin1String(lib.configuredName));
    const QString path = folder + file;
    // Checked apart from loading so that a missing file and a file that will not load give
    // different messages.
    if (!QFileInfo(path).isFile()) throw ELinkDllError(QStringLiteral("%1 not found").arg(path));
    auto handle = std::make_unique<libs::SharedLibrary>();
    if (!handle->load(folder, file)) throw ELinkDllError(QStringLiteral("Error loading %1").arg(path));
    // Stored only after a successful load, so a failure never leaves a fresh, unloaded handle in
    // the record.
    lib.handle = std::move(handle);
}

// Texts cross in the system's 8-bit code page, as the libraries expect.
QByteArray ansi(const QString &s) {
    return s.toLocal8Bit();
}

// The steps every call shares; `call` runs the lookup entry point with the result buffer.
template <class Call> void linkCall(LinkLibrary &lib, bool unload, QString &result, Call call) {
    // The mark belongs to the outer call, so this exit leaves it set. The caller sees the same
    // empty result as after a cancelled lookup.
    if (lib.inProgress) {
        result.clear();
        return;
    }
    lib.inProgress = true;
    result.clear();
    char buffer[kResultBufferSize];
    // A library that writes nothing, as on a cancel, thus yields an empty result.
    std::memset(buffer, 0, sizeof buffer);
    try {
        ensureLoaded(lib);
        auto setAppHandle = reinterpret_cast<SetAppHandleProc>(entryPoint(lib, "SetAppHandle"));
        // Given before every lookup, since the library may have been loaded afresh and the main
        // form may have changed or been hidden since the last one.
        setAppHandle(ownerWindow());
        call(buffer);
        buffer[kResultBufferSize - 1] = '\0'; // a library that fills the whole buffer still ends here
        // A 24-character key fills bytes 0 to 23 and the zero stands in byte 24; a shorter key
        // ends at its own zero.
        result = QString::fromLocal8Bit(buffer);
    } catch (...) {
        // The same closing steps as after success. Without them one failed lookup would leave the
        // mark set, and each later call would return empty.
        if (unload && lib.handle) lib.handle->unload();
        lib.inProgress = false;
        throw;
    }
    if (unload && lib.handle) lib.handle->unload();
    lib.inProgress = false;
}

} // namespace

void CallMasterNameIndexLinked(const QString &AMNINo, const QString &AUserName, const QString &ACaller,
                               bool AUnload, QString &AResult) {
    LinkLibrary &lib = mniLib();
    linkCall(lib, AUnload, AResult, [&](char *buffer) {
        auto proc = reinterpret_cast<MasterNameIndexLinkedProc>(entryPoint(lib, "MasterNameIndex_Linked"));
        // The converted texts are temporaries that live until this statement ends, which covers
        // the whole call. Taking their pointers in an earlier statement would leave them dangling.
        proc(ansi(AMNINo).constData(), ansi(AUserName).constData(), ansi(ACaller).constData(), buffer);
    });
}

void CallMasterBusinessIndexLinkedByType(const QString &ABusinessNo, const QString &AUserName,
                                         const QString &ACaller, const QString &ABusinessType, bool AUnload,
                                         QString &AResult) {
    LinkLibrary &lib = mbiLib();
    linkCall(lib, AUnload, AResult, [&](char *buffer) {
        auto proc = reinterpret_cast<MasterBusinessIndexLinkedByTypeProc>(
            entryPoint(lib, "MasterBusinessIndex_LinkedByType"));
        proc(ansi(ABusinessNo).constData(), ansi(AUserName).constData(), ansi(ACaller).constData(),
             ansi(ABusinessType).constData(), buffer);
    });
}

void SetLinkDllMainForm(QWidget *form) {
    mainForm() = form;
}

void FreeLinkDlls() {
    for (LinkLibrary *lib : {&mniLib(), &mbiLib()}) {
        if (lib->handle) lib->handle->unload();
        // Dropping the handle makes the next lookup load the library again.
        lib->handle.reset();
    }
}
