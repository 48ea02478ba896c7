#include "Registry.h"
#include "Connection.h"
#include "Dialect.h"
#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <deque>

namespace db {
namespace {

std::deque<ScalarFunction> &functions() {
    static std::deque<ScalarFunction> f;
    return f;
}

QHash<QString, RegisteredProcedure> &procedures() {
    static QHash<QString, RegisteredProcedure> p;
    return p;
}

// SOUNDEX as the name searches use it: the first letter, then the codes of the following
// letters (vowels and Y separate equal codes, H and W do not, other characters are skipped),
// padded with zeros to four characters; "" without letters. The PostgreSQL body below is the same
// algorithm, so that both backends find the same names.
QString soundexCode(const QString &text) {
    auto code = [](QChar c) -> char {
        switch (c.unicode()) {
        case 'B':
        case 'F':
        case 'P':
        case 'V':
            return '1';
        case 'C':
        case 'G':
        case 'J':
        case 'K':
        case 'Q':
        case 'S':
        case 'X':
        case 'Z':
            return '2';
        case 'D':
        case 'T':
            return '3';
        case 'L':
            return '4';
        case 'M':
        case 'N':
            return '5';
        case 'R':
            return '6';
        case 'H':
        case 'W':
            return 'H';
        default:
            return '0';
        }
    };
    QString r;
    char prev = 0;
    for (QChar c : text) {
        c = c.toUpper();
        if (c.unicode() < 'A' || c.unicode() > 'Z') continue;
        const char k = code(c);
        if (r.isEmpty()) {
            r = c;
            prev = k;
            continue;
        }
        if (k == 'H') continue;
        if (k != '0' && k != prev) {
            r += QLatin1Char(k);
            if (r.size() == 4) return r;
        }
        prev = k;
    }
    if (r.isEmpty()) return r;
    return r.leftJustified(4, '0');
}

// The server's own functions that portable statements may call.
void registerBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    ScalarFunction getdate;
    getdate.name = QStringLiteral("GETDATE");
    getdate.argCount = 0;
    getdate.deterministic = false;
    getdate.sqlite = [](FunctionContext &, const QVariantList &) {
        return QVariant(QDateTime::currentDateTime());
    };
    // One moment per statement, as the old server gave it. Stable, not volatile: a volatile call
    // in a list's columns makes the planner work out every column of every row before it sorts
    // and cuts the list.
    getdate.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.getdate() RETURNS timestamp(3) LANGUAGE sql STABLE AS "
        "$$ SELECT statement_timestamp()::timestamp(3) $$");
    functions().push_back(getdate);

    ScalarFunction newid;
    newid.name = QStringLiteral("NEWID");
    newid.argCount = 0;
    newid.deterministic = false;
    newid.sqlite = [](FunctionContext &, const QVariantList &) {
        return QVariant(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    };
    newid.postgresDefinition =
        QStringLiteral("CREATE OR REPLACE FUNCTION public.newid() RETURNS text LANGUAGE sql VOLATILE AS "
                       "$$ SELECT upper(gen_random_uuid()::text) $$");
    functions().push_back(newid);

    ScalarFunction soundex;
    soundex.name = QStringLiteral("SOUNDEX");
    soundex.argCount = 1;
    soundex.sqlite = [](FunctionContext &, const QVariantList &a) {
        return a.value(0).isNull() ? QVariant() : QVariant(soundexCode(a.value(0).toString()));
    };
    soundex.postgresDefinition = QStringLiteral(
        "CREATE OR REPLACE FUNCTION public.soundex(s text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$\n"
        "DECLARE u text := upper(s); r text := ''; prev text := ''; c text; k text;\n"
        "BEGIN\n"
        "  IF s IS NULL THEN RETURN NULL; END IF;\n"
        "  FOR i IN 1..length(u) LOOP\n"
        "    c := substr(u, i, 1);\n"
        "    IF ascii(c) < 65 OR ascii(c) > 90 THEN CONTINUE; END IF;\n"
        "    k := CASE WHEN c IN ('B','F','P','V') THEN '1' WHEN c IN ('C','G','J','K','Q','S','X','Z') THEN "
        "'2'\n"
        "              WHEN c IN ('D','T') THEN '3' WHEN c = 'L' THEN '4' WHEN c IN ('M','N') THEN '5'\n"
        "              WHEN c = 'R' THEN '6' WHEN c IN ('H','W') THEN 'H' ELSE '0' END;\n"
        "    IF r = '' THEN r := c; prev := k; CONTINUE; END IF;\n"
        "    IF k = 'H' THEN CONTINUE; END IF;\n"
        "    IF k <> '0' AND k <> prev THEN\n"
        "      r := r || k;\n"
        "      IF length(r) = 4 THEN RETURN r; END IF;\n"
        "    END IF;\n"
        "    prev := k;\n"
        "  END LOOP;\n"
        "  IF r = '' THEN RETURN r; END IF;\n"
        "  RETURN rpad(r, 4, '0');\n"
        "END $$");
    functions().push_back(soundex);
}

} // namespace

namespace {
int &registrations() {
    static int n = 0;
    return n;
}
} // namespace

int functionRegistrations() {
    return registrations();
}

void registerFunction(const ScalarFunction &f) {
    registerBuiltins();
    ++registrations();
    for (auto &existing : functions()) {
        if (existing.name.compare(f.name, Qt::CaseInsensitive) == 0 && existing.argCount == f.argCount) {
            existing = f;
            return;
        }
    }
    functions().push_back(f);
}

QList<const ScalarFunction *> registeredFunctions() {
    registerBuiltins();
    QList<const ScalarFunction *> out;
    for (const auto &f : functions())
        out.append(&f);
    return out;
}

bool installFunctions(Connection &c) {
    return dialectOf(c.backend()).installFunctions(c);
}

void registerProcedure(const QString &name, Procedure p, ProcedureTransaction transaction) {
    procedures().insert(name.toLower(), RegisteredProcedure{std::move(p), transaction});
}

RegisteredProcedure findProcedure(const QString &name) {
    QString n = name;
    // Accept owner and database prefixes and a group number: KvxAdmin.dbo.kvxsp_Login, X.dbo.P;1
    const int dot = int(n.lastIndexOf('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    const int group = int(n.indexOf(';'));
    if (group >= 0) n = n.left(group);
    return procedures().value(n.toLower());
}

} // namespace db
