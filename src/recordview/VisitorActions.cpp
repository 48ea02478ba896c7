// The Visitors tab: add, delete, allow and disallow a visitor of the booking.
#include "RecordViewDataSets.h"
#include "RecordViewRights.h"
#include "booking/VisitorLink.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/JuvenilePersons.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "frmTvxInmRecView.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace {

// The open test comes first, so that isEmpty is asked only of an open query.
bool visitorRowCurrent() {
    db::DataSet *v = dtmTarvex->qryVisit;
    return v->isActive() && !v->isEmpty();
}

// The booking in use: its number and its person.
QString visitorBookingText(const char *field) {
    return CurrentRowText(dtmTarvex->xsJailTableInUse, field);
}

} // namespace

// Each call adds a fresh set of connections, so a second call would make one click run its handler
// twice.
void TfrmTvxInmRecView::buildVisitorActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    connect(f->btnAddVisitor, &QPushButton::clicked, this, &TfrmTvxInmRecView::addVisitor);
    connect(f->btnDeleteVisitor, &QPushButton::clicked, this, &TfrmTvxInmRecView::deleteVisitor);
    // Allow and disallow share one handler: 0 stands for allow and 1 for disallow, and the number
    // is passed on unchanged.
    connect(f->actAllowVisitor, &QAction::triggered, this, [this] { allowOrDisallowVisitor(0); });
    connect(f->actDisallowVisitor, &QAction::triggered, this, [this] { allowOrDisallowVisitor(1); });
    // A juvenile visitor reaches a user without the juvenile right only as "[JUVENILE]".
    f->fraVisitors->MaskJuvenileRows();
    QTableView *grid = f->fraVisitors->wwDBGrid1;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
        // The enabled states are worked out before the menu opens, not after, so that they belong
        // to the row current at that moment.
        UpdateActions();
        // A table view reports the point in viewport coordinates, so it is mapped from the
        // viewport and not from the grid, whose headers would shift it.
        fraTvxInmRecView1->ppmVisitors->popup(grid->viewport()->mapToGlobal(at));
    });
}

void TfrmTvxInmRecView::updateVisitorActions() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    const bool changes = !r.Modes.Released && !r.Modes.ViewOnly;
    const bool row = visitorRowCurrent();
    const bool visiting = CurrentRowFlag(t->qryVisit, "ACTIVE");
    const bool allowed = CurrentRowFlag(t->qryVisit, "ALLOWED");
    // The access text is trimmed and upper-cased first, so " xx " blocks as "XX" does. On an
    // unblocked row with ALLOWED set and ACTIVE clear, Disallow is enabled and Allow is not; the
    // two are never enabled together.
    const bool mayAllow = changes && row && !visiting &&
                          t->xsAllowOrDisallowAccess.trimmed().toUpper() != QLatin1String("XX");
    // Viewing ignores the released and view-only modes, but a row masked for juvenile rights can't
    // be opened.
    f->btnViewVisitor->setEnabled(row && !juvenilepersons::RowMasked(*t->qryVisit));
    // Adding needs no current visitor row; it depends on the ALLOWVISIT flag of the booking
    // instead.
    f->btnAddVisitor->setEnabled(changes && IsFull(t->xsAddVisitorsAccess) && IsFull(t->xsTvxAccessLevel) &&
                                 CurrentRowFlag(t->tblTarvex, "ALLOWVISIT"));
    f->btnDeleteVisitor->setEnabled(changes && row && !visiting && IsFull(t->xsDeleteVisitorsAccess) &&
                                    IsFull(t->xsTvxAccessLevel));
    f->actAllowVisitor->setEnabled(mayAllow && !allowed);
    f->actDisallowVisitor->setEnabled(mayAllow && allowed);
}

void TfrmTvxInmRecView::addVisitor() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // Taken before the add, so that the log entry below names the booking the add was started
        // for.
        const QString bookNo = visitorBookingText("BOOKNO"), person = visitorBookingText("KORVID");
        const TVisitorAddOutcome outcome = t->AddVisitorRec(QStringLiteral("TARVEX"), t->xsTvxUserName,
                                                            QStringLiteral("Jail Visitation List"), person);
        ReopenKeepPosition(t->qryVisit);
        // Logged once the outcome is known: a refused or given-up add is no added visitor.
        const QString action = QStringLiteral("Add Visitor Record");
        ui::WaitCursor wait;
        // A log line is written for each outcome that returns: Added gives the plain action text,
        // Refused its own wording, and what remains counts as declined. An exception skips the
        // log.
        t->WriteTarvexTransLog(bookNo, person, VisitorPersonNo(*t),
                               outcome == TVisitorAddOutcome::Added
                                   ? action
                                   : NotDoneText(action, outcome == TVisitorAddOutcome::Refused
                                                             ? TransAttempt::Refused
                                                             : TransAttempt::Declined),
                               QStringLiteral("TVXVISIT"), etAdd);
    } catch (const std::exception &e) {
        // The arrow is set before the warning opens, so that the user doesn't answer it under a
        // wait cursor.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(messageOf(e));
    }
    UpdateActions();
}

void TfrmTvxInmRecView::deleteVisitor() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // Both keys are read while the visitor's row still exists, because the log entry needs
        // them when the row is being deleted.
        const QString bookNo = visitorBookingText("BOOKNO"), visitor = VisitorPersonNo(*t);
        // Past visits are checked before the question, so the user isn't asked to confirm a delete
        // that can't happen.
        if (t->InmateVisitorsHadVisitationLogs(bookNo, visitor)) {
            ui::MessageBox::information(
                QStringLiteral("This visitor has visited in the past and can't be deleted due to historical logs."));
        } else if (ui::MessageBox::confirm(QStringLiteral("Are You Sure?"))) {
            const QString person = visitorBookingText("KORVID");
            // The log write is handed over as a callback and its result returned to
            // DeleteVisitorRec. It captures these locals by reference, so it must not be kept
            // beyond this call.
            t->DeleteVisitorRec([&] {
                return t->WriteTarvexTransLog(bookNo, person, visitor, QStringLiteral("Delete Visitor Record"),
                                              QStringLiteral("TVXVISIT"), etDelete);
            });
        }
    } catch (const std::exception &e) {
        LogError(QString(), messageOf(e));
    }
    UpdateActions();
}

void TfrmTvxInmRecView::allowOrDisallowVisitor(int what) {
    try {
        // The row is tested again at run time, since the enabled state was worked out earlier and
        // the list may have changed.
        if (visitorRowCurrent())
            dtmTarvex->AllowOrDisallowVisitor(what);
        else
            ui::MessageBox::information(QStringLiteral("There are no records available to view."));
    } catch (const std::exception &e) {
        LogError(QString(), messageOf(e));
    }
    UpdateActions();
}
