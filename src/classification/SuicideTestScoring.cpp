/*
 * Scores suicide test answers and adds up a run's stored answer rows. An answer is scored when it
 * is given, and the stored flags and points are what SuicideRunTotals reads later, so a template
 * changed since does not alter an old run's rows. The globals carry the current run between the
 * windows.
 */
#include "SuicideTestScoring.h"
#include "platform/db/Connection.h"

QDateTime dSurveyDate, tSurveyTimeStart, tSurveyTimeEnd;
QString sSurveyRunKey;

namespace {
// Null is false. Text counts as true for 1, TRUE or T in either case, so "Y" is false; other types
// are true when not zero.
bool flagOf(const QVariant &v) {
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("1") || s == QLatin1String("TRUE") || s == QLatin1String("T");
    }
    return v.toLongLong() != 0;
}
} // namespace

TSuicideScore ScoreSuicideAnswer(const TSuicideTemplate &test, const TSuicideQuestion &question, bool given) {
    TSuicideScore s;
    if (test.HighRisk) {
        s.HighRisk = question.HighRisk;
        s.Correct = given == question.Answer;
    } else if (test.Points) {
        // Whatever the answer, the row keeps the question's points; the Yes answers add them up.
        s.Points = question.LowPoints;
        // With neither kind set on the template, the score keeps its false and zero defaults.
        s.Correct = question.LowPoints > 0;
    }
    return s;
}

TSuicideTotals SuicideRunTotals(db::Connection &jail, const QString &runKey, bool highRiskRun) {
    TSuicideTotals t;
    const auto rows = jail.rows(
        QStringLiteral("SELECT HIGHRISK, CORRECT, POINTS, ANSWER FROM TVXSURRES WHERE RUNKEY = :RUNKEY"),
        {{QStringLiteral("RUNKEY"), runKey}});
    for (const QVariantList &r : rows) {
        const bool highRisk = flagOf(r.value(0));
        const bool correct = flagOf(r.value(1));
        const bool yes = flagOf(r.value(3));
        ++t.Questions;
        if (highRisk) ++t.HighRiskQuestions;
        if (highRiskRun) {
            if (correct && highRisk) ++t.Triggered;
        } else if (correct && yes) {
            // On a points run, a Yes worth 3, a No worth 5 and a Yes worth 0 give three questions,
            // one triggered and 3 points.
            ++t.Triggered;
            t.Points += r.value(2).toInt();
        }
    }
    return t;
}

bool SuicideRunTemplate(db::Connection &jail, const QVariant &storedId, TSuicideTemplate &out) {
    const QString columns =
        QStringLiteral("SELECT SUIC_ID, SUIC_TEST_DESC, HIGHRISK, POINTS, LOW_RANGE, HIGH_RANGE FROM CFGSUICTEST ");
    QList<QVariantList> rows;
    if (!storedId.isNull() && storedId.toLongLong() != 0)
        rows = jail.rows(columns + QStringLiteral("WHERE SUIC_ID = :ID"), {{QStringLiteral("ID"), storedId}});
    // Also reached when the stored id no longer matches a template.
    if (rows.isEmpty())
        rows = jail.rows(columns + QStringLiteral("WHERE ACTIVE = 1 ORDER BY SUIC_TEST_DESC"));
    if (rows.isEmpty()) return false;
    const QVariantList &r = rows.front();
    out.Id = r.value(0).toLongLong();
    out.Description = r.value(1).toString().trimmed();
    out.HighRisk = flagOf(r.value(2));
    out.Points = flagOf(r.value(3));
    out.LowRange = r.value(4).toInt();
    out.HighRange = r.value(5).toInt();
    return true;
}
