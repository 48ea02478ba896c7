/*
 * Draws numbers through the procedure kvxsp_GetNextNumber on each backend and checks the text, the
 * return code and the row left in CfgNextNumber. The fixture gives each test its own site and CFG
 * connection, and sets the numbering clock to read a member, so a test moves to another year by
 * assigning that member. Draws expected to succeed go through the fixture's helper, which insists
 * on code 0; refusals are read from the plain function below. The last test runs two child
 * processes of this same program, which share only the database with their parent.
 */
#include "foundation/procedures/NumberingProcedure.h"
#include "QtPrint.h"
#include "TestSite.h"
#include "support/ChildWorkstation.h"
#include <QSet>
#include <gtest/gtest.h>

using namespace db;

namespace {

// Both outcomes come back through the one output parameter: with code 0 the text is the number,
// with another code it is the reason for the refusal.
struct Draw {
    int code = -1;
    QString text;
};

// Takes the connection as an argument so that the child process, which has no fixture, can draw in
// the same way.
Draw drawNumber(Connection &cfg, const QString &type, const QString &agency) {
    Params p{{"NumberType", type}, {"Agency", agency}, {"ServerKey", "SRV"}};
    Param out;
    out.name = "NextNumber";
    // The call writes its answer back into p, so the results are read from p afterwards and not
    // from out.
    out.direction = ParamDirection::InputOutput;
    out.dataType = QMetaType::QString;
    p.add(out);
    cfg.callProcedure("kvxsp_GetNextNumber", p);
    return {p.value(db::kReturnValue).toInt(), p.value("NextNumber").toString()};
}

class NumberingProcedureTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        RegisterNumberingProcedure();
        // The lambda reads the member at each call, so a date assigned in the middle of a test
        // counts from the next draw on.
        SetNumberingClock([this] { return today; });
        site = std::make_unique<tvxtest::TestSite>(GetParam());
        cfg = site->open("CFG");
    }
    void TearDown() override {
        // The clock holds a pointer to this fixture, which is destroyed after the test; left in
        // place, it would read a dead object.
        SetNumberingClock(nullptr);
        cfg.reset();
        site.reset();
    }
    // EXPECT is used because an ASSERT cannot leave a function that returns a value; after a
    // refusal the caller's comparison fails too and shows the reason.
    QString draw(const QString &type, const QString &agency) {
        const Draw d = drawNumber(*cfg, type, agency);
        EXPECT_EQ(d.code, 0) << d.text.toStdString();
        return d.text;
    }
    // A column name cannot be bound as a parameter, so it is joined into the statement; the type
    // and agency are bound.
    QVariant column(const QString &type, const QString &agency, const QString &col) {
        return cfg->scalar("SELECT " + col + " FROM CfgNextNumber WHERE TYPE = :T AND AGENCY = :A",
                           {{"T", type}, {"A", agency}});
    }

    QDate today{2024, 12, 31};
    std::unique_ptr<tvxtest::TestSite> site;
    std::unique_ptr<Connection> cfg;
};

} // namespace

// The layout is agency, two year digits, type, then the sequence padded with zeros. ABCD, 24 and
// TVN take 9 of the 15 characters and leave 6 digits; AB leaves 8.
TEST_P(NumberingProcedureTest, EachTypeAndAgencyCountsOnItsOwn) {
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000001");
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000002");
    EXPECT_EQ(draw("TVN", "WXYZ"), "WXYZ24TVN000001");
    EXPECT_EQ(draw("ARR", "ABCD"), "ABCD24ARR000001");
    // A shorter abbreviation leaves more digits; the number is always 15 characters.
    EXPECT_EQ(draw("TVN", "AB"), "AB24TVN00000001");
    // Type and agency compare without regard to case, and blanks around them do not count.
    EXPECT_EQ(draw("tvn", " abcd "), "ABCD24TVN000003");
    EXPECT_EQ(column("TVN", "ABCD", "LASTNUMBER").toInt(), 3);
    // The four rows are TVN for ABCD, WXYZ and AB, and ARR for ABCD; the lower-case draw must not
    // have added a fifth.
    EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM CfgNextNumber").toInt(), 4);
}

TEST_P(NumberingProcedureTest, TheYearDigitsFollowTheDateAndTheSequenceStartsAgain) {
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000001");
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000002");
    today = QDate(2025, 1, 1);
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD25TVN000001");
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD25TVN000002");
    EXPECT_EQ(column("TVN", "ABCD", "NUMBERYEAR").toInt(), 2025);

    // A sequence set not to start again keeps counting under the new year digits.
    cfg->execute("UPDATE CfgNextNumber SET RESETYEARLY = 0");
    today = QDate(2026, 3, 1);
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD26TVN000003");
    // 2100 writes 00.
    cfg->execute("UPDATE CfgNextNumber SET RESETYEARLY = 1");
    today = QDate(2100, 1, 1);
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD00TVN000001");
}

TEST_P(NumberingProcedureTest, APrefixAndDigitsReplaceTheLayoutAndNeverStartAgain) {
    // The first draw creates the row that the UPDATE changes, and uses up number 1, so the next
    // one is B-00002.
    draw("BK", "ABCD");
    cfg->execute("UPDATE CfgNextNumber SET PREFIX = 'B-', DIGITS = 5");
    EXPECT_EQ(draw("BK", "ABCD"), "B-00002");
    today = QDate(2025, 6, 1);
    // Without the year in the number, starting again would repeat numbers.
    EXPECT_EQ(draw("BK", "ABCD"), "B-00003");
}

