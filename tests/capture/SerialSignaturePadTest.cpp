// The serial pad over a pseudo-terminal, with a fake pad on the other end.
#include "capture/SerialSignaturePad.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// The far end: answers the question (or stays silent), records every line it is sent.
class FakePad {
public:
    // Opens the terminal pair first and starts the thread last, so the reader finds its descriptor
    // and flags ready.
    explicit FakePad(bool answers) : m_answers(answers) {
        termios raw{};
        // Raw mode keeps the terminal from echoing or translating bytes, so both ends see exactly
        // what the other wrote.
        cfmakeraw(&raw);
        EXPECT_EQ(openpty(&m_master, &m_slave, m_name, &raw, nullptr), 0);
        // The reader looks at the stop flag between reads.
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_thread = std::thread([this] { run(); });
    }
    // The thread is joined before the descriptors are closed, so it cannot read from a closed one.
    ~FakePad() {
        m_stop = true;
        m_thread.join();
        close(m_slave);
        close(m_master);
    }
    QString name() const { return QString::fromLatin1(m_name); }
    void send(const char *text) { EXPECT_GT(write(m_master, text, strlen(text)), 0); }
    // Returns a copy made under the lock, since the reader thread may add a line at the same
    // moment.
    QStringList lines() {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_lines;
    }

private:
    void run() {
        // Holds the unfinished tail between reads. After "T 1\nW 0" the line "T 1" is recorded and
        // "W 0" waits for its line end.
        QByteArray pending;
        char buf[256];
        while (!m_stop) {
            const ssize_t n = read(m_master, buf, sizeof buf);
            // On the non-blocking descriptor this also covers "nothing there yet"; the short sleep
            // keeps the loop from spinning.
            if (n <= 0) {
                usleep(2000);
                continue;
            }
            pending.append(buf, int(n));
            int nl;
            while ((nl = int(pending.indexOf('\n'))) >= 0) {
                const QString line = QString::fromLatin1(pending.left(nl));
                pending.remove(0, nl + 1);
                {
                    std::lock_guard<std::mutex> l(m_mutex);
                    m_lines << line;
                }
                if (line == "?" && m_answers) send("PAD 240 64\n");
            }
        }
    }
    bool m_answers;
    int m_master = -1, m_slave = -1;
    char m_name[128] = {};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    QStringList m_lines;
};

// Gives up quietly after 3 seconds, so the caller must check the result itself. Events are
// processed between tries so that the pad can receive.
void waitFor(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(SerialSignaturePad, TakesPointsFromTheConfiguredPortAndDrivesItsDisplay) {
    FakePad far(true);
    {
        SerialSignaturePad pad(far.name());
        ASSERT_TRUE(pad.isConnected());
        EXPECT_TRUE(pad.hasLcd());
        pad.showPrompts();
        pad.setCapturing(true);
        // Of the four D lines, the one at 2500 is off the tablet and dropped, and "noise" is
        // ignored. That leaves two points before U and one after: three points in two strokes.
        far.send("D 10 20\nD 30 40\nD 2500 40\nnoise\nU\nD 50 60\n");
        waitFor([&] { return pad.numberOfTabletPoints() == 3; });
        ASSERT_EQ(pad.strokes().size(), 2) << "pen up ends a stroke";
        EXPECT_EQ(pad.strokes()[0], QPolygon({QPoint(10, 20), QPoint(30, 40)})) << "points off the tablet are dropped";
        pad.setCapturing(false);
        far.send("D 70 80\n");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(pad.numberOfTabletPoints(), 3) << "nothing is taken while not capturing";
        pad.reset();
        // Waits for the reset to arrive before the pad is destroyed at the end of the block.
        waitFor([&] { return far.lines().contains("R"); });
    }
    const QStringList sent = far.lines();
    EXPECT_EQ(sent.value(0), "?");
    for (const char *expected : {"M 0 0 Please sign below", "T 1", "W 0 22 240 40", "T 0", "L", "R"})
        EXPECT_TRUE(sent.contains(expected)) << expected << " in " << sent.join(" | ").toStdString();
}

TEST(SerialSignaturePad, APortWithoutAnAnsweringPadIsNotConnected) {
    FakePad silent(false);
    SerialSignaturePad pad(silent.name());
    EXPECT_FALSE(pad.isConnected());
    pad.setCapturing(true);
    // Handing over a point directly changes nothing either: without a connection no point is
    // counted.
    pad.penPoint(QPoint(5, 5));
    EXPECT_EQ(pad.numberOfTabletPoints(), 0);
    SerialSignaturePad nowhere(QStringLiteral("/dev/tvx-no-such-port"));
    EXPECT_FALSE(nowhere.isConnected());
}

} // namespace
