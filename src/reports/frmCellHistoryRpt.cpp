/*
 * Builds a list of cell stays for a date range and prints it grouped by cell.
 * SetupCellHistoryReport fills a tick list of dorms and cells, and the Print button turns the
 * ticked cells into keys for OpenCellHistory, which leaves its query open on the stays found.
 * PrintCellHistory then lays out the bands over that open query, previews them and closes it, so
 * it depends on a successful open just before. The window and the module share the two queries'
 * owner, and a flag in the window keeps ticks set by code from cascading again.
 */
#include "frmCellHistoryRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageBox.h"
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Each list entry carries whether it is a dorm and the dorm's or cell's UniqueKey.
constexpr int kIsDormRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

// Dorms of the facility (type 0), each followed by its cells (type 1).
const char *const kCellListSql =
    "SELECT D.DORMDESC || ' - [' || D.DORMCODE || ']' AS Text, 0 AS RowType, D.UNIQUEKEY AS UniqueKey, "
    "D.DORMDESC AS DormDesc, D.DORMCODE AS DormCode, '' AS CellText FROM CFGDORMS D (READUNCOMMITTED) "
    "WHERE D.FACILITYID = :FACILITYID\n"
    "UNION ALL\n"
    "SELECT '- ' || Jail.DBO.fnkvx_GetCellDescription(C.CellKey), 1, C.UniqueKey, COALESCE(D.DORMDESC, ''), "
    "COALESCE(C.DormCode, ''), Jail.DBO.fnkvx_GetCellDescription(C.CellKey) FROM CfgCell C (READUNCOMMITTED) "
    "LEFT OUTER JOIN CFGDORMS D (READUNCOMMITTED) ON D.DORMCODE = C.DormCode AND D.FACILITYID = C.FacilityID "
    "WHERE C.FacilityID = :FACILITYID\n"
    "ORDER BY DormDesc, DormCode, RowType, CellText";

// The completed moves into and out of the chosen cells, the keys bound one by one (&CellKeys is
// replaced by our own list of parameter names).
const char *const kChosenMoves =
    "(SELECT M.UNIQUEKEY, M.BOOKNO, COALESCE(M.MOVEINT, 1) AS MOVEINT, M.DEST, M.DATE, M.TIME, M.CELLKEY "
    "FROM TVXMOVE M (READUNCOMMITTED) JOIN CfgCell C (READUNCOMMITTED) ON C.CellKey = M.CELLKEY "
    "WHERE M.COMPLETE = 1 AND (M.DEST LIKE 'Move To Cell%' OR M.DEST LIKE 'Remove From Cell%') "
    "AND C.UniqueKey IN (&CellKeys))";

