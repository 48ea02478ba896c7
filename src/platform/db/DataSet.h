#pragma once
// Datasets: the rows of one statement held in memory, a current row, fields, edit states and the
// events that data modules hang their rules on.
//
//   DataSet q(&conn);
//   q.setSql("SELECT * FROM TARVEX (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO");
//   q.setParam("BOOKNO", no);
//   q.open();
//   for (q.first(); !q.eof(); q.next()) use(q.fieldByName("LNAME")->asString());
//   q.edit(); q.fieldByName("LNAME")->setValue("DOE"); q.post();
//
// Writes go to the update table (the first table after FROM unless set) by its key: the UniqueKey
// column when the dataset has one, else the table's primary key. Before an edit the current row is
// read again from the database. Events are plain callbacks; a handler throws db::Abort to cancel
// quietly or any exception to fail the operation.
#include "Connection.h"
#include "Money.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class PgRows;

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class FieldType { Unknown, String, Memo, Integer, LargeInt, Float, Currency, Boolean, DateTime, Blob };

class DataSet;

class Field {
public:
    QString name() const { return m_name; }
    FieldType type() const { return m_type; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_dataSet; }
    bool isCalculated() const { return m_calculated; }

    bool isNull() const;
    QVariant value() const;       // typed: QString, qint64, double, bool, QDateTime, QByteArray
    QVariant oldValue() const;    // value before the current edit
    void setValue(const QVariant &v); // dataset must be in Edit or Insert (calculated: in OnCalcFields)
    void clear() { setValue(QVariant()); }

    QString asString() const;     // text trimmed of trailing blanks; null -> ""
    qint64 asInteger() const;     // null/invalid -> 0
    double asFloat() const;
    bool asBoolean() const;       // numbers: non-zero; texts: "1"/"TRUE"/"T"/"Y"
    QDateTime asDateTime() const; // null -> invalid
    QDate asDate() const { return asDateTime().date(); }
    QTime asTime() const { return asDateTime().time(); }
    QByteArray asBytes() const;
    void setAsString(const QString &text); // converts to the field's type; "" -> null
    // The value setAsString writes for `text` (its onSetText aside); throws Error when the text
    // does not convert.
    QVariant valueOfText(const QString &text) const;
    // Money exactly as stored (PostgreSQL's numeric text digit by digit); null -> zero. Written as
    // decimal text, so no binary fraction reaches the server.
    Money asMoney() const;
    void setMoney(Money m);

    // The text a grid or label shows: OnGetText, else the display format, else the default form.
    QString displayText() const;

    // Presentation settings, free for modules and screens to set.
    QString displayLabel;
    QString displayFormat; // date-times: site format tokens (yyyy mm dd hh nn ss am/pm); numbers: #,##0.00
    int displayWidth = 0;
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    bool updatable = true; // false keeps the field out of INSERT and UPDATE statements

    std::function<QString(const Field &)> onGetText;
    std::function<void(Field &, const QString &)> onSetText;
    std::function<void(Field &)> onChange;   // after a value was set
    std::function<void(Field &)> onValidate; // before a value is set; throw to refuse

private:
    friend class DataSet;
    DataSet *m_dataSet = nullptr;
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    int m_index = -1;
    bool m_calculated = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

using Bookmark = quint64;
using DataSetEvent = std::function<void(DataSet &)>;

// Adds `next` after the handler `event` already holds. A dataset's events are shared by the module
// that owns it and the screens that show it: a handler is added to, never put in place of another.
void chainEvent(DataSetEvent &event, DataSetEvent next);

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(Connection *connection = nullptr, QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *c);
    Connection *connection() const { return m_connection; }

    // --- statement --------------------------------------------------------------------------
    // SQL is kept as lines, as the search filters rewrite it line by line. Setting it closes the
    // dataset and re-derives the parameters (values of parameters that keep their name stay).
    void setSql(const QString &sql);
    void setSqlLines(const QStringList &lines);
    QString sql() const { return m_sql.join('\n'); }
    QStringList sqlLines() const { return m_sql; }
    // Table mode: SELECT * FROM table [ORDER BY orderFields].
    void setTableName(const QString &table);
    QString tableName() const { return m_tableName; }
    void setOrderFields(const QString &fields); // table mode: ";" or "," separated
    QString orderFields() const { return m_orderFields; }
    // Table mode: only the rows meeting this condition (the program's own SQL text; empty: all).
    // An open table opens again with it.
    void setTableFilter(const QString &condition);
    QString tableFilter() const { return m_tableFilter; }

    Params &params() { return m_params; }
    const Params &params() const { return m_params; }
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const { return m_params.value(name); }

    void setMacro(const QString &name, const QString &sqlText); // `&Name` in the SQL
    QString macro(const QString &name) const;

    void setUpdateTable(const QString &table) { m_updateTable = table; }
    QString updateTable() const; // as set, else parsed from the SQL
    // The same table with the database prefix the statement gives it ("Cfg..CFGAGNCY"): rows are
    // read again, written and deleted there.
    QString updateTableReference() const;
    bool readOnly = false;
    bool trimText = true;

    // --- open, close, refresh --------------------------------------------------------------
    void open();
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    void refresh();          // re-runs the statement, staying on the row with the same key
    void refreshRecord();    // reads the current row again from the update table
    // Whether the current row holds what the server stored: false for a row added here and not
    // read again since, which lacks what the server filled in (defaults, numbers).
    bool rowReadBack() const;

