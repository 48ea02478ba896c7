#pragma once
// The fingerprint capture-and-match library named by the setting Tarvex/CaptureFingerPrintsDll
// (default "KvxFpCrossMatch.dll"), loaded from the library folder by its bare file name.
//
// Calling convention (both sides agree): texts are zero-terminated UTF-16, numbers 32-bit, the
// answer non-zero when the prints were captured (and matched).
#include <QString>

extern const char *const kDefaultCaptureFingerPrintsDll; // "KvxFpCrossMatch.dll"

// Captures the person's prints and matches them. A library that cannot be loaded, or lacks the
// entry point, raises db::Error "Error loading " + the library's path.
bool CaptureAndMatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                              const QString &officerNo, int minimumPrints, int minimumPercentage, int flag);

// Matches the person's prints against those on file; true when they match at the percentage. A
// library that cannot be loaded, or lacks the entry point, raises as above.
bool MatchAllPrints(const QString &libraryName, const QString &personNo, const QString &bookNo,
                    const QString &officerNo, int minimumPercentage);
