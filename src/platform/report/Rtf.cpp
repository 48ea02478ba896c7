/*
 * Turns RTF into plain text, or into a QTextDocument, in one pass over the characters. Both
 * conversions share one reader, and without a document it collects only the plain text. Opening
 * braces save the formatting state and closing braces restore it, while control words change it in
 * between. Printable characters gather in a run, which is written out before differently formatted
 * text can join it. Input that does not begin as RTF bypasses the reader.
 */
#include "Rtf.h"
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace report {

namespace {

// Formatting in force at one point of the input. It is copied whole at an opening brace, so a
// nested group inherits everything, including `skip`, and its changes end with it.
struct RtfState {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 0; // 0: the base font's size
    int colour = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool skip = false; // inside a destination we do not print
    int unicodeSkip = 1;
};

// Destinations whose text is not part of the document.
bool skippedDestination(const QString &word) {
    // "fldinst" drops a field's instruction, while the field's result, a group of its own, still
    // prints.
    static const char *const names[] = {"fonttbl", "colortbl", "stylesheet", "info",     "pict",  "object",
                                        "header",  "footer",   "headerl",    "headerr",  "footerl", "footerr",
                                        "listtable", "listoverridetable", "rsidtbl", "generator", "themedata",
                                        "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "fldinst"};
    for (const char *n : names)
        if (word == QLatin1String(n)) return true;
    return false;
}

// Serves one conversion: run() appends to members that are never reset.
class RtfReader {
public:
    RtfReader(const QString &rtf, QTextDocument *doc, const QFont &base) : m_in(rtf), m_doc(doc), m_base(base) {
        if (m_doc) {
            m_doc->setDefaultFont(base);
            m_cursor = QTextCursor(m_doc);
        }
    }

    QString run() {
        std::vector<RtfState> stack;
        RtfState st;
        bool groupStart = false;
        int pendingSkip = 0;
        for (int i = 0; i < m_in.size();) {
            const QChar c = m_in[i];
            if (c == '{') {
                stack.push_back(st);
                groupStart = true;
                ++i;
                continue;
            }
            if (c == '}') {
                flush(st);
                // A surplus closing brace finds the stack empty and leaves the state as it is.
                if (!stack.empty()) {
                    st = stack.back();
                    stack.pop_back();
                }
                groupStart = false;
                ++i;
                continue;
            }
            if (c == '\\') {
                ++i;
                if (i >= m_in.size()) break;
                const QChar n = m_in[i];
                if (n == '\\' || n == '{' || n == '}') {
                    // An escaped character counts as one fallback character, just like a plain
                    // one.
                    if (pendingSkip > 0) --pendingSkip;
                    else text(st, n);
                    ++i;
                } else if (n == '*') {
                    if (groupStart) st.skip = true; // unknown optional destination
                    ++i;
                } else if (n == '\'') {
                    const int code = m_in.mid(i + 1, 2).toInt(nullptr, 16);
                    // Steps over the apostrophe and both hex digits: \'e9 gives code 233, an e
                    // with acute accent.
                    i += 3;
                    if (pendingSkip > 0) --pendingSkip;
                    else text(st, QChar(QLatin1Char(char(code))));
                } else if (n == '~') {
                    text(st, QChar(0xA0));
                    ++i;
                } else if (n == '\n' || n == '\r') {
                    // A backslash before a line end means \par. Of a CR LF pair only the CR is
                    // consumed here; the LF is then dropped as a raw line end.
                    paragraph(st);
                    ++i;
                } else if (n.isLetter()) {
                    int j = i;
                    while (j < m_in.size() && m_in[j].isLetter()) ++j;
                    const QString word = m_in.mid(i, j - i);
                    int k = j;
                    // Reads the optional signed number. In "\fs24 Hi" the word is "fs", the number
                    // 24, and reading resumes at "H".
                    if (k < m_in.size() && (m_in[k] == '-' || m_in[k].isDigit())) {
                        ++k;
                        while (k < m_in.size() && m_in[k].isDigit()) ++k;
                    }
                    const bool hasParam = k > j;
                    const int param = hasParam ? m_in.mid(j, k - j).toInt() : 1;
                    if (k < m_in.size() && m_in[k] == ' ') ++k; // the delimiter belongs to the word
                    i = k;
                    // A destination counts only as the first word of its group. Skipping lasts
                    // until the closing brace restores the outer state.
                    if (groupStart && skippedDestination(word)) st.skip = true;
                    else control(st, word, hasParam, param, pendingSkip);
                } else {
                    ++i; // other control symbols print nothing
                }
                groupStart = false;
                continue;
            }
            groupStart = false;
            ++i;
            // Raw line ends are only layout of the RTF source; they neither print nor use up a
            // fallback character.
            if (c == '\r' || c == '\n') continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            text(st, c);
        }
        // Writes what is left when the input ends without its closing brace.
        flush(st);
        // No trailing paragraph mark of the last paragraph.
        while (m_plain.endsWith('\n')) m_plain.chop(1);
        return m_plain;
    }

private:
    // Applies one control word; unknown words fall through without effect. A switch such as \b
    // turns on without a number or with a nonzero one, and \b0 turns it off.
    void control(RtfState &st, const QString &w, bool hasParam, int p, int &pendingSkip) {
        if (w == QLatin1String("par") || w == QLatin1String("sect")) paragraph(st);
        else if (w == QLatin1String("line")) text(st, QChar(QChar::LineSeparator));
        else if (w == QLatin1String("tab")) text(st, '\t');
        else if (w == QLatin1String("b")) setFlag(st, st.bold, !hasParam || p != 0);
        else if (w == QLatin1String("i")) setFlag(st, st.italic, !hasParam || p != 0);
        else if (w == QLatin1String("ul")) setFlag(st, st.underline, !hasParam || p != 0);
        else if (w == QLatin1String("ulnone")) setFlag(st, st.underline, false);
        else if (w == QLatin1String("fs")) {
            flush(st);
            st.halfPoints = p;
        } else if (w == QLatin1String("cf")) {
            flush(st);
            st.colour = p;
        } else if (w == QLatin1String("plain")) {
            flush(st);
            st.bold = st.italic = st.underline = false;
            st.halfPoints = 0;
            st.colour = 0;
        } else if (w == QLatin1String("pard")) st.align = Qt::AlignLeft;
        else if (w == QLatin1String("qc")) st.align = Qt::AlignHCenter;
        else if (w == QLatin1String("qr")) st.align = Qt::AlignRight;
        else if (w == QLatin1String("qj")) st.align = Qt::AlignJustify;
        else if (w == QLatin1String("ql")) st.align = Qt::AlignLeft;
        else if (w == QLatin1String("uc")) st.unicodeSkip = p;
        else if (w == QLatin1String("u")) {
            // RTF writes the code as a signed 16-bit number, so -3913 stands for 61623 (U+F0B7).
            text(st, QChar(ushort(p < 0 ? p + 65536 : p)));
            pendingSkip = st.unicodeSkip;
        } else if (w == QLatin1String("emdash")) text(st, QChar(0x2014));
        else if (w == QLatin1String("endash")) text(st, QChar(0x2013));
        else if (w == QLatin1String("bullet")) text(st, QChar(0x2022));
        else if (w == QLatin1String("lquote")) text(st, QChar(0x2018));
        else if (w == QLatin1String("rquote")) text(st, QChar(0x2019));
        else if (w == QLatin1String("ldblquote")) text(st, QChar(0x201C));
        else if (w == QLatin1String("rdblquote")) text(st, QChar(0x201D));
    }
    void setFlag(RtfState &st, bool &flag, bool on) {
        // An unchanged flag does not split the run.
        if (flag == on) return;
        flush(st);
        flag = on;
    }
    void text(const RtfState &st, QChar c) {
        if (st.skip) return;
        m_run += c;
        // The run takes the state of its latest character. A change of character format must
        // therefore flush first, or the earlier characters would take on the new format too.
        m_runState = st;
    }
    void paragraph(RtfState &st) {
        if (st.skip) return;
        flush(st);
        m_plain += '\n';
        if (m_doc) {
            QTextBlockFormat bf;
            bf.setAlignment(st.align);
            // Set here as well as in flush(), so that an empty paragraph also gets its alignment.
            // The new block starts with the same format.
            m_cursor.setBlockFormat(bf);
            m_cursor.insertBlock();
        }
        m_pendingAlign = st.align;
    }
    // Writes the run with the state saved beside its text; the argument is not used.
    void flush(const RtfState &) {
        if (m_run.isEmpty()) return;
        QString run = m_run;
        m_run.clear();
        // Only the plain text gets a newline for \line. The document keeps the line separator,
        // which breaks the line without starting a new paragraph.
        m_plain += QString(run).replace(QChar(QChar::LineSeparator), '\n');
        if (!m_doc) return;
        QTextCharFormat f;
        QFont font = m_base;
        font.setBold(m_runState.bold);
        font.setItalic(m_runState.italic);
        font.setUnderline(m_runState.underline);
        // Half points to points: \fs23 gives 11.5. Zero keeps the base font's size.
        if (m_runState.halfPoints > 0) font.setPointSizeF(m_runState.halfPoints / 2.0);
        f.setFont(font);
        QTextBlockFormat bf;
        bf.setAlignment(m_runState.align);
        m_cursor.setBlockFormat(bf);
        m_cursor.insertText(run, f);
    }

    // A reference, not a copy: the string must outlive the reader.
    const QString &m_in;
    QTextDocument *m_doc;
    QFont m_base;
    QTextCursor m_cursor;
    QString m_run, m_plain;
    RtfState m_runState;
    Qt::Alignment m_pendingAlign = Qt::AlignLeft;
};

} // namespace

// Tests only the opening mark, after any leading white space; the rest may still be malformed.
bool isRtf(const QString &text) {
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

std::unique_ptr<QTextDocument> rtfToDocument(const QString &rtf, const QFont &baseFont) {
    auto doc = std::make_unique<QTextDocument>();
    // Qt's default margin would shift the text inwards from its rectangle.
    doc->setDocumentMargin(0);
    if (!isRtf(rtf)) {
        doc->setDefaultFont(baseFont);
        doc->setPlainText(rtf);
        return doc;
    }
    RtfReader(rtf, doc.get(), baseFont).run();
    return doc;
}

// Text that is not RTF comes back unchanged, while converted RTF loses all its trailing newlines.
QString rtfToPlainText(const QString &rtf) {
    if (!isRtf(rtf)) return rtf;
    return RtfReader(rtf, nullptr, QFont()).run();
}

} // namespace report
