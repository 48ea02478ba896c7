// A PostgreSQL server that asks for a password which the workstation does not have: the refusal
// says where the password is looked for (PGPASSWORD, the password file ~/.pgpass or the one
// PGPASSFILE names) and why that file gave none, instead of libpq's bare "no password supplied".
#include "platform/db/Connection.h"
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Answers each connection as a server whose login needs a password: encryption requests are
// declined, the start-up message is answered with a request for the password in clear text.
class PasswordAskingServer {
public:
    // The port in the address stays 0, so the system picks a free one and getsockname() tells
    // which. If a step fails, m_port stays 0 and no thread starts, which the test checks before it
    // goes on.
    PasswordAskingServer() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr *>(&a), len) != 0 || listen(m_listen, 4) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The thread must end before the socket is closed, since serve() polls it. An idle server sees
    // the flag within about 100 ms; joinable() is false when the constructor gave up early.
    ~PasswordAskingServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        close(m_listen);
    }
    int port() const { return m_port; }

private:
    // A TCP read may bring fewer bytes than asked for, so the loop goes on until n bytes are
    // there. It returns false on an error, on a closed connection, or when 5 seconds pass without
    // data.
    static bool readFully(int fd, char *data, size_t n) {
        while (n > 0) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0) return false;
            const ssize_t got = read(fd, data, n);
            if (got <= 0) return false;
            data += got;
            n -= size_t(got);
        }
        return true;
    }
    void answer(int fd) {
        for (;;) {
            char head[4];
            if (!readFully(fd, head, 4)) return;
            quint32 len = 0;
            memcpy(&len, head, 4);
            len = ntohl(len);
            // The length counts its own four bytes, so a length of 8 leaves a body of 4, just
            // enough for the code copied below. With a smaller one that copy would run past the
            // body.
            if (len < 8 || len > 10000) return;
            std::string body(len - 4, '\0');
            if (!readFully(fd, body.data(), body.size())) return;
            quint32 code = 0;
            memcpy(&code, body.data(), 4);
            code = ntohl(code);
            if (len == 8 && (code == 80877103 || code == 80877104)) { // SSL or GSS encryption request
                if (write(fd, "N", 1) != 1) return;
                // After a declined encryption request the client may go on over the same
                // connection, with its start-up message or another request.
                continue;
            }
            // After the type byte R comes the length 8, which counts itself and the 3 but not the
            // type byte: nine bytes in all.
            const char request[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3}; // a clear-text password, please
            if (write(fd, request, sizeof request) != ssize_t(sizeof request)) return;
            char rest[64];
            pollfd p{fd, POLLIN, 0};
            while (poll(&p, 1, 2000) > 0 && read(fd, rest, sizeof rest) > 0) {
            }
            return;
        }
    }
    void serve() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The short wait lets the loop look at m_stop regularly, where a blocking accept()
            // would keep the destructor waiting.
            if (poll(&p, 1, 100) <= 0) continue;
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0) continue;
            answer(fd);
            close(fd);
        }
    }
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct EnvGuard {
    QByteArray name, before;
    // Tells a variable that was set but empty from one that was not set, which the bytes in before
    // cannot do.
    bool had;
    EnvGuard(const char *n, const QByteArray *value)
        : name(n), before(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {
        if (value)
            qputenv(n, *value);
        else
            qunsetenv(n);
    }
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), before);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

TEST(PgPassword, ARefusedLoginWithoutAPasswordSaysWhereItIsLookedFor) {
    PasswordAskingServer server;
    ASSERT_GT(server.port(), 0);
    QTemporaryDir home;
    const QString passFile = home.filePath("pgpass");
    const QByteArray passFileBytes = passFile.toLocal8Bit();
    const EnvGuard noPassword("PGPASSWORD", nullptr);
    const EnvGuard file("PGPASSFILE", &passFileBytes);
    const QString port = QString::number(server.port());
    // The %1 in the lines becomes the server's port. In the last case one line fails on the host
    // and the other on the user, so the file is read but gives no password.
    const struct {
        const char *lines;
        QFile::Permissions mode;
        const char *state;
    } cases[] = {
        {nullptr, {}, "there is no such file"},
        // libpq reads no password from a file that others may read.
        {"127.0.0.1:%1:*:tarvex:choose-one\n",
         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
         "it is not read while others may read it (chmod 600 it)"},
        {"otherhost:%1:*:tarvex:choose-one\n127.0.0.1:%1:*:someoneelse:x\n",
         QFile::ReadOwner | QFile::WriteOwner, "no line of it matches"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        QFile::remove(passFile);
        if (c.lines) {
            QFile f(passFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QString::fromLatin1(c.lines).arg(port).toLatin1());
            f.close();
            // A new file's mode depends on the process's umask, so the mode the case is about is
            // set explicitly.
            ASSERT_TRUE(f.setPermissions(c.mode));
        }
        db::Connection conn;
        conn.setConnectionString("Backend=PostgreSQL;Data Source=127.0.0.1;Port=" + port +
                                 ";Server Database=tarvex;User ID=tarvex;Initial Catalog=Jail");
        try {
            conn.open();
            ADD_FAILURE() << "signed in without a password";
        } catch (const db::Error &e) {
            // The three texts go in with one arg() call, so a percent sign in the path is not
            // taken for a place marker.
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "Cannot connect to PostgreSQL database 'tarvex' on '127.0.0.1': the server asks "
                          "for the password of tarvex and none was found. It is taken from PGPASSWORD (not "
                          "set) or else from the password file %1 that PGPASSFILE names: %2; a line "
                          "127.0.0.1:%3:*:tarvex:PASSWORD gives it.")
                          .arg(passFile, QLatin1String(c.state), port));
        }
    }
}
