/*
 * Turns a line-based schema text into table definitions, brings a live database up to such a
 * definition, and keeps the registered definitions for lookup by name. Parsing goes from line to
 * tokens to a cursor that consumes them left to right; the first problem is thrown as a
 * ParseError, which parseSchema turns into an Error naming the source and line. buildSchema
 * compares a definition with the tables it finds and adds what is missing in one transaction,
 * asking the connection's Dialect for whatever differs between backends. Registration is separate
 * from building: registerSchema fills a process-wide catalogue from which the find functions
 * answer, and pointers from them last until that database is registered again.
 */
#include "Schema.h"
#include "Connection.h"
#include "Dialect.h"
#include "Session.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace db {

// Names match without regard to case, as in SQL. The pointer goes into the columns list, so it is
// good only until that list changes.
const ColumnDef *TableDef::column(const QString &name) const {
    for (const auto &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

const TableDef *DatabaseDef::table(const QString &name) const {
    for (const auto &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Parser

const QSet<QString> &knownTypes() {
    // Spelled in lower case because parseColumn lower-cases the word before it looks here. A type
    // added here also needs an answer from each dialect's columnType, or columnSql throws when the
    // table is built.
    static const QSet<QString> t{"varchar", "char",  "memo",  "int",      "smallint", "bigint",
                                 "bit",     "float", "money", "datetime", "blob",     "autoinc"};
    return t;
}

// These types take a quoted default. datetime belongs to neither this group nor the numeric one,
// and defaultLiteral admits its quoted default by a test of its own.
bool isTextType(const QString &t) {
    return t == "varchar" || t == "char" || t == "memo";
}
bool isNumericType(const QString &t) {
    return t == "int" || t == "smallint" || t == "bigint" || t == "bit" || t == "float" || t == "money";
}

// Words PostgreSQL reserves for itself (also as column names) and words of the schema language
// itself: an identifier among them would only fail later, on one backend, so it is refused here.
const QSet<QString> &reservedWords() {
    // Built once, on the first call, and held in upper case, so a caller has to upper-case the
    // word before looking it up.
    static const QSet<QString> w = [] {
        const QStringList l =
            QStringLiteral(
                "ALL ANALYSE ANALYZE AND ANY ARRAY AS ASC ASYMMETRIC AUTHORIZATION BINARY BOTH CASE CAST "
                "CHECK COLLATE COLLATION COLUMN CONCURRENTLY CONSTRAINT CREATE CROSS CURRENT_CATALOG "
                "CURRENT_DATE CURRENT_ROLE CURRENT_SCHEMA CURRENT_TIME CURRENT_TIMESTAMP CURRENT_USER "
                "DEFAULT DEFERRABLE DESC DISTINCT DO ELSE END EXCEPT FALSE FETCH FOR FOREIGN FREEZE FROM "
                "FULL GRANT GROUP HAVING ILIKE IN INITIALLY INNER INTERSECT INTO IS ISNULL JOIN LATERAL "
                "LEADING LEFT LIKE LIMIT LOCALTIME LOCALTIMESTAMP NATURAL NOT NOTNULL NULL OFFSET ON ONLY "
                "OR ORDER OUTER OVERLAPS PLACING PRIMARY REFERENCES RETURNING RIGHT SELECT SESSION_USER "
                "SIMILAR SOME SYMMETRIC TABLE TABLESAMPLE THEN TO TRAILING TRUE UNION UNIQUE USER USING "
                "VARIADIC VERBOSE WHEN WHERE WINDOW WITH INDEX")
                .split(' ', Qt::SkipEmptyParts);
        return QSet<QString>(l.begin(), l.end());
    }();
    return w;
}

// A String token holds the text without its outer quotes and with doubled quotes already reduced
// to one, so it has to pass through quoted() again before it goes into SQL.
enum class TokKind { Word, Number, String, Punct };
struct SchemaToken {
    TokKind kind;
    QString text;
};

// Used inside the parser alone: parseSchema catches it and throws an Error with the source name
// and line added, so the helpers need not know where they are in the text.
struct ParseError {
    QString message;
    // finishTable sets it, because a table's faults as a whole come to light after later lines
    // have been read.
    int line = 0; // 0: the line being read
};

// Being noreturn, it may end a function that has to return a value, as in defaultLiteral, and code
// after a failed check can rely on the check.
[[noreturn]] void fail(const QString &message) {
    throw ParseError{message};
}

// Each line is split on its own, so a string literal cannot run over a line end. For example, NAME
// varchar(50) default 'it''s' -- note gives the words NAME and varchar, then (, 50 and ), the word
// default and the string it's; the comment gives nothing.
QList<SchemaToken> tokenizeLine(const QString &line) {
    QList<SchemaToken> out;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        const QChar c = line[i];
        // This also swallows the carriage return that remains at the end of each line when a text
        // with Windows line ends is split at the line feed.
        if (c.isSpace()) {
            ++i;
        } else if (c == '-' && i + 1 < n && line[i + 1] == '-') {
            // Two dashes inside a string literal do not get here, since the string branch consumes
            // the literal whole.
            break; // comment to the end of the line
        } else if (c == '\'') {
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == '\'') {
                    // Two quotes in a row stand for one quote in the text and do not close the
                    // literal; this has to be tested before the closing case below.
                    if (i + 1 < n && line[i + 1] == '\'') {
                        s += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                s += line[i++];
            }
            if (!closed) fail(QStringLiteral("unterminated string literal"));
            out.append({TokKind::String, s});
        } else if (c.isDigit() || (c == '-' && i + 1 < n && line[i + 1].isDigit())) {
            // The first character is stepped over unchecked because it may be the minus sign. The
            // loop also lets through shapes such as 1.2.3 or 5. and leaves it to defaults, sizes
            // and the version number to test the text again.
            const int start = i++;
            while (i < n && (line[i].isDigit() || line[i] == '.'))
                ++i;
            out.append({TokKind::Number, line.mid(start, i - start)});
        } else if (c.isLetter() || c == '_') {
            // Letters outside ASCII are accepted here so that checkedIdentifier can refuse the
            // whole name in its message, not just one character of it.
            const int start = i;
            while (i < n && (line[i].isLetterOrNumber() || line[i] == '_'))
                ++i;
            out.append({TokKind::Word, line.mid(start, i - start)});
        } else if (c == '(' || c == ')' || c == ',') {
            out.append({TokKind::Punct, QString(c)});
            ++i;
        } else if (c == '|' && i + 1 < n && line[i + 1] == '|') {
            out.append({TokKind::Punct, QStringLiteral("||")});
            i += 2;
        } else {
            fail(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }
    return out;
}

// The kind is compared as well, so the quoted string 'null' is not taken for the keyword null.
bool isWord(const SchemaToken &t, const char *w) {
    return t.kind == TokKind::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

// Returns the name in the spelling given, which becomes the declared spelling that key lists and
// index columns later repeat. The parameter what names the kind of thing in the messages.
QString checkedIdentifier(const SchemaToken &t, const char *what) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (t.kind != TokKind::Word || !re.match(t.text).hasMatch())
        fail(QStringLiteral("invalid %1 name '%2'").arg(QLatin1String(what), t.text));
    // PostgreSQL cuts longer identifiers off at 63 bytes, so two long names could become the same
    // one. The pattern above allows ASCII only, so characters and bytes are the same count here.
    if (t.text.size() > 63)
        fail(QStringLiteral("%1 name '%2' is longer than 63 characters").arg(QLatin1String(what), t.text));
    if (reservedWords().contains(t.text.toUpper()))
        fail(QStringLiteral("%1 name '%2' is a reserved word").arg(QLatin1String(what), t.text));
    return t.text;
}

// Reads tokens of one line from left to right.
struct Cursor {
    // A reference, not a copy: the token list has to outlive the cursor, and the token references
    // handed out by peek and take point into it.
    const QList<SchemaToken> &toks;
    int pos = 0;
    bool atEnd() const { return pos >= toks.size(); }
    const SchemaToken &peek() const {
        // Past the end, callers see an empty punctuation token that equals no keyword and no
        // bracket, so they can test peek() without asking atEnd() first.
        static const SchemaToken none{TokKind::Punct, QString()};
        return atEnd() ? none : toks[pos];
    }
    // The argument is used for the message at the end of the line and is not compared with the
    // token; expectWord and expectPunct do that comparison.
    const SchemaToken &take(const char *expected) {
        if (atEnd()) fail(QStringLiteral("expected %1 at the end of the line").arg(QLatin1String(expected)));
        return toks[pos++];
    }
    void expectWord(const char *w) {
        const SchemaToken &t = take(w);
        if (!isWord(t, w)) fail(QStringLiteral("expected '%1', found '%2'").arg(QLatin1String(w), t.text));
    }
    void expectPunct(const char *p) {
        const SchemaToken &t = take(p);
        if (t.kind != TokKind::Punct || t.text != QLatin1String(p))
            fail(QStringLiteral("expected '%1', found '%2'").arg(QLatin1String(p), t.text));
    }
    void expectEnd() {
        if (!atEnd()) fail(QStringLiteral("unexpected '%1'").arg(peek().text));
    }
};

// An index entry that is an expression: "(TRIM(COALESCE(LNAME, '')) || ' ' || FNAME)". Only
// columns of the table, a few functions that both backends know and can index, and string
// literals may appear; the text is rebuilt from the tokens, so nothing else reaches the server.
QString indexExpression(Cursor &c, const TableDef &t) {
    // Compared in upper case and written out in upper case, whatever the spelling in the schema
    // text.
    static const QStringList functions{QStringLiteral("TRIM"), QStringLiteral("COALESCE"),
                                       QStringLiteral("UPPER"), QStringLiteral("LOWER")};
    c.expectPunct("(");
    QString sql = QStringLiteral("(");
    // Counts open brackets, starting with the one just taken, so the loop ends at the bracket that
    // matches it. An unclosed expression runs into the end of the line, where take() fails.
    int depth = 1;
    while (depth > 0) {
        const SchemaToken &tok = c.take("')' closing the expression");
        // The token is already taken, so peek() shows the one after it: a word directly followed
        // by an opening bracket is a function call, and otherwise it has to be a column.
        const bool call = c.peek().kind == TokKind::Punct && c.peek().text == "(";
        switch (tok.kind) {
        case TokKind::String:
            sql += quoted(tok.text);
            break;
        case TokKind::Number:
            sql += tok.text;
            break;
        case TokKind::Word:
            if (call) {
                if (!functions.contains(tok.text.toUpper()))
                    fail(QStringLiteral("function '%1' is not allowed in an index expression").arg(tok.text));
                sql += tok.text.toUpper();
            } else if (const ColumnDef *col = t.column(tok.text)) {
                // The declared spelling replaces the one used in the expression. With columns
                // LNAME and FNAME, (trim(lname) || ' ' || fname) becomes (TRIM(LNAME) || ' ' ||
                // FNAME).
                sql += col->name;
            } else {
                fail(QStringLiteral("unknown column '%1' in table %2").arg(tok.text, t.name));
            }
            break;
        case TokKind::Punct:
            if (tok.text == "(")
                ++depth;
            else if (tok.text == ")")
                --depth;
            sql += tok.text == "," || tok.text == "||" ? QLatin1Char(' ') + tok.text + QLatin1Char(' ')
                                                       : tok.text;
            break;
        }
    }
    if (sql == QLatin1String("()")) fail(QStringLiteral("empty index expression"));
    return sql;
}

// "( a, b DESC )"; `allowDesc` for index columns, which may also be expressions and may be
// marked "pattern" (PostgreSQL's operator class for LIKE prefixes) or carry "nulls first" or
// "nulls last" (SQLite's indexes have no such words: their empty values always come first, as
// their smallest). `postgresOnly` is set when one of these words was used. The caller ends the
// line.
QStringList columnList(Cursor &c, const TableDef &t, bool allowDesc, bool *postgresOnly = nullptr) {
    c.expectPunct("(");
    QStringList cols;
    QSet<QString> seen;
    for (;;) {
        QString entry;
        // For a primary key a bracket is not an expression: it falls into the other branch and is
        // refused there as an unknown column.
        if (allowDesc && c.peek().kind == TokKind::Punct && c.peek().text == "(") {
            entry = indexExpression(c, t);
        } else {
            const SchemaToken &nameTok = c.take("a column name");
            const ColumnDef *col = nameTok.kind == TokKind::Word ? t.column(nameTok.text) : nullptr;
            if (!col) fail(QStringLiteral("unknown column '%1' in table %2").arg(nameTok.text, t.name));
            // Only plain columns are checked for repeats; a column may still appear both by itself
            // and inside an expression of the same index.
            if (seen.contains(col->name.toLower()))
                fail(QStringLiteral("column '%1' listed twice").arg(col->name));
            seen.insert(col->name.toLower());
            // Storing the declared spelling matters: finishTable and addColumn look names up in
            // the primary key list with case taken into account.
            entry = col->name;
        }
        // The three optional words are read in the order PostgreSQL's index syntax wants them:
        // operator class, direction, place of nulls. LNAME pattern desc nulls last gives LNAME
        // text_pattern_ops DESC NULLS LAST.
        if (allowDesc && isWord(c.peek(), "pattern")) {
            c.take("pattern");
            entry += QLatin1String(" text_pattern_ops");
            if (postgresOnly) *postgresOnly = true;
        }
        if (isWord(c.peek(), "desc") || isWord(c.peek(), "asc")) {
            // ASC is accepted but adds nothing, since ascending is the default on both backends.
            const bool desc = isWord(c.take("DESC"), "desc");
            if (!allowDesc) fail(QStringLiteral("ASC/DESC is only allowed in an index"));
            if (desc) entry += QLatin1String(" DESC");
        }
        if (allowDesc && isWord(c.peek(), "nulls")) {
            c.take("nulls");
            const SchemaToken &where = c.take("'first' or 'last'");
            if (!isWord(where, "first") && !isWord(where, "last"))
                fail(QStringLiteral("expected 'first' or 'last' after 'nulls', found '%1'").arg(where.text));
            entry += isWord(where, "first") ? QLatin1String(" NULLS FIRST") : QLatin1String(" NULLS LAST");
            if (postgresOnly) *postgresOnly = true;
        }
        cols.append(entry);
        const SchemaToken &sep = c.take("',' or ')'");
        // This is the one way out of the loop without an error. After a comma another entry is
        // required, so the list (a,) fails on the closing bracket as an unknown column.
        if (sep.kind == TokKind::Punct && sep.text == ")") break;
        if (sep.kind != TokKind::Punct || sep.text != ",")
            fail(QStringLiteral("expected ',' or ')', found '%1'").arg(sep.text));
    }
    return cols;
}

// Returns SQL text ready to follow the word DEFAULT. The column's type and size have to be filled
// in already, as every check here depends on them.
QString defaultLiteral(const SchemaToken &t, const ColumnDef &col) {
    // Tested before the types, so a blob column may say default null. Whether the column permits
    // NULL is not known yet, since NOT NULL may follow; parseColumn checks that after its last
    // option.
    if (isWord(t, "null")) return QStringLiteral("NULL");
    if (col.type == "blob" || col.type == "autoinc")
        fail(QStringLiteral("column %1 of type %2 cannot have a default").arg(col.name, col.type));
    if (t.kind == TokKind::Number) {
        // Needed because the tokenizer's numbers are looser: -1 and 2.50 pass, 5. and 1.2.3 do
        // not.
        static const QRegularExpression num(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (!num.match(t.text).hasMatch()) fail(QStringLiteral("invalid number '%1'").arg(t.text));
        if (!isNumericType(col.type))
            fail(QStringLiteral("column %1 of type %2 needs a text default").arg(col.name, col.type));
        if (col.type == "bit" && t.text != "0" && t.text != "1")
            fail(QStringLiteral("a bit default must be 0 or 1"));
        if ((col.type == "int" || col.type == "smallint" || col.type == "bigint" || col.type == "bit") &&
            t.text.contains('.'))
            fail(QStringLiteral("column %1 of type %2 needs a whole number default").arg(col.name, col.type));
        return t.text;
    }
    if (t.kind == TokKind::String) {
        if (!isTextType(col.type) && col.type != "datetime")
            fail(QStringLiteral("column %1 of type %2 needs a number default").arg(col.name, col.type));
        // The length counts the text after doubled quotes were reduced, so 'it''s' counts as 4 and
        // fits varchar(4). The size is read for varchar and char only, so memo and datetime texts
        // skip this check.
        if (col.size > 0 && t.text.size() > col.size)
            fail(QStringLiteral("default of column %1 is longer than %2 characters")
                     .arg(col.name)
                     .arg(col.size));
        return quoted(t.text);
    }
    // Other words end up here, so a function call cannot serve as a default.
    fail(QStringLiteral("invalid default '%1'").arg(t.text));
}

// The caller appends the returned column to the table, but an inline primary key is written into
// the table at once, before the column itself is in it.
ColumnDef parseColumn(Cursor &c, TableDef &t) {
    ColumnDef col;
    col.name = checkedIdentifier(c.take("a column name"), "column");
    if (t.column(col.name))
        fail(QStringLiteral("column '%1' defined twice in table %2").arg(col.name, t.name));
    const SchemaToken &typeTok = c.take("a column type");
    col.type = typeTok.text.toLower();
    if (typeTok.kind != TokKind::Word || !knownTypes().contains(col.type))
        fail(QStringLiteral("unknown type '%1'").arg(typeTok.text));
    if (col.type == "varchar" || col.type == "char") {
        if (c.peek().text != "(") fail(QStringLiteral("type %1 needs a size, e.g. %1(50)").arg(col.type));
        c.expectPunct("(");
        const SchemaToken &size = c.take("a size");
        bool ok = false;
        // ok stays false for a token that is not a number, and toInt clears it for one such as
        // 50.5, so the one test below covers both as well as sizes out of range.
        col.size = size.kind == TokKind::Number ? size.text.toInt(&ok) : 0;
        if (!ok || col.size < 1 || col.size > 8000)
            fail(QStringLiteral("invalid size '%1' (1 to 8000)").arg(size.text));
        c.expectPunct(")");
    } else if (c.peek().text == "(") {
        fail(QStringLiteral("type %1 takes no size").arg(col.type));
    }
    // Options may come in any order; these flags catch one given twice and also the contradiction
    // null not null.
    bool nullSeen = false, defaultSeen = false;
    while (!c.atEnd()) {
        const SchemaToken &w = c.take("a column option");
        if (isWord(w, "not")) {
            c.expectWord("null");
            if (nullSeen) fail(QStringLiteral("NULL / NOT NULL given twice"));
            nullSeen = true;
            col.notNull = true;
        } else if (isWord(w, "null")) {
            if (nullSeen) fail(QStringLiteral("NULL / NOT NULL given twice"));
            nullSeen = true;
        } else if (isWord(w, "default")) {
            if (defaultSeen) fail(QStringLiteral("default given twice"));
            defaultSeen = true;
            // Works because type and size always precede the options, so the literal can be
            // checked against them here.
            col.defaultValue = defaultLiteral(c.take("a default value"), col);
        } else if (isWord(w, "primary")) {
            c.expectWord("key");
            if (!t.primaryKey.isEmpty())
                fail(QStringLiteral("table %1 has a primary key already").arg(t.name));
            // nullSeen is left alone, so not null primary key is accepted in either order. A
            // second key in the same table is refused, whether it is inline or on a line of its
            // own.
            t.primaryKey = {col.name};
            col.notNull = true;
        } else {
            fail(QStringLiteral("unexpected '%1'").arg(w.text));
        }
    }
    // Has to come before the next check, which then also refuses default null on an autoinc
    // column.
    if (col.type == "autoinc") col.notNull = true;
    if (col.notNull && col.defaultValue == QLatin1String("NULL"))
        fail(QStringLiteral("column %1 is NOT NULL with a NULL default").arg(col.name));
    return col;
}

// Runs once the table's last line has been read, since keys can be judged only with every column
// known. Its errors carry the number of the table line, because the line being read by then
// belongs to the next table or the end of the text.
void finishTable(TableDef &t, int line) {
    if (t.columns.isEmpty()) throw ParseError{QStringLiteral("table %1 has no columns").arg(t.name), line};
    const ColumnDef *autoinc = nullptr;
    for (const auto &col : t.columns) {
        if (col.type != "autoinc") continue;
        if (autoinc) throw ParseError{QStringLiteral("table %1 has two autoinc columns").arg(t.name), line};
        autoinc = &col;
    }
    // An autoinc column is the primary key by itself: with no key declared it becomes one, and a
    // declared key has to consist of that column alone.
    if (autoinc) {
        if (!t.primaryKey.isEmpty() && t.primaryKey != QStringList{autoinc->name})
            throw ParseError{QStringLiteral("the autoinc column %1 must be the primary key of table %2")
                                 .arg(autoinc->name, t.name),
                             line};
        t.primaryKey = {autoinc->name};
    }
    // Primary key columns are NOT NULL on every backend.
    for (auto &col : t.columns)
        if (t.primaryKey.contains(col.name)) col.notNull = true;
}

QString withLine(const QString &sourceName, int line, const QString &message) {
    const QString where = sourceName.isEmpty() ? QStringLiteral("line %1").arg(line)
                                               : QStringLiteral("%1, line %2").arg(sourceName).arg(line);
    return QStringLiteral("Schema error in %1: %2").arg(where, message);
}

} // namespace

// Expects database and version lines first, in either order, and then tables, each line after a
// table line belonging to that table until the next one. Stops at the first error with an Error,
// so a caller gets a whole definition or none.
DatabaseDef parseSchema(const QString &text, const QString &sourceName) {
    DatabaseDef def;
    bool haveDatabase = false, haveVersion = false;
    // The table being filled, null until the first table line; this also decides which keywords a
    // line may start with.
    TableDef *current = nullptr;
    int tableLine = 0;
    // Lower-case table and index names -> what they name (one namespace per PostgreSQL schema).
    QHash<QString, QString> relationNames{
        {QStringLiteral("schemainfo"), QStringLiteral("table kept by the builder")}};
    const QStringList lines = text.split('\n');
    int lineNo = 0;
    try {
        for (const QString &raw : lines) {
            ++lineNo;
            const QList<SchemaToken> toks = tokenizeLine(raw);
            // Empty lines and lines with nothing but a comment still count in lineNo, so reported
            // numbers match the text.
            if (toks.isEmpty()) continue;
            Cursor c{toks};
            const SchemaToken &first = toks[0];
            if (isWord(first, "table")) {
                if (!haveDatabase) fail(QStringLiteral("'database' must come before the first table"));
                if (!haveVersion) fail(QStringLiteral("'version' must come before the first table"));
                // The next table line is what ends the previous table, so it is checked before the
                // pointer moves on.
                if (current) finishTable(*current, tableLine);
                c.take("table");
                TableDef t;
                t.name = checkedIdentifier(c.take("a table name"), "table");
                c.expectEnd();
                if (relationNames.contains(t.name.toLower()))
                    fail(QStringLiteral("'%1' is already the name of a %2")
                             .arg(t.name, relationNames[t.name.toLower()]));
                relationNames.insert(t.name.toLower(), QStringLiteral("table"));
                def.tables.append(t);
                // Taken again after every append, because appending can move the list's elements
                // and leave an earlier pointer dangling.
                current = &def.tables.last();
                tableLine = lineNo;
            } else if (!current && isWord(first, "database")) {
                // Reached before the first table only. Inside a table, a line starting with
                // database or version is an ordinary column line, so those words stay usable as
                // column names.
                if (haveDatabase) fail(QStringLiteral("'database' given twice"));
                c.take("database");
                def.name = checkedIdentifier(c.take("a database name"), "database");
                c.expectEnd();
                haveDatabase = true;
            } else if (!current && isWord(first, "version")) {
                if (haveVersion) fail(QStringLiteral("'version' given twice"));
                c.take("version");
                const SchemaToken &v = c.take("a version number");
                bool ok = false;
                def.version = v.kind == TokKind::Number ? v.text.toInt(&ok) : 0;
                if (!ok || def.version < 1)
                    fail(QStringLiteral("invalid version '%1' (a whole number from 1)").arg(v.text));
                c.expectEnd();
                haveVersion = true;
            } else if (!current) {
                fail(QStringLiteral("expected 'database', 'version' or 'table', found '%1'").arg(first.text));
            } else if (isWord(first, "primary")) {
                // Skips the first word, already recognised above. The column list is checked
                // against the columns read so far, so key and index lines have to follow the
                // columns they name.
                c.pos = 1;
                c.expectWord("key");
                if (!current->primaryKey.isEmpty())
                    fail(QStringLiteral("table %1 has a primary key already").arg(current->name));
                current->primaryKey = columnList(c, *current, false);
                c.expectEnd();
            } else if (isWord(first, "index") || isWord(first, "unique")) {
                IndexDef idx;
                c.pos = 1;
                if (isWord(first, "unique")) {
                    idx.unique = true;
                    c.expectWord("index");
                }
                idx.name = checkedIdentifier(c.take("an index name"), "index");
                if (relationNames.contains(idx.name.toLower()))
                    fail(QStringLiteral("'%1' is already the name of a %2")
                             .arg(idx.name, relationNames[idx.name.toLower()]));
                relationNames.insert(idx.name.toLower(), QStringLiteral("index"));
                bool postgresWords = false;
                idx.columns = columnList(c, *current, true, &postgresWords);
                if (isWord(c.peek(), "postgresql")) {
                    c.take("postgresql");
                    idx.postgresOnly = true;
                }
                c.expectEnd();
                // Can be judged only at the end of the line, since the word postgresql comes after
                // the column list that may need it.
                if (postgresWords && !idx.postgresOnly)
                    fail(QStringLiteral(
                        "'pattern' and 'nulls' are only allowed in an index built on PostgreSQL only"));
                current->indexes.append(idx);
            } else {
                // Whatever starts with no keyword is a column definition; parseColumn refuses a
                // first token that is not a valid name.
                current->columns.append(parseColumn(c, *current));
            }
        }
        if (!haveDatabase) {
            // The missing line belongs at the top, so the error points there and not at the last
            // line read.
            lineNo = 1;
            fail(QStringLiteral("the 'database' line is missing"));
        }
        if (!haveVersion) {
            lineNo = 1;
            fail(QStringLiteral("the 'version' line is missing"));
        }
        // No further table line follows the last table, so it is finished here. A text with both
        // header lines and no table is accepted and gives an empty definition.
        if (current) finishTable(*current, tableLine);
    } catch (const ParseError &e) {
        throw Error(withLine(sourceName, e.line > 0 ? e.line : lineNo, e.message));
    }
    return def;
}

// ---------------------------------------------------------------------------------------------
// Column types

QString columnSql(const ColumnDef &c, Backend b) {
    // An empty answer means the dialect does not know the type. Parsed columns have passed
    // knownTypes, but a definition put together in code, as schemaInfoTable is, has not.
    const QString sql = dialectOf(b).columnType(c);
    if (sql.isEmpty())
        throw Error(QStringLiteral("Unknown column type '%1' of column %2").arg(c.type, c.name));
    return sql;
}

// ---------------------------------------------------------------------------------------------
// Building

namespace {

QString columnDefinition(const ColumnDef &c, Backend b) {
    QString s = c.name + ' ' + columnSql(c, b);
    // An autoinc column is marked notNull too, but its dialect type text stands without the extra
    // words.
    if (c.notNull && c.type != "autoinc") s += QLatin1String(" NOT NULL");
    // The default is already an SQL literal, checked and quoted by defaultLiteral, and goes in
    // unchanged.
    if (!c.defaultValue.isEmpty()) s += QLatin1String(" DEFAULT ") + c.defaultValue;
    return s;
}

// Every name is qualified with the logical database's own schema: on SQLite the other logical
// databases are attached to the same session and an unqualified name that the own file lacks
// would reach a table of the same name in another one.
struct Target {
    // Both references are borrowed, so a Target has to stay within the call that made it, as it
    // does in buildSchema.
    Connection &c;
    const Dialect &dialect;
    QString schema; // where the logical database's tables are: its schema, or SQLite's main

    Backend backend() const { return dialect.backend(); }
    QString table(const QString &name) const { return schema + '.' + name; }
    QString index(const QString &name) const { return dialect.indexName(schema, name); }
    QString indexTable(const QString &name) const { return dialect.indexTable(schema, name); }

    // Columns of a table of the own database only (empty when it does not exist).
    QStringList columns(const QString &name) const { return columnInfo(name).names; }
    ColumnInfo columnInfo(const QString &name) const {
        return dialect.readColumns(*c.session(), schema, name);
    }
};

// There is no IF NOT EXISTS here: buildTable calls this only after finding no columns under the
// name, and a table that turns up nevertheless makes the statement fail.
void createTable(const Target &t, const TableDef &def) {
    QStringList parts;
    bool autoinc = false;
    for (const auto &col : def.columns) {
        parts.append(columnDefinition(col, t.backend()));
        autoinc = autoinc || col.type == "autoinc";
    }
    // With an autoinc column no key clause is written, so the type text from the dialect has to
    // declare the key itself; a second declaration would be an error.
    if (!def.primaryKey.isEmpty() && !autoinc)
        parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(def.primaryKey.join(QLatin1String(", "))));
    t.c.execute(QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                    .arg(t.table(def.name), parts.join(QLatin1String(",\n  "))));
}

void addColumn(const Target &t, const TableDef &def, const ColumnDef &col) {
    // Existing rows need a value: refuse what neither backend can add in place.
    if (col.type == "autoinc" || def.primaryKey.contains(col.name))
        throw Error(
            QStringLiteral("Column %1.%2 cannot be added to an existing table: it is part of the primary key")
                .arg(def.name, col.name));
    // A nullable column without a default passes, and existing rows then read as NULL. A NOT NULL
    // column passes with a default, which fills the existing rows.
    if (col.notNull && col.defaultValue.isEmpty())
        throw Error(QStringLiteral(
                        "Column %1.%2 cannot be added to an existing table: it is NOT NULL without a default")
                        .arg(def.name, col.name));
    t.c.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                    .arg(t.table(def.name), columnDefinition(col, t.backend())));
}

// IF NOT EXISTS goes by the name alone, so an index that exists with other columns stays as it is:
// changed columns under an old name do not reach existing databases. The column entries are
// finished SQL from columnList.
void createIndex(const Target &t, const TableDef &def, const IndexDef &idx) {
    // On PostgreSQL an index lives in the schema of its table; its name is unique per schema.
    t.c.execute(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                    .arg(idx.unique ? QStringLiteral("UNIQUE ") : QString(), t.index(idx.name),
                         t.indexTable(def.name), idx.columns.join(QLatin1String(", "))));
}

// Answers whether an existing table gained an index: its statistics are then out of date, and a
// planner that knows the old indexes only can prefer the new one wrongly (SQLite counts rows per
// index when it analyses).
bool buildTable(const Target &t, const TableDef &def) {
    // Read once, before any change, so existing keeps describing the table as it was found; the
    // index step below relies on that to tell an old table from one just created. Columns the
    // definition lacks are left alone.
    const ColumnInfo info = t.columnInfo(def.name);
    const QStringList &existing = info.names;
    bool newIndexOnOldTable = false;
    if (existing.isEmpty()) {
        createTable(t, def);
    } else {
        QHash<QString, int> have; // lower-case name -> declared text length (0: none)
        for (int i = 0; i < existing.size(); ++i)
            have.insert(existing[i].toLower(), info.lengths.value(i));
        for (const auto &col : def.columns) {
            // A found varchar(30) declared as varchar(50) is widened, since 30 is above 0 and
            // below 50. Declared as varchar(20) it stays at 30, and a column with no recorded
            // length is not touched.
            const auto found = have.constFind(col.name.toLower());
            if (found == have.constEnd())
                addColumn(t, def, col);
            else if ((col.type == "varchar" || col.type == "char") && *found > 0 && *found < col.size)
                t.dialect.widenColumn(t.c, t.schema, def.name, col); // texts only ever grow
        }
    }
    // Indexes come after the columns because they may name a column that was added just above.
    for (const auto &idx : def.indexes) {
        if (!t.dialect.buildsIndex(idx)) continue;
        // Has to be asked before createIndex, after which the index exists in either case. A table
        // created in this run does not count as old.
        if (!existing.isEmpty() && !t.dialect.indexExists(t.c, t.schema, idx.name)) newIndexOnOldTable = true;
        createIndex(t, def, idx);
    }
    return newIndexOnOldTable;
}

// Described like any other table so that buildTable can create it too. It holds one row per
// logical database, and parseSchema reserves its name so that a schema cannot define a table or
// index called the same.
const TableDef &schemaInfoTable() {
    static const TableDef t = [] {
        TableDef d;
        d.name = QStringLiteral("SchemaInfo");
        ColumnDef name;
        name.name = QStringLiteral("DatabaseName");
        name.type = QStringLiteral("varchar");
        name.size = 50;
        name.notNull = true;
        ColumnDef version;
        version.name = QStringLiteral("Version");
        version.type = QStringLiteral("int");
        d.columns = {name, version};
        d.primaryKey = {name.name};
        return d;
    }();
    return t;
}

// The session caches column lists, which are out of date after tables change or a change is rolled
// back. The session can be gone after a failure, hence the test.
void invalidateCachedColumns(Connection &c) {
    if (c.session()) c.session()->invalidateColumns();
}

} // namespace

// Returns the version recorded before the build, 0 if there was none. The build runs for an equal
// version too and then adds whatever is missing. With version 3 recorded and 5 defined, it builds,
// records 5 and returns 3; with 6 recorded it throws before writing.
int buildSchema(Connection &c, const DatabaseDef &def) {
    if (def.name.isEmpty() || def.version < 1)
        throw Error(QStringLiteral("Schema definition without database name or version"));
    if (!c.isOpen()) c.open();
    if (c.databaseName().compare(def.name, Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("Schema %1 cannot be built on a connection to database %2")
                        .arg(def.name, c.databaseName()));
    const Dialect &dialect = c.session()->dialect();
    const Target t{c, dialect, dialect.ownSchema(*c.session())};
    const TableDef &info = schemaInfoTable();

    // Refuse an older definition before anything is written.
    int previous = 0;
    // In a new database the version table does not exist yet and the SELECT would fail, so its
    // columns are looked up first.
    if (!t.columns(info.name).isEmpty()) {
        const QVariant v = c.scalar(
            QStringLiteral("SELECT Version FROM %1 WHERE DatabaseName = :NAME").arg(t.table(info.name)),
            Params{{QStringLiteral("NAME"), def.name}});
        previous = v.isNull() ? 0 : v.toInt();
    }
    if (previous > def.version)
        throw Error(QStringLiteral("Database %1 has schema version %2; this program knows only version %3. "
                                   "Use a newer program.")
                        .arg(def.name)
                        .arg(previous)
                        .arg(def.version));

    QStringList toAnalyse;
    // Inside a caller's transaction nothing is committed or rolled back here: the caller has to
    // end it, and has to roll back when this throws.
    const bool ownTransaction = !c.inTransaction();
    if (ownTransaction) c.startTransaction();
    try {
        t.dialect.prepareSchema(c, t.schema);
        // The version table goes first and its result is ignored, as it has no indexes that could
        // call for new statistics.
        buildTable(t, info);
        for (const auto &table : def.tables)
            if (buildTable(t, table)) toAnalyse.append(table.name);
        const Params p{{QStringLiteral("NAME"), def.name}, {QStringLiteral("VERSION"), def.version}};
        // An update that touches no row means the database has no entry yet, so one is inserted.
        // The version is written after the tables and in the same transaction, so a failed build
        // does not record the new number.
        if (c.execute(QStringLiteral("UPDATE %1 SET Version = :VERSION WHERE DatabaseName = :NAME")
                          .arg(t.table(info.name)),
                      p) == 0)
            c.execute(QStringLiteral("INSERT INTO %1 (DatabaseName, Version) VALUES (:NAME, :VERSION)")
                          .arg(t.table(info.name)),
                      p);
        if (ownTransaction) c.commit();
    } catch (...) {
        // The transaction may already have ended through the error itself, and a rollback without
        // one could hide the original exception.
        if (ownTransaction && c.inTransaction()) c.rollback();
        invalidateCachedColumns(c);
        throw;
    }
    invalidateCachedColumns(c);
    // Runs after the commit when the transaction is our own, so a failure here still throws but
    // leaves the tables and the recorded version in place.
    for (const QString &table : std::as_const(toAnalyse))
        c.execute(QStringLiteral("ANALYZE %1").arg(t.table(table)));
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {

// Both hashes are derived from schemas, and tables points into it, so reindex() has to follow
// every change to the list.
struct Catalogue {
    QList<DatabaseDef> schemas;
    QHash<QString, const TableDef *> tables; // lower-case table name -> first definition
    QHash<QString, QString> columnNames;     // lower-case column name -> declared spelling

    void reindex() {
        tables.clear();
        columnNames.clear();
        for (const auto &db : std::as_const(schemas))
            for (const auto &t : db.tables) {
                // The first registered database wins when two define a table of the same name. A
                // replaced definition keeps its place in the list, so registering it again does
                // not change who wins.
                if (!tables.contains(t.name.toLower())) tables.insert(t.name.toLower(), &t);
                for (const auto &col : t.columns)
                    if (!columnNames.contains(col.name.toLower()))
                        columnNames.insert(col.name.toLower(), col.name);
            }
    }
};

Catalogue &catalogue() {
    static Catalogue c;
    return c;
}

// The database part is dropped, not used to choose: Main.dbo.[Orders] and Other..Orders both
// become orders, and find the same definition. A name without a dot is taken whole, since
// lastIndexOf then gives -1 and the cut starts at 0.
QString bareTableName(const QString &table) {
    // Accepts "Db..T", "Db.dbo.T" or "[T]" as statements spell them.
    QString t = table.mid(table.lastIndexOf('.') + 1).trimmed();
    if (t.startsWith('[') && t.endsWith(']')) t = t.mid(1, t.size() - 2);
    return t.toLower();
}

} // namespace

// A definition registered again (same database) replaces the earlier one; pointers handed out
// for that database's tables are then no longer valid.
void registerSchema(const DatabaseDef &def) {
    Catalogue &cat = catalogue();
    bool replaced = false;
    for (auto &d : cat.schemas) {
        if (d.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            // Assigning frees the old tables unless a copy of the definition still shares them, so
            // the hash holds stale pointers until reindex() below.
            d = def;
            replaced = true;
            break;
        }
    }
    if (!replaced) cat.schemas.append(def);
    cat.reindex();
}

// Refers to the live list, so a later registerSchema shows through it; a caller that needs a
// stable view has to copy it.
const QList<DatabaseDef> &registeredSchemas() {
    return catalogue().schemas;
}

// Gives null for a table that no registered schema defines, such as one made at run time.
const TableDef *findTableDef(const QString &table) {
    return catalogue().tables.value(bareTableName(table), nullptr);
}

// An unknown name gives a null string. The answer covers the columns of all registered tables
// together, so it does not tell which table has the column.
QString declaredColumnName(const QString &anyCaseName) {
    return catalogue().columnNames.value(anyCaseName.toLower());
}

// Null means either an unknown table or an unknown column; call findTableDef to tell the two
// apart.
const ColumnDef *findColumnDef(const QString &table, const QString &column) {
    const TableDef *t = findTableDef(table);
    return t ? t->column(column) : nullptr;
}

} // namespace db
