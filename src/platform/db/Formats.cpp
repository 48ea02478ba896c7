/*
 * Turns dates, numbers and amounts of money into text under one shared set of display settings,
 * and reads typed dates and times back. Both directions understand the same format letters:
 * formatDateTime() writes them out, while collectParts() reduces a format to an ordered list of
 * parts that readEntry() fills from the typed digits. SlotFiller lists the ways those digits can
 * be shared out, and a text counts as read when exactly one valid value results. Numbers pass
 * through formatSection(), which works on the magnitude alone, so its callers decide how a
 * negative value is shown.
 */
#include "Formats.h"
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace db {

DisplayFormats &displayFormats() {
    // Every caller gets a reference to the same mutable object, so a setting changed through it
    // applies from the next call on.
    static DisplayFormats f;
    return f;
}

namespace {

bool startsWithCI(const QString &s, int i, const char *tok) {
    // mid() past the end yields a shorter string, so a token cut off by the end of the format
    // compares unequal.
    return s.mid(i, int(qstrlen(tok))).compare(QLatin1String(tok), Qt::CaseInsensitive) == 0;
}

int runLength(const QString &s, int i, QChar c) {
    // `c` must be lower case, because the text is lowered before the comparison; "Mmm" is
    // therefore one run of three.
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == c) ++n;
    return n;
}

} // namespace

QString formatDateTime(const QString &format, const QDateTime &dt) {
    if (!dt.isValid()) return QString();
    const DisplayFormats &df = displayFormats();
    // Month and day names are English whatever the system locale, which lets monthOfName() and
    // isDayName() recognize what is written here.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // A 12-hour clock when the format carries an am/pm token anywhere.
    const bool twelve = format.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                        format.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QString out;
    // Tells minutes from months for the letter m: set by an hour, kept across a colon or space. In
    // "hh:mm dd/mm" the first mm is the minute and clears the flag, so the second is the month.
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == '"' || c == '\'') {
            // Quoted text is copied without its quotes and its letters are not read as format
            // letters. Without a closing quote it runs to the end of the format.
            int e = int(format.indexOf(c, i + 1));
            if (e < 0) e = int(format.size());
            out += format.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        // The whole token is consumed at once, or its m's would be read as months. The case of its
        // first letter decides the output: "AM/PM" gives PM, "am/pm" gives pm.
        if (startsWithCI(format, i, "am/pm")) {
            const QString s = t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += format[i].isUpper() ? s.toUpper() : s;
            i += 5;
            continue;
        }
        if (startsWithCI(format, i, "a/p")) {
            const QString s = t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += format[i].isUpper() ? s.toUpper() : s;
            i += 3;
            continue;
        }
        // This spelling writes the site's own words as they are configured, whatever the letter
        // case in the format.
        if (startsWithCI(format, i, "ampm")) {
            out += t.hour() < 12 ? df.timeAMString : df.timePMString;
            i += 4;
            continue;
        }
        if (lc == 'y') {
            const int n = runLength(format, i, 'y');
            // One or two y's give the year within its century, three or more the full year: 2005
            // is "05" for yy and "2005" for yyyy.
            out += n <= 2 ? QString::number(d.year() % 100).rightJustified(2, '0') : QString::number(d.year()).rightJustified(4, '0');
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'm') {
            const int n = runLength(format, i, 'm');
            // Three or more m's stay a month name even straight after an hour.
            if (lastWasHour && n <= 2) {
                // "hh:mm" means minutes
                out += n == 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
            } else if (n == 1) out += QString::number(d.month());
            else if (n == 2) out += QString::number(d.month()).rightJustified(2, '0');
            else if (n == 3) out += en.monthName(d.month(), QLocale::ShortFormat);
            else out += en.monthName(d.month(), QLocale::LongFormat);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'd') {
            // Five d's stand for the site's short date format and six or more for the long one,
            // both written by a nested call. Nothing limits the nesting here, so those formats
            // must not contain such a run themselves.
            const int n = runLength(format, i, 'd');
            if (n == 1) out += QString::number(d.day());
            else if (n == 2) out += QString::number(d.day()).rightJustified(2, '0');
            else if (n == 3) out += en.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += en.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) out += formatDateTime(df.shortDateFormat, dt);
            else out += formatDateTime(df.longDateFormat, dt);
            i += n;
            lastWasHour = false;
            continue;
        }
        if (lc == 'h') {
            const int n = runLength(format, i, 'h');
            int h = t.hour();
            if (twelve) {
                // Midnight and noon both leave 0 and are shown as 12, while 13 becomes 1.
                h %= 12;
                if (h == 0) h = 12;
            }
            out += n >= 2 ? QString::number(h).rightJustified(2, '0') : QString::number(h);
            i += n;
            lastWasHour = true;
            continue;
        }
        // Unlike m, this letter means minutes wherever it stands.
        if (lc == 'n') {
            const int n = runLength(format, i, 'n');
            out += n >= 2 ? QString::number(t.minute()).rightJustified(2, '0') : QString::number(t.minute());
            i += n;
            continue;
        }
        if (lc == 's') {
            const int n = runLength(format, i, 's');
            out += n >= 2 ? QString::number(t.second()).rightJustified(2, '0') : QString::number(t.second());
            i += n;
            continue;
        }
        if (lc == 'z') {
            const int n = runLength(format, i, 'z');
            // Three z's pad to a fixed width: 7 milliseconds are "007" for zzz but "7" for z.
            out += n >= 3 ? QString::number(t.msec()).rightJustified(3, '0') : QString::number(t.msec());
            i += n;
            continue;
        }
        // The pair has to be tested before the single t, or "tt" would write the short time twice.
        // Like the long d runs, the time formats are expanded by a nested call and must not
        // contain a t token.
        if (lc == 't' && i + 1 < format.size() && format[i + 1].toLower() == 't') {
            out += formatDateTime(df.longTimeFormat, dt);
            i += 2;
            continue;
        }
        if (lc == 't') {
            out += formatDateTime(df.shortTimeFormat, dt);
            i += 1;
            continue;
        }
        // Slash and colon are placeholders for the site's separators; to write them literally they
        // must be quoted.
        if (c == '/') out += df.dateSeparator;
        else if (c == ':') out += df.timeSeparator;
        else out += c;
        // After any other character, such as a hyphen, a following m is a month again.
        if (c != ':' && c != ' ') lastWasHour = false;
        ++i;
    }
    return out;
}

