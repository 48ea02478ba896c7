#include "ReportLaunches.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/TransLog.h"
#include "housing/HousingReports.h"
#include "recordview/PropertyPrintouts.h"
#include "reports/CheckedOutReasonReport.h"
#include "reports/IdentificationPrints.h"
#include "reports/dmBookDateActOrInActLongRpt.h"
#include "reports/dmCaseBondForms.h"
#include "reports/dmCheckInOutReport.h"
#include "reports/dmFirstAppearanceRpt.h"
#include "reports/dmHousingRpts.h"
#include "reports/dmInmCaseAdjRpt.h"
#include "reports/dmInmCheckInOutLog.h"
#include "reports/dmInmNameLongRpt.h"
#include "reports/dmInmateReleaseDateLongRpt.h"
#include "reports/dmKeepFromRpt.h"
#include "reports/dmTvxInmateDetailsPropertyReport.h"
#include "reports/dmTvxInmateDetailsReleaseReport.h"
#include "reports/dmOnHoldRpt.h"
#include "reports/dmWeekenderAbsenceRpt.h"
#include "reports/frmCellHistoryRpt.h"
#include "reports/frmVisitWaitingListRpt.h"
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
            {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
    };
}

} // namespace

void RegisterReportLaunches() {
    // The case editor's bond forms print the program's own layouts, one module per print.
    for (auto [type, form] : {std::pair{"STATEBONDFORM", TCaseBondForm::State},
                              std::pair{"SUPERIORBONDFORM", TCaseBondForm::Superior}})
        RegisterKvxBuiltInReport(QLatin1String(type), [form = form](TKvxReportInfo &report) {
            TdmCaseBondForms m;
            m.xsTvxUserName = dtmTarvex ? dtmTarvex->xsTvxUserName : QString();
            m.xsFacilityID = dtmTarvex ? dtmTarvex->xsFacilityID : QString();
            m.PrintBondForm(form, report);
        });
    SetHousingReports({housingPrint(&TdtmHousingRpts::PrintHeadCountDiscrep),
                       housingPrint(&TdtmHousingRpts::PrintLocationHistory)});
    // The property report module lives for one print, whoever asks for it.
    SetPropertyPrintouts({[](bool released, bool allRecords, const QString &propertyNo, const QString &bookNo,
                             const QString &facilityID) {
                              moduleLaunch(dtmTvxInmateDetailsPropertyReport,
                                           [&](TdtmTvxInmateDetailsPropertyReport &m, int) {
                                               m.GenerateTvxInmateDetailsPropertyReport(
                                                   released, allRecords, propertyNo, bookNo, facilityID);
                                           })({dtmTarvex->xsTvxUserName, facilityID, 0, bookNo});
                          },
                          &PrintPropertyTag,
                          // The release sheet prints the rows the record view read, on its device.
                          [](db::DataSet &header, db::DataSet &cases, db::DataSet &charges,
                             db::DataSet &dispositions, bool toScreen, const QString &currentBookNo) {
                              moduleLaunch(dtmTvxInmateDetailsReleaseReport,
                                           [&](TdtmTvxInmateDetailsReleaseReport &m, int) {
                                               m.Bind(&header, &cases, &charges, &dispositions);
                                               m.PreviewOnScreen = toScreen;
                                               m.CurrentBookNo = currentBookNo;
                                               m.PrintReleaseSheet();
                                           })(
                                  {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
                          }});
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

    // Check In / Out Logs › All Inmates › Print: the routines create and free their module.
    for (const auto &[handler, print] :
         {std::pair{"All1Click", &PrintCheckInOutReportAll},
          std::pair{"PrintAllInmatesLog1Click", &PrintCheckInOutReportByCheckInTime},
          std::pair{"SpecificDateRangeofCheckOutClick", &PrintCheckInOutReportByCheckOutTime}})
        RegisterKvxReportLaunch(QLatin1String(handler), [print](const TKvxReportLaunchContext &c) {
            print(c.UserName, c.FacilityID);
        });
    // Check In / Out Logs › the selected inmate › Print: the key is the booking number, the option
    // 1 when it is a released booking.
    for (const auto &[handler, range] : {std::pair{"AllXXPrintClick", clAll},
                                         std::pair{"SpecificXXDateTimeRangeofCheckinClick", clByCheckIn},
                                         std::pair{"SpecificXXDateTimeRangeofCheckOutClick", clByCheckOut}})
        RegisterKvxReportLaunch(QLatin1String(handler), [range](const TKvxReportLaunchContext &c) {
            moduleLaunch(dtmInmCheckInOutLog, [range, &c](TdtmInmCheckInOutLog &m, int released) {
                m.Run(range, released == 1, c.Key);
            })(c);
        });
    // Reports › Absence Reports: the option is the choice (1 weekenders, 2 straight timers, 3 all).
    for (const char *handler : {"Weekenders1Click", "StraightTimers1Click", "All2Click"})
        RegisterKvxReportLaunch(
            QLatin1String(handler),
            moduleLaunch(dtmWeekenderAbsenceRpt,
                         [](TdtmWeekenderAbsenceRpt &m, int choice) { m.WeekenderPrint(choice); }));
    // Reports › Weekenders.
    for (const auto &[handler, print] :
         {std::pair{"ActiveWeekendersClick", &TdtmWeekenderAbsenceRpt::PrintActiveWeekenderReport},
          std::pair{"InactiveWeekendersClick", &TdtmWeekenderAbsenceRpt::PrintInactiveWeekenderReport},
          std::pair{"ActiveInactiveWeekendersClick",
                    &TdtmWeekenderAbsenceRpt::PrintInactiveActiveWeekenderReport}})
        RegisterKvxReportLaunch(
            QLatin1String(handler),
            moduleLaunch(dtmWeekenderAbsenceRpt, [print](TdtmWeekenderAbsenceRpt &m, int) { (m.*print)(); }));
    // Reports › First Appearance, On Hold, Inmates with Case Adjustments: court-status lists.
    RegisterKvxReportLaunch(
        QStringLiteral("InmateFirstAppereance1Click"),
        moduleLaunch(dtmFirstAppearanceRpt, [](TdtmFirstAppearanceRpt &m, int) { m.FirstAppearance(); }));
    RegisterKvxReportLaunch(QStringLiteral("InmatesKeepFromList1Click"),
                            moduleLaunch(dtmKeepFromRpt, [](TdtmKeepFromRpt &m, int) { m.KeepFrom(); }));
    RegisterKvxReportLaunch(QStringLiteral("InmatesOnHoldReport1Click"),
                            moduleLaunch(dtmOnHoldRpt, [](TdtmOnHoldRpt &m, int) { m.OnHold(); }));
    RegisterKvxReportLaunch(
        QStringLiteral("InmateswithCaseAdjustments1Click"),
        moduleLaunch(dtmInmCaseAdjRpt, [](TdtmInmCaseAdjRpt &m, int) { m.CaseAdjustment(); }));
    // Reports › Checked Out Report: the option window over the booking module's connection and
    // facility, headed by the agency of the configuration.
    RegisterKvxReportLaunch(QStringLiteral("miVisitationWaitingListClick"), [](const TKvxReportLaunchContext &c) {
        ViewVisitWaitingListReport(c.FacilityID, c.UserName);
    });
    RegisterKvxReportLaunch(QStringLiteral("miCheckedOutReportClick"), [](const TKvxReportLaunchContext &) {
        SetupCheckedOutReport(dtmTarvex, dtmTarvex, dtmMastCfg);
    });

    // Identification: count cards, arm bands or labels on a configured stock (the context's Key is
    // the stock's UniqueKey; from the record view, else its Option is the item's position in the
    // stock list) and ID cards in a chosen template, from the main window's IDs menu (all present
    // inmates or the selected one) and the record view's Identifications submenu (the booking it
    // shows).
    RegisterKvxReportLaunch(QStringLiteral("actCardCountExecute"), &PrintMainMenuCardCount);
    RegisterKvxReportLaunch(QStringLiteral("CardCount1Click"), &PrintRecordViewCardCount);
    RegisterKvxReportLaunch(QStringLiteral("actArmBandExecute"), &PrintMainMenuArmBands);
    RegisterKvxReportLaunch(QStringLiteral("actPrintIDCardsWithCardPrinterExecute"),
                            [](const TKvxReportLaunchContext &c) { PrintMainMenuIDCards(true, c); });
    RegisterKvxReportLaunch(QStringLiteral("actHorzIDTagsExecute"),
                            [](const TKvxReportLaunchContext &c) { PrintMainMenuIDCards(false, c); });
    RegisterKvxReportLaunch(QStringLiteral("InmateTagArm1Click"), &PrintRecordViewArmBand);
    RegisterKvxReportLaunch(QStringLiteral("ForIDCardPrinter2Click"),
                            [](const TKvxReportLaunchContext &c) { PrintRecordViewIDCard(true, c); });
    RegisterKvxReportLaunch(QStringLiteral("ForDeskjetLaserPrinter2Click"),
                            [](const TKvxReportLaunchContext &c) { PrintRecordViewIDCard(false, c); });
}
