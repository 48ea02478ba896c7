#pragma once
// The containers of a storage location to choose from: those the booking already uses there and
// those nobody uses, with a prefix search over both (the booking's own first). The item dialog and
// the container switch both pick with it; each names the choice in its own words.
#include "PropertyItemCommon.h"
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class TKvxMSQuery;

class TfraContainerPicker : public QWidget {
    Q_OBJECT
public:
    // `searchCaption` heads the search box, `freeCaption` the list of unused containers.
    TfraContainerPicker(const QString &searchCaption, const QString &freeCaption, QWidget *parent = nullptr);

    TdmPropertyCommon *Common() const { return FCommon; }
    // Binds both lists to the connection and reads them for the location and booking.
    void Open(db::Connection *connection, int locationId, const QString &bookingNumber);
    // Reads both lists again (after items were stored).
    void Reopen();
    // Neither list has a container.
    bool IsEmpty() const;

    TIntegerId &SelectedContainerId() { return FSelectedContainerId; }
    int Selected() const; // 0 when nothing is chosen
    // The chosen container's name: from the booking's list when its current row is the one, else
    // from the unused list.
    QString SelectedName() const;
    // The booking's first container, else the first unused one, else none.
    void ChooseDefault();
    void ClearChoice() { FSelectedContainerId.ClearValue(); }
    // Puts the name of a container of the booking's list into the search box (without searching);
    // false when the list has no such container.
    bool PutInSearchBox(int containerId);
    // Chooses the first container whose name starts with the box's text; an empty box chooses
    // the default again.
    void Search();
    void SetReadOnly(bool readOnly);

    QLineEdit *edtFindContainer = nullptr;
    QTableView *grdInmateContainers = nullptr, *grdAvailableContainers = nullptr;

signals:
    // The choice changed (also to none).
    void selectionChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSelection();
    void chooseCurrentOf(QTableView *grid);
    TKvxMSQuery *listOf(QTableView *grid) const;

    TdmPropertyCommon *FCommon = nullptr;
    TIntegerId FSelectedContainerId;
    int FLocationId = 0;
    QString FBookingNumber;
    bool FQuiet = false; // the box is being filled by code
};
