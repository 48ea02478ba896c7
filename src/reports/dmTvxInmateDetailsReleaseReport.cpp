/*
 * Lays out the release sheet of a booking: the inmate, booking and release facts, the comments,
 * the cases with their charges and dispositions, and the signature lines. Four pipelines form a
 * chain in which the booking selects its cases, and each case its charges and dispositions.
 * Datasets are bound first; printing then rebuilds the layout and offers it for signing, before
 * falling back to the preview or the printer. The layout holds functions that read the current
 * rows when a band is printed, so pipelines and datasets must outlive the printing. The case part
 * and the two text functions work on pipelines passed to them, so other reports can use them.
 */
#include "dmTvxInmateDetailsReleaseReport.h"
#include "SignedPrint.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"

TdtmTvxInmateDetailsReleaseReport *dtmTvxInmateDetailsReleaseReport = nullptr;

namespace {

using ReportTexts::Trimmed;

bool flag(const report::Pipeline &p, const char *field) {
    return ReportTexts::IsTrue(p, QLatin1String(field));
}

// "NAME (NUMBER)", either part alone, or empty.
QString officer(const report::Pipeline &p, const char *name, const char *number) {
    const QString n = Trimmed(p, name), no = Trimmed(p, number);
    if (no.isEmpty()) return n;
    return n.isEmpty() ? no : n + QStringLiteral(" (") + no + ')';
}

} // namespace

// Trimming removes the joining blank when one part is empty, so a date alone has no trailing
// blank. With both empty the result is empty, which the furlough text below relies on to leave out
// its label.
QString DateAndTimeText(const report::Pipeline &p, const char *date, const char *time) {
    return (ReportTexts::ShortDate(p.value(QLatin1String(date))) + ' ' +
            ReportTexts::ShortTime(p.value(QLatin1String(time))))
        .trimmed();
}

// Goes through the release boxes in a fixed order, which is the order printed. With RELTIMESERVED
// and RELTXR ticked and RELTXRTO holding "County", the result is "Time Served; Transferred:
// County". With no box ticked it is empty, and the caller supplies the wording for that.
QString ReleaseReasonsText(const report::Pipeline &b) {
    QStringList reasons;
    // A reason with its details; details left empty are skipped.
    auto add = [&](const char *box, const QString &caption, QStringList details = {}) {
        // The box decides, not the details: text left in a detail field is ignored while its box
        // is not ticked.
        if (!flag(b, box)) return;
        // Qt treats a null and an empty string as equal, so this drops both kinds and no stray
        // comma or colon is printed.
        details.removeAll(QString());
        reasons << (details.isEmpty() ? caption
                                      : caption + QStringLiteral(": ") + details.join(QStringLiteral(", ")));
    };
    add("RELESCAPE", QStringLiteral("Escape"));
    add("RELTIMESERVED", QStringLiteral("Time Served"));
    add("RELOTH", QStringLiteral("Other"), {Trimmed(b, "RELOTHCOM")});
    add("RELROR", QStringLiteral("ROR/PTR/OTHER"), {Trimmed(b, "RELRORPER")});
    add("RELCOURTORDER", QStringLiteral("Court Order"), {Trimmed(b, "RELCOURTAUTH")});
    add("RELTXR", QStringLiteral("Transferred"), {Trimmed(b, "RELTXRTO")});
    add("RELDEMANDAGENCY", QStringLiteral("Demanding Agency"), {Trimmed(b, "RELDEMANDAGNCYDESC")});
    add("RELEXT", QStringLiteral("Extradited To"), {Trimmed(b, "RELEXTTO")});
    add("RELCARECENTER", QStringLiteral("Care Center"), {Trimmed(b, "RELCARECENTERDESC")});
    const QString power = Trimmed(b, "POWERNO");
    // The label is added only when there is a number. A bare "Power No.: " would not be empty, so
    // it would survive the removal of empty details and be printed.
    add("BONDOUT", QStringLiteral("Bond Out Payment"),
        {db::Money::fromVariant(b.value(QStringLiteral("BONDOUTAMOUNT"))).toCurrencyText(),
         power.isEmpty() ? QString() : QStringLiteral("Power No.: ") + power});
    // Built beforehand for the same reason: the caption is joined on only when there is a date or
    // a time to follow it.
    const QString furlough = DateAndTimeText(b, "RELFURRETD", "RELFURRETT");
    add("RELFUR", QStringLiteral("Furlough Person"),
        {Trimmed(b, "RELFURPER"),
         furlough.isEmpty() ? QString() : QStringLiteral("Furlough Date: ") + furlough});
    return reasons.join(QStringLiteral("; "));
}