// Every move into a cell paired with the booking's next chosen movement (or its release), kept
// when the stay touches the range.
QString historySql() {
    // This subquery stands in three places below: as the move in (A), as the move that ends the
    // stay (B) and in the search for the next number (X). Each copy is limited to the chosen
    // cells, so a booking's moves are paired only among those cells. A missing MOVEINT counts as
    // 1.
    const QString f = QLatin1String(kChosenMoves);
    // The day a stay ended: the next chosen move's if there is one, otherwise the release day. It
    // is NULL when the booking has neither, which the WHERE clause below takes as a stay still
    // going on.
    const QString removeDay =
        QStringLiteral("CASE WHEN B.UNIQUEKEY IS NOT NULL THEN B.DATE ELSE H.RELDATE END");
    // For the range 10 to 12 June, a stay from 1 to 10 June is kept, one from 1 to 9 June is
    // dropped, one begun on 12 June is kept, and one begun earlier with no end is kept too. Only
    // days are compared, not times. CellDescription must stay first in the sort, because the
    // report starts a new group whenever it changes. Both texts go into one arg() call, which
    // doesn't scan inserted text for further place markers.
    return QStringLiteral(
               "SELECT Jail.DBO.fnkvx_GetCellDescription(A.CELLKEY) AS CellDescription, A.BOOKNO AS BookNo, "
               "COALESCE(TRIM(J.LNAME), '') || ', ' || COALESCE(TRIM(J.FNAME), '') || ' ' || "
               "COALESCE(TRIM(J.MNAME), "
               "'') AS InmateName, dbo.fnkvx_DateTime(A.DATE, A.TIME) AS MoveDate, A.DEST AS MoveDesc, "
               "CASE WHEN B.UNIQUEKEY IS NOT NULL THEN dbo.fnkvx_DateTime(B.DATE, B.TIME) WHEN H.BOOKNO IS "
               "NOT NULL "
               "THEN dbo.fnkvx_DateTime(H.RELDATE, H.RELTIME) END AS RemoveDate, "
               "CASE WHEN B.UNIQUEKEY IS NOT NULL THEN B.DEST WHEN H.BOOKNO IS NOT NULL THEN 'Released' END "
               "AS "
               "RemoveDesc\n"
               "FROM %1 A\n"
               "JOIN (SELECT BOOKNO, LNAME, FNAME, MNAME FROM TARVEX (READUNCOMMITTED) UNION ALL SELECT "
               "BOOKNO, LNAME, "
               "FNAME, MNAME FROM TVXHISTO (READUNCOMMITTED)) J ON J.BOOKNO = A.BOOKNO\n"
               "LEFT OUTER JOIN %1 B ON B.BOOKNO = A.BOOKNO AND B.MOVEINT = (SELECT MIN(X.MOVEINT) FROM %1 X "
               "WHERE "
               "X.BOOKNO = A.BOOKNO AND X.MOVEINT > A.MOVEINT)\n"
               "LEFT OUTER JOIN TVXHISTO H (READUNCOMMITTED) ON H.BOOKNO = A.BOOKNO\n"
               "WHERE A.DEST LIKE 'Move To Cell%' AND A.DATE <= :EndDate AND (%2 >= :BeginDate OR %2 IS "
               "NULL)\n"
               "ORDER BY CellDescription, MoveDate, BookNo")
        .arg(f, removeDay);
}

// An open stay has no RemoveDate, so a null gives an empty text and the Date Out column stays
// blank.
QString moment(const QVariant &v) {
    if (v.isNull()) return {};
    return ReportTexts::ShortDate(v) + QLatin1Char(' ') + ReportTexts::ShortTime(v);
}

} // namespace

// The cell list has a fixed statement, while the history query gets its SQL in OpenCellHistory,
// since the number of key parameters changes with the choice. The pipeline is tied to that query
// object, so later openings reuse both.
TdmCellHistoryRpt::TdmCellHistoryRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dmCellHistoryRpt"));
    qryCell = NewModuleQuery(this, "qryCell", dbJail, QLatin1String(kCellListSql));
    qryCell->readOnly = true;
    qryCellHistory = NewModuleQuery(this, "qryCellHistory", dbJail);
    qryCellHistory->readOnly = true;
    ppCellHistory = std::make_unique<report::Pipeline>(QStringLiteral("ppCellHistory"), qryCellHistory);
}

// Defined here, where Report.h is included, because destroying the unique_ptr members needs the
// complete report types. The report is declared after the pipeline and so is destroyed before it.
TdmCellHistoryRpt::~TdmCellHistoryRpt() = default;

// cellKeys must not be empty, or the IN list would have nothing between its brackets;
// btnPrintClick checks this first. On success the query stays open for PrintCellHistory.
bool TdmCellHistoryRpt::OpenCellHistory(const QDate &from, const QDate &to, const QStringList &cellKeys) {
    TKvxMSQuery *q = qryCellHistory;
    // The query may have been used by an earlier attempt from the same window, so it is closed
    // before its SQL changes.
    q->close();
    QStringList names;
    for (int i = 0; i < cellKeys.size(); ++i)
        names << QStringLiteral(":CellKey%1").arg(i);
    q->setSql(historySql());
    // Three keys give ":CellKey0, :CellKey1, :CellKey2". Only these generated names enter the
    // statement; the keys themselves are bound as parameters in the loop below, which must number
    // them the same way.
    q->setMacro(QStringLiteral("CellKeys"), names.join(QLatin1String(", ")));
    for (int i = 0; i < cellKeys.size(); ++i)
        q->setParam(QStringLiteral("CellKey%1").arg(i), cellKeys.at(i));
    q->setParam(QStringLiteral("BeginDate"), QDateTime(from, QTime(0, 0)));
    q->setParam(QStringLiteral("EndDate"), QDateTime(to, QTime(0, 0)));
    q->open();
    if (q->isEmpty()) {
        q->close();
        // The caller has set the wait cursor and simply returns on false, so the arrow has to come
        // back here, before the message is shown.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::information(QStringLiteral("There are no records that match your search."));
        return false;
    }
    return true;
}

