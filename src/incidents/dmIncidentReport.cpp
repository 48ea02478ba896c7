/*
 * Prints chosen incidents, each on its own pages with narratives, persons, charges and a signature
 * block. PrintSelectedIncidents drives it: the incident numbers are collected, four queries are
 * opened for them, and the layout is then built over the loaded data and previewed. The incident
 * query is the master; the other three follow it by INCIDENTNO. Labels and data must be in place
 * before the layout is first asked for, because it is built once and copies the title and the
 * labels while keeping pointers to the pipelines.
 */
#include "dmIncidentReport.h"
#include "IncidentRules.h"
#include "booking/MaskedPersonLists.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/FieldText.h"
#include "foundation/data/JailLib.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/JuvenilePersons.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

// Points to the module while PrintSelectedIncidents runs and is null again afterwards. The module
// lives on that function's stack, so the pointer must not be kept beyond the call.
TdtmIncidentReport *dtmIncidentReport = nullptr;

namespace {

// %1 stands for the incident numbers, %2 to %4 for the primary person's names and %5 for the join
// those names need. The location is the text typed on the incident unless FK_CFGMOVE is set; then
// it is the description of the CFGMOVE entry, which is NULL if that entry no longer exists.
const char *const kIncidentSelect =
    "SELECT I.INCDATE,I.INCTIME,I.INCIDENTNO,I.SUPAPPROVE,I.COMPLETED, %2 AS INMATELNAME, %3 AS INMATEFNAME,"
    "%4 AS INMATEMNAME,I.PRIMARYTYPE,I.REPTONDATE,I.REPORTONTIME, I.SHORTDESC,I.INCDATE2,I.INCTIMETO,"
    "I.REPOFFICERALLNAME, CASE WHEN I.FK_CFGMOVE IS NULL OR I.FK_CFGMOVE = '' THEN I.INCLOCATION ELSE "
    "CM.DESCRIPT END AS INCLOCATION, I.OFFPERNO, I.REPTSUPALLNAME,I.SUPPERNO,I.CONTRABAND,I.ATTACHED,"
    "I.SO_CONTACTED, I.VICTIMWILLCHARGE,I.WITNESS1,I.WITNESS2, I.SECURITYSGTALLNAME, "
    "I.SHIFTCOMMANDERALLNAME,I.SHIFTCOMMANDERPERNO,I.SECURITYSGTPERNO, I.DISCIPLINARYHEARING, "
    "I.APPROVEDBYALLNAME,I.CASENO,I.FACILITY, I.LIEUTENANTPERNO,I.LIEUTENANTLNAME, I.LIEUTENANTFNAME,"
    "I.LIEUTENANTMNAME, I.LIEUTENANTALLNAME,I.DIVISIONCOMMANDERPERNO, I.DIVISIONCOMMANDERLNAME, "
    "I.DIVISIONCOMMANDERFNAME,I.DIVISIONCOMMANDERMNAME, I.DIVISIONCOMMANDERALLNAME, "
    "I.DEPARTMENTDIRECTORPERNO,I.DEPARTMENTDIRECTORLNAME, I.DEPARTMENTDIRECTORFNAME, "
    "I.DEPARTMENTDIRECTORMNAME,I.DEPARTMENTDIRECTORALLNAME, IT.DESCRIPTION FROM TVXINCIDE I "
    "(READUNCOMMITTED) "
    "LEFT OUTER JOIN CFGINCIDENTTYPES IT ON I.FK_INCIDENTTYPE = IT.UNIQUEKEY LEFT OUTER JOIN CFGMOVE CM ON "
    "I.FK_CFGMOVE = CM.UNIQUEKEY %5 WHERE I.INCIDENTNO IN (%1) ORDER BY I.INCIDENTNO,I.INMATELNAME,"
    "I.INMATEFNAME,I.INMATEMNAME";
// A juvenile primary person prints masked for a user without the juvenile right.
QString incidentSelect() {
    // The same two aliases go to the name expressions and to the join, since the expressions can
    // only refer to what the join brings in.
    const QString i = QStringLiteral("I"), shown = QStringLiteral("IV");
    // Replaces %1 by itself, so that the mark survives this step and LoadReportData can put the
    // incident numbers there. This relies on the form of arg() that takes all the texts at once;
    // chained calls would put the next text into the restored %1.
    return QString::fromLatin1(kIncidentSelect)
        .arg(QStringLiteral("%1"), IncidentPrimaryText(QStringLiteral("INMATELNAME"), i, shown),
             IncidentPrimaryText(QStringLiteral("INMATEFNAME"), i, shown),
             IncidentPrimaryText(QStringLiteral("INMATEMNAME"), i, shown), IncidentPrimaryJoin(i, shown));
}
// A juvenile person (an inmate by his own booking, a visitor by the name index, an officer never)
// is left out for a user without the juvenile right, with his statement.
QString personSelect() {
    // %1 is kept for LoadReportData in the same way as in incidentSelect. The CASE hands over NULL
    // for an officer, because his PERKORVID is a personnel number that might equal some inmate's
    // number and hide him by mistake.
    return QStringLiteral(
               "SELECT P.INCIDENTNO,P.LNAME,P.FNAME,P.MNAME,P.PERKORVID, P.PERSONTYPE, P.ST_DATE,P.ST_TIME,"
               "P.STATEMENT,P.HAIR,P.EYES, P.SEX,P.RACE,P.HEIGHT,P.WEIGHT FROM TVXINCPER P (READUNCOMMITTED) "
               "WHERE P.INCIDENTNO IN (%1) AND %2 ORDER BY P.INCIDENTNO,P.LNAME,P.FNAME,P.MNAME")
        .arg(QStringLiteral("%1"),
             juvenilepersons::Visible(
                 QStringLiteral("P.INVOLVED_BOOKNO"),
                 QStringLiteral("CASE WHEN P.PERSONTYPE = 'O' THEN NULL ELSE P.PERKORVID END")));
}
// Sorted by incident first, like the other three selects, so that the rows belonging to one
// incident stand together.
const char *const kChargeSelect =
    "SELECT C.INCIDENTNO,C.TYPEOFCHARGE,C.SHORTDESCRIPTION, C.COMMENTS,C.PENALTY FROM TVXINCCHG C "
    "(READUNCOMMITTED) WHERE C.INCIDENTNO IN (%1) ORDER BY C.INCIDENTNO,C.TYPEOFCHARGE";
const char *const kNarrativeSelect =
    "SELECT N.INCIDENTNO, N.ADDDATE, N.ADDTIME, N.EDITDATE, N.EDITTIME, N.OFFICERNAME, N.REPTAKER, N.TYPE, "
    "N.NARRATIVE FROM TVXINC_NAR N (READUNCOMMITTED) WHERE N.INCIDENTNO IN (%1) ORDER BY N.INCIDENTNO,"
    "N.ADDDATE, N.ADDTIME, N.TYPE";

// Text of a column on the pipeline's current row, with NULL given as empty, so that the callers
// need just one test for a missing value.
QString printedField(const report::Pipeline &p, const char *name) {
    return p.isNull(QLatin1String(name)) ? QString() : p.text(QLatin1String(name)).trimmed();
}

// "Last, First Middle" of the row's names; empty unless last and first name are both there.
QString printedPersonName(const report::Pipeline &p, const char *first, const char *middle,
                          const char *last) {
    if (printedField(p, last).isEmpty() || printedField(p, first).isEmpty()) return QString();
    return FormatPersonName(printedField(p, first), printedField(p, middle), printedField(p, last), QString())
        .trimmed();
}

// Puts a fixed sentence where the column is NULL or blank, so that the reader sees that nothing
// was recorded and does not take the gap for a printing fault.
QString printedOrEmpty(const report::Pipeline &p, const char *name, const char *empty) {
    const QString t = printedField(p, name);
    return t.isEmpty() ? QLatin1String(empty) : t;
}

report::Element *printedCheckBox(report::Band &band, const QString &name, double x, double y,
                                 const char *column, report::Pipeline *pipeline) {
    // The box gets a column name instead of a text, so its state is read from the pipeline's
    // current row when it is printed. It sits slightly lower than the caption beside it.
    report::Element *e = band.add(report::ElementKind::CheckBox, name, {x, y + 0.2, 3.6, 3.6});
    e->field = QLatin1String(column);
    e->pipeline = pipeline;
    return e;
}

} // namespace

