/*
 * Fills a combo box from the rows of a dataset, each item holding a display text and, as its data,
 * the row's key. Whenever the dataset signals a change, the items are rebuilt from scratch and the
 * choice is found again by its key. Two flags steer the signals: one mutes them while the code
 * itself changes items or choice, the other tells a choice made by key or wheel on the box from
 * one made in the open list.
 */
#include "LookupCombo.h"
#include "DataSetModel.h"
#include "platform/db/DataSet.h"
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace ui {

LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (m_loading) return;
        emit choiceMade();
        if (!m_onTheBox) emit chosenFromList();
    });
}

// The flag holds for the duration of the base call, in which the activated signal arrives, so the
// constructor's handler emits choiceMade but not chosenFromList.
void LookupCombo::keyPressEvent(QKeyEvent *e) {
    const QScopedValueRollback<bool> onTheBox(m_onTheBox, true);
    QComboBox::keyPressEvent(e);
}

void LookupCombo::wheelEvent(QWheelEvent *e) {
    const QScopedValueRollback<bool> onTheBox(m_onTheBox, true);
    QComboBox::wheelEvent(e);
}

db::DataSet *LookupCombo::listSource() const {
    return list();
}

db::DataSet *LookupCombo::list() const {
    // The pointer turns null when the dataset is destroyed, so callers test the result before use.
    return static_cast<db::DataSet *>(m_list.data());
}

void LookupCombo::setListSource(db::DataSet *list, const QString &keyField, const QString &displayField) {
    // Without this the former dataset would go on triggering reloads, and setting the same one
    // twice would reload twice per change.
    if (m_list) disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    if (list) {
        connect(list, &db::DataSet::dataReset, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowInserted, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowRemoved, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowChanged, this, [this] {
            // Changes to a row still being edited do not rebuild the list.
            if (this->list() && !this->list()->isEditing()) reload();
        });
    }
    reload();
}

void LookupCombo::setListColumns(const QList<Column> &columns) {
    m_columns = columns;
    auto *grid = new QTableView(this);
    // The name derives from the combo's own, which therefore has to be set before this call.
    grid->setObjectName(objectName() + QStringLiteral("List"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setShowGrid(false);
    grid->setWordWrap(false);
    setView(grid);
    reload();
}

void LookupCombo::showPopup() {
    // The base call sizes and places the popup, so the widening has to come after it. With a frame
    // of 1, a scroll bar of 17 and columns of 70 and 350, the popup becomes at least 439 wide.
    QComboBox::showPopup();
    auto *grid = qobject_cast<QTableView *>(view());
    if (!grid || m_columns.isEmpty()) return;
    // The list shows every column, even when the box itself is narrower.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_columns.size(); ++c)
        width += grid->columnWidth(c);
    QWidget *popup = grid->window();
    if (popup->width() < width) popup->resize(width, popup->height());
}

void LookupCombo::reload() {
    // Key and text are read before clear() wipes them. The text serves for a chosen row whose key
    // is an invalid variant.
    const QVariant keep = keyValue();
    const QString keepText = currentText();
    m_loading = true;
    clear();
    db::DataSet *ds = list();
    // With the dataset closed or a field not found the list stays empty and the choice is lost; a
    // later reload then has no key to return to.
    if (ds && ds->isActive()) {
        const db::Field *k = ds->findField(m_keyField);
        const db::Field *d = ds->findField(m_displayField);
        if (k && d) {
            for (int r = 0; r < ds->recordCount(); ++r)
                addItem(fieldText(*d, ds->valueAt(r, d->index())), ds->valueAt(r, k->index()));
            // The grid's further columns beside the display text (column 0).
            if (auto *m = qobject_cast<QStandardItemModel *>(model()); m && !m_columns.isEmpty()) {
                QStringList titles;
                for (int c = 0; c < m_columns.size(); ++c) {
                    titles << m_columns[c].title;
                    const db::Field *f = ds->findField(m_columns[c].field);
                    // Column 0 already holds the display text, so the first entry of m_columns
                    // gives just its title and width.
                    for (int r = 0; c > 0 && f && r < ds->recordCount(); ++r)
                        m->setItem(r, c, new QStandardItem(fieldText(*f, ds->valueAt(r, f->index()))));
                }
                m->setHorizontalHeaderLabels(titles);
            }
        }
    }
    if (auto *grid = qobject_cast<QTableView *>(view()); grid && !m_columns.isEmpty()) {
        const QFontMetrics fm = grid->fontMetrics();
        QFont bold = grid->horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics hm(bold);
        for (int c = 0; c < m_columns.size(); ++c) {
            // Wide enough for the title's longest line as well.
            int title = 0;
            for (const QString &line : m_columns[c].title.split(QLatin1Char('\n')))
                title = qMax(title, hm.horizontalAdvance(line) + 16);
            grid->setColumnWidth(c, qMax(m_columns[c].widthChars * fm.averageCharWidth(), title));
        }
        grid->horizontalHeader()->setFixedHeight(2 * hm.height() + 8);
    }
    // Qt makes the first item added to an empty combo current, which would pass for a choice
    // nobody made.
    setCurrentIndex(-1);
    if (keep.isValid())
        setKeyValue(keep);
    else if (!keepText.isEmpty())
        setCurrentIndex(findText(keepText));
    m_loading = false;
}

QVariant LookupCombo::keyValue() const {
    const int i = currentIndex();
    return i < 0 ? QVariant() : itemData(i);
}

bool LookupCombo::setKeyValue(const QVariant &key) {
    // reload() calls this with the flag already set, so the former value is put back rather than
    // false.
    const bool wasLoading = m_loading;
    m_loading = true;
    int found = -1;
    if (key.isValid() && !key.isNull()) {
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant d = itemData(i);
            // Keys match when equal as variants or, unless empty, as text without regard to case:
            // "ab1" finds "AB1". The first item that matches either way is taken.
            if (d == key ||
                (d.toString().compare(key.toString(), Qt::CaseInsensitive) == 0 && !d.toString().isEmpty()))
                found = i;
        }
    }
    setCurrentIndex(found);
    m_loading = wasLoading;
    return found >= 0;
}

} // namespace ui
