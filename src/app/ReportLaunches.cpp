#include "ReportLaunches.h"
#include "booking/dtmTarvex.h"
#include "details/fraEvents.h"
#include "foundation/config/KvxCustomErrorInfo.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/ReportParams.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/TransLog.h"
#include "housing/HousingReports.h"
#include "platform/report/UnknownFieldError.h"
#include "recordview/PropertyPrintouts.h"
#include "recordview/RecordViewPrintouts.h"
#include "reports/CheckedOutReasonReport.h"
#include "reports/DocStatisticsReport.h"
#include "reports/dmDormListReport.h"
#include "reports/RosterReportChooseDateDataModule.h"
#include "reports/SpecialRequirementsByDormReport.h"
#include "reports/dmInmListByCell.h"
#include "reports/dmMealServiceRpt.h"
#include "reports/dmInmNameShortRpt.h"
#include "reports/dmInmNameWithPictureRpt.h"
#include "reports/dmInmateReleaseDateLongRptByJuris.h"
#include "reports/dmWorkReleaseReport.h"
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
#include "reports/dmTvxInmateDetailsEventReport.h"
#include "reports/dmTvxInmateDetailsPropertyReport.h"
#include "reports/dmTvxInmateDetailsReports.h"
#include "reports/fmInMateDaysWorked.h"
#include "reports/fmRelatedOfficerLogRpt.h"
#include "reports/fmWatchLogRpt.h"
#include "reports/dmTvxInmateDetailsReleaseReport.h"
#include "reports/dmOnHoldRpt.h"
#include "reports/dmWeekenderAbsenceRpt.h"
#include "reports/frmCellHistoryRpt.h"
#include "reports/frmVisitWaitingListRpt.h"
#include "reports/JailFormReports.h"
#include "reports/dmInmatesToBeReleasedLongReport.h"
#include "reports/dmInmatesToBeReleasedReport.h"
#include "reports/frmJailForms.h"
#include "reports/KvxCrystalEx.h"
#include "reports/dmTvxInmateRecordPrint.h"
#include <QCoreApplication>
#include <tuple>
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

