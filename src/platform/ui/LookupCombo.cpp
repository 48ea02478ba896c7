#include "LookupCombo.h"
#include "DataSetModel.h"
#include "platform/db/DataSet.h"

namespace ui {

LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (!m_loading) emit choiceMade();
    });
}

db::DataSet *LookupCombo::listSource() const {
    return list();
}

db::DataSet *LookupCombo::list() const {
    return static_cast<db::DataSet *>(m_list.data());
}

void LookupCombo::setListSource(db::DataSet *list, const QString &keyField, const QString &displayField) {
    if (m_list) disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    if (list) {
        connect(list, &db::DataSet::dataReset, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowInserted, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowRemoved, this, &LookupCombo::reload);
        connect(list, &db::DataSet::rowChanged, this, [this] {
            if (this->list() && !this->list()->isEditing()) reload();
        });
    }
    reload();
}

void LookupCombo::reload() {
    const QVariant keep = keyValue();
    const QString keepText = currentText();
    m_loading = true;
    clear();
    db::DataSet *ds = list();
    if (ds && ds->isActive()) {
        const db::Field *k = ds->findField(m_keyField);
        const db::Field *d = ds->findField(m_displayField);
        if (k && d) {
            for (int r = 0; r < ds->recordCount(); ++r)
                addItem(fieldText(*d, ds->valueAt(r, d->index())), ds->valueAt(r, k->index()));
        }
    }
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
    const bool wasLoading = m_loading;
    m_loading = true;
    int found = -1;
    if (key.isValid() && !key.isNull()) {
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant d = itemData(i);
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
