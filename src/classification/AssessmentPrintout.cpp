/*
 * Lays out and prints an interview questionnaire as a paper form, working from a table of
 * questions instead of a fixed design. Each print stores the user name, has BuildLayouts make
 * fresh filled and blank reports over the given row, and hands one of them on. build walks the
 * questions, gives each its own subreport, and places captions, boxes and value lines from left to
 * right with a running x and y in millimetres. Values are fetched while the report runs, through
 * the pipeline ppAsses, so the row must still exist and stand on the same record at that time.
 */
#include "AssessmentPrintout.h"
#include "booking/AssessmentRecord.h"
#include "capture/dtmSignatures.h"
#include "foundation/config/ModuleDataSets.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/data/KvxMSQuery.h"
#include "foundation/data/KvxSQLDatabase.h"
#include "foundation/data/StringDateHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Money.h"
#include "platform/report/Document.h"
#include "platform/report/Fonts.h"
#include "platform/report/Report.h"
#include "reports/SignedPrint.h"
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>

namespace {

using ColKind = TAssessmentColumn::Kind;
constexpr double kFormLine = 5.2;   // one line of the form, millimetres
constexpr double kFormIndent = 6;   // wrapped answers start here

// A caption's printed width, measured as the engine measures it.
double printedWidth(const QString &text) {
    // Font metrics take their resolution from a paint device, so a one-pixel image is given the
    // report's reference DPI, converted to dots per metre (an inch is 0.0254 m). Image and font
    // are static and are made once, on the first call.
    static const QImage reference = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(report::kReferenceDpi / 0.0254));
        img.setDotsPerMeterY(qRound(report::kReferenceDpi / 0.0254));
        return img;
    }();
    static const QFont font = report::printFont(QFont(QStringLiteral("Arial"), 8));
    // Pixels become millimetres by 25.4 / DPI, plus 1.2 mm of slack. At 96 DPI, for instance, 192
    // pixels give 50.8 + 1.2 = 52 mm; an empty text still measures 1.2.
    return QFontMetricsF(font, &reference).horizontalAdvance(text) * 25.4 / report::kReferenceDpi + 1.2;
}

// asTime overrides the column's own kind both here and in printedAnswer, so the two must be given
// the same flag or the text will not suit the width of its line.
double printedValueWidth(const TAssessmentColumn &c, bool asTime) {
    if (asTime || c.kind == ColKind::Time) return 18;
    switch (c.kind) {
    case ColKind::Date: return 22;
    case ColKind::DateTime: return 32;
    case ColKind::Integer: return 12;
    case ColKind::Money: return 24;
    // Other kinds get 1.9 mm per unit of size, held between 10 and 100: size 3 gives 5.7 and
    // becomes 10, size 20 gives 38, size 60 gives 114 and becomes 100.
    default: return std::clamp(c.size * 1.9, 10.0, 100.0);
    }
}

// The text of an answer as the form prints it.
QString printedAnswer(const report::Pipeline &p, const TAssessmentColumn &c, bool asTime) {
    const QVariant v = p.value(QLatin1String(c.name));
    if (asTime || c.kind == ColKind::Time) return ReportTexts::ShortTime(v);
    switch (c.kind) {
    case ColKind::Date: return ReportTexts::ShortDate(v);
    case ColKind::DateTime: return ReportTexts::ShortDateTime(v);
    case ColKind::Money: return v.isNull() ? QString() : db::Money::fromVariant(v).toCurrencyText();
    default: return ReportTexts::Trimmed(p, c.name);
    }
}

} // namespace

// The questionnaire is kept by reference, not copied, so it must outlive this object; the
// function-local statics behind HousingNeedsQuestions and PreaQuestions do.
TAssessmentPrintout::TAssessmentPrintout(const TQuestionnaire &questions, bool prea, QObject *owner)
    : TKvxReportModule(owner), m_questions(questions), m_prea(prea) {
    setObjectName(QStringLiteral("dtmInmateAssessmentReport"));
    dsInmateSig = NewModuleQuery(this, "dsInmateSig", dbJail, {});
    // Starts without a data set; BuildLayouts binds the row for each print. The pipeline is not
    // replaced afterwards, because the text callbacks set up in build hold a raw pointer to it.
    ppAsses = std::make_unique<report::Pipeline>(QStringLiteral("Asses"), nullptr);
    ppAsses->range = report::Pipeline::Range::CurrentRecord;
    ppInmateSig = std::make_unique<report::Pipeline>(QStringLiteral("ppInmateSig"), dsInmateSig);
    if (dtmSignatures) m_signaturesRegistered = dtmSignatures->AddSignatureDataSets({{dsInmateSig, stInmate}});
}

