/*
 * Scores a custody classification from up to ten answered items and words the result. The points
 * go through Add into two subtotals and a total, ScoredLevel compares these with the site's
 * thresholds from ReadThresholds, and FinalCustodyResult lets a decided override replace the
 * scored level. ObservationFlag turns a level into the matching flag name. The housing functions
 * stand apart from the scoring: they turn a node of the housing tree into its record text and into
 * a readable name.
 */
#include "CustodyScoring.h"
#include "foundation/config/dtmSharedINI.h"
#include <QStringList>

namespace custody {

// The question number, not the letter, names the columns, and item E is question 55. The items
// after it therefore run one number behind their place: F is question 5 and is kept in
// ANSWERQUESTION5. The order of the rows matters too, as Points is indexed by it.
const std::array<Item, 10> &Items() {
    // From item E on the codes run one letter behind the items.
    static const std::array<Item, 10> items{{
        {'A', 1, "A", "Aa", "A. Severity of Current Offense. (Score the most severe current or detainer charge)",
         nullptr},
        {'B', 2, "B", "Ba",
         "B. Severity of Prior Criminal Convictions.   (Score the most severe prior conviction in the past 7 "
         "years)",
         nullptr},
        {'C', 3, "C", "Ca", "C. History of Escape Attempts to Escape.", nullptr},
        {'D', 4, "D", "Da",
         "D. History of Institutional Violence (Score the most serious documented incident in the past 10 years)",
         nullptr},
        {'E', 55, "EE", "EEa", "E. Inmate Sexual Assault Risk Assessment", nullptr},
        {'F', 5, "E", "Ea", "F.  Prior Felony Convictions - Adult or Juvenile - (In the past 10 years)", nullptr},
        {'G', 6, "F", "Fa", "G.  Drug / Alcohol History (in the past 5 years)",
         "G. Number of Disciplinary Reports (in the past 12 months):"},
        {'H', 7, "G", "Ga", "H. Age", "H. Most Severe Disciplinary Report (in the past 12 months)."},
        {'I', 8, "H", "Ha", "I.  Education", "I. Age"},
        {'J', 9, "I", "Ia", "J. Employment", "J. Program Participation / Work Performance"},
    }};
    return items;
}

QString AnswerColumn(const Item &item) {
    return QStringLiteral("ANSWERQUESTION%1").arg(item.question);
}

QString PointsColumn(const Item &item) {
    return QStringLiteral("POINTSQUESTION%1").arg(item.question);
}

QString AnswerCode(const Item &item, bool reclassification) {
    return QLatin1String(reclassification ? item.reclassCode : item.code);
}

QString Caption(const Item &item, bool reclassification) {
    return QLatin1String(reclassification && item.reclassCaption ? item.reclassCaption : item.caption);
}

Thresholds ReadThresholds() {
    Thresholds t;
    // Without the settings module all five values stay 0, which configured() takes as no scale, so
    // neither a level nor an alarm follows.
    if (!dtmSharedINI) return t;
    // The group is spelt so at every site.
    const QString group = QStringLiteral("CustodyAssesment");
    auto read = [&](const char *key) { return dtmSharedINI->GetIntegerValue(group, QLatin1String(key), 0); };
    t.highCustodyScore = read("HighCustodyScore");
    t.totalMax = read("TotalCustodyScoreMax");
    t.med1 = read("HighCustodyScoreMed1");
    t.med2 = read("HighCustodyScoreMed2");
    t.min1 = read("HighCustodyScoreMin1");
    return t;
}

// Indexes 0 to 4, items A to E, make up the first subtotal and the other five the second. A
// missing answer adds 0, so the totals cannot tell it from a real 0; Subtotal1Alarm looks at the
// points for that.
Totals Add(const Points &points) {
    Totals t;
    for (size_t i = 0; i < points.size(); ++i)
        (i < 5 ? t.subtotal1 : t.subtotal2) += points[i].value_or(0);
    t.total = t.subtotal1 + t.subtotal2;
    return t;
}

// The bands are tried from the top, so a high first subtotal gives MAXIMUM whatever the total. Say
// highCustodyScore is 7, totalMax 15, med1 8 and med2 14: subtotal 7 with total 9 is MAXIMUM,
// subtotal 5 with total 9 is MEDIUM.
QString ScoredLevel(const Totals &totals, const Thresholds &t) {
    if (!t.configured()) return {};
    if (totals.subtotal1 >= t.highCustodyScore || totals.total >= t.totalMax) return QStringLiteral("MAXIMUM");
    if (t.med1 <= totals.total && totals.total <= t.med2) return QStringLiteral("MEDIUM");
    if (totals.total <= t.min1 && totals.total != 0) return QStringLiteral("MINIMUM");
    return {};
}

bool Subtotal1Alarm(const Points &points, const Totals &totals, const Thresholds &t) {
    if (!t.configured()) return false;
    for (size_t i = 0; i < 5; ++i)
        if (!points[i]) return false;
    return totals.subtotal1 >= t.highCustodyScore;
}

QString FinalCustodyResult(bool overrideChecked, const QString &approval, const QString &scored,
                           const QString &recommended, const QString &finalLevel) {
    if (scored.trimmed().isEmpty()) return kNotCalculated;
    // An override counts only once approval is exactly "A" or "D"; until then the scored level
    // stays in force.
    if (overrideChecked && approval == QLatin1String("A")) return recommended;
    if (overrideChecked && approval == QLatin1String("D")) return finalLevel;
    return scored;
}

QString ObservationFlag(const QString &level) {
    if (level == QLatin1String("MINIMUM")) return QStringLiteral("LOWOBSERVATION");
    if (level == QLatin1String("MEDIUM")) return QStringLiteral("CLOSEOBSERVATION");
    if (level == QLatin1String("MAXIMUM")) return QStringLiteral("HIGHOBSERVATION");
    return {};
}

QStringList ObservationFlags() {
    return {QStringLiteral("LOWOBSERVATION"), QStringLiteral("CLOSEOBSERVATION"), QStringLiteral("HIGHOBSERVATION")};
}

const QStringList &HousingKinds() {
    static const QStringList kinds{QStringLiteral("Dorm"), QStringLiteral("Pod"), QStringLiteral("Floor"),
                                   QStringLiteral("Cell"), QStringLiteral("Bed")};
    return kinds;
}

QString HousingRecord(const QString &facility, const HousingRow &row, const QString &kind) {
    const int depth = int(HousingKinds().indexOf(kind));
    if (depth < 0) return {};
    if (depth == 0) return facility + QLatin1Char('*') + row.dorm;
    // Dorm and tower, then as far as the node goes; each part but the last is followed by "*".
    QStringList parts{row.dorm, row.tower, row.pod};
    // The tower is no kind of its own, so it always comes in with the pod and the deeper parts
    // start at depth 2. Facility F, dorm A, no tower, pod 2, floor 1 and cell 105 give
    // "F*A*2*1*105" for a Cell node.
    const QString deeper[] = {row.floor, row.cell, row.bed};
    for (int i = 2; i <= depth; ++i)
        parts << deeper[i - 2];
    QString text = facility + QLatin1Char('*');
    for (int i = 0; i < parts.size() - 1; ++i)
        if (!parts[i].isEmpty()) text += parts[i] + QLatin1Char('*');
    return text + parts.last();
}

QString HousingName(const HousingRow &row, const QString &kind) {
    const int depth = int(HousingKinds().indexOf(kind));
    if (depth < 0) return {};
    const std::pair<const char *, QString> parts[] = {{"Dorm", row.dorm}, {"Tower", row.tower},
                                                      {"Pod", row.pod},   {"Floor", row.floor},
                                                      {"Cell", row.cell}, {"Bed", row.bed}};
    // The parts down to the node's kind; the tower comes in with the pod, as in the record.
    const int last = depth == 0 ? 0 : depth + 1;
    QStringList named;
    for (int i = 0; i <= last; ++i)
        if (!parts[i].second.trimmed().isEmpty())
            named << QLatin1String(parts[i].first) + QLatin1Char(' ') + parts[i].second.trimmed();
    return named.join(QStringLiteral(", "));
}

} // namespace custody
