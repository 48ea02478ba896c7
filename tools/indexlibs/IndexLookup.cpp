/*
 * Lets an officer search a table of persons or businesses in a modal window and answers the key of
 * the row chosen. Two fixed descriptions supply the tables, search boxes, grid columns and add
 * fields, so one window class serves both indexes. A call picks a description, opens a connection,
 * builds the window, checks the business type and then runs the dialog. Filled search boxes become
 * conditions with bound values; a row added from the window is found again by its new key, so the
 * officer confirms it like any other result. A cancelled window answers an empty string, while a
 * failure to get started answers the error text. The owner window's handle is the one state kept
 * between calls and has to be set before a lookup that should use it.
 */
#include "IndexLookup.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/UniqueKey.h"
#include "foundation/procedures/NumberingProcedure.h"
#include "platform/db/Formats.h"
#include "platform/libs/SharedLibrary.h"
#include "platform/ui/RefusedKeys.h"
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <functional>
#include <memory>

namespace indexlib {

namespace {

// The handle is returned by reference, so the same function serves to read it and to set it. Zero
// means that no owner was given.
std::uintptr_t &ownerHandle() {
    static std::uintptr_t h = 0;
    return h;
}

// A search asks the server for one row more than this. With 501 rows back, the window knows there
// are more matches and shows the first 500.
constexpr int kRowLimit = 500;
// The fixed width matters to nextKey: zero-padded keys of equal length sort as text in the order
// of their numbers, so MBI000000000009 comes before MBI000000000010 and MAX finds the latest.
constexpr int kKeyDigits = 12; // keys are the prefix and 12 digits: 15 characters

// How a search box matches.
enum class Match { Prefix, Date, AnyOf };

// Prefix and Date criteria read only the first entry of columns. The specs fill this struct by
// position, so a field added or moved here shifts the initialisers of both indexes.
struct Criterion {
    const char *objectName;
    const char *label;
    QStringList columns; // AnyOf: every column compared for equality
    Match match;
    const char *placeholder = "";
};

// The order of the grid columns carries meaning: search and choose take the key from the first
// one, and the second is the column results are sorted by. The width is a minimum, which longer
// contents may exceed.
struct GridColumn {
    const char *column;
    const char *title;
    int width;
};

// A column of the add window; a non-empty choice list makes a drop-down.
struct NewField {
    const char *objectName;
    const char *label;
    const char *column;
    // Limits what is typed into a text box and also drops code-table entries whose code is longer.
    // Date boxes don't use it.
    int maxLength;
    bool required = false;
    bool date = false;
    // This list alone decides that the field is a drop-down, even when codeTable supplies the
    // entries. Its codes are offered only when the table yields none, and its empty entry is
    // skipped because fillChoices adds a blank line itself.
    QStringList choices = {};
    const char *searchBox = nullptr; // the search box whose text starts it
    bool address = false;            // a part of the person's current address (MNI_Add)
    const char *codeTable = nullptr; // the site's code table (CODE, DESCRIPT) whose descriptions it lists
};

// The table name also tells the two indexes apart: a name starting with "MBI" switches on the
// business type condition and the business columns in LookupWindow.
struct IndexSpec {
    QString windowName, title, table, keyColumn, keyPrefix, addWindowName, addTitle, addButtonText, noun;
    // The site's sequence that numbers a new row (empty: the prefix and the highest key plus one).
    QString numberType;
    // One criterion has to be named edtIdentifier and compare the key column, because run and
    // addNew put a key into that box and search for it.
    QList<Criterion> criteria;
    QList<GridColumn> grid;
    // A field's searchBox has to be the objectName of one of the criteria, as addNew uses the box
    // it finds under that name without testing it.
    QList<NewField> newFields;
};

// Built on the first call and kept for the life of the library, so the window can hold a reference
// to it. The fields marked as address are written to MNI_Add, the others to the person's own row.
const IndexSpec &personIndex() {
    static const IndexSpec s{
        QStringLiteral("frmMNILookup"),
        QStringLiteral("Master Name Index"),
        QStringLiteral("MNI"),
        QStringLiteral("KORVID"),
        QStringLiteral("MNI"),
        QStringLiteral("frmMNIAddPerson"),
        QStringLiteral("Add New Person"),
        QStringLiteral("&Add New Person..."),
        QStringLiteral("person"),
        QStringLiteral("MNI"),
        {{"edtLastName", "&Last Name", {"LNAME"}, Match::Prefix},
         {"edtFirstName", "&First Name", {"FNAME"}, Match::Prefix},
         {"edtMiddleName", "&Middle Name", {"MNAME"}, Match::Prefix},
         {"edtDOB", "&Date of Birth", {"DOB"}, Match::Date, "mm/dd/yyyy"},
         {"edtIdentifier",
          "&Identifier",
          {"KORVID", "SSN", "IDNO", "SID", "FBI", "OCA"},
          Match::AnyOf,
          "MNI no., SSN, ID, SID, FBI or OCA"}},
        {{"KORVID", "MNI No", 125},
         {"LNAME", "Last Name", 130},
         {"FNAME", "First Name", 110},
         {"MNAME", "Middle Name", 90},
         {"TITLE", "Sfx", 40},
         {"DOB", "DOB", 85},
         {"SEX", "Sex", 40},
         {"RACE", "Race", 45},
         {"SSN", "SSN", 95},
         {"IDNO", "ID No", 110}},
        {{"edtNewLastName", "&Last Name", "LNAME", 20, true, false, {}, "edtLastName"},
         {"edtNewFirstName", "&First Name", "FNAME", 15, false, false, {}, "edtFirstName"},
         {"edtNewMiddleName", "&Middle Name", "MNAME", 15, false, false, {}, "edtMiddleName"},
         {"edtNewSuffix", "S&uffix", "TITLE", 5},
         {"edtNewDOB", "&Date of Birth", "DOB", 10, false, true, {}, "edtDOB"},
         {"cbNewSex", "&Sex", "SEX", 1, false, false, {"", "M", "F", "U"}, nullptr, false, "Cfg..CFGGEND"},
         {"cbNewRace",
          "&Race",
          "RACE",
          2,
          false,
          false,
          {"", "W", "B", "A", "I", "U"},
          nullptr,
          false,
          "Cfg..CFGRACE"},
         {"edtNewSSN", "SS&N", "SSN", 11},
         {"edtNewHouseNo", "&House No", "HouseNu", 6, false, false, {}, nullptr, true},
         {"edtNewStreet", "S&treet", "Street", 30, false, false, {}, nullptr, true},
         {"edtNewCity", "Cit&y", "City", 18, false, false, {}, nullptr, true},
         {"edtNewState", "St&ate", "State", 2, false, false, {}, nullptr, true},
         {"edtNewZip", "&Zip", "Zip", 5, false, false, {}, nullptr, true}}};
    return s;
}

// The empty number type sends nextKey to the highest stored key instead of a site sequence. The
// address columns belong to the business row itself, so none of these fields is marked as an
// address part.
const IndexSpec &businessIndex() {
    static const IndexSpec s{
        QStringLiteral("frmMBILookup"),
        QStringLiteral("Master Business Index"),
        QStringLiteral("MBI..MBI"),
        QStringLiteral("KORVBID"),
        QStringLiteral("MBI"),
        QStringLiteral("frmMBIAddBusiness"),
        QStringLiteral("Add New Business"),
        QStringLiteral("&Add New Business..."),
        QStringLiteral("business"),
        QString(),
        {{"edtName", "&Name", {"NAME"}, Match::Prefix},
         {"edtCity", "Cit&y", {"City"}, Match::Prefix},
         {"edtIdentifier", "&Identifier", {"KORVBID", "Phone"}, Match::AnyOf, "MBI no. or phone"}},
        {{"KORVBID", "MBI No", 125},
         {"NAME", "Name", 190},
         {"DBA", "Doing Business As", 130},
         {"Street", "Street", 120},
         {"City", "City", 110},
         {"State", "St", 35},
         {"Phone", "Phone", 100}},
        {{"edtNewName", "&Name", "NAME", 60, true, false, {}, "edtName"},
         {"edtNewDBA", "&Doing Business As", "DBA", 60},
         {"edtNewHouseNo", "&House No", "HouseNu", 6},
         {"edtNewStreet", "&Street", "Street", 30},
         {"edtNewCity", "Cit&y", "City", 18, false, false, {}, "edtCity"},
         {"edtNewState", "S&tate", "State", 2},
         {"edtNewZip", "&Zip", "Zip", 5},
         {"edtNewPhone", "&Phone", "Phone", 15}}};
    return s;
}

// A social security number in the one form the site stores and its searches compare
// ("123-45-6789"), from nine digits typed with or without dashes and blanks; empty otherwise.
QString siteSsn(const QString &text) {
    // For example "123 45 6789" becomes "123456789" here, passes the test for exactly nine digits
    // and is put together as "123-45-6789". Eight digits, or a letter among them, give an empty
    // answer.
    QString digits = text;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    static const QRegularExpression nine(QStringLiteral("^\\d{9}$"));
    if (!nine.match(digits).hasMatch()) return {};
    return digits.left(3) + '-' + digits.mid(3, 2) + '-' + digits.mid(5);
}

bool isSsnColumn(const QString &column) {
    return column.compare(QLatin1String("SSN"), Qt::CaseInsensitive) == 0;
}

// The index's own date format.
const char *const kDateFormat = "mm/dd/yyyy";

// A date of birth (the index's only dates) as officers type it in the index's format
// ("03/15/1980", "3/15/80", "03151980"; a two-digit year is never a year to come), or as the
// program hands it on ("1980-03-15"); invalid otherwise.
QDate parseDate(const QString &text) {
    // The year-first form is tried on its own before the index's format, so a date handed on by
    // the program never reaches the month-first reading.
    const QString t = text.trimmed();
    const QDate iso = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (iso.isValid()) return iso;
    return db::readDateTimeEntry(t, QLatin1String(kDateFormat), db::TwoDigitYears::Past).value.date();
}

// A date box shows the date its text reads as once the officer leaves it; other text stays as typed.
void showDateOnLeaving(QLineEdit *e) {
    // Rewriting the text with setText does not emit editingFinished, so the handler cannot set
    // itself off again.
    auto show = [e] {
        const QDate d = parseDate(e->text());
        if (d.isValid()) e->setText(d.toString(QStringLiteral("MM/dd/yyyy")));
    };
    // The box is the context object of the connection as well, so the handler goes when the box
    // does.
    QObject::connect(e, &QLineEdit::editingFinished, e, show);
    // Run once at set-up for text already in the box. That is why addNew fills in its starting
    // text before calling this function.
    show();
}

// The Pelorin.ini beside the Lib folder this library was loaded from; empty when there is none.
QString iniBesideLibrary() {
    // The address of a function compiled into this library identifies the library's own file. From
    // /site/Lib/x.so the folder is /site/Lib, cdUp moves to /site, and the ini file is looked for
    // there.
    const QString lib = libs::fileContaining(reinterpret_cast<const void *>(&runLookup));
    if (lib.isEmpty()) return {};
    QDir d = QFileInfo(lib).dir();
    if (!d.cdUp()) return {};
    // The names are listed and compared without regard to case, so PELORIN.INI is found too on a
    // file system that tells cases apart.
    for (const QString &e : d.entryList({QStringLiteral("*.ini")}, QDir::Files))
        if (e.compare(QLatin1String("Pelorin.ini"), Qt::CaseInsensitive) == 0) return d.filePath(e);
    return {};
}

// The site's name-index connection, closed with every session of this library when it goes.
class IndexConnection {
public:
    // An exception while connecting leaves this constructor and ends in runLookup's handler,
    // before any window exists.
    IndexConnection() {
        const QString ini = iniBesideLibrary();
        if (ini.isEmpty()) {
            m_config = std::make_unique<TKvxConfigInfo>();
        } else {
            m_config = std::make_unique<TKvxConfigInfo>(nullptr, false);
            m_config->SetOverrideIniFileName(true);
            m_config->SetPelorinIni(ini);
        }
        m_db = connect(QStringLiteral("MNI"));
    }
    // Both connections are released before the remaining sessions are closed. The configuration
    // goes last of all, as a member declared ahead of them.
    ~IndexConnection() {
        m_cfg.reset();
        m_db.reset();
        db::closeAllSessions();
    }
    db::Connection &db() { return *m_db; }
    // The configuration database, where the site's sequences are drawn; opened when first asked.
    db::Connection &cfg() {
        // Only drawNumber asks for this connection, so a lookup that just searches, or that adds a
        // business, never opens it.
        if (!m_cfg) m_cfg = connect(QStringLiteral("CFG"));
        return *m_cfg;
    }

private:
    // The program name and the configuration are set before open. The connection is held by a
    // smart pointer from the start, so a throwing open does not leak it.
    std::unique_ptr<TKvxSQLDatabase> connect(const QString &programId) {
        auto c = std::make_unique<TKvxSQLDatabase>();
        c->SetProgramName(programId);
        c->SetKvxConfigInfo(m_config.get());
        c->open();
        return c;
    }

