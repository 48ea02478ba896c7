#pragma once
// Crash tests: a workstation killed at each change of a site file in turn, in the middle of one
// action.
//
// A pass-through SQLite file system, installed as SQLite's default before the test's first
// connection, serves every connection of the process. The action runs in a forked copy of the
// test process armed with k: it counts the calls that change a file (write, truncate, delete) and
// ends that copy with _exit() just before the k-th, as a kill would. The test then reads the site
// with its own connections (SQLite rolls back what the dead copy left half done, as it would
// for the next workstation), puts the site's files back as they were, and goes on with k + 1
// until the action runs to its end. The record-lock store's files (tempdb.db*) are not counted:
// that file is outside every transaction of the site's data. The file system skips syncs: a kill
// loses nothing the kernel has, and a power cut is not what these tests model.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace tvxtest {

void installCrashingVfs();

struct CrashRun {
    bool crashed = false;   // ended before change k
    bool completed = false; // the action returned
    int changes = 0;        // completed: the changes it made
    QString where;          // crashed: the file it was about to change
};

// Runs `action` in a forked copy of this process that ends before its k-th change (k >= 1).
CrashRun runUntilChange(int k, const std::function<void()> &action);

// The site's data files as they are now, to be put back after each run.
class SiteFiles {
public:
    explicit SiteFiles(const QString &dataDir);
    // Writes the files back in place (connections keep them open) and removes journals, and the
    // record locks that a dead run left behind.
    void restore() const;

private:
    QString m_dir;
    QHash<QString, QByteArray> m_files;
};

} // namespace tvxtest
