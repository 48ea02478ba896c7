/*
 * Lays out and prints an inmate's record sheets, from movements to issued property. In the base
 * class Bind hands the first dataset to ppTarvex and the rest to Details; PrintReport then builds
 * heading and footer, lets the derived buildBody fill the bands, and passes the layout to
 * PrintForSignatures or Preview. Bind must therefore come first. The bodies store functions that
 * read the pipelines while rows print, so pipelines and open datasets must last until the report
 * is laid out. The issued property report also runs its own queries and starts the print itself.
 */
#include "dmTvxInmateDetailsReports.h"
#include "SignedPrint.h"
#include "booking/dtmTarvex.h"
#include "dmInmCaseAdjRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmTvxInmateDetailsMoveReports *dtmTvxInmateDetailsMoveReports = nullptr;
TdtmTvxInmateDetailsCaseAdjustmentReport *dtmTvxInmateDetailsCaseAdjustmentReport = nullptr;
TdtmTvxInmateDetailsClassificationReport *dtmTvxInmateDetailsClassificationReport = nullptr;
TdtmTvxInmateDetailsVisitorsReport *dtmTvxInmateDetailsVisitorsReport = nullptr;
TdtmTvxInmateDetailsFaceSheet *dtmTvxInmateDetailsFaceSheet = nullptr;
TdtmTvxInmateDetailsIssuedPropertyReport *dtmTvxInmateDetailsIssuedPropertyReport = nullptr;

namespace {

using ReportTexts::Trimmed;

const char *const kNoComments = "No comments available.";
// The site's wording under the face sheet and the issued property.
const char *const kFaceSheetTextKey = "57Hip|DdrMboYbnOZw06{O";
const char *const kIssuedPropertyTextKey = "6F5yNMDwm2u6jp6Bi2Y4e6";

// The emptiness test is made on Trimmed's result, not on the raw field, and the placeholder
// replaces the whole value.
QString orNoComments(const report::Pipeline &p, const char *field) {
    const QString t = Trimmed(p, field);
    return t.isEmpty() ? QLatin1String(kNoComments) : t;
}

// Empty parts are left out before joining, so a missing middle name leaves no double blank: "ANN",
// "", "LEE" gives "ANN LEE". A row with none of the three gives an empty string. The keep-from and
// visitor rows both use it, so both datasets have to carry these column names.
QString fullName(const report::Pipeline &p) {
    QStringList parts;
    for (const char *f : {"FNAME", "MNAME", "LNAME"})
        if (const QString t = Trimmed(p, f); !t.isEmpty()) parts << t;
    return parts.join(QLatin1Char(' '));
}

// A text that wraps inside the fixed width `w` and grows downwards. The band heights set by the
// callers are therefore starting heights with room for one line of it.
report::Element *memo(report::Band &band, const QString &name, double x, double y, double w,
                      std::function<QString()> text) {
    auto *e = ReportLayout::Text(band, name, x, y, w, std::move(text), Qt::AlignLeft | Qt::AlignTop);
    e->wordWrap = true;
    e->stretch = true;
    return e;
}

} // namespace

TdtmTvxInmateDetailsReport::TdtmTvxInmateDetailsReport(QObject *owner) : TKvxReportModule(owner) {
    // The pipeline has no dataset until Bind gives it one.
    ppTarvex = std::make_unique<report::Pipeline>(QStringLiteral("ppTarvex"), nullptr);
    // Limits the header to the record its dataset stands on, so one inmate is printed even when
    // the dataset holds more rows. Whoever calls Bind has to leave it on the right record.
    ppTarvex->range = report::Pipeline::Range::CurrentRecord;
    // The three indexes below follow the order of this list; a slot added or moved here has to be
    // matched there, or a signature ends up over the wrong caption.
    const QList<db::DataSet *> sigs = AddSignatureSlots(
        this, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}, {"dsWitnessSignature", sstWitness}});
    dsInmateSig = sigs[0];
    dsOfficerSig = sigs[1];
    dsWitnessSignature = sigs[2];
}

TdtmTvxInmateDetailsReport::~TdtmTvxInmateDetailsReport() = default;

// Entry 0 is the header and entry i becomes detail(i - 1), named "ppDetail" plus i: with two
// datasets the second is detail(0), "ppDetail1". Each body reads its details by these positions,
// so the order of `data` is part of the contract.
void TdtmTvxInmateDetailsReport::Bind(const QList<db::DataSet *> &data) {
    ppTarvex->dataSet = data.value(0);
    // Destroys the pipelines of the previous binding. A layout built over them holds references to
    // them in its text functions, so it must not be laid out again after a new Bind.
    Details.clear();
    for (int i = 1; i < data.size(); ++i)
        Details.push_back(std::make_unique<report::Pipeline>(QStringLiteral("ppDetail%1").arg(i), data[i]));
    // Runs once the details exist, so that an override can link them to each other. The movements
    // and visitors set their single link in buildBody instead.
    linkDetails();
}

report::Element *TdtmTvxInmateDetailsReport::pair(report::Band &band, const QString &name, double x, double y,
                                                  double captionWidth, double valueWidth, const QString &caption,
                                                  std::function<QString()> text) {
    return ReportLayout::CaptionedText(band, name, x, y, captionWidth, valueWidth, caption, std::move(text));
}

// Adds a box with its caption to the right and hooks its state onto the band's beforePrint. The
// hook is needed because `checked` has to be asked for the row being printed, not while the layout
// is built.
report::Element *TdtmTvxInmateDetailsReport::check(report::Band &band, const QString &name, double x, double y,
                                                   const QString &caption, std::function<bool()> checked) {
    // The box is 3.5 high and its caption 4.5, so the offset of 0.5 centres it on the text: (4.5 -
    // 3.5) / 2.
    auto *box = band.add(report::ElementKind::CheckBox, QStringLiteral("chk") + name, {x, y + 0.5, 3.5, 3.5});
    // The box follows the row as it prints.
    band.beforePrint = [prev = band.beforePrint, box, checked](report::Band &b) {
        // Each box wraps the handler that was on the band before it, so several boxes on one band
        // form a chain. Without this call only the box added last would follow the row.
        if (prev) prev(b);
        box->checked = checked();
    };
    auto *l = band.addLabel(QStringLiteral("lblChk") + name, {x + 4.5, y, 45, 4.5}, caption);
    l->font = ReportLayout::Font();
    return box;
}

// Draws up to three signature places along the rule at `y`: the image above it, the caption below.
// PrintReport passes a `y` 14 below what the summary already holds. With a summary 10 high, the
// rule is at 24, the images run from 13.5 to 23.7, and the band becomes 30 high.
void TdtmTvxInmateDetailsReport::addSignatures(report::Band &band, double y) {
    // The witness line is left out only when dtmTarvex exists and says so; without the module it
    // is shown. The other two keep their x positions either way.
    const bool witness = !dtmTarvex || dtmTarvex->ShowWitnessSignatures();
    const struct {
        const char *name, *caption;
        double x;
        bool shown;
        const db::DataSet *slot;
    } lines[] = {{"WitnessSignature", "Witness Signature", 0, witness, dsWitnessSignature},
                 {"InmateSignature", "Inmate Signature", 70, true, dsInmateSig},
                 {"OfficerSignature", "Officer Signature", 140, true, dsOfficerSig}};
    for (const auto &l : lines) {
        if (!l.shown) continue;
        AddSignatureImage(band, QStringLiteral("img") + QLatin1String(l.name), {l.x, y - 10.5, 60, 10.2}, l.slot);
        band.add(report::ElementKind::Line, QStringLiteral("lin") + QLatin1String(l.name), {l.x, y, 60, 0.3})
            ->penWidth = 0.2;
        ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(l.name), l.x, y + 0.5, 60,
                              QLatin1String(l.caption));
    }
    // Grows the band when needed but does not shrink it; the 6 below the rule leaves room for the
    // caption.
    band.height = std::max(band.height, y + 6);
}

