#pragma once
// Flags written as text. Every reader of a text flag goes through boolFromText; the spellings a
// reader accepts are part of its contract (a field, a setting, a filter value), so each names its
// set. Words compare without regard to case.
#include <QFlags>
#include <QString>
#include <optional>

namespace db {

enum class BoolSpelling {
    Words = 0x01,     // "TRUE" / "FALSE"
    ZeroOne = 0x02,   // "1" / "0"
    MinusOne = 0x04,  // "-1" is true as well
    Letters = 0x08,   // "T" / "F", "Y" / "N"
    YesNo = 0x10,     // "YES" / "NO"
    Integers = 0x20,  // any whole number: non-zero is true
    Numbers = 0x40,   // any finite number: non-zero is true
    Untrimmed = 0x80, // blanks around the text are not dropped (" 1" is no flag)
};
Q_DECLARE_FLAGS(BoolSpellings, BoolSpelling)
Q_DECLARE_OPERATORS_FOR_FLAGS(BoolSpellings)

// The flag that `text` spells, or nothing when it is none of the accepted spellings.
std::optional<bool> boolFromText(const QString &text, BoolSpellings accepted);

} // namespace db
