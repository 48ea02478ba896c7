/*
 * Prints a roster of bookings with their cases and charges, for either current or released
 * bookings, which differ in table, filters and columns. The public entry points go through ask,
 * which collects the facilities and filters. PrintInmateLong then opens a roster query and a count
 * query, stops with a message when the roster is empty, and otherwise previews a newly built
 * report. The roster arrives as flat rows, down to one per charge, and the layout's groups turn
 * them into facilities, bookings and cases. xsCaseActive carries the case filter from ask to
 * OpenInmateLong, so it must be set before the queries open.
 */
#include "dmInmNameLongRpt.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmJAILCFG.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "foundation/signin/SealedCases.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"

TdtmInmNameLongRpt *dtmInmNameLongRpt = nullptr;

namespace {

// The case filter stands inside the subquery, so a booking whose cases all fail it still gets a
// row, with null case and charge columns. In the outer WHERE it would drop that booking from the
// roster. A booking with two cases of three charges each gives six rows. The sort must keep the
// rows of a facility, a booking and a case together, because the layout groups consecutive rows by
// those keys.
QString rosterSql(bool inactive) {
    const QString table = inactive ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX");
    // The macro follows the sealed-case condition in the WHERE clause, so the text put in for it
    // must be empty or bring its own leading AND, as the strings set in ask do.
    const QString caseMacro = inactive ? QStringLiteral("&MacroInactiveActiveCases") : QStringLiteral("&MacroActiveCases");
    // All five strings go in through one arg call, which replaces the markers in a single pass, so
    // a percent sign inside an inserted piece is not taken for a marker. The markers stand in the
    // text in the order 1, 2, 5, 3, 4; their numbers, not their places, pair them with the
    // arguments.
    return QStringLiteral(
               "SELECT A.BOOKNO, A.KORVID, A.LNAME, A.MNAME, A.FNAME, A.TITLE, A.OCA_ID, A.HOLD, A.FACICODE, "
               "A.SEX, "
               "A.RACE, A.AGE, A.DOB, A.SSN, A.CLASSCODE, A.CLASSCODEDESC, A.CELLNO, A.FACILITY, "
               "A.WORKRELTYPE, "
               "A.JURISDICTION, A.TRUSTYSTATUS, dbo.JustTheDate(A.BOOKDATE) AS BOOKDATE, "
               "dbo.JustTheTime(A.BOOKTIME) AS BOOKTIME, A.InmateTimeServed, "
               "C.CASENO, C.COURTCASENUM, C.ACTIVE, C.AGENCYNAME, C.STATUS, C.AGENCY, C.STATUSDESC, "
               "C.BONDNONE, "
               "C.BONDLEO, C.BONDLEOAUTH, C.BONDLEOAMOUNT, C.BONDJUD, C.BONJUDNAME, C.BONDJUDGEAMOUNT, "
               "C.ATTORNEYNAME, C.GIVESUPATTORNEY, C.RETAINPRIVATEATTORNEY, C.PUBLICDEFENDERASSIGNED, "
               "C.STATESUNABLEAFFORDATTOR, C.NOTQUALIFYFORATTORN, C.UNDECIDEDONATTORN, C.SEAL, "
               "H.BONDCHARGEAMOUNT, H.FCICCODEV, H.FSN, H.FSDESC, H.CHRGDISPO, H.STATUSDESC AS Expr1, "
               "H.CHARGENO%1 "
               "FROM %2 A (READUNCOMMITTED) "
               "LEFT OUTER JOIN (SELECT * FROM TVXCASE C (READUNCOMMITTED) WHERE %5 %3) C ON C.BOOKNO = "
               "A.BOOKNO "
               "LEFT OUTER JOIN TVXCHARGE H (READUNCOMMITTED) ON H.CASENO = C.CASENO AND H.BOOKNO = C.BOOKNO "
               "WHERE 1 = 1 %4 &MacroFacilityString "
               "ORDER BY A.FACICODE, A.LNAME, A.FNAME, A.MNAME, A.BOOKNO, A.KORVID, C.CASENO, H.CHARGENO")
        .arg(inactive ? QString()
                      : QStringLiteral(
                            ", CASE WHEN A.CLOSEOBSERVATION = 1 THEN 'MEDIUM' WHEN A.HIGHOBSERVATION = 1 "
                            "THEN 'MAXIMUM' WHEN A.LOWOBSERVATION = 1 THEN 'MINIMUM' ELSE '' END AS "
                            "custodylevel"),
             table, caseMacro,
             inactive ? QStringLiteral("AND A.NAMERELEAS = 1") : QStringLiteral("&MacroNameReleas"),
             sealedcases::CaseVisible(QStringLiteral("C")));
}

// DISTINCT matters because the join repeats a booking for each of its cases: one with three cases
// would otherwise count as three. The join is an inner one, so a booking without a matching case
// is not counted.
QString countSql(bool inactive) {
    return QStringLiteral(
               "SELECT A.FACICODE, COUNT(DISTINCT A.BOOKNO) AS InmCount FROM %1 A (READUNCOMMITTED) "
               "INNER JOIN (SELECT * FROM TVXCASE C (READUNCOMMITTED) WHERE %4 %2 &MacroSealed) C "
               "ON C.BOOKNO = A.BOOKNO WHERE 1 = 1 %3 &MacroFacilityString GROUP BY A.FACICODE")
        .arg(inactive ? QStringLiteral("TVXHISTO") : QStringLiteral("TARVEX"),
             inactive ? QStringLiteral("&MacroInactiveActiveCases") : QStringLiteral("&MacroActiveCases"),
             inactive ? QStringLiteral("AND A.NAMERELEAS = 1") : QStringLiteral("&MacroNameReleas"),
             sealedcases::CaseVisible(QStringLiteral("C")));
}


} // namespace

