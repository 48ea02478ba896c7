// The Cases tab of the record view: view, add and delete a case, the case-state menu, the
// "Exclude From LiveScan" box and the sealed-case guard.
#include "booking/CaseBondTotals.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/dtmJailEmpMast.h"
#include "foundation/procedures/dtmJailGetNextNumber.h"
#include "foundation/signin/JailPermissionsReader.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// Runs the Cases tab: the commands on a case, the rights that enable them, and the box that keeps
// a case out of LiveScan. Buttons, menu and grid events lead to short handlers that work on the
// shared qryCases row and mostly finish by refreshing the footer. A guard on qryCases' beforeEdit
// stops edits of sealed cases and clears the bond totals. Viewing and adding put the earlier
// handler back while the detail window runs and install the guard again afterwards. Each handler
// catches standard exceptions, so a failed command does not reach the event loop through them.
bool full(const QString &level) {
    return level.trimmed().toUpper() == QLatin1String("FA");
}
bool haveCase() {
    return dtmTarvex->qryCases->isActive() && !dtmTarvex->qryCases->isEmpty();
}
// No case, a missing column and a false value all give false, so callers need no check of their
// own.
bool caseFlag(const char *field) {
    const db::Field *f = haveCase() ? dtmTarvex->qryCases->findField(QLatin1String(field)) : nullptr;
    return f && f->asBoolean();
}
void resetTotals() {
    TdtmTarvex *t = dtmTarvex;
    t->xdBONJUDAMOUNTTOTAL = t->xdBONLEOAMOUNTTOTAL = t->xdBONDAMOUNTSTOTAL = db::Money();
}
// Takes the case number from the caller, for use when the row is already gone, as after a
// deletion.
void logCase(const QString &action, TkvxTransEventType event, const QString &caseNo) {
    TdtmTarvex *t = dtmTarvex;
    t->WriteTarvexTransLog(t->xsTvxNO, t->xsTvxMNINO, caseNo, action, QStringLiteral("TVXCASE"), event);
}
// Reads the number from the current row, so it has to be called while the case in question is
// selected.
void logCase(const QString &action, TkvxTransEventType event) {
    logCase(action, event, CurrentRowText(dtmTarvex->qryCases, "CASENO"));
}

} // namespace

// Rights come from t, but the case row comes from the global dtmTarvex, so t has to be that
// module. View is decided first because it remains possible in a view-only window and on a
// released booking.
TCaseCommands CaseCommandsEnabled(const TdtmTarvex &t, bool viewOnly, bool released, bool frameRegistered) {
    TCaseCommands c;
    const bool any = haveCase();
    c.View = frameRegistered && any && TfrmTvxInmRecView::CanViewSelectedCase();
    // Nothing changes while the window only shows, nor on a released booking without its right.
    if (viewOnly || (released && !full(t.xsEditReleasedInmate))) return c;
    const bool run = full(t.xsTvxAccessLevel);
    c.Add = frameRegistered && run && full(t.xsAdd_EditCasesAccess);
    c.Delete = run && full(t.xsDeleteCasesAccess);
    // A case shown as closed is not closed again (its state reads "Closed").
    const QString state = CurrentRowText(t.qryCases, "CASE_STATE").trimmed().toUpper();
    // The state is trimmed and upper-cased before the comparison, so "Closed " becomes CLOSED and
    // keeps Close disabled.
    c.Close = full(t.xsCloseCasesAccess) && any && state != QLatin1String("CLOSE") &&
              state != QLatin1String("CLOSED");
    c.Active = full(t.xsOpenCasesAccess) && any && !caseFlag("ACTIVE");
    // Needs ACTIVE set and CANCEL clear; as Active needs ACTIVE clear, the two commands are not
    // enabled together.
    c.Dismissed = full(t.xsCancelCasesAccess) && any && caseFlag("ACTIVE") && !caseFlag("CANCEL");
    c.BondSatisfied = c.FineSatisfied = full(t.xsTvxCLASSIAccessLevel) && any;
    return c;
}

// With no case selected the flag reads false and the answer is true, so code that needs a row must
// test for one as well.
bool TfrmTvxInmRecView::CanViewSelectedCase() {
    return JailPermissionsReader::HasViewSealedFullAccess() || !caseFlag("SEAL");
}

void TfrmTvxInmRecView::installCaseGuard() {
    // The earlier handler is saved only the first time. Saving again on a later call would store
    // the guard itself, and restoreCaseEdit could no longer remove it.
    if (!m_guardInstalled) {
        FSavedOnBeforeEdit = dtmTarvex->qryCases->beforeEdit;
        m_guardInstalled = true;
    }
    dtmTarvex->qryCases->beforeEdit = [](db::DataSet &d) {
        // A sealed case is not edited by a user who may not see it, without a word.
        const db::Field *seal = d.findField(QStringLiteral("SEAL"));
        if (seal && seal->asBoolean() && !JailPermissionsReader::HasViewSealedFullAccess()) throw db::Abort();
        // An edit can change the amounts, so the cached totals are cleared before it starts.
        resetTotals();
    };
}

