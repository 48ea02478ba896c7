#pragma once
// The group check-out: the facility's checked-in inmates, of whom the officer selects several and
// checks them out together with one reason and one time. The selection is kept apart from the
// list, so that it survives every search and sort. Every selected inmate's time is tested first;
// then each inmate is checked out in a transaction of its own, so that a failure stops the run at
// that inmate with nothing of it stored and the inmates before it done.
#include "GroupCheckInOutForm.h"
#include <QItemSelection>
#include <QMap>

class TKvxMSQuery;

class TfrmGroupCheckOut : public TGroupCheckInOutForm {
    Q_OBJECT
public:
    explicit TfrmGroupCheckOut(QWidget *owner = nullptr);

    // The selected inmates, read from their bookings in booking-number order: the row source of the
    // run and of the lower grid.
    TKvxMSQuery *vrtSelectedInmates = nullptr;
    QTableView *dgrSelectedInmates = nullptr;
    QLabel *lblAction = nullptr;

    // The booking numbers selected, in booking-number order.
    QStringList SelectedBookNos() const { return m_selected.keys(); }
    // The run over the selection; true once one inmate's check-out was called (the window then
    // closes).
    bool GroupCheckOut();
    // Takes an inmate off the selection (the lower grid's Delete or double click).
    void RemoveSelected(const QString &bookNo);

protected:
    bool Run() override;
    QSet<QString> KeysToKeep() const override;
    void AfterRequery(const QSet<QString> &kept) override;
    void SelectAll() override;
    void ClearSelected() override;

private:
    void marksChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void readSelected();
    void showCount();

    QMap<QString, QString> m_selected; // booking number -> the list row's unique key
    bool m_quiet = false;              // marks set by the window itself
};

// Shows the window over the facility's checked-in inmates (the booking module's
// qryGroupCheckInOut) and closes the list afterwards.
void ViewGroupCheckOut();
