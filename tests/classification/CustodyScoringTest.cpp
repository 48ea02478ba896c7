// The custody classification's rules apart from the window: totals, the scored level by the site's
// thresholds, the level in force after an override, the subtotal flag and the housing record.
#include "classification/CustodyScoring.h"
#include <gtest/gtest.h>

using namespace custody;

namespace {

Points allPoints(std::initializer_list<int> values) {
    Points p;
    size_t i = 0;
    for (int v : values)
        p[i++] = v;
    return p;
}

} // namespace

TEST(CustodyScoring, TotalsAddItemsAToEAndFToJ) {
    // Screen order: A B C D E (question 55) | F G H I J.
    const Totals t = Add(allPoints({1, 2, 3, 4, 5, 10, 20, 30, 40, 50}));
    EXPECT_EQ(t.subtotal1, 15);
    EXPECT_EQ(t.subtotal2, 150);
    EXPECT_EQ(t.total, 165);
    Points some;
    some[4] = 7; // item E alone
    some[9] = 2; // item J alone
    const Totals s = Add(some);
    EXPECT_EQ(s.subtotal1, 7);
    EXPECT_EQ(s.subtotal2, 2);
    EXPECT_EQ(s.total, 9);
}

TEST(CustodyScoring, ScoredLevelByBands) {
    const Thresholds site{10, 30, 15, 29, 14};
    const Thresholds gap{10, 30, 20, 29, 14};
    const Thresholds none{};
    const struct {
        Thresholds t;
        int subtotal1, total;
        const char *level;
    } cases[] = {
        {site, 10, 10, "MAXIMUM"}, // subtotal 1 at the high score, whatever the total
        {site, 5, 30, "MAXIMUM"},  // total at the maximum
        {site, 5, 20, "MEDIUM"},   {site, 5, 15, "MEDIUM"}, {site, 5, 29, "MEDIUM"},
        {site, 5, 14, "MINIMUM"},  {site, 1, 1, "MINIMUM"},
        {site, 0, 0, ""},          // nothing scored yet: no level
        {gap, 5, 17, ""},          // between the minimum and the medium band
        {none, 0, 0, ""},          // a site without a scale
        {none, 25, 90, ""},
    };
    for (const auto &c : cases) {
        const Totals t{c.subtotal1, c.total - c.subtotal1, c.total};
        EXPECT_EQ(ScoredLevel(t, c.t), QLatin1String(c.level)) << c.subtotal1 << " / " << c.total;
    }
    EXPECT_FALSE(none.configured());
    EXPECT_TRUE((Thresholds{0, 0, 0, 0, 3}).configured());
}

TEST(CustodyScoring, LevelInForce) {
    const struct {
        bool override;
        const char *approval, *scored, *recommended, *final, *inForce;
    } cases[] = {
        {false, "", "", "", "", "Not Calculated Yet"},
        {true, "A", "", "MEDIUM", "", "Not Calculated Yet"},
        {false, "F", "MINIMUM", "", "", "MINIMUM"},
        {true, "P", "MINIMUM", "MEDIUM", "", "MINIMUM"},
        {true, "A", "MINIMUM", "MEDIUM", "", "MEDIUM"},
        {true, "D", "MINIMUM", "MEDIUM", "MAXIMUM", "MAXIMUM"},
        {false, "A", "MINIMUM", "MEDIUM", "MAXIMUM", "MINIMUM"}, // an unchecked override counts for nothing
    };
    for (const auto &c : cases)
        EXPECT_EQ(FinalCustodyResult(c.override, QLatin1String(c.approval), QLatin1String(c.scored),
                                     QLatin1String(c.recommended), QLatin1String(c.final)),
                  QLatin1String(c.inForce))
            << c.approval << " " << c.scored;
}

TEST(CustodyScoring, SubtotalAlarmNeedsItemsAToEAndAScale) {
    const Thresholds site{10, 30, 15, 29, 14};
    Points p = allPoints({2, 2, 2, 2, 2});
    EXPECT_TRUE(Subtotal1Alarm(p, Add(p), site));
    p[4].reset(); // item E not answered
    EXPECT_FALSE(Subtotal1Alarm(p, Add(p), site));
    p = allPoints({1, 1, 1, 1, 1});
    EXPECT_FALSE(Subtotal1Alarm(p, Add(p), site));
    p = allPoints({2, 2, 2, 2, 2});
    EXPECT_FALSE(Subtotal1Alarm(p, Add(p), Thresholds{}));
}

TEST(CustodyScoring, ItemsListTheirOwnCodes) {
    QStringList initial, reclass;
    for (const Item &i : Items()) {
        initial << AnswerCode(i, false);
        reclass << AnswerCode(i, true);
    }
    EXPECT_EQ(initial, (QStringList{"A", "B", "C", "D", "EE", "E", "F", "G", "H", "I"}));
    EXPECT_EQ(reclass, (QStringList{"Aa", "Ba", "Ca", "Da", "EEa", "Ea", "Fa", "Ga", "Ha", "Ia"}));
    EXPECT_EQ(AnswerColumn(Items()[4]), "ANSWERQUESTION55");
    EXPECT_EQ(Caption(Items()[7], true), "H. Most Severe Disciplinary Report (in the past 12 months).");
    EXPECT_EQ(Caption(Items()[0], true), Caption(Items()[0], false));
}

TEST(CustodyScoring, ObservationFlagsOfLevels) {
    EXPECT_EQ(ObservationFlag("MINIMUM"), "LOWOBSERVATION");
    EXPECT_EQ(ObservationFlag("MEDIUM"), "CLOSEOBSERVATION");
    EXPECT_EQ(ObservationFlag("MAXIMUM"), "HIGHOBSERVATION");
    EXPECT_EQ(ObservationFlag("Not Calculated Yet"), "");
}

TEST(CustodyScoring, HousingRecordText) {
    const HousingRow bed{"A", "", "2", "1", "105", "B"};
    const struct {
        const char *kind, *record;
    } cases[] = {{"Dorm", "MAIN*A"},       {"Pod", "MAIN*A*2"},           {"Floor", "MAIN*A*2*1"},
                 {"Cell", "MAIN*A*2*1*105"}, {"Bed", "MAIN*A*2*1*105*B"}};
    for (const auto &c : cases)
        EXPECT_EQ(HousingRecord("MAIN", bed, QLatin1String(c.kind)), QLatin1String(c.record)) << c.kind;
    // A tower takes its place after the dorm; a cell without beds ends in "*".
    EXPECT_EQ(HousingRecord("MAIN", {"A", "T1", "2", "", "105", ""}, "Cell"), "MAIN*A*T1*2*105");
    EXPECT_EQ(HousingRecord("MAIN", {"A", "", "2", "1", "105", ""}, "Bed"), "MAIN*A*2*1*105*");
}
