// The record view's property printouts: the property report of all the
// booking's records (Reports menu) and the property tag (File, Identifications).
#include "PropertyPrintouts.h"
#include "ScreeningLaunchers.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/forms/IAttachmentsFrame.h"
#include "fraTvxInmRecView.h"
#include "frmTvxInmRecView.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Cursor.h"
#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {
// Prints a booking's property report and property tag through callbacks held in one function-local
// static, so this code needs no link to the report modules. Registration must come before
// buildPropertyPrintouts, which looks once whether a tag callback exists. The tag goes from the
// booking header on the scratch query qryGeneric, through a transaction log row, to the callback.
// TScratchPrint gives a printout the matching clean-up for four scratch queries and can hold back
// the idle timer.
TPropertyPrintouts &propertyPrintouts() {
    static TPropertyPrintouts p;
    return p;
}
} // namespace

// Replaces the whole set, so a callback left empty in a later call is lost.
void SetPropertyPrintouts(TPropertyPrintouts printouts) {
    propertyPrintouts() = std::move(printouts);
}

const TPropertyPrintouts &PropertyPrintouts() {
    return propertyPrintouts();
}

void OpenBookingHeader(TKvxMSQuery &q, bool history, const QString &bookNo) {
    q.close();
    // A table name cannot be a bound parameter, so it is chosen from two fixed names; the values
    // are bound.
    q.setSql(
        QStringLiteral("SELECT * FROM %1 (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO")
            .arg(history ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX")));
    q.setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed());
    q.setParam(QStringLiteral("BOOKNO"), bookNo);
    q.open();
}

void TfrmTvxInmRecView::buildPropertyPrintouts() {
    const TPropertyPrintouts &p = PropertyPrintouts();
    if (p.PropertyTag) {
        QAction *a = miIdentifications->addAction(QStringLiteral("Property Tag"));
        a->setObjectName(QStringLiteral("PropertyTag1"));
        connect(a, &QAction::triggered, this, &TfrmTvxInmRecView::PropertyTag1Click);
        miIdentifications->menuAction()->setEnabled(true);
    }
}

void TfrmTvxInmRecView::Property1Click() {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The property number is empty because the flag before it asks for all records.
        PropertyPrintouts().PropertyReport(t->xbIsRelease, true, QString(), t->xsTvxNO, t->xsFacilityID);
        RefreshAttachments();
    } catch (const std::exception &e) {
        warn(e, "Property1Click");
    }
}

void TfrmTvxInmRecView::RefreshAttachments() {
    // Without the frame (no capture in the program) nothing is signed either.
    if (IAttachmentsFrame *a = fraTvxInmRecView1->fraAttachments) a->actRefreshExecute();
}

void TfrmTvxInmRecView::PropertyTag1Click() {
    TdtmTarvex *t = dtmTarvex;
    TKvxMSQuery *q = t->qryGeneric;
    // Its destructor runs on return and on rethrow alike, so the callback must have finished with
    // the query when it returns.
    struct Finally {
        TKvxMSQuery *q;
        ~Finally() {
            q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{q};
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        const bool released = t->xsJailDataSourceInUse == t->dtsJailHistory;
        OpenBookingHeader(*q, released, t->xsTvxNO);
        db::DataSet *b = t->xsJailTableInUse;
        t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), QString(),
                               QStringLiteral("Inmate Reports, Identifications, Property Tag"),
                               QStringLiteral("TARVEX"), etPrint);
        PropertyPrintouts().PropertyTag(*q);
    } catch (const std::exception &e) {
        // Passes the failure on with the procedure's name added, leaving the message to the
        // caller.
        throw db::Error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / procedure: TfrmTvxInmRecView.PropertyTag1Click"));
    }
}

TScratchPrint::TScratchPrint(QTimer *idle) : m_idle(idle) {
    ui::setScreenCursor(Qt::WaitCursor);
}

TScratchPrint::~TScratchPrint() {
    TdtmTarvex *t = dtmTarvex;
    for (TKvxMSQuery *d : {t->qryGeneric, t->qryGeneric2, t->qryGeneric3, t->qryGeneric4})
        d->close();
    // Restarts only a timer that PauseIdle stopped, which also proves the pointer is not null.
    if (m_paused) m_idle->start();
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TScratchPrint::PauseIdle() {
    // A second call, a missing timer and an idle one change nothing.
    if (m_paused || !m_idle || !m_idle->isActive()) return;
    m_idle->stop();
    m_paused = true;
}
