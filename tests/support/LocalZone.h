#pragma once
// The process's local time zone set for one test, as a workstation of a jail has it (one with
// daylight saving), and given back at the end:
//
//   tvxtest::LocalZone zone("America/Chicago");
//   QDateTime(QDate(2026, 7, 1), QTime(0, 0)).offsetFromUtc(); // -5 hours
#include <QByteArray>
#include <ctime>

namespace tvxtest {

class LocalZone {
public:
    explicit LocalZone(const char *zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace tvxtest
