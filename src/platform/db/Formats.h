#pragma once
// The process-wide display formats (dates, times, money) and the formatters that read the
// format strings the modules use: date-time tokens yyyy yy mmmm mmm mm m dddd ddd dd d hh h nn n
// ss s zzz am/pm a/p ampm, "/" and ":" for the separators, quoted literals; numbers # 0 , . with
// optional ";" sections for negative and zero values.
#include <QDateTime>
#include <QString>

namespace db {

struct DisplayFormats {
    QString shortDateFormat = QStringLiteral("mm/dd/yyyy");
    QString longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QChar dateSeparator = '/';
    QChar timeSeparator = ':';
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QString currencyString = QStringLiteral("$");
    int currencyFormat = 0; // 0: $1, 1: 1$, 2: $ 1, 3: 1 $
    int negCurrFormat = 1;  // 0: ($1), 1: -$1, ...
    int currencyDecimals = 2;
    QChar thousandSeparator = ',';
    QChar decimalSeparator = '.';
};

DisplayFormats &displayFormats(); // the one central object every display and parse uses

QString formatDateTime(const QString &format, const QDateTime &dt);
QString formatFloat(const QString &format, double value);
QString formatCurrency(double value);
// Unsigned digits (already grouped) with the currency symbol and the negative form of the site.
QString placeCurrency(const QString &digits, bool negative);
// Default text of a date-time: short date, plus long time when the time of day is not midnight.
QString dateTimeToString(const QDateTime &dt);
// Reads a date, time or date-time typed with the central formats (also ISO text); invalid on failure.
QDateTime parseDateTimeText(const QString &text);

// The one rule for a date, a time or both as an officer types them, in a format of the tokens
// above ("ddddd", "t", "mm/dd/yyyy hh:nn am/pm"): its parts in the format's order, with any of
// the separators / - . : , and blanks between them or none (then each part at its full width:
// "12182026", "1430"), leading zeros optional where separators are typed, a month or day name where
// the format has one. A two-digit year is read by the rule `years` names (below); a 12-hour time
// takes AM or PM (A, P, the site's words) and refuses an hour of 1 to 12 without it; seconds may
// be left out. Anything else (a part too many or too few, a day that is not in the month, a
// reading that could be two dates) is refused, never read as another value.
struct DateTimeEntry {
    QDateTime value; // a time alone is on 12/30/1899; invalid for empty text or a refusal
    QString refusal; // why the text was refused; empty when it was taken or was empty
};
// How a two-digit year is read.
enum class TwoDigitYears {
    Near, // within the eighty years before this year and the nineteen after it
    Past, // a date of birth: the latest date so written that is not after today
};
DateTimeEntry readDateTimeEntry(const QString &text, const QString &format,
                                TwoDigitYears years = TwoDigitYears::Near);
// The year of a two-digit year in an ordinary date: from eighty years before the year of `today` to
// nineteen after it (on 12/18/2026: 46 as 1946, 45 as 2045).
int yearOfTwoDigits(int twoDigits, const QDate &today);
// The date of birth written with a two-digit year: the latest such date not after `today` (on
// 12/18/2026: 03/07/61 as 1961, 12/18/26 as 2026, 12/25/26 as 1926); invalid when no year makes
// the day.
QDate pastDateOfTwoDigits(int twoDigits, int month, int day, const QDate &today);

} // namespace db