namespace {

// Writes the magnitude of `value` by one section of a number format. For "#,##0.00" and 1234.5 it
// finds two fixed decimals, at least one integer digit and grouping, which gives 1,234.50 with a
// comma and a point as the site's separators.
QString formatSection(const QString &fmt, double value) {
    // digits after the decimal point: count of 0/# after '.'
    const int dot = int(fmt.indexOf('.'));
    int decimals = 0, minDecimals = 0;
    if (dot >= 0) {
        for (int i = dot + 1; i < fmt.size(); ++i) {
            if (fmt[i] == '0') {
                ++decimals;
                // A 0 makes every decimal up to its place mandatory, while a # after the last 0
                // may be dropped: "0.0#" shows 2.5 as 2.5 and 2.25 as 2.25.
                minDecimals = decimals;
            } else if (fmt[i] == '#') {
                ++decimals;
            } else {
                // The first other character ends the decimals, so text after the pattern does not
                // add to the precision.
                break;
            }
        }
    }
    const QString intPart = dot >= 0 ? fmt.left(dot) : fmt;
    const bool thousands = intPart.contains(',');
    // Becomes the number of 0's in the integer pattern, the width to which the integer digits are
    // padded: "000" shows 7 as 007.
    int minInt = 0;
    bool started = false;
    for (QChar c : intPart) {
        if (c == '0') started = true;
        if (started && c == '0') ++minInt;
    }
    // std::round sends halves away from zero: 0.125 with two decimals is scaled to 12.5, rounded
    // to 13 and shown as 0.13.
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    QString num = QString::number(rounded, 'f', decimals);
    // QString::number writes a point in every locale, so the text is split there; the site's
    // separator is put in further down.
    QString ip = num.section('.', 0, 0), fp = decimals ? num.section('.', 1, 1) : QString();
    while (fp.size() > minDecimals && fp.endsWith('0')) fp.chop(1);
    // Without a 0 in the integer pattern a lone zero disappears: "#.00" shows 0.5 as .50.
    if (ip == "0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend('0');
    if (thousands && ip.size() > 3) {
        QString g;
        for (int i = 0; i < ip.size(); ++i) {
            // A separator goes before each digit that has a multiple of three digits from it to
            // the end: 1234567 gets one at index 1 (six left) and one at index 4 (three left).
            if (i > 0 && (ip.size() - i) % 3 == 0) g += displayFormats().thousandSeparator;
            g += ip[i];
        }
        ip = g;
    }
    QString digits = ip;
    // When all optional decimals were dropped the separator goes too, so "0.##" shows 2 as 2.
    if (!fp.isEmpty()) digits += displayFormats().decimalSeparator + fp;
    // literal text before and after the digit pattern
    int first = -1, last = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == '0' || c == '#' || c == ',' || c == '.') {
            if (first < 0) first = i;
            last = i;
        }
    }
    // A section without pattern characters is fixed text: the format "0;;none" shows zero as none.
    if (first < 0) return fmt;
    QString pre = fmt.left(first), post = fmt.mid(last + 1);
    pre.remove('"');
    post.remove('"');
    return pre + digits + post;
}

} // namespace

