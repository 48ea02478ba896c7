#include "LocalTime.h"
#include <algorithm>

namespace os {

QList<QDateTime> localMoments(const QDate &date, const QTime &time) {
    QList<QDateTime> out;
    if (!date.isValid() || !time.isValid()) return out;
    // The clock's reading taken as if it were UTC; each offset in force around it gives one
    // candidate, kept when the clock shows exactly that reading at it. Converting from UTC to
    // local time has one answer, where the other way round depends on the C library's guesses.
    const QDateTime asUtc(date, time, Qt::UTC);
    QList<int> offsets;
    for (const qint64 hours : {-26, 0, 26}) {
        const int o = asUtc.addSecs(hours * 3600).toLocalTime().offsetFromUtc();
        if (!offsets.contains(o)) offsets << o;
    }
    for (const int o : offsets) {
        const QDateTime m = asUtc.addSecs(-o).toLocalTime();
        if (m.date() == date && m.time() == time && !out.contains(m)) out << m;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QDateTime localMoment(const QDate &date, const QTime &time, const QDateTime &now) {
    const QList<QDateTime> moments = localMoments(date, time);
    if (moments.isEmpty()) return {};
    for (auto m = moments.crbegin(); m != moments.crend(); ++m)
        if (*m <= now) return *m;
    return moments.first();
}

QDateTime localMoment(const QDateTime &reading, const QDateTime &now) {
    if (!reading.date().isValid() || !reading.time().isValid()) return {};
    const QDateTime m = localMoment(reading.date(), reading.time(), now);
    return m.isValid() ? m : reading;
}

QDateTime startOfMinute(const QDateTime &t) {
    return t.addMSecs(-(t.time().second() * 1000 + t.time().msec()));
}

} // namespace os
