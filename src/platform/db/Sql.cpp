/*
 * Rewrites statements written in SQL Server's dialect for the backend in use, and answers
 * questions about SQL text without running it. Each entry point that reads a statement first cuts
 * it into tokens that keep blanks and comments, so untouched parts come back as written and words
 * inside literals are not mistaken for keywords. The translator walks the tokens once, building a
 * second list from which the result text is joined. The helpers for macros, tables and ORDER BY
 * read the same tokens. The last part traces an expression column back to a declared column type,
 * substituting operands into the statement and asking the caller's callbacks about the result.
 */
#include "Sql.h"
#include "Dialect.h"
#include "ExpressionSource.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace db {
namespace {

enum class Tok { Space, Comment, Literal, Ident, Quoted, Bracket, Number, Param, Macro, Punct };

// The text is kept verbatim, delimiters included, so joining all tokens of a statement gives back
// exactly what was read. Code that needs the name inside brackets or quotes goes through bare().
struct Token {
    Tok kind;
    QString text;
};

// "#" and "@" may start a name, as in SQL Server's temporary tables and variables; "$" is accepted
// from the second character on, and digits likewise.
bool identStart(QChar c) {
    return c.isLetter() || c == '_' || c == '#' || c == '@';
}
bool identChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '#' || c == '@' || c == '$';
}

// The branches are tried in order and the special forms come before the catch-all at the end: "--"
// is a comment, while a lone "-" falls through to Punct. Each branch takes at least one character,
// so the loop ends. An unclosed comment, literal, quoted or bracketed name runs to the end of the
// text instead of failing.
QList<Token> tokenize(const QString &s) {
    QList<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.append({Tok::Space, s.mid(start, i - start)});
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n')
                ++i;
            out.append({Tok::Comment, s.mid(start, i - start)});
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            int e = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = e < 0 ? n : e + 2;
            out.append({Tok::Comment, s.mid(start, i - start)});
        } else if (c == '\'') {
            ++i;
            while (i < n) {
                // A doubled quote stands for one quote inside the text, so both characters are
                // skipped and the literal goes on: 'O''Brien' is one token, not two.
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.append({Tok::Literal, s.mid(start, i - start)});
        } else if (c == '"') {
            ++i;
            while (i < n && s[i] != '"')
                ++i;
            if (i < n) ++i;
            out.append({Tok::Quoted, s.mid(start, i - start)});
        } else if (c == '[') {
            ++i;
            while (i < n && s[i] != ']')
                ++i;
            if (i < n) ++i;
            out.append({Tok::Bracket, s.mid(start, i - start)});
        } else if (c == ':' && i + 1 < n && identStart(s[i + 1]) && !(i > 0 && s[i - 1] == ':')) {
            // A PostgreSQL cast such as x::text is not taken for a parameter: the first colon is
            // followed by a colon, not by a name, and the second has a colon before it. Both
            // become Punct.
            ++i;
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Param, s.mid(start, i - start)});
        } else if (c == '&' && i + 1 < n && identStart(s[i + 1])) {
            // The name must follow the "&" directly; with a blank in between the "&" stays
            // punctuation.
            ++i;
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Macro, s.mid(start, i - start)});
        } else if (identStart(c)) {
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Ident, s.mid(start, i - start)});
        } else if (c.isDigit()) {
            // Dots belong to the number, so 1.5 is one token and cannot be mistaken for a dotted
            // name. A sign is a Punct token of its own.
            while (i < n && (s[i].isDigit() || s[i] == '.'))
                ++i;
            out.append({Tok::Number, s.mid(start, i - start)});
        } else {
            ++i;
            // One character per token, so ".." arrives as two "." tokens and "<=" as "<" and "=".
            // The code that reads names such as MNI..MNI counts on this.
            out.append({Tok::Punct, QString(c)});
        }
    }
    return out;
}

bool isName(const Token &t) {
    return t.kind == Tok::Ident || t.kind == Tok::Bracket || t.kind == Tok::Quoted;
}

QString bare(const Token &t) {
    if (t.kind == Tok::Bracket || t.kind == Tok::Quoted) return t.text.mid(1, t.text.size() - 2);
    return t.text;
}

