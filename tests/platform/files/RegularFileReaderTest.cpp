#include "platform/files/RegularFileReader.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The limit holds for what is read, not for the size the file had when it was opened: a file
// that grows past it while it is read is refused.
TEST(RegularFileReader, TheLimitHoldsWhileReading) {
    const struct {
        int atOpen, grown;
        bool tooLarge;
    } cases[] = {{10, 0, false}, {11, 0, true}, {4, 6, false}, {4, 7, true}, {0, 300, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.atOpen << "+" << c.grown);
        QTemporaryDir dir;
        QFile f(dir.filePath("growing.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(c.atOpen, 'a'));
        f.flush();
        files::RegularFileReader reader(10);
        ASSERT_TRUE(reader.open(f.fileName()));
        EXPECT_EQ(reader.size(), c.atOpen);
        f.write(QByteArray(c.grown, 'b'));
        f.flush();
        char buf[4];
        qint64 n = 0, total = 0;
        while ((n = reader.read(buf, sizeof buf)) > 0)
            total += n;
        EXPECT_EQ(reader.tooLarge(), c.tooLarge);
        EXPECT_EQ(n, c.tooLarge ? -1 : 0);
        EXPECT_LE(total, 10);
        if (!c.tooLarge) {
            EXPECT_EQ(total, c.atOpen + c.grown);
        }
    }
}

} // namespace
