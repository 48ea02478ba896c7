/*
 * Ties the CIC client to the database and to the rest of the program. Construction reads the
 * addresses into storage shared by the whole process, builds the facade from them and hooks its
 * two events; the other methods then work through that facade. An arriving message goes through
 * NotifyObservers, which has StoreReply keep it and then calls the registered observers. The
 * answer to a sign-in goes through HandleLoginComplete, which keeps the result before it runs the
 * callback, so the callback can already read it.
 */
#include "cic/CicService.h"
#include "platform/db/Connection.h"
#include "platform/ui/MessageBox.h"

namespace {
// Made on first use and shared by every TCicService. A later construction overwrites the fields in
// place, so a reference obtained earlier through CicServiceEndpoints() shows the new addresses.
TCicServiceEndpoints &endpoints() {
    static TCicServiceEndpoints e;
    return e;
}

const QString kLinkProblem = QStringLiteral("There was a problem establishing a link to the CIC Service. "
                                            "Please verify your Web Services configuration is "
                                            "correct and try again.");
} // namespace

const TCicServiceEndpoints &CicServiceEndpoints() {
    return endpoints();
}

// Both failure checks come before the facade is made, so it is built only from four non-empty
// addresses. The reference to the connection is kept for StoreReply, so the connection must
// outlive this object.
TCicService::TCicService(db::Connection &jail) : FJail(jail) {
    FIsServiceOk = false;
    LoadServiceEndpoints();
    const TCicServiceEndpoints &e = endpoints();
    // A row that exists but holds only blanks passes LoadServiceEndpoints, because "   " is
    // trimmed to an empty text there; it is stopped here.
    if (e.CIC.isEmpty() || e.Config.isEmpty() || e.Messaging.isEmpty() || e.Switch.isEmpty())
        throw EClientError(QStringLiteral("The CIC Service is not configured"));
    FCICFacade = std::make_shared<TCICFacade>(e.CIC, e.Config, e.Messaging, e.Switch);
    // Both handlers capture the bare object pointer, which is why the destructor takes them off
    // again.
    FCICFacade->GetDidReceiveNewMessage().SetOnExecute(
        [this](ICICFacade *, const std::shared_ptr<TCICMessageArgs> &args) { NotifyObservers(args); });
    FCICFacade->SetMessageRefreshIntervalSeconds(5);
    FCICFacade->GetLoginComplete().SetOnExecute(
        [this](ICICFacade *, const std::shared_ptr<TLoginCompleteArgs> &args) { HandleLoginComplete(args); });
    FIsServiceOk = true;
}

TCicService::~TCicService() {
    if (FCICFacade) {
        // The facade is held by a shared pointer and may live on in other hands. Without this an
        // event raised later would call into a destroyed service.
        FCICFacade->GetDidReceiveNewMessage().SetOnExecute(nullptr);
        FCICFacade->GetLoginComplete().SetOnExecute(nullptr);
    }
}

void TCicService::LoadServiceEndpoints() {
    FIsServiceOk = false;
    const QList<QVariantList> rows = FJail.rows(
        QStringLiteral("Select ServiceName, ServiceAddress from CfgWebServices order by ServiceName"));
    // Takes the first row whose name matches, ignoring case, so "cic_web_service_url" is found too
    // and a second row of the same name is ignored. The target is written only on a match;
    // otherwise the call raises.
    const auto locate = [&rows](const char *name, const char *what, QString &target) {
        for (const QVariantList &r : rows)
            if (r.value(0).toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                target = r.value(1).toString().trimmed();
                return;
            }
        throw EClientError(
            QStringLiteral("Could not load address for %1 Service Endpoint").arg(QLatin1String(what)));
    };
    TCicServiceEndpoints &e = endpoints();
    // The fields are filled one after another in the shared storage. If the Switch row is missing,
    // the other three have already been replaced when the error is raised.
    locate("CIC_WEB_SERVICE_URL", "CIC", e.CIC);
    locate("CONFIG_WEB_SERVICE_URL", "Config", e.Config);
    locate("MESSAGING_WEB_SERVICE_URL", "Messaging", e.Messaging);
    locate("SWITCH_WEB_SERVICE_URL", "Switch", e.Switch);
    FIsServiceOk = true;
}

// The old result is dropped first, so GetLoginResult() gives null until the new answer comes in.
// The name is kept once LogIn has returned without raising; it tells who asked to sign in, while
// the outcome is in the login result.
void TCicService::Login(const QString &UserName, const QString &Password, const QString &State) {
    FLoginResult.reset();
    FCICFacade->SetStateCode(State);
    FCICFacade->LogIn(UserName, Password);
    FLoginName = UserName;
}

void TCicService::Logout() {
    // If this raises, the login name stays as it was.
    FCICFacade->LogOut();
    FLoginName.clear();
}

// Reports no response whatever is asked: the four texts are emptied and the date keeps the value
// the caller passed in. Replies are delivered through the observers.
bool TCicService::GetResponse(const QString &, QDateTime &, QString &APerNo, QString &AQueryID,
                              QString &AHeader, QString &ABody) {
    APerNo.clear();
    AQueryID.clear();
    AHeader.clear();
    ABody.clear();
    return false;
}

TKvxDLLErrorCode TCicService::GetLastError(QString &) {
    return TKvxDLLErrorCode::errNoUserLoggedIn;
}

std::shared_ptr<ICICMessage> TCicService::SelectMessage(const QString &sKey) {
    return FCICFacade->SelectMessage(nullptr, {}, sKey, true);
}

