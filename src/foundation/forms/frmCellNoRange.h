#pragma once
// The range of cells a cell report prints: two lists of the facility's cells and beds, or all.
#include "foundation/forms/EntryDialog.h"
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
namespace db {
class Connection;
class DataSet;
} // namespace db
namespace ui {
class LookupCombo;
}

class TfrmCellNoRange : public TEntryDialog {
    Q_OBJECT
public:
    explicit TfrmCellNoRange(QWidget *owner = nullptr);
    ~TfrmCellNoRange() override;

    // Input: the facility whose cells are listed.
    QString xsFacilityID;
    // Results.
    QString xsCellNORangeStart;
    QString xsCellNORangeEnd;
    bool xbAllCells = false;
    bool xbPressok = false;

    std::unique_ptr<db::Connection> dbJail; // program ID "JAIL", opened on show
    db::DataSet *qryCell;

    QLabel *lblCellFrom;
    ui::LookupCombo *edCellFrom;
    QLabel *lblCellTo;
    ui::LookupCombo *edCellTo;
    QCheckBox *chkPrintAllCells;
    QPushButton *btnOK;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void FormShow();
    void chkPrintAllCellsClick();
    void btnOKClick();
    void btnCancelClick();
};

// The jail database's fnkvx_GetCellDescription (cell key): the short text of a cell, its dorm, pod
// and cell number joined by "-" (parts left empty are skipped); NULL for an unknown cell.
// Registered with the other server functions at start-up (SQLite sessions take it when they open;
// the site set-up creates it in PostgreSQL).
void RegisterCellDescriptionFunction();
