/*
 * Builds and previews a meal count by dorm and a list of special requirements, from three queries
 * that the report bands read through pipelines. MealService links each inmate to a sub-report of
 * special meals and derives regular meals as total minus special. The two public requirements
 * entries share printRequirements, whose flag swaps the sort, the group and the places of the
 * fields. Text and visibility functions read the current row when a band prints, so a query must
 * stay open until Preview returns. qryTarvex serves both paths: as the meal list and as the
 * facility's head count.
 */
#include "dmMealServiceRpt.h"
#include "SpecialRequirementsReportOptionsDialog.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QSet>
#include <memory>
#include <stdexcept>

TdtmMealServiceRpt *dtmMealServiceRpt = nullptr;

namespace {

// A missing start or end date is replaced by today, so it sets no limit on that side: with no
// start and an end on the 10th, the entry still counts on the 10th, since BETWEEN includes both
// ends. The text uses the alias S, so a statement that takes it in must give
// TvxSpecialRequirements that alias.
const QString kActiveToday = QStringLiteral(
    "dbo.JustTheDate(GETDATE()) BETWEEN COALESCE(S.StartDate, dbo.JustTheDate(GETDATE())) AND "
    "COALESCE(S.EndDate, dbo.JustTheDate(GETDATE()))");

// The present inmates of the facility; SRLink: a special meal of theirs is active today.
QString mealInmatesSql() {
    // The meal is tested with EXISTS instead of a join, so an inmate with two active meals still
    // gives one row and is counted once. A null POD becomes an empty text, which puts inmates
    // without one in a group of their own. The sort starts with pod because the dorm group breaks
    // on it.
    return QStringLiteral("SELECT T.BOOKNO, T.CELLNO, T.LNAME, T.FNAME, T.MNAME, T.TITLE, COALESCE(T.POD, '') AS pod, "
                          "T.FACILITY, T.UNIQUEKEY, CASE WHEN EXISTS (SELECT 1 FROM TvxSpecialRequirements S "
                          "(READUNCOMMITTED) JOIN CfgSpecialRequirements C (READUNCOMMITTED) ON C.UniqueKey = "
                          "S.FK_SRUniqueKey WHERE S.FK_TvxUniqueKey = T.UNIQUEKEY AND C.MealService = 1 AND ") +
           kActiveToday +
           QStringLiteral(") THEN 1 ELSE 0 END AS SRLink FROM TARVEX T (READUNCOMMITTED) WHERE T.FACICODE = :Facicode "
                          "AND (T.NAMERELEAS = 0 OR T.NAMERELEAS IS NULL) ORDER BY pod, T.LNAME, T.FNAME, T.MNAME");
}

QString specialMealsSql() {
    // One row for each active meal. There is no facility or release condition here: the link to
    // the inmate's UNIQUEKEY, set in MealService, picks the rows that print. The sort starts with
    // that linked key, so an inmate's meals lie together.
    return QStringLiteral("SELECT C.Description, C.MealService, S.FK_TvxUniqueKey, S.FK_SRUniqueKey, S.UniqueKey, "
                          "S.StartDate, S.EndDate FROM TvxSpecialRequirements S (READUNCOMMITTED) JOIN "
                          "CfgSpecialRequirements C (READUNCOMMITTED) ON C.UniqueKey = S.FK_SRUniqueKey WHERE "
                          "C.MealService = 1 AND ") +
           kActiveToday + QStringLiteral(" ORDER BY S.FK_TvxUniqueKey, S.StartDate");
}

// The three macros must be set before the query opens. DateMacro stands after complete conditions,
// so its text has to bring its own AND or be empty. The outer joins keep no inmate without a
// requirement: both forms of RequirementsMacro compare a column that is null on such a row, and
// the WHERE then drops it.
const char *const kRequirementsSql =
    "SELECT S.FK_TvxUniqueKey, S.FK_SRUniqueKey, S.StartDate, S.EndDate, C.UniqueKey AS CFG_UniqueKey, C.Description, "
    "C.MealService, TVX.UNIQUEKEY AS TVX_UniqueKey, TVX.BOOKNO, TVX.CELLNO, TVX.LNAME, TVX.FNAME, TVX.MNAME, "
    "TVX.TITLE, TVX.FACILITY, TVX.SEX, TVX.RACE, TRIM(COALESCE(TVX.LNAME, '')) || ', ' || TRIM(COALESCE(TVX.FNAME, "
    "'')) || ' ' || TRIM(COALESCE(TVX.MNAME, '')) AS FullName "
    "FROM TARVEX TVX (READUNCOMMITTED) "
    "LEFT OUTER JOIN TvxSpecialRequirements S (READUNCOMMITTED) ON S.FK_TvxUniqueKey = TVX.UNIQUEKEY "
    "LEFT OUTER JOIN CfgSpecialRequirements C (READUNCOMMITTED) ON C.UniqueKey = S.FK_SRUniqueKey "
    "WHERE &RequirementsMacro AND TVX.FACICODE = :Facicode AND (TVX.NAMERELEAS = 0 OR TVX.NAMERELEAS IS NULL) "
    "&DateMacro ORDER BY &ORDERBY";

QString shortDate(const report::Pipeline &pp, const char *field) {
    return ReportTexts::ShortDate(pp.value(QLatin1String(field)));
}

} // namespace

