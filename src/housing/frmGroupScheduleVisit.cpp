/*
 * Schedules one visit date and time for many visitors, who may belong to different inmates. Only
 * the current inmate's visitors are open in the lower grid, so the selection lives in two places:
 * as marks on that grid, and as keys in FSelectedVisitorsList. CollapseVisitors takes the marks
 * into the list and closes the visitors; ExpandVisitors opens the current inmate's visitors and
 * marks those found in the list. The scroll handlers of the inmate list call the two around a row
 * change, and scheduling calls CollapseVisitors first, so that the list is complete before clashes
 * are tested and visits inserted. The datasets belong to the data module, so the window hooks into
 * their events and takes its hooks out again when it goes.
 */
#include "frmGroupScheduleVisit.h"
#include "HousingGrid.h"
#include "booking/ScheduledVisits.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/LookupCombo.h"
#include "platform/ui/MessageBox.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Inmates of the facility with at least one visitor; the macros hold our own fixed conditions.
const char *const kInmatesSql =
    "SELECT T.UNIQUEKEY AS UniqueKey, T.BOOKNO AS BookNo, T.LNAME AS LName, T.FNAME AS FName, T.MNAME AS MName,"
    " T.CELLNO AS CellNo, 1 AS HasDispln\n"
    "FROM TARVEX T (READUNCOMMITTED)\n"
    "WHERE T.FACICODE = :FACICODE AND EXISTS (SELECT 1 FROM TVXVISIT V (READUNCOMMITTED) WHERE V.INM_BOOKNO = "
    "T.BOOKNO)\n&JuvenileFilter\n&UserFilter\n"
    "ORDER BY T.LNAME, T.FNAME, T.MNAME";

// The visitors of one inmate with their flags and their next open visit from today on. A juvenile
// visitor comes masked to a user without the juvenile right (`VS` is empty on his row); he can
// still be scheduled by his row's key.
QString visitorsSql() {
    // Built once, as the mask text, the mask column and the join do not change between calls. The
    // warrant is joined through VS, not V, so a masked visitor finds no row there and brings no
    // warrant. LName, FName and MName in the ORDER BY are the output columns, so masked visitors
    // sort under the mask text instead of their names. ScheduledDateTime is the earliest visit
    // without a log key: with open visits today at 08:00 and tomorrow at 14:00 it gives today's;
    // once today's has a log key, it gives tomorrow's.
    static const QString sql =
        QStringLiteral(
            "SELECT V.UNIQUEKEY AS UniqueKey,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN '%1' ELSE V.VKORVID END AS VKORVID,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN '%1' ELSE V.LNAME END AS LName,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN '%1' ELSE V.FNAME END AS FName,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN '%1' ELSE V.MNAME END AS MName,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN '%1' ELSE V.RELATIONSHIP END AS Relationship,"
            " V.ALLOWED AS Allowed, V.PERMANENTBAN AS PermanentBan, V.EXPIRED AS Expired,"
            " V.STATUS AS Status, M.WARACT AS Warrant,"
            " CASE V.STATUS WHEN 0 THEN '  Disallowed' WHEN 1 THEN '   Allowed' WHEN 2 THEN '   Banned' END"
            " AS StatusDisp,"
            " CASE WHEN EXISTS (SELECT 1 FROM TVXVICTIM X (READUNCOMMITTED) WHERE X.VICKORVID = V.VKORVID"
            " AND X.BOOKNO = V.INM_BOOKNO) THEN 1 ELSE 0 END AS IsVictim,"
            " (SELECT MIN(S.ScheduledDateTime) FROM TvxVisitScheduled S (READUNCOMMITTED)"
            " WHERE S.TvxVisitFKey = V.UNIQUEKEY AND S.ScheduledDateTime >= :Today"
            " AND S.TvxVSTLogFKey IS NULL) AS ScheduledDateTime,"
            " CASE WHEN VS.UNIQUEKEY IS NULL THEN 1 ELSE 0 END AS %2\n"
            "FROM TVXVISIT V (READUNCOMMITTED)\n%3\n"
            "LEFT OUTER JOIN MNI.dbo.MNI M (READUNCOMMITTED) ON M.KORVID = VS.VKORVID\n"
            "WHERE V.INM_BOOKNO = :Inm_BookNo\n&IsVisitingFilter\n"
            "ORDER BY LName, FName, MName")
            .arg(QLatin1String(juvenilepersons::kMaskText), QLatin1String(juvenilepersons::kMaskedColumn),
                 juvenilepersons::ShownJoin(QStringLiteral("TVXVISIT"), QStringLiteral("V"),
                                            QStringLiteral("VS"), QString(), QStringLiteral("V.VKORVID")));
    return sql;
}

