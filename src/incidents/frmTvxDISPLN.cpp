/*
 * Shows the disciplinary reports of the current inmate event in a modal window and lets the user
 * add, open, delete or print them. The list, the button handlers and the report editor all work on
 * one shared dataset, qryTvxDispln, so whichever row is current there is the report acted on. The
 * constructor opens that dataset, showEvent sets the title and the button rights, and done closes
 * the dataset again. ChangesAllowed decides both which buttons work and whether the editor opens
 * read-only. Exceptions in the handlers end in fail, which logs and shows them.
 */
#include "frmTvxDISPLN.h"
#include "booking/EventRecords.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "frmTvxDISPLNedit.h"
#include "platform/db/Connection.h"
#include "platform/db/Schema.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include "recordview/RecordViewRights.h"
#include "reports/frmJailForms.h"
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Fetched afresh on each use; the grid model, the handlers and the report editor share this
// dataset and therefore its current row.
db::DataSet *reports() {
    return dtmTarvex->qryTvxDispln;
}

// The isActive test comes first, so isEmpty is asked of an open dataset only. The handlers rely on
// this before they read DISPLNNO.
bool haveReport() {
    return reports()->isActive() && !reports()->isEmpty();
}

// The booking shown: the current or released one the record view holds.
db::DataSet *booking() {
    // xsJailTableInUse wins when it is set; otherwise tblTarvex is the fallback. The window title
    // and the audit rows both depend on this choice.
    TdtmTarvex *t = dtmTarvex;
    return t->xsJailTableInUse ? t->xsJailTableInUse : t->tblTarvex;
}

// Builds "LAST, FIRST MIDDLE" from trimmed parts. The separators are fixed, so an empty middle
// name leaves a trailing blank.
QString personName(const db::DataSet *b) {
    return CurrentRowText(b, "LNAME").trimmed() + QStringLiteral(", ") +
           CurrentRowText(b, "FNAME").trimmed() + QStringLiteral(" ") + CurrentRowText(b, "MNAME").trimmed();
}

// Creates the print module on first use and hands it to the application object, so it outlives
// this window. The report editor tests the same frmJailForms pointer and reuses the instance.
void ensureJailForms() {
    if (!frmJailForms) frmJailForms = new TfrmJailForms(QCoreApplication::instance());
}

} // namespace

// Builds the controls, reads the two site questions and opens the reports. Rights are not looked
// at here; showEvent enables the buttons once the booking is known.
TfrmTvxDISPLN::TfrmTvxDISPLN(QWidget *owner) : TVtxThemeForm(owner) {
    setObjectName(QStringLiteral("frmTvxDISPLN"));
    setWindowTitle(QStringLiteral("Disciplinary Reports"));
    auto *l = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Incident"), this);
    title->setObjectName(QStringLiteral("lblIncident"));
    title->setAlignment(Qt::AlignCenter);
    left->addWidget(title);
    dbgDispln = new QTableView(this);
    dbgDispln->setObjectName(QStringLiteral("dbgDispln"));
    dbgDispln->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDispln->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDispln->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgDispln->verticalHeader()->hide();
    auto *model = new ui::DataSetModel(reports(), dbgDispln);
    const int ch = fontMetrics().averageCharWidth();
    // Column widths follow the font: with an average character of 7 pixels each column gets 11 * 7
    // + 12 = 89 pixels.
    model->setColumns({{QStringLiteral("INCIDENT_DATE"), QStringLiteral("Date"), 11 * ch + 12},
                       {QStringLiteral("INCIDENT_TIME"), QStringLiteral("Time"), 11 * ch + 12}});
    // The list keeps the order of the report numbers.
    model->setSortHook([](db::DataSet &, const db::Field &, Qt::SortOrder) { return false; });
    ui::linkView(dbgDispln, model);
    left->addWidget(dbgDispln, 1);
    l->addLayout(left, 1);
    auto *buttons = new QVBoxLayout;
    // Adds each button to the column as it is made, so the order of the calls below is the order
    // on screen.
    auto button = [this, buttons](const char *name, const char *caption) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", "&Add A New Record");
    btnEdit = button("btnEdit", "&View/Edit Selected Record");
    btnDelete = button("btnDelete", "&Delete Selected Record");
    buttons->addSpacing(12);
    bbPrintReport = button("bbPrintReport", "&Print Report");
    bbPrintBlankForm = button("bbPrintBlankForm", "&Print Blank Form");
    buttons->addStretch();
    btnClose = button("btnClose", "&Close");
    l->addLayout(buttons);
    // These four stay disabled until showEvent has checked the rights. If showEvent fails before
    // that point, they remain off while View/Edit and Close still work.
    for (QPushButton *b : {btnAdd, btnDelete, bbPrintReport, bbPrintBlankForm})
        b->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmTvxDISPLN::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmTvxDISPLN::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmTvxDISPLN::btnDeleteClick);
    connect(bbPrintReport, &QPushButton::clicked, this, &TfrmTvxDISPLN::bbPrintReportClick);
    connect(bbPrintBlankForm, &QPushButton::clicked, this, &TfrmTvxDISPLN::bbPrintBlankFormClick);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        try {
            // Accepting ends in done, which closes the reports dataset.
            accept();
        } catch (const std::exception &e) {
            fail(e, "btnCloseClick");
        }
    });
    // A double click on a row does the same as View/Edit, including the read-only decision.
    connect(dbgDispln, &QAbstractItemView::doubleClicked, this, &TfrmTvxDISPLN::btnEditClick);
    try {
        // Without the shared settings module, or without an entry, the question text is empty and
        // the checklist item shows its number alone.
        const auto text = [](const char *key) {
            return dtmSharedINI ? dtmSharedINI->GetStringValue(QStringLiteral("JailIncident"),
                                                               QLatin1String(key), QString())
                                : QString();
        };
        xsDisciplinaryCheckListQuestion3 = text("DisciplinaryCheckListQuestion3");
        xsDisciplinaryCheckListQuestion6 = text("DisciplinaryCheckListQuestion6");
        // The dataset may already be open; opening is tried again in showEvent if it did not
        // succeed here.
        if (!reports()->isActive()) reports()->open();
    } catch (const std::exception &e) {
        fail(e, "FormCreate");
    }
}

