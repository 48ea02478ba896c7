// A stand-in for a commissary vendor's synchronisation library. A real vendor's library writes the
// file its vendor reads; this one appends one tab-separated line per call to "VendorInmates.txt" in
// the folder it is given, so that a site (or a test) sees what the program handed over: the key,
// the person number, the 17 texts, the cell key, the five date-times (yyyy-MM-dd hh:mm:ss, empty
// for a zero day count) and the three flags as 0 or 1.
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cmath>
#include <cstdint>

#define VENDOR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString text(const char16_t *s) {
    return s ? QString::fromUtf16(s) : QString();
}

// The whole part counts the days from 1899-12-30, the fraction is the time of day (on a day before
// it too: -1.25 is 12/29 06:00); no zone is involved.
QString stamp(double days) {
    if (days == 0 || !std::isfinite(days) || std::abs(days) > 3e6) return {};
    const double whole = std::trunc(days);
    qint64 ms = qRound64(std::abs(days - whole) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    if (ms >= 86400000) { // rounded up to the next midnight
        date = date.addDays(1);
        ms = 0;
    }
    return date.toString(QStringLiteral("yyyy-MM-dd ")) +
           QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

VENDOR_EXPORT void GenerateVendorTextFile(
    const char16_t *filePath, const char16_t *key, const char16_t *personNo, const char16_t *lname,
    const char16_t *fname, const char16_t *mname, const char16_t *facicode, const char16_t *bed,
    const char16_t *sex, const char16_t *race, const char16_t *eyes, const char16_t *hair,
    const char16_t *height, const char16_t *weight, const char16_t *address, const char16_t *city,
    const char16_t *state, const char16_t *zip, const char16_t *phone, const char16_t *ssn,
    std::int32_t cellKey, double dob, double bookDate, double bookTime, double relDate, double relTime,
    bool federal, bool trusty, bool byCheckOut) {
    QStringList fields{text(key)};
    for (const char16_t *s : {personNo, lname, fname, mname, facicode, bed, sex, race, eyes, hair, height,
                              weight, address, city, state, zip, phone, ssn})
        fields << text(s);
    fields << QString::number(cellKey);
    for (double d : {dob, bookDate, bookTime, relDate, relTime})
        fields << stamp(d);
    for (bool b : {federal, trusty, byCheckOut})
        fields << QString::number(b ? 1 : 0);
    QFile out(QDir(text(filePath)).filePath(QStringLiteral("VendorInmates.txt")));
    if (!out.open(QIODevice::Append | QIODevice::Text)) return;
    QTextStream(&out) << fields.join('\t') << '\n';
}
