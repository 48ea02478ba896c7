/*
 * The constructor creates the trigger and the destructor drops it, both on the same connection and
 * under a name built from table and event. SQLite raises the error in the trigger itself, while
 * the other branch needs a PL/pgSQL function beside it. Two objects for the same table and event
 * can't live at once in one schema, as their names would clash.
 */
#pragma once
// A statement that fails inside whatever transaction runs it: a trigger on a table of the
// connection's own database raises "injected failure" before each INSERT, UPDATE or DELETE,
// until the object goes.
#include "platform/db/Connection.h"
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace tvxtest {

class InjectedFailure {
public:
    // `event`: "INSERT", "UPDATE" or "DELETE".
    InjectedFailure(db::Connection &c, const QString &table, const QString &event)
        : m_c(c), m_name(QStringLiteral("inject_") + table.toLower() + '_' + event.toLower()),
          m_table(table.toLower()), m_schema(c.databaseName().toLower()) {
        QSqlQuery q(c.sqlDatabase());
        if (c.backend() == db::Backend::SQLite) {
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, "
                                              "'injected failure'); END")
                                   .arg(m_name, event, table)))
                << q.lastError().text().toStdString();
            return;
        }
        // The function comes first because the trigger refers to it.
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                          "BEGIN RAISE EXCEPTION 'injected failure'; END $$")
                               .arg(m_schema, m_name)))
            << q.lastError().text().toStdString();
        EXPECT_TRUE(
            q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3.%4 FOR EACH ROW EXECUTE FUNCTION "
                                  "%3.%1()")
                       .arg(m_name, event, m_schema, m_table)))
            << q.lastError().text().toStdString();
    }
    // PostgreSQL refuses statements in a failed transaction until it is rolled back, so roll back
    // before this object goes, or the drops fail unnoticed.
    ~InjectedFailure() {
        QSqlQuery q(m_c.sqlDatabase());
        if (m_c.backend() == db::Backend::SQLite) {
            q.exec(QStringLiteral("DROP TRIGGER %1").arg(m_name));
            return;
        }
        // The trigger goes first: PostgreSQL won't drop a function that a trigger still uses.
        q.exec(QStringLiteral("DROP TRIGGER %1 ON %2.%3").arg(m_name, m_schema, m_table));
        q.exec(QStringLiteral("DROP FUNCTION %1.%2()").arg(m_schema, m_name));
    }
    InjectedFailure(const InjectedFailure &) = delete;
    InjectedFailure &operator=(const InjectedFailure &) = delete;

private:
    // Held by reference: the connection must outlive this object.
    db::Connection &m_c;
    // Table "Booking" with "INSERT" gives m_name "inject_booking_insert".
    QString m_name, m_table, m_schema;
};

} // namespace tvxtest
