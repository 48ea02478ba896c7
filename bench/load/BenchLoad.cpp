// Fifty workstations on one PostgreSQL server: N processes, each this program started again as a
// workstation (the program's own start-up, main window, record view and modules, headless, signed
// in as its own officer), work an officer's day on the generated site for a bounded time and stop.
// Then, per operation: count, median, p95, p99 and errors by kind; and the site's invariants.
//
//   bench_load [--workstations N] [--seconds S] [--think MS] [--dir DIR] [--pg CONNECTION | --sqlite]
//              [--current N] [--released N] [--seed N] [--keep-logs]
//
// The site is built once into DIR (default ./bench-load-site; DIR-pg on PostgreSQL) and reused.
// PostgreSQL: the server --pg or TVX_BENCH_PG names, else a throwaway cluster on loopback started
// with scripts/pg-test-cluster.sh (and stopped at the end). A quick run: --current 200 --released
// 2000 --workstations 10 --seconds 30. Exit code 0 when no database failure reached an officer as
// its raw text, every workstation ended its day and the invariants hold; budgets are reported.
// --keep-logs leaves the workstations' logs (one line per operation, with its costs) and names their
// folder; with TVX_LOAD_STATEMENTS set they list each statement too, with its time.
#include "LoadRun.h"
#include "SiteBuilder.h"
#include "platform/db/Session.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <memory>

namespace {

QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// A throwaway cluster on loopback, as the tests start theirs.
class ThrowawayCluster {
public:
    QString start(int maxConnections) {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tvx-bench-load-pg-XXXXXX"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TVX_PG_MAX_CONNECTIONS"), QString::number(maxConnections));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(TVX_SOURCE_DIR "/scripts/pg-test-cluster.sh"),
                                         QStringLiteral("start"), m_dir->path()});
        p.waitForFinished(120000);
        const QString fragment = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        if (p.exitCode() != 0 || fragment.isEmpty())
            throw db::Error(QStringLiteral("The throwaway PostgreSQL cluster did not start: ") +
                            QString::fromUtf8(p.readAllStandardError()));
        m_started = true;
        return fragment;
    }
    ~ThrowawayCluster() {
        if (!m_started) return;
        db::closeAllSessions();
        QProcess::execute(QStringLiteral("bash"), {QStringLiteral(TVX_SOURCE_DIR "/scripts/pg-test-cluster.sh"),
                                                   QStringLiteral("stop"), m_dir->path()});
        m_dir->setAutoRemove(false); // the script removed it
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_started = false;
};