// Read from the module at each call; the window keeps no pointer of its own, and its destructor
// tests the module before it calls this.
db::DataSet *inmates() {
    return dtmTarvex->qryGroupScheduleVisitInmates;
}
db::DataSet *visitors() {
    return dtmTarvex->qryGroupScheduleVisitVisitors;
}

// Called for a single cell: the field says which column is painted, while the row gives any other
// value of the same record. That is how the StatusDisp text is coloured by the number in Status.
ui::GridCellColors visitorColors(const QString &field, const ui::GridRowValue &row) {
    ui::GridCellColors c;
    auto flag = [&row](const char *name) { return ui::gridFlag(row(QLatin1String(name))); };
    // Font, StyleSet and Bold go together with the brush here; the victim and warrant cells below
    // set the brush alone and keep the grid's own font.
    auto bold = [&c](const QColor &brush) {
        c.Brush = brush;
        c.Font = Qt::black;
        c.StyleSet = c.Bold = true;
    };
    if ((ui::sameField(field, "IsVictim") && flag("IsVictim")) || (ui::sameField(field, "Warrant") && flag("Warrant")))
        c.Brush = Qt::red;
    else if (ui::sameField(field, "StatusDisp")) {
        const int status = row(QStringLiteral("Status")).toInt();
        // Status 1 turns green and 2 red; 0 and other values leave the cell in its default
        // colours.
        if (status == 1) bold(QColor(0, 255, 0));
        if (status == 2) bold(Qt::red);
    } else if (ui::sameField(field, "PermanentBan") && flag("PermanentBan"))
        bold(Qt::red);
    return c;
}

QString rowText(db::DataSet *d, const char *field) {
    return d->fieldByName(QLatin1String(field))->asString().trimmed();
}

// Gives both datasets their statements before the grids are built on them. A statement is replaced
// only when its text differs, so a later window finds its own already in place. The inmates' two
// macros are left to OpenList, which sets them before it opens the list.
void prepareDataSets() {
    TKvxMSQuery *i = dtmTarvex->qryGroupScheduleVisitInmates;
    if (i->sql() != QLatin1String(kInmatesSql)) {
        i->setSql(QLatin1String(kInmatesSql));
        i->readOnly = true;
    }
    TKvxMSQuery *v = dtmTarvex->qryGroupScheduleVisitVisitors;
    if (v->sql() != visitorsSql()) {
        v->setSql(visitorsSql());
        // Emptied because this window shows the inmate's visitors whatever their status; the grid
        // tells the disallowed and banned ones apart by text and colour.
        v->setMacro(QStringLiteral("IsVisitingFilter"), QString());
        v->readOnly = true;
    }
}

} // namespace

// --- the date and time -----------------------------------------------------------------------------

TfrmGroupScheduleVisitDateTime::TfrmGroupScheduleVisitDateTime(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmGroupScheduleVisitDateTime"));
    setWindowTitle(QStringLiteral("Scheduled Visit Date And Time"));
    const ui::DateTimePrompt prompt =
        ui::buildDateTimePrompt(this, QStringLiteral("Select Visit Date:"), QStringLiteral("Select Visit Time:"));
    dtpVisitDate = prompt.date;
    dtpVisitTime = prompt.time;
    btnSave = prompt.save;
    btnCancel = prompt.cancel;
    setFixedSize(300, 170);
    // Today at the next full hour.
    const QDateTime now = TdtmTarvex::Now();
    dtpVisitDate->setValue(QDateTime(now.date(), QTime(0, 0)));
    dtpVisitTime->setValue(ProposedVisitTime(now));
}

// Joins the two editors into one moment. Meant to be read after the dialog was accepted, when
// done() has already tested both editors for null.
QDateTime TfrmGroupScheduleVisitDateTime::Chosen() const {
    return ScheduledVisitMoment(dtpVisitDate->dateValue(), dtpVisitTime->timeValue());
}

