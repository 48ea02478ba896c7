#include "DataSetModel.h"
#include "FlagCells.h"
#include "GridCellColors.h"
#include "MessageBox.h"
#include "platform/db/Formats.h"
#include "platform/db/Sql.h"
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <typeinfo>

namespace ui {

bool showsWhole(db::FieldType type) {
    switch (type) {
    case db::FieldType::Integer:
    case db::FieldType::LargeInt:
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::Boolean:
    case db::FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

QString fieldText(const db::Field &f, const QVariant &v) {
    if (v.isNull()) return QString();
    const db::FieldType t = f.type();
    if (!f.displayFormat.isEmpty()) {
        if (t == db::FieldType::DateTime) return db::formatDateTime(f.displayFormat, v.toDateTime());
        if (t == db::FieldType::Float || t == db::FieldType::Currency || t == db::FieldType::Integer ||
            t == db::FieldType::LargeInt)
            return db::formatFloat(f.displayFormat, v.toDouble());
    }
    switch (t) {
    case db::FieldType::Currency:
        return db::formatCurrency(v.toDouble());
    case db::FieldType::DateTime:
        return db::dateTimeToString(v.toDateTime());
    case db::FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case db::FieldType::Blob:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

DataSetModel::DataSetModel(db::DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), m_ds(dataSet) {
    m_sortHook = &DataSetModel::sortByOrderBy;
    connect(m_ds, &db::DataSet::dataReset, this, &DataSetModel::reset);
    connect(m_ds, &db::DataSet::rowChanged, this, [this](int row) {
        if (row < 0 || row >= m_rowCount || m_effective.isEmpty()) return;
        emit dataChanged(index(row, 0), index(row, int(m_effective.size()) - 1));
    });
    connect(m_ds, &db::DataSet::rowInserted, this, [this](int row) {
        if (row < 0 || row > m_rowCount) {
            reset();
            return;
        }
        beginInsertRows({}, row, row);
        ++m_rowCount;
        endInsertRows();
    });
    // A removed row (deleted, or an insert cancelled) resets the views: removed in place, a table
    // view's row header could keep the row of an insert cancelled at once, a blank row standing
    // for nothing.
    connect(m_ds, &db::DataSet::rowRemoved, this, [this](int) { reset(); });
    reset();
}

void DataSetModel::setColumns(const QList<Column> &columns) {
    m_columns = columns;
    reset();
}

void DataSetModel::reset() {
    beginResetModel();
    m_rowCount = m_ds->isActive() ? m_ds->recordCount() : 0;
    m_effective.clear();
    if (!m_columns.isEmpty()) {
        m_effective = m_columns;
    } else if (m_ds->isActive()) {
        for (int i = 0; i < m_ds->fieldCount(); ++i) {
            const db::Field *f = m_ds->field(i);
            if (f->visible) m_effective.append({f->name(), QString(), f->displayWidth});
        }
    }
    endResetModel();
}

db::Field *DataSetModel::fieldAt(int column) const {
    if (column < 0 || column >= m_effective.size() || !m_ds->isActive()) return nullptr;
    return m_ds->findField(m_effective[column].field);
}

int DataSetModel::columnOf(const QString &fieldName) const {
    for (int i = 0; i < m_effective.size(); ++i)
        if (m_effective[i].field.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_effective.size());
}

void DataSetModel::setRowMask(RowMask masked, const QStringList &shown, MaskText text) {
    m_rowMask = std::move(masked);
    m_maskShown = shown;
    m_maskText = std::move(text);
    if (m_rowCount > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_rowCount - 1, columnCount() - 1));
}

bool DataSetModel::isMasked(const QModelIndex &index) const {
    if (!m_rowMask || !index.isValid() || index.row() >= m_rowCount) return false;
    const db::Field *f = fieldAt(index.column());
    if (f && m_maskShown.contains(f->name(), Qt::CaseInsensitive)) return false;
    return m_rowMask(index.row());
}

// Whether the cell shows as a check box: a yes/no field whose text nothing replaces.
bool DataSetModel::flagAt(int row, const db::Field &f) const {
    if (f.type() != db::FieldType::Boolean || f.onGetText) return false;
    if (!m_textHook) return true;
    // A hook that answers the field's own text leaves the box.
    const QVariant v = m_ds->valueAt(row, f.index());
    return m_textHook(row, f, v) == fieldText(f, v);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rowCount) return {};
    const db::Field *f = fieldAt(index.column());
    if (!f) return {};
    if ((role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::EditRole ||
         role == Qt::CheckStateRole) &&
        isMasked(index)) {
        // A masked yes/no cell shows no box either: the box alone would tell its value.
        if (role == Qt::EditRole || role == Qt::CheckStateRole || !m_maskText) return {};
        const QString text = m_maskText(*f);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    switch (role) {
    case Qt::CheckStateRole:
        if (!flagAt(index.row(), *f)) return {};
        return gridFlag(m_ds->valueAt(index.row(), f->index())) ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (flagAt(index.row(), *f)) return {};
        const QVariant v = m_ds->valueAt(index.row(), f->index());
        if (m_textHook) return m_textHook(index.row(), *f, v);
        if (f->onGetText) return m_ds->displayTextAt(index.row(), f->index());
        return fieldText(*f, v);
    }
    case Qt::EditRole:
        return m_ds->valueAt(index.row(), f->index());
    case Qt::DecorationRole:
        return m_decorationHook && !isMasked(index) ? m_decorationHook(index.row(), *f) : QVariant();
    case Qt::TextAlignmentRole:
        switch (f->type()) {
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        case db::FieldType::Currency:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_effective.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = m_effective[section];
    if (role == Qt::DisplayRole) {
        if (!c.title.isEmpty()) return c.title;
        const db::Field *f = fieldAt(section);
        return f && !f->displayLabel.isEmpty() ? f->displayLabel : c.field;
    }
    if (role == ColumnGroupRole) return c.group.isEmpty() ? QVariant() : QVariant(c.group);
    if (role == WholeValuesRole) {
        const db::Field *f = fieldAt(section);
        return f ? QVariant(showsWhole(f->type())) : QVariant();
    }
    // A height of 0 would fold the header away: the hint carries a line of text's height.
    if (role == Qt::SizeHintRole && c.width > 0)
        return QSize(c.width, QFontMetrics(QGuiApplication::font()).height() + 8);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void DataSetModel::sort(int column, Qt::SortOrder order) {
    db::Field *f = fieldAt(column);
    if (!f || !m_sortHook) return;
    bool done = false;
    try {
        done = m_sortHook(*m_ds, *f, order);
    } catch (const db::Abort &) {
        return;
    } catch (const std::exception &e) {
        MessageBox::error(QString::fromUtf8(e.what()), applicationTitle());
        return;
    }
    if (!done) {
        emit sortRefused(column);
        return;
    }
    m_sortColumn = column;
    m_sortOrder = order;
    emit sorted(column, order);
}

void DataSetModel::setSortState(int column, Qt::SortOrder order) {
    m_sortColumn = column;
    m_sortOrder = order;
    emit sorted(column, order);
}

bool DataSetModel::sortByOrderBy(db::DataSet &ds, const db::Field &field, Qt::SortOrder order) {
    if (field.isCalculated() || !ds.isActive()) return false;
    const QString name = field.name();
    const QString clause = order == Qt::DescendingOrder ? name + QStringLiteral(" DESC") : name;
    ds.checkBrowseMode();
    // Remember the row by its key (or, without one, by all its plain values).
    QStringList keyNames;
    QVariantList keyValues;
    if (!ds.isEmpty()) {
        if (db::Field *u = ds.findField(QStringLiteral("UniqueKey")); u && !u->isNull()) {
            keyNames << u->name();
            keyValues << u->value();
        } else {
            for (int i = 0; i < ds.fieldCount(); ++i) {
                const db::Field *f = ds.field(i);
                if (f->isCalculated() || f->type() == db::FieldType::Blob || f->isNull()) continue;
                keyNames << f->name();
                keyValues << f->value();
            }
        }
    }
    ds.disableControls();
    try {
        if (ds.sqlLines().isEmpty() && !ds.tableName().isEmpty()) {
            ds.setOrderFields(clause);
            if (!ds.isActive()) ds.open();
        } else {
            ds.setSql(db::withOrderBy(ds.sql(), clause));
            ds.open();
        }
        if (!keyNames.isEmpty()) {
            if (keyNames.size() == 1)
                ds.locate(keyNames.first(), keyValues.first());
            else
                ds.locate(keyNames.join(QLatin1Char(';')), QVariant(keyValues));
        }
    } catch (...) {
        ds.enableControls();
        throw;
    }
    ds.enableControls();
    return true;
}

// ---------------------------------------------------------------------------------------------
// view link

namespace {

class ViewLink : public QObject {
public:
    ViewLink(QAbstractItemView *view, DataSetModel *model) : QObject(view), m_view(view), m_model(model) {
        db::DataSet *ds = model->dataSet();
        connect(ds, &db::DataSet::currentChanged, this, [this](int) { follow(); });
        // While rows come and go the view moves its current row by itself; that is no user's move
        // (and the dataset is still in the middle of its operation). Connected before the view's
        // selection model so that the hold is on before it moves.
        auto hold = [this] { ++m_changing; };
        auto release = [this] {
            --m_changing;
            follow();
        };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, hold);
        connect(model, &QAbstractItemModel::modelReset, this, release);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, hold);
        connect(model, &QAbstractItemModel::rowsInserted, this, release);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, hold);
        connect(model, &QAbstractItemModel::rowsRemoved, this, release);
        view->setModel(model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A table view's Tab would move to the next cell, and so to the next row.
        view->setTabKeyNavigation(false);
        if (auto *tv = qobject_cast<QTableView *>(view)) {
            tv->setSortingEnabled(false); // sorting starts on a click, not when linked
            tv->horizontalHeader()->setSectionsClickable(true);
            connect(tv->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, tv](int section) {
                const Qt::SortOrder order =
                    m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder
                        ? Qt::DescendingOrder
                        : Qt::AscendingOrder;
                m_model->sort(section, order);
            });
            connect(m_model, &DataSetModel::sorted, tv, [tv](int column, Qt::SortOrder order) {
                tv->horizontalHeader()->setSortIndicatorShown(column >= 0);
                if (column >= 0) tv->horizontalHeader()->setSortIndicator(column, order);
            });
            for (int c = 0; c < model->columns().size(); ++c)
                if (model->columns()[c].width > 0) tv->setColumnWidth(c, model->columns()[c].width);
        }
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &cur) { lead(cur); });
        // With one row to choose, the highlight is the dataset's row whatever the view did (a
        // Ctrl+click that unselects, a click beside the rows). A current row that differs is a move
        // on its way: the view has set it before selecting, and it leads the dataset next.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            const db::DataSet *ds = m_model->dataSet();
            if (m_view->selectionMode() == QAbstractItemView::SingleSelection &&
                m_view->selectionModel()->currentIndex().row() == (ds->isActive() ? ds->recNo() : -1))
                follow();
        });
        follow();
    }

private:
    // The dataset moved: select its row.
    void follow() {
        if (m_changing > 0 || m_syncing) return;
        db::DataSet *ds = m_model->dataSet();
        const int row = ds->isActive() ? ds->recNo() : -1;
        QItemSelectionModel *sm = m_view->selectionModel();
        if (!sm) return;
        const bool single = m_view->selectionMode() == QAbstractItemView::SingleSelection;
        const bool leading = row >= 0 && row == m_leading;
        // Where several rows may be marked, the view marks the row it moves to by itself (a Ctrl+click
        // adds it to the others).
        if (leading && !single) return;
        m_syncing = true;
        if (row < 0 || row >= m_model->rowCount()) {
            sm->clearSelection();
            sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        } else if (!inStep(row, single)) {
            const int col = qMax(0, sm->currentIndex().column());
            const QModelIndex idx = m_model->index(row, qMin(col, qMax(0, m_model->columnCount() - 1)));
            sm->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Not while the view moves there itself: scrolled under a pressed mouse, the next row
            // would be the one the view then selects.
            if (!leading) m_view->scrollTo(idx);
        }
        m_syncing = false;
    }

