#pragma once
// The group check-in: the facility's checked-out inmates with their open absence. The officer marks
// several, chooses one reason and one time; inmates whose absences overlap that time stop the run
// before anything is written; then each marked inmate is checked in in a transaction of its own.
#include "GroupCheckInOutForm.h"

class TKvxMSQuery;

class TfrmCheckInGroup : public TGroupCheckInOutForm {
    Q_OBJECT
public:
    explicit TfrmCheckInGroup(QWidget *owner = nullptr);

    // The facility's checked-out bookings joined to their open absence (macro UserFilter).
    TKvxMSQuery *qryGroupCheckInOut = nullptr;

    // The run over the marked rows; true when nobody was refused for a time before their check-out.
    bool CheckIn();

protected:
    bool Run() override { return CheckIn(); }

private:
    void showMarkedCount();
};

// Shows the window over the facility's checked-out inmates and frees it.
void ViewGroupCheckIn();
