/*
 * Prints the present inmates of a facility who have a case still waiting for its first appearance,
 * with bonds, charges and totals. The constructor makes three queries, chains their pipelines from
 * booking to case to charge, and puts the same conditions into all three so that the levels agree
 * on which cases count. FirstAppearance binds the facility and the user's sealed right, opens the
 * queries, writes the audit entry, then has buildLayout fill a new report for the preview. While
 * printing, charge amounts add up to a case total, which each case footer passes on to the
 * inmate's total.
 */
#include "dmFirstAppearanceRpt.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <algorithm>

TdtmFirstAppearanceRpt *dtmFirstAppearanceRpt = nullptr;

namespace {

// The three statements share their conditions (TVX the booking, C the case): the facility, the
// two macros.
const char *const kFrom = "FROM TVXCASE C (READUNCOMMITTED) "
                          "JOIN TARVEX TVX (READUNCOMMITTED) ON TVX.BOOKNO = C.BOOKNO "
                          "WHERE TVX.FACICODE = :FACICODE &Where &CutOffSubQuery ";

// Serves as both the select list and the GROUP BY list of qryBooking. A column added here is
// therefore grouped as well, which SQL demands of a plain column in a grouped query.
const char *const kBookingColumns =
    "TVX.BOOKNO, TVX.KORVID, TVX.BOOKTIME, TVX.LNAME, TVX.BOOKDATE, TVX.MNAME, TVX.FNAME, TVX.TITLE, "
    "TVX.CLASSCODE, TVX.CLASSCODEDESC, TVX.CELLNO, TVX.SEX, TVX.RACE, TVX.AGE, TVX.DOB, TVX.FACILITY, "
    "TVX.WORKRELTYPE, TVX.JURISDICTION, TVX.TRUSTYSTATUS";

// Present inmates, cases without their first appearance; none sealed from the officer.
QString pendingWhere() {
    // A null flag counts as not done, just like 0; a plain "= 0" test would drop those rows. The
    // text starts with AND because the macro stands right after the facility condition, and ends
    // with a blank because the cut-off macro follows it.
    return QStringLiteral(
               "AND (TVX.NAMERELEAS = 0 OR TVX.NAMERELEAS IS NULL) AND (C.FIRSTAPPEARANCEDONE = 0 OR "
               "C.FIRSTAPPEARANCEDONE IS NULL) AND ") +
           sealedcases::CaseVisible(QStringLiteral("C")) + QLatin1Char(' ');
}
// A booking is listed when one of its pending cases was added by the cut-off moment (bound).
QString cutOffWhere() {
    // The subquery picks bookings, not cases, so one early case brings in all the pending ones.
    // With a cut-off of 08:00, a booking with cases added at 07:30 and 09:15 prints both, while a
    // booking with only the 09:15 case is left out. The alias X keeps these tests apart from the
    // outer case C.
    return QStringLiteral(
               " AND C.BOOKNO IN (SELECT X.BOOKNO FROM TVXCASE X (READUNCOMMITTED) WHERE "
               "(X.FIRSTAPPEARANCEDONE = 0 OR X.FIRSTAPPEARANCEDONE IS NULL) AND X.AddDateTime <= :CutOff "
               "AND ") +
           sealedcases::CaseVisible(QStringLiteral("X")) + QStringLiteral(") ");
}

QString money(const db::Money &m) {
    return m.toCurrencyText();
}

} // namespace

