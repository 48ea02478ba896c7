#include "Money.h"
#include "Formats.h"
#include <cmath>

namespace db {

Money Money::fromDouble(double v) {
    return Money(std::llround(v * 10000.0));
}

Money Money::fromVariant(const QVariant &v) {
    if (!v.isValid() || v.isNull()) return {};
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
                round = t[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (!any || i != t.size()) return fromDouble(v.toDouble());
    for (int d = std::min(fracDigits, 4); d < 4; ++d) frac *= 10;
    qint64 u = whole * 10000 + frac + (round ? 1 : 0);
    return Money(neg ? -u : u);
}

QString Money::toCurrencyText() const {
    const DisplayFormats &df = displayFormats();
    const int decimals = std::clamp(df.currencyDecimals, 0, 4);
    qint64 scale = 1;
    for (int d = decimals; d < 4; ++d) scale *= 10;
    const qint64 a = m_units < 0 ? -m_units : m_units;
    const qint64 rounded = (a + scale / 2) / scale; // in units of 10^-decimals
    qint64 unit = 1;
    for (int d = 0; d < decimals; ++d) unit *= 10;
    QString whole = QString::number(rounded / unit);
    for (int pos = whole.size() - 3; pos > 0; pos -= 3) whole.insert(pos, df.thousandSeparator);
    QString digits = whole;
    if (decimals > 0)
        digits += df.decimalSeparator + QString::number(rounded % unit).rightJustified(decimals, '0');
    return placeCurrency(digits, m_units < 0 && rounded != 0);
}

QString Money::toDecimalText() const {
    const qint64 a = m_units < 0 ? -m_units : m_units;
    return (m_units < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 10000) + QLatin1Char('.') +
           QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
}

} // namespace db