QString formatFloat(const QString &format, double value) {
    // The sections are for positive, negative and zero values; a missing or empty one falls back
    // to the first. A negative section supplies its own sign, since it is handed the magnitude:
    // "0;(0)" shows -5 as (5).
    const QStringList sections = format.split(';');
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) return formatSection(sections[1], value);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) return formatSection(sections[2], value);
    const QString s = formatSection(sections[0], value);
    // The minus is added here because the first section was written without it. A value that
    // rounds to plain 0 gets none: -0.4 in format "0" is 0.
    return value < 0 && !s.isEmpty() && s != QLatin1String("0") ? QStringLiteral("-") + s : s;
}

QString formatCurrency(double value) {
    const DisplayFormats &df = displayFormats();
    // The pattern carries one 0 for each currency decimal, so two decimals give "#,##0.00".
    QString digits = formatSection(QStringLiteral("#,##0.") + QString(df.currencyDecimals, '0'), value);
    if (df.currencyDecimals == 0) digits = formatSection(QStringLiteral("#,##0"), value);
    // An amount that rounds to zero hundredths, such as -0.004, is laid out as a positive one.
    return placeCurrency(digits, value < 0 && std::round(std::fabs(value) * 100) != 0);
}

// Expects digits that are already grouped and carry no sign. Positive and negative layouts are
// chosen by separate settings, so the negative one does not build on the positive one; codes not
// listed fall to symbol first, with a leading minus for negatives.
QString placeCurrency(const QString &digits, bool negative) {
    const DisplayFormats &df = displayFormats();
    const QString &c = df.currencyString;
    QString pos;
    switch (df.currencyFormat) {
    case 1: pos = digits + c; break;
    case 2: pos = c + ' ' + digits; break;
    case 3: pos = digits + ' ' + c; break;
    default: pos = c + digits;
    }
    if (!negative) return pos;
    switch (df.negCurrFormat) {
    case 0: return '(' + c + digits + ')';
    case 2: return c + '-' + digits;
    case 3: return c + digits + '-';
    case 4: return '(' + digits + c + ')';
    case 5: return '-' + digits + c;
    default: return '-' + c + digits;
    }
}

QString dateTimeToString(const QDateTime &dt) {
    if (!dt.isValid()) return QString();
    const DisplayFormats &df = displayFormats();
    // Midnight counts as "no time given". As this test comes first, midnight on 1899-12-30 is
    // shown as a date.
    if (dt.time() == QTime(0, 0)) return formatDateTime(df.shortDateFormat, dt);
    // readEntry() puts this date on entries that have a time alone, so they are shown again
    // without a date.
    if (dt.date() == QDate(1899, 12, 30)) return formatDateTime(df.longTimeFormat, dt);
    return formatDateTime(df.shortDateFormat + ' ' + df.longTimeFormat, dt);
}

namespace {
// Declared ahead for parseDateTimeText(), which relies on the default for `years`; C++ lets the
// default be given once, so the definition below does not repeat it.
QDateTime readEntry(const QString &text, const QString &format, QString *what,
                    TwoDigitYears years = TwoDigitYears::Near);
} // namespace

