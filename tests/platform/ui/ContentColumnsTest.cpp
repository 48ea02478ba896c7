// Column widths from what the columns show: their set widths while they fit, else what they want
// and a like share of the rest, else the widest texts give way first, none below its least width
// (a value shown whole: what it wants); a grid that scrolls anyway keeps long texts within a cap.
#include "platform/ui/ContentColumns.h"
#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(ContentColumns, WidthsWithinTheRoom) {
    const struct {
        const char *what;
        QList<int> want, least, set;
        int room;
        QList<int> expected;
    } cases[] = {
        {"set widths fit", {134, 60, 90}, {96, 60, 70}, {150, 60, 100}, 400, {150, 60, 100}},
        {"a want below the least takes the least", {40, 60}, {70, 60}, {0, 0}, 400, {70, 60}},
        {"what each wants and a like share of the rest",
         {100, 50, 50},
         {60, 50, 50},
         {300, 50, 150},
         300,
         {166, 50, 83}},
        {"the widest gives way alone", {500, 50, 60}, {300, 50, 60}, {0, 0, 0}, 450, {340, 50, 60}},
        {"the two widest give way to a common width",
         {300, 280, 50},
         {100, 100, 50},
         {0, 0, 0},
         450,
         {200, 200, 50}},
        {"a value shown whole does not give way",
         {600, 90, 60},
         {80, 90, 60},
         {200, 70, 60},
         300,
         {150, 90, 60}},
        {"none below its least", {600, 500, 60}, {400, 100, 60}, {0, 0, 0}, 620, {400, 160, 60}},
        {"least widths alone pass the room: capped",
         {900, 100, 40},
         {200, 100, 40},
         {0, 0, 0},
         300,
         {ui::kWideColumnCap, 100, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> w = ui::fitColumnWidths(c.want, c.least, c.set, c.room);
        EXPECT_EQ(w, c.expected);
        for (int i = 0; i < w.size(); ++i)
            EXPECT_GE(w[i], c.least[i]);
        const int least = std::accumulate(c.least.begin(), c.least.end(), 0);
        if (least < c.room) {
            EXPECT_LE(std::accumulate(w.begin(), w.end(), 0), c.room);
        }
    }
}

} // namespace
