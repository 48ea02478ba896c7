#pragma once
// Moments from the date and time of day that the workstation's clock shows (what an officer types,
// what a row keeps). Where daylight saving ends the clock repeats an hour, and a time of that hour
// names two moments; where it begins an hour is skipped, and a time of that hour names none.
#include <QDateTime>

namespace os {

// The moments the local date and time name, earliest first: two in the repeated hour, none in the
// skipped one, one otherwise. Independent of what the process asked the clock before.
QList<QDateTime> localMoments(const QDate &date, const QTime &time);

// The moment a local date and time name. In the repeated hour that is the later of the two that is
// not after `now` (a time typed or kept is mostly of what has happened, and of the latest pass of
// that hour that has), or the earlier when both are after it. A time in the skipped hour names no
// moment: invalid.
QDateTime localMoment(const QDate &date, const QTime &time,
                      const QDateTime &now = QDateTime::currentDateTime());
// The same for a clock's reading as a row gives it back (invalid stays invalid).
QDateTime localMoment(const QDateTime &reading, const QDateTime &now = QDateTime::currentDateTime());

// The start of the minute of `t`, in the same pass of a repeated hour (a box offered at now).
QDateTime startOfMinute(const QDateTime &t);

} // namespace os
