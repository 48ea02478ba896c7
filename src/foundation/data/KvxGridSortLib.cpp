/*
 * Sorts the dataset behind a grid by rewriting its ORDER BY, from a title click or a menu item.
 * Both routes end in SetSortOrder, which checks the field, builds the expression, reorders the
 * dataset, updates the title's sort mark and then fires AfterSort. The menu items hook into
 * AfterSort so that their check marks follow sorts started elsewhere. The last function builds an
 * ORDER BY for dates and times that are stored as display text.
 */
#include "foundation/data/KvxGridSortLib.h"
#include "foundation/data/DataSetHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Formats.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/MessageBox.h"
#include <QActionGroup>
#include <QMenu>
#include <QTableView>

TKvxGridSorter::TKvxGridSorter(QObject *AOwner, QTableView *AGrid) : QObject(AOwner), FGrid(AGrid) {
    // The model is picked up once, so the grid must have its ui::DataSetModel before the sorter is
    // built. With another model, or none, FDataSet stays null and SetSortOrder throws.
    FModel = AGrid ? qobject_cast<ui::DataSetModel *>(AGrid->model()) : nullptr;
    FDataSet = FModel ? FModel->dataSet() : nullptr;
    if (FModel)
        FModel->setSortHook(
            [this](db::DataSet &, const db::Field &f, Qt::SortOrder) { return TitleButtonClick(f.name()); });
}

// Definitions are lines of the form name=expression, split at the first '=' so the expression may
// hold more of them. Names match without regard to case and the first match wins. The found flag
// tells an empty definition from a missing one.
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
    // An alternate definition lifts these checks, so a memo, calculated or absent field can still
    // be sorted through other columns. The checks run before any member changes, so a refused
    // field leaves the previous sort state in place.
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
        // Text in brackets is the label and the rest is the expression: "LastName, FirstName [Full
        // name]" gives the label "Full name" and sorts by "LastName, FirstName". The brackets must
        // go, as they are no part of the SQL.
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
    // The secondary fields are merged before the direction is toggled, so the toggle works on the
    // whole combined expression.
    if (!SecondarySortFields.trimmed().isEmpty()) expression = MergeOrderBy(expression, SecondarySortFields);
    if (FSortDescending) expression = ToggleOrderBy(expression);
    FSortExpression = expression;
    // Controls are held off while the rows are reordered. Both the normal and the throwing path
    // must enable them again, or the bound controls would stay disabled.
    FDataSet->disableControls();
    try {
        SetOrderByAll({FDataSet}, WithEmptyValuesFirst(expression));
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
    // Stays -1 when no column shows the sort field, as can happen with a sort chosen from the
    // menu.
    int column = -1;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        const db::Field *f = FModel->fieldAt(c);
        if (f && f->name().compare(FSortFieldName, Qt::CaseInsensitive) == 0) column = c;
    }
    FModel->setSortState(column, FSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// A first click on a column sorts ascending and another click on it reverses the direction.
// BeforeSort runs even if the column then proves unsortable. Only EGridSorterError is turned into
// a message; a database error passes to the caller.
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

TKvxSortMenuItems::TKvxSortMenuItems(TKvxGridSorter *sorter, QMenu *menu)
    : QObject(menu), m_sorter(sorter), m_menu(menu), m_group(new QActionGroup(this)) {
    // Optional exclusivity allows no item to be checked, which is needed when the grid is sorted
    // by a field that has no menu item.
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // The earlier handler is chained, not replaced. Assigning AfterSort after this point would cut
    // the menu off, so set other handlers first. The handler captures this object, which must
    // therefore exist whenever the sorter sorts.
    TKvxGridSorterEvent previous = sorter->AfterSort;
    sorter->AfterSort = [this, previous](TKvxGridSorter *s) {
        if (previous) previous(s);
        ShowChecked();
    };
}

QAction *TKvxSortMenuItems::Add(const char *name, const QString &caption, const QString &sortName,
                                bool descending, const QStringList &checkedFor) {
    QAction *a = m_menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    m_group->addAction(a);
    // Names are kept in upper case to match ShowChecked. The extra names let one item show as
    // checked for several sort fields.
    QStringList names{sortName.toUpper()};
    for (const QString &n : checkedFor)
        names << n.toUpper();
    m_items.append({a, names});
    connect(a, &QAction::triggered, this, [this, sortName, descending] {
        try {
            m_sorter->SetSortOrder(sortName, descending);
        } catch (const EGridSorterError &) {
            ui::MessageBox::information(QStringLiteral("This column cannot be sorted."));
        } catch (const std::exception &e) {
            ui::MessageBox::warning(QString::fromUtf8(e.what()));
        }
        ShowChecked(); // also after a failed sort: the item shows the order that holds
    });
    return a;
}

void TKvxSortMenuItems::ShowChecked() {
    const QString sorted = m_sorter->SortFieldName().toUpper();
    for (const auto &[item, names] : m_items)
        item->setChecked(names.contains(sorted));
}

namespace {

struct TextPart {
    int at = -1; // 1-based place in the text
    int width = 0;
};

// The places of `tokens` (in sort order) in texts written with `format`; false when the format has a
// part without a fixed width.
bool fixedPlaces(const QString &format, const QStringList &tokens, QList<TextPart> &parts) {
    parts = QList<TextPart>(tokens.size());
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (!c.isLetter()) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) return false; // literals: not worth it
            ++i;
            continue;
        }
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == c.toLower())
            ++run;
        const QString token = format.mid(i, run).toLower();
        const int k = int(tokens.indexOf(token));
        if (k < 0) return false;
        parts[k] = {i + 1, run};
        i += run;
    }
    // A token that the format never used still has -1, so a date format without a year, for
    // example, is refused.
    for (const TextPart &p : parts)
        if (p.at < 0) return false;
    return true;
}

QString substrings(const QString &column, const QList<TextPart> &parts) {
    QStringList items;
    for (const TextPart &p : parts)
        items << QStringLiteral("SUBSTR(%1, %2, %3)").arg(column).arg(p.at).arg(p.width);
    return items.join(QStringLiteral(", "));
}

} // namespace

// Text dates sort wrongly as they read, since "12/31/2023" comes after "01/01/2024". For
// "mm/dd/yyyy" this yields SUBSTR(col, 7, 4), SUBSTR(col, 1, 2), SUBSTR(col, 4, 2), that is year,
// month, day. The stored text must have been written with the current display formats. A format
// without fixed places falls back to the plain column.
QString TextMomentOrderBy(const QString &dateColumn, const QString &timeColumn) {
    const db::DisplayFormats &f = db::displayFormats();
    QList<TextPart> date, time;
    const QString datePart =
        fixedPlaces(f.shortDateFormat, {QStringLiteral("yyyy"), QStringLiteral("mm"), QStringLiteral("dd")},
                    date)
            ? substrings(dateColumn, date)
            : dateColumn;
    // A 24-hour time with two-digit parts sorts as it reads.
    const QString timePart =
        fixedPlaces(f.longTimeFormat, {QStringLiteral("hh"), QStringLiteral("nn"), QStringLiteral("ss")},
                    time) ||
                fixedPlaces(f.longTimeFormat, {QStringLiteral("hh"), QStringLiteral("nn")}, time)
            ? substrings(timeColumn, time)
            : timeColumn;
    return datePart + QStringLiteral(", ") + timePart;
}
