#pragma once
// The group check-out: the facility's checked-in inmates, of whom the officer selects several and
// checks them out together with one reason and one time. Every selected inmate's time is tested
// first; then each inmate is checked out in a transaction of its own, so that a failure stops the
// run at that inmate with nothing of it stored and the inmates before it done.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QTableView;
namespace ui {
class DataSetModel;
}

class TfrmGroupCheckOut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGroupCheckOut(QWidget *owner = nullptr);

    QTableView *dgrInmates = nullptr;
    QPushButton *btnSelectAll = nullptr, *btnClearSelected = nullptr, *btnCheckOut = nullptr,
                *btnClose = nullptr;

    // The booking numbers selected, in booking-number order.
    QStringList SelectedBookNos() const;
    // The run over the selection; true once one inmate's check-out was called (the window then
    // closes).
    bool GroupCheckOut();

private:
    void btnCheckOutClick();
    ui::DataSetModel *m_model = nullptr;
};

// Shows the window over the facility's checked-in inmates (the booking module's
// qryGroupCheckInOut) and closes the list afterwards.
void ViewGroupCheckOut();
