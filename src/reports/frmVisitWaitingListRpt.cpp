/*
 * Lets the user choose dorms, times and order, then previews the visitors waiting for a visit at
 * one facility. ViewVisitWaitingListReport builds the window, fills the dorm lists and runs it
 * modally; OkClick then does the rest. It checks the choices, turns them into the query's filter
 * and order macros, opens the query, wraps it in a pipeline and has buildLayout create the report
 * that FFrame previews. The xsDorm and xsTime fields carry the choices from OkClick to the
 * report's title, so they must be set before buildLayout runs. A refused choice or an empty result
 * leaves the window open for another try.
 */
#include "frmVisitWaitingListRpt.h"
#include "KvxReportModule.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Each waiting visitor with the booking (tvx) and the next open visit from today on (s). The
// condition after "1 = 1" is our own fixed text with bound values; so is the order.
const char *const kWaitingListSql =
    "SELECT W.UniqueKey,"
    " TRIM(COALESCE(V.LNAME, '')) || ', ' || TRIM(COALESCE(V.FNAME, '')) || ' ' || TRIM(COALESCE(V.MNAME, ''))"
    " AS VisitorName,"
    " TRIM(COALESCE(tvx.LNAME, '')) || ', ' || TRIM(COALESCE(tvx.FNAME, '')) || ' ' || TRIM(COALESCE(tvx.MNAME, ''))"
    " AS InmateName,"
    " tvx.CELLNO AS CellNo, tvx.FACILITY AS Facility, tvx.POD AS DormCode, M.WARACT AS WARRANT,"
    " s.ScheduledDateTime\n"
    "FROM TvxVisitWaiting W (READUNCOMMITTED)\n"
    "JOIN TVXVISIT V (READUNCOMMITTED) ON V.UNIQUEKEY = W.TvxVisitFKey\n"
    "JOIN TARVEX tvx (READUNCOMMITTED) ON tvx.BOOKNO = V.INM_BOOKNO\n"
    "LEFT OUTER JOIN MNI.dbo.MNI M (READUNCOMMITTED) ON M.KORVID = V.VKORVID\n"
    "LEFT OUTER JOIN (SELECT TvxVisitFKey, MIN(ScheduledDateTime) AS ScheduledDateTime FROM TvxVisitScheduled "
    "(READUNCOMMITTED) WHERE ScheduledDateTime >= :Today AND TvxVSTLogFKey IS NULL AND COALESCE(ConfirmedNoShow, 0) = 0 "
    "GROUP BY TvxVisitFKey) s ON s.TvxVisitFKey = V.UNIQUEKEY\n"
    "WHERE 1 = 1 &UserFilter\n"
    "ORDER BY &OrderBy";

// Cuts the seconds off, so a range end of 14:30:59.999 is printed as "14:30", the way the user
// picked it.
QString hhnn(const QTime &t) {
    return t.toString(QStringLiteral("hh:mm"));
}

} // namespace

