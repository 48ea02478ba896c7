#pragma once
// The stand-in person and business index libraries: a lookup window over the site's name index
// (table MNI) or business index (MBI..MBI) in which the officer searches, adds a new person or
// business, and chooses one. The chosen key is the answer.
//
// The site is found from the library's own place: a library installed in the Lib folder of a
// configuration folder reads the Pelorin.ini beside that folder; otherwise the family's search
// from the running program applies. The index is reached through the "MNI" program ID of the
// site's ConnectLib.
#include <QString>
#include <cstdint>

class QWidget;

namespace indexlib {

constexpr int kAnswerSize = 25; // the caller's buffer, zero byte included
// Written into the answer when the index cannot be searched.
inline constexpr const char *kErrorAnswer = "ERROR";
// The booking program's caller text of the person look-up for an expungement.
inline constexpr const char *kExpungementCaller = "Expungement Of Inmate";

struct LookupRequest {
    bool business = false;
    QString key;          // empty: search; a key: open that person or business
    QString userName;     // the caller's login
    QString caller;       // shown as the caller
    QString businessType; // businesses only: the UniqueKey of MBI_Type
};

// The owner window handed in by SetAppHandle (0: none).
void setOwnerHandle(std::uintptr_t handle);

// Shows the lookup window and answers the chosen key ("" when cancelled, kErrorAnswer when the
// index cannot be reached).
QString runLookup(const LookupRequest &request);

// The zero-terminated answer in the caller's 8-bit code page, cut to the buffer.
void writeAnswer(const QString &answer, char *buffer);

// Zero-terminated 8-bit texts of the caller; nullptr reads as empty.
QString fromCaller(const char *text);

} // namespace indexlib
