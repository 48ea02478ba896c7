#pragma once
// The process's local time zone set for one test, as a workstation of a jail has it (one with
// daylight saving), and given back at the end:
//
//   tvxtest::LocalZone zone("America/Chicago");
//   QDateTime(QDate(2026, 7, 1), QTime(0, 0)).offsetFromUtc(); // -5 hours
//
// and a clock's reading checked against the moments a test took before and after it, and the minute
// a test's history of rows ends.
#include "platform/os/LocalTime.h"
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

// Whether the clock's reading `t` (a stored date and time, a stamp in a name) names a moment from
// `from` to `to`: in the hour the clock repeats it names two, of which one may lie between them.
inline bool readingWithin(const QDateTime &t, const QDateTime &from, const QDateTime &to) {
    for (const QDateTime &m : os::localMoments(t.date(), t.time()))
        if (from <= m && m <= to) return true;
    return false;
}

// The minute before which a test lays out a history of rows (check-outs, stays, absences): the
// current one, or where the clock went back an hour within `span` before now (or goes back in the
// coming minutes), the minute before that hour first began. Rows keep the clock's reading, and
// readings run in the order of their moments only where the clock does not repeat an hour.
inline QDateTime historyBase(qint64 span = 8 * 3600) {
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime from = now.addSecs(-span), to = now.addSecs(600);
    if (to.offsetFromUtc() >= from.offsetFromUtc()) return os::startOfMinute(now);
    while (from.secsTo(to) > 1) { // the first second of the later offset
        const QDateTime mid = from.addSecs(from.secsTo(to) / 2);
        (mid.offsetFromUtc() == from.offsetFromUtc() ? from : to) = mid;
    }
    const int repeated = from.offsetFromUtc() - to.offsetFromUtc();
    return os::startOfMinute(to.addSecs(-repeated - 60));
}

} // namespace tvxtest
