#pragma once
// Rows that nearly every action reads again and that change seldom: the site's options and the
// signed-in officer's own user, employee and agency rows. Each workstation keeps what it read for
// a short while, so that opening a record view or booking an inmate does not ask the server the
// same questions a dozen times; a change made on another workstation reaches this one within that
// while, and this workstation's own writes are seen at once (their writers forget the row).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace db {
class Connection;
}

namespace keptreads {

// How long a row is kept, in milliseconds (default one minute; 0 keeps nothing).
int lifetime();
void setLifetime(int ms);

// The key of a row of `connection`'s database: empty (nothing kept) while the connection has no
// connection string yet. Parts compare without regard to case, as the server compares them.
QString key(const db::Connection *connection, const QStringList &parts);

// The fresh value kept under the connection's key, or else what `read` answers, kept from then on
// (an exception of `read` keeps nothing). An invalid QVariant is an answer too: "no such row".
QVariant read(const db::Connection *connection, const QStringList &parts,
              const std::function<QVariant()> &read);
void forget(const QString &key);
void forgetAll();

} // namespace keptreads
