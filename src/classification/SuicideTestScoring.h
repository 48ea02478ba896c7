#pragma once
// How a suicide test answer is scored, and the totals of a run that the results window and its
// printout both show, so that the two never disagree.
#include <QDateTime>
#include <QString>

namespace db {
class Connection;
}

// The test run being given or viewed (the question window sets them, the results read them).
extern QDateTime dSurveyDate, tSurveyTimeStart, tSurveyTimeEnd;
// The key of that run (TVXSUISUM.UNIQUEKEY): its answers carry it in RUNKEY.
extern QString sSurveyRunKey;

// A template as it scores: by counting answers to high-risk questions, or by points.
struct TSuicideTemplate {
    qint64 Id = 0;
    QString Description;
    bool HighRisk = false;
    bool Points = false;
    int LowRange = 0, HighRange = 0;
};

// A question as it scores: the configured answer (the one that indicates a risk on a high-risk
// test), whether it is a high-risk question, and the points a Yes to it is worth (LowPoints).
struct TSuicideQuestion {
    bool Answer = true;
    bool HighRisk = false;
    int LowPoints = 0;
};

// What an answer row stores. A high-risk template keeps the question's high-risk flag, Correct when
// the given answer is the configured one. A points template keeps the question's points, Correct
// when they count (above 0): only a Yes to such a question adds them to the score.
struct TSuicideScore {
    bool HighRisk = false;
    bool Correct = false;
    int Points = 0;
};
TSuicideScore ScoreSuicideAnswer(const TSuicideTemplate &test, const TSuicideQuestion &question, bool given);

// The totals of one run's answer rows: answered questions, high-risk questions, triggered
// questions (a high-risk question answered as configured on a high-risk run; a Yes to a question
// that counts on a points run) and the points of those Yes answers.
struct TSuicideTotals {
    int Questions = 0;
    int HighRiskQuestions = 0;
    int Triggered = 0;
    int Points = 0;
};
TSuicideTotals SuicideRunTotals(db::Connection &jail, const QString &runKey, bool highRiskRun);

// The template of a run: the one it stores; a run from before templates were stored gets the
// first active template. False when there is none.
bool SuicideRunTemplate(db::Connection &jail, const QVariant &storedId, TSuicideTemplate &out);