// Matches Ident tokens alone, so [FROM], "FROM" and 'FROM' are not keywords. The comparison
// ignores case.
bool kw(const Token &t, const char *word) {
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Held in upper case; hintGroupEnd() raises a word to upper case before looking it up.
const QSet<QString> &hintWords() {
    static const QSet<QString> w{
        "READUNCOMMITTED", "NOLOCK",  "ROWLOCK",  "UPDLOCK", "HOLDLOCK", "READPAST",     "READCOMMITTED",
        "PAGLOCK",         "TABLOCK", "TABLOCKX", "XLOCK",   "NOWAIT",   "SERIALIZABLE", "REPEATABLEREAD"};
    return w;
}

// Index of the next token that is not space or comment, or -1.
int nextSolid(const QList<Token> &t, int i) {
    // The search starts after i, so the token at i itself is not looked at. The same holds
    // backwards for prevSolid().
    for (++i; i < t.size(); ++i)
        if (t[i].kind != Tok::Space && t[i].kind != Tok::Comment) return i;
    return -1;
}
int prevSolid(const QList<Token> &t, int i) {
    for (--i; i >= 0; --i)
        if (t[i].kind != Tok::Space && t[i].kind != Tok::Comment) return i;
    return -1;
}

// A table hint group "( WORD [, WORD] )" starting at the "(" at index i; answers the index of
// its ")" or -1.
int hintGroupEnd(const QList<Token> &t, int i) {
    // Each entry has to be a known hint word, otherwise the answer is -1 and the parenthesis is
    // kept as ordinary SQL. An empty "()" also gives -1, which keeps calls without arguments
    // intact, and so does a group mixing hints with other names.
    int j = nextSolid(t, i);
    bool any = false;
    while (j >= 0) {
        if (t[j].kind == Tok::Ident && hintWords().contains(t[j].text.toUpper())) {
            any = true;
            j = nextSolid(t, j);
            if (j < 0) return -1;
            if (t[j].kind == Tok::Punct && t[j].text == ",") {
                j = nextSolid(t, j);
                continue;
            }
            if (t[j].kind == Tok::Punct && t[j].text == ")") return any ? j : -1;
            return -1;
        }
        return -1;
    }
    return -1;
}

// Words after which a name is a table.
const QSet<QString> &tableWords() {
    static const QSet<QString> w{"FROM", "JOIN", "INTO", "UPDATE", "TABLE"};
    return w;
}

// Words that end a FROM list.
const QSet<QString> &clauseWords() {
    static const QSet<QString> w{"WHERE", "GROUP",  "ORDER", "HAVING", "UNION", "EXCEPT",   "INTERSECT",
                                 "LIMIT", "WINDOW", "SET",   "VALUES", "SELECT", "RETURNING"};
    return w;
}

// Words that can stand where a LIKE's left operand ends without being a column.
const QSet<QString> &operandWords() {
    static const QSet<QString> w{"END",  "NULL", "THEN",   "ELSE",    "TRUE",   "FALSE",    "NOT",
                                 "AND",  "OR",   "WHERE",  "ON",      "WHEN",   "HAVING",   "SELECT",
                                 "CASE", "IS",   "IN",     "BETWEEN", "EXISTS", "DISTINCT", "AS"};
    return w;
}

// What may come right before a LIKE's column for the column to be the whole left operand.
bool opensOperand(const Token &t) {
    if (t.kind == Tok::Punct) return t.text == "(" || t.text == ",";
    static const QSet<QString> w{"WHERE", "AND", "OR", "NOT", "ON", "WHEN", "HAVING"};
    return t.kind == Tok::Ident && w.contains(t.text.toUpper());
}

// What may come right after a LIKE's value for the value to be the whole right operand.
bool closesOperand(const Token &t) {
    if (t.kind == Tok::Punct) return t.text == ")" || t.text == "," || t.text == ";";
    static const QSet<QString> w{"AND", "OR", "THEN", "WHEN", "ELSE", "END", "ORDER", "GROUP", "HAVING", "UNION"};
    return t.kind == Tok::Ident && w.contains(t.text.toUpper());
}

// Inserts text before the trailing blanks and ";" of a token list.
void appendAtEnd(QList<Token> &out, const QString &text) {
    // The text must bring its own leading blank, since it is put directly after the last remaining
    // token: "SELECT A FROM T ;" with " LIMIT 5" becomes "SELECT A FROM T LIMIT 5 ;".
    int k = int(out.size());
    while (k > 0 &&
           (out[k - 1].kind == Tok::Space || (out[k - 1].kind == Tok::Punct && out[k - 1].text == ";")))
        --k;
    out.insert(k, {Tok::Ident, text});
}

QString join(const QList<Token> &t) {
    QString s;
    for (const auto &x : t)
        s += x.text;
    return s;
}

} // namespace

TranslatedSql translateSql(const QString &sql, Backend backend, const QString &ownDatabase) {
    return translateSql(sql, dialectOf(backend), ownDatabase);
}