// Logs first, then puts the arrow cursor back before the message box, because the print handlers
// can fail while the wait cursor is showing.
void TfrmTvxDISPLN::fail(const std::exception &e, const char *handler) {
    LogError(QStringLiteral("N/A"),
             messageOf(e) + QStringLiteral(" / procedure : TfrmTvxDISPLN.") + QLatin1String(handler));
    ui::setScreenCursor(Qt::ArrowCursor);
    ui::MessageBox::warning(messageOf(e) + QStringLiteral(" / procedure: TfrmTvxDISPLN.") +
                            QLatin1String(handler));
}

// All four conditions must hold: full access at both levels, no released booking and no view mode.
// The handlers that add, delete and print ask again themselves, so they do not depend on the
// button state alone.
bool TfrmTvxDISPLN::ChangesAllowed() {
    const TdtmTarvex *t = dtmTarvex;
    return IsFull(t->xsTvxINSIDAccessLevel) && IsFull(t->xsTvxAccessLevel) && !t->xbIsRelease &&
           !t->xbViewMode;
}

// The event arrives as an int and is cast here, so callers must pass one of the et... values. The
// report number is a parameter because the caller knows which row is meant.
void TfrmTvxDISPLN::audit(const QString &note, int event, const QString &reportNo) {
    const db::DataSet *b = booking();
    dtmTarvex->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), reportNo, note,
                                   QStringLiteral("TVXDISPLN"), TkvxTransEventType(event));
}

void TfrmTvxDISPLN::showEvent(QShowEvent *e) {
    TVtxThemeForm::showEvent(e);
    // Qt can send a show event more than once for the same window; the set-up below runs on the
    // first one only.
    if (m_shown) return;
    m_shown = true;
    try {
        setWindowTitle(QStringLiteral("Disciplinary Reports For [") + personName(booking()) +
                       QStringLiteral("]"));
        if (!reports()->isActive()) reports()->open();
        // Evaluated once for the four buttons, so they are enabled or disabled together.
        const bool changes = ChangesAllowed();
        for (QPushButton *b : {btnAdd, btnDelete, bbPrintBlankForm, bbPrintReport})
            b->setEnabled(changes);
        btnEdit->setEnabled(true);
        btnClose->setEnabled(true);
    } catch (const std::exception &ex) {
        fail(ex, "FormShow");
    }
}

// Closes the shared dataset before the dialog ends. A failure is reported but does not keep the
// window open, since the base call stands outside the try.
void TfrmTvxDISPLN::done(int r) {
    try {
        reports()->close();
    } catch (const std::exception &e) {
        fail(e, "FormClose");
    }
    TVtxThemeForm::done(r);
}

