#pragma once
// A modal list to pick one row (or several) of a dataset: a grid of chosen columns, an
// incremental search on the column the list is ordered by (a header click orders it; before
// that the search field given, else the first column), typed in upper case, OK and Cancel.
//
//   ui::LookupDialog dlg(&tblCFGFACI, "Select A Facility", {{"FACILITYID", "Facility", 11},
//                                                          {"FACILITYDESC", "Description", 50}});
//   if (dlg.exec() == QDialog::Accepted) use(tblCFGFACI.fieldByName("FACILITYID")->asString());
//
// Single choice keeps the dataset on the chosen row; multiple choice answers the chosen row
// numbers. Shown, the window is as wide as its whole title. Children: edtSearch, grdLookup, btnOK,
// btnCancel.
#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class DataSet;
}

namespace ui {

class DataSetModel;

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int widthChars = 10; // width in average characters of the font
    };
    LookupDialog(db::DataSet *dataSet, const QString &caption, const QList<Column> &columns,
                 bool multiSelect = false, QWidget *parent = nullptr);

    db::DataSet *dataSet() const { return m_ds; }
    bool multiSelect() const { return m_multi; }
    // Chosen rows, ascending (multiple choice); the current row otherwise (empty when none).
    QList<int> selectedRows() const;
    // Selects the rows (multiple choice).
    void selectRows(const QList<int> &rows);
    QTableView *grid() const { return m_grid; }
    QLineEdit *searchBox() const { return m_search; }
    // Single choice: no row is chosen until the officer reaches one (a click, the arrow keys or a
    // search that finds it); until then OK and Enter do nothing.
    void setChoiceRequired(bool required);
    bool hasChoice() const;
    // The column typing searches: the one the list is ordered by after a header click; before
    // that the column of `field` when given (the list's own order, a name), else the first.
    int searchColumn() const;
    void setSearchField(const QString &field);
    // A short list: as high as its rows, at most `rows` of them, each shown whole; more scroll.
    void setMaximumRows(int rows);

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void search(const QString &text);
    void clearChoice();
    void showChoice();
    void fitRows();

    db::DataSet *m_ds;
    bool m_multi;
    QList<Column> m_columns;
    QLineEdit *m_search = nullptr;
    QTableView *m_grid = nullptr;
    DataSetModel *m_model = nullptr;
    QPushButton *m_ok = nullptr;
    bool m_choiceRequired = false;
    bool m_hadChoice = true;
    QString m_searchField;
    int m_maxRows = 0;
};

} // namespace ui