// A per-inmate report module over the rows the record view read, for one print.
template <class M> void inmateReport(M *&global, const QList<db::DataSet *> &data, const QString &currentBookNo) {
    moduleLaunch(global, [&](M &m, int) {
        m.Bind(data);
        m.PrintReport(currentBookNo);
    })({dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
}

// The record view's own printouts: its report modules and report windows.
void registerRecordViewPrintouts() {
    TRecordViewPrintouts p;
    p.WatchLog = &ShowWatchLogReport;
    p.RelatedOfficerLog = [](const QString &bookNo, const QString &logNo, const QString &userName, bool released) {
        if (logNo.isEmpty())
            TfrmRelatedOfficerLogRpt::CreateRelatedOfficerLogRpt(bookNo, userName, released);
        else
            TfrmRelatedOfficerLogRpt::CreateRelatedOfficerLogRpt(bookNo, logNo, userName, released);
    };
    p.InmateReport = [](TInmateReport report, const QList<db::DataSet *> &data, const QString &currentBookNo) {
        switch (report) {
        case TInmateReport::FaceSheet: return inmateReport(dtmTvxInmateDetailsFaceSheet, data, currentBookNo);
        case TInmateReport::Movements: return inmateReport(dtmTvxInmateDetailsMoveReports, data, currentBookNo);
        case TInmateReport::CaseAdjustments:
            return inmateReport(dtmTvxInmateDetailsCaseAdjustmentReport, data, currentBookNo);
        case TInmateReport::Visitors: return inmateReport(dtmTvxInmateDetailsVisitorsReport, data, currentBookNo);
        case TInmateReport::Classification:
            return inmateReport(dtmTvxInmateDetailsClassificationReport, data, currentBookNo);
        case TInmateReport::Events: return inmateReport(dtmTvxInmateDetailsEventReport, data, currentBookNo);
        }
    };
    p.IssuedProperty = [] {
        moduleLaunch(dtmTvxInmateDetailsIssuedPropertyReport,
                     [](TdtmTvxInmateDetailsIssuedPropertyReport &m, int) { m.GenerateTvxInmateDetailsIssuedPropertyReport(); })(
            {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
    };
    p.DaysWorked = [](const TDaysWorked &w) {
        TfrmInMateDaysWorked m;
        m.xsTvxUserName = w.UserName;
        m.xsFacilityID = dtmTarvex ? dtmTarvex->xsFacilityID : QString();
        const QString name = (w.LastName + QStringLiteral(", ") + w.FirstName + QLatin1Char(' ') + w.MiddleName).trimmed();
        return m.PrintDaysWorked({w.BookNo, name, w.PersonNo, w.CellNo, w.TrustyStatus, w.TrustyStatusDesc}, w.DateStart,
                                 w.DateEnd);
    };
    SetRecordViewPrintouts(std::move(p));
}

} // namespace

void RegisterReportLaunches() {
    registerRecordViewPrintouts();
    // A printout over site data that lacks a field it prints is told as it is, not as a crash.
    RegisterExpectedException<report::UnknownFieldError>();
    // The report libraries we ship print the record view's complete record and cases through it.
    if (QCoreApplication *app = QCoreApplication::instance();
        app && !app->findChild<QObject *>(QLatin1String(ReportLibraryHost::kObjectName), Qt::FindDirectChildrenOnly))
        new TReportLibraryHost(app);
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
                             db::DataSet &dispositions, const std::function<bool()> &askPreview,
                             const QString &currentBookNo) {
                              moduleLaunch(dtmTvxInmateDetailsReleaseReport,
                                           [&](TdtmTvxInmateDetailsReleaseReport &m, int) {
                                               m.Bind(&header, &cases, &charges, &dispositions);
                                               m.AskPreview = askPreview;
                                               m.CurrentBookNo = currentBookNo;
                                               m.PrintReleaseSheet();
                                           })(
                                  {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, QString()});
                          }});
    // The event frame's report and its warnings' form, one module per print.
    SetEventPrintouts({[] {
                           moduleLaunch(dtmTvxInmateDetailsEventReport,
                                        [](TdtmTvxInmateDetailsEventReport &m, int) { m.PrintEventFromFrame(); })(
                               {dtmTarvex->xsTvxUserName, dtmTarvex->xsFacilityID, 0, dtmTarvex->xsTvxNO});
                       },
                       &PrintMinorWarning});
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

    // Rosters and counts printed on the jail report form, and the inmates to be released.
    using Print = void (*)();
    for (const auto &[handler, print] : std::initializer_list<std::pair<const char *, Print>>{
             {"FacilityActive7Click", [] { PrintFacilityRoster(false); }},
             {"Released4Click", [] { PrintFacilityRoster(true); }},
             {"Active3Click", [] { PrintBookDateShortRoster(TJailRosterStatus::Active); }},
             {"Released3Click", [] { PrintBookDateShortRoster(TJailRosterStatus::Inactive); }},
             {"mniInmateRosterByDateBothShortClick", [] { PrintBookDateShortRoster(TJailRosterStatus::Both); }},
             {"WarrantReport1Click", [] { PrintWarrantRoster(); }},
             {"HeadCount1Click", [] { PrintHeadCount(false); }},
             {"HCSpecifyDateClick", [] { PrintHeadCount(true); }},
             {"Active1Click", [] { PrintInmateCountRange(TJailRosterStatus::Active); }},
             {"Inactive1Click", [] { PrintInmateCountRange(TJailRosterStatus::Inactive); }},
             {"BothActiveInactive1Click", [] { PrintInmateCountRange(TJailRosterStatus::Both); }},
             {"Active2Click", [] { PrintInmateCountAsOf(TJailRosterStatus::Active); }},
             {"Inactive2Click", [] { PrintInmateCountAsOf(TJailRosterStatus::Inactive); }},
             {"BothAcctiveInactive1Click", [] { PrintInmateCountAsOf(TJailRosterStatus::Both); }},
             {"FutureInmatesToBeRelease1Click", [] { InmatesToBeReleasedReport(false); }},
             {"ToBeReleasedLong1Click", [] { InmatesToBeReleasedLongReport(false); }},
             {"Short5Click", [] { InmatesToBeReleasedReport(true); }},
             {"LongCasesPictures1Click", [] { InmatesToBeReleasedLongReport(true); }}})
        RegisterKvxReportLaunch(QLatin1String(handler), [print = print](const TKvxReportLaunchContext &) { print(); });
    // Reports › State DOC Statistics: "As of Now" and "Specify Date Range" (the latter for users
    // with full classification access only). The audit row is the booking module's.
    for (const auto &[handler, asOfNow] : {std::pair{"AsofNow1Click", true}, std::pair{"actDOCExecute", false}})
        RegisterKvxReportLaunch(QLatin1String(handler), [asOfNow = asOfNow](const TKvxReportLaunchContext &c) {
            if (!asOfNow && (!dtmTarvex || dtmTarvex->xsTvxCLASSIAccessLevel != QLatin1String("FA"))) return;
            TDocStatisticsReport m;
            m.xsTvxUserName = c.UserName;
            m.xsFacilityID = c.FacilityID;
            if (dtmTarvex) {
                m.xsFacilityDesc = dtmTarvex->xsFacilityDesc;
                m.WriteAudit = [](const QString &note) {
                    dtmTarvex->WriteTarvexTransLog(QString(), QString(), QString(), note, QStringLiteral("TVXCASE"),
                                                   etPrint);
                };
            }
            if (asOfNow)
                m.AsOfNowReport();
            else
                m.DateRangeReport();
        });
    // Reports › Inmate Rosters › By Dorm: with cell grouping (active, active with pictures,
    // inactive) and without (active, inactive).
    for (const auto &[handler, active, kind] :
         {std::tuple{"ByDorm1Click", true, 0}, std::tuple{"DormListwithPicturesClick", true, 1},
          std::tuple{"InactiveByDorm1Click", false, 0}, std::tuple{"Active6Click", true, 2},
          std::tuple{"Inactive5Click", false, 2}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                moduleLaunch(dtmDormListReport, [active = active, kind = kind](TdtmDormListReport &m, int) {
                                    m.xbActive = active;
                                    if (kind == 1)
                                        m.DormListWithPictures();
                                    else if (kind == 0)
                                        m.DormListWithGroup();
                                    else
                                        m.DormListWithNoCell();
                                }));
    // Reports › Inmate Rosters › By Cell › Active: without or with pictures, by name or by bed.
    for (const auto &[handler, pictures, alpha] :
         {std::tuple{"ByAlpha1Click", false, true}, std::tuple{"ByBed1Click", false, false},
          std::tuple{"byAlpha3Click", true, true}, std::tuple{"bybed3Click", true, false}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                [pictures = pictures, alpha = alpha](const TKvxReportLaunchContext &c) {
                                    (pictures ? PrintInmListByCellWithPictures : PrintInmListByCellWithoutPictures)(
                                        c.UserName, c.FacilityID, alpha);
                                });
    // Reports › Work Release and Inmate Workers (the menu shows the first tab before).
    RegisterKvxReportLaunch(QStringLiteral("WorkersRelease1Click"),
                            moduleLaunch(dtmWorkReleaseReport, [](TdtmWorkReleaseReport &m, int) { m.WorkRelease(); }));
    RegisterKvxReportLaunch(QStringLiteral("InmateWorkers1Click"), [](const TKvxReportLaunchContext &c) {
        PrintTrustyInmateWorkers(c.UserName, c.FacilityID);
    });
    // Reports › Inmate Rosters › By Release Date Grouped by Jurisdiction.
    for (const auto &[handler, brief] : {std::pair{"ByReleaseDateGroupedbyJurisdictionShortClick", true},
                                         std::pair{"ByReleaseDateGroupedbyJurisdictionLongClick", false}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                moduleLaunch(dtmInmateReleaseDateLongRptByJuris,
                                             [brief = brief](TdtmInmateReleaseDateLongRptByJuris &m, int) {
                                                 m.ActiveOrInactiveLong(brief);
                                             }));
    // Reports › Inmate Rosters › By Name › Active / Inactive › Short.
    for (const auto &[handler, released] :
         {std::pair{"ShortReport1Click", false}, std::pair{"InactiveShortReport1Click", true}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                moduleLaunch(dtmInmNameShortRpt, [released = released](TdtmInmNameShortRpt &m, int) {
                                    m.xbInActive = released;
                                    m.PrintRosterByNameShort();
                                }));
    // Reports › Meal Service Report and Special Requirements › Group By Requirement, Order By
    // Inmate (a new module each time) and By Dorm (over the booking module's connection).
    for (const auto &[handler, entry] : {std::pair{"MealServiceReport1Click", &TdtmMealServiceRpt::MealService},
                                         std::pair{"GroupByRequirement1Click",
                                                   &TdtmMealServiceRpt::PrintSpecialRequirementsReport},
                                         std::pair{"OrderByInmate1Click",
                                                   &TdtmMealServiceRpt::PrintRequirementsByInmateReport}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                moduleLaunch(dtmMealServiceRpt, [entry = entry](TdtmMealServiceRpt &m, int) {
                                    m.AgencyProvider = dtmMastCfg;
                                    (m.*entry)();
                                }));
    RegisterKvxReportLaunch(QStringLiteral("mniSpecialRequirementsByDormClick"), [](const TKvxReportLaunchContext &) {
        RunSpecialRequirementsByDormReport(dtmTarvex, dtmTarvex, dtmMastCfg);
    });
    // Reports › Inmate Rosters › By Name › Active / Inactive › Specify Date/Time Range (With
    // Pictures): the range first, then the module.
    for (const auto &[handler, released] : {std::pair{"SpecifyDateTimeRangeWithPictures1Click", false},
                                            std::pair{"SpecifyDateTimeRangeInactiveWithPictures1Click", true}})
        RegisterKvxReportLaunch(QLatin1String(handler),
                                moduleLaunch(dtmInmNameWithPictureRpt, [released = released](TdtmInmNameWithPictureRpt &m, int) {
                                    m.xsUserName = m.xsTvxUserName;
                                    m.xbInActive = released;
                                    m.AskRangeAndPrint();
                                }));
    // The education level report of the list shown: option 1 for the released bookings' list.
    RegisterKvxReportLaunch(QStringLiteral("EducationLevel1Click"),
                            moduleLaunch(dtmEducationLevelRpt, [](TdtmEducationLevelRpt &m, int released) {
                                m.PrintEducation(released == 1 ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX"));
                            }));
    // Reports › Inmate Rosters › By Name › Roster for Specific Date: over the booking module's
    // connection and facility; its failures go to the application's handler.
    RegisterKvxReportLaunch(QStringLiteral("mniChooseDateClick"), [](const TKvxReportLaunchContext &) {
        RunChooseDateRosterReport(dtmTarvex, dtmTarvex, dtmMastCfg);
    });
    // File › Forms: the printable jail forms of the booking (the key; option 1 a released one), or
    // the blank placement sheets (no key: the main window's).
    for (const auto &[handler, form] : JailFormEntries())
        RegisterKvxReportLaunch(handler, [form = form, handler = handler](const TKvxReportLaunchContext &c) {
            PrintJailFormEntry(form, c.FacilityID, c.Key, c.Option == 1, handler);
        });
    // The site's own reports of the Reports menus run in the outside report library.
    SetKvxReportRunner(&PrintConfiguredReport);
    SetKvxReportExporter(&SaveConfiguredReport);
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