void TfrmTvxDISPLN::btnAddClick() {
    TdtmTarvex *t = dtmTarvex;
    try {
        if (!ChangesAllowed()) return;
        db::DataSet *q = reports();
        // The booking is read from tblTarvex directly; ChangesAllowed has already ruled out a
        // released one.
        const db::DataSet *b = t->tblTarvex;
        const db::DataSet *ev = t->qryEvent;
        // Taken once, so date and time come from the same moment even around midnight. At
        // 14:05:37.842 the date is stored with time 00:00 and the time as 14:05:37, without
        // milliseconds.
        const QDateTime now = TdtmTarvex::Now();
        q->append();
        // Every answer starts unticked, not undecided.
        if (const db::TableDef *def = db::findTableDef(QStringLiteral("TVXDISPLN")))
            for (const db::ColumnDef &c : def->columns)
                if (c.type == QLatin1String("bit"))
                    if (db::Field *f = q->findField(c.name)) f->setValue(false);
        const auto set = [q](const char *field, const QVariant &value) {
            q->fieldByName(QLatin1String(field))->setValue(value);
        };
        set("BOOKNO", CurrentRowText(b, "BOOKNO"));
        set("MNINO", CurrentRowText(b, "KORVID"));
        set("CELLNO", CurrentRowText(b, "CELLNO"));
        // The date and the time of day as values (the time on the base day of time columns).
        set("INCIDENT_DATE", QDateTime(now.date(), QTime(0, 0)));
        set("INCIDENT_TIME", QDateTime(QDate(1899, 12, 30),
                                       QTime(now.time().hour(), now.time().minute(), now.time().second())));
        set("INMATE_NAME", personName(b));
        set("EVENTNO", CurrentRowText(ev, "EVENTNO"));
        set("LINKEVENT_UNIQUEKEY", CurrentRowText(ev, "UNIQUEKEY"));
        // The report is stored before the editor opens. Cancelling in the editor therefore undoes
        // what was changed there, while the new report itself stays in the list.
        q->post();
        ViewOrEditDisReport(xsDisciplinaryCheckListQuestion3, xsDisciplinaryCheckListQuestion6);
        audit(QStringLiteral("Add Disciplinary Record"), etAdd, CurrentRowText(q, "DISPLNNO"));
    } catch (const std::exception &e) {
        fail(e, "btnAddClick");
    }
}

void TfrmTvxDISPLN::btnEditClick() {
    try {
        // Double-clicking also lands here, so an empty list has to be answered with a message
        // rather than an editor without a row.
        if (!haveReport()) {
            ui::MessageBox::information(QStringLiteral("There are no reports to view."));
            return;
        }
        // Without the right to change, the report still opens, but read-only.
        ViewOrEditDisReport(xsDisciplinaryCheckListQuestion3, xsDisciplinaryCheckListQuestion6,
                            !ChangesAllowed());
        // Written after the editor has closed, whatever its result. Saving and cancelling inside
        // the editor write audit rows of their own.
        audit(QStringLiteral("View Disciplinary Record"), etView, CurrentRowText(reports(), "DISPLNNO"));
    } catch (const std::exception &e) {
        fail(e, "btnEditClick");
    }
}

void TfrmTvxDISPLN::btnDeleteClick() {
    try {
        if (!ChangesAllowed()) return;
        if (!haveReport()) {
            ui::MessageBox::information(QStringLiteral("There are no reports to delete."));
            return;
        }
        if (!ui::MessageBox::confirm(QStringLiteral("Delete selected record? Are you sure?"))) return;
        db::DataSet *q = reports();
        // The report goes with its audit row, or neither does.
        db::inTransaction(*q->connection(), [&] {
            // The audit row comes first because the report number is read from the current row,
            // which is gone after remove.
            audit(QStringLiteral("Delete Disciplinary Record"), etDelete, CurrentRowText(q, "DISPLNNO"));
            q->remove();
        });
    } catch (const std::exception &e) {
        fail(e, "btnDeleteClick");
    }
}

void TfrmTvxDISPLN::bbPrintBlankFormClick() {
    try {
        if (!ChangesAllowed()) return;
        ui::setScreenCursor(Qt::WaitCursor);
        ensureJailForms();
        frmJailForms->GoPrintDispRptBlank(xsDisciplinaryCheckListQuestion3, xsDisciplinaryCheckListQuestion6);
        // A blank form belongs to no booking, person or report, so those three values are left
        // empty and audit() is not used.
        dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                       QStringLiteral("Print Blank Disciplinary Report"),
                                       QStringLiteral("TVXDISPLN"), etPrint);
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "bbPrintBlankFormClick");
    }
}

void TfrmTvxDISPLN::bbPrintReportClick() {
    try {
        if (!ChangesAllowed()) return;
        if (!haveReport()) {
            ui::MessageBox::information(QStringLiteral("There are no reports to print."));
            return;
        }
        ui::setScreenCursor(Qt::WaitCursor);
        ensureJailForms();
        frmJailForms->GoPrintDispReptWithData(xsDisciplinaryCheckListQuestion3,
                                              xsDisciplinaryCheckListQuestion6);
        // Reached only when the print call has returned without an exception; otherwise fail takes
        // over and no audit row is written.
        audit(QStringLiteral("Print Disciplinary Report"), etPrint, CurrentRowText(reports(), "DISPLNNO"));
        ui::setScreenCursor(Qt::ArrowCursor);
    } catch (const std::exception &e) {
        fail(e, "bbPrintReportClick");
    }
}

// The window lives on the stack and is gone when exec returns. The result 3 differs from the
// dialog codes 0 and 1, so a caller can tell a failure from a normal close.
int ViewDisciplinaryForms() {
    try {
        TfrmTvxDISPLN w;
        w.setFixedSize(520, 331);
        return w.exec();
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e) +
                                QStringLiteral(" / procedure: TfrmTvxDISPLN.ViewDisciplinaryForms"));
        return 3;
    }
}

void RegisterDisciplinaryForms() {
    // The callback drops the result; failures have already been shown by then.
    RegisterEventDisciplinaryForms([] { ViewDisciplinaryForms(); });
}
