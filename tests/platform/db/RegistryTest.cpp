// Server functions registered with the data layer.
#include "QtPrint.h"
#include "TestSite.h"
#include "platform/db/Registry.h"
#include <gtest/gtest.h>

using namespace db;

// A module registers its functions when it is made, which may be after sign-in opened the site's
// session: SQLite sessions already open know them from their next statement.
TEST(SqliteFunctions, ARegistrationReachesSessionsAlreadyOpen) {
    tvxtest::TestSite site(Backend::SQLite);
    auto jail = site.open("JAIL");
    auto cfg = site.open("CFG");
    ASSERT_EQ(jail->scalar("SELECT 1").toInt(), 1);
    ScalarFunction f;
    f.name = QStringLiteral("tvxtest_Twice");
    f.argCount = 1;
    f.sqlite = [](FunctionContext &, const QVariantList &args) { return QVariant(args.value(0).toInt() * 2); };
    registerFunction(f);
    EXPECT_EQ(jail->scalar("SELECT tvxtest_Twice(21)").toInt(), 42);
    EXPECT_EQ(cfg->scalar("SELECT tvxtest_Twice(4)").toInt(), 8);
    // A second registration of the name replaces the first, also on open sessions.
    f.sqlite = [](FunctionContext &, const QVariantList &args) { return QVariant(args.value(0).toInt() * 3); };
    registerFunction(f);
    EXPECT_EQ(jail->scalar("SELECT tvxtest_Twice(21)").toInt(), 63);
}
