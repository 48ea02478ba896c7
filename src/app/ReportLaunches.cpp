#include "ReportLaunches.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/data/TransLog.h"
#include "housing/HousingReports.h"
#include "reports/dmBookDateActOrInActLongRpt.h"
#include "reports/dmHousingRpts.h"
#include "reports/dmInmNameLongRpt.h"
#include "reports/dmInmateReleaseDateLongRpt.h"
#include "reports/frmCellHistoryRpt.h"
#include <QCoreApplication>
#include <utility>

namespace {

// A report module lives from the click to the end of the entry: created into its global unless
// one is there, given the user and the facility, run, then freed and its global cleared, even
// when the run fails.
template <class M, class Run> TKvxReportLaunch moduleLaunch(M *&global, Run run) {
    return [&global, run](const TKvxReportLaunchContext &c) {
        struct Free {
            M *&g;
            ~Free() { delete std::exchange(g, nullptr); }
        } free{global};
        if (!global) global = new M(QCoreApplication::instance());
        global->xsTvxUserName = c.UserName;
        global->xsFacilityID = c.FacilityID;
        run(*global, c.Option);
    };
}

// The housing windows' printouts: the module lives for one print, like a report entry's.
template <class Print> std::function<void(db::DataSet &)> housingPrint(Print print) {
    return [print](db::DataSet &rows) {
        moduleLaunch(dtmHousingRpts, [&rows, print](TdtmHousingRpts &m, int) { (m.*print)(rows); })(
            {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0});
    };
}

} // namespace

void RegisterReportLaunches() {
    SetHousingReports({housingPrint(&TdtmHousingRpts::PrintHeadCountDiscrep),
                       housingPrint(&TdtmHousingRpts::PrintLocationHistory)});
    RegisterKvxReportLaunch(
        QStringLiteral("InactiveLongReport1Click"),
        moduleLaunch(dtmInmNameLongRpt, [](TdtmInmNameLongRpt &m, int) { m.InmateLongInactiveRpt(); }));
    RegisterKvxReportLaunch(
        QStringLiteral("LongReport1Click"),
        moduleLaunch(dtmInmNameLongRpt, [](TdtmInmNameLongRpt &m, int) { m.InmateLongRpt(); }));
    RegisterKvxReportLaunch(
        QStringLiteral("LongwithCasesChargesClick"),
        moduleLaunch(dtmBookDateActOrInActLongRpt, [](TdtmBookDateActOrInActLongRpt &m, int status) {
            m.ActiveOrInActiveLong(TInmateRosterReportOption(status));
        }));
    RegisterKvxReportLaunch(
        QStringLiteral("ShortRptClick"),
        moduleLaunch(dtmInmateReleaseDateLongRpt,
                     [](TdtmInmateReleaseDateLongRpt &m, int) { m.ActiveOrInactiveLong(true); }));
    RegisterKvxReportLaunch(
        QStringLiteral("LongRptClick"),
        moduleLaunch(dtmInmateReleaseDateLongRpt,
                     [](TdtmInmateReleaseDateLongRpt &m, int) { m.ActiveOrInactiveLong(false); }));
    // The cell history: its window asks what to print; a print is audited.
    RegisterKvxReportLaunch(QStringLiteral("miCellHistoryRptClick"), [](const TKvxReportLaunchContext &c) {
        if (SetupCellHistoryReport(c.UserName, c.FacilityID) && dtmTarvex)
            dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(),
                                           QStringLiteral("Cell History Report"), QStringLiteral("TvxMove"),
                                           etPrint);
    });
}
