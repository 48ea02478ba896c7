// Amounts typed in the site's currency format, and the text an editor shows for a stored amount.
#include "platform/db/Money.h"
#include "platform/db/Formats.h"
#include "support/QtPrint.h"
#include <gtest/gtest.h>

using db::Money;
using Status = Money::Parsed::Status;

namespace {

// displayFormats() hands out one shared object that tests may change, so it is copied before each
// test and put back afterwards. Without that, a test that sets other separators would alter how
// later tests read and write amounts.
class MoneyTextTest : public ::testing::Test {
protected:
    void SetUp() override { keep = db::displayFormats(); }
    void TearDown() override { db::displayFormats() = keep; }
    db::DisplayFormats keep;
};

struct Typed {
    const char *text;
    Status status;
    // Amounts are counted in ten-thousandths: "10" is 100000 units. Rows with another status leave
    // this at 0, and it is not compared for them.
    qint64 units = 0;
};

void expectParsed(const std::vector<Typed> &rows) {
    for (const Typed &row : rows) {
        // The trace puts the typed text into each failure message, and the EXPECT checks let the
        // remaining rows run after one fails.
        SCOPED_TRACE(row.text);
        const Money::Parsed p = Money::fromCurrencyText(QString::fromUtf8(row.text));
        EXPECT_EQ(p.status, row.status);
        if (row.status == Status::Amount) {
            EXPECT_EQ(p.value.units(), row.units);
        }
    }
}

} // namespace

TEST_F(MoneyTextTest, ReadsTheSitesCurrencyFormat) {
    // Places beyond the fourth are rounded: 0.00005 gives 1 unit, 0.000049999 gives 0. The range
    // check takes the rounding in: 922337203685477.5807 is the largest qint64, and one more digit
    // 5 would round it to .5808, a unit too many.
    expectParsed({
        {"10", Status::Amount, 100000},
        {" 1,234.50 ", Status::Amount, 12345000},
        {"$1,234.50", Status::Amount, 12345000},
        {"$ 1234.5", Status::Amount, 12345000},
        {"1,234,567$", Status::Amount, 12345670000},
        {"12,500", Status::Amount, 125000000},
        {".5", Status::Amount, 5000},
        {"5.", Status::Amount, 50000},
        {"10.125", Status::Amount, 101250},
        {"0.00005", Status::Amount, 1},
        {"0.000049999", Status::Amount, 0},
        {"0.00001", Status::Amount, 0},
        {"-5", Status::Amount, -50000},
        {"-$5.25", Status::Amount, -52500},
        {"$-5", Status::Amount, -50000},
        {"($5)", Status::Amount, -50000},
        {"5-", Status::Amount, -50000},
        {"922337203685477.5807", Status::Amount, std::numeric_limits<qint64>::max()},
        {"", Status::Empty},
        {"   ", Status::Empty},
        // Misgrouped digits are refused rather than guessed at.
        {"12,50", Status::NotAnAmount},
        {"1,2345", Status::NotAnAmount},
        {",500", Status::NotAnAmount},
        {"1,,234", Status::NotAnAmount},
        {"1.234,50", Status::NotAnAmount},
        {"abc", Status::NotAnAmount},
        {"1e308", Status::NotAnAmount},
        {"12a", Status::NotAnAmount},
        {"$", Status::NotAnAmount},
        {".", Status::NotAnAmount},
        {"--5", Status::NotAnAmount},
        {"(-5)", Status::NotAnAmount},
        {"+5", Status::NotAnAmount},
        {"1 234", Status::NotAnAmount},
        {"\u0665", Status::NotAnAmount}, // a digit of another script
        {"922337203685477.58075", Status::OutOfRange},
        {"922337203685478", Status::OutOfRange},
        {"999999999999999.9999", Status::OutOfRange},
        {"99999999999999999999999999", Status::OutOfRange},
    });
}

// A site writing "1.234,50 €": the same text means other amounts there.
TEST_F(MoneyTextTest, FollowsTheSitesSeparatorsAndSymbol) {
    db::DisplayFormats &df = db::displayFormats();
    df.decimalSeparator = ',';
    df.thousandSeparator = '.';
    df.currencyString = QStringLiteral("€");
    // This value goes with a symbol after the amount and a space between, as the formatted text at
    // the end of the test shows. Typed text may still leave the symbol out.
    df.currencyFormat = 3;
    expectParsed({
        {"12,50", Status::Amount, 125000},
        {"1.234,50 €", Status::Amount, 12345000},
        {"1.234", Status::Amount, 12340000},
        {"12.50", Status::NotAnAmount},
        {"$5", Status::NotAnAmount},
    });
    EXPECT_EQ(Money::fromUnits(12345000).toCurrencyText(), QStringLiteral("1.234,50 €"));
}

// An editor shows every stored place; plain text rounds to the site's decimals, even at the edge
// of the range.
TEST_F(MoneyTextTest, EditorTextKeepsEveryStoredPlace) {
    struct Row {
        qint64 units;
        const char *exact, *rounded;
    };
    // 101250 units are 10.125, which two decimals turn into 10.13, and 1 unit falls to 0.00. The
    // largest qint64 goes from .5807 to .58 and must not overflow while it is rounded.
    for (const Row &row :
         {Row{101250, "$10.125", "$10.13"}, Row{100000, "$10.00", "$10.00"}, Row{1, "$0.0001", "$0.00"},
          Row{-52500, "-$5.25", "-$5.25"},
          Row{std::numeric_limits<qint64>::max(), "$922,337,203,685,477.5807", "$922,337,203,685,477.58"}}) {
        SCOPED_TRACE(row.exact);
        const Money m = Money::fromUnits(row.units);
        EXPECT_EQ(m.toCurrencyText(true), QString::fromUtf8(row.exact));
        EXPECT_EQ(m.toCurrencyText(), QString::fromUtf8(row.rounded));
        // The exact text is the one read back: the rounded $10.13 would give 101300 units instead
        // of 101250.
        EXPECT_EQ(Money::fromCurrencyText(m.toCurrencyText(true)).value, m) << "reads back";
    }
}
