/*
 * Prints the log entries tied to one booking, grouped by log code, either for choices made in a
 * dialog or for one given log number. The static functions fill the booking fields and then either
 * show the dialog or call RunReport directly. RunReport turns the state of the widgets into filter
 * text and bound parameters, so the widgets are its input even when the window is never shown.
 * FLogNo decides between the two modes: once it is set, the date and code choices affect neither
 * the filter nor the heading.
 */
#include "fmRelatedOfficerLogRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The entries tied to the booking in the table in use (a fixed name), with the filter and order
// from fixed text; every value is bound.
const char *const kLogEntriesSql =
    "SELECT x.BOOKNO AS BookNo, x.MNINO AS MNINo, x.JAILOGNO AS JaiLogNo, b.LNAME, b.FNAME, b.MNAME, b.TITLE, "
    "l.LogCode, l.CodeDesc, l.DATE, l.TIME, l.DoormsCode, l.DoormsDesc, l.PerNo, l.Officer, l.UserName, l.Priority, "
    "l.LogEntry\n"
    "FROM JL_Tvx_XRef x (READUNCOMMITTED)\n"
    "JOIN TVXLOG l (READUNCOMMITTED) ON l.JailLogNo = x.JAILOGNO\n"
    "JOIN &TableName b (READUNCOMMITTED) ON b.BOOKNO = x.BOOKNO\n"
    "WHERE 1 = 1 &UserFilter\n"
    "ORDER BY &OrderBy";

// The printing functions below call this for the row that the pipeline stands on at that moment,
// not while the layout is being built.
QString entryText(const report::Pipeline &p, const char *field) {
    return ReportTexts::Trimmed(p, field);
}

} // namespace

