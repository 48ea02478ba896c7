#pragma once
// What the group check-out and group check-in windows share: the search of the list (last, first
// and middle name, dorm, weekenders), the inmate grid with its colours and title sorting, the
// marks of the grid kept over every search and sort, and the buttons.
#include "platform/ui/GridCellColors.h"
#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
class TKvxGridSorter;
namespace db {
class DataSet;
}
namespace ui {
class DataSetModel;
class LookupCombo;
} // namespace ui

// A weekender's cell in white on red, in the list and in the selection.
ui::GridCellColors GroupWeekenderColors(const QString &field, const ui::GridRowValue &row);

class TGroupCheckInOutForm : public QDialog {
    Q_OBJECT
public:
    QLineEdit *edtLastName = nullptr, *edtFirstName = nullptr, *edtMiddleName = nullptr;
    ui::LookupCombo *cmbDormCode = nullptr;
    QCheckBox *chkWeekender = nullptr;
    QAction *actSearch = nullptr, *actClear = nullptr;
    QTableView *dgrInmates = nullptr;
    TKvxGridSorter *GridSorter = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnClearSelected = nullptr, *btnRun = nullptr, *btnClose = nullptr;

    db::DataSet *List() const { return m_list; }
    // The trimmed text of a field of the current row; a field's value in any row.
    static QString RowText(const db::DataSet *row, const char *field);
    static QVariant ValueAt(const db::DataSet *list, int row, const char *field);
    // The progress of a run: `done` of `count` in whole percent.
    static int ProgressPercent(int done, int count);
    // The search's condition on the list (fixed SQL with bound parameters set on `list`); empty
    // when no box is filled.
    QString SearchFilter(db::DataSet *list) const;
    // Runs the search: the list read again with the boxes' condition, the marks kept.
    void Search();
    // Empties the boxes, the dorm and the weekender box.
    void ClearSearch();
    // The unique keys of the marked list rows.
    QSet<QString> MarkedKeys() const;
    int MarkedCount() const;
    // Marks the listed rows whose unique key is in `keys` (the others unmarked).
    void MarkKeys(const QSet<QString> &keys);
    // The list read again on the row of `key` (the first row when it is gone), the marks kept.
    void Requery(const QString &key);

protected:
    // `runCaption` names the run's button ("C&heck Out"); `checkOutTime` adds that column.
    TGroupCheckInOutForm(QWidget *owner, const char *name, const QString &caption, db::DataSet *list,
                         const char *runButton, const QString &runCaption, bool checkOutTime);

    // Around every search and sort: the marks to keep, and the marks put back.
    virtual QSet<QString> KeysToKeep() const { return MarkedKeys(); }
    virtual void AfterRequery(const QSet<QString> &kept) { MarkKeys(kept); }
    // The run's button: true closes the window.
    virtual bool Run() = 0;
    virtual void SelectAll();
    virtual void ClearSelected();

    // The run's refusals before any work: an empty list, nothing selected.
    bool CanRun(bool anySelected);
    // The line of an inmate in the run's messages: "B1 DOE, JOHN Q" of the list's current row.
    static QString InmateLine(const db::DataSet *row);
    // "DOE, JOHN Q" of the row.
    static QString InmateName(const db::DataSet *row);
    // Runs `work` with the list's controls off (no repaint per row).
    void GridOff(const std::function<void()> &work);
    // Runs `work` with the hourglass and the list's controls off.
    void Busy(const std::function<void()> &work);
    // Re-reads the list around `work` (a search or a sort), keeping the marks and the row.
    void KeepMarksAround(const std::function<void()> &work);

    QVBoxLayout *m_body = nullptr; // below the inmate grid: the window's own part
    QLabel *lblCount = nullptr;
    ui::DataSetModel *m_model = nullptr;

private:
    void runClicked();
    db::DataSet *m_list = nullptr;
    db::DataSet *m_dorms = nullptr;
    QSet<QString> m_keptOverSort;
};
