#pragma once
// Outside libraries: loaded only by a bare file name from one folder (never through the system's
// library search), entry points bound by name with a plain C calling convention.
//
//   libs::SharedLibrary lib;
//   lib.load(folder, libs::platformFileName("MNILib.dll")); // folder + "/libMNILib.so" here
//   auto *f = reinterpret_cast<int (*)(const char *)>(lib.resolve("EntryPoint"));
#include <QString>
#include <memory>

class QDateTime;
class QLibrary;

namespace libs {

// The platform's file name of a library configured under its Windows name: "X.dll" (or "X")
// is "libX.so" on Linux, "libX.dylib" on macOS and "X.dll" on Windows.
QString platformFileName(const QString &configuredName);

// True for a plain file name: no folder part, no drive, not "." or "..".
bool isBareFileName(const QString &name);

// A date-time as the outside libraries take it: a 64-bit floating-point day count from 1899-12-30
// whose fraction is the time of day, both as the date and the clock read in any zone and season;
// an invalid date-time is 0.
double dayCount(const QDateTime &t);

// The library file that holds `address` (a function or object of the caller); empty when the
// platform cannot tell.
QString fileContaining(const void *address);

class SharedLibrary {
public:
    SharedLibrary();
    ~SharedLibrary(); // leaves the library loaded; unload() frees it
    SharedLibrary(const SharedLibrary &) = delete;
    SharedLibrary &operator=(const SharedLibrary &) = delete;

    // Loads folder/fileName. `fileName` must be a bare file name (db-style refusal otherwise).
    // Answers false with errorString() set when the file cannot be loaded.
    bool load(const QString &folder, const QString &fileName);
    bool isLoaded() const;
    void unload();
    // The full path loaded (or tried last).
    QString path() const { return m_path; }
    QString fileName() const { return m_fileName; }
    // Why the last load or resolve failed, in the system's words.
    QString errorString() const;

    // The address of the exported entry point; nullptr (errorString() set) when the library lacks it.
    void *resolve(const char *entryPoint) const;

private:
    std::unique_ptr<QLibrary> m_lib;
    QString m_path;
    QString m_fileName;
    mutable QString m_error;
};

} // namespace libs
