#include "Sql.h"
#include "Dialect.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace db {
namespace {

enum class Tok { Space, Comment, Literal, Ident, Quoted, Bracket, Number, Param, Macro, Punct };

struct Token {
    Tok kind;
    QString text;
};

bool identStart(QChar c) {
    return c.isLetter() || c == '_' || c == '#' || c == '@';
}
bool identChar(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '#' || c == '@' || c == '$';
}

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
            ++i;
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Param, s.mid(start, i - start)});
        } else if (c == '&' && i + 1 < n && identStart(s[i + 1])) {
            ++i;
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Macro, s.mid(start, i - start)});
        } else if (identStart(c)) {
            while (i < n && identChar(s[i]))
                ++i;
            out.append({Tok::Ident, s.mid(start, i - start)});
        } else if (c.isDigit()) {
            while (i < n && (s[i].isDigit() || s[i] == '.'))
                ++i;
            out.append({Tok::Number, s.mid(start, i - start)});
        } else {
            ++i;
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

bool kw(const Token &t, const char *word) {
    return t.kind == Tok::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

const QSet<QString> &hintWords() {
    static const QSet<QString> w{
        "READUNCOMMITTED", "NOLOCK",  "ROWLOCK",  "UPDLOCK", "HOLDLOCK", "READPAST",     "READCOMMITTED",
        "PAGLOCK",         "TABLOCK", "TABLOCKX", "XLOCK",   "NOWAIT",   "SERIALIZABLE", "REPEATABLEREAD"};
    return w;
}

// Index of the next token that is not space or comment, or -1.
int nextSolid(const QList<Token> &t, int i) {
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
    const bool qualify = !ownPrefix.isEmpty() && ownTables;
    int depth = 0;
    const int n = int(t.size());
    for (int i = 0; i < n; ++i) {
        const Token &tok = t[i];
        if (qualify && tok.kind == Tok::Ident) {
            if (kw(tok, "FROM"))
                fromLists.insert(depth);
            else if (clauseWords().contains(tok.text.toUpper()))
                fromLists.remove(depth);
        }
        if (tok.kind == Tok::Param) {
            r.paramNames.append(tok.text.mid(1).toUpper());
            out.append({Tok::Punct, QStringLiteral("?")});
            continue;
        }
        if (tok.kind == Tok::Punct && tok.text == "(") {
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
            fromLists.remove(depth);
            if (limits.contains(depth)) {
                out.append({Tok::Ident, " LIMIT " + limits.take(depth)});
            }
            --depth;
            out.append(tok);
            continue;
        }
        if (kw(tok, "TOP")) {
            int p = prevSolid(t, i);
            if (p >= 0 && (kw(t[p], "SELECT") || kw(t[p], "DISTINCT"))) {
                int j = nextSolid(t, i);
                QString count;
                int last = -1;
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
                after = escapeKept ? nextSolid(t, e) : -1;
            }
            if (o >= 0 && out[o].kind == Tok::Ident && !operandWords().contains(out[o].text.toUpper()) &&
                (before < 0 || opensOperand(out[before])) && j >= 0 && escapeKept &&
                (t[j].kind == Tok::Param || t[j].kind == Tok::Literal) &&
                (after < 0 || closesOperand(t[after]))) {
                out[o].text = QStringLiteral("lower(") + out[o].text + QLatin1Char(')');
                out.append({Tok::Ident, QStringLiteral("LIKE lower(")});
                if (t[j].kind == Tok::Param) {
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
        if (!dialect.anySubquery() && kw(tok, "ANY")) {
            const int p = prevSolid(t, i), j = nextSolid(t, i);
            if (p >= 0 && t[p].kind == Tok::Punct && t[p].text == "=" && j >= 0 && t[j].text == "(") {
                while (!out.isEmpty() && !(out.last().kind == Tok::Punct && out.last().text == "="))
                    out.removeLast();
                if (!out.isEmpty()) out.removeLast();
                out.append({Tok::Ident, QStringLiteral("IN")});
                continue;
            }
        }
        if (kw(tok, "ISNULL")) {
            int j = nextSolid(t, i);
            if (j >= 0 && t[j].text == "(") {
                out.append({Tok::Ident, QStringLiteral("COALESCE")});
                continue;
            }
        }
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
            const bool call = after >= 0 && t[after].kind == Tok::Punct && t[after].text == "(" && hintGroupEnd(t, after) < 0 &&
                              !(before >= 0 && kw(t[before], "INTO"));
            QString text;
            bool own = false; // a table of the own database, named without a prefix now
            if (parts.size() >= 3) {
                const QString dbName = parts[parts.size() - 3];
                const QString obj = parts.last();
                if (call || dbName.isEmpty() || dbName.compare(ownDatabase, Qt::CaseInsensitive) == 0) {
                    text = obj;
                    own = !call;
                } else {
                    dbs.insert(dbName.toLower());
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
                text = parts.join('.');
                own = parts.size() == 1 && !call;
            }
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
    if (limits.contains(0)) appendAtEnd(out, " LIMIT " + limits.take(0));
    r.text = join(out);
    return r;
}

QStringList parameterNames(const QString &sql) {
    QStringList names;
    for (const auto &tok : tokenize(sql)) {
        if (tok.kind != Tok::Param) continue;
        const QString nm = tok.text.mid(1).toUpper();
        if (!names.contains(nm)) names.append(nm);
    }
    return names;
}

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
        if (!head.endsWith('\n')) head += '\n';
    }
    return head + "ORDER BY " + orderBy.trimmed() + tail;
}

QString quoted(const QString &value) {
    QString v = value;
    v.replace('\'', QLatin1String("''"));
    return '\'' + v + '\'';
}

} // namespace db
