#pragma once
// The two built-in classification interviews as tables: sections, question lines with the columns
// of TVXASSES that answer them, and texts. The questionnaire windows and their filled and blank
// printouts are both laid out from these tables, so a question is written once.
#include <vector>

struct TAnswer {
    enum Flag {
        ReadOnly = 1, // shown, never edited (the header copied from the booking)
        Popup = 2,    // a memo edited in the pop-up editor opened by a button with the caption
        Below = 4,    // a memo edited in place, under the line
        NoPrint = 8,  // not on the filled printout
        Header = 16,  // printed on the blank form too
        Interviewer = 32,
    };
    const char *column;
    const char *caption = "";
    int flags = 0;
    const char *name = nullptr; // the button's component name (Popup)
};

struct TQuestion {
    enum class Kind { Section, Line, Note, InmateSignature };
    Kind kind;
    const char *caption;
    std::vector<TAnswer> answers = {};
    const char *printed = nullptr; // the printed forms' wording, where it differs
};

using TQuestionnaire = std::vector<TQuestion>;

const TQuestionnaire &HousingNeedsQuestions();
const TQuestionnaire &PreaQuestions();
