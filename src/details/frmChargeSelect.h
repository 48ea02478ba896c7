#pragma once
// The charges of one case to choose from for a printout: several rows may be chosen (Shift- and
// Ctrl-click, or all at once); Submit hands over their keys, Cancel none.
#include <QDialog>
#include <QStringList>

class QTableView;
namespace ui {
class DataSetModel;
}

class TfrmChargeSelect : public QDialog {
    Q_OBJECT
public:
    TfrmChargeSelect(QWidget *owner, const QString &sCaseNo, const QString &sBookNo);
    ~TfrmChargeSelect() override;

    // The UNIQUEKEY of every chosen charge, in the grid's order; empty when cancelled.
    QStringList ChargeKeys;
    QTableView *grdCharges = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int r) override;

private:
    void submit();
    QString m_caseNo, m_bookNo;
    ui::DataSetModel *m_model = nullptr;
};
