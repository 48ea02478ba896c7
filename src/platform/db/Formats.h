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
    int currencyFormat = 0;         // 0: $1, 1: 1$, 2: $ 1, 3: 1 $
    int negCurrFormat = 1;          // 0: ($1), 1: -$1, ...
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

} // namespace db
