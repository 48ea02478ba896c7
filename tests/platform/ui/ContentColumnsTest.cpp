// Column widths from what the columns show: what they want while it fits, else the widest give
// way first, none below its least width; a grid that scrolls anyway keeps long texts within a cap.
#include "platform/ui/ContentColumns.h"
#include <gtest/gtest.h>
#include <numeric>

namespace {

TEST(ContentColumns, WidthsWithinTheRoom) {
    const struct {
        const char *what;
        QList<int> want, least;
        int room;
        QList<int> expected;
    } cases[] = {
        {"all fit as wanted", {134, 60, 90}, {96, 60, 70}, 400, {134, 60, 90}},
        {"a want below the least takes the least", {40, 60}, {70, 60}, 400, {70, 60}},
        {"the widest gives way alone", {500, 50, 60}, {300, 50, 60}, 450, {340, 50, 60}},
        {"the two widest give way to a common width", {300, 280, 50}, {100, 100, 50}, 450, {200, 200, 50}},
        {"none below its least", {600, 500, 60}, {400, 100, 60}, 620, {400, 160, 60}},
        {"least widths alone pass the room: capped",
         {900, 100, 40},
         {200, 100, 40},
         300,
         {ui::kWideColumnCap, 100, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<int> w = ui::fitColumnWidths(c.want, c.least, c.room);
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
