/*
 * Checks the conversion of GUID texts to 22-character keys, and the making of new keys, against
 * fixed pairs, random GUIDs and a second base 64 conversion written here. That conversion works on
 * the binary GUID and takes only the alphabet from the header. The last test checks that sorting
 * by key gives the same order as sorting by the hexadecimal text.
 */
#include "foundation/data/UniqueKey.h"
#include "QtPrint.h"
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// An independent reading of the key: the GUID's 128 bits written in base 64, 22 digits.
QString base64Key(const QUuid &u) {
    // toRfc4122 gives the most significant byte first, so shifting left builds the number in the
    // order the GUID is written.
    const QByteArray raw = u.toRfc4122();
    quint64 hi = 0, lo = 0;
    for (int i = 0; i < 8; ++i)
        hi = (hi << 8) | quint8(raw[i]);
    for (int i = 8; i < 16; ++i)
        lo = (lo << 8) | quint8(raw[i]);
    QString out(22, QLatin1Char('?'));
    // Digits come out from the right. 22 digits have room for 132 bits and a GUID has 128, so the
    // first digit carries only the top two bits and is 0 to 3.
    for (int i = 21; i >= 0; --i) {
        out[i] = QLatin1Char(kUniqueKeyAlphabet[lo & 63]);
        // The low six bits of hi move to the top of lo. This has to come before hi is shifted, or
        // they are lost.
        lo = (lo >> 6) | ((hi & 63) << 58);
        hi >>= 6;
    }
    return out;
}

QString hexDigits(const QUuid &u) {
    return u.toString(QUuid::Id128).toUpper();
}

bool inAlphabet(const QString &key) {
    for (const QChar c : key)
        if (!QByteArray(kUniqueKeyAlphabet).contains(char(c.unicode()))) return false;
    return true;
}

} // namespace

TEST(UniqueKeyTest, KeyOfGuidText) {
    struct Case {
        const char *guid;
        const char *key;
    };
    // After the first pair, three bytes give four digits: 0x112233 splits into 4, 18, 8 and 51,
    // written 4I8p.
    const Case cases[] = {
        {"{00112233-4455-6677-8899-AABBCCDDEEFF}", "004I8pH5LcTuYPghlCtUx|"},
        {"{00000000-0000-0000-0000-000000000000}", "0000000000000000000000"},
        {"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", "3|||||||||||||||||||||"},
        // braces, hyphens and letter case do not matter
        {"00112233-4455-6677-8899-aabbccddeeff", "004I8pH5LcTuYPghlCtUx|"},
        {"00112233445566778899AABBCCDDEEFF", "004I8pH5LcTuYPghlCtUx|"},
        // the two leading digits form the first pair: 0x80 = 2*64 + 0
        {"{80000000-0000-0000-0000-000000000001}", "2000000000000000000001"},
        // not a GUID: too few or too many digits
        {"{00112233-4455-6677-8899-AABBCCDDEEF}", ""},
        {"{00112233-4455-6677-8899-AABBCCDDEEFF0}", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UniqueKeyFromGuidText(QString::fromLatin1(c.guid)), c.key) << c.guid;
}

TEST(UniqueKeyTest, KeyIsTheGuidInBase64) {
    for (int i = 0; i < 500; ++i) {
        const QUuid u = QUuid::createUuid();
        EXPECT_EQ(UniqueKeyFromGuidText(u.toString()), base64Key(u)) << u.toString().toStdString();
    }
}

TEST(UniqueKeyTest, NewKeysAreWellFormedAndDistinct) {
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString k = NewUniqueKey();
        // A wrong length ends the test here, so k[0] is never read from an empty key.
        ASSERT_EQ(k.size(), kUniqueKeyLength) << k.toStdString();
        EXPECT_TRUE(k[0] >= QLatin1Char('0') && k[0] <= QLatin1Char('3')) << k.toStdString();
        EXPECT_TRUE(inAlphabet(k)) << k.toStdString();
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 2000);
}

TEST(UniqueKeyTest, KeysSortLikeTheirGuidTexts) {
    QList<QUuid> ids;
    for (int i = 0; i < 300; ++i)
        ids << QUuid::createUuid();
    // neighbours that differ only in their last or first digit
    ids << QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFE}"))
        << QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"))
        << QUuid::fromString(QStringLiteral("{01112233-4455-6677-8899-AABBCCDDEEFF}"));
    QList<QUuid> byHex = ids, byKey = ids;
    std::sort(byHex.begin(), byHex.end(),
              [](const QUuid &a, const QUuid &b) { return hexDigits(a) < hexDigits(b); });
    // The ids all differ, so each sort has one possible result. The orders agree only while the
    // alphabet ascends by character code.
    std::sort(byKey.begin(), byKey.end(), [](const QUuid &a, const QUuid &b) {
        return UniqueKeyFromGuidText(a.toString()) < UniqueKeyFromGuidText(b.toString());
    });
    EXPECT_TRUE(byHex == byKey);
}
