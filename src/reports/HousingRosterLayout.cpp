/*
 * Builds the pieces that roster layouts put on their report bands: a styled name element, a footer
 * note, summed counts and column rows. The Add functions only place elements and register
 * variables; the text handlers and sums read the pipeline later, when they are called for a row.
 * The handlers hold the pipeline by reference, so it must outlive the report elements and
 * variables made here. Positions and heights are passed along as numbers, and several functions
 * grow their band or return a height so that the next piece can be placed below.
 */
#include "HousingRosterLayout.h"
#include "KvxReportModule.h"
#include "platform/report/Report.h"
#include <QStringList>
#include <algorithm>

namespace HousingRoster {

report::Element *AddName(report::Band &band, const QString &name, double x, double y, double width,
                         report::Pipeline &pp) {
    auto *e = ReportLayout::Text(band, name, x, y, width, [&pp] {
        // Both flags must be 1: a row with IsCheckedOut set but IsInmate 0 gets neither the
        // asterisk nor the italics.
        const bool out = pp.value(QStringLiteral("IsInmate")).toInt() == 1 &&
                         pp.value(QStringLiteral("IsCheckedOut")).toInt() == 1;
        // A null BOOKDATE decides that the row prints no name, whatever its other name columns
        // hold.
        return pp.isNull(QStringLiteral("BOOKDATE")) ? QString()
                                                      : (out ? QStringLiteral("* ") : QString()) + ReportTexts::InmateName(pp);
    });
    // Must come before the wrapper below, which saves the handler now in place as `fit` and calls
    // it first; setting a new handler without that call would drop it.
    ReportLayout::ShrinkToFit(*e);
    // The style after the fitting, which starts again from the element's plain font.
    e->onGetText = [&pp, fit = e->onGetText](report::Element &el, QString &t) {
        fit(el, t);
        const bool out = pp.value(QStringLiteral("IsInmate")).toInt() == 1 &&
                         pp.value(QStringLiteral("IsCheckedOut")).toInt() == 1;
        // Set in both directions for each row, because the one element prints them all and would
        // otherwise keep the style of the row before.
        el.font.setItalic(out);
        el.font.setBold(!out);
    };
    return e;
}

void AddCheckedOutNote(report::Report &rpt) {
    report::Band &f = rpt.pageFooter;
    // Placed at the footer's present bottom edge, so whatever the footer already holds stays above
    // it; the band then grows by 4.5 to take in the label's height of 4.
    auto *note = f.addLabel(QStringLiteral("lblCheckedOutNote"), {0, f.height, rpt.page.printableWidth(), 4},
                            QStringLiteral("* Checked out inmate names are italicized and noted with an asterisk"));
    note->font = QFont(QStringLiteral("Arial"), 7, QFont::Normal, true);
    f.height += 4.5;
}

report::Variable *FlagSum(report::Report &rpt, const QString &name, report::Pipeline &pp, const QString &flag,
                          report::Group *group) {
    // The reset scope follows the group: with one, the sum starts again for each group; with null
    // it runs through the whole report.
    report::Variable *v =
        rpt.addVariable(name, group ? report::Variable::Reset::Group : report::Variable::Reset::Report, group);
    v->initial = 0;
    // Adds the flag's integer value, so flags of 1, 0 and 1 give 2, and a null flag adds 0.
    v->onCalc = [&pp, flag](report::Variable &var) {
        var.value = var.value.toInt() + pp.value(flag).toInt();
    };
    return v;
}

void AddCount(report::Band &band, const QString &name, double x, double y, double captionWidth,
              const QString &caption, report::Variable *count, bool lookAhead) {
    ReportLayout::Caption(band, QStringLiteral("lbl") + name, x, y, captionWidth, caption);
    auto *e = band.add(report::ElementKind::Variable, QStringLiteral("var") + name, {x + captionWidth, y, 15, 4});
    e->variable = count;
    e->lookAhead = lookAhead;
    e->font = ReportLayout::Font(true);
}

void AddCounts(report::Report &rpt, report::Band &band, report::Pipeline &pp, report::Group *group,
               const QString &name, const QString &checkedOut, const QString &in, const QString &total) {
    // Starts 0.5 below the band's present bottom and leaves the band ending 5 below that: a band
    // 10 high gets its counts at 10.5 and ends at 15.5. Repeated calls therefore stack.
    const double y = band.height + 0.5;
    AddCount(band, name + QStringLiteral("CheckedOut"), 0, y, 45, checkedOut,
             FlagSum(rpt, QStringLiteral("sum") + name + QStringLiteral("CheckedOut"), pp, QStringLiteral("IsCheckedOut"), group));
    AddCount(band, name + QStringLiteral("In"), 65, y, 35, in,
             FlagSum(rpt, QStringLiteral("sum") + name + QStringLiteral("In"), pp, QStringLiteral("IsCheckedIn"), group));
    // With an empty caption neither the element nor its variable is created.
    if (!total.isEmpty())
        AddCount(band, name + QStringLiteral("Total"), 120, y, 30, total,
                 FlagSum(rpt, QStringLiteral("sum") + name + QStringLiteral("Total"), pp, QStringLiteral("IsInmate"), group));
    band.height = y + 5;
}

double AddColumns(report::Band *heads, double headY, report::Band &row, double rowY,
                  const std::vector<Column> &cols) {
    // Each line of a caption is a label of its own, so that every heading prints as plain lines.
    constexpr double pitch = 3.5;
    // The line count of the tallest caption, which sets the level shared by the last lines.
    qsizetype lines = 1;
    for (const Column &c : cols)
        lines = std::max(lines, QString::fromLatin1(c.caption).count(QLatin1Char('\n')) + 1);
    for (const Column &c : cols) {
        if (heads) {
            const QStringList parts = QString::fromLatin1(c.caption).split(QLatin1Char('\n'));
            // Shorter captions start lower: if the tallest has 3 lines, a caption of one line
            // starts 2 x 3.5 = 7 below headY, level with the third line.
            double y = headY + double(lines - parts.size()) * pitch;
            for (qsizetype i = 0; i < parts.size(); ++i, y += pitch)
                ReportLayout::ShrinkToFit(*ReportLayout::Caption(
                    *heads,
                    QStringLiteral("lbl") + QLatin1String(c.name) + (i ? QString::number(i + 1) : QString()),
                    c.x, y, c.width, parts[i]));
        }
        // A column without a text function gets its heading only.
        if (c.text)
            ReportLayout::ShrinkToFit(
                *ReportLayout::Text(row, QStringLiteral("txt") + QLatin1String(c.name), c.x, rowY, c.width, c.text));
    }
    // The last line counts 4 rather than the pitch of 3.5, so 3 lines give 11. The result is the
    // same when `heads` is null.
    return double(lines - 1) * pitch + 4;
}

QString CellHeaderText(const report::Pipeline &pp) {
    const QString cell = pp.text(QStringLiteral("CELLNO")).trimmed();
    if (cell.isEmpty()) return QStringLiteral("Cell not assigned.");
    // Only the last asterisk cuts: "A*12*x" gives "A*12", while "A12" has none and gives an empty
    // text.
    const int star = cell.lastIndexOf(QLatin1Char('*'));
    return star < 0 ? QString() : cell.left(star);
}

QString BookDate(const report::Pipeline &pp) {
    const QString d = ReportTexts::ShortDate(pp.value(QStringLiteral("BOOKDATE")));
    return d == QLatin1String("01/01/1900") ? QString() : d;
}

} // namespace HousingRoster
