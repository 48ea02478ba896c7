/*
 * Builds a landscape roster by adding bands, groups, captions and text callbacks to a report. The
 * data is read later, when the callbacks run against the current row of the pipeline during
 * printing. Groups are added from the outside in: an optional outer group, the day and, when cases
 * are wanted, the booking and the case, with the charge in the detail band. The short form leaves
 * the function early and uses the detail band for the booking line itself. The callbacks hold the
 * pipeline by reference, so it must outlive the printing, while the options they need are copied
 * into them.
 */
#include "DateRosterLayout.h"
#include "KvxReportModule.h"
#include "platform/db/Money.h"
#include "platform/report/Report.h"

void BuildDateRosterLayout(TKvxReportModule &module, report::Report &rpt, report::Pipeline &pp,
                           const DateRosterLayout &o) {
    using report::ElementKind;
    rpt.pipeline = &pp;
    rpt.title = o.title;
    TKvxReportModule::SetLandscapeLetter(rpt);
    // Read after the page is set to landscape letter, because the centred range, the page header
    // and the caption rule are placed from this width.
    const double w = rpt.page.printableWidth();
    const QFont normal = ReportLayout::Font();
    const QFont bold = ReportLayout::Font(true);

    // Title (first page): heading and the range; header from page 2 on: the title again.
    const double h = module.AddHeading(rpt, rpt.titleBand, o.title, &pp);
    // The range stands around the middle of the page: the From text runs from w / 2 - 50 to w / 2
    // - 10, which leaves it clear of the To caption at w / 2 + 5.
    ReportLayout::Caption(rpt.titleBand, QStringLiteral("lblFrom"), w / 2 - 60, h + 0.5, 10, QStringLiteral("From:"));
    // The callback keeps its own copy of the text, so the options may be gone by the time the
    // report prints.
    ReportLayout::Text(rpt.titleBand, QStringLiteral("txtFrom"), w / 2 - 50, h + 0.5, 40, [t = o.fromText] { return t; });
    ReportLayout::Caption(rpt.titleBand, QStringLiteral("lblTo"), w / 2 + 5, h + 0.5, 8, QStringLiteral("To:"));
    ReportLayout::Text(rpt.titleBand, QStringLiteral("txtTo"), w / 2 + 13, h + 0.5, 40, [t = o.toText] { return t; });
    rpt.titleBand.height = h + 6;
    auto *again = rpt.pageHeader.addLabel(QStringLiteral("lblHeaderTitle"), {0, 0, w, 5}, o.title);
    again->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    again->alignment = Qt::AlignCenter;
    rpt.pageHeader.height = 6;
    rpt.pageHeader.printOnFirstPage = false;
    module.AddStandardFooter(rpt);

    // Stays null when no outer field is given; the outer footer with its count is built further
    // down under the same condition.
    report::Group *outer = nullptr;
    if (!o.outerField.isEmpty()) {
        outer = rpt.addGroup(QStringLiteral("Outer"), &pp, o.outerField);
        ReportLayout::Caption(outer->header, QStringLiteral("lblOuter"), 0, 1, 24, o.outerCaption);
        ReportLayout::Text(outer->header, QStringLiteral("txtOuter"), 24, 1, 120,
                           [&pp, f = o.outerField] { return pp.text(f).trimmed(); })
            ->font = bold;
        outer->header.height = 6;
    }
    // Day group with its captions and count.
    report::Group *day = rpt.addGroup(QStringLiteral("Day"), &pp, QString());
    // The key is the date without its time, so rows at 08:15 and 22:40 of one day fall into the
    // same group.
    day->key = [&pp, f = o.dayField] { return QVariant(pp.value(f).toDateTime().date()); };
    report::Band &dh = day->header;
    ReportLayout::Caption(dh, QStringLiteral("lblDay"), 0, 1, 24, o.dayCaption);
    ReportLayout::Text(dh, QStringLiteral("txtDay"), 24, 1, 30, [&pp, f = o.dayField] { return ReportTexts::ShortDate(pp.value(f)); })->font = bold;
    // A column of the booking line. The name of the caption element is also the key by which the
    // value below it finds its position and width, so renaming a caption here means renaming it in
    // the field() calls too.
    struct Col {
        const char *name, *caption;
        double x, width;
    };
    // Booking and index numbers take 15 characters; each caption fits its column.
    std::vector<Col> cols = {{"lblName", "Name", 0, 44},
                             {"lblBookNo", "Booking No", 44, 28},
                             {"lblMNINo", "MNI No", 72, 28},
                             {"lblDesc", "Description", 100, 33},
                             {"lblGender", "Gender", 133, 11.5},
                             {"lblRace", "Race", 144.5, 9},
                             {"lblAge", "Age", 153.5, 8},
                             {"lblCell", "Cell Assigned", 161.5, 23.7},
                             {"lblComments", "Comments", 185.2, 18},
                             {"lblClass", "Classification", 203.2, 24},
                             {"lblBookTime", "Book Time", 227.2, 17}};
    // The fixed columns end at 227.2 + 17 = 244.2, where the date of birth begins. With its 22.5
    // the line reaches 266.7, the right edge that the charge amount and the case total also keep.
    if (o.withDOB) cols.push_back({"lblDOB", "DOB", 244.2, 22.5});
    for (const Col &c : cols) ReportLayout::Caption(dh, QLatin1String(c.name), c.x, 6, c.width, QLatin1String(c.caption));
    auto *line = dh.add(ElementKind::Line, QStringLiteral("linCaptions"), {0, 10.2, w, 0.6});
    line->penWidth = 0.3;
    dh.height = 11;

    report::Group *booking = nullptr;
    if (o.withCases) {
        booking = rpt.addGroup(QStringLiteral("Booking"), &pp, QString());
        booking->keepTogether = true;
        // The booking number is joined with the active flag, so that one number found with both
        // flags makes two groups, for instance 1001|1 and 1001|0.
        booking->key = [&pp] {
            return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("IsActiveInmate")));
        };
    }
    // The booking line: a group header with cases, the detail line without.
    report::Band &bl = o.withCases ? booking->header : rpt.detail;
    // This is the detail band's height in the short form. With cases, bl is the booking header and
    // the detail band gets its own height further down.
    bl.height = 4.6;
    // Looks a column up by its caption name. A name that is not in the list gives position 0 and
    // width 0 instead of an error, so a column must be in cols before a value is placed under it.
    auto col = [&](const char *name) {
        for (const Col &c : cols)
            if (qstrcmp(c.name, name) == 0) return std::pair{c.x, c.width};
        return std::pair{0.0, 0.0};
    };
    // Puts a value into the booking line at the position and width of its caption, and returns the
    // element so that the caller can change it further.
    auto field = [&](const char *c, const QString &name, auto getText) {
        const auto [x, cw] = col(c);
        return ReportLayout::Text(bl, name, x, 0.3, cw, getText);
    };
    auto *nameEl = field("lblName", QStringLiteral("txtName"), [&pp, width = o.nameWidth] {
        return ReportTexts::InmateName(pp, width);
    });
    if (o.italicReleased) {
        // The callback that fills in the name is kept and called first, then the font is set for
        // the row. setItalic gets true or false on each call, so an italic name does not carry
        // over to the next row. A null flag reads as 0 and prints italic.
        auto get = nameEl->onGetText;
        nameEl->onGetText = [&pp, get](report::Element &e, QString &t) {
            get(e, t);
            e.font.setItalic(pp.value(QStringLiteral("IsActiveInmate")).toInt() != 1);
        };
    }
    field("lblBookNo", QStringLiteral("txtBookNo"), [&pp] { return pp.text(QStringLiteral("BOOKNO")); });
    field("lblMNINo", QStringLiteral("txtKorvid"), [&pp] { return pp.text(QStringLiteral("KORVID")); });
    field("lblDesc", QStringLiteral("txtClassDesc"), [&pp] { return ReportTexts::ClassCodeDesc(pp); });
    field("lblGender", QStringLiteral("txtSex"), [&pp] { return pp.text(QStringLiteral("SEX")); });
    field("lblRace", QStringLiteral("txtRace"), [&pp] { return pp.text(QStringLiteral("RACE")); });
    field("lblAge", QStringLiteral("txtAge"), [&pp] { return pp.text(QStringLiteral("AGE")); });
    field("lblCell", QStringLiteral("txtCellNo"), [&pp] { return ReportTexts::Cell(pp); });
    field("lblClass", QStringLiteral("txtClassCode"), [&pp] { return ReportTexts::ClassCode(pp); });
    field("lblBookTime", QStringLiteral("txtBookTime"), [&pp] { return ReportTexts::ShortTime(pp.value(QStringLiteral("BOOKTIME"))); });
    if (o.withDOB)
        field("lblDOB", QStringLiteral("txtDOB"), [&pp] { return ReportTexts::ShortDate(pp.value(QStringLiteral("DOB"))); });

    // Count of the day: bookings (with cases) or rows (short form); reset after the day footer.
    report::Variable *count = rpt.addVariable(QStringLiteral("varDayCount"), report::Variable::Reset::Group, day);
    count->initial = 0;
    // With cases the count steps once per booking, so a booking whose charges fill three rows adds
    // 1 and not 3. In the short form booking is null and the rows themselves are counted.
    count->calcGroup = booking;
    count->onCalc = [](report::Variable &v) { v.value = v.value.toInt() + 1; };
    report::Band &df = day->footer;
    df.height = 6;
    ReportLayout::Caption(df, QStringLiteral("lblDayCount"), 0, 1, 30, o.footerCaption);
    auto *dc = df.add(ElementKind::Variable, QStringLiteral("varDayCountText"), {30, 1, 20, 4});
    dc->variable = count;
    dc->font = bold;
    // Counts in the same way as the day's variable but resets with the outer group, so it runs
    // across the days: days of 3 and 5 bookings give 8.
    if (outer) {
        report::Variable *all = rpt.addVariable(QStringLiteral("varOuterCount"), report::Variable::Reset::Group, outer);
        all->initial = 0;
        all->calcGroup = booking;
        all->onCalc = [](report::Variable &v) { v.value = v.value.toInt() + 1; };
        report::Band &of = outer->footer;
        of.height = 6;
        ReportLayout::Caption(of, QStringLiteral("lblOuterCount"), 0, 1, 24, o.outerFooterCaption);
        auto *oc = of.add(ElementKind::Variable, QStringLiteral("varOuterCountText"), {24, 1, 20, 4});
        oc->variable = all;
        oc->font = bold;
    }

    // The short form ends here. What follows sets up the detail band as a charge line, and in the
    // short form that band already holds the booking.
    if (!o.withCases) return;
    // Asked once while the layout is built, so that the case line, the charges and the total of
    // one report go by the same answer.
    const bool seesSealed = ReportUserSeesSealed();
    // Evaluated for the current row at print time. The case header, the charge line and the case
    // footer share this test and must keep doing so, or a part of a masked case would print.
    auto isSealed = [&pp, seesSealed] { return !seesSealed && ReportTexts::IsTrue(pp, QStringLiteral("SEAL")); };
    report::Group *kase = rpt.addGroup(QStringLiteral("Case"), &pp, QString());
    // The booking's key is part of the case's key, so the same case number under two bookings, or
    // a missing one in both, does not join them into one case.
    kase->key = [&pp] {
        return QVariant(pp.text(QStringLiteral("BOOKNO")) + '|' + pp.text(QStringLiteral("IsActiveInmate")) + '|' +
                        pp.text(QStringLiteral("CASENO")));
    };
    report::Band &ch = kase->header;
    ch.height = 5;
    ReportLayout::Caption(ch, QStringLiteral("lblCaseNo"), 8, 0.5, 15, QStringLiteral("Case No:"));
    ReportLayout::Text(ch, QStringLiteral("txtCaseNo"), 23, 0.5, 25, [&pp] { return pp.text(QStringLiteral("CASENO")); });
    // Adds a box bound to a field by name, with its caption 4.5 to the right. Bond By Leo at 50
    // has its caption from 54.5 to 74.5, just before the next box at 76.
    auto check = [&](const QString &name, double x, const QString &caption, const char *f, double capWidth) {
        auto *c = ch.add(ElementKind::CheckBox, QStringLiteral("chk") + name, {x, 0.7, 3.6, 3.6});
        c->field = QLatin1String(f);
        auto *l = ch.addLabel(QStringLiteral("lbl") + name, {x + 4.5, 0.5, capWidth, 4}, caption);
        l->font = normal;
    };
    check(QStringLiteral("BondLeo"), 50, QStringLiteral("Bond By Leo"), "BONDLEO", 20);
    check(QStringLiteral("BondJud"), 76, QStringLiteral("Bond By Judge"), "BONDJUD", 22);
    check(QStringLiteral("BondNone"), 104, QStringLiteral("Bond None"), "BONDNONE", 18);
    ReportLayout::Caption(ch, QStringLiteral("lblBondGivenBy"), 126, 0.5, 25, QStringLiteral("Bond Given By"));
    // A long name of who set the bond goes on below in its column, the case's band growing with it:
    // its first line stands level with the line's texts (a 3 mm line centred in their 4 mm), and it
    // wraps where a line and a blank after it would not fit, so that it never runs into the amount.
    auto *bondBy = ReportLayout::Text(ch, QStringLiteral("txtBondGivenBy"), 151, 1, 40,
                                      [&pp] { return ReportTexts::BondGivenBy(pp); });
    bondBy->wordWrap = true;
    bondBy->stretch = true;
    bondBy->alignment = Qt::AlignLeft | Qt::AlignTop;
    // The column runs from 151 to 191 and the amount's caption starts at 192; one blank's width
    // comes off the right side.
    bondBy->rect.setWidth(bondBy->rect.width() - ReportLayout::TextWidth(bondBy->font, QStringLiteral(" ")));
    ReportLayout::Caption(ch, QStringLiteral("lblBondAmount"), 192, 0.5, 22, QStringLiteral("Bond Amount"));
    ReportLayout::Text(ch, QStringLiteral("txtBondAmount"), 214, 0.5, 26, [&pp] { return ReportTexts::BondAmountText(pp); });
    check(QStringLiteral("Seal"), 241, QStringLiteral("Sealed Case"), "SEAL", 20);
    // An opaque strip over the case line from 8 to the right edge, shown in place of the case's
    // details when the case is masked.
    auto *sealed = ch.addLabel(QStringLiteral("lblSealedCase"), {8, 0, w - 8, ch.height}, QStringLiteral("Sealed Case"));
    sealed->font = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    sealed->alignment = Qt::AlignCenter;
    sealed->transparent = false;
    sealed->background = QColor(225, 225, 225);
    // Sets the visibility anew for each case. The loop also switches the strip along with the
    // other elements, so the strip's own setting has to come after it. Without a case number the
    // whole band is left out.
    ch.beforePrint = [&pp, isSealed](report::Band &b) {
        const bool hasCase = !pp.isNull(QStringLiteral("CASENO"));
        const bool masked = hasCase && isSealed();
        for (auto &e : b.elements) e->visible = hasCase && !masked;
        b.find(QStringLiteral("lblSealedCase"))->visible = masked;
        b.visible = hasCase;
    };

    report::Band &d = rpt.detail;
    d.height = 4.5;
    // The description can grow over several lines, so the other texts are aligned to the top to
    // stay level with its first line.
    const Qt::Alignment top = Qt::AlignLeft | Qt::AlignTop;
    ReportLayout::Caption(d, QStringLiteral("lblChargeCode"), 12, 0.2, 22, QStringLiteral("Charge Code:"))->alignment = top;
    ReportLayout::Text(d, QStringLiteral("txtFCICCodeV"), 34, 0.2, 30, [&pp] { return pp.text(QStringLiteral("FCICCODEV")); }, top);
    ReportLayout::Caption(d, QStringLiteral("lblChargeDesc"), 66, 0.2, 30, QStringLiteral("Charge Description:"))->alignment = top;
    auto *desc = d.add(ElementKind::Memo, QStringLiteral("txtFSDesc"), {96, 0.2, 110, 4});
    desc->field = QStringLiteral("FSDESC");
    desc->font = normal;
    desc->stretch = true;
    desc->alignment = Qt::AlignLeft | Qt::AlignTop;
    ReportLayout::Caption(d, QStringLiteral("lblChargeBond"), 208, 0.2, 30, QStringLiteral("Charge Bond Amount"))->alignment = top;
    ReportLayout::Text(d, QStringLiteral("txtChargeBond"), 238, 0.2, 28.7, [&pp] { return ReportTexts::ChargeBondAmount(pp); },
         Qt::AlignRight | Qt::AlignTop);
    // Has to follow the last element added to the band, since it reaches only those already there.
    for (auto &e : d.elements) e->font = normal;
    // A row without a charge drops the band. For a masked case the elements are hidden one by one,
    // and they are shown again for the next case that is not masked.
    d.beforePrint = [&pp, isSealed](report::Band &b) {
        b.visible = !pp.isNull(QStringLiteral("CHARGENO"));
        const bool masked = isSealed();
        for (auto &e : b.elements) e->visible = !masked;
    };

    // The case's total of its charges' bond amounts ("$0.00" when there are none). A sealed case
    // the user may not see shows no total.
    report::Variable *caseTotal = rpt.addVariable(QStringLiteral("varCaseTotal"), report::Variable::Reset::Group, kase);
    caseTotal->initial = QVariant::fromValue(db::Money());
    // No calcGroup is set here, unlike the counts above, so the amount of each row is added:
    // charges of 500.00 and 250.50 make $750.50.
    caseTotal->onCalc = [&pp](report::Variable &v) {
        v.value = QVariant::fromValue(db::Money::fromVariant(v.value) +
                                      db::Money::fromVariant(pp.value(QStringLiteral("BONDCHARGEAMOUNT"))));
    };
    caseTotal->format = [](const QVariant &v) { return db::Money::fromVariant(v).toCurrencyText(); };
    report::Band &cf = kase->footer;
    cf.height = 4.5;
    auto *ct = cf.add(ElementKind::Variable, QStringLiteral("varCaseBondTotal"), {218, 0.2, 48.7, 4});
    ct->variable = caseTotal;
    ct->font = bold;
    ct->alignment = Qt::AlignRight | Qt::AlignVCenter;
    // The variable still sums a masked case; it is the footer band that is withheld. A booking
    // without a case gets no total line either.
    cf.beforePrint = [&pp, isSealed](report::Band &b) { b.visible = !pp.isNull(QStringLiteral("CASENO")) && !isSealed(); };
}
