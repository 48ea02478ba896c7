#pragma once
// The program's one entry to the CIC client: reads the four service addresses, makes the CIC
// facade with them, signs an officer in and out, runs the wanted-person query, stores the replies
// that arrive and fans the new-message events out to the registered observers.
#include "cic/CICFacade.h"
#include "foundation/config/ICicService.h"
#include <QList>

namespace db {
class Connection;
}

// The addresses read by the last construction (CIC, configuration, messaging, switch).
struct TCicServiceEndpoints {
    QString CIC, Config, Messaging, Switch;
};
const TCicServiceEndpoints &CicServiceEndpoints();

class TCicService : public ICicService {
public:
    // Reads the addresses from CfgWebServices on the jail connection; raises, in this order, for
    // a missing row ("Could not load address for ... Endpoint"), for an empty address ("The CIC
    // Service is not configured") and for a client that cannot be made.
    explicit TCicService(db::Connection &jail);
    ~TCicService() override;

    QString GetLoginName() const override { return FLoginName; }
    void Login(const QString &UserName, const QString &Password, const QString &State) override;
    void Logout() override;
    bool GetResponse(const QString &AUniqueKey, QDateTime &ADateTime, QString &APerNo, QString &AQueryID,
                     QString &AHeader, QString &ABody) override;
    TKvxDLLErrorCode GetLastError(QString &AErrorMessage) override;
    std::shared_ptr<ICICMessage> SelectMessage(const QString &sKey) override;
    void AddObserver(const TCICNewResponseEvent &Value) override { FObservers.append(Value); }
    void RemoveObserver(const TCICNewResponseEvent &Value) override;
    std::shared_ptr<IResult> GetLoginResult() const override { return FLoginResult; }
    bool GetInitialized() const override;
    bool GetIsServiceOk() const override { return FIsServiceOk; }
    void SetServiceIsNotOk() override { FIsServiceOk = false; }
    void SetLoginCompleteEvent(const TCICLoginCompleteEvent &ALoginCallback) override {
        FLoginCompleteEvent = ALoginCallback;
    }
    void ClearLoginCompleteEvent() override { FLoginCompleteEvent = nullptr; }
    QString QueryWantedByName(const QString &ALastName, const QString &AFirstName, const QString &AMiddleName,
                              const QString &ADOB, const QString &ASex, QWidget *window) override;

    ICICFacade &Facade() const { return *FCICFacade; }
    int ObserverCount() const { return int(FObservers.size()); }

private:
    void LoadServiceEndpoints();
    void HandleLoginComplete(const std::shared_ptr<TLoginCompleteArgs> &args);
    void NotifyObservers(const std::shared_ptr<TCICMessageArgs> &args);
    void StoreReply(const ICICMessage &message);

    db::Connection &FJail;
    std::shared_ptr<ICICFacade> FCICFacade;
    QList<TCICNewResponseEvent> FObservers;
    QString FLoginName;
    std::shared_ptr<IResult> FLoginResult;
    TCICLoginCompleteEvent FLoginCompleteEvent;
    bool FIsServiceOk = false;
};
