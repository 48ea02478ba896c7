/*
 * Prints the State or Superior bond form for one case and its chosen charges. PrintBondForm
 * unpacks the parameter values, has Prepare load the data, logs the print and opens the preview.
 * Prepare reads the case first, because its booking number, case number and seal decide what the
 * booking and charge queries may fetch, then totals the charges and calls buildLayout. The layout
 * consists mostly of callbacks that read the three queries while the report is produced, so the
 * queries stay open until the preview call returns. m_masked, set in Prepare, blanks the case's
 * values for a user who may not see a sealed case.
 */
#include "dmCaseBondForms.h"
#include "booking/CaseBondTerms.h"
#include "booking/dtmTarvex.h"
#include "foundation/config/KvxReportList.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "platform/report/Report.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <tuple>

// Printed on the State form when the court date is empty or the word DEFAULT.
const char *const kBondFormDefaultCourtText = "TO BE SET BY THE COURT";

namespace {

QString formText(const report::Pipeline &p, const char *field) {
    return p.text(QLatin1String(field)).trimmed();
}

bool formFlag(const report::Pipeline &p, const char *field) {
    return ReportTexts::IsTrue(p, QLatin1String(field));
}

// Who set the bond, as the form names it.
QString bondSetBy(const report::Pipeline &c) {
    // BONDLEO is tested first, so a case with both flags names only this side here, while
    // bondTypes lists the ticked types of both.
    if (formFlag(c, "BONDLEO"))
        return CaseBondByLabel().toUpper() + QStringLiteral(": ") + ReportTexts::BondGivenBy(c);
    if (formFlag(c, "BONDJUD")) return QStringLiteral("JUDGE: ") + ReportTexts::BondGivenBy(c);
    return QStringLiteral("NO BOND");
}

// The ticked types of the chosen kind, by their configured captions.
QString bondTypes(const report::Pipeline &c) {
    // A type counts only if its side set the bond: with BONDLEO alone, a ticked type marked Judge
    // is left out. With neither flag the answer is "None".
    const bool leo = formFlag(c, "BONDLEO"), judge = formFlag(c, "BONDJUD");
    QStringList names;
    for (const TCaseBondType &type : CaseBondTypes())
        if (((type.Judge && judge) || (!type.Judge && leo)) && formFlag(c, type.Column)) {
            // A type whose configured caption is empty is dropped although it is ticked; if that
            // was the only one, the form says "None".
            const QString caption = CaseBondTypeCaption(type);
            if (!caption.isEmpty()) names << caption;
        }
    return names.isEmpty() ? QStringLiteral("None") : names.join(QStringLiteral(", "));
}

// One line per ticked condition; "Other" with its text.
QString bondConditions(const report::Pipeline &c) {
    QStringList lines;
    for (const TCaseBondCondition &condition : CaseBondConditions()) {
        if (!formFlag(c, condition.Column)) continue;
        QString line = QStringLiteral("[X] ") + QLatin1String(condition.Caption);
        // Only this condition carries free text, so a ticked one prints "[X]", its caption, a
        // space and the comment.
        if (QLatin1String(condition.Column) == QLatin1String("BONDCONDOTHER"))
            line += QLatin1Char(' ') + formText(c, "BONDCONDCOMMENTS");
        lines << line;
    }
    return lines.isEmpty() ? QStringLiteral("None") : lines.join(QLatin1Char('\n'));
}

} // namespace

TdmCaseBondForms::TdmCaseBondForms(QObject *owner) : TKvxReportModule(owner) {
    setObjectName(QStringLiteral("dmCaseBondForms"));
    qryCase = NewModuleQuery(this, "qryCase", dbJail);
    qryBooking = NewModuleQuery(this, "qryBooking", dbJail);
    qryCharges = NewModuleQuery(this, "qryCharges", dbJail);
    ppCase = std::make_unique<report::Pipeline>(QStringLiteral("ppCase"), qryCase);
    // The case and the booking each supply one record for the headings. ppCharges is left without
    // this setting because its rows drive the detail band.
    ppCase->range = report::Pipeline::Range::CurrentRecord;
    ppBooking = std::make_unique<report::Pipeline>(QStringLiteral("ppBooking"), qryBooking);
    ppBooking->range = report::Pipeline::Range::CurrentRecord;
    ppCharges = std::make_unique<report::Pipeline>(QStringLiteral("ppCharges"), qryCharges);
}

