/*
 * Builds and checks the text that ties strokes to a signed file, and supplies the site's key for
 * it. BindingText and VerifyBinding both compute the keyed hash through tag, so any change to its
 * input order makes stored bindings fail. An empty byte array means failure throughout, and
 * callers must test for it.
 */
#include "capture/SignatureBinding.h"
#include "foundation/config/dtmSharedINI.h"
#include <sodium.h>

namespace capture {

namespace {

const char kPrefix[] = "TVXSB1";
const char kDomain[] = "TvxSignatureBinding/1";

// The length goes in before the bytes so the border between two fields counts: file "ab" with
// strokes "c" hashes differently from "a" with "bc".
void addSized(crypto_generichash_state &st, const QByteArray &bytes) {
    unsigned char len[8];
    quint64 n = quint64(bytes.size());
    // Shifting fixes the byte order on every machine: 258 becomes 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i)
        len[i] = static_cast<unsigned char>((n >> (8 * i)) & 0xff);
    crypto_generichash_update(&st, len, sizeof len);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
}

QByteArray tag(const QByteArray &key, const QByteArray &file, const QByteArray &strokes) {
    if (sodium_init() < 0 || key.size() != kBindingKeyBytes) return {};
    crypto_generichash_state st;
    crypto_generichash_init(&st, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()),
                            crypto_generichash_BYTES);
    // The -1 leaves out the string's closing zero byte.
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char *>(kDomain), sizeof kDomain - 1);
    addSized(st, file);
    addSized(st, strokes);
    QByteArray out(crypto_generichash_BYTES, '\0');
    crypto_generichash_final(&st, reinterpret_cast<unsigned char *>(out.data()), size_t(out.size()));
    return out;
}

} // namespace

QString BindingText(const QByteArray &key, const QByteArray &signedFile, const SignatureStrokes &strokes) {
    const QByteArray s = StrokeBytes(strokes);
    const QByteArray t = tag(key, signedFile, s);
    if (t.isEmpty()) return {};
    return QString::fromLatin1(QByteArray(kPrefix) + ':' + s.toBase64() + ':' + t.toBase64());
}

bool VerifyBinding(const QByteArray &key, const QString &text, const QByteArray &signedFile,
                   SignatureStrokes *strokes) {
    // Base64 has no colon, so a well-formed text splits into exactly three parts.
    const QList<QByteArray> parts = text.toLatin1().split(':');
    if (parts.size() != 3 || parts[0] != kPrefix) return false;
    const auto s = QByteArray::fromBase64Encoding(parts[1], QByteArray::AbortOnBase64DecodingErrors);
    const auto t = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    if (!s || !t || t.decoded.size() != int(crypto_generichash_BYTES)) return false;
    const QByteArray expected = tag(key, signedFile, s.decoded);
    // tag answers empty for a wrong key size; the size test turns that into a refusal instead of
    // comparing zero bytes as equal.
    if (expected.size() != t.decoded.size() ||
        sodium_memcmp(expected.constData(), t.decoded.constData(), size_t(expected.size())) != 0)
        return false;
    // Strokes are handed out only after the tag matched; on failure the caller's value stays
    // untouched.
    if (strokes) *strokes = StrokesFromBytes(s.decoded);
    return true;
}

QByteArray NewBindingKey() {
    if (sodium_init() < 0) return {};
    QByteArray key(kBindingKeyBytes, '\0');
    crypto_generichash_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

} // namespace capture

QByteArray SiteSignatureBindingKey() {
    TdtmSharedINI own;
    TdtmSharedINI *ini = dtmSharedINI ? dtmSharedINI : &own;
    const QString group = QStringLiteral("JailReports"), id = QStringLiteral("SignatureBindingKey");
    const QByteArray stored = QByteArray::fromHex(ini->GetStringValue(group, id, QString()).toLatin1());
    if (stored.size() == capture::kBindingKeyBytes) return stored;
    const QByteArray key = capture::NewBindingKey();
    // A key that could not be stored is not returned, since bindings made with it could not be
    // checked later.
    if (key.isEmpty() || !ini->WriteStringValue(group, id, QString::fromLatin1(key.toHex()))) return {};
    return key;
}
