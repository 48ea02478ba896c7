#pragma once
// What the dorm and cell rosters share: the name column (checked-out inmates in italics with an
// asterisk, empty for an empty bed), the counts summed from the rows' IsInmate / IsCheckedOut /
// IsCheckedIn flags, the picture block and column rows.
#include <QString>
#include <functional>
#include <vector>

namespace report {
class Pipeline;
class Report;
struct Band;
struct Element;
struct Group;
struct Variable;
} // namespace report

namespace HousingRoster {

report::Element *AddName(report::Band &band, const QString &name, double x, double y, double width,
                         report::Pipeline &pp);
// The page footer's closing line about checked-out names.
void AddCheckedOutNote(report::Report &rpt);
// The sum of a flag over the rows of `group` (null: the whole report).
report::Variable *FlagSum(report::Report &rpt, const QString &name, report::Pipeline &pp, const QString &flag,
                          report::Group *group);
// A caption and its count; `lookAhead`: the count of the whole scope, known before it prints.
void AddCount(report::Band &band, const QString &name, double x, double y, double captionWidth,
              const QString &caption, report::Variable *count, bool lookAhead = false);
// The three counts of a group footer or the summary: checked out, in, total (when captions given).
void AddCounts(report::Report &rpt, report::Band &band, report::Pipeline &pp, report::Group *group,
               const QString &name, const QString &checkedOut, const QString &in, const QString &total = {});

struct Column {
    const char *name, *caption;
    double x, width;
    std::function<QString()> text;
};
// Captions on `heads` at `headY` (when given), a "\n" starting a line below, the last lines of all
// on one level; values on `row` at `rowY`. Returns the height of the captions.
double AddColumns(report::Band *heads, double headY, report::Band &row, double rowY,
                  const std::vector<Column> &cols);

// The cell of a dorm list's cell header: the text up to its last "*" (none: empty).
QString CellHeaderText(const report::Pipeline &pp);
// Book dates print empty when missing or the placeholder 01/01/1900.
QString BookDate(const report::Pipeline &pp);

} // namespace HousingRoster
