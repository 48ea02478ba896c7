#include "AnswerGroups.h"
#include "booking/AssessmentRecord.h"
#include "platform/db/DataSet.h"
#include <QCheckBox>
#include <QKeyEvent>

namespace {
const QString kDiplomaColumn = QStringLiteral("HSDIP_GED");
const QString kNoDiplomaColumn = QStringLiteral("HSDIP_GEDNO");
const QString kEseColumns[] = {QStringLiteral("ESE"), QStringLiteral("ESENO")};
} // namespace

TAnswerGroups::TAnswerGroups(db::DataSet *row, QHash<QString, QCheckBox *> boxes, QObject *parent)
    : QObject(parent), m_row(row), m_boxes(std::move(boxes)) {
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (!AssessmentAnswerGroup(it.key()) && it.key() != kDiplomaColumn) continue;
        QCheckBox *box = it.value();
        box->installEventFilter(this);
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) { clicked(box, checked); });
    }
    // The row read again (an edit refreshes it) shows the ESE answers again: the rule stands.
    if (m_row)
        for (auto signal : {&db::DataSet::rowChanged, &db::DataSet::currentChanged})
            connect(m_row, signal, this, [this] { ShowDiplomaRule(); });
}

QString TAnswerGroups::columnOf(QObject *box) const {
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        if (it.value() == box) return it.key();
    return {};
}

bool TAnswerGroups::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->isAutoRepeat()) return false;
        auto *box = qobject_cast<QCheckBox *>(watched);
        if (k->key() == Qt::Key_Space) {
            // The box clicks itself on this release; the click handler takes the space bar's rule.
            m_spaceBox = box;
            // A release without a press on this box clicks nothing: the rule still holds.
            if (box && !box->isDown()) {
                m_spaceBox = nullptr;
                apply(box, box->isChecked(), true);
            }
        } else if (columnOf(watched) == kDiplomaColumn) {
            setEseEnabled(true);
        }
    }
    return false;
}

void TAnswerGroups::clicked(QCheckBox *box, bool checked) {
    const bool space = m_spaceBox == box;
    m_spaceBox = nullptr;
    apply(box, checked, space);
}

void TAnswerGroups::apply(QCheckBox *box, bool checked, bool space) {
    const QString column = columnOf(box);
    if (space || checked) clearOthers(column);
    if (column == kDiplomaColumn) {
        if (checked) {
            for (const QString &e : kEseColumns)
                if (QCheckBox *b = m_boxes.value(e)) {
                    b->setChecked(false);
                    if (m_row && m_row->isEditing())
                        if (db::Field *f = m_row->findField(e)) f->setValue(false);
                }
        }
        setEseEnabled(!checked);
    } else if (column == kNoDiplomaColumn && (space || checked)) {
        setEseEnabled(true);
    }
}

void TAnswerGroups::clearOthers(const QString &column) {
    const QStringList *group = AssessmentAnswerGroup(column);
    if (!group) return;
    for (const QString &other : *group) {
        if (other.compare(column, Qt::CaseInsensitive) == 0) continue;
        QCheckBox *b = m_boxes.value(other.toUpper());
        if (!b) continue; // a column this window does not show keeps its value
        b->setChecked(false);
        // The click put the row into edit through the box's binding; a refused edit writes nothing.
        if (m_row && m_row->isEditing())
            if (db::Field *f = m_row->findField(other)) f->setValue(false);
    }
}

void TAnswerGroups::setEseEnabled(bool enabled) {
    for (const QString &e : kEseColumns)
        if (QCheckBox *b = m_boxes.value(e)) b->setEnabled(enabled);
}

void TAnswerGroups::ShowDiplomaRule() {
    QCheckBox *diploma = m_boxes.value(kDiplomaColumn);
    if (!diploma || !diploma->isChecked()) return;
    for (const QString &e : kEseColumns)
        if (QCheckBox *b = m_boxes.value(e)) {
            b->setChecked(false);
            b->setEnabled(false);
        }
}