// Creates the four queries under this module as owner. They are opened later by LoadReportData,
// and they are read-only because the report changes nothing.
TdtmIncidentReport::TdtmIncidentReport(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmIncidentReport"));
    QryGeneric = NewModuleQuery(this, "QryGeneric", dbJail);
    qryGeneric2 = NewModuleQuery(this, "qryGeneric2", dbJail);
    qryGeneric3 = NewModuleQuery(this, "qryGeneric3", dbJail);
    qryGeneric4 = NewModuleQuery(this, "qryGeneric4", dbJail);
    for (TKvxMSQuery *q : {QryGeneric, qryGeneric2, qryGeneric3, qryGeneric4})
        q->readOnly = true;
}

// Clears the global pointer only if it names this module, so that destroying one module does not
// cut off another that has taken its place.
TdtmIncidentReport::~TdtmIncidentReport() {
    if (dtmIncidentReport == this) dtmIncidentReport = nullptr;
}

// Empties the list alone; queries, pipelines and a layout already built stay as they are.
void TdtmIncidentReport::ResetIncidentNumbers() {
    FIncidentNos.clear();
}

// Numbers are trimmed but not checked for repeats. A number given twice adds a second mark to the
// IN list and still prints once, since IN tests membership only.
void TdtmIncidentReport::AddIncidentNumber(const QString &AIncidentNo) {
    FIncidentNos << AIncidentNo.trimmed();
}

// Has to come before the first Layout(), which writes the labels into the signature block. Labels
// set later do not reach a report already built.
void TdtmIncidentReport::SetLabels(const TIncidentSignatureLabels &labels) {
    FLabels = labels;
}

// Kept in two places, both of which have to change together.
void TdtmIncidentReport::SetUserName(const QString &AUserName) {
    FUserName = AUserName;
    xsTvxUserName = AUserName;
}