void TfrmTvxInmRecView::restoreCaseEdit() {
    // The installed flag stays set on purpose of the next installCaseGuard, which then keeps the
    // handler saved at first.
    if (m_guardInstalled) dtmTarvex->qryCases->beforeEdit = FSavedOnBeforeEdit;
}

void TfrmTvxInmRecView::bindCasesTab() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    connect(f->btnViewCase, &QPushButton::clicked, this, [this] { viewCase(); });
    connect(f->btnAddCase, &QPushButton::clicked, this, [this] { addCase(); });
    connect(f->btnDeleteCase, &QPushButton::clicked, this, [this] { deleteCase(); });
    // Pairs each menu action with the number that caseState hands on to OpenCloseOrCancelCase; the
    // two have to agree.
    const struct {
        QAction *action;
        int what;
    } states[] = {{f->actCloseCase, 1},
                  {f->actOpenCase, 0},
                  {f->actCancelCase, 2},
                  {f->actBondSatisfied, 3},
                  {f->actFineSatisfied, 4}};
    for (const auto &s : states) {
        const int what = s.what;
        connect(s.action, &QAction::triggered, this, [this, what] { caseState(what); });
    }
    // The state menu does not open on a case the user may not see.
    QTableView *grid = f->fraCases->wwDBGrid1;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
        if (!CanViewSelectedCase()) return;
        // The enabled states are refreshed for the row just selected before the menu shows them.
        UpdateActions();
        fraTvxInmRecView1->ppmCaseState->popup(grid->viewport()->mapToGlobal(at));
    });
    grid->viewport()->installEventFilter(this);
}

// Returning true swallows the event, returning false lets the grid handle it as usual. Events of
// other watched objects leave at the first test.
bool TfrmTvxInmRecView::casesGridEvent(QObject *watched, QEvent *event) {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    if (!f || !f->fraCases || watched != f->fraCases->wwDBGrid1->viewport()) return false;
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click views the case, except on the "Exclude From LiveScan" box.
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex at = f->fraCases->wwDBGrid1->indexAt(me->position().toPoint());
        // The column is looked up by field name, so the test still holds when the columns are in
        // another order.
        if (at.isValid() &&
            f->fraCases->Model()->columnOf(QStringLiteral("ExcludeFromLiveScan")) == at.column())
            return true;
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex at = f->fraCases->wwDBGrid1->indexAt(me->position().toPoint());
        if (at.isValid() &&
            f->fraCases->Model()->columnOf(QStringLiteral("ExcludeFromLiveScan")) == at.column())
            excludeFromLiveScanClick();
    }
    return false;
}

// A sealed case the user may not see ends here without a message or a log row. Otherwise the guard
// is lifted for the detail window and comes back even after an exception.
void TfrmTvxInmRecView::viewCase() {
    if (!CanViewSelectedCase()) return;
    restoreCaseEdit();
    try {
        logCase(QStringLiteral("View Case Record"), etView);
        ViewDetails(tabCases, false);
    } catch (const std::exception &) {
        // Errors reach only the empty error-log hook.
    }
    installCaseGuard();
    casesFooter();
}

void TfrmTvxInmRecView::addCase() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // When no case was added, the method leaves before the guard is lifted, so there is
        // nothing to put back.
        if (!t->AddCaseRec()) return;
        restoreCaseEdit();
        logCase(QStringLiteral("Add Case Record"), etAdd);
        resetTotals();
        // Any result but 2 goes on to schedule the first appearance.
        if (ViewDetails(tabCases, true) != 2) addFirstAppearanceMove();
    } catch (const std::exception &) {
        // A movement row that was appended but not posted is dropped, so that the dataset is free
        // for its next use.
        if (dtmTarvex->qryTvxMove->isEditing()) dtmTarvex->qryTvxMove->cancel();
        // Errors reach only the empty error-log hook.
    }
    installCaseGuard();
    casesFooter();
}

