#pragma once
// The classification interview row (TVXASSES): every column with its kind and width, and the
// answer groups in which at most one box may be ticked. The dataset's new-row defaults and the
// questionnaires' bindings are made from these tables, so a column is declared once here (and
// in the jail schema, which a test holds equal).
#include <QString>
#include <QStringList>
#include <span>

namespace db {
class DataSet;
}

struct TAssessmentColumn {
    enum class Kind { Bool, Text, Memo, Date, Time, DateTime, Integer, Money };
    const char *name;
    Kind kind;
    int size = 0;            // texts: characters
    bool startsEmpty = false; // Booleans without a default: null until answered
};

std::span<const TAssessmentColumn> AssessmentColumns();
// The column of that name (any letter case); nullptr when the row has none.
const TAssessmentColumn *FindAssessmentColumn(const QString &name);

// The exclusive answer groups: every Yes/No pair and the one-of-several answers.
std::span<const QStringList> AssessmentAnswerGroups();
// The group holding `column`, or nullptr.
const QStringList *AssessmentAnswerGroup(const QString &column);

// A new row: every Boolean with a default starts False, the others stay null.
void SetAssessmentDefaults(db::DataSet &assessment);