    // --- navigation ------------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_rows.empty(); }
    int recordCount() const { return int(m_rows.size()); }
    int recNo() const { return m_cur; } // 0-based; -1 when empty
    void setRecNo(int row);
    bool locate(const QString &fields, const QVariant &values, LocateOptions options = {});
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultField);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b);
    // While disabled, observers (grids, binders) are not told of scrolling; enable tells them once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- fields ----------------------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int i) const { return m_fields[size_t(i)]; }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // throws Error "Field 'X' not found"
    QVariant value(const QString &fieldName) const { return fieldByName(fieldName)->value(); }
    // A calculated field, filled by onCalcFields; declare before opening.
    Field *addCalculatedField(const QString &name, FieldType type);
    // Value of field i in row r, as the grid model reads it (calculated fields included).
    QVariant valueAt(int row, int fieldIndex) const;
    // The display text of field i in row r (its OnGetText handler included) without making r the
    // current row: no scrolling, no events, the current row stays where it is.
    QString displayTextAt(int row, int fieldIndex) const;

    // --- editing ---------------------------------------------------------------------------
    // Reads the row again, puts it in edit, then shows it (rowChanged) and reports the new state.
    void edit();
    void insert(); // new row before the current one
    void append(); // new row at the end
    void post();
    void cancel();
    void remove();
    bool modified() const { return m_modified; }
    // The row being inserted: its empty yes/no columns take the default their table declares, as
    // the server would store them, so that it shows them decided before it is saved.
    void setDeclaredDefaults();
    // Applies pending changes when the dataset is editing (as a grid does when it leaves a row).
    void checkBrowseMode();
    // An editor holding typed text it has not written yet (a money box with text that is no
    // amount) settles it before the row is posted or left: `settle` writes it, or throws to refuse
    // and the row is neither posted nor left. The registration ends with the editor.
    void addPendingEdit(QObject *editor, std::function<void()> settle);

    // --- master-detail ---------------------------------------------------------------------
    // The detail's parameters named like the master's fields take the master's current values;
    // the detail re-opens whenever the master scrolls, opens or refreshes.
    void setMaster(DataSet *master, const QString &masterFields);
    DataSet *master() const { return m_master; }

    // --- events ----------------------------------------------------------------------------
    DataSetEvent beforeOpen, afterOpen, beforeClose, afterClose;
    DataSetEvent beforeInsert, afterInsert, onNewRecord;
    DataSetEvent beforeEdit, afterEdit, beforePost, afterPost, beforeCancel, afterCancel;
    DataSetEvent beforeDelete, afterDelete, beforeScroll, afterScroll, onCalcFields;
    // Stores a new row when posted: runs `store` (the INSERT), perhaps more than once, inside work of
    // its own; empty: `store` runs as is. Numbering puts the drawing of a row's number here, so
    // that the number is drawn in the transaction that stores the row.
    std::function<void(DataSet &, const std::function<void()> &store)> storeNewRow;

signals:
    void opened();
    void closed();
    void stateChanged();
    void currentChanged(int row);
    void rowChanged(int row);
    void rowInserted(int row);
    void rowRemoved(int row);
    void fieldChanged(db::Field *field);
    void dataReset();

protected:
    // The steps that record locks (and other subclasses) wrap. Each runs the base behaviour.
    virtual void doEdit();
    virtual void doDelete();
    virtual void doPost();
    virtual void doCancel();
    virtual void doClose();
    bool wasInserting() const { return m_wasInserting; }
    // The SQL that open() runs: macros expanded, ready for translateSql().
    virtual QString statementText() const;

private:
    friend class Field;
    struct Row {
        QVariantList values;
        QVariantList old;
        Bookmark id = 0;
        bool calcDone = false;
        bool added = false; // inserted here and not read again since
        int pending = -1; // the row of m_pending not yet read into values
    };
    // The row, its values read from the server's answer first where they are still there.
    Row &readyRow(int row) const;
    // One value of a row, read without reading the rest of a row still in the server's answer.
    QVariant cellAt(int row, int fieldIndex) const;

    void fetch();
    // Reads the current row again from the update table without showing it; false when there was
    // nothing to read it by.
    bool readRowAgain();
    void startInsert(bool atEnd);
    void deriveParams();
    void resolveKey();
    void setCurrent(int row, bool scrollEvents = true);
    void calcRow(int row) const;
    void notifyScroll();
    void masterChanged();
    QVariant rawValue(int fieldIndex) const;
    void cacheValue(int row, int fieldIndex, const QVariant &v) const;
    void writeValue(int fieldIndex, const QVariant &v);
    void ensureBrowse(const char *what) const;
    QStringList writableColumns() const;
    Params keyParams(const Row &row) const;

    Connection *m_connection = nullptr;
    QStringList m_sql;
    QString m_tableName;
    QString m_orderFields;
    QString m_tableFilter;
    void setTablePart(QString &part, const QString &value);
    QString m_updateTable;
    Params m_params;
    QList<QPair<QString, QString>> m_macros;
    std::vector<std::unique_ptr<Field>> m_fieldStore; // every field ever made: pointers stay valid
    std::vector<Field *> m_fields;                    // the fields of the open statement, in order
    std::vector<Field *> m_calcFields;                // declared before open
    QHash<QString, int> m_fieldIndex;
    std::vector<Row> m_rows;
    std::shared_ptr<const PgRows> m_pending; // the answer the pending rows are read from
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    DataSetState m_state = DataSetState::Inactive;
    bool m_modified = false;
    bool m_wasInserting = false;
    bool m_readAgain = false; // doEdit read the row again: edit() shows it once the row is in edit
    int m_editRow = -1;
    void settlePendingEdits();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pendingEdits;
    Bookmark m_nextId = 1;
    int m_disableCount = 0;
    bool m_scrollPending = false;
    QStringList m_keyFields;
    QList<int> m_keyIndexes;
    DataSet *m_master = nullptr;
    QStringList m_masterFields;
    QList<QMetaObject::Connection> m_masterConns;
    bool m_inCalc = false;
};

} // namespace db
