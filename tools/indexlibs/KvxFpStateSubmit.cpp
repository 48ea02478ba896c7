// A stand-in for the outside state fingerprint submission library: it sends nothing; with
// TVX_FP_STANDIN_SUBMISSIONS set, each submission appends "booking|person" to that file.
#include <QByteArray>
#include <QFile>
#include <QString>

extern "C" __attribute__((visibility("default"))) void ProcessFingerPrint(const char16_t *bookNo,
                                                                          const char16_t *personNo) {
    const QByteArray file = qgetenv("TVX_FP_STANDIN_SUBMISSIONS");
    if (file.isEmpty()) return;
    QFile f(QString::fromLocal8Bit(file));
    if (f.open(QIODevice::Append))
        f.write((QString::fromUtf16(bookNo) + '|' + QString::fromUtf16(personNo)).toUtf8() + '\n');
}