// Goes through the source tokens t once and appends to out. A branch that handles several tokens
// moves i to the last one it used and continues, so the loop's ++i steps past it. Looking ahead is
// done in t. Looking back is done in t for the source as written, and in out where the rewritten
// form matters or has to be removed again.
TranslatedSql translateSql(const QString &sql, const Dialect &dialect, const QString &ownDatabase,
                           const QString &ownPrefix, const QSet<QString> *ownTables) {
    const QList<Token> t = tokenize(sql);
    TranslatedSql r;
    QList<Token> out;
    out.reserve(t.size());
    QSet<QString> dbs;
    // Pending LIMITs by parenthesis depth: TOP n moves to the end of its own (sub)statement.
    QHash<int, QString> limits;
    // Depths whose FROM list is being read: a name after a comma there is a table.
    QSet<int> fromLists;
    // Own tables get a prefix when the caller gives both the prefix and the set of table names;
    // otherwise they stay unqualified and the FROM lists are not tracked.
    const bool qualify = !ownPrefix.isEmpty() && ownTables;
    int depth = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        const Token &tok = t[i];
        // There is no continue here: FROM and the clause words are names to the tokenizer and go
        // on to the name branch below, which writes a single word back unchanged.
        if (qualify && tok.kind == Tok::Ident) {
            if (kw(tok, "FROM"))
                fromLists.insert(depth);
            else if (clauseWords().contains(tok.text.toUpper()))
                fromLists.remove(depth);
        }
        if (tok.kind == Tok::Param) {
            // A name is appended for each mark, repeats included, so that values can be bound by
            // position: "A = :X OR B = :x" gives two "?" and the names X, X.
            r.paramNames.append(tok.text.mid(1).toUpper());
            out.append({Tok::Punct, QStringLiteral("?")});
            continue;
        }
        if (tok.kind == Tok::Punct && tok.text == "(") {
            // Tested before the depth is raised, because a dropped group takes its ")" along.
            // Counting its "(" would leave the depth one too high, and later LIMITs would be
            // looked up at the wrong level.
            int e = hintGroupEnd(t, i);
            if (e >= 0) {
                // Drop a WITH before the hint group as well.
                while (!out.isEmpty() && out.last().kind == Tok::Space)
                    out.removeLast();
                if (!out.isEmpty() && kw(out.last(), "WITH")) {
                    out.removeLast();
                    while (!out.isEmpty() && out.last().kind == Tok::Space)
                        out.removeLast();
                }
                i = e;
                continue;
            }
            ++depth;
            out.append(tok);
            continue;
        }
        if (tok.kind == Tok::Punct && tok.text == ")") {
            // The parenthesis ends the subquery at this depth, so its FROM list is over and its
            // pending LIMIT goes in just before the ")": "(SELECT TOP 1 A FROM T)" becomes
            // "(SELECT A FROM T LIMIT 1)". This has to happen before the depth is lowered, as both
            // are kept under the inner depth.
            fromLists.remove(depth);
            if (limits.contains(depth)) {
                out.append({Tok::Ident, " LIMIT " + limits.take(depth)});
            }
            --depth;
            out.append(tok);
            continue;
        }
        if (kw(tok, "TOP")) {
            // TOP counts as a row limit directly after SELECT or DISTINCT; elsewhere it may be a
            // column's name and is left alone.
            int p = prevSolid(t, i);
            if (p >= 0 && (kw(t[p], "SELECT") || kw(t[p], "DISTINCT"))) {
                int j = nextSolid(t, i);
                QString count;
                int last = -1;
                // Both "TOP 10" and "TOP (10)" are understood. With anything but a plain number,
                // last stays -1 and the word is copied through as it stands.
                if (j >= 0 && t[j].kind == Tok::Number) {
                    count = t[j].text;
                    last = j;
                } else if (j >= 0 && t[j].kind == Tok::Punct && t[j].text == "(") {
                    int k = nextSolid(t, j);
                    int c = k >= 0 ? nextSolid(t, k) : -1;
                    if (k >= 0 && c >= 0 && t[c].text == ")" && t[k].kind == Tok::Number) {
                        count = t[k].text;
                        last = c;
                    }
                }
                if (last >= 0) {
                    limits.insert(depth, count);
                    i = last;
                    // swallow the blank after TOP n
                    if (i + 1 < n && t[i + 1].kind == Tok::Space) ++i;
                    continue;
                }
            }
        }
        if (dialect.likeMatchesCase() && kw(tok, "LIKE")) {
            // A plain column against one value compares lower-cased text on both sides: the same
            // match as the case-insensitive one, and the form an index on the column's lower-cased
            // text serves. Anything else stays a case-insensitive match as written.
            int o = int(out.size()) - 1;
            // The left operand is taken from out because the name branch has already merged a
            // dotted name into one Ident token there: q.LNAME is one token in out but three in t.
            // Blanks and comments are stepped over by hand, since out is still growing.
            while (o >= 0 && (out[o].kind == Tok::Space || out[o].kind == Tok::Comment))
                --o;
            int before = o - 1;
            while (before >= 0 && (out[before].kind == Tok::Space || out[before].kind == Tok::Comment))
                --before;
            const int j = nextSolid(t, i);
            int after = j >= 0 ? nextSolid(t, j) : -1;
            bool escapeKept = true;
            if (after >= 0 && kw(t[after], "ESCAPE")) {
                // An escape clause stays after the value; lower() leaves its character alone unless it
                // is a letter.
                const int e = nextSolid(t, after);
                escapeKept =
                    e >= 0 && t[e].kind == Tok::Literal &&
                    std::none_of(t[e].text.begin(), t[e].text.end(), [](QChar c) { return c.isLetter(); });
                // With a kept escape clause, the token to test as the end of the operand is the
                // one behind the escape character. The clause itself is not consumed here; the
                // main loop copies it after the rewritten value.
                after = escapeKept ? nextSolid(t, e) : -1;
            }
            // "WHERE LNAME LIKE :N" passes and becomes "WHERE lower(LNAME) LIKE lower(?)". "LNAME
            // NOT LIKE :N" finds NOT on the left, an operand word, and "LIKE :N || '%'" finds "|"
            // after the value; both take the ILIKE path, because lowering just a piece of an
            // operand would change what is compared.
            if (o >= 0 && out[o].kind == Tok::Ident && !operandWords().contains(out[o].text.toUpper()) &&
                (before < 0 || opensOperand(out[before])) && j >= 0 && escapeKept &&
                (t[j].kind == Tok::Param || t[j].kind == Tok::Literal) &&
                (after < 0 || closesOperand(t[after]))) {
                out[o].text = QStringLiteral("lower(") + out[o].text + QLatin1Char(')');
                out.append({Tok::Ident, QStringLiteral("LIKE lower(")});
                if (t[j].kind == Tok::Param) {
                    // The parameter is consumed here and the main loop will not see it, so its
                    // name has to be recorded now or the list would no longer line up with the "?"
                    // marks.
                    r.paramNames.append(t[j].text.mid(1).toUpper());
                    out.append({Tok::Punct, QStringLiteral("?")});
                } else {
                    out.append(t[j]);
                }
                out.append({Tok::Punct, QStringLiteral(")")});
                i = j;
                continue;
            }
            out.append({Tok::Ident, QStringLiteral("ILIKE")});
            continue;
        }
        // For backends without ANY over a subquery, "X = ANY (SELECT ...)" is written as "X IN
        // (SELECT ...)".
        if (!dialect.anySubquery() && kw(tok, "ANY")) {
            const int p = prevSolid(t, i), j = nextSolid(t, i);
            if (p >= 0 && t[p].kind == Tok::Punct && t[p].text == "=" && j >= 0 && t[j].text == "(") {
                // The "=" has already been copied, so out is cut back to it and the "=" goes too.
                // The blank before it remains and separates the operand from IN.
                while (!out.isEmpty() && !(out.last().kind == Tok::Punct && out.last().text == "="))
                    out.removeLast();
                if (!out.isEmpty()) out.removeLast();
                out.append({Tok::Ident, QStringLiteral("IN")});
                continue;
            }
        }
        if (kw(tok, "ISNULL")) {
            // The parenthesis tells the two-argument function from a column or word of that name.
            // COALESCE with two arguments gives the first that is not null, as ISNULL does.
            int j = nextSolid(t, i);
            if (j >= 0 && t[j].text == "(") {
                out.append({Tok::Ident, QStringLiteral("COALESCE")});
                continue;
            }
        }
        // The parts must touch their dots. In "q.*" the gathering stops at the "*", and the "."
        // and "*" are then copied as ordinary tokens. The empty part kept for ".." makes MNI..MNI
        // and MNI.dbo.MNI both three parts long, with the database third from the end.
        if (isName(tok)) {
            // Gather a dotted name: parts separated by '.', empty parts allowed (MNI..MNI).
            QStringList parts{bare(tok)};
            int j = i;
            while (j + 1 < n && t[j + 1].kind == Tok::Punct && t[j + 1].text == ".") {
                if (j + 2 < n && isName(t[j + 2])) {
                    parts.append(bare(t[j + 2]));
                    j += 2;
                } else if (j + 2 < n && t[j + 2].kind == Tok::Punct && t[j + 2].text == "." && j + 3 < n &&
                           isName(t[j + 3])) {
                    parts.append(QString());
                    parts.append(bare(t[j + 3]));
                    j += 3;
                } else {
                    break;
                }
            }
            const int after = nextSolid(t, j);
            // INSERT INTO X..T (columns): a table, not a function call.
            const int before = prevSolid(t, i);
            // A table followed by hints, as in "JACKET (NOLOCK)", also has a "(" behind it, so a
            // hint group is excluded. Keywords such as IN before a "(" count as calls too, which
            // does no harm: a single part is written back as it was.
            const bool call = after >= 0 && t[after].kind == Tok::Punct && t[after].text == "(" && hintGroupEnd(t, after) < 0 &&
                              !(before >= 0 && kw(t[before], "INTO"));
            QString text;
            bool own = false; // a table of the own database, named without a prefix now
            if (parts.size() >= 3) {
                // Counting from the end means a server name in front of the database is dropped. A
                // call loses its database and owner whatever they are, and so does a table of the
                // own database or one whose database part is empty.
                const QString dbName = parts[parts.size() - 3];
                const QString obj = parts.last();
                if (call || dbName.isEmpty() || dbName.compare(ownDatabase, Qt::CaseInsensitive) == 0) {
                    text = obj;
                    own = !call;
                } else {
                    dbs.insert(dbName.toLower());
                    // Each foreign database is listed once, without regard to case, in the order
                    // of first use, with the spelling of that first use. The caller learns from
                    // this list which databases the statement reaches.
                    if (!r.databases.contains(dbName, Qt::CaseInsensitive)) r.databases.append(dbName);
                    text = dialect.databaseQualifier(dbName) + "." + obj;
                }
            } else if (parts.size() == 2 &&
                       parts[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) {
                text = parts[1];
                own = !call;
            } else if (parts.size() == 2 && call) {
                text = parts[1].isEmpty() ? parts[0] : parts.join('.');
                if (parts[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0) text = parts[1];
            } else {
                // One name alone, or alias.column, which keeps its dot. Two parts are a column
                // here and not a database with a table, so they are not candidates for the own
                // prefix.
                text = parts.join('.');
                own = parts.size() == 1 && !call;
            }
            // The set must hold lower-case names. The position is tested as well as the name, so a
            // column that shares its name with a table is not prefixed. With the prefix p and both
            // tables known, "SELECT A FROM A, B" becomes "SELECT A FROM p.A, p.B": the comma
            // counts because FROM has opened a list at this depth, while a comma in the select
            // list does not.
            if (own && qualify && ownTables->contains(text.toLower()) && before >= 0 &&
                (tableWords().contains(t[before].text.toUpper()) ||
                 (t[before].text == QLatin1String(",") && fromLists.contains(depth))))
                text = ownPrefix + '.' + text;
            out.append({Tok::Ident, text});
            i = j;
            continue;
        }
        out.append(tok);
    }
    // The outermost statement has no ")" to trigger its LIMIT, so it is written once the tokens
    // have run out, ahead of a closing ";".
    if (limits.contains(0)) appendAtEnd(out, " LIMIT " + limits.take(0));
    r.text = join(out);
    return r;
}

// Unlike the names that translateSql() collects, each name appears once here, in upper case and in
// the order of first use. These are the parameters to offer, not the marks to bind.
QStringList parameterNames(const QString &sql) {
    QStringList names;
    for (const auto &tok : tokenize(sql)) {
        if (tok.kind != Tok::Param) continue;
        const QString nm = tok.text.mid(1).toUpper();
        if (!names.contains(nm)) names.append(nm);
    }
    return names;
}

// Working on tokens keeps an "&" inside a literal or comment as it is. Names match without regard
// to case and the first match wins. A macro without an entry disappears from the text, and
// inserted text is not searched for further macros.
QString expandMacros(const QString &sql, const QList<QPair<QString, QString>> &macros) {
    if (!sql.contains('&')) return sql;
    QString s;
    for (const auto &tok : tokenize(sql)) {
        if (tok.kind != Tok::Macro) {
            s += tok.text;
            continue;
        }
        const QString nm = tok.text.mid(1);
        for (const auto &m : macros) {
            if (m.first.compare(nm, Qt::CaseInsensitive) == 0) {
                s += m.second;
                break;
            }
        }
    }
    return s;
}

// Looks for the first FROM, UPDATE or INTO outside parentheses that is followed by a name, so a
// subquery in the select list is passed over: "SELECT (SELECT X FROM A) FROM [MNI]..JACKET" gives
// "MNI..JACKET". The parts stay joined by dots, the empty one included, for tableReference() to
// split. Without such a table the answer is an empty string.
QString updateTableReferenceOf(const QString &sql) {
    const QList<Token> t = tokenize(sql);
    int depth = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].text == "(") ++depth;
        if (t[i].text == ")") --depth;
        if (depth != 0) continue;
        int j = -1;
        if (kw(t[i], "FROM") || kw(t[i], "UPDATE") || kw(t[i], "INTO")) j = nextSolid(t, i);
        if (j < 0 || !isName(t[j])) continue;
        QString name = bare(t[j]);
        while (j + 2 < t.size() && t[j + 1].text == ".") {
            if (isName(t[j + 2])) {
                name += '.' + bare(t[j + 2]);
                j += 2;
            } else if (t[j + 2].text == "." && j + 3 < t.size() && isName(t[j + 3])) {
                name += ".." + bare(t[j + 3]);
                j += 3;
            } else {
                break;
            }
        }
        return name;
    }
    return {};
}