TdmCaseBondForms::~TdmCaseBondForms() = default;

// Returns false only when the case key finds nothing; the charges are then not read, and no layout
// is built. On success the three queries are left open on purpose, since the layout reads them
// later. A caller has to close them after printing, as PrintBondForm does.
bool TdmCaseBondForms::Prepare(TCaseBondForm form, const QString &title, const QString &caseKey,
                               const QString &courtDateTime, const QString &county,
                               const QString &chargeKeys) {
    qryCase->close();
    // The shared fragments add the BondPaidBy column that the layout prints. FROM and WHERE are
    // appended directly after them, so each fragment has to end in white space.
    qryCase->setSql(QStringLiteral("SELECT C.*,\n") + QLatin1String(kCaseBondPaidByColumn) +
                    QStringLiteral("FROM TVXCASE C (READUNCOMMITTED)\n") +
                    QLatin1String(kCaseBondPaidByJoins) + QStringLiteral("WHERE C.UNIQUEKEY = :CASEKEY"));
    qryCase->setParam(QStringLiteral("CASEKEY"), caseKey);
    qryCase->open();
    if (qryCase->isEmpty()) return false;
    const QString bookNo = qryCase->fieldByName(QStringLiteral("BOOKNO"))->asString();
    const QString caseNo = qryCase->fieldByName(QStringLiteral("CASENO"))->asString();
    // A sealed case, for a user without the sealed right, prints none of its values: its charges
    // are not even read, and the layout prints the case's texts as "Sealed" or nothing.
    m_masked = qryCase->fieldByName(QStringLiteral("SEAL"))->asBoolean() && !ReportUserSeesSealed();

    // The person as the current booking has it, else as the released one does.
    for (const char *table : {"TARVEX", "TVXHISTO"}) {
        qryBooking->close();
        qryBooking->setSql(QStringLiteral("SELECT * FROM %1 (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO")
                               .arg(QLatin1String(table)));
        qryBooking->setParam(QStringLiteral("BOOKNO"), bookNo);
        qryBooking->open();
        // Stops at the first table that has the booking. If neither has it, the query stays open
        // and empty and the form is still produced, without the person's values.
        if (!qryBooking->isEmpty()) break;
    }

    // Each chosen key travels as a value of its own.
    QStringList names;
    // Values are collected first because the statement text must already contain their names when
    // they are bound. For example "A, B" gives the names :K0 and :K1 with the values A and B, and
    // the list IN (:K0,:K1).
    db::Params keys;
    for (const QString &key :
         m_masked ? QStringList() : chargeKeys.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The size is read before the name is added, so numbering starts at 0 and has no gaps,
        // even where empty parts were skipped.
        const QString name = QStringLiteral("K%1").arg(names.size());
        names << QLatin1Char(':') + name;
        keys.set(name, key.trimmed());
    }
    qryCharges->close();
    // Without keys the list becomes IN (NULL), which is valid SQL and matches no row, whereas
    // empty brackets would be a syntax error. The booking and case numbers keep a key that belongs
    // to another case from bringing in its charge.
    qryCharges->setSql(
        QStringLiteral("SELECT * FROM TVXCHARGE (READUNCOMMITTED) WHERE BOOKNO = :BOOKNO AND CASENO = "
                       ":CASENO AND UNIQUEKEY IN (%1) ORDER BY CHARGEINT")
            .arg(names.isEmpty() ? QStringLiteral("NULL") : names.join(QLatin1Char(','))));
    qryCharges->setParam(QStringLiteral("BOOKNO"), bookNo);
    qryCharges->setParam(QStringLiteral("CASENO"), caseNo);
    for (const db::Param &p : keys.items())
        qryCharges->setParam(p.name, p.value);
    qryCharges->open();
    // Reset for each run because the total is a member that the footer reads later. For a masked
    // case no rows are read, so it stays at its initial value.
    m_chargesTotal = db::Money();
    for (qryCharges->first(); !qryCharges->eof(); qryCharges->next())
        m_chargesTotal += qryCharges->fieldByName(QStringLiteral("BONDCHARGEAMOUNT"))->asMoney();
    // The loop above left the query past its last row; the report has to start at the first
    // charge.
    qryCharges->first();
    buildLayout(form, title, courtDateTime, county);
    return true;
}

