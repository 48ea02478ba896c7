#pragma once
// The wait window of one wanted-person check: signs the officer in to the CIC service, lets the
// officer send the query from the client's query window prefilled with the inmate's name, date
// of birth and sex, records the request in CICRequest and waits for the reply, then signs out.
// Esc ends the check at any stage, signed out.
#include "foundation/config/ICicService.h"
#include <QDialog>

class QFrame;
class QLabel;
class QTimer;

// The window's waits (milliseconds): tests shorten them.
struct TCicWaitTimes {
    int StartupMs = 100;
    int LoginMs = 30000; // for the sign-in to complete
    int ReplyMs = 30000; // for the reply to the query sent
    int SettleMs = 2000; // after the sign-in, for the client to become ready
};
TCicWaitTimes &CicWaitTimes();

class TfrmCicWorkingMessageForm : public QDialog {
    Q_OBJECT
public:
    TfrmCicWorkingMessageForm(std::shared_ptr<ICicService> service, TCicWantedSubject subject,
                              db::Connection &jail);
    ~TfrmCicWorkingMessageForm() override;

    QFrame *pnlShadow, *pnlMessage;
    QLabel *lbl1;
    QTimer *tmrStartup, *tmrLogin, *tmrCic;
    QString cicRequest;
    QString Failure; // an error met on the way; the window has then ended cancelled

    void ReceivedCicNotification(const QString &AUniqueKey, const QString &AQueryID);
    void DoLoginComplete();
    void done(int r) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void QueryCic();
    void SendQuery();
    void RecordCicRequest();
    void fail(const std::exception &e);
    TCICNewResponseEvent observer();

    std::shared_ptr<ICicService> m_service;
    TCicWantedSubject m_subject;
    db::Connection &m_jail;
    QTimer *m_settle;
    int m_settled = 0;
};

// Runs one check modally; true unless the window ended cancelled. An error met on the way is
// raised once the window has closed.
bool ShowCicWorkingMessage(const std::shared_ptr<ICicService> &service, const TCicWantedSubject &subject,
                           db::Connection &jail);
