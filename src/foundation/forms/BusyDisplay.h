#pragma once
// Shows the "Working..." window centred over its owner during a long step. Showing it sets the
// hourglass; the caller resets the cursor when the work is done.
#include <QPointer>

class QWidget;
class TfrmWorkingMessageForm;

class TBusyDisplay {
public:
    explicit TBusyDisplay(QWidget *owner);
    ~TBusyDisplay();
    TBusyDisplay(const TBusyDisplay &) = delete;
    TBusyDisplay &operator=(const TBusyDisplay &) = delete;

    void Show();
    void Hide();

    TfrmWorkingMessageForm *window() const { return FWorkingMessageForm; }

private:
    QPointer<QWidget> FOwner;
    QPointer<TfrmWorkingMessageForm> FWorkingMessageForm;
};