// Works from the top down: the queries come first because the pipelines need them, each master
// pipeline comes before its detail, and the macros are filled last, in one loop over the finished
// queries. Nothing is opened here; FirstAppearance does that.
TdtmFirstAppearanceRpt::TdtmFirstAppearanceRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmFirstAppearanceRpt"));
    // The join to TVXCASE gives one row for each pending case, and GROUP BY folds them back into
    // one per booking: an inmate with three pending cases is listed once. Both %1 marks take the
    // same column list.
    qryBooking =
        NewModuleQuery(this, "qryBooking", dbJail,
                       QStringLiteral("SELECT %1 %2 GROUP BY %1 ORDER BY TVX.LNAME, TVX.FNAME, TVX.BOOKNO")
                           .arg(QLatin1String(kBookingColumns), QLatin1String(kFrom)));
    // The percent signs around HOLD survive QString::arg, which replaces only a percent sign
    // followed by a digit. HoldInmate becomes 1 for a status containing "hold" in any letter case;
    // the layout reads it to show the hold notice. No blank is needed after %1 because kFrom ends
    // with one.
    qryCases = NewModuleQuery(
        this, "qryCases", dbJail,
        QStringLiteral(
            "SELECT C.CASENO, C.BOOKNO, C.ARR_DATE, C.ARR_TIME, C.CaseStartTime, C.CaseEndTime, "
            "C.CASEESTIMATEDENDTIME, C.ATTORNEYNAME, C.GIVESUPATTORNEY, C.RETAINPRIVATEATTORNEY, "
            "C.PUBLICDEFENDERASSIGNED, C.STATESUNABLEAFFORDATTOR, C.NOTQUALIFYFORATTORN, "
            "C.UNDECIDEDONATTORN, C.BONDLEO, C.BONDLEOAUTH, C.BONDLEOAMOUNT, C.BONDJUD, C.BONJUDNAME, "
            "C.BONDJUDGEAMOUNT, C.BONDNONE, C.COURT, C.COURTCASENUM, C.COMMENTS, C.AGENCYNAME, C.STATUS, "
            "C.AGENCY, C.STATUSDESC, C.SEAL, "
            "CASE WHEN UPPER(C.STATUS) LIKE '%HOLD%' THEN 1 ELSE 0 END AS HoldInmate %1"
            "ORDER BY TVX.LNAME, TVX.FNAME, C.CASENO")
            .arg(QLatin1String(kFrom)));
    // Joins back to the case and the booking so that the two macros, which name C and TVX, fit
    // this statement as well. Without those joins the charges of finished or sealed cases could
    // not be filtered here.
    qryCharges = NewModuleQuery(
        this, "qryCharges", dbJail,
        QStringLiteral(
            "SELECT H.BOOKNO, H.CASENO, H.COUNTS, H.FCICCODEV, H.FSN, H.FSDESC, H.CHRGDISPO, H.STATUSDESC, "
            "H.CHARGENO, H.BONDCHARGEAMOUNT "
            "FROM TVXCHARGE H (READUNCOMMITTED) "
            "JOIN TVXCASE C (READUNCOMMITTED) ON C.BOOKNO = H.BOOKNO AND C.CASENO = H.CASENO "
            "JOIN TARVEX TVX (READUNCOMMITTED) ON TVX.BOOKNO = C.BOOKNO "
            "WHERE TVX.FACICODE = :FACICODE &Where &CutOffSubQuery "
            "ORDER BY H.CHARGENO"));
    ppBooking = std::make_unique<report::Pipeline>(QStringLiteral("ppBooking"), qryBooking);
    ppCases = std::make_unique<report::Pipeline>(QStringLiteral("Cases"), qryCases);
    // Ties the cases to the current booking, so the sub-report under an inmate runs over that
    // inmate's cases only.
    ppCases->setMaster(ppBooking.get(), QStringLiteral("BOOKNO"), QStringLiteral("BOOKNO"));
    ppCharges = std::make_unique<report::Pipeline>(QStringLiteral("Charges1"), qryCharges);
    // The link needs both fields, as does the join in qryCharges: a case is identified by its
    // booking together with its case number.
    ppCharges->setMaster(ppCases.get(), QStringLiteral("BOOKNO;CASENO"), QStringLiteral("BOOKNO;CASENO"));

    // The conditions hold for the module's one run.
    const bool cutOff = dtmSharedINI && dtmSharedINI->GetBooleanValue(
                                            QStringLiteral("Booking"),
                                            QStringLiteral("FirsAppereanceReportCutOffTimeUsed"), false);
    // Stays invalid when no cut-off is used, and is not bound in that case.
    QDateTime cutOffMoment;
    if (cutOff) {
        const QString text = dtmSharedINI->GetStringValue(QStringLiteral("Booking"),
                                                          QStringLiteral("FirsAppereanceReportCutOffTime"),
                                                          QStringLiteral("00:00"));
        // The format takes hours and minutes, so "8:30" is read as half past eight, while
        // "8:30:00" or an empty text is no valid time and falls to midnight.
        QTime t = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
        if (!t.isValid()) t = QTime(0, 0); // a setting that is no time counts as midnight
        // The cut-off falls on the day this module is created. With midnight, a booking whose
        // pending cases were all added later than 00:00 today is not listed, while one with a
        // pending case from yesterday is.
        cutOffMoment = QDateTime(TdtmTarvex::Now().date(), t);
    }
    // All three statements must get the same conditions; otherwise a booking could print without
    // its cases, or charges could be fetched for cases that are not listed.
    for (TKvxMSQuery *q : {qryBooking, qryCases, qryCharges}) {
        q->setMacro(QStringLiteral("Where"), pendingWhere());
        q->setMacro(QStringLiteral("CutOffSubQuery"), cutOff ? cutOffWhere() : QString());
        // The parameter occurs in the text only when cutOffWhere was put in, so it is bound under
        // the same condition.
        if (cutOff) q->setParam(QStringLiteral("CutOff"), cutOffMoment);
    }
}