    // Declared before the connections, and so destroyed after them, because they are given a plain
    // pointer to it.
    std::unique_ptr<TKvxConfigInfo> m_config;
    std::unique_ptr<TKvxSQLDatabase> m_db, m_cfg;
};

// QWidget::find knows only widgets of this process. For another window's handle, or for zero, the
// answer is null and the dialog opens without a parent.
QWidget *ownerWidget() {
    const std::uintptr_t h = ownerHandle();
    return h ? QWidget::find(WId(h)) : nullptr;
}

void showError(QWidget *parent, const QString &title, const QString &text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("dlgIndexError"));
    box.exec();
}

// Dates of birth lose their time of day and nulls show as blank. Other values are trimmed, so
// padding in a fixed-width column reaches neither the grid nor the key that choose reads from it.
QString cellText(const QVariant &v, const QString &column) {
    if (v.isNull()) return {};
    if (column.compare(QLatin1String("DOB"), Qt::CaseInsensitive) == 0)
        return v.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    return v.toString().trimmed();
}

// The search window and its add window. It keeps references to the spec, the request and the
// connection, which therefore have to outlive it. The constructor builds all widgets;
// loadBusinessType is to be called before run, as it decides whether the lookup may go on.
class LookupWindow {
public:
    LookupWindow(const IndexSpec &spec, const LookupRequest &req, IndexConnection &conn)
        : m_spec(spec), m_req(req), m_conn(conn), m_db(conn.db()), m_dlg(ownerWidget()) {
        build();
    }

