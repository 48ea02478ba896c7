// The record view's Reports menu, and its property printouts: the property report of all the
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

namespace {
TPropertyPrintouts &propertyPrintouts() {
    static TPropertyPrintouts p;
    return p;
}
} // namespace

void SetPropertyPrintouts(TPropertyPrintouts printouts) {
    propertyPrintouts() = std::move(printouts);
}

const TPropertyPrintouts &PropertyPrintouts() {
    return propertyPrintouts();
}

void OpenBookingHeader(TKvxMSQuery &q, bool history, const QString &bookNo) {
    q.close();
    q.setSql(
        QStringLiteral("SELECT * FROM %1 (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO")
            .arg(history ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX")));
    q.setParam(QStringLiteral("FACICODE"), dtmTarvex->xsFacilityID.trimmed());
    q.setParam(QStringLiteral("BOOKNO"), bookNo);
    q.open();
}

void TfrmTvxInmRecView::buildReportsMenu() {
    const TPropertyPrintouts &p = PropertyPrintouts();
    // Every entry of the menu in its place; those whose printout is not part of the program are
    // greyed, and so is the menu while none has one.
    const struct {
        const char *name, *caption;
        void (TfrmTvxInmRecView::*handler)();
    } entries[] = {
        {"miFaceSheet", "Face Sheet", nullptr},
        {"mmMedicalScreenPrint", "Medical Screening",
         ScreeningLaunchers().MedicalScreeningReport ? &TfrmTvxInmRecView::mmMedicalScreenPrintClick : nullptr},
        {"Cases2", "Cases and Charges", nullptr},
        {"CaseAdjustments1", "Case Adjustment(s)", nullptr},
        {"Movement1", "Movements", nullptr},
        {"Events1", "Events", nullptr},
        {"Property1", "Property", p.PropertyReport ? &TfrmTvxInmRecView::Property1Click : nullptr},
        {"miIssuedProperty", "Issued Property", nullptr},
        {"VisitorsList1", "Visitor List", nullptr},
        {"lassification1", "Classification", nullptr},
        {"ReleaseSheet1", "Release Sheet", p.ReleaseSheet ? &TfrmTvxInmRecView::ReleaseSheet1Click : nullptr},
        {"ReleatedOfficerLog2", "Related Officer Log", nullptr},
        {"miDaysWorked", "Days Worked", nullptr}};
    bool any = false;
    for (const auto &e : entries) {
        QAction *a = mmReports->addAction(QLatin1String(e.caption));
        a->setObjectName(QLatin1String(e.name));
        a->setEnabled(e.handler != nullptr);
        if (e.handler) connect(a, &QAction::triggered, this, e.handler);
        any = any || e.handler;
    }
    mmReports->menuAction()->setEnabled(any);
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
        throw db::Error(QString::fromUtf8(e.what()) +
                        QStringLiteral(" / procedure: TfrmTvxInmRecView.PropertyTag1Click"));
    }
}