TfrmRelatedOfficerLogRpt::TfrmRelatedOfficerLogRpt(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmRelatedOfficerLogRpt"));
    setWindowTitle(QStringLiteral("Select Date and Log Code"));
    // The form owns the module, which supplies the database, the heading, the footer and the
    // preview.
    Module = new TKvxReportModule(this);
    qryLogEntries = NewModuleQuery(this, "qryLogEntries", Module->dbJail, QLatin1String(kLogEntriesSql));
    qryLogEntries->readOnly = true;

    auto *layout = new QVBoxLayout(this);
    chkAllDates = new QCheckBox(QStringLiteral("&All Dates"), this);
    chkAllDates->setObjectName(QStringLiteral("chkAllDates"));
    chkAllDates->setChecked(true);
    layout->addWidget(chkAllDates);
    auto *dates = new QHBoxLayout;
    // Each tuple carries the address of a member pointer, so the loop body stores the new editor
    // straight into dtpDateStart or dtpDateEnd.
    for (auto [d, name, caption] : {std::tuple{&dtpDateStart, "dtpDateStart", "From"},
                                    std::tuple{&dtpDateEnd, "dtpDateEnd", "To"}}) {
        *d = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, this);
        (*d)->setObjectName(QLatin1String(name));
        (*d)->setSiteFormat(QStringLiteral("mm/dd/yyyy"));
        (*d)->setEnabled(false);
        dates->addWidget(new QLabel(QLatin1String(caption), this));
        dates->addWidget(*d);
    }
    layout->addLayout(dates);
    chkAllLogCodes = new QCheckBox(QStringLiteral("All &Log Codes"), this);
    chkAllLogCodes->setObjectName(QStringLiteral("chkAllLogCodes"));
    chkAllLogCodes->setChecked(true);
    layout->addWidget(chkAllLogCodes);
    grdLogCodes = new QTableWidget(0, 3, this);
    grdLogCodes->setObjectName(QStringLiteral("grdLogCodes"));
    grdLogCodes->setHorizontalHeaderLabels({QStringLiteral("Selected"), QStringLiteral("Log Code"),
                                            QStringLiteral("Log Description")});
    grdLogCodes->horizontalHeader()->setStretchLastSection(true);
    grdLogCodes->verticalHeader()->hide();
    // This stops typing into the cells; the tick boxes still work because they depend on the item
    // flags set in fillLogCodes.
    grdLogCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLogCodes->setTabKeyNavigation(false); // Tab leaves the list, as from every list
    layout->addWidget(grdLogCodes, 1);
    lblSelectedCount = new QLabel(this);
    lblSelectedCount->setObjectName(QStringLiteral("lblSelectedCount"));
    layout->addWidget(lblSelectedCount);
    auto *order = new QHBoxLayout;
    auto *lblOrderBy = new QLabel(QStringLiteral("Order &By"), this);
    lblOrderBy->setObjectName(QStringLiteral("lblOrderBy"));
    order->addWidget(lblOrderBy);
    rbOrderByCode = new QRadioButton(QStringLiteral("Log Code"), this);
    rbOrderByCode->setObjectName(QStringLiteral("rbOrderByCode"));
    rbOrderByCode->setChecked(true);
    // Its key takes the officer to the choice, and the '&' shows as the key's underline.
    lblOrderBy->setBuddy(rbOrderByCode);
    rbOrderByDesc = new QRadioButton(QStringLiteral("Log Description"), this);
    rbOrderByDesc->setObjectName(QStringLiteral("rbOrderByDesc"));
    order->addWidget(rbOrderByCode);
    order->addWidget(rbOrderByDesc);
    order->addStretch();
    layout->addLayout(order);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(460, 480);

    // The handlers are connected after the initial states are set, so none of them runs during
    // construction.
    connect(chkAllDates, &QCheckBox::toggled, this, [this](bool all) {
        dtpDateStart->setEnabled(!all);
        dtpDateEnd->setEnabled(!all);
        if (!all) dtpDateStart->setFocus();
    });
    connect(chkAllLogCodes, &QCheckBox::toggled, this, [this](bool all) { selectAllCodes(all); });
    // This covers single ticks by the officer; bulk changes block the signal and recount once at
    // their end.
    connect(grdLogCodes, &QTableWidget::itemChanged, this, [this] { updateCount(); });
    // An end date before the start is raised to the start once its editing finishes: with a start
    // of 05/10, an end of 05/03 becomes 05/10.
    connect(dtpDateEnd, &QAbstractSpinBox::editingFinished, this, [this] {
        if (!dtpDateEnd->isNull() && !dtpDateStart->isNull() && dtpDateEnd->dateValue() < dtpDateStart->dateValue())
            dtpDateEnd->setValue(dtpDateStart->value());
    });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // A false result leaves the dialog open, so the officer can correct the choices and try
        // again.
        if (btnOkClick()) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmRelatedOfficerLogRpt::~TfrmRelatedOfficerLogRpt() {
    qryLogEntries->close();
}

// Loads the configured codes into the grid, one row each, then lets selectAllCodes bring the
// ticks, the enabled state and the count into line with the All Log Codes box.
void TfrmRelatedOfficerLogRpt::fillLogCodes() {
    const auto codes = Module->dbJail->rows(
        QStringLiteral("SELECT LogCode, CodeDesc FROM CfgLog (READUNCOMMITTED) ORDER BY LogCode"));
    // All rows exist before their items do. With the signal live, a recount while All Log Codes is
    // unticked would reach rows whose items are still null.
    const QSignalBlocker block(grdLogCodes);
    grdLogCodes->setRowCount(int(codes.size()));
    for (int r = 0; r < codes.size(); ++r) {
        auto *box = new QTableWidgetItem;
        // The cell can be ticked but not selected or edited.
        box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        box->setCheckState(Qt::Checked);
        grdLogCodes->setItem(r, 0, box);
        grdLogCodes->setItem(r, 1, new QTableWidgetItem(codes[r].value(0).toString().trimmed()));
        grdLogCodes->setItem(r, 2, new QTableWidgetItem(codes[r].value(1).toString().trimmed()));
    }
    selectAllCodes(chkAllLogCodes->isChecked());
}

// Ticks every row and disables the grid, or clears every row and moves the focus there, so that a
// choice of single codes starts from none.
void TfrmRelatedOfficerLogRpt::selectAllCodes(bool all) {
    {
        // The inner block ends the signal blocking before the one recount below; otherwise each
        // row would trigger its own.
        const QSignalBlocker block(grdLogCodes);
        for (int r = 0; r < grdLogCodes->rowCount(); ++r)
            grdLogCodes->item(r, 0)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    }
    grdLogCodes->setEnabled(!all);
    if (!all) grdLogCodes->setFocus();
    updateCount();
}

