#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/DataSetHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QTableView>

TKvxGridSorter::TKvxGridSorter(QObject *AOwner, QTableView *AGrid) : QObject(AOwner), FGrid(AGrid) {
    FModel = AGrid ? qobject_cast<ui::DataSetModel *>(AGrid->model()) : nullptr;
    FDataSet = FModel ? FModel->dataSet() : nullptr;
    if (FModel)
        FModel->setSortHook(
            [this](db::DataSet &, const db::Field &f, Qt::SortOrder) { return TitleButtonClick(f.name()); });
}

QString TKvxGridSorter::altDefinition(const QString &name, bool *found) const {
    for (const QString &line : FAltSortDefs) {
        const int eq = int(line.indexOf('='));
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            *found = true;
            return line.mid(eq + 1);
        }
    }
    *found = false;
    return {};
}

void TKvxGridSorter::SetSortOrder(const QString &ASortFieldName, bool ASortDescending) {
    if (!FDataSet) throw EGridSorterError(QStringLiteral("Field not found."));
    bool hasAlt = false;
    const QString alt = altDefinition(ASortFieldName, &hasAlt);
    db::Field *field = FDataSet->findField(ASortFieldName);
    if (!hasAlt) {
        if (field && field->type() == db::FieldType::Memo)
            throw EGridSorterError(QStringLiteral("Field cannot be sorted."));
        if (!field || field->isCalculated()) throw EGridSorterError(QStringLiteral("Field not found."));
    }
    FSortFieldName = ASortFieldName;
    FSortDescending = ASortDescending;
    auto labelOf = [](const db::Field *f, const QString &fallback) {
        return f && !f->displayLabel.isEmpty() ? f->displayLabel : (f ? f->name() : fallback);
    };
    QString expression;
    if (!hasAlt) {
        FSortFieldDisplayLabel = labelOf(field, ASortFieldName);
        expression = ASortFieldName;
    } else {
        const int open = int(alt.indexOf('[')), close = int(alt.indexOf(']'));
        if (open >= 0 && close > open) {
            FSortFieldDisplayLabel = alt.mid(open + 1, close - open - 1);
            expression = alt;
            expression.remove(expression.indexOf("[" + FSortFieldDisplayLabel + "]"),
                              FSortFieldDisplayLabel.size() + 2);
        } else {
            FSortFieldDisplayLabel = labelOf(field, ASortFieldName);
            expression = alt;
        }
    }
    expression = expression.trimmed();
    if (!SecondarySortFields.trimmed().isEmpty()) expression = MergeOrderBy(expression, SecondarySortFields);
    if (FSortDescending) expression = ToggleOrderBy(expression);
    FSortExpression = expression;
    FDataSet->disableControls();
    try {
        SetOrderByAll({FDataSet}, expression);
    } catch (...) {
        FDataSet->enableControls();
        throw;
    }
    FDataSet->enableControls();
    showDirection();
    if (AfterSort) AfterSort(this);
}

void TKvxGridSorter::showDirection() {
    if (!FModel) return;
    int column = -1;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        const db::Field *f = FModel->fieldAt(c);
        if (f && f->name().compare(FSortFieldName, Qt::CaseInsensitive) == 0) column = c;
    }
    FModel->setSortState(column, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TKvxGridSorter::TitleButtonClick(const QString &AFieldName) {
    if (BeforeSort) BeforeSort(this);
    try {
        if (AFieldName.toUpper() != FSortFieldName.toUpper())
            SetSortOrder(AFieldName, false);
        else
            SetSortOrder(AFieldName, !FSortDescending);
    } catch (const EGridSorterError &) {
        ui::MessageBox::information(QStringLiteral("This column cannot be sorted."));
        return false;
    }
    return true;
}