// Call only after OpenCellHistory has returned true. A report kept from an earlier call is
// replaced, and the query is closed at the end, so another printout needs another open.
void TdmCellHistoryRpt::PrintCellHistory(const QString &fromText, const QString &toText) {
    TKvxMSQuery *q = qryCellHistory;
    report::Pipeline &pp = *ppCellHistory;
    rptCellHistoryByCell = std::make_unique<report::Report>();
    report::Report &rpt = *rptCellHistoryByCell;
    rpt.name = QStringLiteral("rptCellHistoryByCell");
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Cell History Report");
    const double w = rpt.page.printableWidth();
    const double h = AddHeading(rpt, rpt.titleBand, rpt.title, nullptr);
    ReportLayout::Caption(rpt.titleBand, QStringLiteral("lblFrom"), w / 2 - 50, h + 0.5, 11,
                          QStringLiteral("From:"));
    ReportLayout::Text(rpt.titleBand, QStringLiteral("txtFrom"), w / 2 - 39, h + 0.5, 35,
                       [fromText] { return fromText; });
    ReportLayout::Caption(rpt.titleBand, QStringLiteral("lblTo"), w / 2 + 5, h + 0.5, 8,
                          QStringLiteral("To:"));
    ReportLayout::Text(rpt.titleBand, QStringLiteral("txtTo"), w / 2 + 13, h + 0.5, 35,
                       [toText] { return toText; });

    // Column heads under the title, and at the top of every further page.
    struct Col {
        const char *caption, *name;
        double x, width;
    };
    // The two date columns take 42 each at the right edge and the name gets what is left. With a
    // printable width of 200, the name runs from 38 to 116, Date In starts at 116 and Date Out
    // runs from 158 to 200.
    const Col cols[] = {{"Booking No", "BookNo", 6, 30},
                        {"Name", "InmateName", 38, w - 38 - 2 * 42},
                        {"Date In", "MoveDate", w - 2 * 42, 40},
                        {"Date Out", "RemoveDate", w - 42, 42}};
    // Draws the captions and the rule below them starting at top, and returns the height the band
    // needs to hold them. In the title band, a heading height of 20 puts top at 26 and makes the
    // band 32.5 high; in the page header the result is 6.5.
    auto heads = [&](report::Band &band, double top) {
        for (const Col &c : cols)
            ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(c.name), c.x, top + 1, c.width,
                                  QLatin1String(c.caption));
        auto *line =
            band.add(report::ElementKind::Line, QStringLiteral("linCaptions"), {0, top + 5.6, w, 0.6});
        line->penWidth = 0.3;
        return top + 6.5;
    };
    rpt.titleBand.height = heads(rpt.titleBand, h + 6);
    rpt.pageHeader.height = heads(rpt.pageHeader, 0);
    // The title band already carries the column heads on the first page; without this they would
    // appear there twice.
    rpt.pageHeader.printOnFirstPage = false;
    AddStandardFooter(rpt);

    // One group per cell, kept on one page when it fits.
    report::Group *cell = rpt.addGroup(QStringLiteral("Cell"), &pp, QStringLiteral("CellDescription"));
    cell->keepTogether = true;
    report::Band &ch = cell->header;
    ch.height = 6;
    auto *cellText = ReportLayout::Text(ch, QStringLiteral("txtCellDescription"), 0, 1, w / 2,
                                        [&pp] { return pp.text(QStringLiteral("CellDescription")); });
    cellText->font = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    cellText->rect.setHeight(4.6);

    // The values reuse the positions in cols, so a change to a column there moves its caption and
    // its values together.
    report::Band &d = rpt.detail;
    d.height = 4.6;
    ReportLayout::Text(d, QStringLiteral("txtBookNo"), cols[0].x, 0.3, cols[0].width,
                       [&pp] { return pp.text(QStringLiteral("BookNo")); });
    ReportLayout::Text(d, QStringLiteral("txtInmateName"), cols[1].x, 0.3, cols[1].width,
                       [&pp] { return pp.text(QStringLiteral("InmateName")); });
    ReportLayout::Text(d, QStringLiteral("txtMoveDate"), cols[2].x, 0.3, cols[2].width,
                       [&pp] { return moment(pp.value(QStringLiteral("MoveDate"))); });
    ReportLayout::Text(d, QStringLiteral("txtRemoveDate"), cols[3].x, 0.3, cols[3].width,
                       [&pp] { return moment(pp.value(QStringLiteral("RemoveDate"))); });
    // Left without elements: it only puts a gap of 2 between one cell's rows and the next cell's
    // heading.
    report::Band &cf = cell->footer;
    cf.height = 2;

    // The text elements fetch their fields through the pipeline when they are drawn, so the query
    // may be closed only after the preview returns.
    Preview(rpt);
    q->close();
}