QString updateTableOf(const QString &sql) {
    return tableReference(updateTableReferenceOf(sql), {}).table;
}

// Two parts are read as database and table here, "MNI.JACKET" being JACKET in MNI, whereas
// translateSql() takes two parts for a column. "dbo.JACKET", "..JACKET" and plain "JACKET" all
// stay in ownDatabase. Splitting gives at least one part even for an empty name, so last() is
// valid.
TableRef tableReference(const QString &name, const QString &ownDatabase) {
    QStringList parts = name.split('.');
    for (QString &p : parts) {
        p = p.trimmed();
        if (p.startsWith('[') && p.endsWith(']')) p = p.mid(1, p.size() - 2);
    }
    TableRef r{ownDatabase, parts.last()};
    if (parts.size() >= 3 && !parts[parts.size() - 3].isEmpty()) r.database = parts[parts.size() - 3];
    if (parts.size() == 2 && parts[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0 && !parts[0].isEmpty())
        r.database = parts[0];
    return r;
}

namespace {
// Token index of the outermost ORDER keyword that starts ORDER BY, or -1; `end` receives the
// index where the clause stops (a trailing ";" or the end).
int findOrderBy(const QList<Token> &t, int *end) {
    // ORDER BY inside parentheses, as in OVER (...) or a subquery, is skipped by depth. Later
    // matches replace earlier ones, so the last clause at the outer level is answered. The end
    // position is set even when there is no clause, and withOrderBy() relies on that.
    int depth = 0, found = -1;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i].text == "(") ++depth;
        if (t[i].text == ")") --depth;
        if (depth == 0 && kw(t[i], "ORDER")) {
            int j = nextSolid(t, i);
            if (j >= 0 && kw(t[j], "BY")) found = i;
        }
    }
    int e = int(t.size());
    while (e > 0 && (t[e - 1].kind == Tok::Space || t[e - 1].text == ";"))
        --e;
    if (end) *end = e;
    return found;
}
} // namespace