TdtmInmNameLongRpt::TdtmInmNameLongRpt(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dtmInmNameLongRpt"));
    // The SQL goes in with its macros still open; OpenInmateLong fills them for each print. Table
    // and columns are fixed here for good, which is why current and released bookings have
    // separate queries.
    qryInmateLong = NewModuleQuery(this, "qryInmateLong", dbJail, rosterSql(false));
    qryInmateCount = NewModuleQuery(this, "qryInmateCount", dbJail, countSql(false));
    qryInactiveInmateLong = NewModuleQuery(this, "qryInactiveInmateLong", dbJail, rosterSql(true));
    qryInactiveInmateCount = NewModuleQuery(this, "qryInactiveInmateCount", dbJail, countSql(true));
    ppInmateLong = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateLong"), qryInmateLong);
    ppInmateCount = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateCount"), qryInmateCount);
    // Ties the count to the roster by facility code, so that the number read while a facility
    // prints comes from that facility's row of the count query.
    ppInmateCount->setMaster(ppInmateLong.get(), QStringLiteral("FACICODE"), QStringLiteral("FACICODE"));
    ppInactiveImateLong = std::make_unique<report::Pipeline>(QStringLiteral("ppInactiveImateLong"), qryInactiveInmateLong);
    ppInactiveInmateCount =
        std::make_unique<report::Pipeline>(QStringLiteral("ppInactiveInmateCount"), qryInactiveInmateCount);
    ppInactiveInmateCount->setMaster(ppInactiveImateLong.get(), QStringLiteral("FACICODE"), QStringLiteral("FACICODE"));
}

// Defined here because the header only forward-declares Pipeline and Report, and unique_ptr needs
// the complete types to delete them. Members go in reverse order of declaration, so the reports
// are destroyed before the pipelines they point to.
TdtmInmNameLongRpt::~TdtmInmNameLongRpt() = default;

