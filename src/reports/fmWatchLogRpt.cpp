/*
 * Asks for a date/time range and optionally a range of dorms, then previews the jail watch log,
 * one watch to a page group. ShowWatchLogReport fills the dialog's key, dorm and user fields and
 * runs it modally. Ok goes through btnOkClick, which checks the input, builds the filter of the
 * one shared query and opens it. Only when rows come back does print() lay out the report over
 * that open query. The texts btnOkClick leaves in the xs fields are what the page header prints as
 * the range.
 */
#include "fmWatchLogRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/report/Report.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each watch with its booking (current or released), the booking's cell and dorm, its kind and
// its log entries with their condition. The filter comes from fixed text and bound values.
const char *const kWatchLogSql =
    "SELECT w.UniqueKey, w.WatchStart, w.WatchEnd, b.LNAME, b.FNAME, b.MNAME, b.TITLE, t.Description AS WatchDesc, "
    "b.FACILITY AS Facility, cd.DORMCODE AS DormCode, cd.DORMDESC AS DormDesc, a.JailLogNo, a.DATE, a.TIME, "
    "a.OccurrenceDateTime, a.CodeDesc, a.Officer, a.LogEntry, b.CELLNO AS CellNo, ca.Description AS ConditionDesc\n"
    "FROM TvxWatchLog w (READUNCOMMITTED)\n"
    "JOIN (SELECT BOOKNO, LNAME, FNAME, MNAME, TITLE, CELLKEY, CELLNO, FACICODE, FACILITY FROM TARVEX "
    "(READUNCOMMITTED) UNION ALL SELECT BOOKNO, LNAME, FNAME, MNAME, TITLE, CELLKEY, CELLNO, FACICODE, FACILITY "
    "FROM TVXHISTO (READUNCOMMITTED)) b ON b.BOOKNO = w.BookNo\n"
    "JOIN CfgCell c (READUNCOMMITTED) ON c.CellKey = b.CELLKEY AND c.FacilityID = b.FACICODE\n"
    "JOIN CFGDORMS cd (READUNCOMMITTED) ON cd.DORMCODE = c.DormCode AND cd.FACILITYID = c.FacilityID\n"
    "LEFT OUTER JOIN CfgWatchType t (READUNCOMMITTED) ON t.UniqueKey = w.WatchTypeFKey\n"
    "LEFT OUTER JOIN TVXLOG a (READUNCOMMITTED) ON a.WatchLogFKey = w.UniqueKey\n"
    "LEFT OUTER JOIN CfgConditionAttitude ca (READUNCOMMITTED) ON ca.UniqueKey = a.ConditionAttitudeFKey\n"
    "WHERE 1 = 1 &UserFilter\n"
    "ORDER BY w.WatchStart DESC, a.DATE, a.TIME";

QString logText(const report::Pipeline &p, const char *field) {
    return ReportTexts::Trimmed(p, field);
}

} // namespace