    // A key in the request is searched before the window appears, so its row is already selected
    // and the officer only has to confirm. The answer is empty unless the dialog was accepted.
    QString run() {
        if (!m_req.key.trimmed().isEmpty()) {
            m_boxes.value(QStringLiteral("edtIdentifier"))->setText(m_req.key.trimmed());
            search();
        }
        return m_dlg.exec() == QDialog::Accepted ? m_chosen : QString();
    }

private:
    // The widgets get the dialog, directly or through a layout, as their owner, so none is deleted
    // by hand. updateButtons comes last because it needs both the table and the Select button.
    void build() {
        m_dlg.setObjectName(m_spec.windowName);
        QString title = m_spec.title;
        if (!m_req.caller.isEmpty()) title += QStringLiteral(" - ") + m_req.caller;
        m_dlg.setWindowTitle(title);
        m_dlg.resize(900, 520);
        auto *top = new QVBoxLayout(&m_dlg);

        auto *caller = new QLabel(&m_dlg);
        caller->setObjectName(QStringLiteral("lblCaller"));
        QString callerText = QStringLiteral("Called from: %1")
                                 .arg(m_req.caller.isEmpty() ? QStringLiteral("-") : m_req.caller);
        if (!m_req.userName.isEmpty()) callerText += QStringLiteral("     User: ") + m_req.userName;
        caller->setText(callerText);
        top->addWidget(caller);
        // Kept because loadBusinessType later appends the type's name to this text.
        m_callerLabel = caller;

        auto *group = new QGroupBox(QStringLiteral("Search"), &m_dlg);
        auto *grid = new QGridLayout(group);
        // Three pairs of label and box fill a grid row of six columns. The fifth person criterion,
        // index 4, therefore has row 1 and col 1, which puts its label in grid column 2 and its
        // box in column 3.
        int col = 0, row = 0;
        for (const Criterion &c : m_spec.criteria) {
            auto *edit = new QLineEdit(group);
            edit->setObjectName(QLatin1String(c.objectName));
            edit->setPlaceholderText(QLatin1String(c.placeholder));
            auto *label = new QLabel(QLatin1String(c.label), group);
            label->setBuddy(edit);
            grid->addWidget(label, row, col * 2);
            grid->addWidget(edit, row, col * 2 + 1);
            QObject::connect(edit, &QLineEdit::returnPressed, [this] { search(); });
            if (c.match == Match::Date) showDateOnLeaving(edit);
            m_boxes.insert(QLatin1String(c.objectName), edit);
            if (++col == 3) {
                col = 0;
                ++row;
            }
        }
        auto *btnSearch = new QPushButton(QStringLiteral("&Search"), group);
        btnSearch->setObjectName(QStringLiteral("btnSearch"));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a search
        // box would then press one of them as well as search.
        btnSearch->setAutoDefault(false);
        auto *btnClear = new QPushButton(QStringLiteral("Clea&r"), group);
        btnClear->setObjectName(QStringLiteral("btnClear"));
        btnClear->setAutoDefault(false);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(btnClear);
        buttons->addWidget(btnSearch);
        // The business index has exactly three criteria, so row has already moved on to 1 and the
        // buttons land in row 2. The empty grid row between takes no height of its own.
        grid->addLayout(buttons, row + 1, 0, 1, 6);
        top->addWidget(group);
        QObject::connect(btnSearch, &QPushButton::clicked, [this] { search(); });
        QObject::connect(btnClear, &QPushButton::clicked, [this] {
            for (QLineEdit *e : m_boxes)
                e->clear();
            m_table->setRowCount(0);
            setStatus(QString());
            updateButtons();
        });

        m_table = new QTableWidget(&m_dlg);
        m_table->setObjectName(QStringLiteral("grdResults"));
        m_table->setColumnCount(int(m_spec.grid.size()));
        QStringList headers;
        for (const GridColumn &g : m_spec.grid)
            headers << QLatin1String(g.title);
        m_table->setHorizontalHeaderLabels(headers);
        for (int i = 0; i < m_spec.grid.size(); ++i)
            m_table->setColumnWidth(i, m_spec.grid[i].width);
        m_table->horizontalHeader()->setStretchLastSection(true);
        m_table->verticalHeader()->setVisible(false);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->setSelectionMode(QAbstractItemView::SingleSelection);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setAlternatingRowColors(true);
        top->addWidget(m_table, 1);
        // Selecting a row is what enables the Select button, whether the officer clicks it or
        // search selects it.
        QObject::connect(m_table, &QTableWidget::itemSelectionChanged, [this] { updateButtons(); });
        QObject::connect(m_table, &QTableWidget::cellDoubleClicked, [this](int, int) { choose(); });

        m_status = new QLabel(&m_dlg);
        m_status->setObjectName(QStringLiteral("lblStatus"));
        top->addWidget(m_status);

        auto *bottom = new QHBoxLayout;
        m_btnAdd = new QPushButton(m_spec.addButtonText, &m_dlg);
        m_btnAdd->setObjectName(QStringLiteral("btnAddNew"));
        m_btnAdd->setAutoDefault(false);
        m_btnSelect = new QPushButton(QStringLiteral("Selec&t"), &m_dlg);
        m_btnSelect->setObjectName(QStringLiteral("btnSelect"));
        m_btnSelect->setAutoDefault(false);
        auto *btnCancel = new QPushButton(QStringLiteral("&Cancel"), &m_dlg);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setAutoDefault(false);
        bottom->addWidget(m_btnAdd);
        bottom->addStretch();
        bottom->addWidget(m_btnSelect);
        bottom->addWidget(btnCancel);
        top->addLayout(bottom);
        QObject::connect(m_btnAdd, &QPushButton::clicked, [this] { addNew(); });
        QObject::connect(m_btnSelect, &QPushButton::clicked, [this] { choose(); });
        QObject::connect(btnCancel, &QPushButton::clicked, &m_dlg, &QDialog::reject);
        updateButtons();
    }

public:
    // The business type's name; a type that does not exist refuses every search and addition.
    bool loadBusinessType() {
        // The person index has no types, so it passes without a query.
        if (!m_spec.table.startsWith(QLatin1String("MBI"))) return true;
        // READUNCOMMITTED is SQL Server's hint to read without waiting for other sessions' locks,
        // at the price of perhaps seeing a row that is later rolled back. The search query uses it
        // too.
        const auto rows = m_db.rows(
            QStringLiteral(
                "SELECT Description FROM MBI..MBI_Type (READUNCOMMITTED) WHERE UniqueKey = :TYPEKEY"),
            {{QStringLiteral("TYPEKEY"), m_req.businessType}});
        if (rows.isEmpty()) return false;
        m_typeName = rows[0][0].toString().trimmed();
        m_callerLabel->setText(m_callerLabel->text() + QStringLiteral("     Type: ") + m_typeName);
        return true;
    }

private:
    // Goes by the spec's table, not by the request. The two agree because runLookup picks the spec
    // from the request.
    bool business() const { return m_spec.table.startsWith(QLatin1String("MBI")); }