// FFrame is created in the initializer list because the query built further down takes its
// database connection from it.
TfrmVisitWaitingListRpt::TfrmVisitWaitingListRpt(const QString &faciCode, const QString &userName, QWidget *owner)
    : QDialog(owner), xsFaciCode(faciCode), xsUserName(userName), FFrame(std::make_unique<TKvxReportModule>()) {
    setObjectName(QStringLiteral("frmVisitWaitingListRpt"));
    setWindowTitle(QStringLiteral("Select Dorm and Scheduled Time"));
    auto *layout = new QVBoxLayout(this);
    auto *dorms = new QHBoxLayout;
    cmbDormStart = new QComboBox(this);
    cmbDormStart->setObjectName(QStringLiteral("cmbDormStart"));
    cmbDormEnd = new QComboBox(this);
    cmbDormEnd->setObjectName(QStringLiteral("cmbDormEnd"));
    dorms->addWidget(new QLabel(QStringLiteral("Dorm"), this));
    dorms->addWidget(cmbDormStart, 1);
    dorms->addWidget(new QLabel(QStringLiteral("to"), this));
    dorms->addWidget(cmbDormEnd, 1);
    layout->addLayout(dorms);
    chkAllTimes = new QCheckBox(QStringLiteral("&All Scheduled/Unscheduled Times"), this);
    chkAllTimes->setObjectName(QStringLiteral("chkAllTimes"));
    chkAllTimes->setChecked(true);
    layout->addWidget(chkAllTimes);
    auto *times = new QHBoxLayout;
    auto timePicker = [this](const char *name) {
        auto *t = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Time, this);
        t->setObjectName(QLatin1String(name));
        t->setSiteFormat(QStringLiteral("hh:nn"));
        t->setAllowNull(false);
        // Starts disabled to agree with the ticked all-times box: the box was ticked before its
        // toggled signal is connected, so the handler below does not run for that first state.
        t->setEnabled(false);
        return t;
    };
    dtpTimeStart = timePicker("dtpTimeStart");
    dtpTimeEnd = timePicker("dtpTimeEnd");
    times->addWidget(new QLabel(QStringLiteral("Time"), this));
    times->addWidget(dtpTimeStart, 1);
    times->addWidget(new QLabel(QStringLiteral("to"), this));
    times->addWidget(dtpTimeEnd, 1);
    layout->addLayout(times);
    auto *order = new QGroupBox(QStringLiteral("Order By:"), this);
    auto *ol = new QHBoxLayout(order);
    rbInmateName = new QRadioButton(QStringLiteral("Inmate Name"), order);
    rbInmateName->setObjectName(QStringLiteral("rbInmateName"));
    rbInmateName->setChecked(true);
    rbVisitorName = new QRadioButton(QStringLiteral("Visitor Name"), order);
    rbVisitorName->setObjectName(QStringLiteral("rbVisitorName"));
    ol->addWidget(rbInmateName);
    ol->addWidget(rbVisitorName);
    layout->addWidget(order);
    chkGroupByDorm = new QCheckBox(QStringLiteral("Group By Dorm"), this);
    chkGroupByDorm->setObjectName(QStringLiteral("chkGroupByDorm"));
    chkGroupByDorm->setChecked(true);
    layout->addWidget(chkGroupByDorm);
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
    resize(380, 250);

    connect(chkAllTimes, &QCheckBox::toggled, this, [this](bool all) {
        dtpTimeStart->setEnabled(!all);
        dtpTimeEnd->setEnabled(!all);
    });
    // An end before the start moves up to the start.
    for (ui::DateTimeEdit *t : {dtpTimeStart, dtpTimeEnd})
        connect(t, &QAbstractSpinBox::editingFinished, this, [this] {
            // Runs when either picker is left or Enter is pressed in it. With 14:00 to 09:00 the
            // end becomes 14:00, and moving the start past the end pushes the end along in the
            // same way.
            if (dtpTimeEnd->time() < dtpTimeStart->time()) dtpTimeEnd->setTime(dtpTimeStart->time());
        });
    connect(btnOk, &QPushButton::clicked, this, &TfrmVisitWaitingListRpt::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    qryWaitingList = new db::DataSet(FFrame->dbJail, this);
    qryWaitingList->setObjectName(QStringLiteral("qryWaitingList"));
    // The text still holds the &UserFilter and &OrderBy macros, so the query can't run until
    // OkClick has filled both.
    qryWaitingList->setSql(QLatin1String(kWaitingListSql));
    qryWaitingList->readOnly = true;
    // Only the hour and minute of these defaults are used later; OkClick joins them with the date
    // of the moment Ok is clicked.
    dtpTimeStart->setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    dtpTimeEnd->setValue(QDateTime(QDate::currentDate(), QTime(23, 59, 59, 999)));
}

// Defined here, where the report types are complete: the header only forward declares them, and
// unique_ptr needs the full type to delete its object.
TfrmVisitWaitingListRpt::~TfrmVisitWaitingListRpt() = default;

