#pragma once
// Every row's UniqueKey: 22 characters made from a new GUID. The 32 hex digits are cut into ten
// groups of three from the right and one leading group of two; each group becomes two characters
// of the 64-character alphabet below, so that keys sort by character code like their GUID texts.
// The server function fnkvx_GetUniqueID (ServerFunctions.h) forms the same key from the same text.
#include <QMetaType>
#include <QString>

// "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|", in ascending character order.
extern const char kUniqueKeyAlphabet[65];
constexpr int kUniqueKeyLength = 22;

// A fresh key from a new GUID.
QString NewUniqueKey();

// The key of a GUID text ("{00112233-4455-6677-8899-AABBCCDDEEFF}", braces and hyphens optional,
// either letter case): its hexadecimal digits in order, which must be exactly 32; empty otherwise.
QString UniqueKeyFromGuidText(const QString &guidText);

// One key as a value, e.g. hung on a list entry as its item data (QVariant::fromValue).
class TUniqueKey {
public:
    TUniqueKey() = default;
    explicit TUniqueKey(const QString &aValue) : m_value(aValue) {}
    QString Value() const { return m_value; }

private:
    QString m_value;
};
Q_DECLARE_METATYPE(TUniqueKey)
