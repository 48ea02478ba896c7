// A stand-in for the outside fingerprint capture-and-match library. It has no reader: each call
// answers the first value of TVX_FP_STANDIN_ANSWERS ("1" captured and matched, "0" not captured;
// comma-separated; unset: "1") and drops it from the list while more follow, so that a site or a
// test decides how the captures go (the program loads the library anew for each call).
#include <QByteArray>
#include <QList>

#define FINGERPRINT_EXPORT extern "C" __attribute__((visibility("default")))

FINGERPRINT_EXPORT int CaptureAndMatchAllPrints(const char16_t *personNo, const char16_t *bookNo,
                                                const char16_t *officerNo, int minimumPrints,
                                                int minimumPercentage, int flag) {
    (void)personNo, (void)bookNo, (void)officerNo, (void)minimumPrints, (void)minimumPercentage, (void)flag;
    QList<QByteArray> answers = qgetenv("TVX_FP_STANDIN_ANSWERS").split(',');
    const QByteArray answer = answers.first().trimmed();
    if (answers.size() > 1) {
        answers.removeFirst();
        qputenv("TVX_FP_STANDIN_ANSWERS", answers.join(','));
    }
    return answer.isEmpty() || answer == "1" ? 1 : 0;
}

FINGERPRINT_EXPORT int MatchAllPrints(const char16_t *personNo, const char16_t *bookNo) {
    (void)personNo, (void)bookNo;
    return 1;
}
