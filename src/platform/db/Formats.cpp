#include "Formats.h"
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace db {

DisplayFormats &displayFormats() {
    static DisplayFormats f;
    return f;
}

namespace {

bool startsWithCI(const QString &s, int i, const char *tok) {
    return s.mid(i, int(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0;
}

int runLength(const QString &s, int i, QChar c) {
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == c) ++n;
    return n;
}

} // namespace

QString formatDateTime(const QString &format, const QDateTime &dt) {
    if (!dt.isValid()) return QString();
    const DisplayFormats &df = displayFormats();
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // A 12-hour clock when the format carries an am/pm token anywhere.
    const bool twelve = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == '"' || c == '\'') {
            int e = int(format.indexOf(c, i + 1));
            if (e < 0) e = int(format.size());
            out += format.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (startsWithCI(format, i, "am/pm")) {
            const QString s = t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += format[i].isUpper() ? s.toUpper() : s;
            i += 5;
            continue;
        }
        if (startsWithCI(format, i, "a/p")) {
            const QString s = t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += format[i].isUpper() ? s.toUpper() : s;
            i += 3;
            continue;
        }
        if (startsWithCI(format, i, "ampm")) {
            out += t.hour() < 12 ? df.timeAMString : df.timePMString;
            i += 4;
            continue;
        }
        if (lc == 'y') {
            const int n = runLength(format, i, 'y');
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, '0') : QString::number(d.year()).rightJustified(4, '0');
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'm') {
            const int n = runLength(format, i, 'm');
            if (lastWasHour && n <= 2) {
                // "hh:mm" means minutes
                out += n == 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += QString::number(d.month()).rightJustified(2, '0');
            else if (n == 3) out += en.monthName(d.month(), QLocale::ShortFormat);
            else out += en.monthName(d.month(), QLocale::LongFormat);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'd') {
            const int n = runLength(format, i, 'd');
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += QString::number(d.day()).rightJustified(2, '0');
            else if (n == 3) out += en.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += en.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += formatDateTime(df.shortDateFormat, dt);
            else out += formatDateTime(df.longDateFormat, dt);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'h') {
            const int n = runLength(format, i, 'h');
            int h = t.hour();
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n >= 2 ? QString::number(h).rightJustified(2, '0') : QString::number(h);
            i += n;
            lastWasHour = true;
            continue;
        }
        if (lc == 'n') {
            const int n = runLength(format, i, 'n');
            out += n >= 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
            i += n;
            continue;
        }
        if (lc == 's') {
            const int n = runLength(format, i, 's');
            out += n >= 2 ? QString::number(t.second()).rightJustified(2, '0') : QString::number(t.second());
            i += n;
            continue;
        }
        if (lc == 'z') {
            const int n = runLength(format, i, 'z');
            out += n >= 3 ? QString::number(t.msec()).rightJustified(3, '0') : QString::number(t.msec());
            i += n;
            continue;
        }
        if (lc == 't' && i + 1 < format.size() && format[i + 1].toLower() == 't') {
            out += formatDateTime(df.longTimeFormat, dt);
            i += 2;
            continue;
        }
        if (lc == 't') {
            out += formatDateTime(df.shortTimeFormat, dt);
            i += 1;
            continue;
        }
        if (c == '/') out += df.dateSeparator;
        else if (c == ':') out += df.timeSeparator;
        else out += c;
        if (c != ':' && c != ' ') lastWasHour = false;
        ++i;
    }
    return out;
}

namespace {

QString formatSection(const QString &fmt, double value) {
    // digits after the decimal point: count of 0/# after '.'
    const int dot = int(fmt.indexOf('.'));
    int decimals = 0, minDecimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < fmt.size(); ++i) {
            if (fmt[i] == '0') {
                ++decimals;
                minDecimals = decimals;
            } else if (fmt[i] == '#') {
                ++decimals;
            } else {
                break;
            }
        }
    }
    const QString intPart = dot >= 0 ? fmt.left(dot) : fmt;
    const bool thousands = intPart.contains(',');
    int minInt = 0;
    bool started = false;
    for (QChar c : intPart) {
        if (c == '0') started = true;
        if (started && c == '0') ++minInt;
    }
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    QString num = QString::number(rounded, 'f', decimals);
    QString ip = num.section('.', 0, 0), fp = decimals ? num.section('.', 1, 1) : QString();
    while (fp.size() > minDecimals && fp.endsWith('0')) fp.chop(1);
    if (ip == "0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend('0');
    if (thousands && ip.size() > 3) {
        QString g;
        for (int i = 0; i < ip.size(); ++i) {
            if (i > 0 && (ip.size() - i) % 3 == 0) g += displayFormats().thousandSeparator;
            g += ip[i];
        }
        ip = g;
    }
    QString digits = ip;
    if (!fp.isEmpty()) digits += displayFormats().decimalSeparator + fp;
    // literal text before and after the digit pattern
    int first = -1, last = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == '0' || c == '#' || c == ',' || c == '.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return fmt;
    QString pre = fmt.left(first), post = fmt.mid(last + 1);
    pre.remove('"');
    post.remove('"');
    return pre + digits + post;
}

} // namespace

