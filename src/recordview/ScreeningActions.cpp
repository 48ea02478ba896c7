// The Medical Screening tab's record actions and the Questionnaires menu's Suicide Test: each
// writes its audit row and opens the registered window of the classification subsystem.
#include "ScreeningLaunchers.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "frmTvxInmRecView.h"
#include "RecordViewRights.h"
#include <QAction>
#include <QPushButton>

namespace {
// The audit row of a screening action: the booking, the person and the screening number.
void screeningLog(const char *note, TkvxTransEventType kind) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *m = t->qryMedical;
    db::DataSet *b = t->xsJailTableInUse;
    const QString no = m->isActive() && !m->isEmpty() ? CurrentRowText(m, "MEDICALNO") : t->xsTvxMEDNO;
    t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), no, QLatin1String(note),
                           QStringLiteral("TVXMEDI"), kind);
}
} // namespace

void TfrmTvxInmRecView::buildScreeningActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    connect(f->btnViewMedical, &QPushButton::clicked, this, [this] {
        try {
            screeningLog("View Medical Screening Record", etView);
            ViewDetails(tabMedical, false);
        } catch (const std::exception &e) {
            warn(e, "btnViewMedicalClick");
        }
        UpdateActions();
    });
    connect(f->btnAddMedical, &QPushButton::clicked, this, [this] {
        try {
            if (dtmTarvex->AddMedScreeningRec()) {
                screeningLog("Add Medical Screening Record", etAdd);
                ViewDetails(tabMedical, true);
            }
        } catch (const std::exception &e) {
            warn(e, "btnAddMedicalClick");
        }
        UpdateActions();
    });
    connect(f->btnDeleteMedical, &QPushButton::clicked, this, [this] {
        try {
            const QString no = CurrentRowText(dtmTarvex->qryMedical, "MEDICALNO");
            if (dtmTarvex->DeleteMedScreeningRec()) {
                dtmTarvex->xsTvxMEDNO = no;
                db::DataSet *b = dtmTarvex->xsJailTableInUse;
                dtmTarvex->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), no,
                                               QStringLiteral("Delete Medical Screening Record"),
                                               QStringLiteral("TVXMEDI"), etDelete);
            }
        } catch (const std::exception &e) {
            warn(e, "btnDeleteMedicalClick");
        }
        UpdateActions();
    });
    connect(f->miSuicideTest, &QAction::triggered, this, [this] {
        try {
            if (ScreeningLaunchers().SuicideTest) ScreeningLaunchers().SuicideTest();
            RefreshAttachments();
        } catch (const std::exception &e) {
            warn(e, "SuicideTest1Click");
        }
    });
}

void TfrmTvxInmRecView::updateScreeningActions() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    auto rows = [](db::DataSet *d) { return d->isActive() && !d->isEmpty(); };
    const bool frame = DetailFrameRegistered(tabMedical);
    const bool changes = frame && !r.Modes.ViewOnly && !r.Modes.Released && IsFull(t->xsTvxAccessLevel);
    f->btnViewMedical->setEnabled(frame && rows(t->qryMedical));
    f->btnAddMedical->setEnabled(changes && IsFull(t->xsAddMedicalScreening));
    f->btnDeleteMedical->setEnabled(changes && IsFull(t->xsDeleteMedicalScreening) && rows(t->qryMedical));
    f->miSuicideTest->setEnabled(static_cast<bool>(ScreeningLaunchers().SuicideTest));
}

void TfrmTvxInmRecView::mmMedicalScreenPrintClick() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *b = t->xsJailTableInUse;
        t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), QString(),
                               QStringLiteral("Inmate Reports, Medical Screening"), QStringLiteral("TVXMEDI"), etPrint);
        ScreeningLaunchers().MedicalScreeningReport(t->xbIsRelease, t->xsTvxNO, t->xsFacilityID);
        RefreshAttachments();
    } catch (const std::exception &e) {
        warn(e, "mmMedicalScreenPrintClick");
    }
}
