#pragma once
// The small stay-on-top progress window of the group check-in and check-out: one window at a time,
// made, moved on and freed through _Execute. The bar runs from 0 to 100; every call lets pending
// window messages run so that the screen keeps up during a long run.
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;

class TfrmProgressBar : public QWidget {
    Q_OBJECT
public:
    // bNew: a new window with the caption at iPercent; bKill: the window freed; otherwise the
    // caption (when given) and the position set.
    static void _Execute(const QString &sCaption, bool bNew, bool bKill, int iPercent);
    // The window of the run, or nullptr.
    static TfrmProgressBar *Current();
    // Every caption and position the windows showed since the program started, as "caption|percent"
    // (the record of the runs, read by tests).
    static QStringList &Shown();

    QLabel *lblCaption = nullptr;
    QProgressBar *pbProgress = nullptr;

private:
    TfrmProgressBar();
    void setState(const QString &caption, int percent);
};
