/*
 * Writes audit rows through whichever log dataset the caller hands over. Both public writers take
 * the time once, run the insert through underSavepoint, and leave filling and posting to appendRow
 * and fillRow. For a closed dataset WriteTransLog builds a substitute with emptyCopy, whose
 * statement gets an extra condition from withCondition, while AppendTransLogRow opens the dataset
 * itself. Exceptions from these helpers travel up to the two writers, which turn them into the
 * error box and a false result.
 */
#include "foundation/data/TransLog.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Schema.h"
#include "platform/ui/MessageBox.h"
#include <QDateTime>
#include <memory>

const char *const kTransLogErrorText =
    "Error updating transaction log, please contact your system administrator.";

namespace {

const char *const kUnexpectedKindText =
    "Fatal error.  WriteTransLog() called with an unexpected data set type.";

// Digits and the underscore count as word characters, so a column such as ORDER_ID is read whole
// and not taken for the keyword ORDER.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// `sql` with `condition` joined to the WHERE part of its outermost statement (added before
// GROUP BY / HAVING / ORDER BY when there is none). Literals, quoted names and comments are skipped.
QString withCondition(const QString &sql, const QString &condition) {
    // One pass finds two cut points, the end of the word WHERE and the start of whatever follows
    // the condition. With the condition "1 = 2", "SELECT * FROM T ORDER BY A" is cut before ORDER
    // and becomes "SELECT * FROM T", "WHERE 1 = 2" and "ORDER BY A" on three lines.
    const int n = int(sql.size());
    // Keywords count only at depth 0; a WHERE or ORDER BY inside a parenthesised subquery must not
    // be mistaken for the outer statement's own.
    int depth = 0;
    int whereEnd = -1; // index just after the outermost WHERE
    int clauseEnd = n; // where the WHERE part ends
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled quote stands for one quote inside the literal, so 'O''Brien' is
                    // skipped as a single piece instead of ending after the O.
                    if (close != QLatin1Char(']') && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int e = int(sql.indexOf(QLatin1String("*/"), i + 2));
            // A block comment that is never closed runs to the end of the text, which also ends
            // the scan.
            i = e < 0 ? n : e + 2;
            continue;
        }
        if (c == QLatin1Char('(')) ++depth;
        if (c == QLatin1Char(')')) --depth;
        // A closing semicolon goes into the tail, so that the condition lands in front of it and
        // stays part of the statement.
        if (c == QLatin1Char(';') && depth == 0) {
            clauseEnd = i;
            break;
        }
        if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            if (depth == 0) {
                const QString w = sql.mid(i, j - i).toUpper();
                if (w == QLatin1String("WHERE") && whereEnd < 0) {
                    whereEnd = j;
                } else if (w == QLatin1String("GROUP") || w == QLatin1String("HAVING") ||
                           w == QLatin1String("ORDER") || w == QLatin1String("UNION")) {
                    clauseEnd = i;
                    break;
                }
            }
            i = j;
            continue;
        }
        ++i;
    }
    const QString tail = sql.mid(clauseEnd);
    if (whereEnd >= 0) {
        // The old condition is put in parentheses because AND binds tighter than OR: "A = 1 OR B =
        // 2" becomes "(A = 1 OR B = 2) AND 1 = 2". Without them, rows with A = 1 would still be
        // selected.
        const QString existing = sql.mid(whereEnd, clauseEnd - whereEnd).trimmed();
        return sql.left(whereEnd) + QStringLiteral(" (") + existing + QStringLiteral(") AND ") + condition +
               QLatin1Char('\n') + tail;
    }
    QString head = sql.left(clauseEnd);
    while (!head.isEmpty() && head.back().isSpace())
        head.chop(1);
    // WHERE starts on a new line, so a line comment at the end of the head cannot swallow it.
    return head + QStringLiteral("\nWHERE ") + condition + QLatin1Char('\n') + tail;
}