QString orderByOf(const QString &sql) {
    const QList<Token> t = tokenize(sql);
    int end = 0;
    int i = findOrderBy(t, &end);
    if (i < 0) return {};
    int j = nextSolid(t, i); // BY
    QString s;
    for (int k = j + 1; k < end; ++k)
        s += t[k].text;
    return s.trimmed();
}

// The statement is cut into the part before the clause, the clause, and a tail of blanks and ";".
// "SELECT A FROM T ORDER BY A;" with "B DESC" gives "SELECT A FROM T ORDER BY B DESC;". An empty
// orderBy removes the clause and the blanks that stood before it.
QString withOrderBy(const QString &sql, const QString &orderBy) {
    const QList<Token> t = tokenize(sql);
    int end = 0;
    int i = findOrderBy(t, &end);
    QString head, tail;
    if (i >= 0) {
        for (int k = 0; k < i; ++k)
            head += t[k].text;
    } else {
        for (int k = 0; k < end; ++k)
            head += t[k].text;
    }
    for (int k = end; k < t.size(); ++k)
        tail += t[k].text;
    if (orderBy.trimmed().isEmpty()) {
        while (head.endsWith(' ') || head.endsWith('\n') || head.endsWith('\t') || head.endsWith('\r'))
            head.chop(1);
        return head + tail;
    }
    if (i < 0) {
        while (head.endsWith(' ') || head.endsWith('\t'))
            head.chop(1);
        // Besides keeping the text readable, the line break ends a "--" comment at the end of the
        // statement, which would otherwise swallow the new clause.
        if (!head.endsWith('\n')) head += '\n';
    }
    return head + "ORDER BY " + orderBy.trimmed() + tail;
}

// ---------------------------------------------------------------------------------------------
// What an expression column takes its values from

