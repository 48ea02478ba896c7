#include "SharedLibrary.h"
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <stdexcept>
#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace libs {

QString platformFileName(const QString &configuredName) {
    QString base = configuredName.trimmed();
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) base.chop(4);
#if defined(Q_OS_WIN)
    return base + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

bool isBareFileName(const QString &name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains('/') && !name.contains('\\') && !name.contains(':');
}

double dayCount(const QDateTime &t) {
    if (!t.isValid()) return 0;
    // The calendar's days and the clock's time of day: measured between two local moments, a day
    // of daylight saving would count an hour short.
    const qint64 days = QDate(1899, 12, 30).daysTo(t.date());
    const double fraction = t.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the day zero the fraction still counts from that day's midnight: -1.25 is 12/29 06:00.
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

QString fileContaining(const void *address) {
#ifndef Q_OS_WIN
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
#else
    Q_UNUSED(address);
#endif
    return {};
}

SharedLibrary::SharedLibrary() = default;
SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::load(const QString &folder, const QString &fileName) {
    if (!isBareFileName(fileName))
        throw std::invalid_argument("A library is loaded by its bare file name only");
    unload();
    m_fileName = fileName;
    m_path = QDir::cleanPath(folder + '/' + fileName);
    m_error.clear();
    // An absolute path: the loader never searches other folders for it.
    auto lib = std::make_unique<QLibrary>(QFileInfo(m_path).absoluteFilePath());
    if (!lib->load()) {
        m_error = lib->errorString();
        return false;
    }
    m_lib = std::move(lib);
    return true;
}

bool SharedLibrary::isLoaded() const {
    return m_lib && m_lib->isLoaded();
}

void SharedLibrary::unload() {
    if (m_lib) m_lib->unload();
    m_lib.reset();
}

QString SharedLibrary::errorString() const {
    return m_error;
}

void *SharedLibrary::resolve(const char *entryPoint) const {
    if (!isLoaded()) return nullptr;
    void *p = reinterpret_cast<void *>(m_lib->resolve(entryPoint));
    if (!p) m_error = m_lib->errorString();
    return p;
}

} // namespace libs
