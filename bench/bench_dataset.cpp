// Fetching through a dataset against the same query through plain Qt SQL, and an edit/post cycle
// with its record lock, on a SQLite site of 100,000 rows.
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Schema.h"
#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times reading, keeping and editing the rows of one table that all the benchmarks share. Each
// benchmark calls setUpSite before its timed loop; the first call builds the table and later ones
// return at once, so the benchmarks can run in any order or alone. The plain variants run the
// translated query on the connection's own Qt database handle, while the dataset variants give the
// same text to TKvxMSQuery untranslated.
const char *kSchema = R"(
database Bench
version 1
table Rows
  UniqueKey varchar(22) not null
  LNAME     varchar(30)
  FNAME     varchar(30)
  BOOKDATE  datetime
  CHECKEDIN bit
  BOND      money
  AGE       int
  NOTES     memo
  primary key (UniqueKey)
)";

// The parenthesized table hint is SQL Server syntax, so the plain benchmarks must pass this text
// through translateSql before SQLite sees it.
const char *kSelect = "SELECT UniqueKey, LNAME, FNAME, BOOKDATE, CHECKEDIN, BOND, AGE, NOTES FROM Rows (READUNCOMMITTED)";

QTemporaryDir *g_dir = nullptr;
db::Connection *g_conn = nullptr;

void setUpSite() {
    if (g_conn) return;
    g_dir = new QTemporaryDir;
    g_conn = new db::Connection;
    g_conn->setConnectionString("Backend=SQLite;Create=True;Data Source=" + g_dir->path() + ";Initial Catalog=Bench");
    g_conn->open();
    const db::DatabaseDef def = db::parseSchema(kSchema, "bench");
    db::registerSchema(def);
    db::buildSchema(*g_conn, def);
    // One transaction for all the inserts; otherwise SQLite would commit each of the 100,000 rows
    // separately.
    g_conn->startTransaction();
    for (int i = 0; i < 100000; ++i) {
        // The values go in by position, so their order must follow the columns of kSchema. Row 42
        // gets a K and 21 digits ending in 42, which fills varchar(22), with LAST42, FIRST42, 1
        // January 2020 at 15:00 (8:00 plus 25,200 seconds), a bond of 1071 and age 60.
        g_conn->execute("INSERT INTO Rows VALUES (:K, :L, :F, :D, :C, :B, :A, :N)",
                        {{"K", QString("K%1").arg(i, 21, 10, QChar('0'))},
                         {"L", QString("LAST%1").arg(i % 5000)},
                         {"F", QString("FIRST%1").arg(i % 300)},
                         {"D", QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(i * 600)},
                         {"C", i % 2},
                         {"B", (i % 100) * 25.5},
                         {"A", 18 + i % 60},
                         {"N", QString("note %1").arg(i)}});
    }
    g_conn->commit();
}

void BM_PlainQtSql(benchmark::State &state) {
    setUpSite();
    const QString sql = db::translateSql(kSelect, db::Backend::SQLite, "Bench").text;
    for (auto _ : state) {
        QSqlQuery q(g_conn->sqlDatabase());
        // Set before exec so that the driver need not cache rows already passed.
        q.setForwardOnly(true);
        q.exec(sql);
        const int n = q.record().count();
        qint64 rows = 0;
        while (q.next()) {
            // DoNotOptimize keeps the compiler from dropping values that nothing else uses.
            for (int i = 0; i < n; ++i) benchmark::DoNotOptimize(q.value(i));
            ++rows;
        }
        if (rows != 100000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_PlainQtSql)->Unit(benchmark::kMillisecond);

// The same query keeping its rows, as a dataset must, and reading every field once.
void BM_PlainQtSqlKeepRows(benchmark::State &state) {
    setUpSite();
    const QString sql = db::translateSql(kSelect, db::Backend::SQLite, "Bench").text;
    for (auto _ : state) {
        QSqlQuery q(g_conn->sqlDatabase());
        q.setForwardOnly(true);
        q.exec(sql);
        const int n = q.record().count();
        std::vector<QVariantList> rows;
        while (q.next()) {
            QVariantList r;
            r.reserve(n);
            for (int i = 0; i < n; ++i) r.append(q.value(i));
            rows.push_back(std::move(r));
        }
        // A second walk over the kept rows, matching a dataset that is opened first and read
        // afterwards.
        for (const QVariantList &r : rows)
            for (const QVariant &v : r) benchmark::DoNotOptimize(v);
        if (rows.size() != 100000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_PlainQtSqlKeepRows)->Unit(benchmark::kMillisecond);

// The query is built and destroyed inside the timed loop, so both count. Field pointers are
// collected once per open, which keeps the field lookup out of the row loop.
void BM_DataSetFetchAndRead(benchmark::State &state) {
    setUpSite();
    for (auto _ : state) {
        TKvxMSQuery q(nullptr, g_conn);
        q.setSql(kSelect);
        q.open();
        std::vector<db::Field *> fields;
        for (int i = 0; i < q.fieldCount(); ++i) fields.push_back(q.field(i));
        qint64 rows = 0;
        for (q.first(); !q.eof(); q.next()) {
            for (db::Field *f : fields) benchmark::DoNotOptimize(f->value());
            ++rows;
        }
        if (rows != 100000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_DataSetFetchAndRead)->Unit(benchmark::kMillisecond);

// Subtracting this figure from BM_DataSetFetchAndRead leaves roughly the cost of walking the rows
// and reading their fields.
void BM_DataSetOpenOnly(benchmark::State &state) {
    setUpSite();
    for (auto _ : state) {
        TKvxMSQuery q(nullptr, g_conn);
        q.setSql(kSelect);
        q.open();
        if (q.recordCount() != 100000) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_DataSetOpenOnly)->Unit(benchmark::kMillisecond);

void BM_EditPostWithLock(benchmark::State &state) {
    setUpSite();
    TKvxMSQuery q(nullptr, g_conn);
    q.setSql("SELECT * FROM Rows WHERE UniqueKey = :K");
    // Must be formatted exactly as setUpSite formats its keys, or the query finds no row to edit.
    q.setParam("K", QString("K%1").arg(42, 21, 10, QChar('0')));
    q.open();
    int n = 0;
    for (auto _ : state) {
        q.edit();
        // The counter gives each post a value different from the one before it in the same run.
        q.fieldByName("AGE")->setValue(++n);
        q.post();
    }
}
BENCHMARK(BM_EditPostWithLock)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    // Qt SQL loads its drivers as plugins, so the application object exists before any connection
    // opens.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection goes before the directory that holds its database file. Both pointers are
    // still null if a filter left no benchmark to run, which delete accepts.
    delete g_conn;
    delete g_dir;
    return 0;
}