namespace {

// The indexes belong to one particular token list. After spliced() has made a new list they must
// be worked out again, except for positions before the replaced slot.
struct Range {
    int b = 0, e = 0; // token indexes [b, e)
};

bool solid(const Token &t) {
    return t.kind != Tok::Space && t.kind != Tok::Comment;
}

bool punct(const Token &t, const char *p) {
    return t.kind == Tok::Punct && t.text == QLatin1String(p);
}

Range trimmed(const QList<Token> &t, int b, int e) {
    while (b < e && !solid(t[b]))
        ++b;
    while (e > b && !solid(t[e - 1]))
        --e;
    return {b, e};
}

// The ")" that closes the "(" at i, or -1.
int closingParen(const QList<Token> &t, int i) {
    // Expects a "(" at i. Parentheses inside literals and comments are part of those tokens and
    // are not counted.
    int depth = 0;
    for (int k = i; k < t.size(); ++k) {
        if (punct(t[k], "("))
            ++depth;
        else if (punct(t[k], ")") && --depth == 0)
            return k;
    }
    return -1;
}

// The END of the CASE at i, or -1.
int caseEnd(const QList<Token> &t, int i) {
    // Nested CASEs raise the count, so the END that brings it back to zero belongs to the one at
    // i. Anything in parentheses is ignored, and a ")" that closes a group opened before i means
    // the CASE has no END of its own.
    int depth = 0, cases = 0;
    for (int k = i; k < t.size(); ++k) {
        if (punct(t[k], "(")) {
            ++depth;
        } else if (punct(t[k], ")")) {
            if (--depth < 0) return -1;
        } else if (depth == 0 && kw(t[k], "CASE")) {
            ++cases;
        } else if (depth == 0 && kw(t[k], "END") && --cases == 0) {
            return k;
        }
    }
    return -1;
}

// Commas inside parentheses do not split, so "A, F(B, C)" gives two ranges. At least one range
// comes back: an empty input gives one empty range, which sourceOf() answers with "".
QList<Range> splitAtCommas(const QList<Token> &t, int b, int e) {
    QList<Range> out;
    int depth = 0, start = b;
    for (int k = b; k < e; ++k) {
        if (punct(t[k], "("))
            ++depth;
        else if (punct(t[k], ")"))
            --depth;
        else if (depth == 0 && punct(t[k], ",")) {
            out << trimmed(t, start, k);
            start = k + 1;
        }
    }
    out << trimmed(t, start, e);
    return out;
}

// The items of the select list of the SELECT at s.
QList<Range> selectItems(const QList<Token> &t, int s) {
    // The list stops at FROM, another clause word or ";" outside parentheses, at the ")" that
    // closes a surrounding subquery, or at the end of the text. Each item still carries its alias.
    int b = s + 1;
    const int n = nextSolid(t, s);
    if (n >= 0 && (kw(t[n], "DISTINCT") || kw(t[n], "ALL"))) b = n + 1;
    int depth = 0, k = b;
    for (; k < t.size(); ++k) {
        if (punct(t[k], "(")) {
            ++depth;
        } else if (punct(t[k], ")")) {
            if (--depth < 0) break;
        } else if (depth == 0 && (punct(t[k], ";") || kw(t[k], "FROM") ||
                                  (t[k].kind == Tok::Ident && clauseWords().contains(t[k].text.toUpper())))) {
            break;
        }
    }
    return splitAtCommas(t, b, k);
}

// Words that join operands: a name after one of them is an operand, not an alias.
bool joinsOperands(const Token &t) {
    static const QSet<QString> w{"AND",      "OR",      "NOT",    "IS",      "IN",   "LIKE",
                                 "GLOB",     "BETWEEN", "THEN",   "ELSE",    "WHEN", "CASE",
                                 "DISTINCT", "SELECT",  "ESCAPE", "COLLATE", "ON",   "AS"};
    return t.kind == Tok::Ident && w.contains(t.text.toUpper());
}

// The position of an item's alias ("expr AS name", "expr name"), or -1.
int aliasAt(const QList<Token> &t, Range item) {
    // An AS inside parentheses, as in CAST(X AS int), belongs to the call and is not an alias.
    int depth = 0;
    for (int k = item.b; k < item.e; ++k) {
        if (punct(t[k], "("))
            ++depth;
        else if (punct(t[k], ")"))
            --depth;
        else if (depth == 0 && kw(t[k], "AS")) {
            const int a = nextSolid(t, k);
            return a >= 0 && a < item.e ? a : -1;
        }
    }
    const int last = item.e - 1, before = prevSolid(t, last);
    // Without AS, a closing name is an alias if what precedes it completes an operand. END and
    // NULL are ruled out because they finish an expression themselves, as in "CASE ... END" and "X
    // IS NULL".
    if (before < item.b || !isName(t[last]) || kw(t[last], "END") || kw(t[last], "NULL")) return -1;
    const Token &p = t[before];
    // "F(X) N", "5 N" and "LNAME N" have an alias. "A + B" and "q.B" do not, as "+" and "." cannot
    // end an operand, and neither does "NOT B", where NOT still waits for one.
    const bool operandEnds =
        punct(p, ")") || p.kind == Tok::Literal || p.kind == Tok::Number || (isName(p) && !joinsOperands(p));
    return operandEnds ? last : -1;
}

Range expressionOf(const QList<Token> &t, Range item) {
    const int a = aliasAt(t, item);
    if (a < 0) return item;
    int k = prevSolid(t, a);
    if (k >= item.b && kw(t[k], "AS")) k = prevSolid(t, k);
    return trimmed(t, item.b, k + 1);
}

// Names joined by dots ("q.c", "c"): the position of the last name, or -1.
int columnNameAt(const QList<Token> &t, Range r) {
    // Names and dots have to alternate, beginning and ending with a name, with no blanks between.
    // The flag tells which of the two is due next; if a name is still due at the end, the range
    // was empty or closed with a dot.
    bool name = true;
    for (int k = r.b; k < r.e; ++k) {
        if (!solid(t[k])) return -1;
        if (name ? !isName(t[k]) : !punct(t[k], ".")) return -1;
        name = !name;
    }
    return name || r.b >= r.e ? -1 : r.e - 1;
}

// The name under which an outer query sees the item: its alias, else the last part of a plain
// column. An expression without an alias gives an empty string.
QString nameOfItem(const QList<Token> &t, Range item) {
    const int a = aliasAt(t, item);
    if (a >= 0) return bare(t[a]);
    const int c = columnNameAt(t, item);
    return c >= 0 ? bare(t[c]) : QString();
}

// Accepts "*" and "T.*". COUNT(*) ends in ")" and a product ends in its second operand, so neither
// is taken for a star.
bool isStar(const QList<Token> &t, Range item) {
    if (item.e <= item.b || !punct(t[item.e - 1], "*")) return false;
    return item.e - item.b == 1 || (punct(t[item.e - 2], ".") && columnNameAt(t, {item.b, item.e - 2}) >= 0);
}

// The SELECT whose select list holds the item at b.
int selectOfItem(const QList<Token> &t, int b) {
    // Walks backwards over balanced parentheses. Meeting an unmatched "(" first means the position
    // lies inside a call or group and not directly in a select list, hence -1.
    int depth = 0;
    for (int k = b - 1; k >= 0; --k) {
        if (punct(t[k], ")")) {
            ++depth;
        } else if (punct(t[k], "(")) {
            if (--depth < 0) return -1;
        } else if (depth == 0 && kw(t[k], "SELECT")) {
            return k;
        }
    }
    return -1;
}

// The SELECT of the derived table "(SELECT ...) alias" of the FROM list of the SELECT at s that
// holds the column `name` (of the table `qualifier` when one is given), with the item; -1 for none.
int derivedColumn(const QList<Token> &t, int s, const QString &qualifier, const QString &name, Range *item) {
    int depth = 0, k = s + 1;
    for (; k < t.size(); ++k) {
        if (punct(t[k], "(")) {
            ++depth;
        } else if (punct(t[k], ")")) {
            if (--depth < 0) return -1;
        } else if (depth == 0 && kw(t[k], "FROM")) {
            break;
        }
    }
    // Now in the FROM list. Parentheses that hold no SELECT, such as a join condition, are jumped
    // over whole, and the next clause word or the end of the enclosing query ends the search.
    for (++k; k < t.size(); ++k) {
        if (punct(t[k], ")") || punct(t[k], ";")) return -1;
        if (kw(t[k], "FROM") || (t[k].kind == Tok::Ident && clauseWords().contains(t[k].text.toUpper())))
            return -1;
        if (!punct(t[k], "(")) continue;
        const int close = closingParen(t, k), inner = nextSolid(t, k);
        if (close < 0) return -1;
        if (inner >= 0 && inner < close && kw(t[inner], "SELECT")) {
            int a = nextSolid(t, close);
            if (a >= 0 && kw(t[a], "AS")) a = nextSolid(t, a);
            const QString alias = a >= 0 && isName(t[a]) ? bare(t[a]) : QString();
            // Without a qualifier, each derived table of the list is searched and the first item
            // of that name is taken.
            if (qualifier.isEmpty() || alias.compare(qualifier, Qt::CaseInsensitive) == 0) {
                for (const Range &r : selectItems(t, inner))
                    if (nameOfItem(t, r).compare(name, Qt::CaseInsensitive) == 0) {
                        *item = r;
                        return inner;
                    }
            }
        }
        k = close;
    }
    return -1;
}

// One instance is shared by a whole trace and passed by reference, so the step budget is spent
// across all branches together, while the depth limit in sourceOf() holds for each chain. The
// callbacks are held by reference and must outlive the trace.
struct SourceTyping {
    int column;
    const std::function<QString(const QString &)> &declaredType;
    const std::function<QString(const QString &)> &functionType;
    int steps = 64; // a bound for statements we did not write
};

// Replaces the expression in slot by a part of the same statement. Tokens before slot.b keep their
// indexes, so the inserted part starts at slot.b in the new list.
QList<Token> spliced(const QList<Token> &t, Range slot, Range with) {
    QList<Token> out;
    out.reserve(t.size());
    out.append(t.mid(0, slot.b));
    out.append(t.mid(with.b, with.e - with.b));
    out.append(t.mid(slot.e));
    return out;
}

// The declared type of the values of the expression r, a whole item of a select list; nullopt
// when it says nothing (NULL, a parameter), "" when it is not one declared type.
std::optional<QString> sourceOf(const QList<Token> &t, Range r, SourceTyping &c, int depth) {
    // An empty range or an exhausted bound counts as "not one declared type", so a statement too
    // involved to follow loses its type instead of running on.
    if (r.e <= r.b || depth > 24 || --c.steps < 0) return QString();
    const Token &first = t[r.b];
    // Each operand is put in the place of the whole expression and traced in that new statement:
    // for "SELECT MAX(D) FROM T" the operand D is examined in "SELECT D FROM T". Operands that say
    // nothing are passed over, and the rest must agree: COALESCE(D, NULL) has the type of D, while
    // two differing types give "". If none says anything, neither does the result.
    const auto operands = [&](const QList<Range> &those) -> std::optional<QString> {
        std::optional<QString> type;
        for (const Range &o : those) {
            const std::optional<QString> one =
                sourceOf(spliced(t, r, o), {r.b, r.b + o.e - o.b}, c, depth + 1);
            if (!one) continue;
            if (one->isEmpty() || (type && type->compare(*one, Qt::CaseInsensitive) != 0)) return QString();
            type = one;
        }
        return type;
    };
    if (r.e - r.b == 1 && (kw(first, "NULL") || first.kind == Tok::Param || punct(first, "?")))
        return std::nullopt;
    if (punct(first, "(") && closingParen(t, r.b) == r.e - 1) {
        const Range inner = trimmed(t, r.b + 1, r.e - 1);
        if (inner.e > inner.b && kw(t[inner.b], "SELECT")) {
            const QList<Range> items = selectItems(t, inner.b);
            // A scalar subquery yields a single column, so its first item decides. It is traced
            // where it stands, inside the unchanged statement.
            return items.isEmpty() ? QString() : sourceOf(t, expressionOf(t, items[0]), c, depth + 1);
        }
        return operands({inner});
    }
    if (kw(first, "CASE") && caseEnd(t, r.b) == r.e - 1) {
        // Collects what stands after each THEN and after ELSE. For "CASE WHEN A = 1 THEN B ELSE C
        // END" these are B and C; the condition is left out because it does not supply a value.
        QList<Range> results;
        int parens = 0, cases = 0, start = -1;
        for (int k = r.b + 1; k < r.e; ++k) {
            if (punct(t[k], "(")) ++parens;
            if (punct(t[k], ")")) --parens;
            if (parens != 0) continue;
            if (kw(t[k], "CASE")) ++cases;
            // The count is lowered after the comparison: an END met at zero closes the CASE being
            // read, while the END of a nested one just takes the count back down.
            const bool end = kw(t[k], "END") && cases-- == 0;
            if (cases > 0) continue;
            if (end || kw(t[k], "WHEN") || kw(t[k], "ELSE")) {
                if (start >= 0) results << trimmed(t, start, k);
                // WHEN and END leave no range open, so the tokens of the next condition are not
                // collected; after ELSE the value starts at once.
                start = kw(t[k], "ELSE") ? k + 1 : -1;
            } else if (kw(t[k], "THEN")) {
                start = k + 1;
            }
        }
        return operands(results);
    }
    const int name = columnNameAt(t, r);
    if (name >= 0) {
        // At depth 0 the statement is still the caller's own text, so asking about it again is
        // skipped. Further down, operands have been substituted, and the callback is handed the
        // whole altered statement as text.
        if (depth > 0) {
            const QString d = c.declaredType(join(t));
            if (!d.isEmpty()) return d;
        }
        // No declared type came back, so the column may be computed in a derived table. In "SELECT
        // q.D FROM (SELECT MAX(BOOKDATE) AS D FROM BOOKING) q" the item found is MAX(BOOKDATE) AS
        // D. Tracing it without its alias makes the inner list "BOOKDATE AS D", so q.D still
        // resolves when the callback is asked.
        const int s = selectOfItem(t, r.b);
        const int dot = prevSolid(t, name);
        const QString qualifier = dot > r.b ? bare(t[prevSolid(t, dot)]) : QString();
        Range item;
        if (s < 0 || derivedColumn(t, s, qualifier, bare(t[name]), &item) < 0) return QString();
        return sourceOf(t, expressionOf(t, item), c, depth + 1);
    }
    // A function call: names joined by dots, then its arguments in parentheses.
    int open = r.b;
    // The first "(" must close at the very last token and be preceded by a plain name. "F(A) + 1"
    // or "(A) + (B)" fails this and has no single source.
    while (open < r.e && !punct(t[open], "("))
        ++open;
    if (open >= r.e || closingParen(t, open) != r.e - 1 || columnNameAt(t, trimmed(t, r.b, open)) < 0)
        return QString();
    const QString function = bare(t[prevSolid(t, open)]).toUpper();
    QList<Range> args = splitAtCommas(t, open + 1, r.e - 1);
    if (function == QLatin1String("MIN") || function == QLatin1String("MAX")) {
        // DISTINCT picks among the values without changing their type, so it is cut off before the
        // argument is traced.
        if (args.size() == 1 && kw(t[args[0].b], "DISTINCT")) args[0] = trimmed(t, args[0].b + 1, args[0].e);
        return operands(args);
    }
    if (function == QLatin1String("COALESCE") || function == QLatin1String("IFNULL")) return operands(args);
    // The value is either the first argument or NULL, so the second has no say in the type.
    if (function == QLatin1String("NULLIF")) return operands(args.mid(0, 1));
    return c.functionType(function);
}

} // namespace