// Returns the ticked codes in grid order. Each row must already have its items in the first two
// columns, since neither is checked for null.
QStringList TfrmRelatedOfficerLogRpt::selectedCodes() const {
    QStringList out;
    for (int r = 0; r < grdLogCodes->rowCount(); ++r)
        if (grdLogCodes->item(r, 0)->checkState() == Qt::Checked) out << grdLogCodes->item(r, 1)->text();
    return out;
}

// The count is blank while All Log Codes is ticked, because the filter then ignores the grid.
void TfrmRelatedOfficerLogRpt::updateCount() {
    lblSelectedCount->setText(chkAllLogCodes->isChecked() ? QString()
                                                          : QStringLiteral("Selected: %1").arg(selectedCodes().size()));
}

// Dates and codes are checked only where the matching All box is unticked. Nothing is stored and
// no query runs until both checks pass.
bool TfrmRelatedOfficerLogRpt::btnOkClick() {
    if (!chkAllDates->isChecked() && (dtpDateStart->isNull() || dtpDateEnd->isNull())) {
        ui::MessageBox::warning(QStringLiteral("A date range must be entered."));
        return false;
    }
    if (!chkAllLogCodes->isChecked() && selectedCodes().isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("At least one log entry must be selected."));
        return false;
    }
    // These texts serve only the printed heading, where an empty one shows as ALL; the query takes
    // its dates from the editors.
    FDateStart = chkAllDates->isChecked() ? QString() : dtpDateStart->dateValue().toString(QStringLiteral("MM/dd/yyyy"));
    FDateEnd = chkAllDates->isChecked() ? QString() : dtpDateEnd->dateValue().toString(QStringLiteral("MM/dd/yyyy"));
    return RunReport();
}