// Fills both lists with the same sorted codes behind one blank entry. With no codes the blank
// entry still stands in each list, and the caller gets false after the notice.
bool TfrmVisitWaitingListRpt::FillDorms() {
    QStringList codes;
    // DISTINCT compares the codes as stored, so values that differ only in surrounding blanks can
    // both arrive; trimming and the contains test merge them into one entry.
    for (const QVariantList &r : FFrame->dbJail->rows(
             QStringLiteral("SELECT DISTINCT DOORMSCODE FROM TVXLOG (READUNCOMMITTED) WHERE DOORMSCODE IS NOT NULL AND "
                            "FACICODE = :FaciCode"),
             {{QStringLiteral("FaciCode"), xsFaciCode.trimmed()}}))
        if (const QString c = r[0].toString().trimmed(); !c.isEmpty() && !codes.contains(c)) codes << c;
    // Sorts as text, not as numbers: "10" comes before "2".
    std::sort(codes.begin(), codes.end());
    for (QComboBox *c : {cmbDormStart, cmbDormEnd}) {
        c->clear();
        c->addItem(QString()); // no dorm: every dorm
        c->addItems(codes);
    }
    if (codes.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no dorms to print."));
        return false;
    }
    return true;
}

void TfrmVisitWaitingListRpt::OkClick() {
    const bool allTimes = chkAllTimes->isChecked();
    // The pickers count only when the all-times box is off, so their content is not checked
    // otherwise.
    if (!allTimes && (!dtpTimeStart->timeValue().isValid() || !dtpTimeEnd->timeValue().isValid())) {
        ui::MessageBox::warning(QStringLiteral("Range of times must be entered."));
        return;
    }
    const QString dorm1 = cmbDormStart->currentText().trimmed(), dorm2 = cmbDormEnd->currentText().trimmed();
    // True when just one end is filled. Two blanks pass and mean every dorm; the same dorm in both
    // lists prints that dorm alone, since BETWEEN includes its ends.
    if (dorm1.isEmpty() != dorm2.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("A range of dorms must be entered."));
        return;
    }
    // Widens the picked minutes to whole ones: 14:00 to 14:30 becomes 14:00:00.000 to
    // 14:30:59.999, so a visit stored at 14:30:20 still falls inside.
    const QTime start(dtpTimeStart->time().hour(), dtpTimeStart->time().minute(), 0);
    const QTime end(dtpTimeEnd->time().hour(), dtpTimeEnd->time().minute(), 59, 999);
    xsDormStart = dorm1;
    xsDormEnd = dorm2;
    // An empty string stands for no limit; buildLayout prints it as "All".
    xsTimeStart = allTimes ? QString() : hhnn(start);
    xsTimeEnd = allTimes ? QString() : hhnn(end);
    // The condition from the current choices alone.
    db::DataSet &q = *qryWaitingList;
    q.close();
    const QDate today = QDate::currentDate();
    QString filter = QStringLiteral(" AND tvx.FACICODE = :FaciCode");
    q.setParam(QStringLiteral("FaciCode"), xsFaciCode.trimmed());
    q.setParam(QStringLiteral("Today"), QDateTime(today, QTime(0, 0)));
    if (!dorm1.isEmpty()) {
        filter += QStringLiteral(" AND tvx.POD BETWEEN :Dorm1 AND :Dorm2");
    }
    // The range tests the one visit the subquery found, the earliest open one from today on. A
    // visitor without such a visit has a null time there, which BETWEEN never matches, so
    // unscheduled visitors appear only when all times are printed.
    if (!allTimes) filter += QStringLiteral(" AND s.ScheduledDateTime BETWEEN :TimeFrom AND :TimeTo");
    const bool byDorm = chkGroupByDorm->isChecked();
    const bool byVisitor = rbVisitorName->isChecked();
    // Grouping puts the cell in front of the names: by dorm and by visitor gives "tvx.CELLNO,
    // VisitorName, InmateName". The second name settles the order where the first is equal.
    const QString order = QLatin1String(byDorm ? "tvx.CELLNO, " : "") +
                          QLatin1String(byVisitor ? "VisitorName, InmateName" : "InmateName, VisitorName");
    q.setMacro(QStringLiteral("UserFilter"), filter);
    q.setMacro(QStringLiteral("OrderBy"), order);
    q.setSql(QLatin1String(kWaitingListSql)); // the parameters of this print's condition only
    q.setParam(QStringLiteral("FaciCode"), xsFaciCode.trimmed());
    q.setParam(QStringLiteral("Today"), QDateTime(today, QTime(0, 0)));
    // Dorm and time values are bound under the same tests that added their conditions above; a
    // change to one test must be made to its twin.
    if (!dorm1.isEmpty()) {
        q.setParam(QStringLiteral("Dorm1"), dorm1);
        q.setParam(QStringLiteral("Dorm2"), dorm2);
    }
    if (!allTimes) {
        // Both ends lie on today's date, so a time range leaves out visitors whose next visit is
        // tomorrow or later.
        q.setParam(QStringLiteral("TimeFrom"), QDateTime(today, start));
        q.setParam(QStringLiteral("TimeTo"), QDateTime(today, end));
    }
    try {
        q.open();
        // Returns before hide and accept, so the window stays up with its choices and another
        // range can be tried.
        if (q.isEmpty()) {
            ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
            q.close();
            return;
        }
        hide();
        // This window's frame was made without a user name, so it has to get one before the log
        // entry and the preview.
        FFrame->xsTvxUserName = xsUserName;
        FFrame->WriteReportsTransLog(QString(), QString(), QString(), QStringLiteral("Waiting List Report"),
                                     QStringLiteral("TvxVisitWaiting"), etPrint);
        // Must exist before buildLayout, which ties the report, its group and its texts to this
        // pipeline.
        ppWaitingList = std::make_unique<report::Pipeline>(QStringLiteral("ppWaitingList"), &q);
        buildLayout(byDorm);
        FFrame->Preview(*rptWaitingList, false, true);
        // Closed only after the preview returns, because the report's texts read the current row
        // through the pipeline while pages are produced.
        q.close();
        accept();
    } catch (const std::exception &e) {
        // Puts the arrow back before the message, in case the step that threw had set a busy
        // cursor.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
        q.close();
    }
}

