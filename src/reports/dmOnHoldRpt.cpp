/*
 * Prints the held inmates of a facility with their cases, charges and bond totals from one joined
 * query. OnHold binds the facility and the user's right to sealed cases, opens the query and has
 * buildLayout set up a fresh report for Preview. The joined rows are folded back into three
 * levels: a booking group, a case group within it and a detail line per charge. One sealed-case
 * test governs the charge lines, the total and the case footer alike.
 */
#include "dmOnHoldRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmOnHoldRpt *dtmOnHoldRpt = nullptr;

namespace {

// Every held, present inmate of the facility with each case and each charge (an inmate without
// cases keeps one row).
QString onHoldSql() {
    // The condition put in for %1 belongs to the join and not to the WHERE, so an inmate whose
    // cases all fail it still keeps a row with empty case columns. Charges hang on the case in the
    // same way: cases with three charges and with none give 3 + 1 = 4 rows. The sort by booking,
    // case and charge keeps the rows of each group together.
    return QStringLiteral(
               "SELECT A.BOOKTIME, A.BOOKDATE, A.BOOKNO, A.KORVID, A.LNAME, A.MNAME, A.FNAME, A.TITLE, "
               "A.CLASSCODE, "
               "A.CLASSCODEDESC, A.CELLNO, A.SEX, A.RACE, A.AGE, A.DOB, A.FACILITY, A.RELDEMANDAGNCYDESC, "
               "A.WORKRELTYPE, "
               "A.JURISDICTION, A.TRUSTYSTATUS, "
               "B.BONDLEOAMOUNT, B.COURT, B.COURTCASENUM, B.ARR_DATE, B.ARR_TIME, B.CaseStartTime, "
               "B.CaseEndTime, "
               "B.CASEESTIMATEDENDTIME, B.ACTIVE, B.CANCEL, B.SEAL, B.CASENO, B.COMMENTS, B.SENTEND, "
               "B.AGENCYNAME, "
               "B.STATUS, "
               "B.AGENCY, B.BONDJUDGEAMOUNT, B.STATUSDESC, "
               "H.COUNTS, H.FCICCODEV, H.FSN, H.FSDESC, H.CHRGDISPO, H.STATUSDESC AS Expr1, H.CHARGENO, "
               "H.BONDCHARGEAMOUNT "
               "FROM TARVEX A (READUNCOMMITTED) "
               "LEFT OUTER JOIN (SELECT * FROM TVXCASE (READUNCOMMITTED)) B ON B.BOOKNO = A.BOOKNO AND %1 "
               "LEFT OUTER JOIN (SELECT * FROM TVXCHARGE (READUNCOMMITTED)) H "
               "ON H.CASENO = B.CASENO AND H.BOOKNO = B.BOOKNO AND H.KORVID = B.KORVID "
               "WHERE (A.NAMERELEAS = 0 OR A.NAMERELEAS IS NULL) AND A.HOLD = 1 AND A.FACICODE = :FaciCode "
               "ORDER BY A.LNAME, A.FNAME, A.BOOKNO, B.CASENO, H.CHARGENO")
        .arg(sealedcases::CaseVisible(QStringLiteral("B")));
}

} // namespace

TdtmOnHoldRpt::TdtmOnHoldRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmOnHoldRpt"));
    // The SQL text, with its case condition, is fixed once here; what changes from run to run is
    // bound in OnHold.
    qryOnHold = NewModuleQuery(this, "qryOnHold", dbJail, onHoldSql());
    ppOnHold = std::make_unique<report::Pipeline>(QStringLiteral("OnHold"), qryOnHold);
}

TdtmOnHoldRpt::~TdtmOnHoldRpt() = default;

