#pragma once
// Money as the database keeps it: a 64-bit count of ten-thousandths. Sums and totals are added in
// this type, never in double; a double that reaches it (SQLite has no decimal type) is rounded to
// four places once, on the way in.
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace db {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static Money fromDouble(double v);
    // Numbers, and numeric texts as PostgreSQL's numeric arrives ("1234.5000"); null and text
    // that is no number give zero.
    static Money fromVariant(const QVariant &v);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }
    constexpr bool isZero() const { return m_units == 0; }

    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend constexpr bool operator==(Money a, Money b) { return a.m_units == b.m_units; }
    friend constexpr bool operator!=(Money a, Money b) { return a.m_units != b.m_units; }

    // The site's currency format (displayFormats()): symbol, separators, decimals, negative form.
    QString toCurrencyText() const;
    // Plain decimal text with four places ("-1234.5000"), as SQL takes a numeric value.
    QString toDecimalText() const;

private:
    constexpr explicit Money(qint64 u) : m_units(u) {}
    qint64 m_units = 0;
};

} // namespace db
Q_DECLARE_METATYPE(db::Money)