TEST_P(NumberingProcedureTest, RefusalsAnswerACodeAndTheReasonAndDrawNothing) {
    struct Case {
        QString type, agency;
        int code;
        const char *reasonPart;
    };
    const QList<Case> cases{
        {"", "ABCD", 1, "required"},
        {"TVN", "  ", 1, "required"},
        {"TVN", "ABCDEFGHIJK", 1, "at most 10"},
        {"TOOLONGTYPE", "ABCD", 1, "at most 10"},
    };
    for (const Case &c : cases) {
        const Draw d = drawNumber(*cfg, c.type, c.agency);
        EXPECT_EQ(d.code, c.code) << c.type.toStdString() << "/" << c.agency.toStdString();
        EXPECT_TRUE(d.text.contains(c.reasonPart)) << d.text.toStdString();
    }
    // A refused call must not leave a new sequence row behind either.
    EXPECT_EQ(cfg->scalar("SELECT COUNT(*) FROM CfgNextNumber").toInt(), 0);

    // A sequence outgrows its digits as long as the number fits in 15 characters ...
    draw("TVN", "ABCD");
    cfg->execute("UPDATE CfgNextNumber SET DIGITS = 3, LASTNUMBER = 999");
    // DIGITS is a least width, not a limit: 1000 is written with four digits although three are
    // set.
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN1000");
    // ... beyond that it is refused, not cut, and the sequence stays where it was.
    cfg->execute("UPDATE CfgNextNumber SET DIGITS = NULL, LASTNUMBER = 999999");
    // The next number, 1000000, has seven digits: 9 + 7 = 16 characters, one too many.
    const Draw full = drawNumber(*cfg, "TVN", "ABCD");
    EXPECT_EQ(full.code, 2);
    EXPECT_TRUE(full.text.contains("longer than 15")) << full.text.toStdString();
    EXPECT_EQ(column("TVN", "ABCD", "LASTNUMBER").toInt(), 999999);
    cfg->execute("UPDATE CfgNextNumber SET PREFIX = 'ABCDEFGHIJKLMN'");
    EXPECT_EQ(drawNumber(*cfg, "TVN", "ABCD").code, 2);
    cfg->execute("UPDATE CfgNextNumber SET PREFIX = NULL, LASTNUMBER = 999998");
    // The largest number that fits: six digits fill the 15 characters exactly.
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN999999");
}

TEST_P(NumberingProcedureTest, InsideTheCallersTransactionTheDrawRollsBackWithIt) {
    draw("TVN", "ABCD");
    cfg->startTransaction();
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000002");
    cfg->rollback();
    EXPECT_EQ(draw("TVN", "ABCD"), "ABCD24TVN000002");
}

// Run only as a child of the test below.
TEST(NumberingChild, DISABLED_DrawsNumbers) {
    // No fixture runs in the child, so it registers the procedure itself.
    RegisterNumberingProcedure();
    Connection cfg;
    cfg.setConnectionString(qEnvironmentVariable("TVX_CHILD_CS"));
    cfg.open();
    tvxtest::childWaitForGo();
    for (int i = 0; i < 40; ++i) {
        // An error is printed and the loop goes on, so the parent still sees DONE and can report
        // the message instead of waiting in vain.
        try {
            const Draw d = drawNumber(cfg, "TVN", "ABCD");
            std::cout << "NUMBER " << d.code << " " << d.text.toStdString() << std::endl;
        } catch (const std::exception &e) {
            std::cout << "ERROR " << e.what() << std::endl;
        }
    }
    std::cout << "DONE" << std::endl;
}

TEST_P(NumberingProcedureTest, TwoWorkstationsDrawingAtOnceNeverGetTheSameNumber) {
    const QMap<QString, QString> env{{"TVX_CHILD_CS", site->connectionString("CFG")}};
    tvxtest::ChildWorkstation a("NumberingChild.DISABLED_DrawsNumbers", env);
    tvxtest::ChildWorkstation b("NumberingChild.DISABLED_DrawsNumbers", env);
    // Both children must be connected and waiting before either is started, or the first could
    // finish its draws alone.
    ASSERT_TRUE(a.waitFor("READY"));
    ASSERT_TRUE(b.waitFor("READY"));
    a.say("GO");
    b.say("GO");
    ASSERT_TRUE(a.waitFor("DONE", 120));
    ASSERT_TRUE(b.waitFor("DONE", 120));
    QSet<QString> numbers;
    int drawn = 0;
    for (const QString &out : {a.output(), b.output()}) {
        EXPECT_FALSE(out.contains("ERROR")) << out.toStdString();
        for (const QString &line : out.split('\n')) {
            if (!line.startsWith("NUMBER ")) continue;
            ++drawn;
            const QStringList parts = line.split(' ');
            EXPECT_EQ(parts.value(1), "0") << line.toStdString();
            numbers.insert(parts.value(2).trimmed());
        }
    }
    // The draws of the current year; the clock of the children is the real one.
    EXPECT_EQ(drawn, 80);
    // Two children with 40 draws each make 80. A repeated number would shrink the set, and a
    // skipped one would push LASTNUMBER past 80.
    EXPECT_EQ(numbers.size(), 80);
    EXPECT_EQ(column("TVN", "ABCD", "LASTNUMBER").toInt(), 80);
}

INSTANTIATE_TEST_SUITE_P(Backends, NumberingProcedureTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);
