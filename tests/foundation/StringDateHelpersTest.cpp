/*
 * Checks the free functions for text, person names, ages, delimited lists, file names and case
 * numbers, largely through tables of inputs and expected results. The functions that show a box
 * run under a ScriptedResponder, which must be in place with its answers before the call. There is
 * no fixture; the one global setting changed here is the date format, which the age test saves and
 * restores.
 */
#include "foundation/data/StringDateHelpers.h"
#include "QtPrint.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Formats.h"
#include <gtest/gtest.h>

TEST(StringDateHelpers, TextRoutines) {
    // Control characters such as \x01 and \x1f are trimmed like blanks, while the blank between
    // the letters stays.
    EXPECT_EQ(TrimText(" \t\r\n a b \x01\x1f "), "a b");
    EXPECT_EQ(TrimText(""), "");
    EXPECT_EQ(RepeatText("ab", 3), "ababab");
    EXPECT_EQ(RepeatText("ab", 0), "");
    EXPECT_EQ(RepeatText("ab", -2), "");
    EXPECT_EQ(LeftText("abcdef", 3), "abc");
    EXPECT_EQ(LeftText("ab", 5), "ab");
    EXPECT_EQ(LeftText("ab", -1), "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(1), " ");
    // Spaces() gives at least one blank, even for 0 or a negative count, unlike RepeatText(),
    // which gives an empty text.
    EXPECT_EQ(Spaces(0), " ");
    EXPECT_EQ(Spaces(-4), " ");
    // Letters outside ASCII keep their case.
    EXPECT_EQ(UpperText(QString::fromUtf8("abc-xyz é")), QString::fromUtf8("ABC-XYZ é"));
    // The second argument is a set of characters, not a substring: each l and o goes, wherever it
    // stands. The next line shows that case matters.
    EXPECT_EQ(RemoveChars("Hello World", "lo"), "He Wrd");
    EXPECT_EQ(RemoveChars("ABCabc", "b"), "ACac");
    // An empty item at the start leaves no separator behind, but one in the middle does, as the
    // next line shows.
    EXPECT_EQ(JoinStrings({"", "a", "b"}, ","), "a,b");
    EXPECT_EQ(JoinStrings({"a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(JoinStrings({}, ","), "");
}

TEST(StringDateHelpers, FormatPersonName) {
    struct Case {
        QString first, middle, last, suffix;
        // 0 keeps the natural length, a positive width cuts or pads to exactly that many
        // characters, and a negative one gives an empty text. "L, F M" has 6 characters, so width
        // 3 leaves "L, " and width 8 adds two blanks.
        int width;
        QString expected;
    };
    const QList<Case> cases = {
        {"F", "M", "L", "S", 0, "L S, F M"},
        {"F", "", "L", "", 0, "L, F"},
        {"  F ", " M", " L  ", "", 0, "L, F M"},
        {"F", "M", "L", "", 3, "L, "},
        {"F", "M", "L", "", 8, "L, F M  "},
        {"F", "", "L", "", 8, "L, F    "},
        {"F", "M", "L", "", -2, ""},
        {"JOHN", "Q", "SMITH", "JR", 0, "SMITH JR, JOHN Q"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatPersonName(c.first, c.middle, c.last, c.suffix, c.width), c.expected)
            << c.first.toStdString() << "|" << c.width;
}

TEST(StringDateHelpers, AgeInYears) {
    // A copy, not a reference, so the line that changes the format does not change the saved value
    // too.
    const db::DisplayFormats keep = db::displayFormats();
    db::displayFormats().shortDateFormat = "mm/dd/yyyy";
    struct Case {
        QString from, to;
        int years;
    };
    // A year counts once the birthday is reached: 17 on the day before, 18 on the day. Someone
    // born on February 29 turns a year older on March 1 in a common year, and dates in reverse
    // order give 0, not a negative age.
    const QList<Case> cases = {
        {"03/15/2000", "03/14/2018", 17}, {"03/15/2000", "03/15/2018", 18}, {"03/15/2018", "03/15/2000", 0},
        {"02/29/2000", "02/28/2001", 0},  {"02/29/2000", "03/01/2001", 1},  {"12/31/1999", "01/01/2000", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AgeInYears(c.from, c.to), c.years) << c.from.toStdString() << " " << c.to.toStdString();
    EXPECT_THROW(AgeInYears("not a date", "03/15/2000"), ConvertError);
    EXPECT_THROW(AgeInYears("03/15/2000", "13/45/2000"), ConvertError);
    // Reached after a mismatch as well, since the EXPECT macros do not leave the test. An ASSERT
    // above would return early and leave the changed format to later tests.
    db::displayFormats() = keep;
}

TEST(StringDateHelpers, SplitDelimited) {
    struct Case {
        // Each character of delimiters splits on its own, so "|," cuts at both signs.
        QString text, delimiters;
        bool trim;
        SplitCase mode;
        QStringList expected;
    };
    // A delimiter ends an item rather than standing between two: "a,,b," gives three items with no
    // empty one at the end, "," gives one empty item, and an empty text gives none.
    const QList<Case> cases = {
        {"a,,b,", ",", false, SplitCase::Keep, {"a", "", "b"}},
        {"", ",", false, SplitCase::Keep, {}},
        {",", ",", false, SplitCase::Keep, {""}},
        {" a ; b ", ";", true, SplitCase::Keep, {"a", "b"}},
        {" a ; b ", ";", false, SplitCase::Keep, {" a ", " b "}},
        {"x|y,z", "|,", false, SplitCase::Keep, {"x", "y", "z"}},
        {"Ab,cD", ",", false, SplitCase::Upper, {"AB", "CD"}},
        {"Ab,cD", ",", false, SplitCase::Lower, {"ab", "cd"}},
        {"no delimiter", ",", false, SplitCase::Keep, {"no delimiter"}},
    };
    for (const Case &c : cases) {
        // The old entry shows that the list is emptied first and not appended to.
        QStringList list{"stale"};
        EXPECT_EQ(SplitDelimited(c.text, c.delimiters, list, c.trim, c.mode), c.expected.size())
            << c.text.toStdString();
        EXPECT_EQ(list, c.expected) << c.text.toStdString();
    }
}

TEST(StringDateHelpers, FileNameWithAForbiddenCharacterIsRefusedWithTheBox) {
    const QString text =
        QString("A filename cannot contain any of the following characters: \n\r\t") + "\\ / : * ? \" < > | ";
    for (const char *bad : {"a\\b", "a/b", "c:x", "*.rpt", "what?", "say \"hi\"", "<x", "x>", "a|b"}) {
        // A fresh responder for each name, so the box is expected anew for each forbidden
        // character.
        ui::ScriptedResponder boxes;
        boxes.expect(ui::BoxIcon::Error, text);
        EXPECT_TRUE(FileNameHasInvalidChars(QString::fromUtf8(bad))) << bad;
    }
    // No box is expected here, so a valid name has to pass silently.
    ui::ScriptedResponder none;
    EXPECT_FALSE(FileNameHasInvalidChars("Booking Sheet 2024-03-01.pdf"));
    EXPECT_TRUE(none.shown().isEmpty());
}

TEST(StringDateHelpers, CaseNumbers) {
    struct Case {
        QString text;
        QString prefix;
        // -1 means no case number, 0 a case number without a sequence, and a higher value the
        // place of the sequence counted from 1. In CF12ABC000123 the prefix, two digits and three
        // letters fill places 1 to 7, so the sequence starts at 8.
        int sequencePos;
        QString sequence;
    };
    const QList<Case> cases = {
        {"CF12ABC000123", "CF", 8, "000123"},
        {"2012CF000123", "", -1, ""}, // starts with a digit
        {"CF12ABC", "CF", 0, ""},     // no sequence
        {"ABCD12XYZ9", "ABCD", 10, "9"},
        {"ABCDE12XYZ9", "", -1, ""}, // five non-digits
        {"A12AB1", "A", -1, ""},     // only two letters
        {"CF1ABC", "CF", -1, ""},    // one digit
        {"CF12AB", "CF", -1, ""},    // too short
        {"NODIGITS", "", -1, ""},
        {QString::fromUtf8("X12ÄÖÜ9"), "X", 7, "9"}, // letters of any alphabet
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The prefix is judged on its own, as one to four non-digits before a digit, so "A12AB1"
        // has the prefix "A" although it is no case number.
        EXPECT_EQ(CaseNumberPrefix(c.text), c.prefix);
        EXPECT_EQ(GetCaseNumberSequencePos(c.text), c.sequencePos);
        EXPECT_EQ(IsCaseNumber(c.text), c.sequencePos >= 0);
        EXPECT_EQ(GetCaseNumberSequence(c.text), c.sequence);
    }

    // The outputs start with values of their own, so a refused split that changed one would show.
    QString p = "p", d = "d", l = "l", s = "s";
    EXPECT_FALSE(SplitCaseNumber("2012CF000123", p, d, l, s));
    EXPECT_EQ(QStringList({p, d, l, s}), QStringList({"p", "d", "l", "s"})) << "outputs untouched";
    EXPECT_TRUE(SplitCaseNumber("CF12ABC000123", p, d, l, s));
    EXPECT_EQ(QStringList({p, d, l, s}), QStringList({"CF", "12", "ABC", "000123"}));

    struct Pad {
        QString in;
        int width;
        QString out;
    };
    // The zeros go between leading letters and the digits, and the letters count towards the
    // width: A123 becomes A00123. A longer sequence is not cut, and letters without digits get the
    // zeros in front.
    for (const Pad &c : QList<Pad>{{"A123", 6, "A00123"},
                                   {"1234567", 6, "1234567"},
                                   {"", 6, "000000"},
                                   {"AB1", 6, "AB0001"},
                                   {"12", 6, "000012"},
                                   {"abc", 6, "000abc"}}) {
        QString seq = c.in;
        PadCaseSequence(seq, c.width);
        EXPECT_EQ(seq, c.out) << c.in.toStdString();
    }

    EXPECT_EQ(NormalizeCaseNumber("cf12abc123"), "CF12ABC000123");
    EXPECT_EQ(NormalizeCaseNumber("CF12ABC"), "CF12ABC000000");
    // Just three letters follow the two digits, so the fourth belongs to the sequence: "A123" is
    // padded to "A00123".
    EXPECT_EQ(NormalizeCaseNumber("cf12abca123"), "CF12ABCA00123");
    // A text that is no case number comes back as it was, not even put in upper case.
    EXPECT_EQ(NormalizeCaseNumber("2012cf000123"), "2012cf000123");
}

TEST(StringDateHelpers, DialogsGoThroughTheMessageFacade) {
    ui::ScriptedResponder boxes;
    // The numbers are the scripted answers, and the dialog functions hand them back as their
    // results. The notice has none, as TimedMessage() asks nothing.
    boxes.expect("Link: A-101 to: DOE, JOHN?", 3)
        .expect("Which report?", 1)
        .expect("Your password expires in 5 days.");
    EXPECT_EQ(ButtonDialog("Tarvex Cell Assigment", "Link: A-101 to: DOE, JOHN?",
                           {" Cancel Link && E&xit Cell Assigment", " Cancel Link && &Resume ",
                            " &Assign Cell to Inmate "}),
              3);
    EXPECT_EQ(ButtonColumnDialog("Reports", "Which report?", {"Roster", "Count"}), 1);
    TimedMessage("Sign In", "Your password expires in 5 days.", 5);
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(boxes.shown().size(), 3);
    EXPECT_EQ(boxes.shown()[0].box.type, ui::Box::Type::ButtonRow);
    EXPECT_EQ(boxes.shown()[0].box.caption, "Tarvex Cell Assigment");
    EXPECT_EQ(boxes.shown()[0].box.choices.size(), 3);
    EXPECT_EQ(boxes.shown()[1].box.type, ui::Box::Type::ButtonColumn);
    EXPECT_EQ(boxes.shown()[2].box.type, ui::Box::Type::Notice);
    EXPECT_EQ(boxes.shown()[2].box.seconds, 5);
}
