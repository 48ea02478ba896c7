/*
 * Shows one officer log entry as read-only text, and lets an officer record the outcome of
 * notifying a consulate. The log window copies the current row of the shared qryOfficerLog once,
 * while it is being built, so the caller must have placed that row beforehand. The country window
 * opens its own query for one country code, shows the contact and hands the officer's answer to a
 * callback supplied by the opener. ConsulateNotificationText turns a country row into plain text
 * and needs no window. Both windows and the text builder read their text columns through rowText.
 */
#include "frmOfficerLogView.h"
#include "RecordViewPrintouts.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the display text of a column in the current row. A column the query lacks gives an empty
// string, so a window still builds when the select list is shorter than expected.
QString rowText(const db::DataSet &d, const char *field) {
    const db::Field *f = d.findField(QLatin1String(field));
    return f ? ui::fieldText(*f, f->value()) : QString();
}

// Upper-cases the text for display only; the dataset value is not touched. The parent owns the
// returned widget.
QLineEdit *readOnlyField(QWidget *parent, const char *name, const QString &text) {
    auto *e = new QLineEdit(text.toUpper(), parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFrame(false);
    return e;
}

} // namespace

// The window holds copies of the row's values, so moving qryOfficerLog afterwards does not change
// what is shown.
TfrmOfficerLogView::TfrmOfficerLogView(const QString &bookNo, bool released, QWidget *owner)
    : TVtxThemeForm(owner), m_bookNo(bookNo), m_released(released) {
    setObjectName(QStringLiteral("frmOfficerLogView"));
    setWindowTitle(QStringLiteral("Officer Log Info"));
    const db::DataSet &log = *dtmTarvex->qryOfficerLog;
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Each entry holds the widget's object name, its caption and the column it shows. The order
    // here is both the order on the form and the index order of Fields, so inserting an entry in
    // the middle shifts the indexes after it.
    const struct {
        const char *name, *caption, *field;
    } fields[] = {{"edtJailLogNo", "Log No.", "JAILLOGNO"},     {"edtDate", "Date", "DATE"},
                  {"edtTime", "Time", "TIME"},                   {"edtLogCode", "Log Code", "LOGCODE"},
                  {"edtCodeDesc", "Log Description", "CODEDESC"}, {"edtDoormsCode", "Dorm Code", "DOORMSCODE"},
                  {"edtDoormsDesc", "Dorm Description", "DOORMSDESC"},
                  {"edtFaciCode", "Facility Code", "FACICODE"},   {"edtFacility", "Facility Name", "FACILITY"},
                  {"edtPerNo", "Officer Per No.", "PERNO"},       {"edtOfficer", "Officer Name", "OFFICER"}};
    for (const auto &f : fields) {
        QLineEdit *e = readOnlyField(this, f.name, rowText(log, f.field));
        Fields << e;
        form->addRow(QLatin1String(f.caption), e);
    }
    chkPriority = new QCheckBox(QStringLiteral("High Priority"), this);
    chkPriority->setObjectName(QStringLiteral("chkPriority"));
    const db::Field *priority = log.findField(QStringLiteral("PRIORITY"));
    // A missing PRIORITY column counts as not high priority.
    chkPriority->setChecked(priority && priority->asBoolean());
    // The box ignores the mouse and cannot take keyboard focus, so it stays unchangeable without
    // the greyed look that disabling it would give.
    chkPriority->setAttribute(Qt::WA_TransparentForMouseEvents);
    chkPriority->setFocusPolicy(Qt::NoFocus);
    form->addRow(QString(), chkPriority);
    layout->addLayout(form);
    memLogEntry = new QPlainTextEdit(this);
    memLogEntry->setObjectName(QStringLiteral("memLogEntry"));
    memLogEntry->setReadOnly(true);
    memLogEntry->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Unlike the line edits above, the entry keeps its stored upper and lower case.
    memLogEntry->setPlainText(rowText(log, "LOGENTRY"));
    layout->addWidget(memLogEntry, 1);
    auto *buttons = new QHBoxLayout;
    btnPrint = new QPushButton(QStringLiteral("&Print Officer Log"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Printing goes through a replaceable hook; without one the button stays disabled. The test is
    // made once, so a hook installed while the window is open does not enable it.
    btnPrint->setEnabled(bool(RecordViewPrintouts().RelatedOfficerLog));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    // Captured by value in the print handler, so the printout is for the entry shown even if the
    // query has moved to another row by the time of the click.
    const QString logNo = rowText(log, "JAILLOGNO").trimmed();
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrint, &QPushButton::clicked, this, [this, logNo] {
        RecordViewPrintouts().RelatedOfficerLog(m_bookNo, logNo, dtmTarvex->xsTvxUserName, m_released);
    });
    resize(520, 560);
}

// The layout is fixed at twelve lines, whatever the row holds: an empty column leaves its line and
// separators in place. An empty middle name between "ANA" and "DIAZ" therefore gives two spaces
// between them.
QString ConsulateNotificationText(const db::DataSet &c, bool successful) {
    // Country and code go in as stored, padding included, while the contact columns are trimmed
    // before they are joined. City "Miami  ", state "FL" and zip "33101" become "Miami, FL 33101".
    auto stored = [&c](const char *field) { return rowText(c, field); };
    auto trimmed = [&stored](const char *field) { return stored(field).trimmed(); };
    const QStringList lines{
        QStringLiteral("Consulate Notification "),
        QString(),
        QStringLiteral("Country: ") + stored("COUNTRY") + QString(9, QLatin1Char(' ')) +
            QStringLiteral("Country Code: ") + stored("COUNTRYCODE"),
        QString(),
        trimmed("FirstName") + QLatin1Char(' ') + trimmed("MiddleName") + QLatin1Char(' ') + trimmed("LastName"),
        trimmed("Street"),
        trimmed("City") + QStringLiteral(", ") + trimmed("State") + QLatin1Char(' ') + trimmed("Zipcode"),
        trimmed("PhoneNumber"),
        trimmed("FaxNumber"),
        trimmed("Email"),
        QString(),
        successful ? QStringLiteral("Notification was Successful") : QStringLiteral("Notification was Unsuccessful "),
    };
    // The join puts breaks only between lines, so the last one is added separately.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The callback must be callable, because both answer buttons invoke it without testing it first.
TfrmINSCountrySelection::TfrmINSCountrySelection(const QString &countryCode, std::function<bool(bool)> store,
                                                 QWidget *owner)
    : TVtxThemeForm(owner), m_store(std::move(store)) {
    setObjectName(QStringLiteral("frmINSCountrySelection"));
    setWindowTitle(QStringLiteral("Consulate Notification Information"));
    // The READUNCOMMITTED hint reads without waiting for other sessions' locks, so a change not
    // yet committed may be shown. The code is bound as a parameter and not built into the SQL
    // text.
    qryCountry = NewModuleQuery(this, "qryCountry", dtmTarvex->dbJAIL,
                                QStringLiteral("SELECT * FROM CFGINSCOUNTRYCODE (READUNCOMMITTED) WHERE COUNTRYCODE = "
                                               ":CODE ORDER BY COUNTRY"));
    qryCountry->readOnly = true;
    qryCountry->setParam(QStringLiteral("CODE"), countryCode);
    // An unknown country code gives no row, and the constructor still goes on to build the window.
    qryCountry->open();
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QGridLayout;
    // These names serve three purposes: the caption, the column read and, after "edt", the object
    // name. Their order sets the grid columns from left to right.
    const char *const columns[] = {"COUNTRY", "COUNTRYCODE", "FirstName", "MiddleName", "LastName",
                                   "Street",  "City",        "State",     "Zipcode",    "Email",
                                   "FaxNumber", "PhoneNumber"};
    int column = 0;
    for (const char *c : columns) {
        panel->addWidget(new QLabel(QLatin1String(c), this), 0, column);
        auto *e = new QLineEdit(rowText(*qryCountry, c), this);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(c));
        e->setReadOnly(true);
        // Wide enough for the contact as stored (a long one up to 30 characters).
        const QFontMetrics fm = e->fontMetrics();
        // The text's width counts only up to 30 average characters. With an average of 6 pixels, a
        // 100-pixel text gives a minimum of 114, and a 400-pixel text gives 180 + 14 = 194.
        e->setMinimumWidth(qMin(fm.horizontalAdvance(e->text()), fm.averageCharWidth() * 30) + 14);
        panel->addWidget(e, 1, column++);
    }
    // The loop left column one past the last contact field, so the flag takes the next free place.
    // It stands apart from the loop because it is shown as Yes or No, with a missing column read
    // as No.
    panel->addWidget(new QLabel(QStringLiteral("Notification"), this), 0, column);
    const db::Field *n = qryCountry->findField(QStringLiteral("Notification"));
    auto *notification = new QLineEdit(n && n->asBoolean() ? QStringLiteral("Yes") : QStringLiteral("No"), this);
    notification->setObjectName(QStringLiteral("edtNotification"));
    notification->setReadOnly(true);
    panel->addWidget(notification, 1, column);
    layout->addLayout(panel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSuccessful = new QPushButton(QStringLiteral("Successful"), this);
    btnSuccessful->setObjectName(QStringLiteral("btnSuccessful"));
    btnUnsuccessful = new QPushButton(QStringLiteral("Unsuccessful"), this);
    btnUnsuccessful->setObjectName(QStringLiteral("btnUnsuccessful"));
    buttons->addWidget(btnSuccessful);
    buttons->addWidget(btnUnsuccessful);
    layout->addLayout(buttons);
    // The flag is copied into the lambda under its own name because C++17 does not allow a
    // structured binding to be captured directly.
    for (auto [b, successful] : {std::pair{btnSuccessful, true}, std::pair{btnUnsuccessful, false}})
        connect(b, &QPushButton::clicked, this, [this, successful = successful] {
            // The window closes only once the callback reports the result as stored; otherwise it
            // stays open and the officer can press either button again. An accepted dialog thus
            // means "stored", not "successful": the outcome itself reaches only the callback.
            if (m_store(successful)) accept();
        });
}

TfrmINSCountrySelection::~TfrmINSCountrySelection() {
    // Runs before the base class destructors, while the form's QObject part is still whole.
    qryCountry->close();
}
