#pragma once
// The rules of the custody classification, apart from any window: the ten scored items, the
// totals, the scored level from the site's thresholds, the level in force after an override, and
// the housing record text of the housing-unit picker.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace custody {

// One scored item in screen order: its question number (the columns ANSWERQUESTION<n> and
// POINTSQUESTION<n>), its answer codes and captions.
struct Item {
    char letter;
    int question;
    const char *code, *reclassCode;
    const char *caption, *reclassCaption;
};
const std::array<Item, 10> &Items();
QString AnswerColumn(const Item &item);
QString PointsColumn(const Item &item);
// The answer code an item lists for a classification kind.
QString AnswerCode(const Item &item, bool reclassification);
QString Caption(const Item &item, bool reclassification);

// The site's thresholds (settings group "CustodyAssesment"), 0 when not set.
struct Thresholds {
    int highCustodyScore = 0, totalMax = 0, med1 = 0, med2 = 0, min1 = 0;
    // A site that set none of them has no scale: no level is calculated.
    bool configured() const { return highCustodyScore || totalMax || med1 || med2 || min1; }
};
Thresholds ReadThresholds();

// The points of the ten items in screen order; an item without an answer has none.
using Points = std::array<std::optional<int>, 10>;
struct Totals {
    int subtotal1 = 0, subtotal2 = 0, total = 0;
};
Totals Add(const Points &points);

// The scored level: "MAXIMUM", "MEDIUM" or "MINIMUM" by the first band that matches; empty when
// the scale is not configured or the total falls in no band (a total of 0 included).
QString ScoredLevel(const Totals &totals, const Thresholds &t);

// Subtotal 1 is flagged when the scale is configured, items A to E all have points and it reaches
// the high custody score.
bool Subtotal1Alarm(const Points &points, const Totals &totals, const Thresholds &t);

// The level in force: the scored level, or with an override the recommended level once approved
// ("A") or the final level once disapproved ("D"); "Not Calculated Yet" while nothing was scored.
QString FinalCustodyResult(bool overrideChecked, const QString &approval, const QString &scored,
                           const QString &recommended, const QString &finalLevel);
inline const QString kNotCalculated = QStringLiteral("Not Calculated Yet");

// The booking's observation flag matching a level ("LOWOBSERVATION" for "MINIMUM" ...); empty
// for any other text.
QString ObservationFlag(const QString &level);
QStringList ObservationFlags();

// The housing record of a picker node: the facility, "*", then the row's parts up to the node's
// kind ("Dorm", "Pod", "Floor", "Cell", "Bed"); an empty part adds nothing, not even its "*".
struct HousingRow {
    QString dorm, tower, pod, floor, cell, bed;
};
const QStringList &HousingKinds(); // the node kinds, from the dorm down

QString HousingRecord(const QString &facility, const HousingRow &row, const QString &kind);
// The same node as an officer names it: "Dorm A, Pod 2, Floor 1, Cell 105, Bed B" down to the
// node's kind, empty parts left out.
QString HousingName(const HousingRow &row, const QString &kind);

} // namespace custody
