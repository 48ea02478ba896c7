#pragma once
// Calls into the sibling product's person and business index libraries, which show their own
// lookup windows and answer the chosen key.
//
// Each library is looked for in the library folder of the shared configuration file (LibPath) by
// its bare file name only ("MNILib.dll" is the platform's libMNILib.so), loaded on first use and
// kept until asked to unload. A call made while a window of the same library is still open
// answers an empty result at once. Failures ("%s not found", "Error loading %s",
// "%s not found in %s") are raised as ELinkDllError for the caller's handler to show.
//
// Arguments cross to the libraries as zero-terminated texts in the system's 8-bit code page; the
// answer comes back in a 25-byte buffer (a key of at most 24 characters, zero-terminated).
#include <QString>
#include <stdexcept>

class QWidget;

class ELinkDllError : public std::runtime_error {
public:
    explicit ELinkDllError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The configured names of the two libraries.
extern const char *const kMNILibName; // "MNILib.dll"
extern const char *const kMBILibName; // "MBILib.dll"

// AMNINo empty: search for a person; a KORVID: open that person. AResult: the chosen KORVID, empty
// when the officer cancelled.
void CallMasterNameIndexLinked(const QString &AMNINo, const QString &AUserName, const QString &ACaller,
                               bool AUnload, QString &AResult);
// The same for businesses of one business type (its 22-character key).
void CallMasterBusinessIndexLinkedByType(const QString &ABusinessNo, const QString &AUserName,
                                         const QString &ACaller, const QString &ABusinessType, bool AUnload,
                                         QString &AResult);

// The window handed to the libraries as their owner: the main form when one is set and shown,
// else none (the libraries then open their windows unowned). The main window sets itself.
void SetLinkDllMainForm(QWidget *mainForm);

// Unloads both libraries (program end; tests between sites).
void FreeLinkDlls();
