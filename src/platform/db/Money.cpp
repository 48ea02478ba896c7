/*
 * Turns doubles, variants and typed text into a count of ten-thousandths, and writes that count
 * back as site-formatted or plain decimal text. Both text readers build the count from the digits
 * in integers, so "0.1" is exactly 1000 units; for text, only fromVariant's fallback goes through
 * a double. fromCurrencyText and toCurrencyText follow displayFormats(), while fromVariant and
 * toDecimalText use a point whatever the site's separators are.
 */
#include "Money.h"
#include "Formats.h"
#include <cmath>

namespace db {

Money Money::fromDouble(double v) {
    return Money(std::llround(v * 10000.0));
}

Money Money::fromVariant(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return {};
    // The exact type test keeps a variant that is merely convertible to Money out of this branch,
    // so it goes on to the number and text rules below.
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Money(v.toLongLong() * 10000);
    case QMetaType::Double:
    case QMetaType::Float: return fromDouble(v.toDouble());
    default: break;
    }
    // Decimal text: read the digits exactly, rounding the fifth decimal half away from zero.
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return {};
    int i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        ++i;
    }
    qint64 whole = 0, frac = 0;
    int fracDigits = 0;
    bool any = false, round = false;
    for (; i < t.size() && t[i].isDigit(); ++i, any = true) whole = whole * 10 + t[i].digitValue();
    if (i < t.size() && t[i] == '.') {
        for (++i; i < t.size() && t[i].isDigit(); ++i, any = true) {
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                // The fifth decimal alone decides; later ones are read but ignored. "-1234.56785"
                // gives whole 1234, frac 5678 and round set, hence -12345679 units.
                round = t[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    // Text with an exponent or other characters stops the scan before its end and is left to the
    // variant's own conversion.
    if (!any || i != t.size()) return fromDouble(v.toDouble());
    // "1.5" leaves frac at 5 after one digit, and three multiplications make it 5000. A carry
    // needs no special case: "0.99995" becomes 9999 + 1, which is 1.0000.
    for (int d = std::min(fracDigits, 4); d < 4; ++d) frac *= 10;
    qint64 u = whole * 10000 + frac + (round ? 1 : 0);
    return Money(neg ? -u : u);
}

namespace {

bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// The integer digits: not grouped, or 1 to 3 digits then groups of exactly three.
bool wholeDigits(QStringView s, QChar group, QString &digits) {
    // An empty integer part passes here, which is what lets ".5" be read; the caller refuses the
    // text when the decimals are empty too.
    if (group.isNull() || !s.contains(group)) {
        digits = s.toString();
        return allDigits(s);
    }
    const QList<QStringView> parts = s.split(group);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype n = parts[i].size();
        // "1,234" passes, while "12,34", "1234,567" and ",123" do not.
        if (!allDigits(parts[i]) || (i == 0 ? n < 1 || n > 3 : n != 3)) return false;
    }
    digits = s.toString().remove(group);
    return true;
}

} // namespace

Money::Parsed Money::fromCurrencyText(const QString &text) {
    const DisplayFormats &df = displayFormats();
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool negative = false, symbol = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    // The symbol and a minus sign, in either order, at either end.
    const QString &sym = df.currencyString;
    // Each pass takes off one mark, and the flags let each kind go only once. In "-$-5" and "(-5)"
    // a minus is therefore left over, and the digit test refuses it.
    for (bool peeled = true; peeled;) {
        if (!symbol && !sym.isEmpty() && t.startsWith(sym)) {
            symbol = true;
            t = t.mid(sym.size()).trimmed();
        } else if (!symbol && !sym.isEmpty() && t.endsWith(sym)) {
            symbol = true;
            t.chop(sym.size());
            t = t.trimmed();
        } else if (!negative && (t.startsWith(QLatin1Char('-')) || t.endsWith(QLatin1Char('-')))) {
            negative = true;
            t = (t.startsWith(QLatin1Char('-')) ? t.mid(1) : t.left(t.size() - 1)).trimmed();
        } else {
            peeled = false;
        }
    }
    const QChar point = df.decimalSeparator;
    // When both separators are the same character it counts as the decimal one, and grouping is
    // not accepted.
    const QChar group = df.thousandSeparator == point ? QChar() : df.thousandSeparator;
    const qsizetype at = t.indexOf(point);
    const QStringView whole = at < 0 ? QStringView(t) : QStringView(t).left(at);
    const QStringView decimals = at < 0 ? QStringView() : QStringView(t).mid(at + 1);
    QString digits;
    if (!wholeDigits(whole, group, digits) || !allDigits(decimals) ||
        (digits.isEmpty() && decimals.isEmpty()))
        return {Parsed::NotAnAmount, {}};

    constexpr quint64 maxWhole = quint64(std::numeric_limits<qint64>::max()) / 10000;
    quint64 units = 0;
    for (QChar c : digits) {
        units = units * 10 + quint64(c.digitValue());
        // Testing after each digit keeps units small enough that neither the next step nor the
        // scaling by 10000 can wrap.
        if (units > maxWhole) return {Parsed::OutOfRange, {}};
    }
    quint64 frac = 0;
    for (qsizetype i = 0; i < 4; ++i)
        frac = frac * 10 + (i < decimals.size() ? quint64(decimals[i].digitValue()) : 0);
    units = units * 10000 + frac + (decimals.size() > 4 && decimals[4].digitValue() >= 5 ? 1 : 0);
    // The largest amount taken is 922337203685477.5807. The same limit holds for negative amounts,
    // so the negation below cannot overflow.
    if (units > quint64(std::numeric_limits<qint64>::max())) return {Parsed::OutOfRange, {}};
    return {Parsed::Amount, Money(negative ? -qint64(units) : qint64(units))};
}

QString Money::toCurrencyText(bool exact) const {
    const DisplayFormats &df = displayFormats();
    int decimals = std::clamp(df.currencyDecimals, 0, 4);
    // Unsigned, so that the largest amounts neither overflow here nor when rounded.
    const quint64 a = m_units < 0 ? 0 - quint64(m_units) : quint64(m_units);
    auto scaleOf = [](int d) {
        quint64 scale = 1;
        for (; d < 4; ++d)
            scale *= 10;
        return scale;
    };
    // With two site decimals, 1.2345 (12345 units) widens to four places, while 1.2500 stays at
    // two because 12500 % 100 is 0.
    while (exact && decimals < 4 && a % scaleOf(decimals) != 0)
        ++decimals;
    const quint64 scale = scaleOf(decimals);
    // Rounds half away from zero: 12345678 units at two decimals have scale 100, so 123456 goes up
    // to 123457 and shows as 1,234.57.
    const quint64 rounded = a / scale + (a % scale * 2 >= scale ? 1 : 0);
    const quint64 unit = 10000 / scale;
    QString whole = QString::number(rounded / unit);
    for (qsizetype pos = whole.size() - 3; pos > 0; pos -= 3)
        whole.insert(pos, df.thousandSeparator);
    QString digits = whole;
    if (decimals > 0)
        digits += df.decimalSeparator + QString::number(rounded % unit).rightJustified(decimals, '0');
    // An amount that rounds to nothing loses its sign: -0.0040 at two decimals shows as zero, not
    // as minus zero.
    return placeCurrency(digits, m_units < 0 && rounded != 0);
}

QString Money::toDecimalText() const {
    const qint64 a = m_units < 0 ? -m_units : m_units;
    // The sign is written separately because the integer part of -0.5000 is 0 and could not carry
    // it.
    return (m_units < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + QLatin1Char('.') +
           QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
}

} // namespace db