// --- the options window ---------------------------------------------------------------------------

TfrmCellHistoryRpt::TfrmCellHistoryRpt(TdmCellHistoryRpt &module, QWidget *owner)
    : QDialog(owner), m_module(module) {
    setObjectName(QStringLiteral("frmCellHistoryRpt"));
    setWindowTitle(QStringLiteral("Select Date Range and Cell"));
    auto *layout = new QVBoxLayout(this);
    auto *date = new QGroupBox(QStringLiteral("Date"), this);
    date->setObjectName(QStringLiteral("gbDate"));
    auto *dl = new QHBoxLayout(date);
    dtpFrom = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, date);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new ui::DateTimeEdit(ui::DateTimeEdit::Kind::Date, date);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    auto *to = new QLabel(QStringLiteral("to"), date);
    dl->addWidget(dtpFrom, 1);
    dl->addWidget(to);
    dl->addWidget(dtpTo, 1);
    layout->addWidget(date);

    auto *cells = new QGroupBox(QStringLiteral("Cell"), this);
    cells->setObjectName(QStringLiteral("gbCell"));
    auto *cl = new QVBoxLayout(cells);
    clbCells = new QListWidget(cells);
    clbCells->setObjectName(QStringLiteral("clbCells"));
    cl->addWidget(clbCells, 1);
    auto *all = new QHBoxLayout;
    btnSelectAll = new QPushButton(QStringLiteral("Select All"), cells);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnClearAll = new QPushButton(QStringLiteral("Clear All"), cells);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    all->addWidget(btnSelectAll);
    all->addWidget(btnClearAll);
    all->addStretch();
    cl->addLayout(all);
    layout->addWidget(cells, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(420, 520);

    // Showing: both dates today, nothing printed yet.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    dtpFrom->setValue(today);
    dtpTo->setValue(today);

    // Sets every row directly, dorms and cells alike. The flag stops itemChanged from also
    // cascading from each dorm, which would set the same cells a second time.
    auto checkAll = [this](bool on) {
        m_cascading = true;
        for (int i = 0; i < clbCells->count(); ++i)
            clbCells->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        m_cascading = false;
    };
    connect(btnSelectAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(btnClearAll, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
    // The signal also fires for changes made by code, not just for the user's clicks, which is why
    // m_cascading exists.
    connect(clbCells, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { itemChanged(clbCells->row(item)); });
    // An end before the start is moved to the start.
    auto keepOrder = [this] {
        // It is the end date that gives way, whichever field was edited: with a start of 10 June,
        // an end of 5 June becomes 10 June. Empty fields are left alone and caught when Print is
        // pressed.
        if (!dtpFrom->isNull() && !dtpTo->isNull() && dtpTo->dateValue() < dtpFrom->dateValue())
            dtpTo->setValue(dtpFrom->value());
    };
    connect(dtpFrom, &ui::DateTimeEdit::editingFinished, this, keepOrder);
    connect(dtpTo, &ui::DateTimeEdit::editingFinished, this, keepOrder);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmCellHistoryRpt::btnPrintClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The module's xsFacilityID must be set beforehand. Calling this again rebuilds the list and loses
// the ticks.
void TfrmCellHistoryRpt::FillCells() {
    TKvxMSQuery *q = m_module.qryCell;
    q->close();
    q->setParam(QStringLiteral("FACILITYID"), m_module.xsFacilityID);
    q->open();
    // Each item joins the list as it is created, so setting its data, check state or font raises
    // itemChanged; the flag keeps those calls from acting on half-built rows.
    m_cascading = true;
    clbCells->clear();
    // The query's order is kept as it comes, because itemChanged finds a dorm's cells purely by
    // their place after it.
    for (q->first(); !q->eof(); q->next()) {
        auto *item = new QListWidgetItem(q->fieldByName(QStringLiteral("Text"))->asString(), clbCells);
        const bool dorm = q->fieldByName(QStringLiteral("RowType"))->asInteger() == 0;
        item->setData(kIsDormRole, dorm);
        item->setData(kKeyRole, q->fieldByName(QStringLiteral("UniqueKey"))->asString());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // A check box is drawn only once an item has a check state, so the unticked state has to
        // be set explicitly.
        item->setCheckState(Qt::Unchecked);
        if (dorm) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    m_cascading = false;
    q->close();
}

// A dorm's state goes to every cell after it, up to the next dorm; the list stays where it was.
void TfrmCellHistoryRpt::itemChanged(int row) {
    // Setting a cell's state below raises this signal again, and the flag ends those nested calls
    // at once.
    if (m_cascading || row < 0) return;
    QListWidgetItem *item = clbCells->item(row);
    // A cell's own tick goes no further: unticking one cell leaves its dorm ticked.
    if (!item->data(kIsDormRole).toBool()) return;
    const int scroll = clbCells->verticalScrollBar()->value();
    m_cascading = true;
    // With a dorm in row 0, cells in rows 1 to 3 and the next dorm in row 4, ticking row 0 sets
    // rows 1 to 3 and stops. A dorm directly followed by another changes nothing.
    for (int i = row + 1; i < clbCells->count() && !clbCells->item(i)->data(kIsDormRole).toBool(); ++i)
        clbCells->item(i)->setCheckState(item->checkState());
    m_cascading = false;
    clbCells->verticalScrollBar()->setValue(scroll);
}

// Each failed check returns with the window still open and its dates and ticks unchanged, so the
// user can correct them and press Print again.
void TfrmCellHistoryRpt::btnPrintClick() {
    if (dtpFrom->isNull() || dtpTo->isNull()) {
        ui::MessageBox::warning(QStringLiteral("A range of dates must be entered."));
        return;
    }
    QStringList cellKeys;
    bool anyChecked = false;
    for (int i = 0; i < clbCells->count(); ++i) {
        QListWidgetItem *item = clbCells->item(i);
        if (item->checkState() != Qt::Checked) continue;
        anyChecked = true;
        // A dorm's tick contributes no key of its own. A dorm ticked with five cells, two of them
        // then unticked, gives three keys.
        if (!item->data(kIsDormRole).toBool()) cellKeys << item->data(kKeyRole).toString();
    }
    // Dorms without cells leave no cell to report on: the same answer as nothing chosen.
    if (!anyChecked || cellKeys.isEmpty()) {
        ui::MessageBox::warning(QStringLiteral("A cell must be selected."));
        return;
    }
    xsFromDate = ReportTexts::ShortDate(dtpFrom->value());
    xsToDate = ReportTexts::ShortDate(dtpTo->value());
    ui::setScreenCursor(Qt::WaitCursor);
    if (!m_module.OpenCellHistory(dtpFrom->dateValue(), dtpTo->dateValue(), cellKeys)) return;
    hide();
    // Set once records were found and before the preview opens, so SetupCellHistoryReport returns
    // true however the user leaves the preview.
    xbPrinted = true;
    m_module.PrintCellHistory(xsFromDate, xsToDate);
    ui::setScreenCursor(Qt::ArrowCursor);
    accept();
}

// The window holds a reference to the module, so the module is declared first and destroyed last.
// The user and facility are set before FillCells, which reads the facility. The result comes from
// xbPrinted, not from exec(), and stays false after Cancel.
bool SetupCellHistoryReport(const QString &userName, const QString &facilityId) {
    TdmCellHistoryRpt module(QCoreApplication::instance());
    module.xsTvxUserName = userName;
    module.xsFacilityID = facilityId;
    TfrmCellHistoryRpt window(module);
    window.FillCells();
    window.exec();
    return window.xbPrinted;
}