void TdmCaseBondForms::PrintBondForm(TCaseBondForm form, const TKvxReportInfo &report) {
    // Closes the queries and restores the cursor on each way out: early return, normal end or
    // exception. It is declared before the try block, so it runs after the catch handler has shown
    // its message.
    struct Finally {
        TdmCaseBondForms *m;
        ~Finally() {
            for (TKvxMSQuery *q : {m->qryCase, m->qryBooking, m->qryCharges})
                q->close();
            ui::setScreenCursor(Qt::ArrowCursor);
        }
    } finally{this};
    try {
        ui::setScreenCursor(Qt::WaitCursor);
        // The State form expects four values: case key, court date, county and charge keys. The
        // Superior form has no court date, so its three values move the county from index 2 to 1
        // and the charge keys from 3 to 2. A value that is not a list converts to an empty one and
        // ends the call at the size check.
        const QVariantList v = report.ParamValues.toList();
        const bool state = form == TCaseBondForm::State;
        if (v.size() != (state ? 4 : 3)) return; // the editor set no values: nothing chosen to print
        // A blank report title falls back to the form's own name; otherwise the configured title
        // is printed without surrounding spaces.
        const QString title =
            report.Title.trimmed().isEmpty()
                ? (state ? QStringLiteral("State Bond Form") : QStringLiteral("Superior Bond Form"))
                : report.Title.trimmed();
        if (!Prepare(form, title, v[0].toString(), state ? v[1].toString() : QString(),
                     v[state ? 2 : 1].toString(), v[state ? 3 : 2].toString()))
            return;
        const QString bookNo = qryCase->fieldByName(QStringLiteral("BOOKNO"))->asString();
        const QString korvid = qryCase->fieldByName(QStringLiteral("KORVID"))->asString();
        const QString caseNo = qryCase->fieldByName(QStringLiteral("CASENO"))->asString();
        const QString note = state ? QStringLiteral("Case Reports, State Bond Form")
                                   : QStringLiteral("Case Reports, Superior Bond Form");
        // The entry is written before the preview opens, so it does not depend on what the user
        // does there. Without the booking module the same values go through the report module's
        // own log routine.
        if (dtmTarvex)
            dtmTarvex->WriteTarvexTransLog(bookNo, korvid, caseNo, note, QStringLiteral("TVXCASE"), etPrint);
        else
            WriteReportsTransLog(bookNo, korvid, caseNo, note, QStringLiteral("TVXCASE"), etPrint);
        Preview(*rptBondForm);
    } catch (const std::exception &e) {
        // Needed here as well, because the cleanup object runs only after this message is
        // dismissed and the wait cursor would stay until then.
        ui::setScreenCursor(Qt::ArrowCursor);
        ui::MessageBox::warning(QString::fromUtf8(e.what()) +
                                QStringLiteral(" / procedure: TdmCaseBondForms.PrintBondForm"));
    }
}

