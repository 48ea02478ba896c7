/*
 * Gives callers typed access to a CIC client through an interface, ICICFacade, and its
 * implementation, TCICFacade. Calls go down to the client object held by the base, and events come
 * back through brokers owned by the facade. Set the state code first, then call LogIn and wait for
 * LoginComplete, because TCicClient refuses queries without a session.
 */
#pragma once
// The CIC facade: creates the CIC client with the four service addresses, reads and writes its
// properties, calls its methods and subscribes to its six events through brokers.
#include "cic/CicDataTypes.h"
#include <QStringList>

class QWidget;

// IFacade is a virtual base so that a class reaching it virtually along several paths holds a
// single copy.
class ICICFacade : public virtual IFacade {
public:
    // TCicClient sends this code with the login and with the request for the query configuration,
    // so it has to be set before LogIn.
    virtual void SetStateCode(const QString &value) = 0;
    virtual QString GetStateCode() const = 0;
    // With TCicClient this turns true only when the downloaded configuration lists the wanted
    // person query by name and date of birth.
    virtual bool GetIsCICQueryConfigDownloaded() const = 0;
    // Needs both a session and the query configuration, while GetIsLoggedIn needs the session
    // alone. Between LoginComplete and DidReceiveCICQueryConfig the two can differ.
    virtual bool GetIsInitialized() const = 0;
    virtual bool GetIsLoggedIn() const = 0;
    virtual qint32 GetMessageRefreshIntervalSeconds() const = 0;
    // TCicClient raises values below 1 to 1 and starts with 5 seconds.
    virtual void SetMessageRefreshIntervalSeconds(qint32 value) = 0;
    virtual std::shared_ptr<TClientDictionary> GetParamStringDictionary() const = 0;
    // The broker belongs to the facade, so this reference and those of the other events must not
    // be used after the facade is gone.
    virtual IEventBroker<TLoginCompleteArgs> &GetLoginComplete() = 0;
    virtual IEventBroker<TLogoutCompleteArgs> &GetLogoutComplete() = 0;
    // Uses the plain argument type because the event carries no value, just the news that the
    // configuration is there.
    virtual IEventBroker<IEventArgs> &GetDidReceiveCICQueryConfig() = 0;
    virtual IEventBroker<TCICQueryArgs> &GetDidPostCICQuery() = 0;
    virtual IEventBroker<TCICMessageArgs> &GetDidReceiveNewMessage() = 0;
    virtual IEventBroker<TCICMessageArgs> &GetMessageSelected() = 0;
    // Returns before the service has answered; success and failure both arrive through
    // LoginComplete.
    virtual void LogIn(const QString &AUsername, const QString &APassword) = 0;
    virtual void LogOut() = 0;
    virtual void PostQuery(TCICQueryType AQueryType, const QString &ASubject,
                           const QString &AOverrideSSN) = 0;
    // Null when the window was cancelled or no matching message came in time.
    virtual std::shared_ptr<ICICMessage> PopUpQueryViewWait(QWidget *AParent, TCICQueryType AQueryType,
                                                            int ATimeoutSeconds) = 0;
    // Without blocking the result is null, since nothing has been sent yet; the query then arrives
    // through DidPostCICQuery.
    virtual std::shared_ptr<ICICQuery> PopUpQueryView(QWidget *AParent, TCICQueryType AQueryType,
                                                      bool ABlocking) = 0;
    // Null when the service knows no such message. Without blocking the message is returned while
    // its window is still open, and MessageSelected follows when the window closes.
    virtual std::shared_ptr<ICICMessage> SelectMessage(QWidget *AParent, const QStringList &AIncludeClasses,
                                                       const QString &ARequestID, bool ABlocking) = 0;
};

class TCICFacade : public TFacade, public virtual ICICFacade {
public:
    // Creates the client from the addresses in the order CIC, configuration, messaging, switch.
    TCICFacade(const QString &ACICServiceEndpoint, const QString &AConfigServiceEndpoint,
               const QString &AMessagingServiceEndpoint, const QString &ASwitchServiceEndpoint);
    // Over a client object made elsewhere.
    explicit TCICFacade(TClrObject client);
    ~TCICFacade() override;

    void SetStateCode(const QString &value) override;
    QString GetStateCode() const override;
    bool GetIsCICQueryConfigDownloaded() const override;
    bool GetIsInitialized() const override;
    bool GetIsLoggedIn() const override;
    qint32 GetMessageRefreshIntervalSeconds() const override;
    void SetMessageRefreshIntervalSeconds(qint32 value) override;
    std::shared_ptr<TClientDictionary> GetParamStringDictionary() const override;
    IEventBroker<TLoginCompleteArgs> &GetLoginComplete() override { return *FLoginComplete; }
    IEventBroker<TLogoutCompleteArgs> &GetLogoutComplete() override { return *FLogoutComplete; }
    IEventBroker<IEventArgs> &GetDidReceiveCICQueryConfig() override { return *FDidReceiveCICQueryConfig; }
    IEventBroker<TCICQueryArgs> &GetDidPostCICQuery() override { return *FDidPostCICQuery; }
    IEventBroker<TCICMessageArgs> &GetDidReceiveNewMessage() override { return *FDidReceiveNewMessage; }
    IEventBroker<TCICMessageArgs> &GetMessageSelected() override { return *FMessageSelected; }
    void LogIn(const QString &AUsername, const QString &APassword) override;
    void LogOut() override;
    void PostQuery(TCICQueryType AQueryType, const QString &ASubject, const QString &AOverrideSSN) override;
    std::shared_ptr<ICICMessage> PopUpQueryViewWait(QWidget *AParent, TCICQueryType AQueryType,
                                                    int ATimeoutSeconds) override;
    std::shared_ptr<ICICQuery> PopUpQueryView(QWidget *AParent, TCICQueryType AQueryType,
                                              bool ABlocking) override;
    std::shared_ptr<ICICMessage> SelectMessage(QWidget *AParent, const QStringList &AIncludeClasses,
                                               const QString &ARequestID, bool ABlocking) override;

private:
    // Both constructors must call this, because the event getters dereference the broker pointers
    // without a check.
    void subscribe();
    // Its body is in the .cpp, so it can be used there only.
    template <class B> std::shared_ptr<B> hook(const char *event);

    // The first argument is the type subscribers see; the second is the class that implements it
    // around the client's event arguments, naming the value's interface and its facade.
    std::shared_ptr<TEventBroker<TLoginCompleteArgs, TSingleReturnEventArgs<ILoginResult, TLoginResult>>>
        FLoginComplete;
    std::shared_ptr<TEventBroker<TLogoutCompleteArgs, TSingleReturnEventArgs<ILogoutResult, TLogoutResult>>>
        FLogoutComplete;
    std::shared_ptr<TEventBroker<IEventArgs, TEventArgs>> FDidReceiveCICQueryConfig;
    std::shared_ptr<TEventBroker<TCICQueryArgs, TSingleReturnEventArgs<ICICQuery, TCICQuery>>>
        FDidPostCICQuery;
    std::shared_ptr<TEventBroker<TCICMessageArgs, TSingleReturnEventArgs<ICICMessage, TCICMessage>>>
        FDidReceiveNewMessage;
    std::shared_ptr<TEventBroker<TCICMessageArgs, TSingleReturnEventArgs<ICICMessage, TCICMessage>>>
        FMessageSelected;
};