    void setStatus(const QString &text) { m_status->setText(text); }

    void updateButtons() {
        // A table can have a current cell with nothing selected, so both are tested before a
        // choice is allowed.
        m_btnSelect->setEnabled(m_table->currentRow() >= 0 && !m_table->selectedItems().isEmpty());
    }

    // WHERE conditions from the fixed columns of the spec; the officer's texts travel as values.
    bool conditions(QStringList &where, db::Params &params) {
        // Numbers the parameters across all boxes. A last name and a date of birth give "LNAME
        // LIKE :P1" and "DOB >= :P2 AND DOB < :P3". Blank boxes add nothing, and the answer is
        // false only for a date that cannot be read, with the reason in the status line.
        int n = 0;
        for (const Criterion &c : m_spec.criteria) {
            const QString text = m_boxes.value(QLatin1String(c.objectName))->text().trimmed();
            if (text.isEmpty()) continue;
            switch (c.match) {
            case Match::Prefix: {
                const QString p = QStringLiteral("P%1").arg(++n);
                where << QStringLiteral("%1 LIKE :%2").arg(c.columns[0], p);
                params.set(p, text + '%');
                break;
            }
            case Match::Date: {
                const QDate d = parseDate(text);
                if (!d.isValid()) {
                    setStatus(QStringLiteral("\"%1\" is not a date: enter it as mm/dd/yyyy.").arg(text));
                    return false;
                }
                // A whole day as a half-open range: 03/15/1980 looks from midnight of the 15th up
                // to, but not including, midnight of the 16th. A stored value that carries a time
                // of day still matches.
                const QString from = QStringLiteral("P%1").arg(++n), to = QStringLiteral("P%1").arg(++n);
                where << QStringLiteral("%1 >= :%2 AND %1 < :%3").arg(c.columns[0], from, to);
                params.set(from, QDateTime(d, QTime(0, 0)));
                params.set(to, QDateTime(d.addDays(1), QTime(0, 0)));
                break;
            }
            case Match::AnyOf: {
                const QString p = QStringLiteral("P%1").arg(++n);
                // A number typed as an SSN finds the person in either spelling: the site's form, or
                // bare digits as some rows were stored.
                const QString ssn = siteSsn(text);
                // Typing 123456789 as the first filled box gives "KORVID = :P1 OR SSN IN (:P1S,
                // :P1D) OR IDNO = :P1" and so on, with P1S as 123-45-6789 and P1D as 123456789.
                // Text that is no full number is compared with SSN as typed, like the other
                // columns.
                QStringList any;
                for (const QString &col : c.columns) {
                    if (isSsnColumn(col) && !ssn.isEmpty())
                        any << QStringLiteral("%1 IN (:%2S, :%2D)").arg(col, p);
                    else
                        any << QStringLiteral("%1 = :%2").arg(col, p);
                }
                where << '(' + any.join(QStringLiteral(" OR ")) + ')';
                params.set(p, text);
                // Set under the same condition that put the two names into the SQL, so no
                // parameter is bound that the statement does not mention.
                if (!ssn.isEmpty()) {
                    params.set(p + 'S', ssn);
                    params.set(p + 'D', QString(ssn).remove(QLatin1Char('-')));
                }
                break;
            }
            }
        }
        return true;
    }

