/*
 * Wires the suicide test and the medical screening into the record view through callbacks that
 * RegisterScreeningWindows hands over once. For a screening the detail host is given Prepare,
 * Create and AfterShow: the first opens a lookup table, the second builds the frame on the row
 * dtmTarvex holds, the last drops an edit left open. The printout launcher instead makes its own
 * report module, so it does not touch that row.
 */
#include "ScreeningRegistration.h"
#include "MedicalScreeningSharedFrame.h"
#include "booking/dtmTarvex.h"
#include "dmTvxInmateDetailsMedScreening.h"
#include "fmSuiQuestions.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "recordview/ScreeningLaunchers.h"
#include "recordview/frmDetails.h"

namespace {
constexpr int kMedicalKind = 2; // the detail host's medical screening
} // namespace

void RegisterScreeningWindows() {
    TDetailFrameEntry medical;
    medical.Prepare = [](TfrmDetails &, bool) {
        // Opened only when still closed, so a table already in use is not reopened.
        if (dtmJAILCFG && !dtmJAILCFG->tblCfgRelationship->isActive()) dtmJAILCFG->tblCfgRelationship->open();
        return true;
    };
    medical.Create = [](TfrmDetails &host, bool, IDetailFrameControl *&control) -> QWidget * {
        TdtmTarvex *t = dtmTarvex;
        // The confidential groups and the print are for users who may add screenings.
        const bool medicalAccess = t->xsAddMedicalScreening == QLatin1String("FA");
        auto *frame = new TfraMedicalScreeningShared(&host, medicalAccess, t->qryMedical, t, t, t->xbIsRelease,
                                                     t->xbViewMode, t->xsFacilityID,
                                                     t->KvxConfigInfo ? t->KvxConfigInfo->PelorinIni() : QString());
        host.ParentFrame(frame);
        frame->InitializeMedicalRecordSecurity();
        control = frame;
        return frame;
    };
    // Whatever road closed the host, the row holds no lock afterwards.
    medical.AfterShow = [](TfrmDetails &) {
        // Cancel discards changes that were not posted; a row already saved or cancelled is not in
        // edit and is left alone.
        if (dtmTarvex && dtmTarvex->qryMedical->isEditing()) dtmTarvex->qryMedical->cancel();
    };
    RegisterDetailFrame(kMedicalKind, std::move(medical));

    TScreeningLaunchers launchers;
    launchers.SuicideTest = RunSuicideTestAction;
    launchers.MedicalScreeningReport = [](bool released, const QString &bookNo, const QString &facilityID,
                                          const std::function<void()> &printing) {
        // The module lives for this one call, and its destructor clears the global pointer set
        // below. Passing true prints all screenings of the booking, so the screening number stays
        // unused.
        TdtmTvxInmateDetailsMedScreening module;
        dtmTvxInmateDetailsMedScreening = &module;
        module.xsTvxUserName = dtmTarvex->xsTvxUserName;
        module.xsFacilityID = facilityID;
        module.MedScreenPrint(released, true, QString(), bookNo, facilityID, printing);
    };
    SetScreeningLaunchers(std::move(launchers));
}
