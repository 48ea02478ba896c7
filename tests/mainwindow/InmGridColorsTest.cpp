#include "mainwindow/InmGridColors.h"
#include <QHash>
#include <gtest/gtest.h>

namespace {

const QColor red(255, 0, 0), white(255, 255, 255), yellow(255, 255, 0), lime(0, 255, 0), black(0, 0, 0),
    green(0, 128, 0), navy(0, 0, 128), silver(192, 192, 192);

using Row = QHash<QString, QVariant>;

TInmCellColors colours(const Row &row, const QString &field, bool selected = false) {
    return InmGridCellColors(
        field, [&row](const QString &n) { return row.value(n.toUpper()); }, selected);
}

struct Case {
    const char *what;
    Row row;
    const char *field;
    bool selected;
    QColor brush, font; // invalid: the grid's own
    bool styleSet, bold, italic;
};

} // namespace

TEST(InmGridColors, RulesApplyInOrder) {
    const Row checkedOutMale{{"SEX", "M"}, {"CHECKEDIN", 0}, {"NAMERELEAS", 1}};
    const Row femaleOnHold{{"SEX", "F"}, {"CHECKEDIN", 1}, {"NAMERELEAS", 0}, {"HOLD", 1}};
    const Row juvenileUnknownSex{{"SEX", "U"}, {"CHECKEDIN", 1}, {"TYPEOFINMATE", "JUV"}};
    const Row woman{{"SEX", "F"}, {"CHECKEDIN", 1}, {"NAMERELEAS", 0}};
    const Row archivedWoman{{"SEX", "F"}, {"CHECKEDIN", 0}, {"NAMERELEAS", 1}, {"ARCHIVED", 1}};
    const Row maxMale{{"SEX", "M"},       {"CHECKEDIN", 1}, {"CUSTODYLEVEL", "MAXIMUM"}, {"SCREENINGDUE", 1},
                      {"WORKRELEASE", 1}, {"TRUSTY", 1},    {"SUICIDEW", "True"}};
    const Row noSex{{"CHECKEDIN", 1}, {"ESCAPERISK", 1}};
    const QColor none;
    const Case cases[] = {
        {"checked-out man: silver bold text", checkedOutMale, "LNAME", false, none, silver, true, true,
         false},
        {"checked-out man: Checked In cell silver, white text", checkedOutMale, "CHECKEDIN", false, silver,
         white, true, true, false},
        {"woman on hold: red cell, green bold text", femaleOnHold, "HOLD", false, red, green, true, true,
         false},
        {"juvenile of unknown sex: red, black bold", juvenileUnknownSex, "typeofinmate", false, red, black,
         true, true, false},
        {"selected woman: the selection's colours, bold", woman, "FNAME", true, none, none, true, true,
         false},
        {"released woman selected: the selection's colours, italic", archivedWoman, "FNAME", true, none, none,
         true, false, true},
        {"selected woman on hold: red kept, white text", femaleOnHold, "HOLD", true, red, white, true, true,
         false},
        {"selected checked-out man: silver cell, black text", checkedOutMale, "CHECKEDIN", true, silver,
         black, true, true, false},
        {"selected: work release lime, black text", maxMale, "WORKRELEASE", true, lime, black, true, true,
         false},
        {"selected: trusty yellow, black text", maxMale, "TRUSTY", true, yellow, black, true, true, false},
        {"selected: screening due red, white text", maxMale, "ScreeningDue", true, red, white, true, true,
         false},
        {"custody level keeps its own colours", maxMale, "custodylevel", false, red, white, false, false,
         false},
        {"medical screening due: red", maxMale, "ScreeningDue", false, red, navy, true, true, false},
        {"work release: lime", maxMale, "WORKRELEASE", false, lime, navy, true, true, false},
        {"trusty: yellow, sex colour on top", maxMale, "TRUSTY", false, yellow, navy, true, true, false},
        {"suicide watch as text flag", maxMale, "SUICIDEW", false, red, navy, true, true, false},
        {"no sex recorded: black, style untouched", noSex, "ESCAPERISK", false, red, black, false, false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TInmCellColors got = colours(c.row, QString::fromLatin1(c.field), c.selected);
        EXPECT_EQ(got.Brush, c.brush);
        EXPECT_EQ(got.Font, c.font);
        EXPECT_EQ(got.StyleSet, c.styleSet);
        if (c.styleSet) {
            EXPECT_EQ(got.Bold, c.bold);
            EXPECT_EQ(got.Italic, c.italic);
        }
    }
}

TEST(InmGridColors, CustodyLevels) {
    const struct {
        const char *level;
        QColor brush, font;
    } levels[] = {{"MAXIMUM", red, white},
                  {"MEDIUM", yellow, black},
                  {"MINIMUM", lime, black},
                  {"", QColor(), QColor()}};
    for (const auto &l : levels) {
        SCOPED_TRACE(l.level);
        const Row row{{"SEX", "M"}, {"CHECKEDIN", 1}, {"CUSTODYLEVEL", l.level}};
        const TInmCellColors got = colours(row, "custodylevel");
        EXPECT_EQ(got.Brush, l.brush);
        EXPECT_EQ(got.Font, l.font);
    }
}