QDateTime parseDateTimeText(const QString &textIn) {
    const QString text = textIn.trimmed();
    if (text.isEmpty()) return {};
    // ISO first (what the data layer itself writes)
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                          "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        // fromString() must match the whole text, so a text with a time fails the date-only format
        // instead of losing its time.
        const QDateTime d = QDateTime::fromString(text, QLatin1String(f));
        if (d.isValid()) return d;
    }
    const DisplayFormats &df = displayFormats();
    for (const QString &f :
         {df.shortDateFormat + QLatin1Char(' ') + df.longTimeFormat, df.shortDateFormat, df.longTimeFormat}) {
        // No message is wanted here, hence the null `what`. The combined format goes first, then
        // date alone, then time alone.
        const QDateTime v = readEntry(text, f, nullptr);
        if (v.isValid()) return v;
    }
    // Unreadable text gives the same invalid value as empty text; readDateTimeEntry() is the one
    // that tells them apart.
    return {};
}

// Picks the century that puts the year between 80 years back and 19 years ahead, a window of
// exactly 100 years. In 2024, 43 is 2043 and 44 is 1944; in 2090, 05 starts as 2005 and moves up
// to 2105.
int yearOfTwoDigits(int twoDigits, const QDate &today) {
    const int now = today.year();
    int year = now - now % 100 + twoDigits;
    if (year > now + 19)
        year -= 100;
    else if (year < now - 80)
        year += 100;
    return year;
}

// Finds the latest year with these two digits whose date exists and is not after `today`. On
// 2024-05-10, 12/01/24 would lie ahead and becomes 1924-12-01.
QDate pastDateOfTwoDigits(int twoDigits, int month, int day, const QDate &today) {
    const int now = today.year();
    int year = now - now % 100 + twoDigits;
    if (year > now) year -= 100;
    // A day of a later year that has not come yet, or one its year lacks (02/29/00 in 2100),
    // is of the century before.
    for (int tries = 0; tries < 2; ++tries, year -= 100) {
        const QDate d(year, month, day);
        if (d.isValid() && d <= today) return d;
    }
    // Neither century has such a day, as for 02/30. The invalid date's year is 0, which
    // readEntry() then rejects.
    return {};
}

namespace {

// MonthName is a month that may be typed as a word or a number. DayName and AmPm take no digits.
enum class Part { Year, Month, MonthName, Day, DayName, Hour, Minute, Second, Msec, AmPm };

// The parts of a format in its order, and the separators it writes itself.
struct FormatParts {
    QList<Part> parts;
    QList<int> widths; // digits each part shows: yyyy 4, yy 2, mm 2, zzz 3
    bool twelveHour = false;
    // Characters the format writes itself, which readEntry() also accepts as separators in the
    // typed text.
    QString literals;