// Opens the queries for the collected numbers, ties the detail data to the incidents and prepares
// the heading. It returns false when there is nothing to print. It must run before Layout(), and
// not again after it, because the built report holds plain pointers to the pipelines replaced
// here.
bool TdtmIncidentReport::LoadReportData() {
    // Without numbers the condition would read IN (), which is not valid SQL.
    if (FIncidentNos.isEmpty()) return false;
    // The numbers travel as parameters: one mark per number.
    QStringList marks;
    // Three numbers give ":N0, :N1, :N2". The values are bound further down under the same names,
    // so quotes in a number cannot alter the statement.
    for (int i = 0; i < FIncidentNos.size(); ++i)
        marks << QStringLiteral(":N%1").arg(i);
    const QString in = marks.join(QStringLiteral(", "));
    // Each query is paired with its statement, so that one loop can treat all four alike. Each
    // statement still has its %1 open at this point.
    const struct {
        TKvxMSQuery *q;
        QString sql;
    } sets[] = {{QryGeneric, incidentSelect()},
                {qryGeneric2, personSelect()},
                {qryGeneric3, QLatin1String(kChargeSelect)},
                {qryGeneric4, QLatin1String(kNarrativeSelect)}};
    for (const auto &s : sets) {
        s.q->close();
        // Fills in the marks first, because the parameters set next have to find their names in
        // the text.
        s.q->setSql(s.sql.arg(in));
        for (int i = 0; i < FIncidentNos.size(); ++i)
            s.q->setParam(QStringLiteral("N%1").arg(i), FIncidentNos.at(i));
        // The user's juvenile right is bound only to a statement that asks for it, and before
        // opening, since it decides which names and persons the query returns.
        if (juvenilepersons::Reads(s.sql)) juvenilepersons::Bind(*s.q, juvenilepersons::UserSees());
        s.q->open();
    }
    // A pipeline reads through its query, so these are made anew for each load. The fourth holds
    // the narratives, although it is named "IncPer1".
    ppIncident = std::make_unique<report::Pipeline>(QStringLiteral("Incident"), QryGeneric);
    ppIncPer = std::make_unique<report::Pipeline>(QStringLiteral("IncPer"), qryGeneric2);
    ppIncChrg = std::make_unique<report::Pipeline>(QStringLiteral("IncChrg"), qryGeneric3);
    ppIncNar = std::make_unique<report::Pipeline>(QStringLiteral("IncPer1"), qryGeneric4);
    // Makes persons, charges and narratives follow the incident: while one incident prints, only
    // the rows with its INCIDENTNO belong to it.
    for (report::Pipeline *d : {ppIncPer.get(), ppIncChrg.get(), ppIncNar.get()})
        d->setMaster(ppIncident.get(), QStringLiteral("INCIDENTNO"), QStringLiteral("INCIDENTNO"));
    // Tested on the incidents alone. An incident without persons, charges or narratives still
    // prints, with those parts empty.
    if (QryGeneric->isEmpty()) {
        ui::MessageBox::warning(
            QStringLiteral("The selected inmates did not return any information to print!"));
        return false;
    }
    FTitle = QStringLiteral("Jail Incident Reports");
    FSecondLine = QStringLiteral("Selected");
    // A single incident is headed by its primary person's name, several by "Selected". The query
    // stands on its first row after opening, which here is the only incident asked for.
    if (FIncidentNos.size() == 1) {
        const QString name = (CurrentRowText(QryGeneric, "INMATELNAME") + QStringLiteral(", ") +
                              CurrentRowText(QryGeneric, "INMATEFNAME") + QStringLiteral(" ") +
                              CurrentRowText(QryGeneric, "INMATEMNAME"))
                                 .trimmed();
        // With all three names empty, the joined text shrinks to a lone comma, and the line is
        // then left blank.
        FSecondLine = name == QLatin1String(",") ? QString() : name;
        FTitle = QStringLiteral("Jail Incident Report ");
    }
    return true;
}

// Builds the report on the first call and hands out the same one afterwards. LoadReportData must
// have succeeded before, since the layout starts from its pipelines and title.
report::Report &TdtmIncidentReport::Layout() {
    if (!rptSelectedIncidents) buildLayout();
    return *rptSelectedIncidents;
}

