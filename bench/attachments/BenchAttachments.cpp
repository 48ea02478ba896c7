// The attachment store: a 20 MB file stored and read back, and the attachments tab of a booking
// with 200 attachments (list with sizes and icons, through the frame), beside the plain SQL of the
// list. Figures are medians of several runs.
//
//   bench_attachments [--dir DIR] [--pg "Data Source=...;Port=...;User ID=..."] [--runs N]
//
// An empty site is built into DIR (default ./bench-attachments-site; DIR-pg for PostgreSQL).
#include "SiteBuilder.h"
#include "capture/dtmAttachments.h"
#include "capture/fraAttachments.h"
#include "foundation/data/KvxMSQuery.h"
#include "platform/db/Connection.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Runs the same measurements once per backend: main parses the options and calls runBackend for
// SQLite, then again for PostgreSQL when a connection is given. Each call deletes and rebuilds its
// own site, then opens one connection to it, which the store, the plain query and the frame share.
// Both timed loops make runs + 1 passes and leave the first out of the figures. A wrong file size
// or attachment count throws, and main turns that into a message and exit code 1.
QTextStream &out() {
    static QTextStream s(stdout);
    return s;
}

// The vector comes by value, so sorting leaves the caller's order alone. An even count takes the
// upper middle: four values give the third smallest. No values, as with --runs 0, give 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void runBackend(const QString &dir, const QString &pg, int runs) {
    const QString folder = pg.isEmpty() ? dir : dir + QStringLiteral("-pg");
    const site::SiteOptions options{folder, pg.isEmpty() ? QString() : pg + QStringLiteral(";Server Database=tvxbenchatt")};
    site::loadSchemas();
    // Everything in the folder goes, so --dir must name a directory that the bench may own
    // outright.
    if (QFileInfo::exists(folder)) QDir(folder).removeRecursively();
    if (!pg.isEmpty()) {
        // PostgreSQL refuses to drop the database a session is connected to, so this connection
        // goes to the server's postgres database instead, and is gone before the site is created.
        db::Connection m;
        m.setConnectionString(QStringLiteral("Backend=PostgreSQL;") + pg + QStringLiteral(";Server Database=postgres"));
        m.open();
        m.execute(QStringLiteral("DROP DATABASE IF EXISTS tvxbenchatt"));
    }
    site::createSite(options);
    db::Connection jail;
    jail.setConnectionString(site::programConnectionString(options, QStringLiteral("JAIL")));
    jail.open();

    QTemporaryDir tmp;
    const qint64 size = 20 * 1024 * 1024;
    QByteArray content(int(size), Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run. The loop fills four bytes at a time, which
    // covers the uninitialized buffer exactly because 20,971,520 is a multiple of 4.
    QRandomGenerator g(7);
    for (qint64 i = 0; i < size; i += 4) *reinterpret_cast<quint32 *>(content.data() + i) = g.generate();
    const QString src = tmp.filePath(QStringLiteral("evidence.bin"));
    {
        // The inner block destroys the QFile, which flushes and closes it before the store reads
        // the path.
        QFile f(src);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    }

    TdtmAttachments store;
    store.SetConnection(&jail);
    store.SetTableName(QStringLiteral("TvxAttachments"));
    store.SetUserFKey(QStringLiteral("BENCH"));
    store.SetAttachedToFKey(QStringLiteral("BIGFILE"));
    std::vector<double> write, read;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QString key = store.AddFileAttachment(src);
        const double w = msSince(t);
        t.restart();
        const QString back = tmp.filePath(QStringLiteral("back.bin"));
        store.SaveAttachmentToFile(key, back);
        const double r = msSince(t);
        // Checked after the read time is taken, so it costs the figure nothing. Only the length is
        // compared, not the bytes.
        if (QFileInfo(back).size() != size) throw db::Error(QStringLiteral("read back a different size"));
        if (run == 0) continue;
        write.push_back(w);
        read.push_back(r);
    }

    // 200 attachments of one booking, of several types.
    const char *exts[] = {"pdf", "jpg", "txt", "docx", "wav", "url", "png", "xlsx"};
    // The new key keeps the big file's rows out of the list query below, which must find exactly
    // 200.
    store.SetAttachedToFKey(QStringLiteral("B200"));
    jail.startTransaction();
    // Number 9 becomes "document 009.jpg" with 1,333 bytes, since 9 % 8 picks the second type. The
    // padding to three digits makes file name order the same as number order.
    for (int i = 0; i < 200; ++i)
        store.LoadAttachmentFromBytes(store.CreateAttachmentRecord(),
                                      QStringLiteral("document %1.%2").arg(i, 3, 10, QLatin1Char('0')).arg(QLatin1String(exts[i % 8])),
                                      QByteArray(1000 + i * 37, 'x'));
    jail.commit();

    std::vector<double> plain, list;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        const auto rows = jail.rows(QStringLiteral("SELECT Description, FileName, DateAdded, Comments, "
                                                   "ISNULL(LENGTH(Attachment), 0) AS Size, AddedByFKey, UniqueKey FROM "
                                                   "TvxAttachments WHERE AttachedToFKey = :K ORDER BY FileName"),
                                    {{QStringLiteral("K"), QStringLiteral("B200")}});
        const double p = msSince(t);
        // The tab as the record view sets it up: a new frame, its list with sizes and icons, shown.
        t.restart();
        // Built anew on each pass, so construction counts in the time; destruction comes after the
        // clock is read and does not.
        TfraAttachments frame;
        frame.resize(1000, 500);
        frame.SetConnection(&jail);
        frame.SetTableName(QStringLiteral("TvxAttachments"));
        frame.SetAttachedToFKey(QStringLiteral("B200"));
        frame.SetUserFKey(QStringLiteral("BENCH"));
        frame.show();
        // repaint() draws at once, where update() would leave the painting to an event loop that
        // does not run here.
        frame.wdgrAttachments->viewport()->repaint();
        const int n = frame.dtmAttachments()->AttachmentList().Count();
        const double l = msSince(t);
        if (n != 200 || rows.size() != 200) throw db::Error(QStringLiteral("expected 200 attachments"));
        if (run == 0) continue;
        plain.push_back(p);
        list.push_back(l);
    }
    out() << "\n" << (pg.isEmpty() ? "SQLite" : "PostgreSQL") << "\n";
    // The "together" figure adds the two medians; it is not the median of each pass's sum.
    out() << QStringLiteral("  20 MB file: stored %1 ms, read back to a file %2 ms, together %3 ms (budget 1000)\n")
                 .arg(median(write), 0, 'f', 1)
                 .arg(median(read), 0, 'f', 1)
                 .arg(median(write) + median(read), 0, 'f', 1);
    out() << QStringLiteral("  attachments tab of 200 attachments: plain SQL %1 ms; frame with list, sizes and icons %2 ms "
                            "(budget 150)\n")
                 .arg(median(plain), 0, 'f', 1)
                 .arg(median(list), 0, 'f', 1);
    out().flush();
}

} // namespace

int main(int argc, char **argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvex Module"));
    QString dir = QDir::current().absoluteFilePath(QStringLiteral("bench-attachments-site"));
    QString pg = qEnvironmentVariable("TVX_BENCH_PG");
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that lacks its value fails the size test and falls through to the usage
        // message and exit code 2.
        if (a == "--dir" && i + 1 < args.size()) dir = QDir::current().absoluteFilePath(args[++i]);
        else if (a == "--pg" && i + 1 < args.size()) pg = args[++i];
        else if (a == "--runs" && i + 1 < args.size()) runs = args[++i].toInt();
        else {
            out() << "usage: bench_attachments [--dir DIR] [--pg CONNECTION] [--runs N]\n";
            return 2;
        }
    }
    try {
        runBackend(dir, QString(), runs);
        if (!pg.isEmpty()) runBackend(dir, pg, runs);
    } catch (const std::exception &e) {
        out() << "failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