    // Whether the dataset's row is the view's current row and highlighted (with one row to choose,
    // the only one).
    bool inStep(int row, bool single) const {
        const QItemSelectionModel *sm = m_view->selectionModel();
        if (sm->currentIndex().row() != row || !sm->isRowSelected(row, {})) return false;
        if (single)
            for (const QItemSelectionRange &r : sm->selection())
                if (r.top() != row || r.bottom() != row) return false;
        return true;
    }

    // The user moved in the view: move the dataset.
    void lead(const QModelIndex &cur) {
        if (m_syncing || m_changing > 0 || !cur.isValid()) return;
        db::DataSet *ds = m_model->dataSet();
        if (!ds->isActive() || ds->recNo() == cur.row()) return;
        m_leading = cur.row();
        try {
            ds->setRecNo(cur.row());
        } catch (const db::Abort &) {
        } catch (const std::exception &e) {
            MessageBox::error(QString::fromUtf8(e.what()), applicationTitle());
        }
        follow(); // refused or moved elsewhere by a handler: show where the dataset is
        m_leading = -1;
    }

    QAbstractItemView *m_view;
    DataSetModel *m_model;
    bool m_syncing = false;
    int m_changing = 0;
    int m_leading = -1; // the row the view is moving the dataset to
};

} // namespace

void linkView(QAbstractItemView *view, DataSetModel *model) {
    new ViewLink(view, model);
    // The view's own default delegate would draw a yes/no cell's box at its left edge.
    if (const QAbstractItemDelegate *d = view->itemDelegate(); d && typeid(*d) == typeid(QStyledItemDelegate))
        view->setItemDelegate(new FlagCellsDelegate(view));
}

void clearChoice(QAbstractItemView *view) {
    QItemSelectionModel *sm = view->selectionModel();
    if (!sm) return;
    // The current row first: on a current row the link puts the highlight back.
    sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    sm->clearSelection();
}

} // namespace ui