// Only places elements and hands over functions; these read the current row of ppOnHold when a
// band prints. The report must be new, since groups and variables are added to it.
void TdtmOnHoldRpt::buildLayout(report::Report &rpt) {
    using report::ElementKind;
    report::Pipeline &pp = *ppOnHold;
    rpt.pipeline = &pp;
    rpt.title = QStringLiteral("Inmates On Hold Report");
    // Must come before the printable width is read, because the columns on the right are measured
    // from the landscape width.
    SetLandscapeLetter(rpt);
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);

    rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pp) + 2;
    AddRepeatedTitle(rpt);

    // The inmate: captions, then the inmate's line under them.
    report::Group *booking = rpt.addGroup(QStringLiteral("Booking"), &pp, QStringLiteral("BOOKNO"));
    report::Band &bh = booking->header;
    bh.height = 10.5;
    auto *sep = bh.add(ElementKind::Line, QStringLiteral("linBooking"), {0, 0.3, w, 0.5});
    sep->penWidth = 0.3;
    // One column of the inmate's block: the caption and the value below it share x and width, and
    // name becomes the ending of both element names.
    struct Col {
        const char *name, *caption;
        double x, w;
        std::function<QString()> text;
    };
    // The columns adjoin, each x being the former x plus its width: 0 + 50 = 50, 50 + 27 = 77, and
    // so on to 231, where the last takes the rest of the page. Widening one means moving those
    // after it.
    const Col cols[] = {
        {"Name", "Name", 0, 50, [&pp] { return ReportTexts::InmateName(pp); }},
        {"BookNo", "Booking No", 50, 27, [&pp] { return pp.text(QStringLiteral("BOOKNO")); }},
        {"Korvid", "MNI No", 77, 27, [&pp] { return pp.text(QStringLiteral("KORVID")); }},
        {"CellNo", "Cell Assigned", 104, 26, [&pp] { return ReportTexts::Cell(pp); }},
        {"Sex", "Gender", 130, 13, [&pp] { return pp.text(QStringLiteral("SEX")); }},
        {"Age", "Age", 143, 8, [&pp] { return pp.text(QStringLiteral("AGE")); }},
        {"DOB", "DOB", 151, 20, [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); }},
        {"Class", "Classification Code/Description", 171, 51,
         [&pp] {
             return ReportTexts::ClassCode(pp) + QStringLiteral(" / ") + ReportTexts::ClassCodeDesc(pp);
         }},
        {"Race", "Race", 222, 9, [&pp] { return pp.text(QStringLiteral("RACE")); }},
        {"DemandAgency", "Demanding Agency", 231, w - 231,
         [&pp] { return pp.text(QStringLiteral("RELDEMANDAGNCYDESC")); }},
    };
    for (const Col &c : cols) {
        ReportLayout::Caption(bh, QStringLiteral("lbl") + QLatin1String(c.name), c.x, 1.2, c.w,
                              QLatin1String(c.caption));
        auto *t =
            ReportLayout::Text(bh, QStringLiteral("txt") + QLatin1String(c.name), c.x, 5.6, c.w, c.text);
        ReportLayout::ShrinkToFit(*t);
    }
    // Found by the name built in the loop from the first column; renaming that column would break
    // this, as the result is used without a check.
    bh.find(QStringLiteral("txtName"))->font = bold;

    // Each case; an inmate without cases leaves the case group empty.
    report::Group *kase = rpt.addGroup(QStringLiteral("Case"), &pp, QString());
    // The booking is part of the key, so equal case numbers of two bookings stay separate groups.
    // The bar keeps the parts apart: booking 12 with case 3 gives 12|3 and booking 1 with case 23
    // gives 1|23, which would both be 123 without it.
    kase->key = [&pp] {
        return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("CASENO")));
    };
    report::Band &ch = kase->header;
    ch.height = 10;
    const double cx = 6;
    // Caption at x, value directly after it: Agency has its caption at 6 and its value from 33 to
    // 71, and Court starts at 73.
    auto casePair = [&](const char *name, double x, double capW, double valW, const QString &caption,
                        std::function<QString()> text) {
        ReportLayout::Caption(ch, QStringLiteral("lbl") + QLatin1String(name), x, 0.8, capW, caption);
        ReportLayout::ShrinkToFit(*ReportLayout::Text(ch, QStringLiteral("txt") + QLatin1String(name),
                                                      x + capW, 0.8, valW, std::move(text)));
    };
    casePair("Agency", cx, 27, 38, QStringLiteral("Charge Location:"),
             [&pp] { return pp.text(QStringLiteral("AGENCY")); });
    casePair("Court", cx + 67, 11, 65, QStringLiteral("Court:"),
             [&pp] { return ReportTexts::Court(pp, QStringLiteral("COURT")); });
    casePair("CaseNo", cx + 145, 15, 34, QStringLiteral("Case No:"),
             [&pp] { return pp.text(QStringLiteral("CASENO")); });
    casePair("SentEnd", cx + 196, 23, 41, QStringLiteral("Release Date:"),
             [&pp] { return ReportTexts::ShortDateTime(pp.value(QStringLiteral("SENTEND"))); });
    // Shared by the captions, the charge line and the footer, so the amounts and their total stand
    // in one column, 36 wide at the right edge.
    const double codeX = cx + 4, descX = cx + 50, bondX = w - 36;
    ReportLayout::Caption(ch, QStringLiteral("lblChargeCode"), codeX, 5.5, 40, QStringLiteral("Charge Code"));
    ReportLayout::Caption(ch, QStringLiteral("lblChargeDesc"), descX, 5.5, 120,
                          QStringLiteral("Charge Description"));
    ReportLayout::Caption(ch, QStringLiteral("lblBondAmount"), bondX, 5.5, 36, QStringLiteral("Bond Amount"))
        ->alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto *capLine = ch.add(ElementKind::Line, QStringLiteral("linCaptions"), {codeX, 9.6, w - codeX, 0.4});
    capLine->penWidth = 0.15;
    // The test returned here is asked again by the charge line, the case total and the case
    // footer. A masked case thus prints no charges, adds nothing to the sum and shows neither
    // total nor comments.
    const auto masked = ReportLayout::GuardSealedCase(ch, pp, cx, w - cx);

    // The charge line.
    report::Band &d = rpt.detail;
    d.height = 4.4;
    // Aligned to the top because the description may stretch over several lines; code and bond
    // amount then stay beside its first line.
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    ReportLayout::Text(
        d, QStringLiteral("txtFCICCodeV"), codeX, 0.2, 44,
        [&pp] { return pp.text(QStringLiteral("FCICCODEV")); }, top);
    auto *desc = d.add(ElementKind::Memo, QStringLiteral("txtFSDesc"), {descX, 0.2, bondX - descX - 4, 4});
    desc->field = QStringLiteral("FSDESC");
    desc->font = ReportLayout::Font();
    desc->stretch = true;
    desc->alignment = top;
    ReportLayout::Text(
        d, QStringLiteral("txtChargeBond"), bondX, 0.2, 36,
        [&pp] { return ReportTexts::ChargeBondAmount(pp); }, Qt::AlignRight | Qt::AlignTop);
    // A case without charges still has one joined row, with a null CHARGENO; hiding the band
    // avoids an empty line under the case header.
    d.beforePrint = [&pp, masked](report::Band &b) {
        b.visible = !pp.isNull(QStringLiteral("CHARGENO")) && !masked();
    };

    // The case's total of its charges, then its comments.
    report::Variable *caseTotal =
        rpt.addVariable(QStringLiteral("varCaseTotal"), report::Variable::Reset::Group, kase);
    // The sum starts as a Money value, the type that onCalc and format convert from, and value is
    // set along with it so it does not depend on a first reset.
    caseTotal->initial = QVariant::fromValue(db::Money());
    caseTotal->value = caseTotal->initial;
    // Adds up the charges of the current case: 500.00 and 250.00 give 750.00. The next case starts
    // again from initial.
    caseTotal->onCalc = [&pp, masked](report::Variable &v) {
        if (masked()) return;
        v.value = QVariant::fromValue(db::Money::fromVariant(v.value) +
                                      db::Money::fromVariant(pp.value(QStringLiteral("BONDCHARGEAMOUNT"))));
    };
    caseTotal->format = [](const QVariant &v) { return db::Money::fromVariant(v).toCurrencyText(); };
    report::Band &cf = kase->footer;
    cf.height = 10;
    auto *totLine = cf.add(ElementKind::Line, QStringLiteral("linTotals"), {bondX, 0.3, 36, 0.4});
    totLine->penWidth = 0.15;
    ReportLayout::Caption(cf, QStringLiteral("lblTotals"), bondX - 30, 0.8, 28, QStringLiteral("Totals"))
        ->alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto *ct = cf.add(ElementKind::Variable, QStringLiteral("varCaseBondTotal"), {bondX, 0.8, 36, 4});
    ct->variable = caseTotal;
    ct->font = bold;
    ct->alignment = Qt::AlignRight | Qt::AlignVCenter;
    ReportLayout::Caption(cf, QStringLiteral("lblComments"), codeX, 5.2, 18, QStringLiteral("Comments:"));
    auto *comments = ReportLayout::Text(
        cf, QStringLiteral("txtComments"), codeX + 18, 5.2, w - codeX - 18,
        [&pp] { return ReportTexts::CaseComments(pp, QStringLiteral("COMMENTS")); }, top);
    // Made as a plain text first to get its text function, then turned into a memo so long
    // comments can wrap and stretch the footer.
    comments->kind = ElementKind::Memo;
    comments->stretch = true;
    // Hidden for an inmate without cases, whose CASENO is null. A case without charges keeps its
    // footer, so its comments still print.
    cf.beforePrint = [&pp, masked](report::Band &b) {
        b.visible = !pp.isNull(QStringLiteral("CASENO")) && !masked();
    };
}

// The work runs as a function inside RunEntry, which is also given the query it uses; a return in
// it leaves only that function.
void TdtmOnHoldRpt::OnHold() {
    RunEntry(
        [this] {
            ui::setScreenCursor(Qt::WaitCursor);
            qryOnHold->close();
            qryOnHold->setParam(QStringLiteral("FaciCode"), xsFacilityID);
            // Bound before opening, like the facility, and anew on each run, so the rows follow
            // the rights of the user who is running the report.
            sealedcases::Bind(*qryOnHold, ReportUserSeesSealed());
            qryOnHold->open();
            if (qryOnHold->isEmpty()) {
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(QStringLiteral("No active inmates were found."));
                return;
            }
            // Created after the check for rows, so a run that finds nothing leaves the former
            // report in place.
            rptOnHoldInmates = std::make_unique<report::Report>();
            rptOnHoldInmates->name = QStringLiteral("rptOnHoldInmates");
            buildLayout(*rptOnHoldInmates);
            Preview(*rptOnHoldInmates);
        },
        {qryOnHold});
}
