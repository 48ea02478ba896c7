#pragma once
// Money as the database keeps it: a 64-bit count of ten-thousandths. Sums and totals are added in
// this type, never in double; a double that reaches it (SQLite has no decimal type) is rounded to
// four places once, on the way in.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <limits>

namespace db {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }
    static constexpr Money largest() { return Money(std::numeric_limits<qint64>::max()); }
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

    // An amount typed in the site's currency format (displayFormats()): the symbol before or after
    // the digits, a minus sign or parentheses, the integer digits either not grouped or grouped by
    // three with the thousand separator throughout, then the decimal separator and any number of
    // decimals, rounded to four places half away from zero. No exponent, no other characters.
    struct Parsed;
    static Parsed fromCurrencyText(const QString &text);

    // The site's currency format (displayFormats()): symbol, separators, decimals, negative form.
    // `exact` shows the places the site's decimals would round away (up to four), as an editor
    // must, so that the amount shown is the amount stored.
    QString toCurrencyText(bool exact = false) const;
    // Plain decimal text with four places ("-1234.5000"), as SQL takes a numeric value.
    QString toDecimalText() const;

private:
    constexpr explicit Money(qint64 u) : m_units(u) {}
    qint64 m_units = 0;
};

struct Money::Parsed {
    enum Status { Amount, Empty, NotAnAmount, OutOfRange };
    Status status = Empty;
    Money value;
};

} // namespace db
Q_DECLARE_METATYPE(db::Money)