// The queries are created before the pipelines because each pipeline takes its query's pointer.
// Nothing is opened here; the parameters and macros are filled in by each run.
TdtmMealServiceRpt::TdtmMealServiceRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmMealServiceRpt"));
    qryTarvex = NewModuleQuery(this, "qryTarvex", dbJail, mealInmatesSql());
    qrySpecialMeals = NewModuleQuery(this, "qrySpecialMeals", dbJail, specialMealsSql());
    qrySpecialRequirements = NewModuleQuery(this, "qrySpecialRequirements", dbJail, QLatin1String(kRequirementsSql));
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), qryTarvex);
    ppSpecialMeals = std::make_unique<report::Pipeline>(QStringLiteral("ppSpecialMeals"), qrySpecialMeals);
    ppSpecialRequirements =
        std::make_unique<report::Pipeline>(QStringLiteral("ppSpecialRequirements"), qrySpecialRequirements);
}

// Defined here and not in the header, which only forward-declares Pipeline and Report: the
// unique_ptr members need the complete types to delete them.
TdtmMealServiceRpt::~TdtmMealServiceRpt() = default;

db::Connection *TdtmMealServiceRpt::GetDatabaseConnection() {
    // Opened on demand, so a caller can ask for the connection before any report has run.
    if (!dbJail->isOpen()) dbJail->open();
    return dbJail;
}

void TdtmMealServiceRpt::GetFacility(TFacilityInformation &) {
    throw std::runtime_error("Not Implemented");
}

