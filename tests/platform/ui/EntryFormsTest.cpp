#include "platform/ui/EntryForms.h"
#include "QtPrint.h"
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Forms as the telephone boxes have them, an area code in parentheses kept in the dash form.
EntryForms phone() {
    QList<EntryForms::Form> forms;
    for (const QString &ext : {QString(), QStringLiteral(" x9"), QStringLiteral(" x99")}) {
        forms.append({QStringLiteral("999-9999") + ext, {}});
        forms.append({QStringLiteral("999-999-9999") + ext, {}});
        forms.append({QStringLiteral("(999) 999-9999") + ext, QStringLiteral("999-999-9999") + ext});
    }
    return {QStringLiteral("telephone number"), QStringLiteral("Enter it as 555-1234."), forms};
}

} // namespace

// Typed key by key into a box at its end, or edited within it: the separators that digits skipped
// are put in, the cursor staying after what was typed; what fits no form stays as typed.
TEST(EntryForms, TypedDigitsGetTheSeparatorsTheySkipped) {
    struct Row {
        const char *start;
        int cursor; // where typing starts in `start`; -1: at its end
        const char *typed;
        const char *shown;
        int cursorAfter;
    };
    const Row rows[] = {
        {"", -1, "5025551234", "502-555-1234", 12},
        {"", -1, "5551234", "555-1234", 8},
        {"", -1, "55512345", "555-123-45", 10},
        {"", -1, "(502)5551234", "(502) 555-1234", 14},
        {"", -1, "5551234x12", "555-1234 x12", 12},
        {"", -1, "50255512341", "502-555-1234 x1", 15},
        {"", -1, "502-555-1234", "502-555-1234", 12},
        {"", -1, "502a", "502a", 4},
        {"", -1, "502.555", "502.555", 7},
        {"5551", -1, "2", "555-12", 6}, // the dash goes in before digits typed earlier
        {"555-234", 4, "1", "555-1234", 5},
    };
    for (const Row &r : rows) {
        QLineEdit edit;
        edit.setValidator(new EntryFormsValidator(phone(), &edit));
        edit.setText(QLatin1String(r.start));
        edit.show();
        edit.setFocus();
        edit.setCursorPosition(r.cursor < 0 ? int(edit.text().size()) : r.cursor);
        QTest::keyClicks(&edit, QLatin1String(r.typed));
        EXPECT_EQ(edit.text(), QLatin1String(r.shown)) << r.start << " + " << r.typed;
        EXPECT_EQ(edit.cursorPosition(), r.cursorAfter) << r.start << " + " << r.typed;
    }
}

// A whole form is kept in its kept form, when it fits the column; anything else says why.
TEST(EntryForms, AWholeFormIsKeptOtherTextIsRefusedWithItsReason) {
    struct Row {
        const char *text;
        const char *kept;
        const char *refusal;
    };
    const Row rows[] = {
        {"", "", ""},
        {"555-1234", "555-1234", ""},
        {"(502) 555-1234", "502-555-1234", ""},
        {"555-1234 x12", "555-1234 x12", ""},
        {"502-555-1234 x1", "", "'502-555-1234 x1' is longer than the 12 characters that are kept."},
        {"502-555", "", "'502-555' is not a telephone number. Enter it as 555-1234."},
        {"555-1234 ", "", "'555-1234 ' is not a telephone number. Enter it as 555-1234."},
    };
    for (const Row &r : rows) {
        const EntryForms::Checked c = phone().check(QLatin1String(r.text), 12);
        EXPECT_EQ(c.stored, QLatin1String(r.kept)) << r.text;
        EXPECT_EQ(c.refusal, QLatin1String(r.refusal)) << r.text;
    }
    EXPECT_EQ(phone().check(QStringLiteral("502-555-1234 x1"), 0).stored, "502-555-1234 x1") << "no column";
}