// A text cut to its column's declared size: a long text must not cost the audit row.
QString fitted(const QString &table, const QString &column, const QString &value) {
    // A column with no known definition, no positive size or a type other than varchar and char
    // keeps its value whole. For a varchar of size 30, a 45-character text keeps its first 30
    // characters.
    const db::ColumnDef *def = db::findColumnDef(table, column);
    if (def && def->size > 0 &&
        (def->type == QLatin1String("varchar") || def->type == QLatin1String("char")) &&
        value.size() > def->size)
        return value.left(def->size);
    return value;
}

void fillRow(db::DataSet &ds, const TkvxTransEvent &e, const QDateTime &now) {
    // The column sizes are looked up under the dataset's update table, so that name has to be set
    // on any dataset passed in, including the one emptyCopy makes.
    const QString table = ds.updateTable();
    auto text = [&](const char *column, const QString &value) {
        const QString c = QLatin1String(column);
        ds.fieldByName(c)->setValue(fitted(table, c, value));
    };
    text("KEY1", e.sKEY1);
    text("KEY2", e.sKEY2);
    text("KEY3", e.sKEY3);
    ds.fieldByName(QStringLiteral("EVENT_DATE"))->setValue(now);
    ds.fieldByName(QStringLiteral("EVENT_TIME"))->setValue(now);
    ds.fieldByName(QStringLiteral("EVENT_STAMP"))->setValue(now);
    ds.fieldByName(QStringLiteral("EVENT"))->setValue(int(e.kvxEVENT));
    text("EVENT_TABLE", e.sEVENT_TABLE);
    text("USER_ID", e.sUSER_ID);
    text("USER_KEY", e.sUSER_KEY);
    ds.fieldByName(QStringLiteral("NOTE1"))->setValue(e.sNOTE1);
    ds.fieldByName(QStringLiteral("NOTE2"))->setValue(e.sNOTE2);
    ds.fieldByName(QStringLiteral("NOTE3"))->setValue(e.sNOTE3);
    ds.fieldByName(QStringLiteral("UNIQUEKEY"))->setValue(NewUniqueKey());
}

// Appends and posts; a row that could not be posted is taken back so that the dataset is not
// left half way in an insert.
void appendRow(db::DataSet &ds, const TkvxTransEvent &e, const QDateTime &now) {
    ds.append();
    try {
        fillRow(ds, e, now);
        ds.post();
    } catch (...) {
        // The row is cancelled only while the dataset is still in insert state. An error from the
        // cancel itself is swallowed, so the closing throw passes on the error that made the
        // insert fail.
        if (ds.state() == db::DataSetState::Insert) {
            try {
                ds.cancel();
            } catch (...) {
            }
        }
        throw;
    }
}

// Inside the caller's transaction the write runs under a savepoint: on PostgreSQL a failed
// statement would otherwise void the whole transaction, and the user's action must go on.
template <class Write> void underSavepoint(db::Connection *c, Write &&write) {
    // With no connection or no open transaction there is nothing of the caller's to protect, and a
    // savepoint needs a transaction to live in, so the write runs directly.
    if (!c || !c->inTransaction()) {
        write();
        return;
    }
    // The counter gives each savepoint its own name, tvx_translog_1, then tvx_translog_2, so it
    // does not reuse that of an earlier write in the same transaction.
    static int counter = 0;
    const QString sp = QStringLiteral("tvx_translog_%1").arg(++counter);
    c->execute(QStringLiteral("SAVEPOINT ") + sp);
    try {
        write();
    } catch (...) {
        try {
            // Rolling back undoes the failed write but leaves the savepoint defined, hence the
            // release after it. Errors in this clean-up are dropped in favour of the first one,
            // which is rethrown.
            c->execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
            c->execute(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        } catch (...) {
        }
        throw;
    }
    c->execute(QStringLiteral("RELEASE SAVEPOINT ") + sp);
}

void showFailure() {
    ui::MessageBox::error(QString::fromLatin1(kTransLogErrorText));
}

// A closed log dataset's stand-in: same connection, statement and parameters, opened empty.
std::unique_ptr<TKvxMSQuery> emptyCopy(db::DataSet &ds) {
    QString sql;
    // A table dataset with a name is turned into a plain SELECT on that table; one without a name
    // falls through and, like the two query kinds, supplies its own SQL. Other kinds give null,
    // which WriteTransLog reports as an unexpected type.
    if (auto *table = dynamic_cast<TKvxMSTable *>(&ds); table && !table->tableName().isEmpty())
        sql = QStringLiteral("SELECT * FROM ") + table->tableName();
    else if (dynamic_cast<TKvxMSQuery *>(&ds) || dynamic_cast<TKvxMSSearchQuery *>(&ds) ||
             dynamic_cast<TKvxMSTable *>(&ds))
        sql = ds.sql();
    else
        return nullptr;
    // No owner is passed, as the unique_ptr alone decides how long the copy lives.
    auto copy = std::make_unique<TKvxMSQuery>(nullptr, ds.connection());
    copy->setObjectName(ds.objectName());
    copy->setSql(withCondition(sql, QStringLiteral("1 = 2")));
    // Values are carried over by name, after setSql; a parameter the copy does not have is
    // skipped.
    for (const db::Param &p : ds.params().items()) {
        if (db::Param *mine = copy->params().find(p.name)) {
            mine->value = p.value;
            mine->dataType = p.dataType;
        }
    }
    // The copy needs the source's update table because fillRow asks for it when it looks up column
    // sizes.
    copy->setUpdateTable(ds.updateTableReference());
    return copy;
}

} // namespace

