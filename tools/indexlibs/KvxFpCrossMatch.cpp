// A stand-in for the outside fingerprint capture-and-match library. It has no reader: each capture
// answers the first value of TVX_FP_STANDIN_ANSWERS (a whole number: its low byte non-zero is
// captured and matched; comma-separated; unset: 1) and drops it from the list while more follow,
// and each match the same of TVX_FP_STANDIN_MATCHES, so that a site or a test decides how they go
// (the program loads the library anew for each call). With TVX_FP_STANDIN_CALLS set, each call
// appends a line with its entry point and arguments to that file.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <cstdint>

#define FINGERPRINT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The first answer of the list in the variable, dropped while more follow; unset or empty: 1.
std::int32_t nextAnswer(const char *variable) {
    QList<QByteArray> answers = qgetenv(variable).split(',');
    const QByteArray answer = answers.first().trimmed();
    if (answers.size() > 1) {
        answers.removeFirst();
        qputenv(variable, answers.join(','));
    }
    return answer.isEmpty() ? 1 : answer.toInt();
}

QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

void logCall(const QString &line) {
    const QByteArray file = qgetenv("TVX_FP_STANDIN_CALLS");
    if (file.isEmpty()) return;
    QFile f(QString::fromLocal8Bit(file));
    if (f.open(QIODevice::Append)) f.write(line.toUtf8() + '\n');
}
} // namespace

FINGERPRINT_EXPORT std::int32_t CaptureAndMatchAllPrints(const char16_t *personNo, const char16_t *bookNo,
                                                         const char16_t *officerNo, std::uint16_t minimumPrints,
                                                         std::int32_t minimumPercentage, std::uint8_t intakeFlag,
                                                         void *parentWindow) {
    (void)parentWindow;
    logCall(QStringLiteral("CaptureAndMatchAllPrints|%1|%2|%3|%4|%5|%6")
                .arg(text(personNo), text(bookNo), text(officerNo))
                .arg(minimumPrints)
                .arg(minimumPercentage)
                .arg(intakeFlag));
    return nextAnswer("TVX_FP_STANDIN_ANSWERS");
}

// Answers from TVX_FP_STANDIN_MATCHES the same way.
FINGERPRINT_EXPORT std::int32_t MatchAllPrints(const char16_t *personNo, const char16_t *bookNo,
                                               const char16_t *officerNo, std::int32_t minimumPercentage,
                                               void *parentWindow) {
    (void)parentWindow;
    logCall(QStringLiteral("MatchAllPrints|%1|%2|%3|%4")
                .arg(text(personNo), text(bookNo), text(officerNo))
                .arg(minimumPercentage));
    return nextAnswer("TVX_FP_STANDIN_MATCHES");
}