QString formatFloat(const QString &format, double value) {
    const QStringList sections = format.split(';');
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) return formatSection(sections[1], value);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) return formatSection(sections[2], value);
    const QString s = formatSection(sections[0], value);
    return value < 0 && !s.isEmpty() && s != QLatin1String("0") ? QStringLiteral("-") + s : s;
}

QString formatCurrency(double value) {
    const DisplayFormats &df = displayFormats();
    QString digits = formatSection(QStringLiteral("#,##0.") + QString(df.currencyDecimals, '0'), value);
    if (df.currencyDecimals == 0) digits = formatSection(QStringLiteral("#,##0"), value);
    return placeCurrency(digits, value < 0 && std::round(std::fabs(value) * 100) != 0);
}

QString placeCurrency(const QString &digits, bool negative) {
    const DisplayFormats &df = displayFormats();
    const QString &c = df.currencyString;
    QString pos;
    switch (df.currencyFormat) {
    case 1: pos = digits + c; break;
    case 2: pos = c + ' ' + digits; break;
    case 3: pos = digits + ' ' + c; break;
    default: pos = c + digits;
    }
    if (!negative) return pos;
    switch (df.negCurrFormat) {
    case 0: return '(' + c + digits + ')';
    case 2: return c + '-' + digits;
    case 3: return c + digits + '-';
    case 4: return '(' + digits + c + ')';
    case 5: return '-' + digits + c;
    default: return '-' + c + digits;
    }
}

QString dateTimeToString(const QDateTime &dt) {
    if (!dt.isValid()) return QString();
    const DisplayFormats &df = displayFormats();
    if (dt.time() == QTime(0, 0)) return formatDateTime(df.shortDateFormat, dt);
    if (dt.date() == QDate(1899, 12, 30)) return formatDateTime(df.longTimeFormat, dt);
    return formatDateTime(df.shortDateFormat + ' ' + df.longTimeFormat, dt);
}

QDateTime parseDateTimeText(const QString &textIn) {
    const QString text = textIn.trimmed();
    if (text.isEmpty()) return {};
    // ISO first (what the data layer itself writes)
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(text, QLatin1String(f));
        if (d.isValid()) return d;
    }
    const DisplayFormats &df = displayFormats();
    // Build the order of day, month and year from the short date format.
    QString order;
    for (QChar c : df.shortDateFormat.toLower())
        if ((c == 'd' || c == 'm' || c == 'y') && !order.contains(c)) order += c;
    if (order.size() != 3) order = QStringLiteral("mdy");
    QString datePart = text, timePart;
    const int sp = int(text.indexOf(' '));
    if (sp > 0) {
        datePart = text.left(sp);
        timePart = text.mid(sp + 1).trimmed();
    }
    auto parseTime = [&](const QString &tp, QTime *out) {
        QString s = tp.toUpper();
        bool pm = false, am = false;
        if (s.endsWith(QLatin1String("PM")) || s.endsWith(df.timePMString.toUpper())) pm = true;
        else if (s.endsWith(QLatin1String("AM")) || s.endsWith(df.timeAMString.toUpper())) am = true;
        s.remove(QLatin1String("PM")).remove(QLatin1String("AM")).remove(' ');
        const QStringList p = s.split(QRegularExpression(QStringLiteral("[:.]")), Qt::SkipEmptyParts);
        if (p.isEmpty() || p.size() > 4) return false;
        bool ok = true;
        int h = p[0].toInt(&ok);
        if (!ok) return false;
        const int m = p.size() > 1 ? p[1].toInt(&ok) : 0;
        if (!ok) return false;
        const int sec = p.size() > 2 ? p[2].toInt(&ok) : 0;
        if (!ok) return false;
        if (pm && h < 12) h += 12;
        if (am && h == 12) h = 0;
        QTime t(h, m, sec);
        if (!t.isValid()) return false;
        *out = t;
        return true;
    };
    const QStringList dp = datePart.split(QRegularExpression(QStringLiteral("[/\\-.]")), Qt::SkipEmptyParts);
    if (dp.size() == 3) {
        int d = 0, m = 0, y = 0;
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            const int v = dp[i].toInt(&ok);
            if (order[i] == 'd') d = v;
            else if (order[i] == 'm') m = v;
            else {
                y = v;
                if (dp[i].size() <= 2) y += y < 50 ? 2000 : 1900;
            }
        }
        if (!ok) return {};
        const QDate date(y, m, d);
        if (!date.isValid()) return {};
        QTime t(0, 0);
        if (!timePart.isEmpty() && !parseTime(timePart, &t)) return {};
        return QDateTime(date, t);
    }
    QTime t;
    if (parseTime(text, &t)) return QDateTime(QDate(1899, 12, 30), t);
    return {};
}

} // namespace db
