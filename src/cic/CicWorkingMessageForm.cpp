/*
 * Drives one check as a chain of timer and service events while the dialog runs modally. Showing
 * the window starts tmrStartup; QueryCic then signs in, DoLoginComplete starts the m_settle
 * polling, SendQuery sends and records the query, and ReceivedCicNotification accepts the matching
 * reply. The endings meet in done(), which stops the timers and detaches the window from the
 * service. Errors are kept in Failure, because they occur inside event handlers, and
 * ShowCicWorkingMessage raises them after the modal loop has ended.
 */
#include "cic/CicWorkingMessageForm.h"
#include "cic/ClrFacade.h"
#include "foundation/config/dtmMastCfg.h"
#include "foundation/config/dtmSharedINI.h"
#include "foundation/signin/dtmAccess.h"
#include "platform/db/Connection.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MessageBox.h"
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTimer>

// The startup, login and reply times are read when a window is constructed, so a change affects
// the next window. SettleMs is read at each tick of the settle timer.
TCicWaitTimes &CicWaitTimes() {
    static TCicWaitTimes t;
    return t;
}

namespace {
// The owner deletes the timer. It repeats until stopped, so the handlers stop it themselves, or it
// would fire again.
QTimer *timer(QObject *owner, const char *name, int ms) {
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(ms);
    return t;
}

void fill(QWidget *w, const QColor &c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // A child widget does not paint its Window colour by itself; without this the palette change
    // would not show.
    w->setAutoFillBackground(true);
}
} // namespace

TfrmCicWorkingMessageForm::TfrmCicWorkingMessageForm(std::shared_ptr<ICicService> service,
                                                     TCicWantedSubject subject, db::Connection &jail)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), m_service(std::move(service)),
      m_subject(std::move(subject)), m_jail(jail) {
    setObjectName(QStringLiteral("frmCicWorkingMessageForm"));
    setFixedSize(189, 39);
    setCursor(Qt::WaitCursor);
    fill(this, Qt::blue);
    pnlShadow = new QFrame(this);
    pnlShadow->setObjectName(QStringLiteral("pnlShadow"));
    pnlShadow->setGeometry(0, 0, 189, 39);
    fill(pnlShadow, QColor(128, 128, 128));
    pnlMessage = new QFrame(pnlShadow);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fill(pnlMessage, Qt::blue);
    lbl1 = new QLabel(QStringLiteral("Working..."), pnlMessage);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    lbl1->setFont(f);
    QPalette lp = lbl1->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    lbl1->setPalette(lp);

    const TCicWaitTimes &w = CicWaitTimes();
    tmrStartup = timer(this, "tmrStartup", w.StartupMs);
    tmrLogin = timer(this, "tmrLogin", w.LoginMs);
    tmrCic = timer(this, "tmrCic", w.ReplyMs);
    m_settle = timer(this, "tmrSettle", 50);
    connect(tmrStartup, &QTimer::timeout, this, &TfrmCicWorkingMessageForm::QueryCic);
    connect(tmrLogin, &QTimer::timeout, this, [this] {
        // The callback goes first and the timer stops before the box opens, because the box keeps
        // handling events: a late sign-in would otherwise start the query, and the timer could
        // fire again behind the box.
        m_service->ClearLoginCompleteEvent();
        tmrLogin->stop();
        ui::MessageBox::message(QStringLiteral("Login timed out."));
        done(QDialog::Rejected);
    });
    connect(tmrCic, &QTimer::timeout, this, [this] {
        tmrCic->stop();
        // Taken off before the sign-out, so a reply that comes late no longer reaches this window.
        // Running out of time is not an error: Failure stays empty and the caller gets false.
        m_service->RemoveObserver(observer());
        try {
            m_service->Logout();
        } catch (const std::exception &e) {
            fail(e);
            return;
        }
        done(QDialog::Rejected);
    });
    connect(m_settle, &QTimer::timeout, this, &TfrmCicWorkingMessageForm::SendQuery);
}