    // Fills the grid from the search boxes and selects the row with selectKey, or the first row
    // when none has it. An unreadable date, an empty search or a failing query leaves the earlier
    // results in the grid and only changes the status line.
    void search(const QString &selectKey = {}) {
        QStringList where;
        db::Params params;
        if (!conditions(where, params)) return;
        // Has to come before the business type is added below, which would otherwise count as a
        // condition and let an empty search list the type's businesses.
        if (where.isEmpty()) {
            setStatus(QStringLiteral("Enter a name, date of birth or identifier to search."));
            return;
        }
        if (business()) {
            where << QStringLiteral("BusinessTypeKey = :TYPEKEY");
            params.set(QStringLiteral("TYPEKEY"), m_req.businessType);
        }
        QStringList cols;
        for (const GridColumn &g : m_spec.grid)
            cols << QLatin1String(g.column);
        // Sorted by the second grid column and then by key, so that rows with equal names keep a
        // fixed order and the cut at the limit falls in the same place each time.
        const QString sql =
            QStringLiteral("SELECT TOP %1 %2 FROM %3 (READUNCOMMITTED) WHERE %4 ORDER BY %5, %6")
                .arg(kRowLimit + 1)
                .arg(cols.join(QStringLiteral(", ")), m_spec.table, where.join(QStringLiteral(" AND ")),
                     cols[1], m_spec.keyColumn);
        QList<QVariantList> rows;
        try {
            rows = m_db.rows(sql, params);
        } catch (const std::exception &e) {
            setStatus(QString::fromUtf8(e.what()));
            return;
        }
        const bool cut = rows.size() > kRowLimit;
        // The extra row has served its purpose as a sign of more matches and is not shown.
        if (cut) rows.removeLast();
        // Going through zero rows discards the old items together with the current row and
        // selection.
        m_table->setRowCount(0);
        m_table->setRowCount(int(rows.size()));
        int selectRow = rows.isEmpty() ? -1 : 0;
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < cols.size(); ++c)
                m_table->setItem(r, c, new QTableWidgetItem(cellText(rows[r].value(c), cols[c])));
            if (!selectKey.isEmpty() && rows[r].value(0).toString().trimmed() == selectKey) selectRow = r;
        }
        // Keys and names shown whole; the last column takes what is left.
        m_table->resizeColumnsToContents();
        // The content width is widened to the spec's width where it is smaller, so short results
        // do not squeeze the headings together.
        for (int c = 0; c < cols.size(); ++c)
            m_table->setColumnWidth(c, qMax(m_table->columnWidth(c), m_spec.grid[c].width));
        if (selectRow >= 0) m_table->selectRow(selectRow);
        if (rows.isEmpty())
            setStatus(QStringLiteral("No %1 matches the search.").arg(m_spec.noun));
        else if (cut)
            setStatus(QStringLiteral("The first %1 matches are shown: narrow the search.").arg(kRowLimit));
        else
            setStatus(QStringLiteral("%1 found.").arg(rows.size()));
        // Needed for a search without matches, where no row gets selected.
        updateButtons();
    }

    // The key is read back from the grid's first column, whose text cellText has already trimmed.
    // Without a current row the window stays open, so accepting always goes with a row.
    void choose() {
        const int r = m_table->currentRow();
        if (r < 0 || !m_table->item(r, 0)) return;
        m_chosen = m_table->item(r, 0)->text().trimmed();
        m_dlg.accept();
    }

    // The next key: the site's next number of the spec's type, drawn as the program draws its own
    // (the signed-in officer's agency, else the site's primary one); without a type, the prefix
    // and 12 digits after the highest key.
    QString nextKey() {
        if (!m_spec.numberType.isEmpty()) return drawNumber();
        // Each underscore in a LIKE pattern stands for exactly one character, so only keys of the
        // full length take part. A shorter or longer key could win the text comparison in MAX
        // without having the highest number.
        const QString pattern = m_spec.keyPrefix + QString(kKeyDigits, '_');
        const QVariant top = m_db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 LIKE :PATTERN")
                                             .arg(m_spec.keyColumn, m_spec.table),
                                         {{QStringLiteral("PATTERN"), pattern}});
        // Stays 0 when no key fits the pattern, and the first key is then MBI000000000001. From
        // MBI000000000041 the part after the prefix reads as 41 and the answer is MBI000000000042.
        qlonglong last = 0;
        if (!top.isNull()) last = top.toString().mid(m_spec.keyPrefix.size()).toLongLong();
        return m_spec.keyPrefix + QStringLiteral("%1").arg(last + 1, kKeyDigits, 10, QLatin1Char('0'));
    }

    QString drawNumber() {
        db::Connection &cfg = m_conn.cfg();
        // The user name leads to the employee by PerNo, and the employee to the agency. It is
        // trimmed and put in capitals before it is compared.
        QString agency =
            cfg.scalar(QStringLiteral(
                           "SELECT E.PrimaryAgency FROM UserAccess..Users U INNER JOIN EmpMast..EmpMast E "
                           "ON E.PerNo = U.PerNo WHERE U.UserName = :USERNAME"),
                       {{QStringLiteral("USERNAME"), m_req.userName.trimmed().toUpper()}})
                .toString()
                .trimmed();
        // When several agencies are marked as primary, the first by abbreviation is taken, so the
        // choice is the same on every draw.
        if (agency.isEmpty())
            agency = cfg.scalar(QStringLiteral("SELECT TOP 1 ORG_ABBREV FROM CFGAGNCY WHERE IS_PRIMARY = 1 "
                                               "ORDER BY ORG_ABBREV"))
                         .toString()
                         .trimmed();
        if (agency.isEmpty())
            throw db::Error(
                QStringLiteral("No agency is set up (table CFGAGNCY): the new %1 cannot be numbered.")
                    .arg(m_spec.noun));
        // Done on each draw just before the call, so this path does not depend on some earlier
        // start-up step.
        RegisterNumberingProcedure();
        db::Params p{{QStringLiteral("NumberType"), m_spec.numberType},
                     {QStringLiteral("Agency"), agency},
                     {QStringLiteral("ServerKey"), QString()},
                     {QStringLiteral("NextNumber"), QString()}};
        cfg.callProcedure(QStringLiteral("kvxsp_GetNextNumber"), p);
        // NextNumber goes in empty and is read back after the call. When the return value is not
        // zero, its text becomes part of the error message instead of a key.
        const QString number = p.value(QStringLiteral("NextNumber")).toString().trimmed();
        if (p.value(QLatin1String(db::kReturnValue)).toInt() != 0 || number.isEmpty())
            throw db::Error(QStringLiteral("The new %1 cannot be numbered: %2").arg(m_spec.noun, number));
        return number;
    }

    // Inserts the new row, and its current address when one was given; answers its key. The key
    // drawn may collide with another workstation's (see insertMainRow), which a transaction on
    // PostgreSQL would not survive: an address that cannot be written takes its person away again.
    QString insertRow(const QList<QPair<QString, QVariant>> &values,
                      const QList<QPair<QString, QVariant>> &address) {
        const QString key = insertMainRow(values);
        // addNew passes every address field, the blank ones as null. Only a part with a value
        // makes an address row; a business has no such parts and returns here.
        bool anyPart = false;
        for (const auto &a : address)
            anyPart = anyPart || !a.second.isNull();
        if (!anyPart) return key;
        QStringList cols{QStringLiteral("KORVID"), QStringLiteral("CurrentAdd"), QStringLiteral("Date"),
                         QStringLiteral("UniqueKey")};
        db::Params params{{QStringLiteral("KORVID"), key},
                          {QStringLiteral("CurrentAdd"), true},
                          {QStringLiteral("Date"), QDateTime::currentDateTime()},
                          {QStringLiteral("UniqueKey"), NewUniqueKey()}};
        for (const auto &a : address) {
            cols << a.first;
            params.set(a.first, a.second);
        }
        QStringList marks;
        for (const QString &c : cols)
            marks << ':' + c;
        try {
            m_db.execute(QStringLiteral("INSERT INTO MNI_Add (%1) VALUES (%2)")
                             .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         params);
        } catch (...) {
            // With the person gone again, the officer can correct the entry and press OK once more
            // without leaving two rows. The error is passed on for addNew to show.
            m_db.execute(QStringLiteral("DELETE FROM MNI WHERE KORVID = :KORVID"),
                         {{QStringLiteral("KORVID"), key}});
            throw;
        }
        return key;
    }

    // Inserts the row under a fresh key and answers that key. The statement is built once; between
    // attempts only the key values change.
    QString insertMainRow(const QList<QPair<QString, QVariant>> &values) {
        QStringList cols, marks;
        db::Params params;
        auto add = [&](const QString &col, const QVariant &v) {
            cols << col;
            marks << ':' + col;
            params.set(col, v);
        };
        for (const auto &v : values)
            add(v.first, v.second);
        // The user name is cut to 25 characters.
        add(QStringLiteral("ADDEDBY"), m_req.userName.left(25));
        add(QStringLiteral("ADDEDDATE"), QDateTime::currentDateTime());
        add(QStringLiteral("UNIQUEKEY"), NewUniqueKey());
        if (business()) add(QStringLiteral("BusinessTypeKey"), m_req.businessType);
        // The position of the key among the parameters, which works because each column is added
        // once and the parameters are relied on to keep that order. A person has 8 own fields and
        // 3 record fields, so the key is at 11 and MNINO at 12; a business also has its type, so
        // its key is at 12.
        const int keyAt = int(cols.size());
        add(m_spec.keyColumn, QString());
        if (!business()) add(QStringLiteral("MNINO"), QString());
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(m_spec.table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // Two workstations may take the same number: the unique index refuses the second, which
        // then draws again.
        for (int attempt = 1;; ++attempt) {
            // Drawn outside the try block, so a number that cannot be drawn ends the insert at
            // once instead of being tried again.
            const QString key = nextKey();
            params.items()[keyAt].value = key;
            if (!business()) params.items()[keyAt + 1].value = key;
            try {
                m_db.execute(sql, params);
                return key;
            } catch (const db::Error &) {
                // Every database error leads to another attempt, not just a duplicate key, so a
                // lasting fault is reported after the fifth one.
                if (attempt >= 5) throw;
            }
        }
    }

    // The codes of a drop-down, shown by their descriptions in the site's code table; the list's own
    // codes when the site has none.
    void fillChoices(QComboBox *cb, const NewField &f) {
        // The blank first entry is the initial choice and carries an empty code, which addNew
        // stores as null.
        cb->addItem(QString(), QString());
        QList<QVariantList> rows;
        if (f.codeTable) {
            try {
                rows = m_db.rows(QStringLiteral("SELECT CODE, DESCRIPT FROM %1 ORDER BY DESCRIPT, CODE")
                                     .arg(QLatin1String(f.codeTable)));
            } catch (const std::exception &) {
                rows.clear(); // a site without the table still gets the codes
            }
        }
        for (const QVariantList &r : rows) {
            const QString code = r.value(0).toString().trimmed();
            const QString desc = r.value(1).toString().trimmed();
            // A code longer than the field is left out. An entry without a description shows its
            // code.
            if (!code.isEmpty() && code.size() <= f.maxLength)
                cb->addItem(desc.isEmpty() ? code : desc, code);
        }
        // More than the blank entry means the table gave usable codes. An absent table, an empty
        // one, or one whose codes are all too long leads to the list below.
        if (cb->count() > 1) return;
        for (const QString &code : f.choices)
            if (!code.isEmpty()) cb->addItem(code, code);
    }

    // A person added for an expungement becomes the placeholder of the booking, which takes its
    // date of birth: the booking program refuses a placeholder without one.
    bool required(const NewField &f) const {
        // Both the asterisk on the label and the check on OK ask this method, so what is marked
        // and what is enforced stay the same.
        return f.required ||
               (f.date && !m_req.business &&
                m_req.caller.compare(QLatin1String(kExpungementCaller), Qt::CaseInsensitive) == 0);
    }

    // Opens the add window, inserts the row when its fields pass, and brings it up in the search
    // window. The OK handler captures local variables by reference, which holds because exec does
    // not return before the window has closed.
    void addNew() {
        QDialog dlg(&m_dlg);
        dlg.setObjectName(m_spec.addWindowName);
        dlg.setWindowTitle(m_spec.addTitle);
        dlg.setMinimumWidth(380);
        auto *form = new QFormLayout(&dlg);
        // Runs parallel to the spec's newFields: the OK handler finds the editor of a field by its
        // index, so each field has to add exactly one.
        QList<QWidget *> editors;
        for (const NewField &f : m_spec.newFields) {
            QWidget *w;
            if (!f.choices.isEmpty()) {
                auto *cb = new QComboBox(&dlg);
                fillChoices(cb, f);
                w = cb;
            } else {
                auto *e = new QLineEdit(&dlg);
                // What the officer already typed for the search is carried over, so a person who
                // was not found need not be entered twice.
                const QString start =
                    f.searchBox ? m_boxes.value(QLatin1String(f.searchBox))->text().trimmed() : QString();
                if (f.date) {
                    e->setPlaceholderText(QLatin1String(kDateFormat));
                    e->setText(start);
                    showDateOnLeaving(e);
                } else {
                    ui::setMaxLength(e, f.maxLength);
                    e->setText(start);
                }
                w = e;
            }
            w->setObjectName(QLatin1String(f.objectName));
            form->addRow(QLatin1String(f.label) + (required(f) ? QStringLiteral(" *") : QString()), w);
            editors << w;
        }
        auto *error = new QLabel(&dlg);
        error->setObjectName(QStringLiteral("lblError"));
        error->setStyleSheet(QStringLiteral("color: #b00000"));
        form->addRow(error);
        auto *box = new QDialogButtonBox(&dlg);
        auto *ok = box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("btnOK"));
        auto *cancel = box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        form->addRow(box);
        QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
        QString added;
        // Checks the fields in order and stops at the first that fails, with the message shown and
        // the cursor in that field. Nothing is written until all of them pass.
        QObject::connect(ok, &QPushButton::clicked, [&] {
            QList<QPair<QString, QVariant>> values, address;
            for (int i = 0; i < m_spec.newFields.size(); ++i) {
                const NewField &f = m_spec.newFields[i];
                QString text;
                if (auto *cb = qobject_cast<QComboBox *>(editors[i]))
                    text = cb->currentData().toString();
                else
                    text = static_cast<QLineEdit *>(editors[i])->text();
                // The index takes its entries in capitals, so "Smith" is stored as "SMITH". For a
                // drop-down the text is the code, not the description shown.
                text = text.trimmed().toUpper();
                // Removes the shortcut marker for the messages: "SS&N" reads "SSN".
                const QString label = QString(QLatin1String(f.label)).remove('&');
                if (required(f) && text.isEmpty()) {
                    error->setText(QStringLiteral("%1 is required.").arg(label));
                    editors[i]->setFocus();
                    return;
                }
                if (isSsnColumn(QLatin1String(f.column)) && !text.isEmpty()) {
                    // Stored in the dashed form whichever way it was typed, so the number matches
                    // the first spelling a search compares.
                    text = siteSsn(text);
                    if (text.isEmpty()) {
                        error->setText(QStringLiteral("%1 must have 9 digits, as 123-45-6789.").arg(label));
                        editors[i]->setFocus();
                        return;
                    }
                }
                // A blank field becomes a null that still has a type, text here and date and time
                // on the next line. insertRow recognises blank address parts by that null.
                QVariant v = text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
                if (f.date && text.isEmpty()) v = QVariant(QMetaType::fromType<QDateTime>());
                if (f.date && !text.isEmpty()) {
                    const QDate d = parseDate(text);
                    // Today's date still passes; the first one refused is tomorrow's.
                    if (!d.isValid() || d > QDate::currentDate()) {
                        error->setText(QStringLiteral("%1 must be a past date as mm/dd/yyyy.").arg(label));
                        editors[i]->setFocus();
                        return;
                    }
                    v = QDateTime(d, QTime(0, 0));
                }
                (f.address ? address : values).append({QLatin1String(f.column), v});
            }
            try {
                added = insertRow(values, address);
            } catch (const std::exception &e) {
                // The add window stays open with its entries after a failed insert, so the officer
                // can try again.
                error->setText(QString::fromUtf8(e.what()));
                return;
            }
            dlg.accept();
        });
        // The key is filled in only by an insert that succeeded, so a cancelled window leaves the
        // search as it was.
        if (dlg.exec() != QDialog::Accepted || added.isEmpty()) return;
        // Show the new row, chosen, for the officer to confirm.
        for (QLineEdit *e : m_boxes)
            e->clear();
        // The other boxes were cleared first, since any text left in them would be a further
        // condition that could hide the new row. Passing the key to search selects this row even
        // if another row matches in a different identifier column.
        m_boxes.value(QStringLiteral("edtIdentifier"))->setText(added);
        search(added);
        // Comes after the search, which writes its own status text.
        setStatus(QStringLiteral("Added %1 %2.").arg(m_spec.noun, added));
    }

    const IndexSpec &m_spec;
    const LookupRequest &m_req;
    IndexConnection &m_conn;
    db::Connection &m_db;
    QDialog m_dlg;
    // The search boxes by object name, owned by the dialog. The names come from the spec's
    // criteria.
    QHash<QString, QLineEdit *> m_boxes;
    QTableWidget *m_table = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_callerLabel = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnSelect = nullptr;
    QString m_typeName;
    // Set by choose just before the dialog is accepted and otherwise left empty.
    QString m_chosen;
};

} // namespace

