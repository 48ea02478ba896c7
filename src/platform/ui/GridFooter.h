#pragma once
// A footer line under a table view: a text per column, drawn under that column as the columns are
// resized, moved and scrolled, on one background colour for the whole line.
//
//   auto *footer = new ui::GridFooter(grid);
//   layout->addWidget(grid);
//   layout->addWidget(footer);
//   footer->setText(model->columnOf("FSDESC"), "No Bond");
//   footer->setColour(Qt::red);
#include <QColor>
#include <QHash>
#include <QWidget>

class QTableView;

namespace ui {

class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView *view, QWidget *parent = nullptr);

    void setText(int column, const QString &text);
    QString text(int column) const { return m_texts.value(column); }
    void clearTexts();
    // An invalid colour: the information-tip background.
    void setColour(const QColor &colour);
    QColor colour() const { return m_colour; }
    // The colour the line is drawn in.
    QColor background() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QTableView *m_view;
    QHash<int, QString> m_texts;
    QColor m_colour;
};

} // namespace ui