TfrmCicWorkingMessageForm::~TfrmCicWorkingMessageForm() {
    // Covers a window destroyed without passing through done(). After done() the observer is
    // already off the list and the removal does nothing.
    m_service->RemoveObserver(observer());
    m_service->ClearLoginCompleteEvent();
}

// Builds an equal value on each call, from this object and the same method, so that RemoveObserver
// finds what AddObserver put in. A lambda could not be compared that way.
TCICNewResponseEvent TfrmCicWorkingMessageForm::observer() {
    return TCICNewResponseEvent::Of<TfrmCicWorkingMessageForm,
                                    &TfrmCicWorkingMessageForm::ReceivedCicNotification>(this);
}

void TfrmCicWorkingMessageForm::showEvent(QShowEvent *e) {
    // A 2-pixel shadow at right and bottom.
    pnlMessage->setGeometry(0, 0, pnlShadow->width() - 2, pnlShadow->height() - 2);
    lbl1->setGeometry(pnlMessage->contentsRect());
    ui::setScreenCursor(Qt::WaitCursor);
    QDialog::showEvent(e);
    // A window can be shown more than once; while one of these timers runs, another show does not
    // begin a second check.
    if (!tmrStartup->isActive() && !tmrLogin->isActive() && !tmrCic->isActive()) tmrStartup->start();
}

void TfrmCicWorkingMessageForm::QueryCic() {
    tmrStartup->stop();
    try {
        // The observer, the callback and the login timer are all in place before Login is called,
        // so an answer given during that call is not lost. Were the timer started afterwards, it
        // would run on after DoLoginComplete had tried to stop it, and would report a timeout for
        // a finished sign-in.
        m_service->AddObserver(observer());
        m_service->SetLoginCompleteEvent([this] { DoLoginComplete(); });
        const QString state = GetAgencyInfo(QStringLiteral("STATE"));
        QString password = dtmAccess ? dtmAccess->Password() : QString();
        // Users signed in without a password reach the CIC services with the site's password for them.
        if (password.isEmpty() && dtmSharedINI)
            password = dtmSharedINI->GetStringValue(QStringLiteral("CIC"),
                                                    QStringLiteral("NoPasswordUsersPassword"), QString());
        // Without dtmAccess the name comes from the subject, and the password is the site's one or
        // empty.
        const QString user = dtmAccess ? dtmAccess->UserName() : m_subject.UserName;
        tmrLogin->start();
        m_service->Login(user, password, state);
    } catch (const std::exception &e) {
        fail(e);
    }
}

// Does not look at the login result; whether the sign-in led to a usable client is decided in
// SendQuery by GetInitialized().
void TfrmCicWorkingMessageForm::DoLoginComplete() {
    m_service->ClearLoginCompleteEvent();
    tmrLogin->stop();
    // The client becomes ready once its query configuration is in; wait for that a while.
    m_settled = 0;
    m_settle->start();
}

void TfrmCicWorkingMessageForm::SendQuery() {
    // Adds up the nominal interval instead of measuring time. With 50 ms ticks and the default
    // 2000 ms, ticks 1 to 39 return while the client is not ready, and tick 40 reaches 2000 and
    // gives up.
    m_settled += m_settle->interval();
    bool ready = false;
    try {
        // An error while asking counts as not ready yet, so the polling goes on until the time is
        // used up.
        ready = m_service->GetInitialized();
    } catch (const std::exception &) {
    }
    if (!ready && m_settled < CicWaitTimes().SettleMs) return;
    // Stopped before a message box or the query window opens, so that a tick handled meanwhile
    // cannot send a second query.
    m_settle->stop();
    if (!ready) {
        ui::MessageBox::message(QStringLiteral("Error logging in."));
        done(QDialog::Rejected);
        return;
    }
    try {
        cicRequest = m_service->QueryWantedByName(m_subject.LName, m_subject.FName, m_subject.MName,
                                                  m_subject.DOB, m_subject.Sex, this);
        if (cicRequest.isEmpty()) {
            // Abandoned by the officer: nothing is recorded.
            m_service->RemoveObserver(observer());
            m_service->Logout();
            done(QDialog::Rejected);
            return;
        }
        // The request is recorded before the wait begins: if the insert fails, the check ends with
        // that error and no reply timer is started.
        RecordCicRequest();
        tmrCic->start();
    } catch (const std::exception &e) {
        fail(e);
    }
}