// The suffix is added to the unchanged action: "Print" with Refused gives "Print (refused)".
QString NotDoneText(const QString &action, TransAttempt why) {
    return action +
           (why == TransAttempt::Refused ? QStringLiteral(" (refused)") : QStringLiteral(" (declined)"));
}

bool WriteTransLog(db::DataSet *dataset, const TkvxTransEvent &event) {
    try {
        const QDateTime now = QDateTime::currentDateTime();
        if (dataset && dataset->isActive()) {
            underSavepoint(dataset->connection(), [&] { appendRow(*dataset, event, now); });
            return true;
        }
        std::unique_ptr<TKvxMSQuery> copy = dataset ? emptyCopy(*dataset) : nullptr;
        // A null dataset ends here as well as an unsupported one. The user sees two boxes: this
        // message, then the general one from the catch block, which the throw leads to.
        if (!copy) {
            ui::MessageBox::message(QString::fromLatin1(kUnexpectedKindText));
            throw db::Error(QString::fromLatin1(kUnexpectedKindText));
        }
        // Opening the copy also runs a statement that can fail, so it belongs under the savepoint
        // together with the insert.
        underSavepoint(copy->connection(), [&] {
            copy->open();
            appendRow(*copy, event, now);
        });
        return true;
    } catch (...) {
        showFailure();
        return false;
    }
}

TkvxTransEvent UserTransEvent(const QString &login, const QString &Key1, const QString &Key2,
                              const QString &Key3, const QString &EventTable, const QString &Note1,
                              const QString &Note2, TkvxTransEventType Event) {
    TkvxTransEvent e;
    e.sKEY1 = Key1;
    e.sKEY2 = Key2;
    e.sKEY3 = Key3;
    e.sEVENT_TABLE = EventTable;
    e.sUSER_ID = login;
    // The officer number is looked up here from the login, so callers pass only the login name.
    // NOTE3 stays empty unless the caller fills it in the returned event.
    e.sUSER_KEY = AccessGetLoginPERNO(login);
    e.sNOTE1 = Note1;
    e.sNOTE2 = Note2;
    e.kvxEVENT = Event;
    return e;
}

bool AppendTransLogRow(db::DataSet *dataset, const TkvxTransEvent &event) {
    // A lost audit row must not go unnoticed: failures are shown as WriteTransLog shows them.
    try {
        // Thrown rather than returned, so that a missing dataset takes the same path to the error
        // box as a database failure.
        if (!dataset) throw db::Error(QStringLiteral("AppendTransLogRow() called without a data set."));
        const QDateTime now = QDateTime::currentDateTime();
        underSavepoint(dataset->connection(), [&] {
            // The opening sits inside the savepoint because its SELECT can fail too and would
            // otherwise spoil the caller's transaction.
            if (!dataset->isActive()) dataset->open();
            appendRow(*dataset, event, now);
        });
        return true;
    } catch (...) {
        showFailure();
        return false;
    }
}
