#pragma once
// A drop-down list over a dataset: shows one field of its rows and answers the key field of the
// chosen row. Used alone (its text and key) or bound to a field with LookupComboBinder.
#include <QComboBox>
#include <QList>
#include <QPointer>

namespace db {
class DataSet;
}

namespace ui {

class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    // The list follows the dataset's rows (re-read when the dataset opens, closes or changes).
    void setListSource(db::DataSet *list, const QString &keyField, const QString &displayField);
    db::DataSet *listSource() const;
    QString keyField() const { return m_keyField; }
    QString displayField() const { return m_displayField; }

    QVariant keyValue() const;             // invalid when nothing is chosen
    bool setKeyValue(const QVariant &key); // false (and nothing chosen) when not in the list
    void clearChoice() { setCurrentIndex(-1); }

    void reload();

    // Shows the open list as a grid of these fields under their titles (a title may hold a line
    // break; the header then has room for two lines). The combo's own text stays the display field.
    struct Column {
        QString field;
        QString title;
        int widthChars = 10; // width in average characters of the font
    };
    void setListColumns(const QList<Column> &columns);
    void showPopup() override;

signals:
    // The user chose a row: in the dropped-down list, or with the keys on the closed box (typing a
    // name goes to the first row whose text starts with what was typed so far, as in any list).
    void choiceMade();
    // The user chose a row in the dropped-down list, which has closed (after choiceMade).
    void chosenFromList();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    db::DataSet *list() const;
    QPointer<QObject> m_list; // the list dataset
    QString m_keyField;
    QString m_displayField;
    QList<Column> m_columns;
    bool m_loading = false;
    bool m_onTheBox = false; // a key or the wheel acts on the closed box
};

} // namespace ui