// Accepting passes through here, so this is the one place where the choice is tested. Returning
// without the inherited done() keeps the dialog open with the entered values; a cancel skips the
// test. The current time is read anew, so a dialog left open for an hour is tested against the
// time of the click and not the time it was shown.
void TfrmGroupScheduleVisitDateTime::done(int r) {
    if (r == QDialog::Accepted) {
        const QString refusal =
            ScheduledVisitRefusal(dtpVisitDate->isNull() ? QDate() : dtpVisitDate->dateValue(),
                                  dtpVisitTime->isNull() ? QTime() : dtpVisitTime->timeValue(), TdtmTarvex::Now());
        if (!refusal.isEmpty()) {
            ui::MessageBox::information(refusal);
            return;
        }
    }
    TVtxThemeForm::done(r);
}

// No value means the officer cancelled, and the caller must then insert nothing.
std::optional<QDateTime> AskGroupScheduleDateTime(QWidget *owner) {
    TfrmGroupScheduleVisitDateTime dlg(owner);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Chosen();
}

// --- the window ----------------------------------------------------------------------------------

TfrmGroupScheduleVisit::TfrmGroupScheduleVisit(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmGroupScheduleVisit"));
    setWindowTitle(QStringLiteral("Group Schedule Visit"));
    prepareDataSets();
    const int ch = fontMetrics().averageCharWidth();
    auto *layout = new QVBoxLayout(this);

    auto *search = new QGroupBox(QStringLiteral("Search"), this);
    search->setObjectName(QStringLiteral("gbSearch"));
    auto *sg = new QGridLayout(search);
    auto edit = [search](const char *name) {
        auto *e = new QLineEdit(search);
        e->setObjectName(QLatin1String(name));
        e->setValidator(nullptr);
        // textEdited is raised by the user's typing and not by setText, so writing the upper-case
        // text back does not call this handler again.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
        return e;
    };
    edtLastName = edit("edtLastName");
    edtFirstName = edit("edtFirstName");
    edtMiddleName = edit("edtMiddleName");
    cmbDormCode = new ui::LookupCombo(search);
    cmbDormCode->setObjectName(QStringLiteral("cmbDormCode"));
    // The dorm dataset is the configuration module's, so it is closed and opened again with this
    // facility before the combo reads its rows.
    m_dorms = dtmJAILCFG->qryDorm;
    m_dorms->close();
    m_dorms->setParam(QStringLiteral("FACILITYID"), dtmTarvex->xsFacilityID.trimmed());
    m_dorms->open();
    cmbDormCode->setListSource(m_dorms, QStringLiteral("DORMCODE"), QStringLiteral("DORMDESC"));
    cmbDormCode->clearChoice();
    // As wide as its longest dorm ("D Block - General Population"), not cut to "D Blocl".
    cmbDormCode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnSearch = new QPushButton(QStringLiteral("Search (F8)"), search);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    btnClearSearch = new QPushButton(QStringLiteral("Clear (F9)"), search);
    btnClearSearch->setObjectName(QStringLiteral("btnClearSearch"));
    const char *captions[] = {"Last Name", "First Name", "Middle Name", "Dorm Code"};
    QWidget *editors[] = {edtLastName, edtFirstName, edtMiddleName, cmbDormCode};
    for (int i = 0; i < 4; ++i) {
        sg->addWidget(new QLabel(QLatin1String(captions[i]), search), 0, i);
        sg->addWidget(editors[i], 1, i);
    }
    sg->addWidget(btnSearch, 1, 4);
    sg->addWidget(btnClearSearch, 1, 5);
    layout->addWidget(search);

    grdInmates = NewHousingGridInChars(this, "grdInmates", inmates(),
                                       {{"BookNo", "Booking No", 20},
                                        {"LName", "Last Name", 30},
                                        {"FName", "First Name", 30},
                                        {"MName", "Middle Name", 30},
                                        {"CellNo", "Cell", 35}});
    layout->addWidget(grdInmates, 3);
    layout->addWidget(new QLabel(QStringLiteral("Visitors of the selected inmate (Shift or Ctrl marks several)"), this));
    // Widths are given in characters and turned into pixels, with 12 added for the cell's margins:
    // with an average character of 7 pixels, 24 characters make 24 * 7 + 12 = 180.
    auto col = [ch](const char *field, const char *title, int chars) {
        return ui::DataSetModel::Column{QLatin1String(field), QLatin1String(title), chars * ch + 12};
    };
    grdVisitors = NewHousingGrid(this, "grdVisitors", visitors(),
                                 {col("LName", "Last Name", 24), col("FName", "First Name", 23),
                                  col("MName", "Middle Name", 23), col("IsVictim", "Victim", 10),
                                  col("Warrant", "Warrant(s)", 10), col("StatusDisp", "Can Visit", 12),
                                  col("PermanentBan", "Permanent Ban", 5),
                                  col("ScheduledDateTime", "Scheduled Date/Time", 18),
                                  col("Relationship", "Relationship", 20), col("Expired", "Ban Expiration Date", 18)},
                                 visitorColors, false);
    // Several rows can be marked for one inmate; marksChanged and CollapseVisitors read the marks
    // row by row.
    grdVisitors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The flags read as words; their colours say the rest.
    if (auto *model = qobject_cast<ui::DataSetModel *>(grdVisitors->model()))
        model->setTextHook([](int row, const db::Field &f, const QVariant &v) {
            // A flag that is not set gives an empty text, so the set ones stand out in the column.
            // Other columns fall through to the dataset's own display text.
            for (const char *flag : {"IsVictim", "Warrant", "PermanentBan"})
                if (ui::sameField(f.name(), flag)) return ui::gridFlag(v) ? QStringLiteral("Yes") : QString();
            return f.dataSet()->displayTextAt(row, f.index());
        });
    // Every cell of a masked visitor's row reads "[JUVENILE]".
    if (auto *model = qobject_cast<ui::DataSetModel *>(grdVisitors->model()))
        model->setRowMask([](int row) { return juvenilepersons::RowMasked(*visitors(), row); }, {},
                          [](const db::Field &) { return QString::fromLatin1(juvenilepersons::kMaskText); });
    layout->addWidget(grdVisitors, 2);

    auto *buttons = new QHBoxLayout;
    lblSelectedVisitors = new QLabel(this);
    lblSelectedVisitors->setObjectName(QStringLiteral("lblSelectedVisitors"));
    buttons->addWidget(lblSelectedVisitors);
    buttons->addStretch();
    auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so Enter in a search box could press one of
        // them. These three opt out, so that Enter neither clears the selection, schedules nor
        // closes.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnClearAll = button("btnClearAll", "C&lear All");
    btnScheduleVisit = button("btnScheduleVisit", "&Schedule Visit");
    btnClose = button("btnClose", "&Close");
    layout->addLayout(buttons);
    resize(1024, 740);
    showCount();

    connect(btnSearch, &QPushButton::clicked, this, &TfrmGroupScheduleVisit::SearchClick);
    connect(btnClearSearch, &QPushButton::clicked, this, &TfrmGroupScheduleVisit::ClearSearchClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmGroupScheduleVisit::ClearAllClick);
    connect(btnScheduleVisit, &QPushButton::clicked, this, &TfrmGroupScheduleVisit::ScheduleVisitClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto *f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    connect(f8, &QShortcut::activated, this, &TfrmGroupScheduleVisit::SearchClick);
    auto *f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(f9, &QShortcut::activated, this, &TfrmGroupScheduleVisit::ClearSearchClick);
    // Leaving an inmate keeps its marks; arriving opens the visitors of the next one.
    m_savedBeforeScroll = inmates()->beforeScroll;
    m_savedAfterScroll = inmates()->afterScroll;
    // chainEvent keeps a handler that the module already had and adds the window's call to it. The
    // copies saved above are taken first, so the destructor can put back the state without the
    // window.
    db::chainEvent(inmates()->beforeScroll, [this](db::DataSet &) { CollapseVisitors(); });
    db::chainEvent(inmates()->afterScroll, [this](db::DataSet &) { ExpandVisitors(); });
    // Connected only now that the grid has its model: a view gets a new selection model with each
    // setModel, and a connection to the earlier one would hear nothing.
    connect(grdVisitors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmGroupScheduleVisit::marksChanged);
}

// The handlers are put back before the datasets are closed, so that no scroll event raised by the
// closing calls into a window that is being destroyed.
TfrmGroupScheduleVisit::~TfrmGroupScheduleVisit() {
    if (!dtmTarvex) return;
    // The module's datasets outlive the window: its handlers go with it.
    inmates()->beforeScroll = m_savedBeforeScroll;
    inmates()->afterScroll = m_savedAfterScroll;
    visitors()->close();
    inmates()->close();
}

// Must run before the first search: it sets the facility and the juvenile condition, which
// SearchClick leaves as they are and does not set itself. Both macros stand behind a WHERE with
// conditions, so a filter text must begin with AND or be empty.
void TfrmGroupScheduleVisit::OpenList(const QString &facility, bool noJuveniles) {
    db::DataSet *list = inmates();
    list->close();
    list->setParam(QStringLiteral("FACICODE"), facility);
    list->setMacro(QStringLiteral("JuvenileFilter"), noJuveniles ? QStringLiteral(" AND T.JUVENILE = 0") : QString());
    list->setMacro(QStringLiteral("UserFilter"), QString());
    list->open();
    // Called outright, so the first inmate's visitors appear whether or not opening the list
    // raised a scroll event. If it did, this merely closes and reopens them.
    ExpandVisitors();
}

void TfrmGroupScheduleVisit::showCount() {
    lblSelectedVisitors->setText(QStringLiteral("Selected Visitors: ") + QString::number(FSelectedVisitorsCount));
}

// Recounts for the label only; FSelectedVisitorsList is not touched until CollapseVisitors runs.
// It does nothing while the window itself changes the marks.
void TfrmGroupScheduleVisit::marksChanged() {
    if (m_updatingSelectedRecords) return;
    // The count: the selection kept from other inmates plus the marks of the open visitors.
    QStringList keys = FSelectedVisitorsList;
    db::DataSet *v = visitors();
    if (v->isActive()) {
        // The list may still hold keys of the open inmate from an earlier stay, so each open row
        // is both added and removed. With A and B in the list, B and C open, B unmarked and C
        // marked, the result is A and C: a count of 2.
        for (int r = 0; r < v->recordCount(); ++r) {
            const QString key = v->valueAt(r, v->fieldByName(QStringLiteral("UniqueKey"))->index()).toString().trimmed();
            const bool marked = grdVisitors->selectionModel()->isRowSelected(r, {});
            if (marked && !keys.contains(key)) keys << key;
            if (!marked) keys.removeAll(key);
        }
    }
    FSelectedVisitorsCount = int(keys.size());
    showCount();
}

// Opens the visitors of the current inmate and restores their marks from FSelectedVisitorsList. It
// does not gather marks itself, so CollapseVisitors must run first wherever marks on the grid are
// to be kept.
void TfrmGroupScheduleVisit::ExpandVisitors() {
    db::DataSet *list = inmates();
    db::DataSet *v = visitors();
    try {
        v->close();
        // With no inmate the visitors stay closed; marksChanged and CollapseVisitors both test for
        // that.
        if (!list->isActive() || list->isEmpty()) return;
        const QString has = rowText(list, "HasDispln");
        if (has.isEmpty() || has == QLatin1String("0")) return;
        v->setParam(QStringLiteral("Inm_BookNo"), rowText(list, "BookNo"));
        // Midnight and not the present time, so a visit set for earlier today still shows in the
        // grid.
        v->setParam(QStringLiteral("Today"), QDateTime(TdtmTarvex::Now().date(), QTime(0, 0)));
        // The masking is decided inside the query, so the user's right has to be bound before the
        // open; it is asked for afresh each time.
        juvenilepersons::Bind(*v, juvenilepersons::UserSees());
        v->open();
        // Clearing and selecting raise selectionChanged for each step, and marksChanged would
        // count a half-restored grid. Rows are matched by trimmed key, since row numbers mean
        // nothing after a reopen.
        m_updatingSelectedRecords = true;
        grdVisitors->clearSelection();
        const int keyIndex = v->fieldByName(QStringLiteral("UniqueKey"))->index();
        for (int r = 0; r < v->recordCount(); ++r)
            if (FSelectedVisitorsList.contains(v->valueAt(r, keyIndex).toString().trimmed()))
                grdVisitors->selectionModel()->select(grdVisitors->model()->index(r, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_updatingSelectedRecords = false;
        v->first();
    } catch (const std::exception &e) {
        // Without this reset, a failure halfway would leave the flag set and the count would
        // ignore every later mark.
        m_updatingSelectedRecords = false;
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Procedure: TfrmGroupScheduleVisit.ExpandVisitorsButtonBeforeExpand"));
    }
}

// Brings the list in line with the open grid: marked rows are added once, unmarked rows are taken
// out. Keys of other inmates' visitors are not among the open rows and stay untouched. With no
// visitors open it does nothing, so calling it twice does no harm.
void TfrmGroupScheduleVisit::CollapseVisitors() {
    db::DataSet *v = visitors();
    try {
        if (!v->isActive()) return;
        const int keyIndex = v->fieldByName(QStringLiteral("UniqueKey"))->index();
        for (int r = 0; r < v->recordCount(); ++r) {
            const QString key = v->valueAt(r, keyIndex).toString().trimmed();
            if (grdVisitors->selectionModel()->isRowSelected(r, {})) {
                if (!FSelectedVisitorsList.contains(key)) FSelectedVisitorsList << key;
            } else {
                FSelectedVisitorsList.removeAll(key);
            }
        }
        // Sorted by key, so the order of the list does not depend on the order in which inmates
        // were visited and visitors marked.
        std::sort(FSelectedVisitorsList.begin(), FSelectedVisitorsList.end());
        // Closing empties the grid; the flag keeps that from being taken for the officer removing
        // marks.
        m_updatingSelectedRecords = true;
        v->close();
        m_updatingSelectedRecords = false;
    } catch (const std::exception &e) {
        m_updatingSelectedRecords = false;
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Procedure: TfrmGroupScheduleVisit.ExpandVisitorsButtonAfterCollapse"));
    }
}

// Both places must be emptied. Were only the list cleared, the marks left on the grid would come
// back into it at the next CollapseVisitors; were only the grid cleared, the other inmates'
// visitors would stay selected.
void TfrmGroupScheduleVisit::ClearAllClick() {
    m_updatingSelectedRecords = true;
    grdVisitors->clearSelection();
    m_updatingSelectedRecords = false;
    FSelectedVisitorsList.clear();
    FSelectedVisitorsCount = 0;
    showCount();
}

// Empties the boxes only. The list keeps its filter until the next search.
void TfrmGroupScheduleVisit::ClearSearchClick() {
    for (QLineEdit *e : {edtLastName, edtFirstName, edtMiddleName})
        e->clear();
    cmbDormCode->clearChoice();
}

void TfrmGroupScheduleVisit::SearchClick() {
    // A search starts with an empty selection. The marks go before the list moves, as leaving the
    // current inmate would otherwise gather them again.
    ClearAllClick();
    db::DataSet *list = inmates();
    // Read before the list is closed, so that the same inmate can be found again in the result.
    const QString current = list->isActive() && !list->isEmpty() ? rowText(list, "UniqueKey") : QString();
    // Fixed conditions; what the officer typed travels as parameters.
    QString filter;
    const struct {
        QLineEdit *edit;
        const char *condition, *param;
    } boxes[] = {{edtLastName, " AND T.LNAME LIKE :SrchLName", "SrchLName"},
                 {edtFirstName, " AND T.FNAME LIKE :SrchFName", "SrchFName"},
                 {edtMiddleName, " AND T.MNAME LIKE :SrchMName", "SrchMName"}};
    QList<std::pair<QString, QString>> params;
    for (const auto &b : boxes) {
        const QString text = b.edit->text().trimmed();
        // An empty box adds neither condition nor parameter, so the two always match. A filled one
        // searches by beginning: "SMI" travels as "SMI%" and finds SMITH.
        if (text.isEmpty()) continue;
        filter += QLatin1String(b.condition);
        params.append({QLatin1String(b.param), text + QLatin1Char('%')});
    }
    const QVariant dorm = cmbDormCode->keyValue();
    if (dorm.isValid() && !dorm.toString().trimmed().isEmpty()) {
        filter += QStringLiteral(" AND T.CELLKEY IN (SELECT CellKey FROM CfgCell WHERE DormCode = :SrchDorm)");
        params.append({QStringLiteral("SrchDorm"), dorm.toString().trimmed()});
    }
    try {
        list->close();
        // The parameter names come into the statement with this filter, so it is set before their
        // values are.
        list->setMacro(QStringLiteral("UserFilter"), filter);
        for (const auto &[name, value] : params)
            list->setParam(name, value);
        list->open();
        // The officer stays on the same inmate if a filtered result still holds it. A search with
        // no condition, or one that lost the inmate, starts at the first row.
        if (filter.isEmpty() || current.isEmpty() || !list->locate(QStringLiteral("UniqueKey"), current)) list->first();
        ExpandVisitors();
        // An empty list would otherwise look like a search that did not run.
        if (list->isEmpty())
            ui::MessageBox::information(QStringLiteral("No inmate with visitors matches the search."));
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()));
    }
}

// Works on FSelectedVisitorsList alone, so the marks must have been gathered before. False means
// that nothing is to be scheduled. True may come with a shorter list: visitors who clash are taken
// out once the officer agrees to go on without them.
bool TfrmGroupScheduleVisit::DuplicateCheck(const QDateTime &at) {
    const QList<TScheduledVisitClash> clashes =
        ScheduledVisitClashesOf(*dtmTarvex->dbJAIL, FSelectedVisitorsList, at, ScheduleMultipleVisitsOption());
    if (clashes.isEmpty()) return true;
    // If nobody would be left there is nothing to ask. Otherwise the question names the rest: 5
    // selected and 2 clashes leave 3.
    if (clashes.size() >= FSelectedVisitorsList.size()) {
        ui::MessageBox::information(
            QStringLiteral("All of the selected visitors are already scheduled to visit for the selected time frame."));
        return false;
    }
    QString text = QStringLiteral("The following inmate's visitor(s) are already scheduled to visit for the selected "
                                  "time frame :\r\n");
    for (const TScheduledVisitClash &c : clashes)
        text += QStringLiteral("\r\nInmate Name: ") + c.InmateName + QStringLiteral(" Visitor Name: ") + c.VisitorName;
    text += QStringLiteral("\r\n\r\nDo you want to continue to schedule for the remaining ") +
            QString::number(FSelectedVisitorsList.size() - clashes.size()) + QStringLiteral(" visitor(s)?");
    if (!ui::MessageBox::confirm(text)) return false;
    // Removed only after the confirmation; a refusal leaves the selection whole, and
    // ExpandVisitors marks it again.
    for (const TScheduledVisitClash &c : clashes)
        FSelectedVisitorsList.removeAll(c.UniqueKey);
    return true;
}

void TfrmGroupScheduleVisit::ScheduleVisitClick() {
    db::DataSet *list = inmates();
    if (!list->isActive() || list->isEmpty()) {
        ui::MessageBox::information(QStringLiteral("There are no inmates available."));
        return;
    }
    // Takes the open inmate's marks into the list; without it they would be missing from the test
    // and the insert. It also closes the visitors, so each way out from here has to open them
    // again.
    CollapseVisitors();
    if (FSelectedVisitorsList.isEmpty()) {
        ui::MessageBox::information(QStringLiteral("At least one visitor must be selected."));
        // This exit comes before the guard below exists, so it reopens the visitors itself.
        ExpandVisitors();
        return;
    }
    grdInmates->setEnabled(false);
    // The destructor runs on every return below, be it a cancel, a refusal, a failed insert or
    // success. It reopens the visitors with whatever the list holds by then: the marks return
    // after a cancel, and after success none do, while the new visit dates are read in.
    struct Restore {
        TfrmGroupScheduleVisit *w;
        ~Restore() {
            w->grdInmates->setEnabled(true);
            w->ExpandVisitors();
        }
    } restore{this};
    const std::optional<QDateTime> at = AskGroupScheduleDateTime(this);
    if (!at) return;
    if (!DuplicateCheck(*at)) return;
    try {
        // The whole group or none of it.
        InsertScheduledVisits(FSelectedVisitorsList, *at, QStringLiteral("Group Scheduled Visit Record for: "));
    } catch (const std::exception &e) {
        ui::MessageBox::error(QString::fromUtf8(e.what()) +
                              QStringLiteral(" Procedure: TfrmGroupScheduleVisit.btnScheduleVisitClick"));
        return;
    }
    // Reached only after the insert succeeded. A failure returns above with the list still filled,
    // so its visitors are marked again for another try.
    FSelectedVisitorsList.clear();
    FSelectedVisitorsCount = 0;
    showCount();
    ui::MessageBox::information(QStringLiteral("The visitation(s) have been successfully scheduled."));
}

// The data module must exist, as the window's constructor and the facility code both use it. The
// access level is trimmed and put in upper case before the comparison, so "xx " counts as "XX" and
// leaves juvenile inmates out of the list. The window lives on the stack, and its destructor
// closes both datasets when this returns.
void ViewGroupScheduleVisit() {
    TdtmTarvex *t = dtmTarvex;
    TfrmGroupScheduleVisit window;
    window.OpenList(t->xsFacilityID, t->xsTvxViewJuvenileInfoAccessLevel.trimmed().toUpper() == QLatin1String("XX"));
    window.exec();
}
