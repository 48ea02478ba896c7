#pragma once
// Plain text and date routines shared across the program, and the three small dialogs built at
// run time (a row of buttons, a column of buttons, a timed notice). They keep no state.
#include <QString>
#include <QStringList>
#include <stdexcept>

// A text that is not a date (AgeInYears).
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Texts
QString TrimText(const QString &text); // drops leading and trailing blanks and control characters
QString RepeatText(const QString &text, int count);
QString LeftText(const QString &text, int count);
QString Spaces(int n);                  // at least one blank
QString UpperText(const QString &text); // a-z only
// "Last Suffix, First Middle"; a non-zero width pads with blanks or cuts to exactly that width.
QString FormatPersonName(const QString &first, const QString &middle, const QString &last,
                         const QString &suffix, int width = 0);
// Whole years between two date texts read with the process's date format; 0 when ToDate is
// earlier. Throws ConvertError for a text that is not a date.
int AgeInYears(const QString &fromDate, const QString &toDate);
// Pieces of a text split at any of the delimiter characters; answers the number of pieces.
enum class SplitCase { Keep = 0, Upper = 1, Lower = 2 };
int SplitDelimited(const QString &text, const QString &delimiters, QStringList &list, bool trim,
                   SplitCase caseMode = SplitCase::Keep);
QString JoinStrings(const QStringList &list, const QString &separator);
QString RemoveChars(const QString &text, const QString &chars); // without regard to case
// Whether the text holds a control character (a line break, a tab, NUL ...): such a value would
// break the line of a configuration file, and no search can take it.
bool HasControlCharacters(const QString &text);
// True, after an error box, when the name holds one of \ / : * ? " < > |
bool FileNameHasInvalidChars(const QString &fileName);

// Court case numbers: one to four non-digits, two digits, three letters, then a sequence.
QString CaseNumberPrefix(const QString &text);
int GetCaseNumberSequencePos(const QString &text); // -1 not a case number, 0 no sequence, else 1-based
bool IsCaseNumber(const QString &text);
QString GetCaseNumberSequence(const QString &text);
bool SplitCaseNumber(const QString &text, QString &prefix, QString &digits, QString &letters,
                     QString &sequence);
void PadCaseSequence(QString &sequence, int width);
QString NormalizeCaseNumber(const QString &text);

// Dialogs (through the message facade). A button dialog's `defaultChoice` answers Enter in it,
// `escapeChoice` Escape (1-based; 0: none).
int ButtonDialog(const QString &caption, const QString &text, const QStringList &buttons,
                 int defaultChoice = 0, int escapeChoice = 0);
int ButtonColumnDialog(const QString &caption, const QString &text, const QStringList &buttons);
void TimedMessage(const QString &caption, const QString &text, int seconds);