// Builds the filter, runs the query and, when rows come back, writes the transaction log entry and
// previews the report. An empty result ends with a message and false, before anything is hidden or
// logged.
bool TfrmRelatedOfficerLogRpt::RunReport() {
    TKvxMSQuery *q = qryLogEntries;
    q->close();
    q->setMacro(QStringLiteral("TableName"), FHistory ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX"));
    // Each condition starts with AND because the statement already holds WHERE 1 = 1.
    QString filter = QStringLiteral(" AND x.BOOKNO = :BookNo");
    QList<std::pair<QString, QVariant>> params{{QStringLiteral("BookNo"), FBookNo}};
    QStringList codes;
    // A log number replaces the date and code conditions, while the booking condition stays, so an
    // entry not tied to this booking is not found.
    if (!FLogNo.isEmpty()) {
        filter += QStringLiteral(" AND l.JailLogNo = :LogNo");
        params.append({QStringLiteral("LogNo"), FLogNo});
    } else {
        if (!chkAllDates->isChecked()) {
            // Both ends are included, so the same date in both editors selects that one day.
            filter += QStringLiteral(" AND dbo.JustTheDate(l.DATE) BETWEEN :DateStart AND :DateEnd");
            params.append({QStringLiteral("DateStart"), dtpDateStart->dateValue().startOfDay()});
            params.append({QStringLiteral("DateEnd"), dtpDateEnd->dateValue().startOfDay()});
        }
        if (!chkAllLogCodes->isChecked()) {
            codes = selectedCodes();
            QStringList names;
            // Each code gets its own parameter: two ticked codes give IN (:Code0, :Code1), with
            // the codes bound in grid order.
            for (int i = 0; i < codes.size(); ++i) {
                names << QStringLiteral(":Code%1").arg(i);
                params.append({QStringLiteral("Code%1").arg(i), codes[i]});
            }
            filter += QStringLiteral(" AND l.LogCode IN (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    }
    q->setMacro(QStringLiteral("UserFilter"), filter);
    // Whichever column leads, date and time follow, so entries that share its value come out in
    // time order.
    q->setMacro(QStringLiteral("OrderBy"), rbOrderByDesc->isChecked() ? QStringLiteral("l.CodeDesc, l.DATE, l.TIME")
                                                                      : QStringLiteral("l.LogCode, l.DATE, l.TIME"));
    // Values are set after the macros, because names such as :Code0 are in the statement only once
    // UserFilter is filled in.
    for (const auto &[name, value] : params)
        q->setParam(name, value);
    q->open();
    if (q->isEmpty()) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
        return false;
    }
    // The window is hidden only now that there is something to print; after an empty result it
    // stays up for another try.
    hide();
    // Set before the log call, whose arguments do not include the user.
    Module->xsTvxUserName = FUserName;
    Module->WriteReportsTransLog(q->fieldByName(QStringLiteral("BookNo"))->asString(),
                                 q->fieldByName(QStringLiteral("MNINo"))->asString(), FLogNo,
                                 QStringLiteral("Inmate Reports, Related Officer Log"), QStringLiteral("JL_TVX_XREF"),
                                 etPrint);

    // Many text functions below hold pp by reference, so the preview must be done with them before
    // this function returns.
    report::Pipeline pp(QStringLiteral("ppLogEntries"), q);
    report::Report rpt;
    rpt.name = QStringLiteral("rptJailLogEntries");
    rpt.title = FLogNo.isEmpty() ? QStringLiteral("Related Jail Log Entries") : QStringLiteral("Related Jail Log Entry");
    rpt.pipeline = &pp;
    Module->AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    const double top = Module->AddHeading(rpt, t, rpt.title, nullptr);
    // Returns the element it adds, which lets the inmate's name and the group caption be set in
    // another font.
    auto pair = [](report::Band &band, const char *name, double x, double y, double cw, double vw, const QString &caption,
                   std::function<QString()> text) {
        return ReportLayout::CaptionedText(band, QLatin1String(name), x, y, cw, vw, caption, std::move(text));
    };
    pair(t, "InmateName", 0, top, 16, 90, QStringLiteral("Inmate:"), [&pp] { return ReportTexts::InmateName(pp); })
        ->font = ReportLayout::Font(true);
    if (FLogNo.isEmpty()) {
        const QString from = FDateStart.isEmpty() ? QStringLiteral("ALL") : FDateStart;
        const QString to = FDateEnd.isEmpty() ? QStringLiteral("ALL") : FDateEnd;
        // Reads ALL, or one code with its description, or MULTIPLE SELECTED. Ticking several codes
        // by hand gives the last of these, even if they are all the codes there are.
        QString codeText = QStringLiteral("ALL");
        if (!chkAllLogCodes->isChecked()) {
            if (codes.size() == 1) {
                // The query parameters carry only the code, so its description is looked up in the
                // grid.
                for (int r = 0; r < grdLogCodes->rowCount(); ++r)
                    if (grdLogCodes->item(r, 1)->text() == codes.first())
                        codeText = codes.first() + QStringLiteral(" / ") + grdLogCodes->item(r, 2)->text();
            } else {
                codeText = QStringLiteral("MULTIPLE SELECTED");
            }
        }
        pair(t, "From", 0, top + 5, 16, 40, QStringLiteral("From:"), [from] { return from; });
        pair(t, "To", 60, top + 5, 10, 40, QStringLiteral("To:"), [to] { return to; });
        pair(t, "LogCodes", 0, top + 10, 40, w - 40, QStringLiteral("Log Code/Description:"), [codeText] { return codeText; });
    } else {
        const QString logNo = FLogNo;
        pair(t, "ForLogNo", 0, top + 5, 30, 40, QStringLiteral("For Jail Log No:"), [logNo] { return logNo; });
    }
    // The lowest heading line starts at top + 10, which leaves 6 for it.
    t.height = top + 16;
    report::Band &ph = rpt.pageHeader;
    ph.height = 6;
    pair(ph, "BookNo", 0, 0, 22, 40, QStringLiteral("Booking No:"), [&pp] { return entryText(pp, "BookNo"); });
    pair(ph, "MNINo", 80, 0, 16, 40, QStringLiteral("MNI No:"), [&pp] { return entryText(pp, "MNINo"); });
    // A new group header starts whenever LogCode changes from one row to the next.
    report::Group *g = rpt.addGroup(QStringLiteral("LogCode"), &pp, QStringLiteral("LogCode"));
    g->header.height = 7;
    pair(g->header, "GroupCode", 0, 2, 40, w - 40, QStringLiteral("Log Code/Description:"), [&pp] {
        return entryText(pp, "LogCode") + QStringLiteral(" ") + entryText(pp, "CodeDesc");
    })->font = ReportLayout::Font(true);
    report::Band &d = rpt.detail;
    pair(d, "JailLogNo", 4, 1, 22, 30, QStringLiteral("Jail Log No:"), [&pp] { return entryText(pp, "JaiLogNo"); });
    pair(d, "Date", 60, 1, 10, 24, QStringLiteral("Date:"), [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DATE"))); });
    pair(d, "Time", 100, 1, 10, 20, QStringLiteral("Time:"), [&pp] { return ReportTexts::ShortTime(pp.value(QStringLiteral("TIME"))); });
    // The outer trim removes the joining space when either the code or the description is empty.
    pair(d, "Dorm", 4, 6, 22, 60, QStringLiteral("Dorm:"),
         [&pp] { return (entryText(pp, "DoormsCode") + QStringLiteral(" ") + entryText(pp, "DoormsDesc")).trimmed(); });
    pair(d, "Officer", 4, 11, 22, 60, QStringLiteral("Officer:"), [&pp] { return entryText(pp, "Officer"); });
    pair(d, "PerNo", 100, 11, 26, 30, QStringLiteral("Personnel No:"), [&pp] { return entryText(pp, "PerNo"); });
    pair(d, "UserName", 4, 16, 22, 40, QStringLiteral("User Name:"), [&pp] { return entryText(pp, "UserName"); });
    // The box is bound by field name, not through a text function as the other values are.
    auto *priority = d.add(report::ElementKind::CheckBox, QStringLiteral("chkPriority"), {100, 16.5, 3.5, 3.5});
    priority->field = QStringLiteral("Priority");
    ReportLayout::Caption(d, QStringLiteral("lblPriority"), 105, 16, 20, QStringLiteral("Priority"));
    ReportLayout::Caption(d, QStringLiteral("lblEntry"), 4, 21, 22, QStringLiteral("Entry:"));
    auto *entry = ReportLayout::Text(d, QStringLiteral("txtLogEntry"), 26, 21, w - 26, [&pp] {
        const QString e = entryText(pp, "LogEntry");
        return e.isEmpty() ? QStringLiteral("No entry is available.") : e;
    }, Qt::AlignLeft | Qt::AlignTop);
    // The entry starts at 21 in a band 27 high, enough for a short text; wrapping and stretching
    // are for longer ones.
    entry->wordWrap = true;
    entry->stretch = true;
    d.height = 27;
    Module->Preview(rpt, false, true);
    return true;
}

void TfrmRelatedOfficerLogRpt::CreateRelatedOfficerLogRpt(const QString &bookNo, const QString &userName, bool history) {
    TfrmRelatedOfficerLogRpt w;
    w.FBookNo = bookNo;
    w.FUserName = userName;
    w.FHistory = history;
    const QDate today = QDate::currentDate();
    // The editors are disabled while All Dates is ticked, but they already hold today for when it
    // is unticked.
    w.dtpDateStart->setValue(today.startOfDay());
    w.dtpDateEnd->setValue(today.startOfDay());
    // The grid is filled before the window opens, since Ok reads the chosen codes from it.
    w.fillLogCodes();
    w.exec();
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TfrmRelatedOfficerLogRpt::CreateRelatedOfficerLogRpt(const QString &bookNo, const QString &logNo,
                                                          const QString &userName, bool history) {
    // RunReport takes an empty log number to mean the window's choices, so going on would print
    // all the booking's entries.
    if (logNo.isEmpty()) return;
    TfrmRelatedOfficerLogRpt w;
    w.FBookNo = bookNo;
    w.FLogNo = logNo;
    w.FUserName = userName;
    w.FHistory = history;
    // The widgets keep their constructor states here, so the order is by log code, and the grid,
    // never filled, is not consulted.
    w.RunReport();
}