// Builds the whole sheet anew from the bound rows on each call. An empty `currentBookNo` marks a
// booking that is not current: the third argument of PrintForSignatures is then false.
void TdtmTvxInmateDetailsReport::PrintReport(const QString &currentBookNo) {
    // The module keeps the layout, so it outlives this call. Assigning a new one destroys the
    // layout of the previous print.
    Layout = std::make_unique<report::Report>();
    report::Report &rpt = *Layout;
    rpt.name = LayoutName();
    rpt.title = Title();
    rpt.pipeline = ppTarvex.get();
    // The orientation has to be settled before the printable width is read below, since heading,
    // name and body are all sized from that width.
    if (Landscape()) SetLandscapeLetter(rpt);
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    double top = AddHeading(rpt, rpt.titleBand, rpt.title, nullptr) + 1;
    auto *name = ReportLayout::Text(rpt.titleBand, QStringLiteral("txtInmateName"), 30, top, w - 60,
                                    [this] { return ReportTexts::InmateName(*ppTarvex); }, Qt::AlignCenter);
    name->font = ReportLayout::Font(true);
    // The band ends 6 below the top of the name, and that height is where the body may begin. If
    // `top` is 21 here, buildBody receives 27.
    rpt.titleBand.height = top + 6;
    buildBody(rpt, rpt.titleBand.height);
    // Added after the body because a body may put its own text in the summary and set its height;
    // the signatures are placed relative to that height.
    if (Signatures()) addSignatures(rpt.summary, rpt.summary.height + 14);
    // The rows are the record view's scratch datasets, which its idle updates reuse once the
    // preview takes events: the whole report is laid out before it opens.
    if (PrintForSignatures(SignatureKey(), currentBookNo, !currentBookNo.isEmpty(), rpt)) return;
    // Reached only when PrintForSignatures has not taken the report over.
    Preview(rpt, false, true);
}

// --- movements ---------------------------------------------------------------------------------