// CICRequest_FKey holds the request id that came back from the query. StoreReply writes the id
// carried by a reply into CicReplies.RequestUniqueFKey, so the two columns link a request with its
// replies.
void TfrmCicWorkingMessageForm::RecordCicRequest() {
    m_jail.execute(
        QStringLiteral("insert into CICRequest\n"
                       "(UniqueKey, CICRequest_FKey, EmpMast_FKey, Inmate_FKey, RequestDate)\n"
                       "values\n"
                       "(KvxAdmin.dbo.fnkvx_GetUniqueID(NewID()), :cICRequest_FKey, :empMast_FKey, "
                       ":inmate_FKey, GetDate())"),
        {{QStringLiteral("cICRequest_FKey"), cicRequest},
         {QStringLiteral("empMast_FKey"), AccessGetLoginPERNO(m_subject.UserName)},
         {QStringLiteral("inmate_FKey"), m_subject.InmateUniqueKey}});
}

void TfrmCicWorkingMessageForm::ReceivedCicNotification(const QString &, const QString &AQueryID) {
    // The service tells each observer about each message, so replies to other requests arrive here
    // too and are passed over. While cicRequest is empty no query has been sent and nothing can
    // match.
    if (cicRequest.isEmpty() || AQueryID != cicRequest) return;
    tmrCic->stop();
    m_service->RemoveObserver(observer());
    m_service->Logout();
    done(QDialog::Accepted);
}

void TfrmCicWorkingMessageForm::fail(const std::exception &e) {
    Failure = QString::fromUtf8(e.what());
    if (Failure.isEmpty()) Failure = QStringLiteral("Unknown error");
    done(QDialog::Rejected);
}

void TfrmCicWorkingMessageForm::reject() {
    // The officer gives up waiting (Esc): a sign-in under way or done is ended with the check.
    const bool signingIn = tmrLogin->isActive() || m_settle->isActive() || tmrCic->isActive();
    done(QDialog::Rejected);
    if (!signingIn) return;
    try {
        m_service->Logout();
    } catch (const std::exception &e) {
        // Still in time after done(): exec() returns only when this handler has finished, and
        // Failure is read after that.
        fail(e);
    }
}

// Can run twice for one window, as when reject() ends it and the sign-out then fails; stopping a
// stopped timer or removing an absent observer does nothing.
void TfrmCicWorkingMessageForm::done(int r) {
    // Whatever ends the window, the service that outlives it forgets it.
    for (QTimer *t : {tmrStartup, tmrLogin, tmrCic, m_settle})
        t->stop();
    m_service->RemoveObserver(observer());
    m_service->ClearLoginCompleteEvent();
    ui::setScreenCursor(Qt::ArrowCursor);
    QDialog::done(r);
}

bool ShowCicWorkingMessage(const std::shared_ptr<ICicService> &service, const TCicWantedSubject &subject,
                           db::Connection &jail) {
    if (!service) throw EClientError(QStringLiteral("CIC Service is unavailable."));
    auto *w = new TfrmCicWorkingMessageForm(service, subject, jail);
    // Without an owner, but centred over the window the check was started from.
    if (QWidget *from = QApplication::activeWindow()) w->move(from->geometry().center() - w->rect().center());
    const int r = w->exec();
    const QString failure = w->Failure;
    w->deleteLater(); // freed once its pending messages are handled
    // An error takes precedence over the dialog's result. A reply that matched gives true; Esc, an
    // abandoned query and a timeout give false.
    if (!failure.isEmpty()) throw EClientError(failure);
    return r != QDialog::Rejected;
}
