/*
 * Passes typed calls to a client object by property and method name, and wraps what comes back in
 * typed facades. Both constructors end in subscribe, which makes one broker per event and hands it
 * to the client. The destructor takes the brokers away again. The names and argument counts used
 * here must match those the client tests for.
 */
#include "cic/CICFacade.h"
#include "cic/CicClient.h"
#include <QWidget>

namespace {
// The type is registered before it is asked for by name, so no start-up step is needed before the
// first facade.
TClrObject createClient(const QVariantList &args) {
    RegisterCicClientType();
    return CreateClientObject(QStringLiteral("Pelorin.CIC.Facade.CICFacade"), args);
}

// A facade of a result the client answered: nothing for a null value.
template <class C> std::shared_ptr<C> facadeOf(const QVariant &v) {
    // A null answer stays a null pointer instead of a facade around nothing, so callers can test
    // the result directly.
    return ClrIsNull(v) ? nullptr : std::make_shared<C>(ClrObjectOf(v));
}
} // namespace

TCICFacade::TCICFacade(const QString &ACICServiceEndpoint, const QString &AConfigServiceEndpoint,
                       const QString &AMessagingServiceEndpoint, const QString &ASwitchServiceEndpoint)
    : TFacade(createClient(
          {ACICServiceEndpoint, AConfigServiceEndpoint, AMessagingServiceEndpoint, ASwitchServiceEndpoint})) {
    subscribe();
}

TCICFacade::TCICFacade(TClrObject client) : TFacade(std::move(client)) {
    subscribe();
}

TCICFacade::~TCICFacade() {
    // The client may outlive this facade (another holder): it must not call brokers that point here.
    for (const char *e : {"LoginComplete", "LogoutComplete", "DidReceiveCICQueryConfig", "DidPostCICQuery",
                          "DidReceiveNewMessage", "MessageSelected"}) {
        // Guarded one by one, so that a failure on one event does not keep the others connected,
        // and so that no exception leaves the destructor, which would end the program.
        try {
            FClrObject->SetProperty(QLatin1String(e), QVariant::fromValue(TClrEventHandler()));
        } catch (...) {
        }
    }
}

// The client's handler and the returned pointer share one broker. It is built with this facade's
// address, which is why the destructor has to replace the handlers.
template <class B> std::shared_ptr<B> TCICFacade::hook(const char *event) {
    auto broker = std::make_shared<B>(this);
    FClrObject->SetProperty(QLatin1String(event), QVariant::fromValue(TClrEventHandler(broker)));
    return broker;
}

// The broker type is taken from each field's declaration, so it is written down in one place. The
// event names must stay the same as in the destructor's list.
void TCICFacade::subscribe() {
    FLoginComplete = hook<decltype(FLoginComplete)::element_type>("LoginComplete");
    FLogoutComplete = hook<decltype(FLogoutComplete)::element_type>("LogoutComplete");
    FDidReceiveCICQueryConfig =
        hook<decltype(FDidReceiveCICQueryConfig)::element_type>("DidReceiveCICQueryConfig");
    FDidPostCICQuery = hook<decltype(FDidPostCICQuery)::element_type>("DidPostCICQuery");
    FDidReceiveNewMessage = hook<decltype(FDidReceiveNewMessage)::element_type>("DidReceiveNewMessage");
    FMessageSelected = hook<decltype(FMessageSelected)::element_type>("MessageSelected");
}

void TCICFacade::SetStateCode(const QString &value) {
    GetProp(QStringLiteral("StateCode"))->SetAsString(value);
}
QString TCICFacade::GetStateCode() const {
    return GetProp(QStringLiteral("StateCode"))->GetAsString();
}
bool TCICFacade::GetIsCICQueryConfigDownloaded() const {
    return GetProp(QStringLiteral("IsCICQueryConfigDownloaded"))->GetAsBoolean();
}
bool TCICFacade::GetIsInitialized() const {
    return GetProp(QStringLiteral("IsInitialized"))->GetAsBoolean();
}
bool TCICFacade::GetIsLoggedIn() const {
    return GetProp(QStringLiteral("IsLoggedIn"))->GetAsBoolean();
}
qint32 TCICFacade::GetMessageRefreshIntervalSeconds() const {
    return GetProp(QStringLiteral("MessageRefreshIntervalSeconds"))->GetAsInteger();
}
void TCICFacade::SetMessageRefreshIntervalSeconds(qint32 value) {
    GetProp(QStringLiteral("MessageRefreshIntervalSeconds"))->SetAsInteger(value);
}

std::shared_ptr<TClientDictionary> TCICFacade::GetParamStringDictionary() const {
    // The cast gives null for a missing object as well as for one of another type; both end in the
    // exception, so the returned pointer is not null.
    auto d = std::dynamic_pointer_cast<TClientDictionary>(
        GetProp(QStringLiteral("ParamStringDictionary"))->GetAsClrObject());
    if (!d) throw EClientError(QStringLiteral("The CIC client has no parameter dictionary"));
    return d;
}

void TCICFacade::LogIn(const QString &AUsername, const QString &APassword) {
    FClrObject->Invoke(QStringLiteral("LogIn"), {AUsername, APassword});
}

void TCICFacade::LogOut() {
    FClrObject->Invoke(QStringLiteral("LogOut"), {});
}

void TCICFacade::PostQuery(TCICQueryType AQueryType, const QString &ASubject, const QString &AOverrideSSN) {
    // The enum goes through quint8 to a plain uint that a QVariant can carry; the client narrows
    // it back with toUInt and quint8.
    FClrObject->Invoke(QStringLiteral("PostQuery"), {uint(quint8(AQueryType)), ASubject, AOverrideSSN});
}

std::shared_ptr<ICICMessage> TCICFacade::PopUpQueryViewWait(QWidget *AParent, TCICQueryType AQueryType,
                                                            int ATimeoutSeconds) {
    // The parent travels as a QObject pointer, which the client casts back to a widget.
    return facadeOf<TCICMessage>(FClrObject->Invoke(
        QStringLiteral("PopUpQueryViewWait"),
        {QVariant::fromValue<QObject *>(AParent), uint(quint8(AQueryType)), qint32(ATimeoutSeconds)}));
}

std::shared_ptr<ICICQuery> TCICFacade::PopUpQueryView(QWidget *AParent, TCICQueryType AQueryType,
                                                      bool ABlocking) {
    return facadeOf<TCICQuery>(
        FClrObject->Invoke(QStringLiteral("PopUpQueryView"),
                           {QVariant::fromValue<QObject *>(AParent), uint(quint8(AQueryType)), ABlocking}));
}

std::shared_ptr<ICICMessage> TCICFacade::SelectMessage(QWidget *AParent, const QStringList &AIncludeClasses,
                                                       const QString &ARequestID, bool ABlocking) {
    // No classes travel as an empty value, not as an empty list.
    const QVariant classes = AIncludeClasses.isEmpty()
                                 ? QVariant()
                                 : QVariant(QVariantList(AIncludeClasses.cbegin(), AIncludeClasses.cend()));
    return facadeOf<TCICMessage>(
        FClrObject->Invoke(QStringLiteral("SelectMessage"),
                           {QVariant::fromValue<QObject *>(AParent), classes, ARequestID, ABlocking}));
}
