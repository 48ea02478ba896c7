#pragma once
// The outside fingerprint libraries, bound at run time by entry-point name from the library folder
// (bare file names only):
// - the capture-and-match library named by Tarvex/CaptureFingerPrintsDll (default
//   "KvxFpCrossMatch.dll"), loaded and freed around every call;
// - the state submission library named by FingerPrintInterface/FingerPrintDLLName, loaded on first
//   use and kept until its configured name changes or the program ends.
//
// Calling convention (both sides agree): texts are zero-terminated UTF-16; the minimum to capture
// is 16-bit unsigned, the intake flag 8-bit, percentages and answers 32-bit; the parent window is
// passed as an opaque handle. An answer's low byte non-zero means captured (and matched).
#include <QString>
#include <cstdint>

extern const char *const kDefaultCaptureFingerPrintsDll; // "KvxFpCrossMatch.dll"

// True when a library's answer says captured / matched (its low byte is not zero).
inline bool FingerPrintsMatched(int answer) { return (answer & 0xFF) != 0; }

// Captures the person's prints and matches them; the library's answer. A library missing from the
// folder answers 0 without a word; any other failure raises db::Error "Error loading " + path.
int CaptureAndMatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                             const QString &officerNo, std::uint16_t minimumPrints, int minimumPercentage,
                             std::uint8_t intakeFlag);

// Matches the person's prints against those on file; the library's answer, as above.
int MatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                   const QString &officerNo, int minimumPercentage);

// Sends the booking's prints to the state agency through the submission library; true when the
// library was called. Configuration and loading problems are told to the user and answer false.
bool LoadFingerPrintInterfaceDll(const QString &bookNo, const QString &personNo);
// Frees the submission library (at program end; tests).
void UnloadFingerPrintInterfaceDll();
// The loaded submission library's path; empty when none is loaded (tests).
QString LoadedFingerPrintInterfaceDll();