// Builds the bands from top to bottom: the case heading in the title band, column titles, one line
// per charge, total and conditions in the group footer, signatures in the summary. It relies on
// m_masked already being set for the current case.
void TdmCaseBondForms::buildLayout(TCaseBondForm form, const QString &title, const QString &courtDateTime,
                                   const QString &county) {
    using ReportLayout::Caption;
    using ReportLayout::Text;
    const bool state = form == TCaseBondForm::State;
    rptBondForm = std::make_unique<report::Report>();
    report::Report &rpt = *rptBondForm;
    rpt.name = state ? QStringLiteral("rptStateBondForm") : QStringLiteral("rptSuperiorBondForm");
    rpt.title = title;
    // The charges drive the detail band. Elements that show the case or the person are given their
    // own pipeline one by one, which is what onCase does for the case.
    rpt.pipeline = ppCharges.get();
    const double w = rpt.page.printableWidth();
    report::Pipeline *c = ppCase.get();
    report::Pipeline *b = ppBooking.get();
    auto onCase = [c](report::Element *e) {
        e->pipeline = c;
        return e;
    };
    // Copied so that the callbacks keep the value this layout was built with, whatever the member
    // holds later.
    const bool masked = m_masked;
    // Every value of the case and its charges goes through this: a masked case prints nothing.
    auto caseValue = [masked](std::function<QString()> value) -> std::function<QString()> {
        // The real callback is dropped altogether, so a masked value is not even read. Captions
        // are not affected and still print.
        if (masked) return [] { return QString(); };
        return value;
    };
    // The returned callback keeps the bare pointer to the field name, so callers must pass a
    // string literal or something else that outlives the report.
    auto caseText = [c, &caseValue](const char *field) {
        return caseValue([c, field] { return formText(*c, field); });
    };
    auto bookingText = [b](const char *field) { return [b, field] { return formText(*b, field); }; };

    // Title: the court, the defendant, the case and the bond.
    report::Band &t = rpt.titleBand;
    double y = AddHeading(rpt, t, title, nullptr);
    report::Element *court = Text(
        t, QStringLiteral("txtCounty"), 30, y, w - 60,
        [county] { return QStringLiteral("IN THE ") + county; }, Qt::AlignCenter);
    court->font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    y += 8;
    struct Row {
        const char *label, *caption, *text;
        double x, labelWidth, width;
        std::function<QString()> value;
        report::Pipeline *pipeline;
    };
    const double half = w / 2;
    // An entry with x of 0 starts a new line and the others continue the current one, so the order
    // of the entries matters. The last column is sized to the right edge: half + 44 + 18 plus its
    // width of w - half - 62 comes to w. When masked, only the case number says "Sealed"; the
    // other case values are blank.
    const std::vector<Row> rows{
        {"lblDefendant", "Defendant:", "txtDefendant", 0, 24, half - 24,
         [b] { return ReportTexts::InmateName(*b); }, b},
        {"lblDOB", "DOB:", "txtDOB", half, 12, 30,
         [b] { return ReportTexts::ShortDate(b->value(QStringLiteral("DOB"))); }, b},
        {"lblSexRace", "Sex/Race:", "txtSexRace", half + 44, 18, w - half - 62,
         [b] { return formText(*b, "SEX") + QStringLiteral(" / ") + formText(*b, "RACE"); }, b},
        {"lblBookNo", "Booking No:", "txtBookNo", 0, 24, half - 24, bookingText("BOOKNO"), b},
        {"lblCaseNo", "Case No:", "txtCaseNo", half, 24, half - 24,
         [c, masked] { return masked ? QStringLiteral("Sealed") : formText(*c, "CASENO"); }, c},
        {"lblCourtCaseNum", "Court Case No:", "txtCourtCaseNum", 0, 24, half - 24, caseText("COURTCASENUM"),
         c},
        {"lblOBTS", "OBTS No:", "txtOBTS", half, 24, half - 24, caseText("OBTS"), c},
        {"lblArrDate", "Arrest Date:", "txtArrDate", 0, 24, half - 24,
         caseValue([c] { return ReportTexts::ShortDate(c->value(QStringLiteral("ARR_DATE"))); }), c},
        {"lblAgency", "Arresting Agency:", "txtAgency", half, 30, half - 30, caseText("AGENCYNAME"), c},
    };
    double rowY = y;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // The first entry must not move down, hence the test on i. The nine entries form four
        // lines at offsets 0, 5, 10 and 15, so the next section starts 22 below the first line.
        if (i > 0 && r.x == 0) rowY += 5;
        Caption(t, QLatin1String(r.label), r.x, rowY, r.labelWidth, QLatin1String(r.caption))->pipeline =
            r.pipeline;
        Text(t, QLatin1String(r.text), r.x + r.labelWidth, rowY, r.width, r.value)->pipeline = r.pipeline;
    }
    y = rowY + 7;
    // Only the State form shows a court date; the Superior form closes up, because y advances only
    // inside this branch.
    if (state) {
        Caption(t, QStringLiteral("lblCourtDateTime"), 0, y, 34, QStringLiteral("Court Date/Time:"));
        Text(t, QStringLiteral("txtCourtDateTime"), 34, y, w - 34, [courtDateTime] {
            return courtDateTime == QLatin1String("DEFAULT") || courtDateTime.isEmpty()
                       ? QLatin1String(kBondFormDefaultCourtText)
                       : courtDateTime;
        });
        y += 6;
    }
    t.add(report::ElementKind::Line, QStringLiteral("linBond"), {0, y, w, 0.4})->penWidth = 0.3;
    y += 2;
    onCase(Caption(t, QStringLiteral("lblBondSetBy"), 0, y, 24, QStringLiteral("Bond Set By:")));
    onCase(
        Text(t, QStringLiteral("txtBondSetBy"), 24, y, half - 24, caseValue([c] { return bondSetBy(*c); })));
    onCase(Caption(t, QStringLiteral("lblBondAmount"), half, y, 26, QStringLiteral("Bond Amount:")));
    onCase(Text(t, QStringLiteral("txtBondAmount"), half + 26, y, half - 26,
                caseValue([c] { return ReportTexts::BondAmountText(*c); })));
    y += 5;
    for (const auto &[name, label, field, x] : {std::tuple{"chkSurety", "Surety", "BONDSURETY", 0.0},
                                                std::tuple{"chkPurge", "Purge", "BONDPURGE", 30.0}}) {
        // A check box reads its field directly and would bypass caseValue, so a masked case gets
        // no box at all. The label beside it still prints.
        if (!masked) {
            report::Element *box =
                t.add(report::ElementKind::CheckBox, QLatin1String(name), {x, y + 0.5, 4, 4});
            box->field = QLatin1String(field);
            box->pipeline = c;
        }
        // Dropping the first three letters turns chkSurety into lblSurety.
        onCase(Caption(t, QStringLiteral("lbl") + QLatin1String(name).mid(3), x + 5, y, 20,
                       QLatin1String(label)));
    }
    onCase(Caption(t, QStringLiteral("lblBondPaidBy"), half, y, 30, QStringLiteral("Bond Posted By:")));
    onCase(Text(t, QStringLiteral("txtBondPaidBy"), half + 30, y, half - 30,
                caseValue([c] { return formText(*c, "BondPaidBy").toUpper(); })));
    y += 5;
    // The types may take several lines: the band's last element.
    onCase(Caption(t, QStringLiteral("lblBondTypes"), 0, y, 24, QStringLiteral("Bond Types:")));
    report::Element *types =
        onCase(Text(t, QStringLiteral("txtBondTypes"), 24, y, w - 24,
                    caseValue([c] { return bondTypes(*c); }), Qt::AlignLeft | Qt::AlignTop));
    types->wordWrap = true;
    types->stretch = true;
    t.height = y + 7;

    // The charges under their column titles, the chosen ones' total and the conditions below them.
    report::Group *g = rpt.addGroup(QStringLiteral("Charges"), ppCharges.get(), QString());
    // A constant key puts all charges into one group, so the column titles open the list and the
    // footer with the total follows the last charge.
    g->key = [] { return QVariant(1); };
    report::Band &gh = g->header;
    struct Column {
        const char *name, *caption;
        double x, width;
    };
    // Each column starts where the previous one ends: 0, 24, 50, 145 and 160. The detail band and
    // the footer total repeat these positions as plain numbers, so a change here has to be made
    // there too.
    const Column columns[] = {{"lblChargeNo", "Charge #", 0, 24},
                              {"lblStatute", "Statute", 24, 26},
                              {"lblDescription", "Description", 50, 95},
                              {"lblCounts", "Counts", 145, 15},
                              {"lblChargeBond", "Bond Amount", 160, w - 160}};
    for (const Column &col : columns)
        Caption(gh, QLatin1String(col.name), col.x, 1, col.width, QLatin1String(col.caption));
    // Lines the title up with the amounts below it, which are right-aligned.
    gh.find(QStringLiteral("lblChargeBond"))->alignment = Qt::AlignRight | Qt::AlignVCenter;
    gh.add(report::ElementKind::Line, QStringLiteral("linColumns"), {0, 6, w, 0.4})->penWidth = 0.3;
    gh.height = 7;

    // One line per chosen charge.
    report::Pipeline *ch = ppCharges.get();
    auto chargeText = [ch, &caseValue](const char *field) {
        return caseValue([ch, field] { return formText(*ch, field); });
    };
    report::Band &d = rpt.detail;
    Text(d, QStringLiteral("txtChargeNo"), 0, 0.5, 24, chargeText("CHARGENO"));
    Text(d, QStringLiteral("txtStatute"), 24, 0.5, 26, chargeText("FSN"));
    report::Element *description = Text(d, QStringLiteral("txtDescription"), 50, 0.5, 95,
                                        chargeText("FSDESC"), Qt::AlignLeft | Qt::AlignTop);
    // A long statute description wraps and lets its line grow past the nominal height of 5 instead
    // of being cut off.
    description->wordWrap = true;
    description->stretch = true;
    Text(d, QStringLiteral("txtCounts"), 145, 0.5, 15, chargeText("COUNTS"));
    Text(d, QStringLiteral("txtChargeBond"), 160, 0.5, w - 160,
         caseValue([ch] { return ReportTexts::ChargeBondAmount(*ch); }), Qt::AlignRight | Qt::AlignVCenter);
    d.height = 5;

    report::Band &gf = g->footer;
    gf.add(report::ElementKind::Line, QStringLiteral("linTotal"), {0, 1, w, 0.4})->penWidth = 0.3;
    Caption(gf, QStringLiteral("lblChargesTotal"), 100, 2, 60,
            QStringLiteral("Total Bond of Charges Listed:"));
    // Prints the sum Prepare made while reading the charges, so it covers only the chosen ones.
    // The callback reads it through the module, which therefore has to outlive the report it owns.
    Text(gf, QStringLiteral("txtChargesTotal"), 160, 2, w - 160,
         caseValue([this] { return m_chargesTotal.toCurrencyText(); }), Qt::AlignRight | Qt::AlignVCenter);
    onCase(Caption(gf, QStringLiteral("lblConditions"), 0, 9, 40, QStringLiteral("Bond Conditions:")));
    report::Element *conditions =
        onCase(Text(gf, QStringLiteral("txtConditions"), 5, 14, w - 5,
                    caseValue([c] { return bondConditions(*c); }), Qt::AlignLeft | Qt::AlignTop));
    // Conditions come as one text with a line break between them, so the element must be able to
    // grow. It is the last one in the footer, with nothing beneath it to overlap.
    conditions->wordWrap = true;
    conditions->stretch = true;
    gf.height = 20;

    // The signatures.
    report::Band &s = rpt.summary;
    const char *const stateSigns[] = {"Defendant Signature", "Surety / Bond Agent Signature",
                                      "Officer Signature"};
    const char *const superiorSigns[] = {"Defendant Signature", "Judge Signature", "Clerk Signature"};
    // The forms differ only in who signs. Both arrays must hold at least three entries, because
    // the loop below reads exactly three.
    const char *const *signs = state ? stateSigns : superiorSigns;
    for (int i = 0; i < 3; ++i) {
        const double x = i * 70.0;
        s.add(report::ElementKind::Line, QStringLiteral("linSignature%1").arg(i + 1), {x, 16, 60, 0.4})
            ->penWidth = 0.3;
        Caption(s, QStringLiteral("lblSignature%1").arg(i + 1), x, 17, 60, QLatin1String(signs[i]));
    }
    s.height = 23;
    AddStandardFooter(rpt);
}