// The handle stays in force for later lookups until another is set; zero removes it.
void setOwnerHandle(std::uintptr_t handle) {
    ownerHandle() = handle;
}

// Answers the chosen key, an empty string for a cancelled window, or kErrorAnswer when the lookup
// could not be carried out.
QString runLookup(const LookupRequest &request) {
    const IndexSpec &spec = request.business ? businessIndex() : personIndex();
    // Widgets need a QApplication, and a plain QCoreApplication is not enough. Without one not
    // even an error box can be shown, so the caller gets just the error answer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return QLatin1String(kErrorAnswer);
    try {
        // Declared before the window, so that the window is destroyed first and its references to
        // the connection stay good to the end.
        IndexConnection conn;
        LookupWindow window(spec, request, conn);
        if (!window.loadBusinessType()) {
            showError(ownerWidget(), spec.title,
                      QStringLiteral("The business type %1 does not exist in the business index.")
                          .arg(request.businessType));
            return QLatin1String(kErrorAnswer);
        }
        return window.run();
    } catch (const std::exception &e) {
        // By now the window and the connection have been destroyed, so no database session stays
        // open while the message waits for an answer.
        showError(ownerWidget(), spec.title,
                  QStringLiteral("The %1 index cannot be searched:\n%2")
                      .arg(request.business ? QStringLiteral("business") : QStringLiteral("name"),
                           QString::fromUtf8(e.what())));
        return QLatin1String(kErrorAnswer);
    }
}

// The buffer has to hold kAnswerSize bytes. A longer answer is cut to one byte less, which leaves
// room for the closing zero. The cut counts bytes after encoding, not characters, and a null
// buffer is left alone.
void writeAnswer(const QString &answer, char *buffer) {
    if (!buffer) return;
    const QByteArray bytes = answer.toLocal8Bit().left(kAnswerSize - 1);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    buffer[bytes.size()] = '\0';
}

// Decodes with the same local encoding that writeAnswer uses for the way back. A null pointer
// counts as empty text.
QString fromCaller(const char *text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace indexlib