    bool has(Part p) const { return parts.contains(p); }
    // A weekday alone does not make a date format, just as milliseconds or an am/pm token alone do
    // not make a time format below.
    bool hasDate() const {
        return has(Part::Year) || has(Part::Month) || has(Part::MonthName) || has(Part::Day);
    }
    bool hasTime() const { return has(Part::Hour) || has(Part::Minute) || has(Part::Second); }
    void add(Part p, int width) {
        parts << p;
        widths << width;
        if (p == Part::AmPm) twelveHour = true;
    }
};

// Reads a format by the token rules of formatDateTime(), so a token added there belongs here too.
// Site formats nested in it append their parts to the same `out`, at the place of the token that
// names them.
void collectParts(const QString &format, FormatParts &out, int depth) {
    if (depth > 3) return; // a site format naming itself
    const DisplayFormats &df = displayFormats();
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == '"' || c == '\'') {
            int e = int(format.indexOf(c, i + 1));
            if (e < 0) e = int(format.size());
            out.literals += format.mid(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        const int ampm = startsWithCI(format, i, "am/pm")  ? 5
                         : startsWithCI(format, i, "ampm") ? 4
                         : startsWithCI(format, i, "a/p")  ? 3
                                                           : 0;
        if (ampm) {
            out.add(Part::AmPm, 0);
            i += ampm;
            continue;
        }
        const int n = c.isLetter() ? runLength(format, i, lc) : 1;
        if (lc == 'y') {
            out.add(Part::Year, n <= 2 ? 2 : 4);
        } else if (lc == 'm') {
            if (lastWasHour && n <= 2)
                out.add(Part::Minute, 2);
            else
                out.add(n <= 2 ? Part::Month : Part::MonthName, 2);
        } else if (lc == 'd') {
            if (n <= 2)
                out.add(Part::Day, 2);
            else if (n <= 4)
                out.add(Part::DayName, 0);
            else
                collectParts(n == 5 ? df.shortDateFormat : df.longDateFormat, out, depth + 1);
        } else if (lc == 'h') {
            out.add(Part::Hour, 2);
        } else if (lc == 'n') {
            out.add(Part::Minute, 2);
        } else if (lc == 's') {
            out.add(Part::Second, 2);
        } else if (lc == 'z') {
            out.add(Part::Msec, 3);
        } else if (lc == 't') {
            collectParts(n >= 2 ? df.longTimeFormat : df.shortTimeFormat, out, depth + 1);
        } else {
            // The separators are stored as the site writes them, which is how they will be typed.
            out.literals += c == '/' ? df.dateSeparator : c == ':' ? df.timeSeparator : c;
            if (c != ':' && c != ' ') lastWasHour = false;
            ++i;
            continue;
        }
        // Quoted text, am/pm tokens and plain characters have already continued the loop, so any
        // token but an hour ends the hour context here.
        lastWasHour = lc == 'h';
        i += n;
    }
}

// A part the digits fill, and how many digits it takes.
struct Slot {
    Part part;
    bool optional; // seconds and milliseconds may be left out
};

// Applies to a run of digits that fills one part by itself, where separators allow shorter forms:
// 3 will do for a month, but a year of three digits will not.
bool fitsAlone(Part p, int digits) {
    switch (p) {
    case Part::Year:
        return digits == 2 || digits == 4;
    case Part::Msec:
        return digits >= 1 && digits <= 3;
    default:
        return digits >= 1 && digits <= 2;
    }
}

// The widths a part may take within a run of digits that fills several parts: its full width; an
// hour that starts the run may have one digit ("930").
QList<int> widthsInRun(Part p, bool first) {
    switch (p) {
    case Part::Year:
        // Trying both widths lets "010224" as well as "01022024" fill month, day and year.
        return {4, 2};
    case Part::Msec:
        return {3};
    case Part::Hour:
        return first ? QList<int>{2, 1} : QList<int>{2};
    default:
        return {2};
    }
}

// Searches depth first: fill() gives a whole run to one place or hands it to split(), which shares
// it among consecutive places. It keeps references to both lists, so they must outlive the object.
class SlotFiller {
public:
    SlotFiller(const QStringList &runs, const QList<Slot> &places) : m_runs(runs), m_places(places) {
        m_cur.resize(places.size());
    }
    // Every way the runs of digits fill the places in order (a few at most).
    QList<QStringList> all() {
        // Results are appended and not reset, so an object is good for one call.
        fill(0, 0);
        return m_found;
    }

private:
    void fill(int run, int slot) {
        // Bounds the search: at most nine ways are kept.
        if (m_found.size() > 8) return;
        // All digits are used up, so this is a result if every place still open is optional.
        if (run == m_runs.size()) {
            for (int k = slot; k < m_places.size(); ++k)
                if (!m_places[k].optional) return;
            // m_cur may still hold digits that an abandoned branch left in the later places; they
            // are cleared in the copy.
            QStringList found = m_cur;
            for (int k = slot; k < m_places.size(); ++k)
                found[k].clear();
            m_found << found;
            return;
        }
        if (slot == m_places.size()) return;
        // An optional place is first tried empty, with the same run offered to the next place, and
        // then tried with digits below.
        if (m_places[slot].optional) {
            m_cur[slot].clear();
            fill(run, slot + 1);
        }
        const QString &digits = m_runs[run];
        if (fitsAlone(m_places[slot].part, int(digits.size()))) {
            m_cur[slot] = digits;
            fill(run + 1, slot + 1);
        }
        split(run, 0, slot, slot);
    }
    // The run `run` from `pos` on fills the places from `slot` on, each at a width it takes in a run.
    void split(int run, int pos, int slot, int firstSlot) {
        const QString &digits = m_runs[run];
        if (slot == m_places.size()) return;
        // For hour and minute, "930" first tries 93, which leaves one digit too few for the
        // minute; the hour then takes 9 and the minute 30.
        for (int w : widthsInRun(m_places[slot].part, slot == firstSlot)) {
            if (pos + w > digits.size()) continue;
            m_cur[slot] = digits.mid(pos, w);
            if (pos + w == digits.size()) {
                // A run that one place takes whole was already handled in fill(); accepting it
                // here would list it twice.
                if (slot > firstSlot) fill(run + 1, slot + 1);
            } else {
                split(run, pos + w, slot + 1, firstSlot);
            }
        }
    }