TfrmWatchLogRpt::TfrmWatchLogRpt(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmWatchLogRpt"));
    setWindowTitle(QStringLiteral("Select Dorm and Date/Time"));
    // The module comes first because the query is built on its dbJail connection.
    Module = new TKvxReportModule(this);
    qryWatchLog = NewModuleQuery(this, "qryWatchLog", Module->dbJail, QLatin1String(kWatchLogSql));
    qryWatchLog->readOnly = true;
    // The statement ends its WHERE with "1 = 1 &UserFilter", so an empty macro leaves valid SQL
    // and every filter put there has to begin with AND.
    qryWatchLog->setMacro(QStringLiteral("UserFilter"), QString());

    auto *layout = new QVBoxLayout(this);
    pnlDorms = new QWidget(this);
    pnlDorms->setObjectName(QStringLiteral("pnlDorms"));
    auto *dl = new QHBoxLayout(pnlDorms);
    cbDormStart = new QComboBox(pnlDorms);
    cbDormStart->setObjectName(QStringLiteral("cbDormStart"));
    cbDormEnd = new QComboBox(pnlDorms);
    cbDormEnd->setObjectName(QStringLiteral("cbDormEnd"));
    dl->addWidget(new QLabel(QStringLiteral("From Dorm"), pnlDorms));
    dl->addWidget(cbDormStart, 1);
    dl->addWidget(new QLabel(QStringLiteral("To Dorm"), pnlDorms));
    dl->addWidget(cbDormEnd, 1);
    layout->addWidget(pnlDorms);
    chkAllDates = new QCheckBox(QStringLiteral("&All Dates/Times"), this);
    chkAllDates->setObjectName(QStringLiteral("chkAllDates"));
    layout->addWidget(chkAllDates);
    auto *grid = new QGridLayout;
    auto picker = [this](const char *name, ui::DateTimeEdit::Kind kind, const char *format) {
        auto *d = new ui::DateTimeEdit(kind, this);
        d->setObjectName(QLatin1String(name));
        d->setSiteFormat(QLatin1String(format));
        return d;
    };
    dtpDateStart = picker("dtpDateStart", ui::DateTimeEdit::Kind::Date, "mm/dd/yyyy");
    dtpDateEnd = picker("dtpDateEnd", ui::DateTimeEdit::Kind::Date, "mm/dd/yyyy");
    dtpTimeStart = picker("dtpTimeStart", ui::DateTimeEdit::Kind::Time, "hh:nn");
    dtpTimeEnd = picker("dtpTimeEnd", ui::DateTimeEdit::Kind::Time, "hh:nn");
    grid->addWidget(new QLabel(QStringLiteral("From"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Date"), this), 1, 0);
    grid->addWidget(dtpDateStart, 1, 1);
    grid->addWidget(dtpDateEnd, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time"), this), 2, 0);
    grid->addWidget(dtpTimeStart, 2, 1);
    grid->addWidget(dtpTimeEnd, 2, 2);
    layout->addLayout(grid);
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
    adjustSize();
    InitialFormHeight = height();

    // The pickers are only disabled, not cleared, so unticking the box brings back the range
    // entered before.
    connect(chkAllDates, &QCheckBox::toggled, this, [this](bool all) {
        for (ui::DateTimeEdit *d : {dtpDateStart, dtpDateEnd, dtpTimeStart, dtpTimeEnd})
            d->setEnabled(!all);
    });
    // A to date before the from date follows it; on one day so does a to time.
    for (ui::DateTimeEdit *d : {dtpDateStart, dtpDateEnd, dtpTimeStart, dtpTimeEnd})
        connect(d, &QAbstractSpinBox::editingFinished, this, [this] {
            // The date is corrected before the times are compared, so a moved end date gets the
            // time check too. From 05/12 14:00 to 05/10 08:00 first becomes 05/12 08:00, then
            // 05/12 14:00.
            if (!dtpDateEnd->isNull() && !dtpDateStart->isNull() && dtpDateEnd->dateValue() < dtpDateStart->dateValue())
                dtpDateEnd->setValue(dtpDateStart->value());
            // Times are compared only within one day; over several days an end time earlier than
            // the start time is a valid range.
            if (!dtpDateEnd->isNull() && dtpDateEnd->dateValue() == dtpDateStart->dateValue() && !dtpTimeEnd->isNull() &&
                !dtpTimeStart->isNull() && dtpTimeEnd->timeValue() < dtpTimeStart->timeValue())
                dtpTimeEnd->setValue(dtpTimeStart->value());
        });
    // btnOkClick has already run the report when it returns true. On false the dialog stays open
    // with its input, so the user can correct it.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (btnOkClick()) accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// This body runs before QObject deletes the children, so the query closes while the module and its
// connection still exist.
TfrmWatchLogRpt::~TfrmWatchLogRpt() {
    qryWatchLog->close();
}

// Switches between the dorm-range form and the plain date form. The choice is kept in
// FShowDormSelection, which btnOkClick reads again to pick the filter. The dorms offered are those
// found in the facility's log entries, not the configured dorm list, so a dorm without entries
// does not appear.
void TfrmWatchLogRpt::SetShowDormSelection(bool show) {
    FShowDormSelection = show;
    setWindowTitle(show ? QStringLiteral("Select Dorm and Date/Time") : QStringLiteral("Select Date/Time Range"));
    pnlDorms->setVisible(show);
    if (!show) return;
    // Both lists are emptied first so that a second call does not add every dorm twice.
    cbDormStart->clear();
    cbDormEnd->clear();
    const auto dorms = Module->dbJail->rows(
        QStringLiteral("SELECT DISTINCT DoormsCode FROM TVXLOG (READUNCOMMITTED) WHERE FaciCode = :F AND DoormsCode IS "
                       "NOT NULL AND DoormsCode <> '' ORDER BY DoormsCode"),
        {{QStringLiteral("F"), xsFaciCode}});
    if (dorms.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no dorms to print."));
        // ShowWatchLogReport calls this before exec(), when a direct reject() would have no
        // running dialog to end. Queued, it runs once the event loop of exec() starts and closes
        // the dialog then.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    for (const QVariantList &d : dorms) {
        cbDormStart->addItem(d.value(0).toString().trimmed());
        cbDormEnd->addItem(d.value(0).toString().trimmed());
    }
}

// Returns true only after the report was run; a failed check or an empty result shows its message
// and returns false. With all dates ticked the pickers are not checked and may be empty.
bool TfrmWatchLogRpt::btnOkClick() {
    const bool all = chkAllDates->isChecked();
    if (!all) {
        if (dtpDateStart->isNull() || dtpDateEnd->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Range of days must be entered."));
            return false;
        }
        if (dtpTimeStart->isNull() || dtpTimeEnd->isNull()) {
            ui::MessageBox::warning(QStringLiteral("Range of times must be entered."));
            return false;
        }
    }
    // Without dorm selection these stay empty and the filter uses the single xsDormCode instead.
    xsDormStart = FShowDormSelection ? cbDormStart->currentText() : QString();
    xsDormEnd = FShowDormSelection ? cbDormEnd->currentText() : QString();
    if (FShowDormSelection && xsDormStart.isEmpty() && xsDormEnd.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("A range of dorms must be entered."));
        return false;
    }
    // These four texts serve the report's header; the query gets date-times built from the pickers
    // further down. An empty xsDateStart is also how print() knows that all dates were chosen.
    xsDateStart = all ? QString() : dtpDateStart->dateValue().toString(QStringLiteral("MM/dd/yyyy"));
    xsDateEnd = all ? QString() : dtpDateEnd->dateValue().toString(QStringLiteral("MM/dd/yyyy"));
    const QTime from = dtpTimeStart->timeValue(), to = dtpTimeEnd->timeValue();
    xsTimeStart = all ? QString() : QTime(from.hour(), from.minute(), 0).toString(QStringLiteral("HH:mm:ss"));
    xsTimeEnd = all ? QString() : QTime(to.hour(), to.minute(), 59, 999).toString(QStringLiteral("HH:mm:ss.zzz"));

    // The filter is fixed text; every value is bound.
    QString filter;
    db::Params params;
    // A given watch key outranks the dorms: that one watch is printed even if it is complete or
    // suspended. Without a key only watches that are neither are taken, limited by dorm and
    // facility.
    if (!xsWatchLogPKey.isEmpty()) {
        filter = QStringLiteral(" AND w.UniqueKey = :WatchKey");
        params.set(QStringLiteral("WatchKey"), xsWatchLogPKey);
    } else {
        filter = QStringLiteral(" AND w.Complete = 0 AND w.Suspend = 0 ");
        if (FShowDormSelection) {
            // BETWEEN includes both end dorms, so the same dorm in both lists selects just that
            // dorm. A From dorm sorting after the To dorm matches nothing and ends in the
            // no-records message.
            filter += QStringLiteral(" AND cd.DORMCODE BETWEEN :DormStart AND :DormEnd AND b.FACICODE = :FaciCode");
            params.set(QStringLiteral("DormStart"), xsDormStart);
            params.set(QStringLiteral("DormEnd"), xsDormEnd);
        } else {
            filter += QStringLiteral(" AND cd.DORMCODE = :DormCode AND b.FACICODE = :FaciCode");
            params.set(QStringLiteral("DormCode"), xsDormCode);
        }
        params.set(QStringLiteral("FaciCode"), xsFaciCode);
    }
    // Date and time form one continuous span, not a daily window of hours. The end reaches the
    // last millisecond of its minute: 05/01 08:30 to 05/02 17:45 binds 05/01 08:30:00.000 and
    // 05/02 17:45:59.999, so an entry at 17:45:20 still counts.
    if (!all) {
        filter += QStringLiteral(" AND dbo.fnkvx_DateTime(a.DATE, a.TIME) BETWEEN :RangeStart AND :RangeEnd");
        params.set(QStringLiteral("RangeStart"), QDateTime(dtpDateStart->dateValue(), QTime(from.hour(), from.minute())));
        params.set(QStringLiteral("RangeEnd"), QDateTime(dtpDateEnd->dateValue(), QTime(to.hour(), to.minute(), 59, 999)));
    }
    // The order matters: the old result is closed, the macro brings the parameter names into the
    // statement, and only then are their values set. The set holds just the names the chosen
    // filter uses.
    qryWatchLog->close();
    qryWatchLog->setMacro(QStringLiteral("UserFilter"), filter);
    for (const db::Param &p : params.items())
        qryWatchLog->setParam(p.name, p.value);
    qryWatchLog->open();
    if (qryWatchLog->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
        return false;
    }
    // The dialog leaves the screen before the preview comes up; accept() follows only after
    // print() has returned.
    hide();
    Module->xsTvxUserName = xsUserName;
    // The run is logged once rows are known to exist, so searches that find nothing leave no
    // entry.
    Module->WriteReportsTransLog(QString(), QString(), xsWatchLogPKey, QStringLiteral("Watch Log Report"),
                                 QStringLiteral("TvxWatchLog"), etPrint);
    print();
    return true;
}

// Builds the report over the open query and previews it. The pipeline and report are locals and
// the text callbacks hold pp by reference, so none of them may be used after this method returns.
void TfrmWatchLogRpt::print() {
    report::Pipeline pp(QStringLiteral("ppWatchLog"), qryWatchLog);
    report::Report rpt;
    rpt.name = QStringLiteral("rptWatchLog");
    rpt.title = QStringLiteral("Jail Watch/Confinement Log Report");
    rpt.pipeline = &pp;
    Module->AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const bool all = xsDateStart.isEmpty();
    // The outer group breaks on the watch's key, so each watch starts a new page and counts its
    // pages from 1.
    report::Group *watch = rpt.addGroup(QStringLiteral("Watch"), &pp, QStringLiteral("UniqueKey"));
    watch->newPage = true;
    watch->resetPageNumber = true;
    report::Band &wh = watch->header;
    // AddHeading returns where the heading ends; the header's own rows are placed from there, at
    // top and top + 5, and its height follows as top + 11.
    double top = Module->AddHeading(rpt, wh, rpt.title, nullptr);
    auto pair = [](report::Band &band, const char *name, double x, double y, double cw, double vw, const QString &caption,
                   std::function<QString()> text) {
        return ReportLayout::CaptionedText(band, QLatin1String(name), x, y, cw, vw, caption, std::move(text));
    };
    pair(wh, "Dorm", 0, top, 18, 70, QStringLiteral("For Dorm:"),
         [&pp] { return (logText(pp, "DormCode") + QStringLiteral(" ") + logText(pp, "DormDesc")).trimmed(); });
    pair(wh, "Facility", 100, top, 18, w - 118, QStringLiteral("Facility:"), [&pp] { return logText(pp, "Facility"); });
    // left(5) drops the seconds that were added for the range: "17:45:59.999" prints as 17:45.
    const QString from = all ? QStringLiteral("ALL") : xsDateStart + QLatin1Char(' ') + xsTimeStart.left(5);
    const QString to = all ? QStringLiteral("ALL") : xsDateEnd + QLatin1Char(' ') + xsTimeEnd.left(5);
    pair(wh, "From", 0, top + 5, 18, 60, QStringLiteral("From:"), [from] { return from; });
    pair(wh, "To", 100, top + 5, 18, 60, QStringLiteral("To:"), [to] { return to; });
    wh.height = top + 11;

    // The inner group's header holds the inmate and watch details and, at its foot, the column
    // captions, so these stand directly over the log entries.
    report::Group *cell = rpt.addGroup(QStringLiteral("Cell"), &pp, QStringLiteral("CellNo"));
    report::Band &ch = cell->header;
    pair(ch, "Inmate", 0, 1, 18, 80, QStringLiteral("Inmate:"), [&pp] { return ReportTexts::InmateName(pp); })->font =
        ReportLayout::Font(true);
    pair(ch, "WatchDesc", 100, 1, 44, w - 144, QStringLiteral("Confinement/Watch Type:"),
         [&pp] { return logText(pp, "WatchDesc"); });
    pair(ch, "CellNo", 0, 6, 18, 80, QStringLiteral("Cell:"), [&pp] { return logText(pp, "CellNo"); });
    pair(ch, "WatchStart", 0, 11, 70, 40, QStringLiteral("Initial Date/Time of Confinement/Watch:"),
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("WatchStart"))).trimmed(); });
    pair(ch, "WatchEnd", 0, 16, 70, 40, QStringLiteral("Release Date/Time of Confinement/Watch:"),
         [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("WatchEnd"))).trimmed(); });
    // Each column starts where the one before ends (72 + 50 = 122, 122 + 40 = 162) and the last
    // takes the rest of the width. The detail band reads the same table, which keeps values under
    // their captions; change positions only here.
    const struct {
        const char *name, *caption;
        double x, w;
    } cols[] = {{"EntryDateTime", "Entry Date/Time", 0, 36},     {"Occurrence", "Occurrence Date/Time", 36, 36},
                {"CodeDesc", "Log Description", 72, 50},         {"ConditionDesc", "Condition/Attitude", 122, 40},
                {"Officer", "Officer", 162, w - 162}};
    for (const auto &c : cols)
        ReportLayout::Caption(ch, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 22, c.w, QLatin1String(c.caption));
    ch.height = 27;

    report::Band &d = rpt.detail;
    ReportLayout::Text(d, QStringLiteral("txtEntryDateTime"), cols[0].x, 0, cols[0].w, [&pp] {
        // The log is outer joined, so a watch without entries still yields one row with empty log
        // columns. An empty JailLogNo marks that row, and its entry date stays blank.
        if (logText(pp, "JailLogNo").isEmpty()) return QString();
        return (ReportTexts::ShortDate(pp.value(QStringLiteral("DATE"))) + QLatin1Char(' ') +
                ReportTexts::ShortTime(pp.value(QStringLiteral("TIME"))))
            .trimmed();
    });
    ReportLayout::Text(d, QStringLiteral("txtOccurrence"), cols[1].x, 0, cols[1].w,
                       [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("OccurrenceDateTime"))).trimmed(); });
    ReportLayout::Text(d, QStringLiteral("txtCodeDesc"), cols[2].x, 0, cols[2].w, [&pp] { return logText(pp, "CodeDesc"); });
    ReportLayout::Text(d, QStringLiteral("txtConditionDesc"), cols[3].x, 0, cols[3].w,
                       [&pp] { return logText(pp, "ConditionDesc"); });
    ReportLayout::Text(d, QStringLiteral("txtOfficer"), cols[4].x, 0, cols[4].w, [&pp] { return logText(pp, "Officer"); });
    ReportLayout::Caption(d, QStringLiteral("lblEntry"), 4, 5, 14, QStringLiteral("Entry:"));
    auto *entry = ReportLayout::Text(d, QStringLiteral("txtLogEntry"), 18, 5, w - 18, [&pp] {
        const QString e = logText(pp, "LogEntry");
        // Covers both the row of a watch without entries and an entry whose text is blank.
        return e.isEmpty() ? QStringLiteral("No entry is available.") : e;
    }, Qt::AlignLeft | Qt::AlignTop);
    // The band leaves 11 - 5 = 6 for the entry, too little for a long text, so it may wrap and
    // stretch.
    entry->wordWrap = true;
    entry->stretch = true;
    d.height = 11;
    Module->Preview(rpt, false, true);
}

// Runs the dialog modally on the stack, preset to today from 00:00 to 23:59. An empty watchKey
// means a report by dorm.
void ShowWatchLogReport(const QString &faciCode, const QString &dormCode, const QString &watchKey,
                        const QString &userName, bool showDormSelection) {
    TfrmWatchLogRpt w;
    const QDate today = QDate::currentDate();
    w.dtpDateStart->setValue(today.startOfDay());
    w.dtpDateEnd->setValue(today.startOfDay());
    // The pickers want a full date-time, but only the time of these two is used; the 1899 date is
    // a filler.
    w.dtpTimeStart->setValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    w.dtpTimeEnd->setValue(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59, 999)));
    w.xsFaciCode = faciCode;
    w.xsDormCode = dormCode;
    w.xsWatchLogPKey = watchKey;
    w.xsUserName = userName;
    // Has to follow the assignments above, since filling the dorm lists binds xsFaciCode.
    w.SetShowDormSelection(showDormSelection);
    w.exec();
}
