// The record view's property printouts: the property report of all the booking's records (Reports
// menu) and the property tag (File, Identifications).
#include "PropertyPrintouts.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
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

void TfrmTvxInmRecView::buildPropertyPrintouts() {
    const TPropertyPrintouts &p = PropertyPrintouts();
    if (p.PropertyReport) {
        QAction *a = mmReports->addAction(QStringLiteral("Property"));
        a->setObjectName(QStringLiteral("Property1"));
        connect(a, &QAction::triggered, this, &TfrmTvxInmRecView::Property1Click);
        mmReports->menuAction()->setEnabled(true);
    }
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
    } catch (const std::exception &e) {
        warn(e, "Property1Click");
    }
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
        q->close();
        q->setSql(QStringLiteral(
                      "SELECT * FROM %1 (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = :BOOKNO")
                      .arg(released ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX")));
        q->setParam(QStringLiteral("FACICODE"), t->xsFacilityID.trimmed());
        q->setParam(QStringLiteral("BOOKNO"), t->xsTvxNO);
        q->open();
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
