#pragma once
// The right-hand column of a detail frame: its push buttons top to bottom, free space, and at the
// bottom the close/cancel button frame, whose clicks the frame handles itself (it closes the host
// after cancelling or posting).
#include <QVBoxLayout>

class QHBoxLayout;
class QPushButton;
class TfraJailButton;

class TDetailButtonColumn : public QVBoxLayout {
public:
    // The column goes to the right end of `outer`, its widgets belong to `frame`.
    TDetailButtonColumn(QWidget *frame, QHBoxLayout *outer);
    QPushButton *Button(const char *name, const char *caption);
    // Ends the column with the close/cancel button frame.
    TfraJailButton *CloseButton();

private:
    QWidget *m_frame;
};