// Adds the cases to a band of the caller's report, starting at height y, with charges and
// dispositions nested under each case. The pipelines are captured by reference in functions that
// run during printing, so they must outlive the report. The caller also has to have linked them,
// cases to booking and the other two to the case; nothing here does so.
void AddCaseSubReports(report::Report &rpt, report::Band &band, double y, report::Pipeline &pc, report::Pipeline &ph,
                       report::Pipeline &pd) {
    using report::ElementKind;
    using ReportLayout::Caption;
    using ReportLayout::Text;
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);
    const QFont section(QStringLiteral("Arial"), 9, QFont::Bold);
    report::Report *cases = rpt.addSubReport(band, QStringLiteral("subCases"), {0, y, w, 0});
    cases->pipeline = &pc;
    report::Band &ct = cases->titleBand;
    ct.height = 11;
    auto *casesCaption = ct.addLabel(QStringLiteral("lblCases"), {0, 3, w, 4.5}, QStringLiteral("Cases"));
    casesCaption->font = section;
    ct.add(ElementKind::Line, QStringLiteral("linCases"), {0, 7.6, w, 0.3})->penWidth = 0.2;
    auto *noCases = ReportLayout::Text(ct, QStringLiteral("txtNoCases"), 0, 8.5, w,
                                       [] { return QStringLiteral("This booking has no cases."); });
    // Decided when the band is about to be printed, since the rows depend on the booking then
    // current. The height set here replaces the 11 above: 13 leaves room for the sentence at 8.5,
    // and 9 closes the gap when there are cases.
    ct.beforePrint = [&pc, noCases](report::Band &b) {
        const bool none = pc.rows().empty();
        noCases->visible = none;
        b.height = none ? 13 : 9;
    };

    report::Group *kase = cases->addGroup(QStringLiteral("Case"), &pc, QString());
    // Case numbers are told apart together with their booking. The bar keeps the two parts from
    // running together: booking 1 with case 23 gives "1|23" and booking 12 with case 3 gives
    // "12|3", where plain joining would give "123" for both.
    kase->key = [&pc] {
        return QVariant(pc.text(QStringLiteral("BOOKNO")) + '|' + pc.text(QStringLiteral("CASENO")));
    };
    report::Band &ch = kase->header;
    ch.height = 15;
    const double cx = 4;
    // Puts a caption and its value side by side, the value starting at x + capW. It returns the
    // value's element so that the caller can go on to change it, as the case number does to become
    // bold.
    auto casePair = [&](const char *name, double x, double y, double capW, double valW,
                        const QString &caption, std::function<QString()> text) {
        Caption(ch, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        auto *t = Text(ch, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW, std::move(text));
        ReportLayout::ShrinkToFit(*t);
        return t;
    };
    auto caseField = [&pc](const char *f) { return [&pc, f] { return Trimmed(pc, f); }; };
    casePair("CaseNo", cx, 1, 18, 30, QStringLiteral("Case No:"), caseField("CASENO"))->font = bold;
    casePair("CourtCaseNum", cx + 50, 1, 26, 40, QStringLiteral("Court Case No:"), caseField("COURTCASENUM"));
    // The value begins at cx + 118 + 14, so a width of w - cx - 132 takes it exactly to the right
    // edge.
    casePair("CaseStatus", cx + 118, 1, 14, w - cx - 132, QStringLiteral("Status:"), [&pc] {
        // The code where the status has no description.
        const QString desc = Trimmed(pc, "STATUSDESC");
        return desc.isEmpty() ? Trimmed(pc, "STATUS") : desc;
    });
    casePair("ArrestNo", cx, 5.5, 18, 30, QStringLiteral("Arrest No:"), caseField("ARRESTNO"));
    casePair("Agency", cx + 50, 5.5, 26, 40, QStringLiteral("Agency:"), caseField("AGENCYNAME"));
    casePair("Court", cx + 118, 5.5, 14, w - cx - 132, QStringLiteral("Court:"),
             [&pc] { return ReportTexts::Court(pc, QStringLiteral("COURT")); });
    // A long name of who set the bond goes on below in its column, the case's band growing with it:
    // its first line stands level with the line's texts, and it wraps where a line and a blank after
    // it would not fit, so that it never runs into the amount.
    Caption(ch, QStringLiteral("lblBondBy"), cx, 10, 26, QStringLiteral("Bond Given By:"));
    // With cx at 4 the name's column runs from 30 to 94 and the amount's caption starts at 96. The
    // width of one blank is taken off below, so the text turns to a new line a little before 94.
    auto *bondBy = Text(ch, QStringLiteral("txtBondBy"), cx + 26, 10.5, 64,
                        [&pc] { return ReportTexts::BondGivenBy(pc); });
    bondBy->wordWrap = true;
    bondBy->stretch = true;
    bondBy->alignment = Qt::AlignLeft | Qt::AlignTop;
    bondBy->rect.setWidth(bondBy->rect.width() - ReportLayout::TextWidth(bondBy->font, QStringLiteral(" ")));
    casePair("BondAmount", cx + 92, 10, 24, 40, QStringLiteral("Bond Amount:"),
             [&pc] { return ReportTexts::BondAmountText(pc); });
    // Returns a test rather than an answer, because the outcome changes with the current case. The
    // handlers below keep copies of it, so it stays usable after this function has returned.
    const auto masked = ReportLayout::GuardSealedCase(ch, pc, cx, w - cx);
    // A sealed case the user may not see shows none of its charges or dispositions.
    auto hideWhenMasked = [masked](report::Band &b) {
        const bool hide = masked();
        for (auto &e : b.elements)
            e->visible = !hide;
        b.visible = !hide;
    };

    // The case's own facts are in the group header; the detail adds no height of its own and just
    // carries the two sub-reports.
    cases->detail.height = 0;
    struct Col {
        const char *name, *caption;
        double x, w;
    };
    // Charges: captions above the first one.
    report::Report *charges = cases->addSubReport(cases->detail, QStringLiteral("subCharges"), {0, 0, w, 0});
    charges->pipeline = &ph;
    // The disposition ends at cx + 166, which is 170, and the bond amount takes the last 24 mm. A
    // printable width below 194 would make the two overlap.
    const Col chargeCols[] = {
        {"ChargeNo", "Charge No", cx + 4, 20},      {"Counts", "Counts", cx + 24, 12},
        {"FSN", "Section No", cx + 36, 28},         {"FSDesc", "Charge Description", cx + 64, 62},
        {"ChrgDispo", "Disposition", cx + 126, 40}, {"ChargeBond", "Bond Amount", w - 24, 24}};
    report::Band &cht = charges->titleBand;
    cht.height = 5;
    for (const Col &c : chargeCols) {
        auto *l = Caption(cht, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 0.5, c.w,
                          QLatin1String(c.caption));
        // Sets this one caption to the right, over amounts that are right-aligned too. The names
        // are compared by content, not by pointer.
        if (qstrcmp(c.name, "ChargeBond") == 0) l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    cht.add(ElementKind::Line, QStringLiteral("linChargeCaptions"), {cx + 4, 4.7, w - cx - 4, 0.3})
        ->penWidth = 0.15;
    // The order matters: the first call sets the band visible for an open case, and the test for
    // no charges then hides it again. The other way round, captions would be printed above
    // nothing.
    cht.beforePrint = [&ph, hideWhenMasked](report::Band &b) {
        hideWhenMasked(b);
        if (ph.rows().empty()) b.visible = false;
    };
    report::Band &chd = charges->detail;
    chd.height = 4.4;
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    // Takes position and width from the caption's column, so a column changed in the table moves
    // its heading and its values together.
    auto chargeText = [&](const Col &c, std::function<QString()> text, Qt::Alignment align) {
        return Text(chd, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.2, c.w, std::move(text),
                    align);
    };
    auto chargeField = [&ph](const char *f) { return [&ph, f] { return Trimmed(ph, f); }; };
    chargeText(chargeCols[0], chargeField("CHARGENO"), top);
    chargeText(chargeCols[1], chargeField("COUNTS"), top);
    chargeText(chargeCols[2], chargeField("FSN"), top);
    // A long description wraps and grows downwards. The other texts of the row are aligned to the
    // top so that they stay level with its first line.
    auto *desc =
        chd.add(ElementKind::Memo, QStringLiteral("txtFSDesc"), {chargeCols[3].x, 0.2, chargeCols[3].w, 4});
    desc->field = QStringLiteral("FSDESC");
    desc->font = ReportLayout::Font();
    desc->alignment = top;
    desc->stretch = true;
    chargeText(chargeCols[4], chargeField("CHRGDISPO"), top)->wordWrap = true;
    chargeText(
        chargeCols[5], [&ph] { return ReportTexts::ChargeBondAmount(ph); }, Qt::AlignRight | Qt::AlignTop);
    // Asked again for each charge row; hiding the captions alone would still print the charges of
    // a sealed case.
    chd.beforePrint = hideWhenMasked;

    // Dispositions: below the charges, with their own captions.
    report::Report *dispos =
        cases->addSubReport(cases->detail, QStringLiteral("subDispositions"), {0, 0, w, 0});
    dispos->pipeline = &pd;
    // The columns join without gaps: with cx at 4 they start at 8, 52, 102, 132 and 154, and the
    // last runs to the right edge.
    const Col dispoCols[] = {{"DispoCode", "Disposition", cx + 4, 44},
                             {"DispoDesc", "Description", cx + 48, 50},
                             {"EntryDate", "Entered", cx + 98, 30},
                             {"NextDispo", "Next Date", cx + 128, 22},
                             {"EntryBy", "Entered By", cx + 150, w - cx - 150}};
    report::Band &dt = dispos->titleBand;
    dt.height = 6;
    for (const Col &c : dispoCols)
        Caption(dt, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 1.5, c.w,
                QLatin1String(c.caption));
    dt.add(ElementKind::Line, QStringLiteral("linDispoCaptions"), {cx + 4, 5.7, w - cx - 4, 0.3})->penWidth =
        0.15;
    // Same order as for the charges: first the sealed test, which may turn the band on, then the
    // test for no rows, which may turn it off.
    dt.beforePrint = [&pd, hideWhenMasked](report::Band &b) {
        hideWhenMasked(b);
        if (pd.rows().empty()) b.visible = false;
    };
    report::Band &dd = dispos->detail;
    dd.height = 4.4;
    auto dispoField = [&pd](const char *f) { return [&pd, f] { return Trimmed(pd, f); }; };
    // Each text of the row can wrap and grow, so any of these columns may hold more than one line;
    // top alignment keeps their first lines level.
    auto dispoText = [&](const Col &c, std::function<QString()> text) {
        auto *t =
            Text(dd, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.2, c.w, std::move(text), top);
        t->wordWrap = true;
        t->stretch = true;
        return t;
    };
    // The dash appears only between two parts that are both there: code "A1" with text "Dismissed"
    // gives "A1 - Dismissed", and either alone is printed as it is. With one of them empty, code +
    // text is simply the other.
    dispoText(dispoCols[0], [&pd] {
        const QString code = Trimmed(pd, "DISPOCODE"), text = Trimmed(pd, "DISPOCODEDESC");
        return code.isEmpty() || text.isEmpty() ? code + text : code + QStringLiteral(" - ") + text;
    });
    dispoText(dispoCols[1], dispoField("DISPODESC"));
    // Date and time are printed as the pipeline gives them, without the short formatting used for
    // the next date. Trimming removes the blank when one of them is empty.
    dispoText(dispoCols[2],
              [&pd] { return (Trimmed(pd, "ENTRYDATE") + ' ' + Trimmed(pd, "ENTRYTIME")).trimmed(); });
    dispoText(dispoCols[3],
              [&pd] { return ReportTexts::ShortDate(pd.value(QStringLiteral("NEXTDISPODAY"))); });
    dispoText(dispoCols[4], dispoField("ENTRYBYOFF"));
    dd.beforePrint = hideWhenMasked;
    // Room under the case before the next one.
    kase->footer.height = 2;
}

// Sets up the pipelines without data. The links between them are made between pipelines, not
// datasets, so they hold when other datasets are bound later.
TdtmTvxInmateDetailsReleaseReport::TdtmTvxInmateDetailsReleaseReport(QObject *owner)
    : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmTvxInmateDetailsReleaseReport"));
    const QList<db::DataSet *> sigs = AddSignatureSlots(this, {{"dsInmateSig", sstInmate}, {"dsOfficerSig", sstOfficer}});
    dsInmateSig = sigs[0];
    dsOfficerSig = sigs[1];
    ppInmateInfo = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateInfo"), nullptr);
    // One sheet is for one booking, so the header dataset stays on its current row even if it
    // holds more.
    ppInmateInfo->range = report::Pipeline::Range::CurrentRecord;
    ppCases = std::make_unique<report::Pipeline>(QStringLiteral("ppCases"), nullptr);
    ppCases->setMaster(ppInmateInfo.get(), QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    // A case is its booking and number: its charges and dispositions are found by both.
    ppCharges = std::make_unique<report::Pipeline>(QStringLiteral("ppCharges"), nullptr);
    ppCharges->setMaster(ppCases.get(), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));
    ppTvxDispo = std::make_unique<report::Pipeline>(QStringLiteral("ppTvxDispo"), nullptr);
    ppTvxDispo->setMaster(ppCases.get(), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));
}

