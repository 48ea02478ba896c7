/*
 * Turns the 32 hex digits of a GUID into a key of 22 characters, two for each of eleven digit
 * groups.
 */
#include "foundation/data/UniqueKey.h"
#include <QUuid>

const char kUniqueKeyAlphabet[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|";

namespace {

int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

} // namespace

QString UniqueKeyFromGuidText(const QString &guidText) {
    int digits[32];
    int n = 0;
    for (const QChar c : guidText) {
        const int v = hexValue(c);
        if (v < 0) continue;
        // A 33rd digit is refused here, before it could be written past the end of the array.
        if (n == 32) return {};
        digits[n++] = v;
    }
    if (n != 32) return {};

    QString key;
    key.reserve(kUniqueKeyLength);
    auto put = [&key](int v) {
        key += QLatin1Char(kUniqueKeyAlphabet[v / 64]);
        key += QLatin1Char(kUniqueKeyAlphabet[v % 64]);
    };
    // The leading two digits first, then the ten groups of three that were cut from the right.
    put(digits[0] * 16 + digits[1]);
    // Three hex digits make at most 4095, which just fits two base-64 characters (63 and 63). For
    // example, 112 is 274, or 4 * 64 + 18, and gives "4I".
    for (int i = 2; i < 32; i += 3)
        put(digits[i] * 256 + digits[i + 1] * 16 + digits[i + 2]);
    return key;
}

QString NewUniqueKey() {
    return UniqueKeyFromGuidText(QUuid::createUuid().toString(QUuid::WithBraces));
}
