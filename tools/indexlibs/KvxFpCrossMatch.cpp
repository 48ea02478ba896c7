// A stand-in for the outside fingerprint capture-and-match library. It has no reader: each capture
// answers the first value of TVX_FP_STANDIN_ANSWERS ("1" captured and matched, "0" not captured;
// comma-separated; unset: "1") and drops it from the list while more follow, and each match the
// same of TVX_FP_STANDIN_MATCHES, so that a site or a test decides how they go (the program loads
// the library anew for each call).
#include <QByteArray>
#include <QList>

#define FINGERPRINT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The first answer of the list in the variable, dropped while more follow; unset or empty: "1".
int nextAnswer(const char *variable) {
    QList<QByteArray> answers = qgetenv(variable).split(',');
    const QByteArray answer = answers.first().trimmed();
    if (answers.size() > 1) {
        answers.removeFirst();
        qputenv(variable, answers.join(','));
    }
    return answer.isEmpty() || answer == "1" ? 1 : 0;
}
} // namespace

FINGERPRINT_EXPORT int CaptureAndMatchAllPrints(const char16_t *personNo, const char16_t *bookNo,
                                                const char16_t *officerNo, int minimumPrints,
                                                int minimumPercentage, int flag) {
    (void)personNo, (void)bookNo, (void)officerNo, (void)minimumPrints, (void)minimumPercentage, (void)flag;
    return nextAnswer("TVX_FP_STANDIN_ANSWERS");
}

// Answers from TVX_FP_STANDIN_MATCHES the same way ("1" matched, "0" not).
FINGERPRINT_EXPORT int MatchAllPrints(const char16_t *personNo, const char16_t *bookNo,
                                      const char16_t *officerNo, int minimumPercentage) {
    (void)personNo, (void)bookNo, (void)officerNo, (void)minimumPercentage;
    return nextAnswer("TVX_FP_STANDIN_MATCHES");
}
