#pragma once
// The outside sentencing library named by the setting Sentencing/DLLName: loaded from the library
// folder of the shared configuration file by its bare file name ("SentencingVersion2.dll" is the
// platform's libSentencingVersion2.so), with its five entry points bound by name. A library
// lacking any of them is refused, although only two are called.
//
// Calling convention (both sides agree): texts are zero-terminated UTF-16, date-times day counts
// from 1899-12-30 as 64-bit floating-point numbers, Booleans one byte.
#include <QDateTime>
#include <QString>

// The configured name when the setting is not there.
extern const char *const kDefaultSentencingDLLName; // "SentencingVersion2.dll"

// Loads the library `DLLName` (unloading another one first); true when it is loaded with every
// entry point. A library that is not there, or a name with a folder part, answers false without a
// message; a missing entry point is reported and the library unloaded.
bool LoadSentencingDLL(const QString &DLLName);
// The name last asked for (also after a failed load).
QString LoadedSentencingDLLName();
void UnloadSentencingDLL();

// The library's sentence window for a booking. Requires a loaded library.
void SentencingShowSentenceForm(const QString &BookNo, const QString &PersonNo, const QString &FullName,
                                const QDateTime &BookTimeStamp, const QString &UserName, bool ViewOnly,
                                bool Released);
// A gain or loss adjustment of a booking. Requires a loaded library.
void SentencingAddAdjustment(const QString &BookNo, const QString &UserName);