// Written here, where Report and Pipeline are complete types, as unique_ptr needs them to be when
// it deletes.
TdtmTvxInmateDetailsReleaseReport::~TdtmTvxInmateDetailsReleaseReport() = default;

// Keeps the pointers without reading rows. It must come before printing, and the datasets must
// stay alive until the sheet has been laid out. Their fields have to include BOOKNO, and CASENO
// below the booking, because the links go by these.
void TdtmTvxInmateDetailsReleaseReport::Bind(db::DataSet *header, db::DataSet *cases, db::DataSet *charges,
                                             db::DataSet *dispositions) {
    ppInmateInfo->dataSet = header;
    ppCases->dataSet = cases;
    ppCharges->dataSet = charges;
    ppTvxDispo->dataSet = dispositions;
}

void TdtmTvxInmateDetailsReleaseReport::PrintReleaseSheet() {
    // Built anew for each print, so heights and visibility changed while printing an earlier sheet
    // do not carry over.
    buildLayout();
    // The rows are the record view's scratch datasets, which its idle updates reuse once the
    // preview takes events: the whole sheet is laid out before it opens.
    if (PrintForSignatures(QStringLiteral("10"), CurrentBookNo, !CurrentBookNo.isEmpty(), *rptRelease)) return;
    // Reached only when the sheet was not handled for signing. The question is optional: if no
    // function has been set, or it answers no, the sheet goes straight to the printer.
    if (AskPreview && AskPreview())
        Preview(*rptRelease, false, true);
    else
        Print(*rptRelease);
}