// Opens the inmates and their meals, lays the report out in code and previews it. Errors end here:
// they are shown to the user and not passed on, and the closing lines at the end run on both
// paths.
void TdtmMealServiceRpt::MealService() {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        qryTarvex->close();
        qryTarvex->setParam(QStringLiteral("Facicode"), xsFacilityID.trimmed());
        qryTarvex->open();
        qrySpecialMeals->close();
        qrySpecialMeals->open();
        // Ties the meals to the inmate being printed, so the sub-report in the booking footer
        // lists the rows whose FK_TvxUniqueKey equals that inmate's UNIQUEKEY.
        ppSpecialMeals->setMaster(ppTarvex.get(), QStringLiteral("UNIQUEKEY"), QStringLiteral("FK_TvxUniqueKey"));
        // The message does not end the run. The report still follows, because inmates without a
        // special meal count as regular meals.
        if (qrySpecialMeals->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("There are no Special Meals today."));
        }
        report::Pipeline &pp = *ppTarvex;
        // A new report for each run; building on the former one would add its groups, bands and
        // variables a second time.
        rptMealService = std::make_unique<report::Report>();
        report::Report &rpt = *rptMealService;
        rpt.name = QStringLiteral("rptMealService");
        rpt.pipeline = &pp;
        rpt.title = QStringLiteral("Meal Service Report");
        rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pp) + 2;
        AddRepeatedTitle(rpt);
        AddStandardFooter(rpt);
        const double w = rpt.page.printableWidth();
        const QFont bold = ReportLayout::Font(true);

        // The dorm group is added before the booking group and so encloses it, in line with the
        // query's sort by pod first.
        report::Group *dorm = rpt.addGroup(QStringLiteral("pod"), &pp, QStringLiteral("pod"));
        ReportLayout::Caption(dorm->header, QStringLiteral("lblDorm"), 0, 1, 12, QStringLiteral("Dorm:  "));
        ReportLayout::Text(dorm->header, QStringLiteral("txtDorm"), 12, 1, 80, [&pp] { return pp.text(QStringLiteral("pod")); })
            ->font = bold;
        dorm->header.height = 6;
        report::Group *booking = rpt.addGroup(QStringLiteral("BOOKNO"), &pp, QStringLiteral("BOOKNO"));
        booking->keepTogether = true;
        // Reads SRLink of the current row at each call. The detail line, the booking footer and
        // the special counts share this one test, so what is printed and what is counted agree.
        // The capture refers to the pipeline owned by the module, not to a local of this method.
        const auto special = [&pp] { return pp.value(QStringLiteral("SRLink")).toInt() == 1; };

        // The booking of a special meal; the others print no line but count as regular meals.
        report::Band &d = rpt.detail;
        ReportLayout::Caption(d, QStringLiteral("lblBookNo"), 4, 0.5, 22, QStringLiteral("Booking No:  "));
        ReportLayout::Text(d, QStringLiteral("txtBookNo"), 26, 0.5, 30, [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
        ReportLayout::Caption(d, QStringLiteral("lblName"), 58, 0.5, 12, QStringLiteral("Name:  "));
        ReportLayout::ShrinkToFit(*ReportLayout::Text(d, QStringLiteral("txtName"), 70, 0.5, 65,
                                                      [&pp] { return ReportTexts::InmateName(pp); }));
        ReportLayout::Caption(d, QStringLiteral("lblCellNo"), 137, 0.5, 16, QStringLiteral("Cell No:  "));
        ReportLayout::ShrinkToFit(*ReportLayout::Text(d, QStringLiteral("txtCellNo"), 153, 0.5, w - 153,
                                                      [&pp] { return ReportTexts::Cell(pp); }));
        ReportLayout::Caption(d, QStringLiteral("lblSpecialRequirements"), 4, 5, 50, QStringLiteral("Special Requirements"));
        d.height = 9.5;
        // Set on each print and in both directions, so a line hidden for one inmate comes back for
        // the next one with a special meal.
        d.beforePrint = [special](report::Band &b) { b.visible = special(); };

        // The booking's special meals of today.
        report::Band &bf = booking->footer;
        report::Report *meals = rpt.addSubReport(bf, QStringLiteral("srSpecialMeals"), {8, 0, w - 8, 5});
        // The sub-report walks its own pipeline; the texts in its detail therefore read from mp,
        // while the bands around it read from pp.
        meals->pipeline = ppSpecialMeals.get();
        report::Pipeline &mp = *ppSpecialMeals;
        for (const auto &[name, caption, x] : {std::tuple{"lblStartDate", "Start Date", 0.0},
                                              std::tuple{"lblDescription", "Description", 30.0},
                                              std::tuple{"lblEndDate", "End Date", 110.0}})
            ReportLayout::Caption(meals->titleBand, QLatin1String(name), x, 0, 40, QLatin1String(caption));
        meals->titleBand.height = 4.5;
        ReportLayout::Text(meals->detail, QStringLiteral("txtStartDate"), 0, 0, 28, [&mp] { return shortDate(mp, "StartDate"); });
        ReportLayout::Text(meals->detail, QStringLiteral("txtDescription"), 30, 0, 78,
                           [&mp] { return mp.text(QStringLiteral("Description")); });
        ReportLayout::Text(meals->detail, QStringLiteral("txtEndDate"), 110, 0, 28, [&mp] { return shortDate(mp, "EndDate"); });
        meals->detail.height = 4.3;
        bf.height = 6;
        // Same test as the detail line, so the sub-report's column titles do not appear under an
        // inmate whose own line is hidden.
        bf.beforePrint = [special](report::Band &b) { b.visible = special(); };

        // Counts: special meals per dorm and over the report; every booking is a meal.
        const auto sum = [&](const QString &name, report::Group *g, bool specialOnly) {
            // Without a group the variable runs over the whole report; with one it starts again at
            // 0 for each dorm.
            report::Variable *v = rpt.addVariable(name, g ? report::Variable::Reset::Group : report::Variable::Reset::Report, g);
            v->initial = 0;
            // The flag is captured by value because the function runs during printing, long after
            // this helper has returned.
            v->onCalc = [special, specialOnly](report::Variable &var) {
                if (!specialOnly || special()) var.value = var.value.toInt() + 1;
            };
            return v;
        };
        // The inmate query gives one row per inmate, so each row adds one meal. A dorm of 40
        // inmates, 3 of them with a special meal, ends with 40 in dormTotal and 3 in dormSpecial,
        // and its footer shows 37 regular.
        report::Variable *dormSpecial = sum(QStringLiteral("xiSpecialCount"), dorm, true);
        report::Variable *dormTotal = sum(QStringLiteral("varDormTotal"), dorm, false);
        report::Variable *allSpecial = sum(QStringLiteral("xiGrandTotalSpecial"), nullptr, true);
        report::Variable *allTotal = sum(QStringLiteral("varTotalMeals"), nullptr, false);
        // Places a caption and its bold value at the band's present height, so the caller moves
        // the height to choose the next line. The value is fetched through a function because the
        // totals are not known until printing.
        const auto count = [&](report::Band &b, const QString &name, const QString &caption, double x, double capW,
                               std::function<int()> value) {
            ReportLayout::Caption(b, QStringLiteral("lbl") + name, x, b.height, capW, caption);
            ReportLayout::Text(b, QStringLiteral("txt") + name, x + capW, b.height, 15,
                               [value] { return QString::number(value()); })
                ->font = bold;
        };
        report::Band &df = dorm->footer;
        // A starting offset for the three counts, which share one line at y = 1; the real height
        // of the band is set after them.
        df.height = 1;
        count(df, QStringLiteral("Regular"), QStringLiteral("Regular"), 0, 16,
              [dormTotal, dormSpecial] { return dormTotal->value.toInt() - dormSpecial->value.toInt(); });
        count(df, QStringLiteral("Special"), QStringLiteral("Special"), 35, 16, [dormSpecial] { return dormSpecial->value.toInt(); });
        count(df, QStringLiteral("DormTotal"), QStringLiteral("  Total  "), 70, 16, [dormTotal] { return dormTotal->value.toInt(); });
        df.height = 6;
        report::Band &s = rpt.summary;
        ReportLayout::Caption(s, QStringLiteral("lblSummary"), 0, 1, 30, QStringLiteral("Summary:    "));
        // From here the height is the writing position: Total Meals at 5.5, Total Regular at 10,
        // Total Special at 14.5, and a final height of 19.5. A new line needs its own step before
        // the next count.
        s.height = 5.5;
        count(s, QStringLiteral("TotalMeals"), QStringLiteral("Total Meals: "), 0, 25, [allTotal] { return allTotal->value.toInt(); });
        s.height += 4.5;
        count(s, QStringLiteral("TotalRegular"), QStringLiteral("Total Regular: "), 0, 25,
              [allTotal, allSpecial] { return allTotal->value.toInt() - allSpecial->value.toInt(); });
        s.height += 4.5;
        count(s, QStringLiteral("TotalSpecial"), QStringLiteral("Total Special: "), 0, 25,
              [allSpecial] { return allSpecial->value.toInt(); });
        s.height += 5;
        Preview(rpt);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
    }
    // Closed after Preview has returned, since the bands read these queries while printing, and
    // also after an error.
    qryTarvex->close();
    qrySpecialMeals->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}