// Builds the report from the top down: title band with the chosen ranges, footer, column titles,
// then the detail line. Grouping changes the report's name and the place of the column titles,
// while the detail stays the same.
void TfrmVisitWaitingListRpt::buildLayout(bool byDorm) {
    using report::ElementKind;
    rptWaitingList = std::make_unique<report::Report>();
    report::Report &rpt = *rptWaitingList;
    // The texts below capture this pipeline by reference and run after the method has returned.
    // That works because the object belongs to ppWaitingList, which must not be replaced while the
    // report is in use. The range strings are locals and are therefore captured by value.
    report::Pipeline &pp = *ppWaitingList;
    rpt.name = byDorm ? QStringLiteral("rptWaitingListByDorm") : QStringLiteral("rptWaitingList");
    rpt.title = QStringLiteral("Visitor Waiting List Report");
    rpt.pipeline = &pp;
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    double y = FFrame->AddHeading(rpt, t, rpt.title, &pp);
    const QString dorms = xsDormStart.isEmpty() ? QStringLiteral("All Dorms")
                                                : xsDormStart + QStringLiteral(" thru ") + xsDormEnd;
    ReportLayout::Caption(t, QStringLiteral("lblForDorm"), w / 2 - 40, y, 20, QStringLiteral("For Dorm:"));
    ReportLayout::Text(t, QStringLiteral("txtForDorm"), w / 2 - 20, y, 60, [dorms] { return dorms; });
    y += 5;
    const QString from = xsTimeStart.isEmpty() ? QStringLiteral("All") : xsTimeStart;
    const QString to = xsTimeEnd.isEmpty() ? QStringLiteral("All") : xsTimeEnd;
    ReportLayout::Caption(t, QStringLiteral("lblScheduledFrom"), w / 2 - 60, y, 28, QStringLiteral("Scheduled From:"));
    ReportLayout::Text(t, QStringLiteral("txtScheduledFrom"), w / 2 - 32, y, 25, [from] { return from; });
    ReportLayout::Caption(t, QStringLiteral("lblScheduledTo"), w / 2 + 5, y, 25, QStringLiteral("Scheduled To:"));
    ReportLayout::Text(t, QStringLiteral("txtScheduledTo"), w / 2 + 30, y, 25, [to] { return to; });
    // Follows the heading's height: if AddHeading returned 20, the dorm line is at 20, the time
    // line at 25 and the band is 32 high.
    t.height = y + 7;
    FFrame->AddStandardFooter(rpt);

    // The column titles: under the title on every page, or in each dorm's header.
    struct Col {
        const char *name, *caption;
        double x, width;
    };
    // The detail texts repeat these positions and widths, so a column has to be moved in both
    // places. Inmate Name, for instance, runs from 40 to 95 and leaves a gap of 2 before Visitor
    // Name at 97.
    const Col cols[] = {{"Cell", "Cell", 0, 38},
                        {"InmateName", "Inmate Name", 40, 55},
                        {"VisitorName", "Visitor Name", 97, 55},
                        {"Scheduled", "Scheduled Date / Time", 154, 32},
                        {"Warrant", "Warrant", 188, 14}};
    auto headings = [&](report::Band &band, double top) {
        for (const Col &c : cols)
            ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(c.name), c.x, top, c.width,
                                  QLatin1String(c.caption));
        // The rule must fit the band's height. In a dorm header it lies at 6 + 4.6 = 10.6 of 11.5,
        // in the page header at 0.5 + 4.6 = 5.1 of 6.
        band.add(ElementKind::Line, QStringLiteral("linHeadings"), {0, top + 4.6, w, 0.3})->penWidth = 0.3;
    };
    if (byDorm) {
        // DormCode is the query's alias for tvx.POD, the column that the dorm range filters on.
        report::Group *dorm = rpt.addGroup(QStringLiteral("DormCode"), &pp, QStringLiteral("DormCode"));
        dorm->keepTogether = true;
        report::Band &h = dorm->header;
        ReportLayout::Caption(h, QStringLiteral("lblDorm"), 0, 1, 12, QStringLiteral("Dorm:"));
        ReportLayout::Text(h, QStringLiteral("txtDorm"), 12, 1, 40, [&pp] { return pp.text(QStringLiteral("DormCode")).trimmed(); })
            ->font = ReportLayout::Font(true);
        headings(h, 6);
        h.height = 11.5;
    } else {
        headings(rpt.pageHeader, 0.5);
        rpt.pageHeader.height = 6;
    }
    report::Band &d = rpt.detail;
    ReportLayout::Text(d, QStringLiteral("txtCell"), 0, 0.3, 38, [&pp] { return pp.text(QStringLiteral("CellNo")).trimmed(); });
    ReportLayout::Text(d, QStringLiteral("txtInmateName"), 40, 0.3, 55,
                       [&pp] { return pp.text(QStringLiteral("InmateName")).trimmed(); });
    ReportLayout::Text(d, QStringLiteral("txtVisitorName"), 97, 0.3, 55,
                       [&pp] { return pp.text(QStringLiteral("VisitorName")).trimmed(); });
    // The value is null for a visitor with no open visit, a row that occurs only when all times
    // are printed.
    ReportLayout::Text(d, QStringLiteral("txtScheduled"), 154, 0.3, 32,
                       [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("ScheduledDateTime"))); });
    // WARRANT comes through an outer join, so it is null for a visitor without a matching MNI row.
    auto *warrant = d.add(ElementKind::CheckBox, QStringLiteral("chkWarrant"), {191, 0.5, 3.6, 3.6});
    warrant->field = QStringLiteral("WARRANT");
    warrant->pipeline = &pp;
    d.height = 4.6;
}

// The result of FillDorms is not used: with no dorms the window opens after the notice, offering
// just the blank entry. It lives on the stack and is gone once exec returns.
void ViewVisitWaitingListReport(const QString &faciCode, const QString &userName) {
    TfrmVisitWaitingListRpt window(faciCode, userName);
    window.FillDorms();
    window.exec();
}
