#pragma once
// The binding text of a signature: ties the strokes a signer made to the file that was signed.
//
//   text = "TVXSB1:" + base64(strokes) + ":" + base64(tag)
//   tag  = BLAKE2b-256 keyed with the site's binding key (libsodium crypto_generichash) over
//          "TvxSignatureBinding/1", the file's length (8 bytes, little-endian) and bytes, and the
//          strokes' length and bytes (capture::StrokeBytes).
//
// Anyone holding the key can check that a stored file and its signature rows belong together: a
// changed file, changed strokes or a tag made with another key fails. The key is a setting of
// the site (JailReports/SignatureBindingKey, 64 hexadecimal digits), made at random on first use.
#include "platform/capture/SignaturePad.h"
#include <QByteArray>
#include <QString>

namespace capture {

constexpr int kBindingKeyBytes = 32;

QString BindingText(const QByteArray &key, const QByteArray &signedFile, const SignatureStrokes &strokes);
// True when `text` is a binding of `signedFile` made with `key`; `strokes` (when given) receives
// the strokes it carries.
bool VerifyBinding(const QByteArray &key, const QString &text, const QByteArray &signedFile,
                   SignatureStrokes *strokes = nullptr);
// A fresh random key.
QByteArray NewBindingKey();

} // namespace capture

// The site's binding key from the shared settings; when the setting is missing or malformed a new
// key is made and stored there. Empty when the settings cannot be read or written.
QByteArray SiteSignatureBindingKey();
