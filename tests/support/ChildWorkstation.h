#pragma once
// Another workstation for concurrency tests: this test program started again to run one disabled
// test (the child's body), with its own database sessions. The child prints READY, waits for GO on
// its standard input, does its work and prints DONE.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace tvxtest {

class ChildWorkstation {
public:
    ChildWorkstation(const QString &childTest, const QMap<QString, QString> &environment) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.begin(); it != environment.end(); ++it)
            env.insert(it.key(), it.value());
        m_p.setProcessEnvironment(env);
        // Its warnings go straight to the test's own error output: a pipe nobody reads while the
        // test waits for another child would fill and stop this one in the middle of its work.
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_also_run_disabled_tests"),
                                                            QStringLiteral("--gtest_filter=") + childTest});
        EXPECT_TRUE(m_p.waitForStarted(10000));
    }
    ~ChildWorkstation() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(10000);
        }
    }
    void say(const char *line) {
        m_p.write(line);
        m_p.write("\n");
        m_p.waitForBytesWritten(5000);
    }
    // Waits for a word on the child's output; the output read so far is kept in output().
    bool waitFor(const QString &word, int seconds = 60) {
        for (int i = 0; i < seconds * 10 && !m_out.contains(word); ++i) {
            m_p.waitForReadyRead(100);
            m_out += QString::fromUtf8(m_p.readAllStandardOutput());
        }
        if (!m_out.contains(word))
            ADD_FAILURE() << "no " << word.toStdString() << " from the child: " << m_out.toStdString()
                          << QString::fromUtf8(m_p.readAllStandardError()).toStdString();
        return m_out.contains(word);
    }
    bool finished(int seconds = 60) {
        // A child that ended while an event loop ran here is finished already: waiting for it then
        // answers false.
        const bool ok = m_p.state() == QProcess::NotRunning || m_p.waitForFinished(seconds * 1000);
        m_out += QString::fromUtf8(m_p.readAllStandardOutput());
        if (!ok) m_out += QStringLiteral("\nThe child is still running; where its threads stand:\n") + stacks();
        return ok && m_p.exitStatus() == QProcess::NormalExit && m_p.exitCode() == 0;
    }
    QString output() const { return m_out; }

private:
    // A hung child's threads as the debugger sees them, where one is installed.
    QString stacks() {
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (gdb.isEmpty() || m_p.processId() <= 0) return QStringLiteral("(no debugger here)\n");
        QProcess g;
        g.setProcessChannelMode(QProcess::MergedChannels);
        g.start(gdb, {QStringLiteral("-p"), QString::number(m_p.processId()), QStringLiteral("-batch"),
                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
        if (!g.waitForFinished(90000)) g.kill();
        return QString::fromLocal8Bit(g.readAll());
    }

    QProcess m_p;
    QString m_out;
};

// Runs the disabled test `childTest` of the running test's suite (of its backend, when the suite
// is one per backend) in a child process: a crash or a hang there fails the test that asked, with
// the child's output, instead of ending the whole program.
inline ::testing::AssertionResult childTestPasses(const char *childTest, int seconds) {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QString::fromLatin1(info->name());
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    ChildWorkstation child(QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                               QLatin1String(childTest) + (slash < 0 ? QString() : name.mid(slash)),
                           {});
    if (child.finished(seconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the child " << childTest << " failed, crashed or ran past " << seconds << " s:\n"
           << child.output().toStdString();
}

// In the child: READY, then wait for GO.
inline void childWaitForGo() {
    std::cout << "READY" << std::endl;
    std::string line;
    while (std::getline(std::cin, line))
        if (line == "GO") return;
}

} // namespace tvxtest