// Hands over an empty list only if this object's own registration succeeded, so that a printout
// that registered nothing leaves the signature module alone.
TAssessmentPrintout::~TAssessmentPrintout() {
    if (m_signaturesRegistered && dtmSignatures) dtmSignatures->AddSignatureDataSets({});
}

// Both reports are replaced on each call, so a pointer to an earlier report or to one of its
// elements is dead after it.
void TAssessmentPrintout::BuildLayouts(db::DataSet *row) {
    ppAsses->dataSet = row;
    rptInmateEval = std::make_unique<report::Report>();
    rptAssessBlank = std::make_unique<report::Report>();
    rptInmateEval->name = m_prea ? QStringLiteral("rptInmateEvalPREA") : QStringLiteral("rptInmateEval");
    rptAssessBlank->name = m_prea ? QStringLiteral("rptAssessBlankPREA") : QStringLiteral("rptAssessBlank");
    build(*rptInmateEval, false);
    build(*rptAssessBlank, true);
}

void TAssessmentPrintout::PrintFilled(db::DataSet *row, const QString &userName, bool currentBooking) {
    xsTvxUserName = userName;
    if (m_signaturesRegistered && dtmSignatures->Connection() && !dsInmateSig->isActive()) dsInmateSig->open();
    BuildLayouts(row);
    QCoreApplication::processEvents();
    const QString bookNo = row->fieldByName(QStringLiteral("BOOKNO"))->asString();
    // A true result means the signing route has taken the form and the preview is skipped; false
    // falls through to the preview.
    if (PrintForSignatures(QStringLiteral("13"), bookNo, currentBooking, *rptInmateEval)) return;
    Preview(*rptInmateEval, false, true);
}

// The row is needed for the blank form too, since answers flagged Header are still filled in from
// it.
void TAssessmentPrintout::PrintBlank(db::DataSet *row, const QString &userName) {
    xsTvxUserName = userName;
    BuildLayouts(row);
    Preview(*rptAssessBlank, false, true);
}