    const QStringList &m_runs;
    const QList<Slot> &m_places;
    QStringList m_cur;
    QList<QStringList> m_found;
};

// Accepts the full or the short English name but no other abbreviation; 0 means that the word is
// no month.
int monthOfName(const QString &word) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m)
        if (word.compare(en.monthName(m, QLocale::LongFormat), Qt::CaseInsensitive) == 0 ||
            word.compare(en.monthName(m, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return m;
    return 0;
}

bool isDayName(const QString &word) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    for (int d = 1; d <= 7; ++d)
        if (word.compare(en.dayName(d, QLocale::LongFormat), Qt::CaseInsensitive) == 0 ||
            word.compare(en.dayName(d, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

namespace {

// What `text` reads as in `format` (invalid: nothing, or refused); `what` names the parts.
QDateTime readEntry(const QString &textIn, const QString &format, QString *what, TwoDigitYears years) {
    const QString text = textIn.trimmed();
    if (text.isEmpty()) return {};
    const DisplayFormats &df = displayFormats();
    FormatParts fp;
    collectParts(format, fp, 0);
    const bool hasDate = fp.hasDate(), hasTime = fp.hasTime();
    if (what)
        *what = hasDate && hasTime ? QStringLiteral("date and time")
                : hasDate          ? QStringLiteral("date")
                                   : QStringLiteral("time");
    const QDateTime refused;
    // `what` is already set here, so even this refusal leaves the caller a word for its message.
    if (!hasDate && !hasTime) return refused;

    bool am = false, pm = false;
    // The site's AM and PM words as typed, stops and all ("p.m.").
    QString rest = text;
    if (hasTime)
        for (const auto &[word, flag] : {std::pair{df.timePMString, &pm}, std::pair{df.timeAMString, &am}}) {
            // Words made of letters alone are left to the word loop below. An empty word passes
            // all_of too and is skipped, which matters because indexOf() would find it at position
            // 0.
            if (am || pm || std::all_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
                continue;
            if (const int at = int(rest.indexOf(word, 0, Qt::CaseInsensitive)); at >= 0) {
                // The space keeps the text on both sides apart, so "3p.m." leaves the run 3.
                rest.replace(at, word.size(), QLatin1Char(' '));
                *flag = true;
            }
        }

    // Runs of digits and words, between separators.
    QStringList runs, words;
    const QString separators = QStringLiteral("/-.:,") + df.dateSeparator + df.timeSeparator + fp.literals;
    for (int i = 0; i < rest.size();) {
        const QChar c = rest[i];
        int j = i + 1;
        // Runs consist of ASCII digits; a digit of another script ends in the refusal below.
        if (c.isDigit() && c.unicode() < 128) {
            while (j < rest.size() && rest[j].isDigit() && rest[j].unicode() < 128)
                ++j;
            runs << rest.mid(i, j - i);
        } else if (c.isLetter()) {
            while (j < rest.size() && rest[j].isLetter())
                ++j;
            words << rest.mid(i, j - i);
        } else if (c.category() != QChar::Separator_Space &&
                   (c.isLetterOrNumber() || !separators.contains(c))) {
            return refused; // a line break or another character no date is written with
        }
        i = j;
    }

    int namedMonth = 0;
    for (const QString &w : words) {
        const auto is = [&w](const QString &s) {
            return !s.isEmpty() && w.compare(s, Qt::CaseInsensitive) == 0;
        };
        // One am/pm word is accepted, also for a 24-hour format, where "3:15 pm" reads as 15:15. A
        // second one matches no branch and is refused.
        if (hasTime && !am && !pm &&
            (is(df.timeAMString) || is(QStringLiteral("AM")) || is(QStringLiteral("A"))))
            am = true;
        else if (hasTime && !am && !pm &&
                 (is(df.timePMString) || is(QStringLiteral("PM")) || is(QStringLiteral("P"))))
            pm = true;
        else if (fp.has(Part::MonthName) && !namedMonth && monthOfName(w))
            namedMonth = monthOfName(w);
        else if (!(fp.has(Part::DayName) && isDayName(w)))
            return refused;
    }

    QList<Slot> places;
    // A month typed as a word needs no digits, so no place is made for it; otherwise the first
    // month in the format gets the one month place.
    bool monthPlaced = namedMonth != 0;
    for (Part p : fp.parts) {
        if (p == Part::DayName || p == Part::AmPm) continue;
        if (p == Part::Month || p == Part::MonthName) {
            if (monthPlaced) continue;
            monthPlaced = true;
            p = Part::Month;
        }
        places.append({p, p == Part::Second || p == Part::Msec});
    }

    QList<QDateTime> read;
    const QDate today = QDate::currentDate();
    for (const QStringList &filled : SlotFiller(runs, places).all()) {
        int year = 0, month = namedMonth, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
        // -1 means that no two-digit year was typed, since 00 is a valid one.
        int twoDigitYear = -1;
        for (int k = 0; k < places.size(); ++k) {
            // An optional place left empty converts to 0.
            const int v = filled[k].toInt();
            switch (places[k].part) {
            case Part::Year:
                if (filled[k].size() == 2)
                    twoDigitYear = v;
                else
                    year = v;
                break;
            case Part::Month:
                month = v;
                break;
            case Part::Day:
                day = v;
                break;
            case Part::Hour:
                hour = v;
                break;
            case Part::Minute:
                minute = v;
                break;
            case Part::Second:
                second = v;
                break;
            case Part::Msec:
                // Digits are read as a fraction of a second: 5 is 500 milliseconds and 25 is 250.
                msec = filled[k].isEmpty() ? 0 : QString(filled[k]).leftJustified(3, '0').toInt();
                break;
            default:
                break;
            }
        }
        // With am or pm the hour must be 1 to 12: 12 am becomes 0, 12 pm stays 12 and 3 pm becomes
        // 15. A 12-hour format without the word still takes 0 and 13 to 23, which leave no doubt.
        if (am || pm) {
            if (hour < 1 || hour > 12) continue;
            hour = hour % 12 + (pm ? 12 : 0);
        } else if (fp.twelveHour && hour >= 1 && hour <= 12) {
            continue; // morning or afternoon: not said
        }
        // Done after all places are read, because choosing a past century needs the month and the
        // day.
        if (twoDigitYear >= 0)
            year = years == TwoDigitYears::Past ? pastDateOfTwoDigits(twoDigitYear, month, day, today).year()
                                                : yearOfTwoDigits(twoDigitYear, today);
        const QDate date = hasDate ? QDate(year, month, day) : QDate(1899, 12, 30);
        const QTime time = hasTime ? QTime(hour, minute, second, msec) : QTime(0, 0);
        // Impossible readings are dropped before they are counted, so a bad split of the digits
        // does not make a good one ambiguous.
        if (!date.isValid() || !time.isValid() || (hasDate && year < 1753)) continue;
        const QDateTime v(date, time);
        // Different splits that give the same moment count as one reading.
        if (!read.contains(v)) read << v;
    }
    // Two different readings are refused instead of one being guessed.
    return read.size() == 1 ? read.first() : refused;
}

} // namespace

DateTimeEntry readDateTimeEntry(const QString &text, const QString &format, TwoDigitYears years) {
    // Blank text is neither a value nor an error: both the date and the message stay empty.
    if (text.trimmed().isEmpty()) return {};
    QString what;
    // The text is not blank at this point, so readEntry() sets `what` before it can refuse.
    const QDateTime v = readEntry(text, format, &what, years);
    if (v.isValid()) return {v, {}};
    // The example is today at 14:30 in the expected format, an hour that shows whether a 12-hour
    // or 24-hour clock is meant. The three values go into one arg() call, so a "%2" in the typed
    // text is not replaced.
    return {{},
            QStringLiteral("'%1' is not a valid %2. Enter a %2 such as %3.")
                .arg(text.trimmed(), what,
                     formatDateTime(format, QDateTime(QDate::currentDate(), QTime(14, 30))))};
}

} // namespace db
