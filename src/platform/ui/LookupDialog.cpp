#include "LookupDialog.h"
#include "DataSetModel.h"
#include "DialogSize.h"
#include "FlagCells.h"
#include "UpperCaseValidator.h"
#include "platform/db/DataSet.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

LookupDialog::LookupDialog(db::DataSet *dataSet, const QString &caption, const QList<Column> &columns,
                           bool multiSelect, QWidget *parent)
    : QDialog(parent), m_ds(dataSet), m_multi(multiSelect), m_columns(columns) {
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *searchRow = new QHBoxLayout;
    auto *label = new QLabel(tr("&Search:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setValidator(new UpperCaseValidator(m_search));
    label->setBuddy(m_search);
    searchRow->addWidget(label);
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdLookup"));
    m_grid->setItemDelegate(new FlagCellsDelegate(m_grid)); // yes/no columns as boxes
    m_model = new DataSetModel(m_ds, m_grid);
    const int charWidth = fontMetrics().averageCharWidth();
    QList<DataSetModel::Column> cols;
    int totalWidth = 0;
    for (const Column &c : columns) {
        cols.append({c.field, c.title, c.widthChars * charWidth + 8});
        totalWidth += c.widthChars * charWidth + 8;
    }
    m_model->setColumns(cols);
    if (m_multi) {
        // Several rows are chosen at once: the view's selection is the answer, and the dataset's
        // current row does not take part.
        m_grid->setModel(m_model);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::MultiSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (int c = 0; c < cols.size(); ++c)
            m_grid->setColumnWidth(c, cols[c].width);
    } else {
        // A header click re-reads the list and puts the view back on the dataset's row: that row
        // is no choice of the officer's. Connected before the link's own handler.
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this] { m_hadChoice = hasChoice(); });
        linkView(m_grid, m_model);
        connect(m_model, &DataSetModel::sorted, this, [this] {
            if (!m_hadChoice) clearChoice();
        });
        connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &LookupDialog::showChoice);
    }
    // Typing searches the column the list is ordered by; a new order starts a new search.
    connect(m_model, &DataSetModel::sorted, this, [this] {
        m_search->clear();
        m_search->setPlaceholderText(m_model->headerData(searchColumn(), Qt::Horizontal).toString());
    });
    m_search->setPlaceholderText(m_model->headerData(searchColumn(), Qt::Horizontal).toString());
    m_grid->verticalHeader()->hide();
    // Rows as high as the program's other grids'.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    m_ok = ok;
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textEdited, this, &LookupDialog::search);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (!m_multi) accept();
    });
    resize(std::max(totalWidth + 40, 320), 360);
}

void LookupDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Before the window reaches the screen: a window narrower than its title has it cut.
    keepTitleWhole(this);
    fitRows();
    if (m_choiceRequired && !m_multi) clearChoice();
    m_search->setFocus();
}

void LookupDialog::setChoiceRequired(bool required) {
    m_choiceRequired = required;
    showChoice();
}

bool LookupDialog::hasChoice() const {
    return !m_choiceRequired || m_multi || m_grid->selectionModel()->hasSelection();
}

int LookupDialog::searchColumn() const {
    if (m_model->columnCount() == 0) return -1;
    if (m_model->sortColumn() >= 0) return m_model->sortColumn();
    for (int c = 0; c < m_columns.size(); ++c)
        if (!m_searchField.isEmpty() &&
            m_columns.at(c).field.compare(m_searchField, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

void LookupDialog::setSearchField(const QString &field) {
    m_searchField = field;
    m_search->setPlaceholderText(m_model->headerData(searchColumn(), Qt::Horizontal).toString());
}

void LookupDialog::setMaximumRows(int rows) {
    m_maxRows = rows;
    if (isVisible()) fitRows();
}

void LookupDialog::fitRows() {
    if (m_maxRows <= 0) return;
    if (QLayout *l = layout()) l->activate();
    const int rowHeight = m_grid->verticalHeader()->defaultSectionSize();
    // What the window holds besides the rows: the search, the buttons, the grid's frame and titles.
    const int besides = height() - m_grid->height() + 2 * m_grid->frameWidth() +
                        m_grid->horizontalHeader()->sizeHint().height();
    const int rows = std::clamp(m_model->rowCount(), 1, m_maxRows);
    setMaximumHeight(std::max(minimumHeight(), besides + m_maxRows * rowHeight));
    resize(width(), std::max(minimumHeight(), besides + rows * rowHeight));
}

void LookupDialog::accept() {
    if (!hasChoice()) return;
    QDialog::accept();
}

void LookupDialog::clearChoice() {
    ui::clearChoice(m_grid);
    showChoice();
}

void LookupDialog::showChoice() {
    if (m_ok) m_ok->setEnabled(hasChoice());
}

void LookupDialog::search(const QString &text) {
    const int column = searchColumn();
    const db::Field *field = column >= 0 ? m_model->fieldAt(column) : nullptr;
    if (!field || !m_ds->isActive() || text.isEmpty()) return;
    db::LocateOptions o;
    o.caseInsensitive = true;
    o.partialKey = true;
    if (!m_ds->locate(field->name(), text, o)) {
        // Nothing matches what was typed: the row left highlighted is not the officer's choice.
        if (m_choiceRequired && !m_multi) clearChoice();
        return;
    }
    const QModelIndex found = m_model->index(m_ds->recNo(), 0);
    if (m_multi) {
        // Multiple choice: the found row becomes the one the next click or Space toggles.
        m_grid->selectionModel()->setCurrentIndex(found, QItemSelectionModel::NoUpdate);
    } else {
        // The dataset may already stand on the found row; the view shows it chosen either way.
        m_grid->selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    m_grid->scrollTo(found);
}

QList<int> LookupDialog::selectedRows() const {
    QList<int> rows;
    if (!m_multi) {
        if (m_ds->isActive() && !m_ds->isEmpty()) rows.append(m_ds->recNo());
        return rows;
    }
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void LookupDialog::selectRows(const QList<int> &rows) {
    QItemSelectionModel *sel = m_grid->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        if (r >= 0 && r < m_model->rowCount())
            sel->select(m_model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace ui