// Takes off one entry, the first that equals Value, so an observer added twice must be removed
// twice. A value not on the list is ignored, which lets the working window call this from several
// of its exits.
void TCicService::RemoveObserver(const TCICNewResponseEvent &Value) {
    const qsizetype i = FObservers.indexOf(Value);
    if (i >= 0) FObservers.removeAt(i);
}

QString TCicService::QueryWantedByName(const QString &ALastName, const QString &AFirstName,
                                       const QString &AMiddleName, const QString &ADOB, const QString &ASex,
                                       QWidget *window) {
    const std::shared_ptr<TClientDictionary> params = FCICFacade->GetParamStringDictionary();
    // Values from an earlier query must go first: Add raises on a key that is already present, and
    // a birth date or sex left over would otherwise stay among the parameters.
    params->Clear();
    if (!ADOB.isEmpty()) params->Add(QStringLiteral("BirthDate"), ADOB);
    // The name always holds its two commas, empty parts included.
    params->Add(QStringLiteral("Name"),
                ALastName + QLatin1Char(',') + AFirstName + QLatin1Char(',') + AMiddleName);
    if (!ASex.isEmpty()) params->Add(QStringLiteral("SexCode"), ASex);
    const std::shared_ptr<ICICQuery> query =
        FCICFacade->PopUpQueryView(window, qtQueryWantedPersonByNameAndDOB, true);
    // An empty result means that no query came back; the working window takes it as abandoned.
    return query ? query->GetRequestID() : QString();
}

bool TCicService::GetInitialized() const {
    return FCICFacade->GetIsInitialized();
}

void TCicService::HandleLoginComplete(const std::shared_ptr<TLoginCompleteArgs> &args) {
    // Missing arguments leave a null result, and the callback still runs, so whoever waits for the
    // sign-in is told either way.
    FLoginResult = args ? args->GetValue() : nullptr;
    if (FLoginCompleteEvent) FLoginCompleteEvent();
}

// Keeps one row for each ResponseID: a reply delivered again is found by the count and skipped. A
// message without a ResponseID is not stored, though the observers still hear of it.
void TCicService::StoreReply(const ICICMessage &message) {
    if (message.GetResponseID().isEmpty()) return;
    const db::Params key{{QStringLiteral("ResponseID"), message.GetResponseID()}};
    if (FJail.scalar(QStringLiteral("SELECT COUNT(*) FROM CicReplies WHERE ResponseID = :ResponseID"), key)
            .toInt() > 0)
        return;
    QString type;
    if (const std::shared_ptr<ICICTagSet> tags = message.GetTagSet()) {
        // The message type is optional: if reading the tag raises EClientError, the type stays
        // empty and the reply is stored all the same.
        try {
            type = tags->GetTag(QStringLiteral("MessageType"))->GetAsString();
        } catch (const EClientError &) {
        }
    }
    // The type is cut to 60 characters, so one of 75 loses its last 15. The text is the raw
    // message, or the message data when there is no raw text.
    FJail.execute(
        QStringLiteral("INSERT INTO CicReplies (UniqueKey, RequestUniqueFKey, ResponseID, DATETIME, "
                       "MessageType, CicText) VALUES (KvxAdmin.dbo.fnkvx_GetUniqueID(NewID()), "
                       ":RequestUniqueFKey, :ResponseID, GETDATE(), :MessageType, :CicText)"),
        {{QStringLiteral("RequestUniqueFKey"), message.GetRequestID()},
         {QStringLiteral("ResponseID"), message.GetResponseID()},
         {QStringLiteral("MessageType"), type.left(60)},
         {QStringLiteral("CicText"),
          message.GetRawMessageString().isEmpty() ? message.GetData() : message.GetRawMessageString()}});
}

void TCicService::NotifyObservers(const std::shared_ptr<TCICMessageArgs> &args) {
    const std::shared_ptr<ICICMessage> message = args ? args->GetValue() : nullptr;
    // The reply is kept before anyone is told of it, so that a refreshed list shows it.
    if (message) {
        // A database error is shown and then left behind, so the observers are told of the reply
        // even when it could not be stored.
        try {
            StoreReply(*message);
        } catch (const std::exception &e) {
            ui::MessageBox::error(QStringLiteral("The CIC reply could not be stored.\r\n\r\n[") +
                                  QString::fromUtf8(e.what()) + QLatin1Char(']'));
        }
    }
    // A copy: an observer may take itself off the list while it is called; the ones after it
    // still receive this message.
    const QList<TCICNewResponseEvent> observers = FObservers;
    for (const TCICNewResponseEvent &observer : observers) {
        if (!FObservers.contains(observer)) continue; // taken off by an earlier one: may be gone
        // Each observer has its own guard, so one that raises does not keep the message from the
        // next. An empty message raises once per observer: with three registered, three error
        // boxes appear. The service then counts as not OK for the rest of its life, as only
        // construction sets the flag to true.
        try {
            if (!message) throw EClientError(QStringLiteral("The CIC message is empty"));
            observer(message->GetResponseID(), message->GetRequestID());
        } catch (const std::exception &e) {
            FIsServiceOk = false;
            ui::MessageBox::error(kLinkProblem +
                                  QStringLiteral("\r\n\r\n[Exception in DidReceiveNewMessage ") +
                                  QString::fromUtf8(e.what()) + QLatin1Char(']'));
        }
    }
}