void TdtmMealServiceRpt::PrintSpecialRequirementsReport() {
    printRequirements(false);
}

void TdtmMealServiceRpt::PrintRequirementsByInmateReport() {
    printRequirements(true);
}

// Asks for the options, completes the SQL from them, gathers the head counts and lays out one of
// two forms of the same rows. Leaving the dialog without options or finding no rows ends the run
// without a report.
void TdtmMealServiceRpt::printRequirements(bool byInmate) {
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        qrySpecialRequirements->close();
        // The sort must start with what the report groups on. BOOKNO follows FullName so that two
        // inmates of the same name stay apart instead of mixing their requirements; by
        // requirement, Description comes first.
        qrySpecialRequirements->setMacro(QStringLiteral("ORDERBY"),
                                         byInmate ? QStringLiteral("FullName, TVX.BOOKNO, C.Description")
                                                  : QStringLiteral("C.Description, FullName, TVX.BOOKNO"));
        qrySpecialRequirements->setParam(QStringLiteral("Facicode"), xsFacilityID.trimmed());
        // The normal pointer returns while the dialog waits for the user; the wait cursor comes
        // back once the options are there.
        ui::setScreenCursor(Qt::ArrowCursor);
        std::unique_ptr<TSrReportParameters> options(
            SetupSpecialRequirements(this, AgencyProvider ? AgencyProvider : dtmMastCfg, QStringLiteral("Special Requirements Report")));
        if (!options) return;
        ui::setScreenCursor(Qt::WaitCursor);
        // The chosen requirements as bound values; none chosen: every non-meal requirement.
        QString requirements = QStringLiteral("C.MealService = 0");
        // Chosen keys replace the non-meal condition, so a meal requirement is listed too if it
        // was picked. Two keys give (FK_SRUniqueKey in (:x0, :x1)), with the values bound to x0
        // and x1 by the same index; the keys themselves never enter the SQL text.
        if (!options->SelectedRequirements.isEmpty()) {
            QStringList marks;
            for (int i = 0; i < options->SelectedRequirements.size(); ++i) {
                marks << QStringLiteral(":x%1").arg(i);
                qrySpecialRequirements->setParam(QStringLiteral("x%1").arg(i), options->SelectedRequirements[i]);
            }
            requirements = QStringLiteral("(FK_SRUniqueKey in (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")) ");
        }
        qrySpecialRequirements->setMacro(QStringLiteral("RequirementsMacro"), requirements);
        qrySpecialRequirements->setMacro(QStringLiteral("DateMacro"), RequirementDateCondition(options->RequirementStatus));
        qrySpecialRequirements->open();
        if (qrySpecialRequirements->isEmpty()) {
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("There are no inmates that meet the specified criteria."));
            qrySpecialRequirements->close();
            return;
        }
        // Opened just to count the inmates present in the facility. It applies the same facility
        // and release conditions as the requirements query, so the two head counts can be
        // compared.
        qryTarvex->close();
        qryTarvex->setParam(QStringLiteral("Facicode"), xsFacilityID.trimmed());
        qryTarvex->open();
        const QString inFacility = QString::number(qryTarvex->recordCount());
        qryTarvex->close();
        // A set, because an inmate has one row per requirement: three rows of one booking count as
        // one inmate in the report.
        QSet<QString> bookings;
        for (qrySpecialRequirements->first(); !qrySpecialRequirements->eof(); qrySpecialRequirements->next())
            bookings.insert(qrySpecialRequirements->value(QStringLiteral("BOOKNO")).toString());
        const QString inReport = QString::number(bookings.size());

        report::Pipeline &pp = *ppSpecialRequirements;
        rptSpecialRequirementsReport = std::make_unique<report::Report>();
        report::Report &rpt = *rptSpecialRequirementsReport;
        rpt.name = byInmate ? QStringLiteral("rptRequirementsByInmate") : QStringLiteral("rptSpecialRequirementsReport");
        rpt.pipeline = &pp;
        rpt.title = QStringLiteral("Special Requirements Report");
        report::Band &t = rpt.titleBand;
        const double h = AddHeading(rpt, t, rpt.title, &pp);
        const double w = rpt.page.printableWidth();
        auto *by = t.addLabel(QStringLiteral("lblBy"), {30, h, w - 60, 5}, byInmate ? QStringLiteral("By Inmate") : QStringLiteral("By Requirement"));
        by->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
        by->alignment = Qt::AlignCenter;
        // Used in the title and again in the summary; the suffix keeps the element names distinct.
        // The two counts are captured as copies, so the texts do not depend on this method's
        // locals.
        const auto totals = [&](report::Band &b, double y, const QString &suffix) {
            ReportLayout::Caption(b, QStringLiteral("lblInFacility") + suffix, 0, y, 32, QStringLiteral("Inmates in Facility:"));
            ReportLayout::Text(b, QStringLiteral("txtInFacility") + suffix, 32, y, 20, [inFacility] { return inFacility; });
            ReportLayout::Caption(b, QStringLiteral("lblInReport") + suffix, 60, y, 32, QStringLiteral("Inmates in Report:   "));
            ReportLayout::Text(b, QStringLiteral("txtInReport") + suffix, 92, y, 20, [inReport] { return inReport; });
        };
        totals(t, h + 6, QString());
        // Room for the stacked lines: with a heading of 20 the By line starts at 20, the totals at
        // 26 and the band ends at 31.
        t.height = h + 11;
        AddRepeatedTitle(rpt);
        AddStandardFooter(rpt);

        // By requirement the group breaks on the description text, not on the key, so two
        // requirements with the same description fall into one group.
        report::Group *g = rpt.addGroup(QStringLiteral("Group"), &pp, byInmate ? QStringLiteral("BOOKNO") : QStringLiteral("Description"));
        report::Band &gh = g->header;
        // The value starts where the caption's width ends: Booking No at 0 with a caption of 20
        // and a value of 26 fills 0 to 46, and the next pair starts at 48.
        const auto pair = [](report::Band &b, const QString &name, double x, double y, double capW, double valW,
                             const QString &caption, std::function<QString()> text) {
            ReportLayout::Caption(b, QStringLiteral("lbl") + name, x, y, capW, caption);
            ReportLayout::ShrinkToFit(*ReportLayout::Text(b, QStringLiteral("txt") + name, x + capW, y, valW, std::move(text)));
        };
        // These readers serve both forms; only the band and the position they are given differ.
        const auto bookNo = [&pp] { return pp.text(QStringLiteral("BOOKNO")); };
        const auto cell = [&pp] { return ReportTexts::Cell(pp); };
        // FullName ends in a blank when there is no middle name, as the SQL puts one before it
        // regardless.
        const auto name = [&pp] { return pp.text(QStringLiteral("FullName")).trimmed(); };
        const auto race = [&pp] { return pp.text(QStringLiteral("RACE")); };
        const auto sex = [&pp] { return pp.text(QStringLiteral("SEX")); };
        const auto start = [&pp] { return shortDate(pp, "StartDate"); };
        const auto end = [&pp] { return shortDate(pp, "EndDate"); };
        const auto desc = [&pp] { return pp.text(QStringLiteral("Description")); };
        report::Band &d = rpt.detail;
        // The inmate stands in the group header and each requirement takes one detail line.
        if (byInmate) {
            pair(gh, QStringLiteral("BookNo"), 0, 1, 20, 26, QStringLiteral("Booking No:  "), bookNo);
            pair(gh, QStringLiteral("FullName"), 48, 1, 12, 60, QStringLiteral("Name:  "), name);
            pair(gh, QStringLiteral("CellNo"), 122, 1, 15, 30, QStringLiteral("Cell No:  "), cell);
            pair(gh, QStringLiteral("Sex"), 170, 1, 10, 8, QStringLiteral("Sex: "), sex);
            pair(gh, QStringLiteral("Race"), 190, 1, 10, 8, QStringLiteral("Race: "), race);
            gh.height = 6;
            pair(d, QStringLiteral("Description"), 6, 0.3, 24, 60, QStringLiteral("Requirement: "), desc);
            pair(d, QStringLiteral("StartDate"), 95, 0.3, 20, 25, QStringLiteral("Start Date: "), start);
            pair(d, QStringLiteral("EndDate"), 145, 0.3, 18, 25, QStringLiteral("End Date: "), end);
        } else {
            // The other way round: the requirement heads the group and each inmate takes two
            // detail lines, the second at 4.6.
            pair(gh, QStringLiteral("Requirement"), 0, 1, 24, 100, QStringLiteral("Requirement: "), desc);
            gh.height = 6;
            pair(d, QStringLiteral("BookNo"), 4, 0.3, 20, 24, QStringLiteral("Booking No:  "), bookNo);
            pair(d, QStringLiteral("CellNo"), 50, 0.3, 15, 28, QStringLiteral("Cell No:  "), cell);
            pair(d, QStringLiteral("FullName"), 95, 0.3, 11, 50, QStringLiteral("Name:  "), name);
            pair(d, QStringLiteral("Race"), 4, 4.6, 10, 8, QStringLiteral("Race: "), race);
            pair(d, QStringLiteral("Sex"), 25, 4.6, 9, 8, QStringLiteral("Sex: "), sex);
            pair(d, QStringLiteral("StartDate"), 50, 4.6, 20, 25, QStringLiteral("Start Date: "), start);
            pair(d, QStringLiteral("EndDate"), 100, 4.6, 18, 25, QStringLiteral("End Date: "), end);
        }
        // One line of 4.6 or two of them; it has to follow the positions used above.
        d.height = byInmate ? 4.6 : 9.2;
        // Counts rows in the group: requirements of one inmate, or entries under one requirement,
        // where an inmate with two entries counts twice.
        report::Variable *rows = rpt.addVariable(QStringLiteral("varGroupRows"), report::Variable::Reset::Group, g);
        rows->initial = 0;
        rows->onCalc = [](report::Variable &v) { v.value = v.value.toInt() + 1; };
        ReportLayout::Caption(g->footer, QStringLiteral("lblGroupTotal"), 0, 0.5, 16, QStringLiteral("  Total  "));
        auto *gt = g->footer.add(report::ElementKind::Variable, QStringLiteral("varGroupTotal"), {16, 0.5, 15, 4});
        gt->variable = rows;
        gt->font = ReportLayout::Font(true);
        g->footer.height = 6;
        report::Band &s = rpt.summary;
        ReportLayout::Caption(s, QStringLiteral("lblSummary"), 0, 1, 30, QStringLiteral("Summary:    "));
        ReportLayout::Caption(s, QStringLiteral("lblTotalRequirements"), 0, 5.5, 34, QStringLiteral("Total Requirements:"));
        // The number of listed entries, not of different requirements: an inmate with three adds 3
        // here but 1 to Inmates in Report. Taken now, while the query is open.
        const QString all = QString::number(qrySpecialRequirements->recordCount());
        ReportLayout::Text(s, QStringLiteral("txtTotalRequirements"), 34, 5.5, 20, [all] { return all; });
        totals(s, 10, QStringLiteral("Summary"));
        s.height = 15;
        Preview(rpt);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()));
        // Closed here because both the rethrow and the return skip the closing lines below.
        qrySpecialRequirements->close();
        if (!byInmate) throw; // the by-requirement list passes it on to its caller as well
        return;
    }
    qrySpecialRequirements->close();
    ui::setScreenCursor(Qt::ArrowCursor);
}
