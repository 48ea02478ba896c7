#pragma once
// Keeps the exclusive answer groups of a questionnaire's check boxes: a mouse release that leaves
// a box ticked, or the space bar on a box (ticked or not), unticks every other box of its group
// shown in the window and stores False in its column. A True diploma answer clears and disables
// the two ESE boxes. The database holds none of this; only these events do.
#include <QHash>
#include <QObject>
#include <QPointer>

class QCheckBox;
namespace db {
class DataSet;
}

class TAnswerGroups : public QObject {
    Q_OBJECT
public:
    // `boxes`: the window's check boxes by column (upper case); each is bound to its column of `row`.
    TAnswerGroups(db::DataSet *row, QHash<QString, QCheckBox *> boxes, QObject *parent = nullptr);

    // On show: a ticked diploma answer disables the ESE boxes and shows them unticked.
    void ShowDiplomaRule();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clicked(QCheckBox *box, bool checked);
    void apply(QCheckBox *box, bool checked, bool space);
    void clearOthers(const QString &column);
    void setEseEnabled(bool enabled);
    QString columnOf(QObject *box) const;

    QPointer<db::DataSet> m_row;
    QHash<QString, QCheckBox *> m_boxes;
    QPointer<QCheckBox> m_spaceBox; // the box a space bar release is clicking
};
