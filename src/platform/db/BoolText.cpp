/*
 * Turns text into a flag by trying the accepted spellings one group after another; the first match
 * decides, and text that fits none gives no value.
 */
#include "BoolText.h"
#include <cmath>

namespace db {

std::optional<bool> boolFromText(const QString &text, BoolSpellings accepted) {
    const QString s = accepted.testFlag(BoolSpelling::Untrimmed) ? text : text.trimmed();
    auto is = [&s](const char *word) { return s.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (accepted.testFlag(BoolSpelling::Words)) {
        if (is("TRUE")) return true;
        if (is("FALSE")) return false;
    }
    if (accepted.testFlag(BoolSpelling::Letters)) {
        if (is("T") || is("Y")) return true;
        if (is("F") || is("N")) return false;
    }
    if (accepted.testFlag(BoolSpelling::YesNo)) {
        if (is("YES")) return true;
        if (is("NO")) return false;
    }
    bool ok = false;
    if (accepted.testFlag(BoolSpelling::Numbers)) {
        const double n = s.toDouble(&ok);
        // "0.5" is true here. "nan" and "inf" convert but are not finite, so they go on to the
        // later groups.
        if (ok && std::isfinite(n)) return n != 0;
    }
    if (accepted.testFlag(BoolSpelling::Integers)) {
        // Base 10 is fixed, so "0x1" is not a number here; "007" is 7 and so true.
        const qint64 n = s.toLongLong(&ok, 10);
        if (ok) return n != 0;
    }
    if (accepted.testFlag(BoolSpelling::ZeroOne)) {
        if (s == QLatin1String("1")) return true;
        if (s == QLatin1String("0")) return false;
    }
    if (accepted.testFlag(BoolSpelling::MinusOne) && s == QLatin1String("-1")) return true;
    return std::nullopt;
}

} // namespace db