void TAssessmentPrintout::build(report::Report &rpt, bool blank) {
    using report::ElementKind;
    rpt.title = m_prea ? QStringLiteral("CLASSIFICATION INTERVIEW (PREA Version)")
                       : QStringLiteral("Classification Interview");
    rpt.page.marginLeft = rpt.page.marginRight = 10;
    rpt.page.marginBottom = 10;
    // Read after the side margins are set, because every horizontal position below is derived from
    // this width.
    const double w = rpt.page.printableWidth();
    // The blank PREA form is the one variant that goes without the standard footer.
    if (!(m_prea && blank)) AddStandardFooter(rpt);
    const QFont font(QStringLiteral("Arial"), 8);
    const QFont bold(QStringLiteral("Arial"), 8, QFont::Bold);
    const QFont section(QStringLiteral("Arial"), 10, QFont::Bold);
    report::Pipeline *pp = ppAsses.get();

    report::Band &tb = rpt.titleBand;
    auto centred = [&](const char *name, double y, double h, const QString &text, const QFont &f) {
        auto *l = tb.addLabel(QLatin1String(name), {0, y, w, h}, text);
        l->alignment = Qt::AlignCenter;
        l->font = f;
    };
    // The agency is looked up for each print.
    centred("lblAgencyName", 0, 6, dtmMastCfg ? GetAgencyInfo(QStringLiteral("NAME")).trimmed() : QString(),
            QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    centred("lblDivision", 6, 5, QStringLiteral("CORRECTIONS DIVISION"), QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    centred("lblTitle", 11.5, 6, rpt.title, QFont(QStringLiteral("Arial"), 11, QFont::Bold));
    tb.height = 19;

    int n = 0;
    for (const TQuestion &q : m_questions) {
        // The number counts sections and notes as well, and keeps the element names of different
        // questions apart.
        const QString id = QString::number(++n);
        report::Report *sub = rpt.addSubReport(rpt.detail, QStringLiteral("subQuestion") + id, {0, 0, w, 0});
        report::Band &b = sub->detail;
        double x = 0, y = 0;
        // Starts a new line when the next item would cross the right edge. With w = 190, x = 170
        // and need = 25, 195 is too far, so x becomes 6 and y grows by 5.2. At x = 0 nothing
        // moves, as a wrap there would only leave an empty line.
        auto next = [&](double need) {
            if (x > 0 && x + need > w) {
                x = kFormIndent;
                y += kFormLine;
            }
        };
        auto label = [&](const QString &name, const QString &text, const QFont &f) {
            const double tw = std::min(printedWidth(text), w);
            next(tw);
            auto *l = b.addLabel(name, {x, y, tw, kFormLine - 0.5}, text);
            l->font = f;
            x += tw + 1.5;
            return l;
        };
        if (q.kind == TQuestion::Kind::Section) {
            auto *l = b.addLabel(QStringLiteral("lblSection") + id, {0, 2, w, 5.5}, QLatin1String(q.caption));
            l->font = section;
            l->alignment = Qt::AlignCenter;
            b.add(ElementKind::Line, QStringLiteral("linSection") + id, {0, 7.8, w, 0.3})->penWidth = 0.25;
            b.height = 9;
            continue;
        }
        // A question may carry a separate wording for paper; without one the caption is used.
        // Sections have already been handled above and print their caption as it is.
        const QString caption = QLatin1String(q.printed ? q.printed : q.caption);
        if (q.kind == TQuestion::Kind::Note) {
            auto *m = b.addLabel(QStringLiteral("lblNote") + id, {0, 0.5, w, 4.5}, caption);
            m->font = font;
            m->wordWrap = true;
            m->stretch = true;
            b.height = kFormLine;
            continue;
        }
        // These element names carry no question number, so a questionnaire should hold a single
        // signature question. The captured image is added to the filled form only, and the answers
        // after it start at x = 125, just right of the line that ends at 120.
        if (q.kind == TQuestion::Kind::InmateSignature) {
            b.addLabel(QStringLiteral("lblInmateSignature"), {0, 8, 30, 4.5}, caption)->font = font;
            b.add(ElementKind::Line, QStringLiteral("linInmateSignature"), {30, 12.5, 90, 0.3})->penWidth = 0.2;
            if (!blank) {
                auto *img = b.add(ElementKind::Image, QStringLiteral("imgInmateSignature"), {30, 0, 90, 12.3});
                img->field = QStringLiteral("SIGNATUREIMAGE");
                img->pipeline = ppInmateSig.get();
            }
            x = 125;
            y = 8;
        } else if (!caption.isEmpty()) {
            if (printedWidth(caption) > w * 0.6) {
                // A long question takes its own lines.
                auto *m = b.addLabel(QStringLiteral("lblQuestion") + id, {0, 0, w * 0.62, kFormLine - 0.5}, caption);
                m->font = font;
                m->wordWrap = true;
                m->alignment = Qt::AlignLeft | Qt::AlignTop;
                // Estimates the wrapped line count from the one-line width. With w = 190 the block
                // is 117.8 wide, so a 200 mm caption gives int(1.69) + 1 = 2 lines and a height of
                // 2 * 3.6 + 1 = 8.2. Answers then start beside the block at x = 119.8.
                const int lines = int(printedWidth(caption) / (w * 0.62)) + 1;
                m->rect.setHeight(lines * 3.6 + 1);
                x = w * 0.62 + 2;
            } else {
                label(QStringLiteral("lblQuestion") + id, caption, font);
            }
        }
        double belowY = 0;
        QList<std::pair<QString, const TAnswer *>> below;
        for (const TAnswer &a : q.answers) {
            const TAssessmentColumn *c = FindAssessmentColumn(QLatin1String(a.column));
            // An answer whose column is unknown to the record table is dropped without a message,
            // so a misspelt name shows up only as a gap on paper.
            if (!c) continue;
            const QString column = QLatin1String(c->name);
            const QString answerCaption = QLatin1String(a.caption);
            const bool shows = !blank || (a.flags & TAnswer::Header);
            if (c->kind == ColKind::Bool) {
                const double tw = 4.5 + printedWidth(answerCaption);
                next(tw);
                auto *box = b.add(ElementKind::CheckBox, QStringLiteral("chk") + column, {x, y + 0.6, 3.3, 3.3});
                // A box on the blank form is left unbound, so it prints empty even if its answer
                // is flagged Header.
                if (!blank) {
                    box->field = column;
                    box->pipeline = pp;
                }
                auto *l = b.addLabel(QStringLiteral("lblChk") + column, {x + 4.3, y, tw - 4.3, kFormLine - 0.5},
                                     answerCaption);
                l->font = font;
                x += tw + 2.5;
                continue;
            }
            // Memos are picked out by the column's kind, not by the Below flag, and wait until the
            // line is finished.
            if (c->kind == ColKind::Memo) {
                below << std::pair{column, &a};
                continue;
            }
            if (!answerCaption.isEmpty()) label(QStringLiteral("lbl") + column, answerCaption, font);
            // First and middle name are printed inside the LNAME text, which is widened to 70 mm
            // for it, so they get no line of their own.
            if (column == QLatin1String("FNAME") || column == QLatin1String("MNAME")) continue;
            const bool asTime = column.startsWith(QLatin1String("TIMEINCAR"));
            double vw = printedValueWidth(*c, asTime);
            if (column == QLatin1String("LNAME")) vw = 70;
            next(vw);
            // The rule is drawn whether or not a value follows: on the blank form it is there to
            // write on, and an answer flagged NoPrint leaves it empty on the filled form as well.
            b.add(ElementKind::Line, QStringLiteral("lin") + column, {x, y + kFormLine - 0.9, vw, 0.3})->penWidth = 0.15;
            if (shows && !(a.flags & TAnswer::NoPrint)) {
                auto *t = b.addLabel(QStringLiteral("txt") + column, {x + 0.5, y, vw - 0.5, kFormLine - 0.5}, QString());
                t->font = bold;
                t->pipeline = pp; // read on the row being printed
                if (column == QLatin1String("LNAME"))
                    t->onGetText = [pp](report::Element &, QString &text) {
                        using ReportTexts::Trimmed;
                        text = FormatPersonName(Trimmed(*pp, "FNAME"), Trimmed(*pp, "MNAME"), Trimmed(*pp, "LNAME"),
                                                QString());
                    };
                else
                    t->onGetText = [pp, c, asTime](report::Element &, QString &text) { text = printedAnswer(*pp, *c, asTime); };
            }
            x += vw + 3;
        }
        y += kFormLine;
        belowY = y;
        // Memos under the line: their text as long as it runs, or blank lines to write on.
        for (const auto &[column, a] : below) {
            const QString cap = QLatin1String(a->caption);
            const double cw = cap.isEmpty() ? 0 : printedWidth(cap) + 2;
            if (blank) {
                if (!cap.isEmpty()) b.addLabel(QStringLiteral("lbl") + column, {kFormIndent, belowY, cw, 4.5}, cap)->font = font;
                for (int i = 0; i < 2; ++i)
                    b.add(ElementKind::Line, QStringLiteral("lin%1%2").arg(column).arg(i),
                          {kFormIndent + cw, belowY + 4.3 + i * 5, w - kFormIndent - cw, 0.3})
                        ->penWidth = 0.15;
                // Two rules lie 4.3 and 9.3 mm below belowY, so each memo on the blank form takes
                // up 10 mm.
                belowY += 10;
            } else {
                // A band of its own, so that a long text pushes down what follows.
                report::Report *memo = sub->addSubReport(b, QStringLiteral("sub") + column, {0, belowY, w, 0});
                report::Band &mb = memo->detail;
                if (!cap.isEmpty()) {
                    mb.addLabel(QStringLiteral("lbl") + column, {kFormIndent, 0, cw, 4.5}, cap)->font = font;
                }
                auto *m = mb.add(ElementKind::Memo, QStringLiteral("txt") + column, {kFormIndent + cw, 0, w - kFormIndent - cw, 4.5});
                m->field = column;
                m->pipeline = pp;
                m->font = font;
                m->stretch = true;
                mb.height = 5;
            }
        }
        // A question on one line ends at y = 5.2 and gets a height of 5.7; with one memo on the
        // blank form belowY reaches 15.2 and the height is 15.7.
        b.height = std::max(belowY, y) + 0.5;
    }
}