// Lays out the report from top to bottom: title, page header, one group per incident, the three
// sub-reports of the detail and the signature block. Values are passed as functions that are run
// while printing; captions, labels and positions are fixed here.
void TdtmIncidentReport::buildLayout() {
    using report::ElementKind;
    using ReportLayout::Caption;
    using ReportLayout::Text;
    rptSelectedIncidents = std::make_unique<report::Report>();
    report::Report &rpt = *rptSelectedIncidents;
    rpt.name = QStringLiteral("rptSelectedIncidents");
    rpt.title = FTitle;
    rpt.pipeline = ppIncident.get();
    rpt.page = report::PageSetup();
    rpt.page.marginBottom = 19.05;
    // Widths given as w minus something run to the right edge, so these elements adapt to the page
    // while the fixed columns left of them do not.
    const double w = rpt.page.printableWidth();
    report::Pipeline *inc = ppIncident.get();
    // Returns a function that reads the column when the element prints, so each incident shows its
    // own value. Pipeline and column name are captured by value because the function outlives this
    // method; the name is kept as a plain pointer and has to be a string literal or otherwise last
    // as long as the report.
    auto incText = [inc](const char *f) { return [inc, f] { return printedField(*inc, f); }; };
    auto incDate = [inc](const char *f) {
        return [inc, f] { return ReportTexts::ShortDate(inc->value(QLatin1String(f))); };
    };
    auto incTime = [inc](const char *f) {
        return [inc, f] { return ReportTexts::ShortTime(inc->value(QLatin1String(f))); };
    };

    // Title: agency, title, the person (one incident) or "Selected", logos.
    report::Band &t = rpt.titleBand;
    // AddHeading returns the height the heading takes up, from which the second line and the
    // height of the band are worked out.
    const double y = AddHeading(rpt, t, rpt.title, nullptr);
    // Sits directly above y and leaves 30 free on either side: it starts at y - 5.5, is 5.5 high
    // and so ends at y.
    report::Element *second =
        t.addLabel(QStringLiteral("lblSelected"), {30, y - 5.5, w - 60, 5.5}, FSecondLine);
    second->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    second->alignment = Qt::AlignCenter;
    t.height = y + 2;

    // Every page: the incident it belongs to.
    report::Band &h = rpt.pageHeader;
    h.height = 7;
    Caption(h, QStringLiteral("lblPrimaryName"), 0, 1, 38, QStringLiteral("Primary Person Name:"));
    Text(h, QStringLiteral("txtPrimaryName"), 38, 1, 74,
         [inc] { return printedPersonName(*inc, "INMATEFNAME", "INMATEMNAME", "INMATELNAME"); });
    Caption(h, QStringLiteral("lblHeaderIncidentNo"), 114, 1, 22, QStringLiteral("Incident No:"));
    Text(h, QStringLiteral("txtHeaderIncidentNo"), 136, 1, 26, incText("INCIDENTNO"));
    Caption(h, QStringLiteral("lblPrimaryType"), 162, 1, 36, QStringLiteral("Primary Person Type:"));
    Text(h, QStringLiteral("txtPrimaryType"), 198, 1, w - 198, incText("PRIMARYTYPE"));
    h.add(ElementKind::Line, QStringLiteral("linHeader"), {0, 6, w, 0.3})->penWidth = 0.3;
    // Ties all elements of the page header to the incident data, captions and line included. An
    // element added to the header has to come before this loop to be covered.
    for (const auto &e : h.elements)
        e->pipeline = inc;

    // One page group per incident.
    report::Group *g = rpt.addGroup(QStringLiteral("Incident"), inc, QStringLiteral("INCIDENTNO"));
    // Each change of INCIDENTNO starts a new page and begins the page count again, so that one
    // incident's pages can be handed out by themselves.
    g->newPage = true;
    g->resetPageNumber = true;
    report::Band &gh = g->header;
    // Places a caption and its value side by side, the value starting where the caption ends: with
    // x 28 and a caption width of 10 it begins at 38. The name given serves both elements, with
    // "lbl" and "txt" before it, and so has to be unique in the report. Values are shrunk to fit,
    // since the rows have fixed places and cannot grow.
    auto pair = [&](const char *name, double x, double yy, double capW, double valW, const QString &caption,
                    std::function<QString()> text) {
        Caption(gh, QStringLiteral("lbl") + QLatin1String(name), x, yy, capW, caption);
        report::Element *e =
            Text(gh, QStringLiteral("txt") + QLatin1String(name), x + capW, yy, valW, std::move(text));
        ReportLayout::ShrinkToFit(*e);
        return e;
    };
    pair("IncidentNo", 0, 1, 22, 40, QStringLiteral("Incident No:"), incText("INCIDENTNO"));
    Caption(gh, QStringLiteral("lblIncidentDate"), 0, 6, 28, QStringLiteral("Incident Date"));
    pair("IncDate", 28, 6, 10, 26, QStringLiteral("From:"), incDate("INCDATE"));
    pair("IncDate2", 66, 6, 7, 26, QStringLiteral("To:"), incDate("INCDATE2"));
    Caption(gh, QStringLiteral("lblIncidentTime"), 0, 11, 28, QStringLiteral("Incident Time"));
    pair("IncTime", 28, 11, 10, 26, QStringLiteral("From:"), incTime("INCTIME"));
    pair("IncTimeTo", 66, 11, 7, 26, QStringLiteral("To:"), incTime("INCTIMETO"));
    Caption(gh, QStringLiteral("lblReportedOn"), 104, 6, 24, QStringLiteral("Reported On"));
    pair("ReptOnDate", 128, 6, 10, 26, QStringLiteral("Date:"), incDate("REPTONDATE"));
    pair("ReportOnTime", 128, 11, 10, 26, QStringLiteral("Time:"), incTime("REPORTONTIME"));
    pair("Location", 0, 16, 18, w - 18, QStringLiteral("Location:"), incText("INCLOCATION"));
    pair("ShortDesc", 0, 21, 22, w - 22, QStringLiteral("Description:"), incText("SHORTDESC"));
    pair("IncidentType", 0, 26, 26, w - 26, QStringLiteral("Incident Type:  "), incText("DESCRIPTION"));
    pair("RepOfficer", 0, 31, 34, 90, QStringLiteral("Reporting Officer:"), incText("REPOFFICERALLNAME"));
    pair("OffPerNo", 130, 31, 22, w - 152, QStringLiteral("Officer No:"), incText("OFFPERNO"));
    pair("Supervisor", 0, 36, 34, 90, QStringLiteral("Supervisor:"), incText("REPTSUPALLNAME"));
    pair("SupPerNo", 130, 36, 26, w - 156, QStringLiteral("Supervisor No:"), incText("SUPPERNO"));
    // One row per check box: name, caption, column, position and width of the caption. The first
    // four share a line; the fifth starts the next one, where the case number follows at 60.
    const struct {
        const char *name, *caption, *column;
        double x, y, width;
    } boxes[] = {{"Completed", "Supervisor Approved", "COMPLETED", 0, 41, 40},
                 {"Contraband", "Contraband involved", "CONTRABAND", 46, 41, 40},
                 {"Attached", "Attached", "ATTACHED", 92, 41, 22},
                 {"SoContacted", "S/O contacted for action", "SO_CONTACTED", 120, 41, 45},
                 {"VictimWillCharge", "Will victim prefer charges", "VICTIMWILLCHARGE", 0, 46, 50}};
    for (const auto &b : boxes) {
        printedCheckBox(gh, QStringLiteral("chk") + QLatin1String(b.name), b.x, b.y, b.column, inc);
        // The caption starts 5 to the right of its box, which is 3.6 wide, so the two do not
        // touch.
        Caption(gh, QStringLiteral("lbl") + QLatin1String(b.name), b.x + 5, b.y, b.width,
                QLatin1String(b.caption));
    }
    pair("CaseNo", 60, 46, 16, 50, QStringLiteral("Case No:"), incText("CASENO"));
    pair("Witness1", 0, 51, 22, 76, QStringLiteral("Witness #1:"), incText("WITNESS1"));
    pair("Witness2", 104, 51, 22, w - 126, QStringLiteral("Witness #2:"), incText("WITNESS2"));
    gh.add(ElementKind::Line, QStringLiteral("linGroupHeader"), {0, 56.5, w, 0.3})->penWidth = 0.3;
    // Reaches just below the closing line at 56.5. A row added to this header has to move both the
    // line and this height.
    gh.height = 58;

    // Detail: narratives, persons and charges, each below the one before.
    report::Band &d = rpt.detail;
    // Starts without height of its own, since the detail consists of sub-reports whose length
    // depends on the data.
    d.height = 0;
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    // The heading goes into the sub-report's title band, so it is printed once above the rows and
    // not with each of them.
    auto subTitle = [&](report::Report &sub, const char *name, const char *caption) {
        report::Element *e = Caption(sub.titleBand, QStringLiteral("lbl") + QLatin1String(name), 0, 2, w,
                                     QLatin1String(caption));
        e->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    };
    // Text of unknown length: it wraps within its width and the element grows downwards, where the
    // paired fields shrink their print instead. It is aligned to the top, so that neighbours of
    // different length start on the same line.
    auto memo = [&](report::Band &band, const char *name, double x, double yy, double width,
                    std::function<QString()> text) {
        report::Element *e =
            Text(band, QStringLiteral("txt") + QLatin1String(name), x, yy, width, std::move(text), top);
        e->wordWrap = true;
        e->stretch = true;
        return e;
    };

    report::Pipeline *nar = ppIncNar.get();
    report::Report *narratives = rpt.addSubReport(d, QStringLiteral("srNarratives"), {0, 0, w, 0});
    narratives->pipeline = nar;
    subTitle(*narratives, "Narratives", "Narratives");
    // Each column begins where the one before ends, for example 0 + 22 = 22 and 22 + 20 = 42, and
    // the last takes what is left of the page. Captions and values both use this table, so
    // changing a width means moving the columns after it.
    const struct {
        const char *name, *caption;
        double x, width;
    } narCols[] = {{"AddDate", "Added Date", 0, 22},
                   {"AddTime", "Added Time", 22, 20},
                   {"Type", "Type", 42, 30},
                   {"OfficerName", "Officer Reporting", 72, 50},
                   {"RepTaker", "Report Taker", 122, 30},
                   {"EditDate", "Edited Date", 152, 24},
                   {"EditTime", "Edited Time", 176, w - 176}};
    for (const auto &c : narCols)
        Caption(narratives->titleBand, QStringLiteral("lblNar") + QLatin1String(c.name), c.x, 8, c.width,
                QLatin1String(c.caption));
    narratives->titleBand.height = 13;
    report::Band &nd = narratives->detail;
    auto narText = [nar](const char *f) { return [nar, f] { return printedField(*nar, f); }; };
    // The values are placed by index into narCols, so the order of that table has to match the
    // order of these calls.
    Text(nd, QStringLiteral("txtNarAddDate"), narCols[0].x, 0.5, narCols[0].width,
         [nar] { return ReportTexts::ShortDate(nar->value(QStringLiteral("ADDDATE"))); });
    Text(nd, QStringLiteral("txtNarAddTime"), narCols[1].x, 0.5, narCols[1].width,
         [nar] { return ReportTexts::ShortTime(nar->value(QStringLiteral("ADDTIME"))); });
    Text(nd, QStringLiteral("txtNarType"), narCols[2].x, 0.5, narCols[2].width, [nar] {
        // A code other than I, S, N or P comes back empty from NarrativeTypeName and is printed as
        // UNKNOWN, which keeps the entry from looking as if its type had been lost in print.
        const QString name = NarrativeTypeName(printedField(*nar, "TYPE"));
        return name.isEmpty() ? QStringLiteral("UNKNOWN") : name;
    });
    Text(nd, QStringLiteral("txtNarOfficer"), narCols[3].x, 0.5, narCols[3].width, narText("OFFICERNAME"));
    Text(nd, QStringLiteral("txtNarRepTaker"), narCols[4].x, 0.5, narCols[4].width, narText("REPTAKER"));
    Text(nd, QStringLiteral("txtNarEditDate"), narCols[5].x, 0.5, narCols[5].width,
         [nar] { return ReportTexts::ShortDate(nar->value(QStringLiteral("EDITDATE"))); });
    Text(nd, QStringLiteral("txtNarEditTime"), narCols[6].x, 0.5, narCols[6].width,
         [nar] { return ReportTexts::ShortTime(nar->value(QStringLiteral("EDITTIME"))); });
    memo(nd, "Narrative", 4, 5.5, w - 4, [nar] {
        const QString t = printedField(*nar, "NARRATIVE");
        // The two line ends add space below a narrative, so that the next entry's dates stand
        // clear of it. The substitute sentence goes without them.
        return t.isEmpty() ? QStringLiteral("No narrative available.") : t + QStringLiteral("\r\n\r\n");
    });
    // The height before stretching: the memo starts at 5.5, below the row of dates, and a longer
    // text carries the band further down.
    nd.height = 10;

    report::Pipeline *per = ppIncPer.get();
    report::Report *persons = rpt.addSubReport(d, QStringLiteral("srPersons"), {0, 0, w, 0});
    persons->pipeline = per;
    subTitle(*persons, "Persons", "Persons Involved In Incident");
    persons->titleBand.height = 8;
    report::Band &pd = persons->detail;
    auto perText = [per](const char *f) { return [per, f] { return printedField(*per, f); }; };
    // Does for a person what pair does for the incident, but on the person band and with "Per" in
    // the names, which keeps them apart from the incident's elements.
    auto perPair = [&](const char *name, double x, double yy, double capW, double valW, const char *caption,
                       std::function<QString()> text) {
        Caption(pd, QStringLiteral("lblPer") + QLatin1String(name), x, yy, capW, QLatin1String(caption));
        report::Element *e =
            Text(pd, QStringLiteral("txtPer") + QLatin1String(name), x + capW, yy, valW, std::move(text));
        ReportLayout::ShrinkToFit(*e);
    };
    // Prints blank when the last or the first name is missing; the number beside it still tells
    // who is meant.
    perPair("Name", 0, 0.5, 12, 78,
            "Name:", [per] { return printedPersonName(*per, "FNAME", "MNAME", "LNAME"); });
    perPair("Korvid", 92, 0.5, 15, 35, "MNI No:", perText("PERKORVID"));
    perPair("PersonType", 144, 0.5, 24, w - 168, "Person Type:", perText("PERSONTYPE"));
    perPair("Hair", 0, 5, 10, 14, "Hair", perText("HAIR"));
    perPair("Eyes", 26, 5, 10, 14, "Eyes", perText("EYES"));
    perPair("Sex", 52, 5, 14, 12, "Gender", perText("SEX"));
    perPair("Race", 80, 5, 10, 12, "Race", perText("RACE"));
    perPair("Height", 104, 5, 13, 14, "Height", perText("HEIGHT"));
    perPair("Weight", 133, 5, 14, 14, "Weight", perText("WEIGHT"));
    // Date and time are stored in two columns and joined here. The trim removes the joining blank
    // when either text is empty. AddIncidentPerson fills both with the moment the person was
    // listed.
    perPair("StDate", 0, 10, 38, 50, "Statement Date/Time:", [per] {
        return (ReportTexts::ShortDate(per->value(QStringLiteral("ST_DATE"))) + QLatin1Char(' ') +
                ReportTexts::ShortTime(per->value(QStringLiteral("ST_TIME"))))
            .trimmed();
    });
    // Aligned to the top, so that the caption stays beside the first line of a statement that runs
    // over several.
    Caption(pd, QStringLiteral("lblPerStatement"), 0, 15, 20, QStringLiteral("Statement:"))->alignment =
        Qt::AlignLeft | Qt::AlignTop;
    memo(pd, "PerStatement", 20, 15, w - 20,
         [per] { return printedOrEmpty(*per, "STATEMENT", "No statement available."); });
    // Separates one person from the next. It is placed right below a statement of one line, at
    // 20.5 of a band 21.5 high.
    pd.add(ElementKind::Line, QStringLiteral("linPerson"), {0, 20.5, w, 0.2})->penWidth = 0.15;
    pd.height = 21.5;

    report::Pipeline *chg = ppIncChrg.get();
    report::Report *charges = rpt.addSubReport(d, QStringLiteral("srCharges"), {0, 0, w, 0});
    charges->pipeline = chg;
    subTitle(*charges, "Charges", "Charges");
    // Set out like narCols: the columns join without gaps (30 + 60 = 90, 90 + 80 = 170) and
    // Penalty takes the rest of the width.
    const struct {
        const char *name, *caption;
        double x, width;
    } chgCols[] = {{"Type", "Type", 0, 30},
                   {"Description", "Description", 30, 60},
                   {"Comments", "Comments", 90, 80},
                   {"Penalty", "Penalty", 170, w - 170}};
    for (const auto &c : chgCols)
        Caption(charges->titleBand, QStringLiteral("lblChg") + QLatin1String(c.name), c.x, 8, c.width,
                QLatin1String(c.caption));
    charges->titleBand.height = 13;
    report::Band &cd = charges->detail;
    // All four columns wrap and grow, because any of them may be too long for its width.
    memo(cd, "ChgType", chgCols[0].x, 0.5, chgCols[0].width,
         [chg] { return printedField(*chg, "TYPEOFCHARGE"); });
    memo(cd, "ChgDescription", chgCols[1].x, 0.5, chgCols[1].width,
         [chg] { return printedField(*chg, "SHORTDESCRIPTION"); });
    memo(cd, "ChgComments", chgCols[2].x, 0.5, chgCols[2].width,
         [chg] { return printedOrEmpty(*chg, "COMMENTS", "No comments available."); });
    memo(cd, "ChgPenalty", chgCols[3].x, 0.5, chgCols[3].width,
         [chg] { return printedField(*chg, "PENALTY"); });
    cd.height = 5;

    // Group footer: the signature block, by the site's labels.
    report::Band &gf = g->footer;
    // The signers in printing order, each with the site's label and the columns for his name and
    // number. The labels are copied from FLabels now, so they have to be set before this point.
    const struct {
        const char *name;
        QString label;
        const char *nameColumn, *numberColumn;
    } roles[] = {{"ReportingOfficer", FLabels.ReportingOfficer, "REPOFFICERALLNAME", "OFFPERNO"},
                 {"Supervisor", FLabels.Supervisor, "REPTSUPALLNAME", "SUPPERNO"},
                 {"SecuritySergeant", FLabels.SecuritySergeant, "SECURITYSGTALLNAME", "SECURITYSGTPERNO"},
                 {"ShiftCommander", FLabels.ShiftCommander, "SHIFTCOMMANDERALLNAME", "SHIFTCOMMANDERPERNO"},
                 {"Lieutenant", FLabels.Lieutenant, "LIEUTENANTALLNAME", "LIEUTENANTPERNO"},
                 {"DivisionCommander", FLabels.DivisionCommander, "DIVISIONCOMMANDERALLNAME",
                  "DIVISIONCOMMANDERPERNO"},
                 {"DepartmentDirector", FLabels.DepartmentDirector, "DEPARTMENTDIRECTORALLNAME",
                  "DEPARTMENTDIRECTORPERNO"}};
    // Set apart from the charges above it.
    gf.add(ElementKind::Line, QStringLiteral("linSignatures"), {0, 3, w, 0.3})->penWidth = 0.3;
    // The first signer stands at 7 and each further one 7 lower, so the seven take 7 to 49 and the
    // bureau supervisor follows at 56.
    double sy = 7;
    // A signer whose label is empty keeps his row, with the caption hidden, so the rows below do
    // not move up and the block has the same height at each site.
    for (const auto &r : roles) {
        const QString n = QLatin1String(r.name);
        const bool shown = IncidentSignerShown(r.label);
        const QString caption = r.label.isEmpty() ? QStringLiteral("NOT APPLICABLE") : r.label;
        report::Element *c = Caption(gf, QStringLiteral("lbl") + n, 0, sy, 62, caption);
        c->visible = shown;
        ReportLayout::ShrinkToFit(*c);
        report::Element *name = Text(gf, QStringLiteral("txtSig") + n, 62, sy, 56, incText(r.nameColumn));
        // Shrunk, because a long name would otherwise run into the I.D. caption at 120.
        ReportLayout::ShrinkToFit(*name);
        // The director's name goes with his caption; the other signers' names always print.
        if (qstrcmp(r.name, "DepartmentDirector") == 0) name->visible = shown;
        Caption(gf, QStringLiteral("lblId") + n, 120, sy, 12, QStringLiteral("I.D. #"))->visible = shown;
        Text(gf, QStringLiteral("txtId") + n, 132, sy, 22, incText(r.numberColumn));
        Caption(gf, QStringLiteral("lblSign") + n, 156, sy, 10, QStringLiteral("Sign:"))->visible = shown;
        // The line to sign on is left out altogether for a signer who is not shown, where the
        // captions are created and made invisible.
        if (shown)
            gf.add(ElementKind::Line, QStringLiteral("linSign") + n, {166, sy + 4, w - 166, 0.2})->penWidth =
                0.2;
        sy += 7;
    }
    // The bureau supervisor's review: the approver, the hearing and the decision.
    const bool bureau = IncidentSignerShown(FLabels.BureauSupervisor);
    report::Element *bc = Caption(gf, QStringLiteral("lblBureauSupervisor"), 0, sy, 62,
                                  FLabels.BureauSupervisor.isEmpty() ? QStringLiteral("NOT APPLICABLE")
                                                                     : FLabels.BureauSupervisor);
    bc->visible = bureau;
    ReportLayout::ShrinkToFit(*bc);
    // The approver comes from the incident's own data and is printed without regard to the label.
    Text(gf, QStringLiteral("txtSigBureauSupervisor"), 62, sy, 56, incText("APPROVEDBYALLNAME"));
    Caption(gf, QStringLiteral("lblSignBureauSupervisor"), 156, sy, 10, QStringLiteral("Sign:"))->visible =
        bureau;
    if (bureau)
        gf.add(ElementKind::Line, QStringLiteral("linSignBureauSupervisor"), {166, sy + 4, w - 166, 0.2})
            ->penWidth = 0.2;
    sy += 6;
    Caption(gf, QStringLiteral("lblDisciplinaryHearing"), 0, sy, 38, QStringLiteral("Disciplinary Hearing"))
        ->visible = bureau;
    printedCheckBox(gf, QStringLiteral("chkDisciplinaryHearing"), 38, sy, "DISCIPLINARYHEARING", inc)
        ->visible = bureau;
    Caption(gf, QStringLiteral("lblApprovedDisapproved"), 62, sy, 50,
            QStringLiteral("Approved / Disapproved"))
        ->visible = bureau;
    // Follows from the running position: 56 for the bureau supervisor, 62 for the hearing, and 7
    // for that last row give 69. A signer added to the table makes the band grow by itself.
    gf.height = sy + 7;
    // Comes last, when the bands above have been filled.
    AddStandardFooter(rpt);
}