// The text callbacks keep references to pp and count and run while the report prints, so both
// pipelines must outlive rpt. The order of the parts matters: the booking header looks up the
// column list, and the charge line and totals use the sealed test that comes from the case header.
void TdtmInmNameLongRpt::buildLayout(report::Report &rpt, report::Pipeline &pp, report::Pipeline &count,
                                     bool inactive) {
    using report::ElementKind;
    rpt.pipeline = &pp;
    rpt.title = inactive ? QStringLiteral("Inactive Inmate Roster with Cases/Charges")
                         : QStringLiteral("Inmate Roster with Cases/Charges");
    SetLandscapeLetter(rpt);
    AddStandardFooter(rpt);
    const double w = rpt.page.printableWidth();
    const QFont normal = ReportLayout::Font();
    const QFont bold = ReportLayout::Font(true);

    // Page top: heading (every page for current bookings; first page only for released ones) and
    // the column captions on every page.
    report::Band &top = inactive ? rpt.titleBand : rpt.pageHeader;
    double h = AddHeading(rpt, top, rpt.title, &pp);
    // The text is worked out when the band prints, not here, so it follows the facility being
    // printed. A null count converts to 0.
    auto *total = ReportLayout::Text(top, QStringLiteral("txtTotalInmates"), 30, 11.5, 40, [&count, inactive] {
        return (inactive ? QStringLiteral("Total Inmates:  ") : QStringLiteral("Total Inmates: ")) +
               QString::number(count.value(QStringLiteral("InmCount")).toLongLong());
    });
    total->font = bold;
    total->pipeline = &count; // the count of the facility printed
    // Each column starts where the one before it ends: for current bookings 0 + 40.5 = 40.5, then
    // 40.5 + 24 = 64.5. The last one takes what is left of the page width. Widening a column
    // therefore means moving all those to its right. The names also serve as keys for colX below,
    // so a renamed caption must be renamed there too.
    struct Col {
        const char *name, *caption;
        double x, w;
    };
    // Each column as wide as its bold caption or its widest value (15-character booking and index
    // numbers, a 31-character name in its smallest letters, "Not assigned. / Not Applicable") with
    // room to spare; the jurisdiction, an agency's name, wraps onto the booking's second line.
    const std::vector<Col> cols =
        inactive ? std::vector<Col>{{"lblName", "Name", 0, 40},
                                    {"lblCell", "Cell Assigned", 40, 23},
                                    {"lblBookNo", "Booking No", 63, 27},
                                    {"lblMNINo", "MNI No", 90, 26},
                                    {"lblClass", "Classification Code/Description", 116, 42},
                                    {"lblGender", "Gender", 158, 11.5},
                                    {"lblRace", "Race", 169.5, 8.5},
                                    {"lblAge", "Age", 178, 7},
                                    {"lblDOB", "DOB", 185, 15.5},
                                    {"lblWorkRel", "Work Release", 200.5, 19.5},
                                    {"lblTrusty", "Trusty Status", 220, 19},
                                    {"lblJuris", "Jurisdiction", 239, w - 239}}
                 : std::vector<Col>{{"lblName", "Name", 0, 40.5},
                                    {"lblCell", "Cell Assigned", 40.5, 24},
                                    {"lblBookNo", "Booking No", 64.5, 27.5},
                                    {"lblClass", "Classification Code/Description", 92, 42.5},
                                    {"lblGender", "Gender", 134.5, 12},
                                    {"lblRace", "Race", 146.5, 9},
                                    {"lblAge", "Age", 155.5, 8},
                                    {"lblDOB", "DOB", 163.5, 16},
                                    {"lblWorkRel", "Work Release", 179.5, 20},
                                    {"lblTrusty", "Trusty Status", 199.5, 19.5},
                                    {"lblJuris", "Jurisdiction", 219, 27.5},
                                    {"lblCustody", "Custody Level", 246.5, w - 246.5}};
    // The captions follow the heading; released bookings repeat them alone from page 2 on.
    auto addCaptions = [&](report::Band &band, double cy) {
        for (const Col &c : cols) ReportLayout::Caption(band, QLatin1String(c.name), c.x, cy, c.w, QLatin1String(c.caption));
        auto *capLine = band.add(ElementKind::Line, QStringLiteral("linCaptions"), {0, cy + 4.2, w, 0.6});
        capLine->penWidth = 0.3;
        // Sets the band's height as well, so this must be the last thing placed in the band. With
        // cy at 21 the rule lies at 25.2 and the band ends at 26.
        band.height = cy + 5;
    };
    addCaptions(top, h + 1);
    if (inactive) {
        // The first page already has its captions from the title band; without this they would
        // print there twice.
        rpt.pageHeader.printOnFirstPage = false;
        addCaptions(rpt.pageHeader, 0);
    }

    // Facility, booking, case groups; the detail is one charge.
    report::Group *faci = rpt.addGroup(QStringLiteral("Facility"), &pp, QStringLiteral("FACICODE"));
    // The page top shows one facility's total, so two facilities must not share a page.
    faci->newPage = true;
    report::Group *booking = rpt.addGroup(QStringLiteral("Booking"), &pp, QStringLiteral("BOOKNO"));
    booking->keepTogether = true; // an inmate's cases are read on one page where they fit
    report::Group *kase = rpt.addGroup(QStringLiteral("Case"), &pp, QString());
    // Case numbers are joined with the booking number, so that two bookings in a row without a
    // case, both with an empty case number, still form separate groups. The bar keeps the two
    // parts apart: without it, 12 with 3 and 1 with 23 would give the same key.
    kase->key = [&pp] { return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("CASENO"))); };

    auto colX = [&](const char *name) {
        for (const Col &c : cols)
            if (qstrcmp(c.name, name) == 0) return std::pair{c.x, c.w};
        // An unknown name gives position 0 and width 0 without any error, so a misspelt column
        // shows up only as a field missing from its place in the print.
        return std::pair{0.0, 0.0};
    };
    report::Band &bh = booking->header;
    // Room for two lines of 4 mm texts, the first at 0.6 under the column captions and the second
    // at 5.
    bh.height = 10;
    auto *sep = bh.add(ElementKind::Line, QStringLiteral("linBooking"), {0, 0, w, 0.4});
    sep->penWidth = 0.15;
    // Puts a value on the first line under the caption of the same column, taking place and width
    // from the list above, so that the two cannot drift apart.
    auto field = [&](const char *col, const QString &name, auto getText) {
        const auto [x, cw] = colX(col);
        return ReportLayout::Text(bh, name, x, 0.6, cw, getText);
    };
    auto *name = field("lblName", QStringLiteral("txtName"), [&pp] { return ReportTexts::InmateName(pp); });
    name->font = bold;
    ReportLayout::ShrinkToFit(*name); // long names whole, in smaller letters
    field("lblCell", QStringLiteral("txtCellNo"), [&pp] { return ReportTexts::Cell(pp); });
    field("lblBookNo", QStringLiteral("txtBookNo"), [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
    // The column exists only in the released list, and colX would not find it for current
    // bookings. The custody level below is the opposite case: its column and its SQL field exist
    // only for current bookings.
    if (inactive) field("lblMNINo", QStringLiteral("txtKorvid"), [&pp] { return pp.text(QStringLiteral("KORVID")); });
    field("lblClass", QStringLiteral("txtClass"), [&pp] {
        return ReportTexts::ClassCode(pp) + QStringLiteral(" / ") + ReportTexts::ClassCodeDesc(pp);
    });
    field("lblGender", QStringLiteral("txtSex"), [&pp] { return pp.text(QStringLiteral("SEX")); });
    field("lblRace", QStringLiteral("txtRace"), [&pp] { return pp.text(QStringLiteral("RACE")); });
    field("lblAge", QStringLiteral("txtAge"), [&pp] { return pp.text(QStringLiteral("AGE")); });
    field("lblDOB", QStringLiteral("txtDOB"), [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); });
    field("lblWorkRel", QStringLiteral("txtWorkRelType"),
          [&pp] { return ReportTexts::OrNotAvailable(pp, QStringLiteral("WORKRELTYPE")); });
    field("lblTrusty", QStringLiteral("txtTrustyStatus"),
          [&pp] { return ReportTexts::OrNotAvailable(pp, QStringLiteral("TRUSTYSTATUS")); });
    auto *juris = field("lblJuris", QStringLiteral("txtJurisdiction"),
                        [&pp] { return ReportTexts::OrNotAvailable(pp, QStringLiteral("JURISDICTION")); });
    // A long agency name goes on below, where the booking's second line leaves room; its first line
    // stands level with the row's texts (a 3 mm line centred in their 4 mm). It wraps where a line
    // and a blank after it would not fit, so that it never runs into the custody level.
    juris->wordWrap = true;
    juris->stretch = true;
    juris->alignment = Qt::AlignLeft | Qt::AlignTop;
    juris->rect.moveTop(juris->rect.top() + 0.5);
    juris->rect.setWidth(juris->rect.width() - ReportLayout::TextWidth(juris->font, QStringLiteral(" ")));
    if (!inactive)
        field("lblCustody", QStringLiteral("txtCustodyLevel"), [&pp] { return pp.text(QStringLiteral("custodylevel")); });
    ReportLayout::Text(bh, QStringLiteral("txtBookDateTime"), 4, 5, 60, [&pp] {
        return QStringLiteral("Book Date/Time: ") + ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE"))) + ' ' +
               ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME")));
    });
    ReportLayout::Caption(bh, QStringLiteral("lblHold"), 66, 5, 9, QStringLiteral("Hold:"));
    auto *hold = bh.add(ElementKind::CheckBox, QStringLiteral("chkHold"), {75, 5.2, 3.6, 3.6});
    hold->field = QStringLiteral("HOLD");
    ReportLayout::Text(bh, QStringLiteral("txtOCA"), 82, 5, 60, [&pp] { return QStringLiteral("OCA: ") + pp.text(QStringLiteral("OCA_ID")); });
    ReportLayout::Text(bh, QStringLiteral("txtDaysServed"), 145, 5, 50, [&pp] {
        // A null stays blank instead of reading as 0 days. The conversion cuts off the fraction,
        // so 12.9 prints as 12.
        const QVariant days = pp.value(QStringLiteral("InmateTimeServed"));
        return QStringLiteral("Days Served: ") + (days.isNull() ? QString() : QString::number(qint64(days.toDouble())));
    });

    // Case header: hidden for a booking without cases; covered by "Sealed Case" for a user
    // without the sealed right.
    report::Band &ch = kase->header;
    // Three lines, so that agency names and the bond and attorney texts show whole; the charge
    // captions below them.
    ch.height = 18.1;
    // Indents the case under its booking. The case fields are placed relative to it, while the
    // charge captions and the charge line use absolute positions.
    const double cx = 4;
    ReportLayout::Caption(ch, QStringLiteral("lblAgencyCode"), cx, 0.5, 21, QStringLiteral("Agency Code:"));
    ReportLayout::Text(ch, QStringLiteral("txtAgency"), cx + 21, 0.5, 70, [&pp] {
        return pp.text(QStringLiteral("AGENCYNAME")) + QStringLiteral(" (") + pp.text(QStringLiteral("AGENCY")) + ')';
    });
    ReportLayout::Caption(ch, QStringLiteral("lblCourtCaseNo"), cx + 92, 0.5, 24,
                          QStringLiteral("Court Case No:"));
    ReportLayout::Text(ch, QStringLiteral("txtCourtCaseNum"), cx + 116, 0.5, 28,
                       [&pp] { return pp.text(QStringLiteral("COURTCASENUM")); });
    ReportLayout::Caption(ch, QStringLiteral("lblArrAgency"), cx + 145, 0.5, 28,
                          QStringLiteral("Arresting Agency:"));
    ReportLayout::Text(ch, QStringLiteral("txtArrAgency"), cx + 173, 0.5, 75,
                       [&pp] { return pp.text(QStringLiteral("AGENCYNAME")); });
    ReportLayout::Caption(ch, QStringLiteral("lblActive"), cx + 249, 0.5, 10, QStringLiteral("Active"));
    auto *active = ch.add(ElementKind::CheckBox, QStringLiteral("chkActive"), {cx + 259, 0.7, 3.6, 3.6});
    active->field = QStringLiteral("ACTIVE");
    ReportLayout::Caption(ch, QStringLiteral("lblCaseStatus"), cx, 5, 20, QStringLiteral("Case Status:"));
    ReportLayout::Text(ch, QStringLiteral("txtCaseStatus"), cx + 20, 5, 50, [&pp] {
        return (pp.text(QStringLiteral("STATUS")) + ' ' + pp.text(QStringLiteral("STATUSDESC"))).trimmed();
    });
    // A check box and the label to its right, which starts 4.5 mm after the box's left edge. The
    // caller must leave room for both: the first box stands at 72, its label runs from 76.5 to
    // 104.5, and the next box follows at 106. The label is returned so that its text can be
    // changed afterwards.
    auto check = [&](const QString &name, double x, const QString &caption, const char *f, double capW) {
        auto *c = ch.add(ElementKind::CheckBox, QStringLiteral("chk") + name, {x, 5.2, 3.6, 3.6});
        c->field = QLatin1String(f);
        auto *l = ch.addLabel(QStringLiteral("lbl") + name, {x + 4.5, 5, capW, 4}, caption);
        l->font = normal;
        return l;
    };
    auto *bondByLeo = check(QStringLiteral("BondLeo"), cx + 72, QString(), "BONDLEO", 28);
    // The caption was passed empty above because the wording comes from BondByLabel when the label
    // prints.
    bondByLeo->onGetText = [this](report::Element &, QString &t) { t = QStringLiteral("Bond By ") + BondByLabel(); };
    check(QStringLiteral("BondJud"), cx + 106, QStringLiteral("Bond By Judge"), "BONDJUD", 24);
    check(QStringLiteral("BondNone"), cx + 136, QStringLiteral("No Bond"), "BONDNONE", 16);
    ReportLayout::Caption(ch, QStringLiteral("lblBondAmount"), cx + 158, 5, 22,
                          QStringLiteral("Bond Amount:"));
    ReportLayout::Text(ch, QStringLiteral("txtBondAmount"), cx + 180, 5, 30,
                       [&pp] { return ReportTexts::BondAmountText(pp); });
    // Starts hidden; the callback given to GuardSealedCase below shows it for the cases that have
    // a hold text.
    ReportLayout::Text(ch, QStringLiteral("txtHold"), cx + 212, 5, 50, [&pp] {
        return ReportTexts::HoldForAgency(pp);
    })->visible = false;
    // Who set the bond, an officer's or a judge's name: room for as many capitals of average width
    // as the case keeps of either (60), and a blank before the attorney.
    const double bondByWidth =
        ReportLayout::TextWidth(normal, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) * 60 / 26 +
        ReportLayout::TextWidth(normal, QStringLiteral(" "));
    ReportLayout::Caption(ch, QStringLiteral("lblBondBy"), cx, 9.5, 15, QStringLiteral("Bond By:"));
    ReportLayout::Text(ch, QStringLiteral("txtBondBy"), cx + 15, 9.5, bondByWidth,
                       [&pp] { return ReportTexts::BondGivenBy(pp); });
    // Follows from the measured width, so a change of font moves the attorney along with the name
    // before it. If the alphabet measures 52 mm, 60 capitals need 52 * 60 / 26 = 120 mm, and the
    // attorney starts a little past 141.
    const double attorney = cx + 15 + bondByWidth + 2;
    ReportLayout::Caption(ch, QStringLiteral("lblAttorney"), attorney, 9.5, 16, QStringLiteral("Attorney:"));
    ReportLayout::Text(ch, QStringLiteral("txtAttorney"), attorney + 16, 9.5, 80,
                       [&pp] { return ReportTexts::Attorney(pp); });
    struct Cap {
        const char *name, *caption;
        double x, w;
    };
    // The left edges 8, 26, 60, 86, 168, 198 and 238 are repeated by the fields of the charge line
    // below; move a caption and its field together. The fields between the first and the last are
    // 1 mm narrower than their captions, which keeps neighbouring texts from touching.
    const Cap charges[] = {{"lblChargeNo", "Charge No", 8, 18},           {"lblStatute", "Statute", 26, 34},
                           {"lblChargeCode", "Charge Code", 60, 26},       {"lblChargeDesc", "Charge Description", 86, 82},
                           {"lblDisposition", "Disposition", 168, 30},     {"lblStatusDesc", "Status Description:", 198, 40},
                           {"lblChargeBond", "Bond Amount", 238, 28.7}};
    for (const Cap &c : charges) {
        auto *l = ReportLayout::Caption(ch, QLatin1String(c.name), c.x, 14, c.w, QLatin1String(c.caption));
        l->font = QFont(QStringLiteral("Arial"), 7, QFont::Bold, true);
        // The amounts below are set to the right, so their caption must be too.
        if (qstrcmp(c.name, "lblChargeBond") == 0) l->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    // The returned test is used again by the charge line and by the totals, so that all three
    // agree on which cases are masked. The callback looks up txtHold by name, and that element
    // must therefore stay in this band.
    const auto isSealed = ReportLayout::GuardSealedCase(ch, pp, cx, w - cx, [&pp](report::Band &b) {
        b.find(QStringLiteral("txtHold"))->visible = !ReportTexts::HoldForAgency(pp).isEmpty();
    });

    // Charge line.
    report::Band &d = rpt.detail;
    d.height = 4.2;
    // Statute, code, description, disposition and status may run over several lines: these
    // elements stretch downwards and start at the top, so that their first lines stand level with
    // each other.
    auto memo = [&](const QString &name, double x, double width, const char *f) {
        auto *e = d.add(ElementKind::Memo, name, {x, 0.1, width, 4});
        e->field = QLatin1String(f);
        e->font = normal;
        e->stretch = true;
        e->alignment = Qt::AlignLeft | Qt::AlignTop;
        return e;
    };
    ReportLayout::Text(d, QStringLiteral("txtChargeNo"), 8, 0.1, 18, [&pp] { return pp.text(QStringLiteral("CHARGENO")); },
         Qt::AlignLeft | Qt::AlignTop);
    memo(QStringLiteral("txtFSN"), 26, 33, "FSN");
    memo(QStringLiteral("txtFCICCodeV"), 60, 25, "FCICCODEV");
    memo(QStringLiteral("txtFSDesc"), 86, 81, "FSDESC");
    memo(QStringLiteral("txtDisposition"), 168, 29, "CHRGDISPO");
    // Expr1 is the charge's own status description. The query renames it because the case has a
    // STATUSDESC too, which the case header prints.
    memo(QStringLiteral("txtStatusDesc"), 198, 39, "Expr1");
    ReportLayout::Text(d, QStringLiteral("txtChargeBond"), 238, 0.1, 28.7, [&pp] { return ReportTexts::ChargeBondAmount(pp); },
         Qt::AlignRight | Qt::AlignTop);
    // The charge number and bond amount get the same 4 mm as the memos before stretching, which
    // keeps them beside the first line of a long charge. This must come after the last element is
    // added.
    for (auto &e : d.elements)
        if (e->kind != ElementKind::Memo) e->rect.setHeight(4);
    // The left joins give a row without a charge number for a booking with no case or a case with
    // no charge; that row prints no charge line. Both settings are made again for each row, so
    // elements hidden for a sealed case come back for the next one.
    d.beforePrint = [&pp, isSealed](report::Band &b) {
        b.visible = !pp.isNull(QStringLiteral("CHARGENO"));
        const bool masked = isSealed();
        for (auto &e : b.elements) e->visible = !masked;
    };

    // Released bookings print no totals, so their two group footers stay as they are. Anything
    // meant for both rosters has to be placed above this line.
    if (inactive) return;
    // Case and booking totals of the charge bond amounts (a sealed case the user may not see adds
    // nothing, so that its amounts cannot be read from the totals).
    auto add = [&pp, isSealed](report::Variable &v) {
        if (isSealed()) return;
        // Runs on roster rows, where a charge's amount stands once: amounts of 500.00 and 250.00
        // bring the case to 750.00. Adding as Money instead of floating-point numbers keeps the
        // cents exact.
        v.value = QVariant::fromValue(db::Money::fromVariant(v.value) +
                                      db::Money::fromVariant(pp.value(QStringLiteral("BONDCHARGEAMOUNT"))));
    };
    // Both variables use the same sum and differ only in the group that resets them: this one
    // starts again with each case, the next one with each booking.
    report::Variable *caseTotal = rpt.addVariable(QStringLiteral("varCaseTotal"), report::Variable::Reset::Group, kase);
    caseTotal->onCalc = add;
    report::Variable *bookingTotal =
        rpt.addVariable(QStringLiteral("varBookingTotal"), report::Variable::Reset::Group, booking);
    bookingTotal->onCalc = add;
    report::Band &cf = kase->footer;
    cf.height = 4.5;
    // Ends at 218 + 48.7 = 266.7, the same right edge as the charge amounts (238 + 28.7) and the
    // booking total (225 + 41.7), so the figures stand in one column. A change to one width has to
    // keep that sum.
    auto *ct = cf.add(ElementKind::Variable, QStringLiteral("varCaseBondTotal"), {218, 0.2, 48.7, 4});
    ct->variable = caseTotal;
    ct->font = bold;
    ct->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // A case whose charges add up to zero gets no total line. The booking total below has no such
    // test and prints a zero sum as well.
    cf.beforePrint = [caseTotal](report::Band &b) { b.visible = !db::Money::fromVariant(caseTotal->value).isZero(); };
    report::Band &bf = booking->footer;
    bf.height = 5;
    ReportLayout::Caption(bf, QStringLiteral("lblChargeBondTotals"), 190, 0.5, 35, QStringLiteral("Charge Bond Totals"));
    auto *bt = bf.add(ElementKind::Variable, QStringLiteral("varBookingBondTotal"), {225, 0.5, 41.7, 4});
    bt->variable = bookingTotal;
    bt->font = bold;
    bt->alignment = Qt::AlignRight | Qt::AlignVCenter;
    for (report::Variable *v : {caseTotal, bookingTotal}) {
        // The variables start from a Money value, so the footers have something to test and format
        // even when no amount was added, as with a booking whose cases are all masked.
        v->initial = QVariant::fromValue(db::Money());
        v->format = [](const QVariant &val) { return db::Money::fromVariant(val).toCurrencyText(); };
    }
}

// Fills the macros and opens the two queries of the chosen kind. The case filter is not a
// parameter but is read from xsCaseActive, so a direct caller must set that member first or the
// filter of the previous print applies again.
void TdtmInmNameLongRpt::OpenInmateLong(bool inactive, const QString &facilityCondition,
                                        const db::Params &facilityParams, bool includeCheckedOut) {
    TKvxMSQuery *roster = inactive ? qryInactiveInmateLong : qryInmateLong;
    TKvxMSQuery *count = inactive ? qryInactiveInmateCount : qryInmateCount;
    // Roster and count take the same facilities and filters; a condition given to one alone would
    // make the printed total belong to another selection.
    for (TKvxMSQuery *q : {roster, count}) {
        TdtmJAILCFG::SetFacilityCondition(*q, QStringLiteral("MacroFacilityString"), facilityCondition, facilityParams);
        // Released bookings have their NAMERELEAS test written into the SQL, so includeCheckedOut
        // has no effect on them, and their case macro has its own name.
        if (inactive) {
            q->setMacro(QStringLiteral("MacroInactiveActiveCases"), xsCaseActive);
        } else {
            // A null NAMERELEAS counts as still present. Without the second test such bookings
            // would vanish from the roster, since in SQL a comparison of null with 0 is not true.
            q->setMacro(QStringLiteral("MacroNameReleas"),
                        includeCheckedOut ? QString() : QStringLiteral("AND (NAMERELEAS = 0 or NAMERELEAS IS NULL)"));
            q->setMacro(QStringLiteral("MacroActiveCases"), xsCaseActive);
        }
        // This macro occurs only in the count's text and stays empty. The condition on sealed
        // cases is already in both texts through CaseVisible, and the next call gives it the
        // user's right.
        q->setMacro(QStringLiteral("MacroSealed"), QString());
        sealedcases::Bind(*q, ReportUserSeesSealed());
    }
    roster->open();
    count->open();
}

// Replaces the previous report of the same kind, so a reference returned by an earlier call is no
// longer valid. The layout only points at the pipelines; the queries must be open by the time the
// report is rendered.
report::Report &TdtmInmNameLongRpt::BuildInmateLong(bool inactive) {
    // Built for each print: the user's sealed right and name are read now.
    auto &rpt = inactive ? rptInactiveInmateLong : rptInmateLong;
    rpt = std::make_unique<report::Report>();
    rpt->name = inactive ? QStringLiteral("rptInactiveInmateLong") : QStringLiteral("rptInmateLong");
    buildLayout(*rpt, inactive ? *ppInactiveImateLong : *ppInmateLong,
                inactive ? *ppInactiveInmateCount : *ppInmateCount, inactive);
    return *rpt;
}

// Opens, checks, logs and previews, in that order. The work is handed to RunEntry together with
// the two queries it uses, and the lambda's references stay valid because they name locals of this
// call.
void TdtmInmNameLongRpt::PrintInmateLong(bool inactive, const QString &facilityCondition,
                                         const db::Params &facilityParams, bool includeCheckedOut) {
    TKvxMSQuery *roster = inactive ? qryInactiveInmateLong : qryInmateLong;
    TKvxMSQuery *count = inactive ? qryInactiveInmateCount : qryInmateCount;
    RunEntry(
        [&] {
            ui::setScreenCursor(Qt::WaitCursor);
            OpenInmateLong(inactive, facilityCondition, facilityParams, includeCheckedOut);
            if (roster->isEmpty()) {
                // The message waits for the user, who should not see the busy cursor meanwhile.
                ui::setScreenCursor(Qt::ArrowCursor);
                ui::MessageBox::information(inactive ? QStringLiteral("No record were found for Inactive Inmates By Name Long")
                                                     : QStringLiteral("No record were found for Active Inmates By Name Long"));
                return;
            }
            // Written after the check for an empty roster, so a run that finds nothing leaves no
            // entry, and before the preview opens.
            WriteReportsTransLog(QString(), QString(), QString(),
                                 inactive ? QStringLiteral("Inactive Inmate Reports, By Name, Long (Cases/Charges) Report ")
                                          : QStringLiteral("Inmate Reports, By Name, Long (Cases/Charges) Report "),
                                 QStringLiteral("TVXCASE"), etPrint);
            Preview(BuildInmateLong(inactive));
        },
        {roster, count});
}

// Collects the answers in a fixed order: facilities first, since cancelling there ends the run,
// then the case filter, then the question on checked-out inmates.
void TdtmInmNameLongRpt::ask(bool inactive) {
    db::Params params;
    // Without the configuration module the condition stays empty, which the next line treats like
    // a cancelled chooser. The condition and params belong together, as the call fills the values
    // that go with the text.
    const QString condition = dtmJAILCFG ? dtmJAILCFG->CreateFacilityString(params) : QString();
    if (condition.isEmpty()) return; // chooser cancelled: nothing printed, no message
    ui::setScreenCursor(Qt::WaitCursor);
    const int choice = ButtonDialog(QStringLiteral("Filter Report"), QStringLiteral("Which Cases you want to print ?"),
                                    {QStringLiteral(" All "), QStringLiteral(" Open "), QStringLiteral(" Closed ")});
    // The buttons count from 1: 2 is Open, 3 is Closed, and 1 or any other result leaves the
    // filter empty, so all cases print. The leading AND is needed because the text is appended to
    // an existing condition.
    xsCaseActive = choice == 2   ? QStringLiteral(" AND C.Active = 1 ")
                   : choice == 3 ? QStringLiteral(" AND C.Active = 0 ")
                                 : QString();
    // Released bookings are not asked and pass true, which OpenInmateLong ignores for them.
    bool include = true;
    if (!inactive) include = ui::MessageBox::confirm(QStringLiteral("Include checked out inmates?"));
    PrintInmateLong(inactive, condition, params, include);
}

void TdtmInmNameLongRpt::InmateLongRpt() {
    ask(false);
}

void TdtmInmNameLongRpt::InmateLongInactiveRpt() {
    ask(true);
}
