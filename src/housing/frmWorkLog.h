#pragma once
// The work log of the booking shown in the record view: one row per day of work credit with the
// trusty status the inmate worked under; days are added one at a time or as a range and deleted
// one at a time or all together.
#include "foundation/forms/VtxThemeForm.h"
#include <QDate>
#include <functional>

class QPushButton;
class QTableView;

class TfrmWorkLog : public TVtxThemeForm {
    Q_OBJECT
public:
    explicit TfrmWorkLog(QWidget *owner = nullptr);
    ~TfrmWorkLog() override;

    QTableView *dbgWorkLog = nullptr;
    QPushButton *bbInsert = nullptr, *bbInsertRange = nullptr, *bbDelete = nullptr, *bbDeleteAll = nullptr,
                *bbClose = nullptr;

    void bbInsertClick();
    void bbInsertRangeClick();
    void bbDeleteClick();
    void bbDeleteAllClick();
    // The caption and the editing rule (the update action).
    void actFormCaptionUpdate();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    // Whether days from `start` to `end` may be added: none logged yet, none before the book date.
    bool DaysMayBeAdded(const QDate &start, const QDate &end, bool range);
    // The trusty status chosen in the look-up; false when cancelled.
    bool ChooseTrustyStatus(QString &status, QString &description);
    // Appends and posts one day.
    void AddDay(const QDate &day, const QString &status, const QString &description);
    void Reread();
    // Runs the writes in one transaction; after a failure the list is read again.
    void InOneTransaction(const std::function<void()> &work);
    QString BookNo() const;
};

extern TfrmWorkLog *frmWorkLog;

// Shows the work log of the booking in use modally and frees it.
void ShowWorkLog();