// column counts from zero, and columnCount is the number of columns the statement really returns,
// which can exceed the written items when there is a star. Only a SELECT outside parentheses is
// used, so the bodies of a WITH clause are passed over. The answer is "" both for an expression
// with no single type and for one that says nothing.
QString expressionSourceType(const QString &sql, int column, int columnCount,
                             const std::function<QString(const QString &)> &declaredType,
                             const std::function<QString(const QString &)> &functionType) {
    const QList<Token> t = tokenize(sql);
    int s = -1, depth = 0;
    for (int k = 0; k < t.size() && s < 0; ++k) {
        if (punct(t[k], "("))
            ++depth;
        else if (punct(t[k], ")"))
            --depth;
        else if (depth == 0 && kw(t[k], "SELECT"))
            s = k;
    }
    if (s < 0 || column < 0 || column >= columnCount) return {};
    const QList<Range> items = selectItems(t, s);
    // A star stands for the columns its table has: the items after it count from the end.
    int star = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (!isStar(t, items[i])) continue;
        // With two stars it cannot be told how many columns each one covers.
        if (star >= 0) return {};
        star = i;
    }
    int at = column;
    if (star >= 0 && column >= star) {
        // In "SELECT A, T.*, MAX(D)" with 6 result columns, the star is item 1. Column 5 gives 3 -
        // (6 - 5) = 2, the MAX(D). Column 3 gives 3 - (6 - 3) = 0, which is not past the star, so
        // that column comes from the star itself and has no expression to trace.
        at = int(items.size()) - (columnCount - column);
        if (at <= star) return {};
    } else if (star < 0 && items.size() != columnCount) {
        return {};
    }
    SourceTyping typing{column, declaredType, functionType};
    return sourceOf(t, expressionOf(t, items[at]), typing, 0).value_or(QString());
}

// Gives a complete SQL literal with the quotes inside it doubled: O'Brien becomes 'O''Brien',
// which tokenize() reads back as one token.
QString quoted(const QString &value) {
    QString v = value;
    v.replace('\'', QLatin1String("''"));
    return '\'' + v + '\'';
}

} // namespace db
