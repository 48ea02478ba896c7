/*
 * Checks which background, font colour and style a list cell gets from its row's values, the field
 * it shows and whether it is selected. Rows are plain maps handed to InmGridCellColors through a
 * lookup function, so no grid or database is needed. One test pins the results for chosen rows and
 * another the custody levels, while a sweep over combinations of row values measures the contrast
 * of text against cell. The last test pins contrastRatio, on which the sweep relies, and
 * readableFont with known colours.
 */
#include "mainwindow/InmGridColors.h"
#include "platform/ui/GridCellColors.h"
#include <QHash>
#include <gtest/gtest.h>

namespace {

const QColor red(255, 0, 0), white(255, 255, 255), yellow(255, 255, 0), lime(0, 255, 0), black(0, 0, 0),
    green(0, 128, 0), navy(0, 0, 128), silver(192, 192, 192), grey(107, 107, 107);

using Row = QHash<QString, QVariant>;

// Row keys are written in capitals and the name asked for is raised to match, so field names may
// come in any case. A key the row lacks gives an invalid QVariant, as if nothing were recorded.
TInmCellColors colours(const Row &row, const QString &field, bool selected = false) {
    return InmGridCellColors(
        field, [&row](const QString &n) { return row.value(n.toUpper()); }, selected);
}

// One cell to check. Bold and italic are compared only when styleSet is true, so in the other rows
// their values have no meaning.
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
    // Being on hold colours only the HOLD cell. The text there turns black because the colour used
    // for a woman would not stand out on red.
    const Row femaleOnHold{{"SEX", "F"}, {"CHECKEDIN", 1}, {"NAMERELEAS", 0}, {"HOLD", 1}};
    const Row juvenileUnknownSex{{"SEX", "U"}, {"CHECKEDIN", 1}, {"TYPEOFINMATE", "JUV"}};
    const Row woman{{"SEX", "F"}, {"CHECKEDIN", 1}, {"NAMERELEAS", 0}};
    // This row gives the only case that expects italic instead of bold.
    const Row archivedWoman{{"SEX", "F"}, {"CHECKEDIN", 0}, {"NAMERELEAS", 1}, {"ARCHIVED", 1}};
    // Several flags are set at once, so one row serves many cases and also shows that a cell takes
    // the colour of its own field, not of its neighbours. SUICIDEW holds the text "True" where the
    // other flags hold numbers, and both forms must count as set.
    const Row maxMale{{"SEX", "M"},       {"CHECKEDIN", 1}, {"CUSTODYLEVEL", "MAXIMUM"}, {"SCREENINGDUE", 1},
                      {"WORKRELEASE", 1}, {"TRUSTY", 1},    {"SUICIDEW", "True"}};
    // SEX is left out altogether. The text then stays black and the style is not set, but the
    // flag's red background still applies.
    const Row noSex{{"CHECKEDIN", 1}, {"ESCAPERISK", 1}};
    // A default QColor is invalid, which stands for "leave the grid's own colour".
    const QColor none;
    const Case cases[] = {
        {"checked-out man: grey bold text", checkedOutMale, "LNAME", false, none, grey, true, true, false},
        {"checked-out man: Checked In cell silver, black text", checkedOutMale, "CHECKEDIN", false, silver,
         black, true, true, false},
        {"woman on hold: red cell, black bold text (green would not read)", femaleOnHold, "HOLD", false, red,
         black, true, true, false},
        {"juvenile of unknown sex: red, black bold", juvenileUnknownSex, "typeofinmate", false, red, black,
         true, true, false},
        {"selected woman: the selection's colours, bold", woman, "FNAME", true, none, none, true, true,
         false},
        {"released woman selected: the selection's colours, italic", archivedWoman, "FNAME", true, none, none,
         true, false, true},
        {"selected woman on hold: red kept, black text", femaleOnHold, "HOLD", true, red, black, true, true,
         false},
        {"selected checked-out man: silver cell, black text", checkedOutMale, "CHECKEDIN", true, silver,
         black, true, true, false},
        {"selected: work release lime, black text", maxMale, "WORKRELEASE", true, lime, black, true, true,
         false},
        {"selected: trusty yellow, black text", maxMale, "TRUSTY", true, yellow, black, true, true, false},
        {"selected: screening due red, black text", maxMale, "ScreeningDue", true, red, black, true, true,
         false},
        {"custody level keeps its own colours", maxMale, "custodylevel", false, red, black, false, false,
         false},
        {"medical screening due: red, black text", maxMale, "ScreeningDue", false, red, black, true, true,
         false},
        {"work release: lime", maxMale, "WORKRELEASE", false, lime, navy, true, true, false},
        {"trusty: yellow, sex colour on top", maxMale, "TRUSTY", false, yellow, navy, true, true, false},
        {"suicide watch as text flag", maxMale, "SUICIDEW", false, red, black, true, true, false},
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

// The row is a checked-in man with nothing else flagged, so only the level can colour the cell. An
// empty level leaves both colours to the grid; the navy that a man's text gets in other cells is
// not applied here.
TEST(InmGridColors, CustodyLevels) {
    const struct {
        const char *level;
        QColor brush, font;
    } levels[] = {{"MAXIMUM", red, black},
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

// Whatever the row, every cell's text reads on its cell at 4.5:1 or better (the list is white).
TEST(InmGridColors, EveryTextReadsOnItsCell) {
    // LNAME is the one field here with no colour rule of its own in the cases above; the rest each
    // bring a background under some row.
    const char *fields[] = {"LNAME",  "HOLD",         "custodylevel", "ESCAPERISK",   "SUICIDEW",
                            "TRUSTY", "typeofinmate", "CHECKEDIN",    "ScreeningDue", "WORKRELEASE"};
    int checked = 0;
    for (const char *sex : {"M", "F", "U", ""})
        for (const char *level : {"MAXIMUM", "MEDIUM", "MINIMUM", ""})
            for (int in : {0, 1})
                for (int flags : {0, 1})
                    for (bool selected : {false, true}) {
                        // All flags move together, and NAMERELEAS is the opposite of CHECKEDIN,
                        // which keeps the sweep at 4 * 4 * 2 * 2 * 2 = 128 combinations.
                        const Row row{{"SEX", sex},
                                      {"CHECKEDIN", in},
                                      {"NAMERELEAS", 1 - in},
                                      {"CUSTODYLEVEL", level},
                                      {"HOLD", flags},
                                      {"ESCAPERISK", flags},
                                      {"SUICIDEW", flags},
                                      {"TRUSTY", flags},
                                      {"SCREENINGDUE", flags},
                                      {"WORKRELEASE", flags},
                                      {"TYPEOFINMATE", flags ? "JUV" : "ADULT"}};
                        for (const char *field : fields) {
                            const TInmCellColors got = colours(row, field, selected);
                            if (!got.Font.isValid()) continue; // the selection's own colours
                            // An invalid brush means the cell keeps the list's background, so the
                            // text is measured against white.
                            const QColor cell = got.Brush.isValid() ? got.Brush : white;
                            EXPECT_GE(ui::contrastRatio(got.Font, cell), 4.5)
                                << field << " sex " << sex << " level " << level << " in " << in << " flags "
                                << flags << " selected " << selected;
                            ++checked;
                        }
                    }
    // Guards against a sweep that passes because it measured nothing. At most 128 * 10 = 1280
    // cells can count, and the 640 unselected ones alone are enough if each has a font colour.
    EXPECT_GT(checked, 500);
}

TEST(GridCellColors, ContrastRatio) {
    EXPECT_NEAR(ui::contrastRatio(black, white), 21.0, 0.01);
    EXPECT_NEAR(ui::contrastRatio(white, white), 1.0, 0.001);
    EXPECT_NEAR(ui::contrastRatio(silver, white), 1.82, 0.01); // the old checked-out text
    EXPECT_GE(ui::contrastRatio(grey, white), 4.5);
    // readableFont returns the wanted colour when it reads well enough on the cell: navy on white
    // is about 16:1.
    EXPECT_EQ(ui::readableFont(navy, white), navy);
    // White on red reaches only about 4.0:1, below 4.5, while black on red gives about 5.3:1, so
    // black is used instead.
    EXPECT_EQ(ui::readableFont(white, red), black);
    EXPECT_EQ(ui::readableFont(yellow, navy), yellow);
}