int parent(const QStringList &args) {
    QString dir = QDir::current().absoluteFilePath(QStringLiteral("bench-load-site"));
    QString pg = qEnvironmentVariable("TVX_BENCH_PG");
    bool sqlite = false;
    int workstations = 50, seconds = 120, think = 300, current = 2000, released = 250000;
    quint64 seed = 1;
    bool keepLogs = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool v = i + 1 < args.size();
        if (a == "--workstations" && v)
            workstations = qBound(1, args[++i].toInt(), 99);
        else if (a == "--seconds" && v)
            seconds = qMax(1, args[++i].toInt());
        else if (a == "--think" && v)
            think = qMax(0, args[++i].toInt());
        else if (a == "--dir" && v)
            dir = QDir::current().absoluteFilePath(args[++i]);
        else if (a == "--pg" && v)
            pg = args[++i];
        else if (a == "--sqlite")
            sqlite = true;
        else if (a == "--current" && v)
            current = args[++i].toInt();
        else if (a == "--released" && v)
            released = args[++i].toInt();
        else if (a == "--seed" && v)
            seed = args[++i].toULongLong();
        else if (a == "--keep-logs")
            keepLogs = true;
        else {
            QTextStream(stderr) << "usage: bench_load [--workstations N] [--seconds S] [--think MS] [--dir DIR] "
                                   "[--pg CONNECTION | --sqlite] [--current N] [--released N] [--seed N] [--keep-logs]\n";
            return 2;
        }
    }
    ThrowawayCluster cluster;
    if (sqlite) {
        pg.clear();
    } else {
        if (pg.isEmpty()) {
            pg = cluster.start(qMax(300, workstations * 16));
            out() << "A throwaway PostgreSQL cluster: " << pg << "\n";
        }
        dir += QStringLiteral("-pg");
    }
    load::SiteSpec spec;
    spec.siteDir = dir;
    spec.pg = pg.isEmpty() ? QString() : pg + QStringLiteral(";Server Database=tvxbenchload");
    spec.current = current;
    spec.released = released;
    spec.workstations = workstations;
    QElapsedTimer prep;
    prep.start();
    load::prepareSite(spec, &out());
    out() << "Site ready in " << prep.elapsed() / 1000 << " s\n";
    const sitecheck::Result before = sitecheck::checkSite(dir);
    out() << "Invariants before the run:\n" << before.text() << Qt::flush;
    db::closeAllSessions();

    QTemporaryDir logs;
    logs.setAutoRemove(!keepLogs);
    if (keepLogs) out() << "Workstation logs: " << logs.path() << "\n";
    QStringList logPaths;
    std::vector<std::unique_ptr<QProcess>> procs;
    out() << "Starting " << workstations << " workstations for " << seconds << " s on "
          << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << "\n"
          << Qt::flush;
    const QString go = logs.filePath(QStringLiteral("go"));
    QElapsedTimer wall;
    wall.start();
    for (int i = 1; i <= workstations; ++i) {
        const QString log = logs.filePath(QStringLiteral("ws%1.log").arg(i));
        logPaths << log;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--workstation"), QString::number(i), QStringLiteral("--site"), dir,
                  QStringLiteral("--log"), log, QStringLiteral("--seconds"), QString::number(seconds),
                  QStringLiteral("--think"), QString::number(think), QStringLiteral("--workstations"),
                  QString::number(workstations), QStringLiteral("--seed"),
                  QString::number(seed), QStringLiteral("--start-signal"), go});
        procs.push_back(std::move(p));
    }
    // The day begins when every workstation has signed in (or given up).
    for (;;) {
        int waiting = 0;
        for (size_t i = 0; i < procs.size(); ++i) {
            if (procs[i]->state() == QProcess::NotRunning) continue;
            QFile f(logPaths[int(i)]);
            const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (!text.contains("READY\n") && !text.contains("FAILED")) ++waiting;
        }
        if (waiting == 0 || wall.elapsed() > 600000) break;
        QThread::msleep(100);
    }
    {
        QFile f(go);
        f.open(QIODevice::WriteOnly);
    }
    out() << "Every workstation signed in after " << wall.elapsed() / 1000 << " s; the day begins\n" << Qt::flush;
    for (auto &p : procs)
        if (!p->waitForFinished((seconds + 300) * 1000)) {
            p->kill();
            p->waitForFinished(10000);
        }
    out() << "All workstations ended after " << wall.elapsed() / 1000 << " s\n";
    const load::Summary s = load::readLogs(logPaths);
    out() << "\n" << s.table();
    for (const QString &p : s.problems)
        out() << "  problem: " << p << "\n";
    sitecheck::Options o;
    o.committed = s.committed;
    const sitecheck::Result after = sitecheck::checkSite(dir, o);
    out() << "\nInvariants after the run (" << s.committed.size() << " committed actions checked):\n"
          << after.text();
    const QStringList over = s.overBudget();
    out() << "Budgets: " << (over.isEmpty() ? QStringLiteral("all within") : QStringLiteral("over: ") + over.join(", "))
          << "; raw database errors shown to officers: " << s.rawErrors() << "\n"
          << "(The machine is shared: the figures include every other program running on it.)\n"
          << Qt::flush;
    db::closeAllSessions();
    return after.ok() && s.rawErrors() == 0 && s.problems.isEmpty() ? 0 : 1;
}

int workstation(const QStringList &args) {
    load::WorkstationOptions o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "--workstation")
            o.index = args[++i].toInt();
        else if (a == "--site")
            o.siteDir = args[++i];
        else if (a == "--log")
            o.logPath = args[++i];
        else if (a == "--seconds")
            o.seconds = args[++i].toInt();
        else if (a == "--think")
            o.thinkMs = args[++i].toInt();
        else if (a == "--seed")
            o.seed = args[++i].toULongLong();
        else if (a == "--workstations")
            o.workstations = args[++i].toInt();
        else if (a == "--start-signal")
            o.startSignal = args[++i];
    }
    return load::runWorkstation(o);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.contains(QLatin1String("propagateSizeHints"))) return;
        if (previous)
            previous(type, context, text);
        else
            QTextStream(stderr) << text << "\n";
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    const QStringList args = app.arguments();
    try {
        return args.contains(QStringLiteral("--workstation")) ? workstation(args) : parent(args);
    } catch (const std::exception &e) {
        QTextStream(stderr) << "bench_load: " << e.what() << "\n";
        return 1;
    }
}