// Adds a first-appearance movement unless the booking still has an open one. A booking whose only
// such movement is complete or canceled counts 0 and gets a new row; one still pending counts 1
// and ends the method.
void TfrmTvxInmRecView::addFirstAppearanceMove() {
    TdtmTarvex *t = dtmTarvex;
    const qint64 open =
        t->dbJAIL
            ->scalar(
                QStringLiteral("SELECT COUNT(*) AS Counted FROM TVXMOVE (READUNCOMMITTED) WHERE BookNo = "
                               ":BOOKNO AND FirstAppear = 1 AND Complete = 0 AND Canceled = 0"),
                {{QStringLiteral("BOOKNO"), t->xsTvxNO}})
            .toLongLong();
    if (open > 0) return;
    TKvxMSQuery *m = t->qryTvxMove;
    if (!m->isActive()) ReopenWithParam(m, QStringLiteral("BOOKNO"), t->xsTvxNO);
    int moveInt = 0;
    // The call fills moveInt as well; number and integer are stored together in the new row.
    const QString moveNo = dtmJailGetNextNumber->TvxGetNextMoveNo(t->xsTvxNO, moveInt);
    if (moveNo.isEmpty()) return; // the numbering told why
    db::DataSet *b = t->xsJailTableInUse;
    const QDateTime now = QDateTime::currentDateTime();
    m->append();
    auto set = [m](const char *field, const QVariant &v) {
        m->fieldByName(QLatin1String(field))->setValue(v);
    };
    set("BOOKNO", t->xsTvxNO);
    set("KORVID", t->xsTvxMNINO);
    set("MOVENO", moveNo);
    set("MOVEINT", moveInt);
    set("DATE", QDateTime(now.date(), QTime(0, 0)));
    set("TIME", QDateTime(QDate(1899, 12, 30), now.time()));
    set("FACICODE", t->xsFacilityID);
    set("FACILITY", t->xsFacilityDesc);
    set("MoveLink", CurrentRowText(t->qryCases, "UNIQUEKEY"));
    // The movement table of a site may lack the person's number.
    if (m->findField(QStringLiteral("SSN"))) set("SSN", CurrentRowText(b, "SSN"));
    // The age is copied only when the booking table is open, has the column and holds a value;
    // otherwise APPROX_AGE is left unset.
    if (const db::Field *age = b && b->isActive() ? b->findField(QStringLiteral("AGE")) : nullptr;
        age && !age->isNull())
        set("APPROX_AGE", age->asInteger());
    set("DEST", QStringLiteral("First Appearance Automatic Entry (Complete Schedule When Info Available)"));
    set("CANCELED", false);
    set("FIRSTAPPEAR", true);
    set("TRANSREQ", true);
    set("COMPLETE", false);
    set("MOVETYPE", QStringLiteral("F"));
    set("RELEASED", false);
    if (dtmJailEmpMast)
        set("CreatedByFKey", dtmJailEmpMast->GetEmployeeUniqueKey(AccessGetLoginPERNO(t->xsTvxUserName)));
    m->post();
}

void TfrmTvxInmRecView::deleteCase() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The row is written once the outcome is known: the case is gone by then.
        const QString action = QStringLiteral("Delete Case Record");
        // Read before the deletion, because afterwards the current row is another case or none.
        const QString caseNo = CurrentRowText(t->qryCases, "CASENO");
        resetTotals();
        std::optional<TransAttempt> notDone;
        // A deletion is logged as done. A refusal is logged with its reason when notDone was
        // filled, and leaves no row when it was not.
        if (t->DeleteCaseRecord(t->xsTvxNO, caseNo, &notDone))
            logCase(action, etDelete, caseNo);
        else if (notDone)
            logCase(NotDoneText(action, *notDone), etDelete, caseNo);
    } catch (const std::exception &) {
        // Errors reach only the empty error-log hook.
    }
    casesFooter();
}

void TfrmTvxInmRecView::caseState(int what) {
    try {
        if (!haveCase()) {
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
            return;
        }
        dtmTarvex->OpenCloseOrCancelCase(what);
    } catch (const std::exception &) {
        // Errors reach only the empty error-log hook.
    }
    casesFooter();
}

void TfrmTvxInmRecView::excludeFromLiveScanClick() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    // A release of the mouse counts only while a case is selected and the grid has the focus.
    if (!haveCase() || !f->fraCases->wwDBGrid1->hasFocus()) return;
    // Turning the box over follows the rule for adding a case. It opens no detail window, so the
    // frame is passed as registered.
    if (!CaseCommandsEnabled(*t, t->xbViewMode, t->xbIsRelease, true).Add) return;
    try {
        db::DataSet *c = t->qryCases;
        // The grid only shows the box: a click on it turns it over.
        if (!c->isEditing()) c->edit();
        db::Field *exclude = c->fieldByName(QStringLiteral("ExcludeFromLiveScan"));
        const bool value = !exclude->asBoolean();
        exclude->setValue(value);
        TKvxMSQuery *charges = t->qryCharges;
        // The charges are narrowed to this booking and case, so the loop below touches no other
        // case.
        ReopenWithParam(charges, QStringLiteral("BookNo;CaseNo"),
                        QVariantList{CurrentRowText(c, "BOOKNO"), CurrentRowText(c, "CASENO")});
        // Every charge receives the value just set on the case, not its own value reversed: with
        // the box now on, a charge that was already on stays on.
        for (charges->first(); !charges->eof(); charges->next()) {
            charges->edit();
            charges->fieldByName(QStringLiteral("ExcludeFromLiveScan"))->setValue(value);
            charges->post();
        }
        charges->close();
        // The case is posted last, after its charges have taken the value.
        if (c->isEditing()) c->post();
    } catch (const std::exception &) {
        // Takes back the unposted box when a step above failed.
        if (t->qryCases->isEditing()) t->qryCases->cancel();
    }
}