// Copies the labels out of the incident module, so that the report does not depend on the module
// afterwards. If that module does not exist, the labels stay as the structure creates them.
TIncidentSignatureLabels IncidentModuleSignatureLabels() {
    TIncidentSignatureLabels l;
    if (TdtmTvxIncident *m = dtmTvxIncident) {
        l.ReportingOfficer = m->xsReportingOfficerSignatureLabel;
        l.Supervisor = m->xsSupervisorSignatureLabel;
        l.SecuritySergeant = m->xsSecuritySergeantSignatureLabel;
        l.ShiftCommander = m->xsShiftCommanderSignatureLabel;
        l.Lieutenant = m->xsLieutenantSignatureLabel;
        l.DivisionCommander = m->xsDivisionCommanderSignatureLabel;
        l.DepartmentDirector = m->xsDepartmentDirectorSignatureLabel;
        l.BureauSupervisor = m->xsBureauSupervisorSignatureLabel;
    }
    return l;
}

// Runs a whole print from the numbers to the preview and deals with errors itself by showing them.
// It returns 0 on each path, so the result does not tell whether anything was printed.
int PrintSelectedIncidents(const QStringList &incidentNos, const QString &AUserName,
                           const TIncidentSignatureLabels &labels) {
    ui::WaitCursor wait;
    try {
        TdtmIncidentReport module;
        dtmIncidentReport = &module;
        // Declared after the module and therefore destroyed before it, so the queries are still
        // there to be closed. This also happens on the early returns and when something throws.
        struct Finally {
            TdtmIncidentReport &m;
            ~Finally() {
                for (TKvxMSQuery *q : {m.QryGeneric, m.qryGeneric2, m.qryGeneric3, m.qryGeneric4})
                    q->close();
                dtmIncidentReport = nullptr;
            }
        } finally{module};
        module.ResetIncidentNumbers();
        // Caught before loading, to tell the user that nothing was selected. LoadReportData would
        // return false for an empty list without any message.
        if (incidentNos.isEmpty()) {
            ui::MessageBox::warning(QStringLiteral("You must select a record or records for this report!"));
            return 0;
        }
        for (const QString &no : incidentNos)
            module.AddIncidentNumber(no);
        // For a list with numbers, false means that no incident was found and the user has already
        // been told, so nothing more is shown here.
        if (!module.LoadReportData()) return 0;
        // The labels go in before Layout() is called, as the signature block is built from them
        // there. The user name is likewise set before the preview starts.
        module.SetLabels(labels);
        module.SetUserName(AUserName);
        module.Preview(module.Layout());
    } catch (const std::exception &e) {
        // By the time the message appears, leaving the try block has closed the queries and
        // destroyed the module, so nothing stays open while the user reads it.
        ui::MessageBox::warning(messageOf(e));
    }
    return 0;
}