// Defined here, where Report.h is included, because the header only forward-declares Pipeline and
// Report and unique_ptr needs the full types to delete them. The report is declared after the
// pipelines and so is destroyed before them, which matters because its callbacks hold references
// to them.
TdtmFirstAppearanceRpt::~TdtmFirstAppearanceRpt() = default;

// Nests two sub-reports: the main report runs over bookings, its detail holds the cases, and the
// detail of the cases holds the charges. The callbacks keep references to the module's pipelines
// and are evaluated while printing, so the pipelines must outlive the report. Local values that
// callbacks need later are captured by copy.
void TdtmFirstAppearanceRpt::buildLayout(report::Report &rpt) {
    using report::ElementKind;
    report::Pipeline &pb = *ppBooking, &pc = *ppCases, &ph = *ppCharges;
    rpt.pipeline = &pb;
    rpt.title = QStringLiteral("Inmates With First Appearance Pending");
    rpt.page = report::PageSetup();
    rpt.page.marginBottom = 19.05;
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont bold = ReportLayout::Font(true);

    rpt.titleBand.height = AddHeading(rpt, rpt.titleBand, rpt.title, &pb) + 2;
    AddRepeatedTitle(rpt);

    // The inmate.
    report::Group *booking = rpt.addGroup(QStringLiteral("Booking"), &pb, QStringLiteral("BOOKNO"));
    booking->keepTogether = true;
    report::Band &bh = booking->header;
    bh.height = 11;
    auto *sep = bh.add(ElementKind::Line, QStringLiteral("linBooking"), {0, 0.3, w, 0.5});
    sep->penWidth = 0.3;
    // Places a caption and, directly after it, its value. The value element is returned so that
    // the caller can change its font or fit, as is done for the name.
    auto pair = [&](const char *name, double x, double y, double capW, double valW, const QString &caption,
                    std::function<QString()> text) {
        ReportLayout::Caption(bh, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        return ReportLayout::Text(bh, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW,
                                  std::move(text));
    };
    auto *name =
        pair("Name", 0, 1.5, 11, 68, QStringLiteral("Name:"), [&pb] { return ReportTexts::InmateName(pb); });
    name->font = bold;
    ReportLayout::ShrinkToFit(*name);
    pair("Korvid", 82, 1.5, 14, 34, QStringLiteral("MNI No:"),
         [&pb] { return pb.text(QStringLiteral("KORVID")); });
    pair("BookNo", 134, 1.5, 19, 50, QStringLiteral("Booking No:"),
         [&pb] { return pb.text(QStringLiteral("BOOKNO")); });
    pair("CellNo", 0, 6, 23, 36, QStringLiteral("Cell Assigned:"), [&pb] { return ReportTexts::Cell(pb); });
    pair("Race", 61, 6, 10, 8, QStringLiteral("Race:"), [&pb] { return pb.text(QStringLiteral("RACE")); });
    pair("Sex", 80, 6, 13, 8, QStringLiteral("Gender:"), [&pb] { return pb.text(QStringLiteral("SEX")); });
    pair("BookDateTime", 102, 6, 31, 34, QStringLiteral("Booking Date/Time:"), [&pb] {
        return ReportTexts::ShortDate(pb.value(QStringLiteral("BOOKDATE"))) + ' ' +
               ReportTexts::ShortTime(pb.value(QStringLiteral("BOOKTIME")));
    });
    // A missing or unreadable birth date prints as blank, and a valid one with a four-digit year.
    pair("DOB", 169, 6, 9, 25, QStringLiteral("DOB:"), [&pb] {
        const QDateTime dob = pb.value(QStringLiteral("DOB")).toDateTime();
        return dob.isValid() ? dob.toString(QStringLiteral("MM/dd/yyyy")) : QString();
    });

    // Each case of the inmate, each with its charges: sub-reports in the detail flow.
    rpt.detail.height = 0;
    report::Report *cases = rpt.addSubReport(rpt.detail, QStringLiteral("subCases"), {0, 0, w, 0});
    cases->pipeline = &pc;
    report::Group *kase = cases->addGroup(QStringLiteral("Case"), &pc, QString());
    // The separator keeps the two parts apart: without it, booking 12 with case 3 and booking 1
    // with case 23 would both give "123" and count as the same case.
    kase->key = [&pc] {
        return QVariant(pc.text(QStringLiteral("BOOKNO")) + '|' + pc.text(QStringLiteral("CASENO")));
    };
    kase->keepTogether = true;
    report::Band &ch = kase->header;
    ch.height = 20;
    const double cx = 6;
    auto casePair = [&](const char *name, double x, double y, double capW, double valW,
                        const QString &caption, std::function<QString()> text) {
        ReportLayout::Caption(ch, QStringLiteral("lbl") + QLatin1String(name), x, y, capW, caption);
        return ReportLayout::Text(ch, QStringLiteral("txt") + QLatin1String(name), x + capW, y, valW,
                                  std::move(text));
    };
    casePair("CaseNo", cx, 1, 15, 30, QStringLiteral("Case No:"),
             [&pc] { return pc.text(QStringLiteral("CASENO")); });
    casePair("CourtCaseNum", cx + 48, 1, 25, 40, QStringLiteral("Court Case No:"),
             [&pc] { return pc.text(QStringLiteral("COURTCASENUM")); });
    // The text is fixed; whether it shows is decided anew for each case in the callback given to
    // GuardSealedCase below.
    auto *hold = ReportLayout::Text(ch, QStringLiteral("txtHold"), cx + 118, 1, 75,
                                    [] { return QStringLiteral("*** Hold For Another Agency ***"); });
    hold->font = bold;
    // Who set the bond, an officer's or a judge's name: room for as many capitals of average width
    // as the case keeps of either (60) and a blank before the amount, which moves along the line;
    // a name of wider capitals prints smaller.
    const QFont normal = ReportLayout::Font();
    // The alphabet's width divided by 26 is the average capital, times 60 for the name. If the
    // alphabet measures 52, the room is 52 * 60 / 26 = 120 plus one blank.
    const double bondByWidth =
        ReportLayout::TextWidth(normal, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) * 60 / 26 +
        ReportLayout::TextWidth(normal, QStringLiteral(" "));
    ReportLayout::ShrinkToFit(*casePair("BondBy", cx, 5.5, 25, bondByWidth, QStringLiteral("Bond Given By:"),
                                        [&pc] { return ReportTexts::BondGivenBy(pc); }));
    // Skips the indent, the caption's 25 and the name's room, plus a gap of 2: with a room of 120
    // the amount's caption starts at 6 + 25 + 120 + 2 = 153. The value then gets 35, or less if
    // the page ends sooner; on a width of 200 that leaves 200 - 153 - 23 = 24.
    const double amount = cx + 25 + bondByWidth + 2;
    casePair("BondAmount", amount, 5.5, 23, std::min(35.0, w - amount - 23), QStringLiteral("Bond Amount:"),
             [&pc] { return ReportTexts::BondAmountText(pc); });
    // The box reads its state from the named field, while the label beside it starts 4.5 further
    // right to clear the box's width of 3.6. The caption is a function because the first label is
    // put together from BondByLabel.
    auto check = [&](const char *name, double x, const char *field, double capW,
                     std::function<QString()> caption) {
        auto *c =
            ch.add(ElementKind::CheckBox, QStringLiteral("chk") + QLatin1String(name), {x, 10.2, 3.6, 3.6});
        c->field = QLatin1String(field);
        ReportLayout::Text(ch, QStringLiteral("lbl") + QLatin1String(name), x + 4.5, 10, capW,
                           std::move(caption));
    };
    check("BondLeo", cx, "BONDLEO", 28, [this] { return QStringLiteral("Bond By ") + BondByLabel(); });
    check("BondJud", cx + 36, "BONDJUD", 24, [] { return QStringLiteral("Bond By Judge"); });
    check("BondNone", cx + 68, "BONDNONE", 16, [] { return QStringLiteral("No Bond"); });
    casePair("Attorney", cx + 90, 10, 17, 90, QStringLiteral("Attorney:"),
             [&pc] { return ReportTexts::Attorney(pc); });
    struct Col {
        const char *name, *caption;
        double x, w;
    };
    // The order matters: the charge lines below pick their columns by index, cols[0] to cols[5].
    // The last column is tied to the right edge, not to its neighbour; the description ends at 6 +
    // 89 + 80 = 175, so the printable width must be at least 203 to keep the two apart.
    const Col cols[] = {{"ChargeNo", "Charge No", cx, 18},
                        {"Counts", "Counts", cx + 18, 13},
                        {"FSN", "Section No", cx + 31, 30},
                        {"FCICCodeV", "Charge Code", cx + 61, 28},
                        {"FSDesc", "Charge Description", cx + 89, 80},
                        {"ChargeBond", "Bond Amount", w - 28, 28}};
    for (const Col &c : cols) {
        auto *l = ReportLayout::Caption(ch, QStringLiteral("lblCap") + QLatin1String(c.name), c.x, 15.5, c.w,
                                        QLatin1String(c.caption));
        // Matches the right-aligned amounts printed beneath this caption.
        if (qstrcmp(c.name, "ChargeBond") == 0) l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    auto *capLine = ch.add(ElementKind::Line, QStringLiteral("linCaptions"), {cx, 19.6, w - cx, 0.4});
    capLine->penWidth = 0.15;
    // The returned predicate is copied into the charge lines, the case total and the case footer,
    // so all parts of a case follow one decision. The hold notice is set through the callback, in
    // step with the header it sits in.
    const auto masked = ReportLayout::GuardSealedCase(ch, pc, cx, w - cx, [&pc, hold](report::Band &) {
        hold->visible = ReportTexts::IsTrue(pc, QStringLiteral("HoldInmate"));
    });

    cases->detail.height = 0;
    report::Report *charges = cases->addSubReport(cases->detail, QStringLiteral("subCharges"), {0, 0, w, 0});
    charges->pipeline = &ph;
    report::Band &d = charges->detail;
    d.height = 4.4;
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    // Puts a value under its caption by taking position and width from the same Col. The default
    // alignment is to the top, so short values stay level with the first line of a description
    // that wraps.
    auto line = [&](const Col &c, std::function<QString()> text,
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop) {
        return ReportLayout::Text(d, QStringLiteral("txt") + QLatin1String(c.name), c.x, 0.2, c.w,
                                  std::move(text), align);
    };
    line(cols[0], [&ph] { return ph.text(QStringLiteral("CHARGENO")); });
    line(cols[1], [&ph] { return ph.text(QStringLiteral("COUNTS")); });
    line(cols[2], [&ph] { return ph.text(QStringLiteral("FSN")); });
    line(cols[3], [&ph] { return ph.text(QStringLiteral("FCICCODEV")); });
    // Made directly and not through line() because it is a Memo bound to a field, and it may
    // stretch: a long description makes the row taller instead of being cut at a height of 4.
    auto *desc = d.add(ElementKind::Memo, QStringLiteral("txtFSDesc"), {cols[4].x, 0.2, cols[4].w, 4});
    desc->field = QStringLiteral("FSDESC");
    desc->font = ReportLayout::Font();
    desc->stretch = true;
    desc->alignment = top;
    line(
        cols[5],
        [&ph] {
            // A charge without a bond amount prints a bare "0", which sets it apart from a stored
            // amount of zero, printed as currency text.
            return ph.isNull(QStringLiteral("BONDCHARGEAMOUNT"))
                       ? QStringLiteral("0")
                       : money(db::Money::fromVariant(ph.value(QStringLiteral("BONDCHARGEAMOUNT"))));
        },
        Qt::AlignRight | Qt::AlignTop);
    // Asks again for each charge, and sets visibility both ways, since the same band and elements
    // are reused for the next row, which may belong to a case that can be shown.
    d.beforePrint = [masked](report::Band &b) {
        const bool hide = masked();
        for (auto &e : b.elements)
            e->visible = !hide;
        b.visible = !hide;
    };

    // Totals: the case's charges; each printed case total adds to the inmate's, which returns to
    // 0 after the inmate's footer. A sealed case the user may not see adds nothing.
    report::Variable *caseTotal =
        charges->addVariable(QStringLiteral("varCaseTotal"), report::Variable::Reset::Group, kase);
    // Adds the current charge's bond to the running sum: charges of 500 and 250 leave 750 for the
    // case footer. For a masked case it returns early and the sum stays at its initial zero.
    caseTotal->onCalc = [&ph, masked](report::Variable &v) {
        if (masked()) return;
        v.value = QVariant::fromValue(db::Money::fromVariant(v.value) +
                                      db::Money::fromVariant(ph.value(QStringLiteral("BONDCHARGEAMOUNT"))));
    };
    // Has no onCalc of its own; it grows only in the case footer's afterPrint below.
    report::Variable *inmateTotal =
        rpt.addVariable(QStringLiteral("varInmateTotal"), report::Variable::Reset::Group, booking);
    // Both the starting value and the current one are set to a zero Money, so the first addition
    // and the first print already find an amount.
    for (report::Variable *v : {caseTotal, inmateTotal}) {
        v->initial = QVariant::fromValue(db::Money());
        v->value = v->initial;
        v->format = [](const QVariant &val) { return money(db::Money::fromVariant(val)); };
    }

    // A total under the bond amounts, with its caption before it.
    auto totalLine = [w, bold](report::Band &band, const char *name, const char *caption, double y,
                               report::Variable *total) {
        ReportLayout::Caption(band, QStringLiteral("lbl") + QLatin1String(name), w - 62, y, 32,
                              QLatin1String(caption))
            ->alignment = Qt::AlignRight | Qt::AlignVCenter;
        auto *e =
            band.add(ElementKind::Variable, QStringLiteral("var") + QLatin1String(name), {w - 28, y, 28, 4});
        e->variable = total;
        e->font = bold;
        e->alignment = Qt::AlignRight | Qt::AlignVCenter;
    };
    report::Band &cf = kase->footer;
    cf.height = 9;
    auto *probable =
        cf.addLabel(QStringLiteral("lblProbableCause"), {cx, 1, 120, 5},
                    QStringLiteral("Probable cause exists (circle one)     Yes  /   No         "));
    probable->font = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    totalLine(cf, "CaseBondTotal", "Case Bond Total:", 1.5, caseTotal);
    // Hides the footer when there is no case to close, and for a masked case, so that no total
    // appears without its header.
    cf.beforePrint = [&pc, masked](report::Band &b) {
        b.visible = !pc.isNull(QStringLiteral("CASENO")) && !masked();
    };
    // Runs after the case total has been printed and before it is reset for the next case. Cases
    // totalling 750 and 1000 bring the inmate's total to 1750; a masked case holds zero and
    // changes nothing.
    cf.afterPrint = [caseTotal, inmateTotal](report::Band &) {
        inmateTotal->value = QVariant::fromValue(db::Money::fromVariant(inmateTotal->value) +
                                                 db::Money::fromVariant(caseTotal->value));
    };

    report::Band &bf = booking->footer;
    bf.height = 22;
    ReportLayout::Caption(bf, QStringLiteral("lblComments"), 0, 1, 20, QStringLiteral("Comments"));
    // An empty frame for remarks. It stops at w - 66, which leaves 4 before the caption of the
    // inmate total.
    auto *box = bf.add(ElementKind::Shape, QStringLiteral("shpComments"), {0, 5.5, w - 66, 15});
    box->penWidth = 0.2;
    totalLine(bf, "InmateBondTotal", "Inmate Bond Total:", 5.5, inmateTotal);
}

void TdtmFirstAppearanceRpt::FirstAppearance() {
    RunEntry(
        [this] {
            ui::setScreenCursor(Qt::WaitCursor);
            // Closed before the new values are bound, so that the open below fetches fresh rows.
            qryBooking->close();
            // Each statement has its own set of parameters, so facility and sealed right are bound
            // three times. The sealed binding belongs to the CaseVisible conditions that the
            // constructor put into the macros.
            for (TKvxMSQuery *q : {qryBooking, qryCases, qryCharges}) {
                q->setParam(QStringLiteral("FACICODE"), xsFacilityID);
                sealedcases::Bind(*q, ReportUserSeesSealed());
            }
            qryBooking->open();
            // Leaves before the case and charge queries are opened and before the audit entry is
            // written, so an empty list is not logged as printed. The cursor is set back first
            // because the message waits for the user.
            if (qryBooking->isEmpty()) {
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(
                    QStringLiteral("There are no inmates with first appearance pending."));
                return;
            }
            qryCases->close();
            qryCases->open();
            qryCharges->close();
            qryCharges->open();
            // Written after all three queries have opened, so a query that fails leaves no entry
            // for a report that could not be made.
            WriteReportsTransLog(QString(), QString(), QString(),
                                 QStringLiteral("Misc Reports, First Appearance Report"),
                                 QStringLiteral("TARVEX"), etPrint);
            // Built for each print: the user's sealed right and the bond-by label are read now.
            rptFirstAppearance = std::make_unique<report::Report>();
            rptFirstAppearance->name = QStringLiteral("rptFirstAppearance");
            buildLayout(*rptFirstAppearance);
            Preview(*rptFirstAppearance);
        },
        {qryBooking, qryCases, qryCharges});
}
