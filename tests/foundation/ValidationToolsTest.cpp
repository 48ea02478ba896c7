// The rule engine: which rules it visits, and the walk over the failures.
#include "foundation/forms/ValidationTools.h"
#include <gtest/gtest.h>

namespace {
TValidationRule *rule(const char *caption, bool fails) {
    return new TValidationRule(QLatin1String(caption), QString(), nullptr, [fails](TValidationRule &r) {
        r.Status = vsPassed;
        if (fails) r.Status = vsFailed;
    });
}
} // namespace

TEST(ValidationList, NavigationBeforeValidateIsRefused) {
    TValidationList list;
    list.Add(rule("A", true));
    try {
        list.FirstError();
        FAIL() << "no refusal";
    } catch (const EInvalidOperation &e) {
        EXPECT_STREQ(e.what(), "Validation has not been run.");
    }
    EXPECT_THROW(list.NextError(), EInvalidOperation);
    EXPECT_EQ(list.CurrentError(), nullptr);
}

// No rules, or only rules without a method: all passed and nothing to walk.
TEST(ValidationList, RulesWithoutMethodsPass) {
    for (int withRule : {0, 1}) {
        TValidationList list;
        if (withRule) list.Add(new TValidationRule(QStringLiteral("X"), QString(), nullptr, {}));
        list.Validate();
        EXPECT_TRUE(list.AllRulesPassed());
        list.FirstError();
        list.NextError();
        EXPECT_TRUE(list.EndOfErrors());
        EXPECT_EQ(list.CurrentError(), nullptr);
    }
}

// Three failures among passes: visited in the order added, the end reached after the third step.
TEST(ValidationList, WalkVisitsTheFailuresInOrder) {
    TValidationList list;
    list.Add(rule("A", true));
    list.Add(rule("B", false));
    list.Add(rule("C", true));
    list.Add(rule("D", true));
    list.Validate();
    EXPECT_FALSE(list.AllRulesPassed());
    EXPECT_TRUE(list.BeginningOfErrors());
    QStringList seen;
    for (list.FirstError(); !list.EndOfErrors(); list.NextError()) {
        seen << list.CurrentError()->ErrorCaption();
        EXPECT_EQ(list.BeginningOfErrors(), seen.size() == 1);
    }
    EXPECT_EQ(seen, (QStringList{"A", "C", "D"}));
    EXPECT_TRUE(list.EndOfErrors());
    list.NextError(); // past the end: stays there
    EXPECT_TRUE(list.EndOfErrors());
    // A second run rebuilds the failures.
    list.Validate();
    int n = 0;
    for (list.FirstError(); !list.EndOfErrors(); list.NextError())
        ++n;
    EXPECT_EQ(n, 3);
}