void TdtmTvxInmateDetailsMoveReports::buildBody(report::Report &rpt, double top) {
    report::Pipeline &pb = *ppTarvex, &pm = detail(0);
    // Keeps the movements to those of the header's booking; without the link rows of other
    // bookings in the dataset would print too.
    pm.setMaster(&pb, QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    const double w = rpt.page.printableWidth();
    report::Band &h = rpt.titleBand;
    // Replaces the height PrintReport had set: one more row of pairs starts at `top`, and 7 gives
    // it room.
    h.height = top + 7;
    pair(h, QStringLiteral("BookNo"), 0, top, 22, 30, QStringLiteral("Booking No:"), [&pb] { return Trimmed(pb, "BOOKNO"); });
    pair(h, QStringLiteral("Korvid"), 56, top, 16, 30, QStringLiteral("MNI No:"), [&pb] { return Trimmed(pb, "KORVID"); });
    pair(h, QStringLiteral("CellNo"), 106, top, 16, 40, QStringLiteral("Cell No:"), [&pb] { return ReportTexts::Cell(pb); });
    check(h, QStringLiteral("EscapeRisk"), 166, top, QStringLiteral("Escape Risk"),
          [&pb] { return ReportTexts::IsTrue(pb, QStringLiteral("ESCAPERISK")); });

    // The main detail prints nothing itself; it only carries the sub-report. With no height of its
    // own, the movements start directly below the title.
    rpt.detail.height = 0;
    report::Report *moves = rpt.addSubReport(rpt.detail, QStringLiteral("subMoves"), {0, 0, w, 0});
    moves->pipeline = &pm;
    // A new heading starts where MOVENO changes from one row to the next, so the rows of a move
    // have to arrive together. Rows out of order would repeat the heading of the same move.
    report::Group *g = moves->addGroup(QStringLiteral("Move"), &pm, QStringLiteral("MOVENO"));
    report::Band &gh = g->header;
    gh.height = 7;
    pair(gh, QStringLiteral("MoveNo"), 0, 2, 26, 30, QStringLiteral("Move Number:"), [&pm] { return Trimmed(pm, "MOVENO"); })
        ->font = ReportLayout::Font(true);
    // This flag and the next stand in the group header, so they show the values of the row on
    // which the move's group opens, not of each later row.
    check(gh, QStringLiteral("Complete"), 70, 2, QStringLiteral("Movement Complete"),
          [&pm] { return ReportTexts::IsTrue(pm, QStringLiteral("COMPLETE")); });
    check(gh, QStringLiteral("FirstAppear"), 120, 2, QStringLiteral("First Appearance"),
          [&pm] { return ReportTexts::IsTrue(pm, QStringLiteral("FIRSTAPPEAR")); });
    report::Band &d = moves->detail;
    ReportLayout::Caption(d, QStringLiteral("lblScheduled"), 4, 0, 20, QStringLiteral("Scheduled"));
    pair(d, QStringLiteral("SchMovDate"), 24, 0, 10, 24, QStringLiteral("Date:"),
         [&pm] { return ReportTexts::ShortDate(pm.value(QStringLiteral("SCHMOVDATE"))); });
    pair(d, QStringLiteral("SchMovTime"), 60, 0, 10, 20, QStringLiteral("Time:"),
         [&pm] { return ReportTexts::ShortTime(pm.value(QStringLiteral("SCHMOVTIME"))); });
    pair(d, QStringLiteral("Dest"), 4, 5, 22, w - 26, QStringLiteral("Destination:"), [&pm] { return Trimmed(pm, "DEST"); });
    pair(d, QStringLiteral("Court"), 4, 10, 22, w - 26, QStringLiteral("Court:"), [&pm] { return Trimmed(pm, "COURT"); });
    ReportLayout::Caption(d, QStringLiteral("lblComments"), 4, 15, 22, QStringLiteral("Comments:"));
    memo(d, QStringLiteral("txtComments"), 26, 15, w - 26, [&pm] { return orNoComments(pm, "COMMENTS"); });
    d.height = 20;
}

// --- case adjustments --------------------------------------------------------------------------

void TdtmTvxInmateDetailsCaseAdjustmentReport::linkDetails() {
    // The chain below needs cases, adjustment links and adjustments, in that order. With a shorter
    // list there is nothing to chain, and detail(2) would not exist.
    if (Details.size() < 3) return;
    detail(0).setMaster(ppTarvex.get(), QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    // The names in the two lists are matched by position. The booking number is part of the link,
    // so a case number that occurs in two bookings does not mix their rows.
    detail(1).setMaster(&detail(0), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));
    // The adjustments hang on the link rows, not on the cases. Two cases whose links both name
    // adjustment 7 each print that adjustment under their own heading.
    detail(2).setMaster(&detail(1), QStringLiteral("BOOKNO;ADJUSTMENTID"), QStringLiteral("BOOKNO;ADJUSTMENTID"));
}

// Three sub-reports are nested to follow the links set in linkDetails: cases hold the link rows,
// and these hold the adjustments. Each level needs its own pipeline, as its rows are read again
// for each row of the level above.
void TdtmTvxInmateDetailsCaseAdjustmentReport::buildBody(report::Report &rpt, double top) {
    report::Pipeline &pb = *ppTarvex, &pc = detail(0), &pl = detail(1), &pa = detail(2);
    const double w = rpt.page.printableWidth();
    report::Band &h = rpt.titleBand;
    h.height = top + 7;
    pair(h, QStringLiteral("BookNo"), 0, top, 22, 30, QStringLiteral("Booking No:"), [&pb] { return Trimmed(pb, "BOOKNO"); });
    pair(h, QStringLiteral("Korvid"), 56, top, 16, 30, QStringLiteral("MNI No:"), [&pb] { return Trimmed(pb, "KORVID"); });
    pair(h, QStringLiteral("CellNo"), 106, top, 16, 40, QStringLiteral("Cell No:"), [&pb] { return ReportTexts::Cell(pb); });

    rpt.detail.height = 0;
    report::Report *cases = rpt.addSubReport(rpt.detail, QStringLiteral("subCases"), {0, 0, w, 0});
    cases->pipeline = &pc;
    report::Band &c = cases->detail;
    // The returned function keeps the pointer `f` and a reference to the pipeline, and runs long
    // after this call. It has to be given string literals, whose storage lasts for the whole
    // program. `hours` is passed on to DurationText and is set for the time worked only.
    auto span = [&pc](const char *f, bool hours = false) {
        return [&pc, f, hours] { return TdtmInmCaseAdjRpt::DurationText(pc.value(QLatin1String(f)), hours); };
    };
    pair(c, QStringLiteral("CaseNo"), 0, 2, 18, 40, QStringLiteral("Case No:"), [&pc] { return Trimmed(pc, "CASENO"); })
        ->font = ReportLayout::Font(true);
    pair(c, QStringLiteral("StartDateTime"), 62, 2, 30, 40, QStringLiteral("Start Date/Time:"),
         [&pc] { return ReportTexts::ShortDateTime(pc.value(QStringLiteral("CaseStartTime"))).trimmed(); });
    pair(c, QStringLiteral("EndDateTime"), 136, 2, 30, 40, QStringLiteral("End Date/Time:"),
         [&pc] { return ReportTexts::ShortDateTime(pc.value(QStringLiteral("CaseEndTime"))).trimmed(); });
    pair(c, QStringLiteral("CaseLength"), 0, 7, 18, 40, QStringLiteral("Length:"), span("CaseLength"));
    pair(c, QStringLiteral("CaseTimeCredited"), 62, 7, 30, 40, QStringLiteral("Gain Time Credit:"), span("CaseTimeCredited"));
    pair(c, QStringLiteral("CaseTimeRemaining"), 136, 7, 30, 40, QStringLiteral("Time Remaining:"),
         span("CaseTimeRemaining"));
    pair(c, QStringLiteral("CaseTimeServed"), 0, 12, 32, 30, QStringLiteral("Actual Time Served:"), span("CaseTimeServed"));
    pair(c, QStringLiteral("CaseTimeWorked"), 62, 12, 34, 36, QStringLiteral("Time Worked in Jail:"),
         span("CaseTimeWorked", true));
    pair(c, QStringLiteral("CaseCreditForTimeServed"), 136, 12, 30, 40, QStringLiteral("CTS:"),
         span("CaseCreditForTimeServed"));
    auto *perWeekCaption = ReportLayout::Caption(c, QStringLiteral("lblCaseTimePerWeek"), 200, 7, 36,
                                                 QStringLiteral("Time Served Per Week:"));
    auto *perWeek = ReportLayout::Text(c, QStringLiteral("txtCaseTimePerWeek"), 236, 7, 30, span("CaseTimePerWeek"));
    check(c, QStringLiteral("Weekender"), 200, 2, QStringLiteral("Weekender"),
          [&pc] { return ReportTexts::IsTrue(pc, QStringLiteral("CasePartTimeFlag")); });
    // The weekly time prints for a weekender's case only.
    c.beforePrint = [prev = c.beforePrint, &pc, perWeekCaption, perWeek](report::Band &b) {
        // The Weekender box has already installed a handler on this band. Dropping this call would
        // leave the box without its update for each case.
        if (prev) prev(b);
        const bool weekender = ReportTexts::IsTrue(pc, QStringLiteral("CasePartTimeFlag"));
        // Set both ways for each case: the elements are shared by all rows, so a value hidden for
        // one case has to be turned on again for the next weekender.
        perWeekCaption->visible = perWeek->visible = weekender;
    };
    ReportLayout::Caption(c, QStringLiteral("lblAdjustmentInformation"), 0, 18, 60,
                          QStringLiteral("Adjustment Information:"));
    // The sub-report below starts at the same 23, so the adjustments begin right under the case's
    // own lines. A line added to the case block has to move both numbers.
    c.height = 23;

    report::Report *links = cases->addSubReport(c, QStringLiteral("subAdjustmentLinks"), {0, 23, w, 0});
    links->pipeline = &pl;
    // A link row has nothing to print; it only leads to its adjustment, so it takes no height.
    links->detail.height = 0;
    report::Report *adj = links->addSubReport(links->detail, QStringLiteral("subAdjustments"), {0, 0, w, 0});
    adj->pipeline = &pa;
    // One table places both the captions and the values, which keeps them aligned. The values
    // below address it by index, so the order of entries matters. Comments take the rest of the
    // line: a width of 259 leaves 259 - 208 = 51, and a page must be wider than 208 for any to
    // remain.
    const struct {
        const char *name, *caption;
        double x, w;
    } cols[] = {{"AdjustmentTime", "Date/Time", 4, 36},   {"AdjustmentAmount", "Amount", 40, 28},
                {"AdjustmentKind", "Type", 68, 80},       {"AdjusterName", "Adjuster Name", 148, 40},
                {"AdjusterId", "Adjuster No", 188, 20},   {"AdjustmentComments", "Comments", 208, w - 208}};
    adj->titleBand.height = 5;
    for (const auto &col : cols)
        ReportLayout::Caption(adj->titleBand, QStringLiteral("lblCap") + QLatin1String(col.name), col.x, 0, col.w,
                              QLatin1String(col.caption));
    report::Band &ad = adj->detail;
    // The height of one text line. The type and the comments are memos and can make a row taller
    // when they wrap.
    ad.height = 4.5;
    ReportLayout::Text(ad, QStringLiteral("txtAdjustmentTime"), cols[0].x, 0, cols[0].w,
                       [&pa] { return ReportTexts::ShortDateTime(pa.value(QStringLiteral("AdjustmentTime"))).trimmed(); });
    ReportLayout::Text(ad, QStringLiteral("txtAdjustmentAmount"), cols[1].x, 0, cols[1].w,
                       [&pa] { return TdtmInmCaseAdjRpt::DurationText(pa.value(QStringLiteral("AdjustmentAmount"))); });
    memo(ad, QStringLiteral("txtAdjustmentKind"), cols[2].x, 0, cols[2].w,
         [&pa] { return TdtmInmCaseAdjRpt::AdjustmentKindText(pa.value(QStringLiteral("AdjustmentKind"))); });
    ReportLayout::Text(ad, QStringLiteral("txtAdjusterName"), cols[3].x, 0, cols[3].w,
                       [&pa] { return Trimmed(pa, "AdjusterName"); });
    ReportLayout::Text(ad, QStringLiteral("txtAdjusterId"), cols[4].x, 0, cols[4].w,
                       [&pa] { return Trimmed(pa, "AdjusterId"); });
    memo(ad, QStringLiteral("txtAdjustmentComments"), cols[5].x, 0, cols[5].w,
         [&pa] { return orNoComments(pa, "AdjustmentComments"); });
}

// --- classification ----------------------------------------------------------------------------

void TdtmTvxInmateDetailsClassificationReport::buildBody(report::Report &rpt, double) {
    // The start position is ignored because this body goes into the detail band, which has
    // coordinates of its own, and not into the title band as in the movements.
    report::Pipeline &pb = *ppTarvex;
    const double w = rpt.page.printableWidth();
    report::Band &d = rpt.detail;
    // Keeps only the pointer to the column name. The table of specifics below is local, but its
    // entries point to literals, so the names are still valid when the boxes are evaluated during
    // printing.
    auto flag = [&pb](const char *f) { return [&pb, f] { return ReportTexts::IsTrue(pb, QLatin1String(f)); }; };
    pair(d, QStringLiteral("CellNo"), 0, 1, 26, 50, QStringLiteral("Cell Assigned: "), [&pb] { return ReportTexts::Cell(pb); });
    pair(d, QStringLiteral("BookNo"), 80, 1, 22, 30, QStringLiteral("Booking No: "), [&pb] { return Trimmed(pb, "BOOKNO"); });
    pair(d, QStringLiteral("Korvid"), 136, 1, 18, 30, QStringLiteral("MNI No: "), [&pb] { return Trimmed(pb, "KORVID"); });
    ReportLayout::Caption(d, QStringLiteral("lblSecurity"), 0, 8, 60, QStringLiteral("Security Housing Level:"));
    check(d, QStringLiteral("CloseObservation"), 4, 13, QStringLiteral("Close Observation"), flag("CLOSEOBSERVATION"));
    check(d, QStringLiteral("HighObservation"), 4, 18, QStringLiteral("High Observation"), flag("HIGHOBSERVATION"));
    check(d, QStringLiteral("LowObservation"), 4, 23, QStringLiteral("Low Observation"), flag("LOWOBSERVATION"));
    ReportLayout::Caption(d, QStringLiteral("lblConfinement"), 70, 8, 60, QStringLiteral("Confinement Level:"));
    check(d, QStringLiteral("General"), 74, 13, QStringLiteral("General Population"), flag("GENERALPOPULATION"));
    check(d, QStringLiteral("Special"), 74, 18, QStringLiteral("Special Segregation"), flag("SPECIALSEGREGATION"));
    ReportLayout::Caption(d, QStringLiteral("lblSpecific"), 140, 8, 60, QStringLiteral("Specific Information:"));
    const struct {
        const char *name, *caption, *field;
    } specifics[] = {{"Suicide", "Suicide", "SUICIDEW"},          {"EscapeRisk", "Escape Risk", "ESCAPERISK"},
                     {"HighProfile", "High Profile", "HIGHPROF"}, {"AllowVisit", "Allowed Visits", "ALLOWVISIT"},
                     {"Violent", "Violent", "VIOLENT"},           {"SexOffender", "Sex Offender", "SEXOFFENDER"},
                     {"Trusty", "Trusty", "TRUSTY"},              {"Isolation", "Isolation", "ISOLATION"},
                     {"KeepFrom", "Keep From", "KPFROM"}};
    // Nine rows of 5 bring this from 13 to 58. The parts below are placed from it: caption at 60,
    // comments at 65, band height 70, keep-from list at 71. A row added to the table therefore
    // pushes all of them down by 5.
    double y = 13;
    for (const auto &s : specifics) {
        check(d, QLatin1String(s.name), 144, y, QLatin1String(s.caption), flag(s.field));
        y += 5;
    }
    ReportLayout::Caption(d, QStringLiteral("lblKeepFromComments"), 0, y + 2, 50, QStringLiteral("Keep From Comments:"));
    memo(d, QStringLiteral("txtKeepFromComments"), 0, y + 7, w, [&pb] { return orNoComments(pb, "KPFROMCOMMENTS"); });
    d.height = y + 12;
    // The keep-from list is optional: with only the header bound, the sheet ends after the
    // comments.
    if (Details.empty()) return;
    // No master link is set in this body, so the dataset should already hold just the rows that
    // belong to this inmate.
    report::Pipeline &pk = detail(0);
    report::Report *keep = rpt.addSubReport(d, QStringLiteral("subKeepFrom"), {0, y + 13, w, 0});
    keep->pipeline = &pk;
    keep->titleBand.height = 7;
    ReportLayout::Caption(keep->titleBand, QStringLiteral("lblKeepFromList"), 0, 2, 50, QStringLiteral("Keep From List:"));
    // One heading per person, with the facility, cell and comments of each of that person's rows
    // below it. The rows need to come ordered by KPF_MNINO, or a person gets several headings.
    report::Group *g = keep->addGroup(QStringLiteral("KeepFrom"), &pk, QStringLiteral("KPF_MNINO"));
    g->header.height = 5;
    pair(g->header, QStringLiteral("KpfName"), 4, 0, 12, 80, QStringLiteral("Name:"), [&pk] { return fullName(pk); })
        ->font = ReportLayout::Font(true);
    pair(g->header, QStringLiteral("KpfBookNo"), 100, 0, 22, 30, QStringLiteral("Booking No:"),
         [&pk] { return Trimmed(pk, "KPF_BOOKNO"); });
    pair(g->header, QStringLiteral("KpfMniNo"), 154, 0, 16, 30, QStringLiteral("MNI No:"),
         [&pk] { return Trimmed(pk, "KPF_MNINO"); });
    report::Band &kd = keep->detail;
    pair(kd, QStringLiteral("KpfFacility"), 8, 0, 16, 70, QStringLiteral("Facility:"), [&pk] { return Trimmed(pk, "FACILITY"); });
    pair(kd, QStringLiteral("KpfCell"), 100, 0, 26, 60, QStringLiteral("Cell Assigned:"),
         [&pk] { return ReportTexts::Cell(pk); });
    ReportLayout::Caption(kd, QStringLiteral("lblKpfComments"), 8, 5, 20, QStringLiteral("Comments:"));
    memo(kd, QStringLiteral("txtKpfComments"), 28, 5, w - 28, [&pk] { return orNoComments(pk, "COMMENTS"); });
    kd.height = 10;
}

// --- visitors ----------------------------------------------------------------------------------

void TdtmTvxInmateDetailsVisitorsReport::buildBody(report::Report &rpt, double top) {
    report::Pipeline &pb = *ppTarvex, &pv = detail(0);
    // The booking number has a different name on each side: BOOKNO in the header matches
    // INM_BOOKNO in the visitor rows.
    pv.setMaster(&pb, QStringLiteral("BOOKNO"), QStringLiteral("INM_BOOKNO"));
    const double w = rpt.page.printableWidth();
    report::Band &h = rpt.titleBand;
    h.height = top + 7;
    pair(h, QStringLiteral("BookNo"), 0, top, 22, 30, QStringLiteral("Booking No:"), [&pb] { return Trimmed(pb, "BOOKNO"); });
    pair(h, QStringLiteral("Korvid"), 56, top, 16, 30, QStringLiteral("MNI No:"), [&pb] { return Trimmed(pb, "KORVID"); });
    // Reads CELLNO directly instead of going through ReportTexts::Cell, and says so in words when
    // it is empty. The value is 60 wide here, against 40 on the movements sheet, to hold that
    // sentence.
    pair(h, QStringLiteral("CellNo"), 106, top, 16, 60, QStringLiteral("Cell No:"), [&pb] {
        const QString c = Trimmed(pb, "CELLNO");
        return c.isEmpty() ? QStringLiteral("No Cell Number is available.") : c;
    });
    rpt.detail.height = 0;
    report::Report *visits = rpt.addSubReport(rpt.detail, QStringLiteral("subVisitors"), {0, 0, w, 0});
    visits->pipeline = &pv;
    // Name, warrant and permission are printed once per visitor, from the row that opens the
    // group; the rows of one VKORVID have to be adjacent for that.
    report::Group *g = visits->addGroup(QStringLiteral("Visitor"), &pv, QStringLiteral("VKORVID"));
    report::Band &gh = g->header;
    gh.height = 7;
    pair(gh, QStringLiteral("VisitorName"), 0, 2, 12, 80, QStringLiteral("Name:"), [&pv] { return fullName(pv); })->font =
        ReportLayout::Font(true);
    pair(gh, QStringLiteral("VKorvid"), 96, 2, 16, 30, QStringLiteral("MNI No:"), [&pv] { return Trimmed(pv, "VKORVID"); });
    check(gh, QStringLiteral("Warrant"), 146, 2, QStringLiteral("Warrant"),
          [&pv] { return ReportTexts::IsTrue(pv, QStringLiteral("WARRANT")); });
    check(gh, QStringLiteral("Allowed"), 172, 2, QStringLiteral("Visitor Allowed"),
          [&pv] { return ReportTexts::IsTrue(pv, QStringLiteral("ALLOWED")); });
    report::Band &d = visits->detail;
    // Parts that are empty are skipped along with their blank: "12", "OAK ST", "", "TX", "" prints
    // as "12 OAK ST TX".
    pair(d, QStringLiteral("Address"), 4, 0, 16, w - 20, QStringLiteral("Address:"), [&pv] {
        QStringList parts;
        for (const char *f : {"HOUSENU", "STREET", "CITY", "STATE", "ZIP"})
            if (const QString t = Trimmed(pv, f); !t.isEmpty()) parts << t;
        return parts.join(QLatin1Char(' '));
    });
    pair(d, QStringLiteral("Race"), 4, 5, 12, 20, QStringLiteral("Race:"), [&pv] { return Trimmed(pv, "RACE"); });
    pair(d, QStringLiteral("Sex"), 40, 5, 14, 20, QStringLiteral("Gender:"), [&pv] { return Trimmed(pv, "SEX"); });
    pair(d, QStringLiteral("Age"), 78, 5, 10, 20, QStringLiteral("Age:"), [&pv] { return Trimmed(pv, "AGE"); });
    pair(d, QStringLiteral("Relationship"), 110, 5, 24, 50, QStringLiteral("Relationship:"),
         [&pv] { return Trimmed(pv, "RELATIONSHIP"); });
    ReportLayout::Caption(d, QStringLiteral("lblComments"), 4, 10, 20, QStringLiteral("Comments:"));
    memo(d, QStringLiteral("txtComments"), 24, 10, w - 24, [&pv] { return orNoComments(pv, "DisAllowedComment"); });
    d.height = 15;
}

// --- face sheet --------------------------------------------------------------------------------

QString TdtmTvxInmateDetailsFaceSheet::AddressText(const QString &houseNo, const QString &quad, const QString &street,
                                                   const QString &suite) {
    // House number and quadrant bring their own trailing blank and the suite its own leading text,
    // so an absent part takes its separator with it. "12", "N", "OAK ST", "4" gives "12 N OAK ST
    // APT. 4"; without house number and suite it is "N OAK ST".
    QString out;
    if (!houseNo.trimmed().isEmpty()) out += houseNo.trimmed() + QLatin1Char(' ');
    if (!quad.trimmed().isEmpty()) out += quad.trimmed() + QLatin1Char(' ');
    out += street.trimmed();
    if (!suite.trimmed().isEmpty()) out += QStringLiteral(" APT. ") + suite.trimmed();
    return out;
}

// The comma and the blank are fixed text and do not depend on the parts, unlike the separators in
// AddressText: "AUSTIN", "TX", "78701" gives "AUSTIN, TX 78701".
QString TdtmTvxInmateDetailsFaceSheet::CityStateZip(const QString &city, const QString &state, const QString &zip) {
    return city.trimmed() + QStringLiteral(", ") + state.trimmed() + QLatin1Char(' ') + zip.trimmed();
}

// Puts the data in the title band, the signatures in the summary and the two numbers in the page
// footer; the detail band stays empty. Positions run downwards through `y`, `b` and `blanks`, each
// derived from the one before, so a change near the top shifts what follows.
void TdtmTvxInmateDetailsFaceSheet::buildBody(report::Report &rpt, double top) {
    report::Pipeline &pb = *ppTarvex;
    // Holds the sheet to a single page, so height added to any block, or a long custom wording,
    // uses up room the signatures also need.
    rpt.pageLimit = 1;
    const double w = rpt.page.printableWidth();
    report::Band &t = rpt.titleBand;
    auto f = [&pb](const char *field) { return [&pb, field] { return Trimmed(pb, field); }; };
    auto flag = [&pb](const char *field) { return [&pb, field] { return ReportTexts::IsTrue(pb, QLatin1String(field)); }; };

    // Picture and the two bar codes.
    auto *picture = t.add(report::ElementKind::Image, QStringLiteral("imgInmPicture"), {w - 40, top, 40, 48});
    // The picture is bound to its column through field and pipeline, as the bar codes are, instead
    // of through a text function.
    picture->field = QStringLiteral("INMPICTURE");
    picture->pipeline = &pb;
    double y = top;
    pair(t, QStringLiteral("BookNo"), 0, y, 22, 40, QStringLiteral("Booking No:"), f("BOOKNO"))->font =
        ReportLayout::Font(true);
    pair(t, QStringLiteral("Korvid"), 80, y, 16, 40, QStringLiteral("MNI No:"), f("KORVID"))->font = ReportLayout::Font(true);
    for (const auto &[name, field, x, caption] :
         {std::tuple{"bcBookNo", "BOOKNO", 0.0, "Booking No"}, std::tuple{"bcKorvid", "KORVID", 80.0, "MNI No"}}) {
        // The bars run from y + 5 to y + 14, under the readable number and just above the caption
        // at y + 14.5.
        auto *bc = t.add(report::ElementKind::Barcode, QLatin1String(name), {x, y + 5, 60, 9});
        bc->field = QLatin1String(field);
        bc->pipeline = &pb;
        // The number already stands in plain text above the bars.
        bc->showText = false;
        ReportLayout::Caption(t, QStringLiteral("lbl") + QLatin1String(name), x, y + 14.5, 60, QLatin1String(caption));
    }
    // Moves past the bar codes and their captions to the first address line.
    y += 21;

    // The person.
    const double cw = 34, vw = 60, x2 = 100;
    pair(t, QStringLiteral("Address"), 0, y, cw, vw, QStringLiteral("Address         :"), [&pb] {
        return AddressText(Trimmed(pb, "ADDR_HOUSENU"), Trimmed(pb, "ADDR_QUAD"), Trimmed(pb, "ADDR_STREET"),
                           Trimmed(pb, "ADDR_HOUSESU"));
    });
    pair(t, QStringLiteral("CityStateZip"), 0, y + 5, cw, vw, QStringLiteral("City, State Zip:"), [&pb] {
        return CityStateZip(Trimmed(pb, "ADDR_CITY"), Trimmed(pb, "ADDR_STATE"), Trimmed(pb, "ADDR_ZIP"));
    });
    pair(t, QStringLiteral("PhoneNo"), 0, y + 10, cw, vw, QStringLiteral("Telephone Number:"), f("PHONENO"));
    // The SSN only where the site prints it; the birth date then takes its place.
    const bool ssn = !dtmSharedINI ||
                     dtmSharedINI->GetBooleanValue(QStringLiteral("JailReports"), QStringLiteral("ShowSSNOnFaceSheet"), true);
    // Printing is the default: the number is left out only when dtmSharedINI exists and its
    // setting is false. Code that must keep it off the sheet cannot rely on a missing
    // configuration.
    if (ssn) pair(t, QStringLiteral("SSN"), 0, y + 15, 16, 30, QStringLiteral("SSN    :"), f("SSN"));
    // The birth date starts at 50, clear of the number's 16 + 30, or at the left edge when no
    // number is printed.
    pair(t, QStringLiteral("DOB"), ssn ? 50 : 0, y + 15, 10, 26, QStringLiteral("DOB:"),
         [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("DOB"))); });
    // Two tight rows of three, where each x leaves a little room after the previous pair: gender
    // ends at 0 + 14 + 10 = 24 and race starts at 26; height ends at 25 and weight starts at 26.
    // Widening a caption or value here means moving its neighbours.
    const struct {
        const char *name, *caption, *field;
        double x, dy, cw, vw;
    } small[] = {{"Sex", "Gender", "SEX", 0, 20, 14, 10},      {"Race", "Race", "RACE", 26, 20, 10, 10},
                 {"Eyes", "Eyes", "EYES", 48, 20, 10, 10},     {"Height", "Height", "HEIGHT", 0, 25, 13, 12},
                 {"Weight", "Weight", "WEIGHT", 26, 25, 13, 12}, {"Hair", "Hair", "HAIR", 52, 25, 10, 10}};
    for (const auto &sm : small)
        pair(t, QLatin1String(sm.name), sm.x, y + sm.dy, sm.cw, sm.vw, QLatin1String(sm.caption), f(sm.field));
    pair(t, QStringLiteral("PlaceOfBirth"), 0, y + 30, cw, vw, QStringLiteral("Place of Birth:"), f("PLACEOFBIRTH"));
    pair(t, QStringLiteral("BirthCityState"), 0, y + 35, cw, vw, QStringLiteral("City, State:"), [&pb] {
        return Trimmed(pb, "B_CITY") + QStringLiteral(", ") + Trimmed(pb, "B_STATE");
    });
    pair(t, QStringLiteral("BCounty"), 0, y + 40, cw, vw, QStringLiteral("County:"), f("B_COUNTY"));
    pair(t, QStringLiteral("Citizenship"), 0, y + 45, cw, vw, QStringLiteral("Citizenship:"), f("CITIZENSHIP"));
    pair(t, QStringLiteral("Occupation"), 0, y + 50, cw, vw, QStringLiteral("Occupation:"), f("OCCUPATION"));
    pair(t, QStringLiteral("Employer"), 0, y + 55, cw, vw, QStringLiteral("Employer :"), f("EMPLOYER"));
    pair(t, QStringLiteral("EmployerPhone"), 0, y + 60, cw, vw, QStringLiteral("Telephone:"), f("EMPLOYERPHONE"));
    // The second column starts at y + 30, which is 51 below the top of the block, because the
    // picture on the right reaches down to 48. Moved higher, its values could run into the picture
    // on a narrow page.
    pair(t, QStringLiteral("FBI"), x2, y + 30, 18, 40, QStringLiteral("FBI No:"), f("FBI_ID"));
    pair(t, QStringLiteral("DL"), x2, y + 35, 18, 40, QStringLiteral("DL  No:"), f("DRIVERLICENSENO"));
    pair(t, QStringLiteral("SID"), x2, y + 40, 18, 40, QStringLiteral("SID No:"), f("SID"));
    // Only the caption can be set by the site; the value still comes from the OBTS column. The
    // caption is read once while the layout is built, with "OBTS" as the fallback, also when there
    // is no dtmMastCfg.
    const QString other = dtmMastCfg ? dtmMastCfg->SharedIniReadString(QStringLiteral("JailUserStrings"),
                                                                       QStringLiteral("IDOther1"), QStringLiteral("OBTS"))
                                     : QStringLiteral("OBTS");
    pair(t, QStringLiteral("OBTS"), x2, y + 45, 18, 40, other + QLatin1Char(':'), f("OBTS"));

    // The booking.
    double b = y + 68;
    pair(t, QStringLiteral("BookDate"), 0, b, cw, 30, QStringLiteral("Date Booked:"),
         [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("BOOKDATE"))); });
    pair(t, QStringLiteral("BookTime"), x2, b, cw, 30, QStringLiteral("Time Booked:"),
         [&pb] { return ReportTexts::ShortTime(pb.value(QStringLiteral("BOOKTIME"))); });
    pair(t, QStringLiteral("BookBy"), 0, b + 5, cw, vw, QStringLiteral("Booked By:"), f("BOOKBY"));
    pair(t, QStringLiteral("SearchBy"), x2, b + 5, cw, vw, QStringLiteral("Searched By:"), f("SEARCHBY"));
    pair(t, QStringLiteral("PrintBy"), 0, b + 10, cw, vw, QStringLiteral("Printed By:"), f("PRINTBY"));
    pair(t, QStringLiteral("PhotoBy"), x2, b + 10, cw, vw, QStringLiteral("Photo By:"), f("PHOTOBY"));
    pair(t, QStringLiteral("CellNo"), 0, b + 15, cw, vw, QStringLiteral("Cell Assigned:"),
         [&pb] { return ReportTexts::Cell(pb); });
    pair(t, QStringLiteral("Agency"), x2, b + 15, cw, vw, QStringLiteral("Agency:"), f("RELDEMANDAGNCYDESC"));
    pair(t, QStringLiteral("RelDate"), 0, b + 20, cw, 30, QStringLiteral("Date Released:"),
         [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("RELDATE"))); });
    pair(t, QStringLiteral("RelTime"), x2, b + 20, cw, 30, QStringLiteral("Time Released:"),
         [&pb] { return ReportTexts::ShortTime(pb.value(QStringLiteral("RELTIME"))); });
    // The column names are not always the element names: the "Suicidal" box, for one, reads
    // SUICIDEW.
    const struct {
        const char *name, *caption, *field;
    } flags[] = {{"EscapeRisk", "ESCAPE RISK", "ESCAPERISK"},
                 {"HighProfile", "HIGH PROFILE", "HIGHPROF"},
                 {"Suicidal", "SUICIDAL", "SUICIDEW"},
                 {"Hold", "HOLD", "HOLD"}};
    double fx = 0;
    for (const auto &fl : flags) {
        check(t, QLatin1String(fl.name), fx, b + 26, QLatin1String(fl.caption), flag(fl.field));
        fx += 45;
    }
    // Six captions with an empty rule beside each, 5 apart. No column stands behind them, so the
    // space stays free for writing.
    double blanks = b + 32;
    for (const char *caption :
         {"Property Bag No:", "Build", "Skin", "Hand", "Right Index Finger In", "Right Index Finger Out"}) {
        const QString c = QLatin1String(caption);
        // The element name is the caption without blanks and colon: "Property Bag No:" becomes
        // "lblBlankPropertyBagNo". QString::remove changes the string it is called on, so it works
        // on a copy and `c` keeps the text that is printed.
        ReportLayout::Caption(t, QStringLiteral("lblBlank") + QString(c).remove(QLatin1Char(' ')).remove(QLatin1Char(':')),
                              0, blanks, 44, c);
        t.add(report::ElementKind::Line, QStringLiteral("linBlank") + QString(c).remove(QLatin1Char(' ')).remove(QLatin1Char(':')),
              {44, blanks + 4, 60, 0.3})
            ->penWidth = 0.15;
        blanks += 5;
    }

    // The site's wording and the signature lines.
    const QString custom = dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kFaceSheetTextKey)) : QString();
    // The wording takes the room it needs (the title band grows with it); the signature lines
    // follow it in the summary, so a long text never runs under them.
    auto *text = t.add(report::ElementKind::RichText, QStringLiteral("rtCustomText"), {0, blanks + 2, w, 12});
    // Empty when there is no dtmJAILCFG; the element then stays in place without text.
    text->text = custom;
    text->font = QFont(QStringLiteral("Arial"), 8);
    text->stretch = true;
    // The wording's offset of 2 plus its starting height of 12.
    t.height = blanks + 14;
    report::Band &sb = rpt.summary;
    // The rule's position in the summary. The images run from 12 - 9.8 = 2.2 to 11.8, just above
    // it. Below it, the caption takes 44 and the date caption starts at 46 with a width of 14,
    // which together fill the 60 of the rule.
    const double s = 12;
    const bool witness = !dtmTarvex || dtmTarvex->ShowWitnessSignatures();
    // One signature per position: the defendant's first, the officer's second, the witness's third.
    const struct {
        const char *name, *caption;
        double x;
        bool shown;
        const db::DataSet *slot;
        int pos;
    } sigs[] = {{"DefendantSignature", "Defendant Signature", 0, true, dsInmateSig, 1},
                {"OfficerSignature", "Officer Signature", 70, true, dsOfficerSig, 2},
                {"WitnessSignature", "Witness Signature", 140, witness, dsWitnessSignature, 3}};
    // Leaving out the witness does not renumber the others: position and x come from the table,
    // not from the count of lines drawn.
    for (const auto &sg : sigs) {
        if (!sg.shown) continue;
        AddSignatureImage(sb, QStringLiteral("img") + QLatin1String(sg.name), {sg.x, s - 9.8, 44, 9.6}, sg.slot, sg.pos);
        sb.add(report::ElementKind::Line, QStringLiteral("lin") + QLatin1String(sg.name), {sg.x, s, 60, 0.3})->penWidth = 0.2;
        ReportLayout::Caption(sb, QStringLiteral("lbl") + QLatin1String(sg.name), sg.x, s + 0.5, 44, QLatin1String(sg.caption));
        ReportLayout::Caption(sb, QStringLiteral("lbl") + QLatin1String(sg.name) + QStringLiteral("Date"), sg.x + 46, s + 0.5,
                              14, QStringLiteral("Date"));
    }
    sb.height = s + 6;
    // Footer: the booking and person numbers beside the user.
    report::Band &pf = rpt.pageFooter;
    // The standard footer is already in place when the body is built, so its height may be raised
    // but not cut. The numbers start at 6 and need the band to reach 11.
    pf.height = std::max(pf.height, 11.0);
    ReportLayout::Text(pf, QStringLiteral("txtFooterNumbers"), 0, 6, 120, [&pb] {
        return QStringLiteral("Booking No: ") + Trimmed(pb, "BOOKNO") + QStringLiteral("  MNI No: ") + Trimmed(pb, "KORVID");
    });
    rpt.detail.height = 0;
}

