/*
 * Helpers for trimming, splitting and joining texts, person names, ages, case numbers and simple
 * dialogs. The case number functions build on one another: CaseNumberPrefix finds the leading
 * part, GetCaseNumberSequencePos checks the pattern and locates the sequence, and splitting and
 * normalizing rely on its answer. A case number is one to four non-digits, two digits, three
 * letters and an optional sequence.
 */
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/Formats.h"
#include "platform/ui/MessageBox.h"
#include <algorithm>

// Cuts everything up to and including the space character, so tabs, line breaks and other control
// characters go too, while a non-breaking space stays.
QString TrimText(const QString &text) {
    int b = 0, e = int(text.size());
    while (b < e && text[b].unicode() <= ' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

QString RepeatText(const QString &text, int count) {
    return count <= 0 ? QString() : text.repeated(count);
}

QString LeftText(const QString &text, int count) {
    return count <= 0 ? QString() : text.left(count);
}

// Gives at least one space, even for zero or a negative count.
QString Spaces(int n) {
    return QString(qMax(1, n), QLatin1Char(' '));
}

// Changes only a to z; accented letters stay as they are, unlike with toUpper.
QString UpperText(const QString &text) {
    QString out = text;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

// Builds "Last Suffix, First Middle". Width 0 returns it trimmed, a negative width returns
// nothing, and a positive width pads or cuts to exactly that length: Ann Lee Jr gives "Lee Jr,
// Ann" at 0 and "Lee Jr" at 6.
QString FormatPersonName(const QString &first, const QString &middle, const QString &last,
                         const QString &suffix, int width) {
    const QString f = TrimText(first), m = TrimText(middle), l = TrimText(last), s = TrimText(suffix);
    QString name = l;
    if (!s.isEmpty()) name += QLatin1Char(' ') + s;
    name += QStringLiteral(", ") + f + QLatin1Char(' ') + m;
    if (width == 0) return TrimText(name);
    if (width < 0) return QString();
    return (name + QString(width, QLatin1Char(' '))).left(width);
}

int AgeInYears(const QString &fromDate, const QString &toDate) {
    const QDateTime from = db::parseDateTimeText(fromDate.trimmed());
    if (!from.isValid()) throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(fromDate));
    const QDateTime to = db::parseDateTimeText(toDate.trimmed());
    if (!to.isValid()) throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(toDate));
    if (to < from) return 0;
    int years = to.date().year() - from.date().year();
    const QString mmddTo = to.date().toString(QStringLiteral("MMdd"));
    const QString mmddFrom = from.date().toString(QStringLiteral("MMdd"));
    // Month and day compare as four-digit texts. From 15 June 2000 to 14 June 2024 the years
    // differ by 24, but "0614" is below "0615", so the age is 23.
    if (mmddTo < mmddFrom) --years;
    return years;
}

// Every character of the delimiters separates on its own. Empty pieces between delimiters are
// kept, but a delimiter at the very end adds none: "a,,b," gives "a", "" and "b", and the answer
// is 3.
int SplitDelimited(const QString &text, const QString &delimiters, QStringList &list, bool trim,
                   SplitCase caseMode) {
    list.clear();
    auto add = [&](QString piece) {
        if (trim) piece = TrimText(piece);
        if (caseMode == SplitCase::Upper)
            piece = piece.toUpper();
        else if (caseMode == SplitCase::Lower)
            piece = piece.toLower();
        list.append(piece);
    };
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (delimiters.contains(text[i])) {
            add(text.mid(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) add(text.mid(start));
    return int(list.size());
}

QString JoinStrings(const QStringList &list, const QString &separator) {
    QString out;
    for (const QString &item : list) {
        // Tests the text built so far, not the position, so empty items at the start leave no
        // separator: "", "a", "", "b" joined by a comma give "a,,b".
        if (!out.isEmpty()) out += separator;
        out += item;
    }
    return out;
}

QString RemoveChars(const QString &text, const QString &chars) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        bool drop = false;
        // Compares in both upper and lower case, so a listed "x" removes "X" as well.
        for (const QChar r : chars)
            if (c.toUpper() == r.toUpper() || c.toLower() == r.toLower()) {
                drop = true;
                break;
            }
        if (!drop) out += c;
    }
    return out;
}

bool HasControlCharacters(const QString &text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Also tells the user: the first bad character shows an error box listing the forbidden ones, and
// the check ends there.
bool FileNameHasInvalidChars(const QString &fileName) {
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : fileName) {
        if (bad.contains(c)) {
            QString text =
                QStringLiteral("A filename cannot contain any of the following characters: \n\r\t");
            for (const QChar b : bad)
                text += b + QStringLiteral(" ");
            ui::MessageBox::error(text);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// case numbers

namespace {
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString CaseNumberPrefix(const QString &text) {
    int firstDigit = -1;
    for (int i = 0; i < text.size(); ++i)
        if (isAsciiDigit(text[i])) {
            firstDigit = i;
            break;
        }
    // 1-based position 2 to 5: one to four non-digits before it.
    if (firstDigit < 1 || firstDigit > 4) return QString();
    return text.left(firstDigit);
}

// Answers -1 for a text that is no case number, 0 for one without a sequence, otherwise the
// sequence's position counted from 1. "AB12CDE345" has a prefix of 2, so 2 + 6 = 8, where "345"
// starts.
int GetCaseNumberSequencePos(const QString &text) {
    const QString p = CaseNumberPrefix(text);
    const QString rest = text.mid(p.size());
    if (p.isEmpty() || rest.size() < 5) return -1;
    if (!isAsciiDigit(rest[0]) || !isAsciiDigit(rest[1])) return -1;
    for (int i = 2; i < 5; ++i)
        if (!rest[i].isLetter()) return -1;
    if (text.size() <= p.size() + 5) return 0;
    return int(p.size()) + 6;
}

bool IsCaseNumber(const QString &text) {
    return GetCaseNumberSequencePos(text) >= 0;
}

QString GetCaseNumberSequence(const QString &text) {
    const int pos = GetCaseNumberSequencePos(text);
    return pos < 1 ? QString() : text.mid(pos - 1);
}

// The output texts are written only when the answer is true.
bool SplitCaseNumber(const QString &text, QString &prefix, QString &digits, QString &letters,
                     QString &sequence) {
    if (!IsCaseNumber(text)) return false;
    prefix = CaseNumberPrefix(text);
    digits = text.mid(prefix.size(), 2);
    letters = text.mid(prefix.size() + 2, 3);
    sequence = GetCaseNumberSequence(text);
    return true;
}

// Puts the zeros between leading capitals and the rest: "A12" at width 6 lacks 3 characters and
// becomes "A00012". An empty sequence becomes all zeros, and one already at or over the width is
// unchanged.
void PadCaseSequence(QString &sequence, int width) {
    QString letters;
    QString rest = sequence;
    int missing = width;
    if (!sequence.isEmpty()) {
        int l = 0;
        while (l < sequence.size() && sequence[l] >= QLatin1Char('A') && sequence[l] <= QLatin1Char('Z'))
            ++l;
        missing = width - int(sequence.size());
        if (l > 0) {
            letters = sequence.left(l);
            rest = sequence.mid(l);
        }
    }
    sequence = letters + QString(qMax(0, missing), QLatin1Char('0')) + rest;
}

QString NormalizeCaseNumber(const QString &text) {
    QString prefix, digits, letters, sequence;
    if (!SplitCaseNumber(text, prefix, digits, letters, sequence)) return text;
    // Upper-cased before padding because PadCaseSequence recognizes only capitals as leading
    // letters; "a12" would otherwise become "000a12".
    sequence = sequence.toUpper();
    PadCaseSequence(sequence, 6);
    // "ab12cde345" comes out as "AB12CDE000345", and "AB12CDE" as "AB12CDE000000".
    return (prefix + digits + letters + sequence).toUpper();
}

// ---------------------------------------------------------------------------------------------
// dialogs

int ButtonDialog(const QString &caption, const QString &text, const QStringList &buttons, int defaultChoice,
                 int escapeChoice) {
    return ui::MessageBox::buttonRow(caption, text, buttons, defaultChoice, escapeChoice);
}

int ButtonColumnDialog(const QString &caption, const QString &text, const QStringList &buttons) {
    return ui::MessageBox::buttonColumn(caption, text, buttons);
}

void TimedMessage(const QString &caption, const QString &text, int seconds) {
    ui::MessageBox::timedNotice(caption, text, seconds);
}
