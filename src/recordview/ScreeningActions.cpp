// The Medical Screening tab's record actions and the Questionnaires menu (classification
// interviews, suicide test): each writes its audit row where it has one and opens the registered
// window of the classification subsystem.
#include "ClassificationWindows.h"
#include "RecordViewRights.h"
#include "ScreeningLaunchers.h"
#include "booking/dtmTarvex.h"
#include "foundation/data/DataSetHelpers.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/TransLog.h"
#include "foundation/signin/dtmAccess.h"
#include "fraTvxGenericGrid.h"
#include "fraTvxInmRecView.h"
#include "frmDetails.h"
#include "frmTvxInmRecView.h"
#include "platform/ui/MessageBox.h"
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// The audit row of a screening action: the booking, the person and the screening number.
void screeningLog(const char *note, TkvxTransEventType kind) {
    TdtmTarvex *t = dtmTarvex;
    db::DataSet *m = t->qryMedical;
    db::DataSet *b = t->xsJailTableInUse;
    // The selected row's number wins; with a closed or empty list the number last stored in the
    // module is used instead. isActive() is tested first so that a closed dataset is not asked for
    // rows.
    const QString no = m->isActive() && !m->isEmpty() ? CurrentRowText(m, "MEDICALNO") : t->xsTvxMEDNO;
    t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), no, QLatin1String(note),
                           QStringLiteral("TVXMEDI"), kind);
}
} // namespace