// The sheet runs on the booking, so it has one group and one detail: facts in the group header,
// comments and cases in the detail, signatures in the summary. The pipelines are used by reference
// here and in the stored functions; the module owns both them and the report.
void TdtmTvxInmateDetailsReleaseReport::buildLayout() {
    using report::ElementKind;
    using ReportLayout::Caption;
    using ReportLayout::Text;
    rptRelease = std::make_unique<report::Report>();
    report::Report &rpt = *rptRelease;
    report::Pipeline &pb = *ppInmateInfo, &pc = *ppCases, &ph = *ppCharges, &pd = *ppTvxDispo;
    rpt.name = QStringLiteral("rptRelease");
    rpt.title = QStringLiteral("Release Sheet");
    rpt.pipeline = &pb;
    rpt.page.marginBottom = 12;
    AddStandardFooter(rpt);
    AddRepeatedTitle(rpt);
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);
    const QFont section(QStringLiteral("Arial"), 9, QFont::Bold);

    rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pb) + 2;

    // The inmate, the booking and its release: captions and values in rows of 5 mm.
    report::Group *booking = rpt.addGroup(QStringLiteral("Booking"), &pb, QStringLiteral("BOOKNO"));
    report::Band &bh = booking->header;
    // The rule lies 4.6 mm below the heading's top and the first row of values follows at 6. So
    // the heading at 18 has rows at 24 and 29, and the one at 36 has rows at 42, 47, 52 and 57.
    auto heading = [&](const char *name, double y, const QString &caption) {
        auto *l = bh.addLabel(QStringLiteral("lbl") + QLatin1String(name), {0, y, w, 4.5}, caption);
        l->font = section;
        bh.add(ElementKind::Line, QStringLiteral("lin") + QLatin1String(name), {0, y + 4.6, w, 0.3})
            ->penWidth = 0.2;
    };
    // Here x is the caption's left edge and the value follows at x + capW: the name has its
    // caption from 0 to 12 and its value from 12 to 100, short of the next caption at 104. Values
    // are shrunk to fit because their neighbours leave no room to grow.
    auto pair = [&](const char *name, double x, double y, double capW, double valW, const QString &caption,
                    std::function<QString()> text) {
        Caption(bh, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        auto *t = Text(bh, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW, std::move(text));
        ReportLayout::ShrinkToFit(*t);
        return t;
    };
    auto field = [&pb](const char *f) { return [&pb, f] { return Trimmed(pb, f); }; };

    heading("Inmate", 0, QStringLiteral("Inmate"));
    pair("Name", 0, 6, 12, 88, QStringLiteral("Name:"), [&pb] { return ReportTexts::InmateName(pb); })->font =
        bold;
    pair("Korvid", 104, 6, 16, 40, QStringLiteral("MNI No:"), field("KORVID"));
    pair("DOB", 0, 11, 12, 30, QStringLiteral("DOB:"),
         [&pb] { return ReportTexts::ShortDate(pb.value(QStringLiteral("DOB"))); });
    pair("Race", 44, 11, 11, 12, QStringLiteral("Race:"), field("RACE"));
    pair("Sex", 68, 11, 8, 12, QStringLiteral("Sex:"), field("SEX"));

    heading("BookingFacts", 18, QStringLiteral("Booking"));
    pair("BookNo", 0, 24, 22, 40, QStringLiteral("Booking No:"), field("BOOKNO"));
    pair("BookDateTime", 66, 24, 32, 40, QStringLiteral("Booking Date/Time:"),
         [&pb] { return DateAndTimeText(pb, "BOOKDATE", "BOOKTIME"); });
    pair("Cell", 0, 29, 22, 40, QStringLiteral("Cell:"), [&pb] { return ReportTexts::Cell(pb); });
    pair("Jurisdiction", 66, 29, 32, w - 98, QStringLiteral("Jurisdiction:"), field("JURISDICTION"));

    heading("Release", 36, QStringLiteral("Release"));
    pair("RelDateTime", 0, 42, 38, 50, QStringLiteral("Release Date/Time:"),
         [&pb] { return DateAndTimeText(pb, "RELDATE", "RELTIME"); });
    pair("RelOfficer", 0, 47, 38, 62, QStringLiteral("Releasing Officer:"),
         [&pb] { return officer(pb, "RELOFFNAME", "RELOFFNO"); });
    pair("RelSupervisor", 102, 47, 22, w - 124, QStringLiteral("Supervisor:"),
         [&pb] { return officer(pb, "RELSUPNAME", "RELSUPNO"); });
    // The flags are independent, so several can be listed: HOLD and DONOTREL give "Hold, Do Not
    // Release". "None" is printed when none is set, so the line is not mistaken for one left
    // unfilled.
    pair("Holds", 0, 52, 38, w - 38, QStringLiteral("Holds:"), [&pb] {
        QStringList holds;
        if (flag(pb, "HOLD")) holds << QStringLiteral("Hold");
        if (flag(pb, "HOLDEXT")) holds << QStringLiteral("Hold For Extradition On Release");
        if (flag(pb, "DONOTREL")) holds << QStringLiteral("Do Not Release");
        return holds.isEmpty() ? QStringLiteral("None") : holds.join(QStringLiteral(", "));
    });
    Caption(bh, QStringLiteral("lblReasons"), 0, 57, 38, QStringLiteral("Reasons For Release:"));
    // The last row of the header, so a long list of reasons can wrap and push the end of the band
    // down without covering anything.
    auto *reasons = Text(bh, QStringLiteral("txtReasons"), 38, 57, w - 38, [&pb] {
        const QString r = ReleaseReasonsText(pb);
        return r.isEmpty() ? QStringLiteral("None given.") : r;
    });
    reasons->wordWrap = true;
    reasons->stretch = true;
    bh.height = 62;

    // The comments, then the cases.
    report::Band &d = rpt.detail;
    d.height = 6;
    Caption(d, QStringLiteral("lblRelComment"), 0, 0.5, 38, QStringLiteral("Release Comments:"));
    auto *comments = d.add(ElementKind::Memo, QStringLiteral("txtRelComment"), {38, 0.5, w - 38, 4.5});
    comments->field = QStringLiteral("RELCOMMENT");
    comments->font = ReportLayout::Font();
    comments->alignment = Qt::AlignLeft | Qt::AlignTop;
    comments->stretch = true;
    // The memo is bound by field name instead of a function, so it is told here which pipeline
    // holds the field.
    comments->pipeline = &pb;

    // Starts at 6, the planned height of the comments row, so the cases come below the comments.
    AddCaseSubReports(rpt, d, 6, pc, ph, pd);

    // Signatures under the last case, kept together on one page.
    report::Band &sum = rpt.summary;
    sum.height = 34;
    const struct {
        const char *name, *caption;
        double x, width;
    } signatures[] = {{"Inmate", "Inmate Signature", 0, 90},
                      {"InmateDate", "Date", 100, 35},
                      {"Officer", "Releasing Officer Signature", 0, 90},
                      {"OfficerDate", "Date", 100, 35}};
    // The first two entries form the inmate's row and the last two the officer's; even entries are
    // signatures and odd ones dates. The order of the table therefore matters both for the heights
    // and for choosing the signature.
    for (int i = 0; i < 4; ++i) {
        const auto &g = signatures[i];
        const double y = i < 2 ? 17 : 31;
        // The signer's signature over the line, once captured.
        if (i % 2 == 0)
            AddSignatureImage(sum, QStringLiteral("imgSig") + QLatin1String(g.name), {g.x, y - 14, g.width, 9.5},
                              i == 0 ? dsInmateSig : dsOfficerSig);
        sum.add(ElementKind::Line, QStringLiteral("linSig") + QLatin1String(g.name),
                {g.x, y - 4.2, g.width, 0.3})
            ->penWidth = 0.2;
        Caption(sum, QStringLiteral("lblSig") + QLatin1String(g.name), g.x, y - 4, g.width,
                QLatin1String(g.caption));
    }
}
