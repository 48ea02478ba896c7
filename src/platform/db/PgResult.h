#pragma once
// Internal to the data layer: statements with parameters on PostgreSQL, run in one exchange with
// the server.

#include <QList>
#include <QSqlResult>
#include <QVariant>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// libpq's parameters of a statement: text, but binary for byte arrays; null for a null value.
struct PgParams {
    explicit PgParams(const QList<QVariant> &values);
    int count() const { return int(pointers.size()); }
    QList<QByteArray> texts;
    std::vector<const char *> pointers;
    std::vector<int> lengths, formats;
    std::vector<unsigned int> types;
};

// The rows of a finished statement as the server sent them, each value converted when it is read:
// a list reads few of its many rows. Kept alive by whoever still reads them.
class PgRows {
public:
    PgRows(pg_result *result, QSql::NumericalPrecisionPolicy policy);
    ~PgRows();
    PgRows(const PgRows &) = delete;
    PgRows &operator=(const PgRows &) = delete;
    pg_result *result() const { return m_result; }
    int rowCount() const;
    int columnCount() const;
    // As the driver reads it: a typed null for a null value.
    QVariant value(int row, int column) const;

private:
    pg_result *m_result;
    QSql::NumericalPrecisionPolicy m_policy;
};

// A result for the Qt driver's connection that sends the statement with its values in one
// exchange (the driver's own prepares a named statement, executes it and frees it: three).
// Values are read as the driver reads them: same types, same conversions.
class PgResult final : public QSqlResult {
public:
    PgResult(const QSqlDriver *driver, pg_conn *conn);
    ~PgResult() override;
    // The rows of the last statement, to be read after this result is gone; null when it failed.
    std::shared_ptr<const PgRows> rows() const { return m_data; }

protected:
    bool prepare(const QString &query) override;
    bool exec() override;
    bool reset(const QString &query) override;
    QVariant data(int i) override;
    bool isNull(int i) override;
    bool fetch(int i) override;
    bool fetchFirst() override;
    bool fetchLast() override;
    int size() override;
    int numRowsAffected() override;
    QSqlRecord record() const override;

private:
    bool run(const QList<QVariant> &values);
    void clear();
    pg_result *answer() const { return m_data ? m_data->result() : nullptr; }
    int rowCount() const { return m_data ? m_data->rowCount() : 0; }

    pg_conn *m_conn;
    std::shared_ptr<PgRows> m_data;
    QByteArray m_text; // with $1, $2, ... for the parameters
};

} // namespace db