// --- issued property ---------------------------------------------------------------------------

TdtmTvxInmateDetailsIssuedPropertyReport::TdtmTvxInmateDetailsIssuedPropertyReport(QObject *owner)
    : TdtmTvxInmateDetailsReport(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateDetailsIssuedPropertyReport"));
    // Both queries belong to the module and are reused: each run closes them, sets their SQL again
    // and reopens them. The first supplies the booking header, the second the issued items.
    qryGeneric = NewModuleQuery(this, "qryGeneric", dbJail);
    qryGeneric2 = NewModuleQuery(this, "qryGeneric2", dbJail);
}

// Finds the booking in use, reads its header and its issued items, logs the print and runs the
// report. It needs dtmTarvex to exist, since the pointer is used without a test. Standard
// exceptions end in a message box and do not reach the caller.
void TdtmTvxInmateDetailsIssuedPropertyReport::GenerateTvxInmateDetailsIssuedPropertyReport() {
    // Declared outside the try block, so its destructor runs on the early returns, after a normal
    // print and after the catch handler alike. It closes the datasets under the bound pipelines,
    // which means the report has to be fully laid out by the time PrintReport returns.
    struct Finally {
        TdtmTvxInmateDetailsIssuedPropertyReport *m;
        ~Finally() {
            m->qryGeneric->close();
            m->qryGeneric2->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{this};
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        TdtmTarvex *t = dtmTarvex;
        // Decides two things: which table the header is read from, and whether the booking number
        // is passed on for signing at the end.
        const bool history = t->xsJailDataSourceInUse == t->dtsJailHistory;
        db::DataSet *inUse = t->xsJailDataSourceInUse ? t->xsJailDataSourceInUse->dataSet() : t->xsJailTableInUse;
        // The dataset may be missing, closed or without rows; the number is then empty and the
        // test after the header query decides whether to go on.
        const QString bookNo = inUse && inUse->isActive() && !inUse->isEmpty()
                                   ? inUse->fieldByName(QStringLiteral("BOOKNO"))->asString()
                                   : QString();
        qryGeneric->close();
        // A table name cannot be a query parameter, so one of two fixed names is put into the
        // text, while facility and booking number are bound as parameters. The READUNCOMMITTED
        // hint reads without waiting for writers' locks, so rows not yet committed can appear.
        qryGeneric->setSql(QStringLiteral("SELECT * FROM %1 (READUNCOMMITTED) WHERE FACICODE = :FACICODE AND BOOKNO = "
                                          ":BOOKNO")
                               .arg(history ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX")));
        qryGeneric->setParam(QStringLiteral("FACICODE"), t->xsFacilityID.trimmed());
        qryGeneric->setParam(QStringLiteral("BOOKNO"), bookNo);
        qryGeneric->open();
        // Ends without a message, unlike the case of a booking that has no issued items.
        if (qryGeneric->isEmpty()) return;
        qryGeneric2->close();
        qryGeneric2->setSql(QStringLiteral(
            "SELECT ip.UniqueKey, ip.BookNo, ip.CfgIssuePropFKey, ip.CfgIssuePropSizeFKey, ip.Returned, ip.Quantity, "
            "ip.IssuedOn, ip.IssuedByPerNo, ip.ReceivedOn, ip.ReceivedByPerNo, I.NAME AS IssuedByName, R.NAME AS "
            "ReceivedByName, p.Description AS Item, s.Description AS Size FROM TVXISSUEDPROP ip (READUNCOMMITTED) "
            "LEFT OUTER JOIN CfgIssueProp p (READUNCOMMITTED) ON ip.CfgIssuePropFKey = p.UniqueKey LEFT OUTER JOIN "
            "CfgIssuePropSize s (READUNCOMMITTED) ON ip.CfgIssuePropSizeFKey = s.UniqueKey LEFT OUTER JOIN "
            "EMPMAST.dbo.EMPMAST I (READUNCOMMITTED) ON I.PERNO = ip.IssuedByPerNo LEFT OUTER JOIN EMPMAST.dbo.EMPMAST R "
            "(READUNCOMMITTED) ON R.PERNO = ip.ReceivedByPerNo WHERE ip.BookNo = :BOOKNO ORDER BY ip.IssuedOn, "
            "p.Description, s.Description"));
        qryGeneric2->setParam(QStringLiteral("BOOKNO"), bookNo);
        qryGeneric2->open();
        if (qryGeneric2->isEmpty()) {
            // The guard resets the cursor only on leaving the function, which would be after the
            // message box; the user should not face it with a wait cursor.
            ui::setScreenCursor(Qt::ArrowCursor);
            ui::MessageBox::information(QStringLiteral("No issued property was found for this inmate."));
            return;
        }
        // The order matters: the header first, then the items as detail(0), which is how buildBody
        // reads them.
        Bind({qryGeneric, qryGeneric2});
        const QString korvid = qryGeneric->fieldByName(QStringLiteral("KORVID"))->asString();
        // Written before the report is built, so the log also has an entry when the printing that
        // follows fails.
        t->WriteTarvexTransLog(bookNo, korvid, QString(), QStringLiteral("Inmate Reports, Issued Property"),
                               QStringLiteral("TVXISSUEDPROP"), etPrint);
        // A booking from the history passes an empty number, which tells PrintReport that the
        // sheet is not up for signing.
        PrintReport(history ? QString() : bookNo);
    } catch (const std::exception &e) {
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TdtmTvxInmateDetailsIssuedPropertyReport."
                                               "GenerateTvxInmateDetailsIssuedPropertyReport"));
    }
}

// The items need no master link here, because the query has already limited them to the booking.
// They print in a sub-report grouped by time of issue, and the site's wording follows in the
// summary.
void TdtmTvxInmateDetailsIssuedPropertyReport::buildBody(report::Report &rpt, double top) {
    report::Pipeline &pb = *ppTarvex, &pp = detail(0);
    const double w = rpt.page.printableWidth();
    report::Band &h = rpt.titleBand;
    h.height = top + 7;
    pair(h, QStringLiteral("BookNo"), 0, top, 22, 30, QStringLiteral("Booking No:"), [&pb] { return Trimmed(pb, "BOOKNO"); });
    pair(h, QStringLiteral("Korvid"), 56, top, 16, 30, QStringLiteral("MNI No:"), [&pb] { return Trimmed(pb, "KORVID"); });
    pair(h, QStringLiteral("CellNo"), 106, top, 16, 40, QStringLiteral("Cell No:"), [&pb] { return ReportTexts::Cell(pb); });
    pair(h, QStringLiteral("DOB"), 166, top, 10, 24, QStringLiteral("DOB:"),
         [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("DOB"))); });
    rpt.detail.height = 0;
    report::Report *items = rpt.addSubReport(rpt.detail, QStringLiteral("subIssued"), {0, 0, w, 0});
    items->pipeline = &pp;
    // No field name is given, as the group is formed by the key function set next.
    report::Group *g = items->addGroup(QStringLiteral("IssuedOn"), &pp, QString());
    // Cuts the time to the minute: items issued at 08:15:10 and 08:15:50 of one day share a
    // heading, while one at 08:16:00 starts another. A null time turns into an empty key, so items
    // without one come together in a single group.
    g->key = [&pp] { return QVariant(pp.value(QStringLiteral("IssuedOn")).toDateTime().toString(QStringLiteral("yyyyMMddHHmm"))); };
    report::Band &gh = g->header;
    gh.height = 11;
    ReportLayout::Caption(gh, QStringLiteral("lblIssuedOn"), 0, 1, 20, QStringLiteral("Issued On"));
    // Shows the date alone, although the group is split by minute; two headings in a row can
    // therefore carry the same date.
    ReportLayout::Text(gh, QStringLiteral("txtIssuedOn"), 20, 1, 40, [&pp] {
        const QVariant v = pp.value(QStringLiteral("IssuedOn"));
        return v.isNull() ? QStringLiteral("Unknown") : v.toDateTime().toString(QStringLiteral("MM/dd/yyyy"));
    });
    // The name serves as part of the element name and, for the plain columns, as the field to
    // read, so renaming an entry changes what is fetched. ReceivedOnDisp is not a column of the
    // query; its text is worked out below. The last column takes the width left after 170.
    const struct {
        const char *name, *caption;
        double x, w;
    } cols[] = {{"Returned", "Returned", 0, 16},   {"Item", "Description", 16, 60},    {"Size", "Size", 76, 24},
                {"Quantity", "Quantity", 100, 16}, {"IssuedByName", "By", 116, 30},    {"ReceivedOnDisp", "Received On", 146, 24},
                {"ReceivedByName", "By", 170, w - 170}};
    for (const auto &c : cols)
        ReportLayout::Caption(gh, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 6, c.w, QLatin1String(c.caption));
    report::Band &d = items->detail;
    d.height = 4.5;
    check(d, QStringLiteral("Returned"), 4, 0, QString(), [&pp] { return ReportTexts::IsTrue(pp, QStringLiteral("Returned")); });
    for (const auto &c : cols) {
        // Already drawn as the check box above.
        if (QLatin1String(c.name) == QLatin1String("Returned")) continue;
        const QString field = QLatin1String(c.name);
        // `field` is captured by value because the function runs while rows print, when the loop
        // variable is long gone.
        ReportLayout::Text(d, QStringLiteral("txt") + field, c.x, 0, c.w, [&pp, field] {
            if (field == QLatin1String("ReceivedOnDisp")) {
                const QVariant v = pp.value(QStringLiteral("ReceivedOn"));
                if (!v.isNull()) return v.toDateTime().toString(QStringLiteral("MM/dd/yyyy"));
                // Tells apart two cases without a date: an item marked as returned prints
                // "Unknown", and one still with the inmate prints nothing.
                return ReportTexts::IsTrue(pp, QStringLiteral("Returned")) ? QStringLiteral("Unknown") : QString();
            }
            return pp.text(field).trimmed();
        });
    }
    // The height set at the end, 2 + 8, matters beyond this body: PrintReport measures from it
    // when it adds signature lines to the same band.
    report::Band &s = rpt.summary;
    const QString custom = dtmJAILCFG ? dtmJAILCFG->GetCustomReportText(QLatin1String(kIssuedPropertyTextKey)) : QString();
    auto *text = s.add(report::ElementKind::RichText, QStringLiteral("rtCustomText"), {0, 2, w, 8});
    text->text = custom;
    text->stretch = true;
    s.height = 10;
}