// Call this once per window, since each further call would connect every handler again. The
// handlers catch their own exceptions because Qt does not support throwing out of a slot, and the
// three medical buttons refresh the enabled states whether or not the action succeeded.
void TfrmTvxInmRecView::buildScreeningActions() {
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    connect(f->btnViewMedical, &QPushButton::clicked, this, [this] {
        try {
            // The audit row is written before the record is shown, so if logging throws, the
            // record does not open.
            screeningLog("View Medical Screening Record", etView);
            ViewDetails(tabMedical, false);
        } catch (const std::exception &e) {
            warn(e, "btnViewMedicalClick");
        }
        UpdateActions();
    });
    connect(f->btnAddMedical, &QPushButton::clicked, this, [this] {
        try {
            // A false result ends the action quietly, with no audit row and no detail view.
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
            // The number must be read before the deletion, because afterwards the row is gone and
            // the list may stand on another one. For the same reason this handler writes its audit
            // row itself: screeningLog would take the number from whatever row is current by then.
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
    // Both interview entries share one method. The flag goes on to the interview window and the
    // handler name is used only in a failure warning.
    connect(f->miClassificationInterview, &QAction::triggered, this,
            [this] { interviewClick(false, "actAssessmentExecute"); });
    connect(f->miDefaultClassificationInterview, &QAction::triggered, this,
            [this] { interviewClick(true, "actDefaultClassificationInterviewPREAExecute"); });
    f->OnUserDefinedInterview = [this] { UserDefinedClassification(); };
    connect(f->miSuicideTest, &QAction::triggered, this, [this] {
        try {
            // The launcher is tested because calling an empty std::function throws. The
            // attachments are refreshed even when nothing was launched.
            if (ScreeningLaunchers().SuicideTest) ScreeningLaunchers().SuicideTest();
            RefreshAttachments();
        } catch (const std::exception &e) {
            warn(e, "SuicideTest1Click");
        }
    });
}

// Sets the enabled states from four sources: the window's mode, the user's rights, the rows
// present and the windows registered. It only reads state, so it can be called after any action.
void TfrmTvxInmRecView::updateScreeningActions() {
    TdtmTarvex *t = dtmTarvex;
    TfraTvxInmRecView *f = fraTvxInmRecView1;
    const TRecordEditRules r = EditRules();
    auto rows = [](db::DataSet *d) { return d->isActive() && !d->isEmpty(); };
    const bool frame = DetailFrameRegistered(tabMedical);
    const bool current = !r.Modes.ViewOnly && !r.Modes.Released;
    // Adding and deleting need full program access on top of their own right, while viewing needs
    // only the viewing right. A user without full program access can thus have View enabled with
    // Add and Delete greyed.
    const bool changes = frame && current && IsFull(t->xsTvxAccessLevel);
    f->btnViewMedical->setEnabled(frame && current && IsFull(t->xsViewMedicalScreening) && rows(t->qryMedical));
    f->btnAddMedical->setEnabled(changes && IsFull(t->xsAddMedicalScreening));
    f->btnDeleteMedical->setEnabled(changes && IsFull(t->xsDeleteMedicalScreening) && rows(t->qryMedical));
    // A view-only window keeps the questionnaires as they were.
    if (r.Modes.ViewOnly) return;
    // A released booking needs a second right: the entry's own right is enough for a current
    // booking, but after release xsEditReleasedInmate must be full too.
    auto allowed = [&](const QString &right) {
        return IsFull(right) && (!r.Modes.Released || IsFull(t->xsEditReleasedInmate));
    };
    const bool interviews = static_cast<bool>(ClassificationWindows().ViewInterviews);
    for (QAction *a : {f->miClassificationInterview, f->miDefaultClassificationInterview})
        a->setEnabled(interviews && allowed(t->xsViewAssessmentAccess));
    // The order matters: SiteDefinedInterviews is first tested for being set and only then called
    // for its answer.
    const bool siteForms = interviews && ClassificationWindows().SiteDefinedInterviews &&
                           ClassificationWindows().SiteDefinedInterviews();
    for (QAction *a : std::as_const(f->ClassificationForms))
        a->setEnabled(siteForms);
    f->miSuicideTest->setEnabled(static_cast<bool>(ScreeningLaunchers().SuicideTest) &&
                                 allowed(t->xsSuicideTestAccess));
}

void TfrmTvxInmRecView::interviewClick(bool prea, const char *handler) {
    TdtmTarvex *t = dtmTarvex;
    try {
        // The assessments are reopened for the current booking before the window appears, so it
        // does not start on rows of the booking shown earlier.
        ReopenWithParam(t->qryAsses, QStringLiteral("BookNo"), t->xsTvxNO);
        t->xbCustodyAssessment = false;
        // Called without a test, because updateScreeningActions enables these entries only while
        // ViewInterviews is registered.
        ClassificationWindows().ViewInterviews(true, prea);
        RefreshAttachments();
        RefreshHousingRecommendation();
    } catch (const std::exception &e) {
        warn(e, handler);
    }
    UpdateActions();
}

// Differs from interviewClick in three ways: it passes false for both flags, it shows a failure as
// plain text without a handler name, and it leaves the housing recommendation as it is.
void TfrmTvxInmRecView::UserDefinedClassification() {
    TdtmTarvex *t = dtmTarvex;
    try {
        ReopenWithParam(t->qryAsses, QStringLiteral("BookNo"), t->xsTvxNO);
        t->xbCustodyAssessment = false;
        ClassificationWindows().ViewInterviews(false, false);
        RefreshAttachments();
    } catch (const std::exception &e) {
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
    UpdateActions();
}

void TfrmTvxInmRecView::RefreshHousingRecommendation() {
    TdtmTarvex *t = dtmTarvex;
    QString unit;
    try {
        // The newest assessment that names a unit wins. If one at 09:00 says B2 and one at 15:00
        // is blank, B2 is shown. The comparison with '' also drops null units, since comparing
        // null is never true in SQL.
        const QVariant v = t->dbJAIL->scalar(
            QStringLiteral("SELECT HousingUnit FROM TvxCustodyAssess WHERE BookNo = :BookNo AND HousingUnit <> '' "
                           "ORDER BY CustAssessDateTime DESC"),
            {{QStringLiteral("BookNo"), t->xsTvxNO}});
        unit = v.toString().trimmed();
        if (!unit.isEmpty() && ClassificationWindows().HousingUnitName)
            unit = ClassificationWindows().HousingUnitName(unit);
    } catch (const std::exception &e) {
        warn(e, "RefreshHousingRecommendation");
    }
    // Stands after the catch so that the box is rewritten even on failure; otherwise it could go
    // on showing the unit of the previous booking.
    fraTvxInmRecView1->memRecommendedLocation->setPlainText(unit);
}

// Asks for the level anew and stores it in xsAddMedicalScreening, the value that also decides the
// Add button, so a call here can change that button at the next update.
bool TfrmTvxInmRecView::MedicalScreeningRight() {
    TdtmTarvex *t = dtmTarvex;
    t->xsAddMedicalScreening =
        dtmAccess ? dtmAccess->GetAccessLevel(t->xsTvxUserName, QStringLiteral("JAIL"),
                                              QStringLiteral("TARVEX"), QStringLiteral("ADD_SCREENING"))
                  : QString();
    return IsFull(t->xsAddMedicalScreening);
}

void TfrmTvxInmRecView::mmMedicalScreenPrintClick() {
    TdtmTarvex *t = dtmTarvex;
    try {
        db::DataSet *b = t->xsJailTableInUse;
        const QString action = QStringLiteral("Inmate Reports, Medical Screening");
        // The screening number stays empty because the printout covers the booking and not one
        // screening.
        auto log = [&](const QString &note) {
            t->WriteTarvexTransLog(CurrentRowText(b, "BOOKNO"), CurrentRowText(b, "KORVID"), QString(), note,
                                   QStringLiteral("TVXMEDI"), etPrint);
        };
        // The printout holds the medical groups: only for those who may see them.
        if (!MedicalScreeningRight()) {
            // A refused attempt leaves an audit row too, written before the message so that it
            // does not depend on the officer closing the box.
            log(NotDoneText(action, TransAttempt::Refused));
            ui::MessageBox::warning(
                QStringLiteral("You do not have access rights to print medical screenings."));
            return;
        }
        // The audit row is written from the callback, so a report with nothing to print is not
        // logged as printed. The callback refers to locals of this method and must not be kept
        // after the call returns.
        ScreeningLaunchers().MedicalScreeningReport(t->xbIsRelease, t->xsTvxNO, t->xsFacilityID,
                                                    [&] { log(action); });
        RefreshAttachments();
    } catch (const std::exception &e) {
        warn(e, "mmMedicalScreenPrintClick");
    }
}
