#pragma once
// The CIC query service as the lower subsystems see it. The booking module holds the current one
// (field cicService); the record view's Release tab makes a new one through the maker that
// start-up registers and runs the wanted check through the registered wait window. The service
// itself and its client live in src/cic.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class IResult;
class ICICMessage;
class QWidget;
namespace db {
class Connection;
}

// Answers of the old library calls (one byte).
enum class TKvxDLLErrorCode : quint8 {
    errNone = 0,
    errOtherException = 1,
    errInvalidLogin = 2,
    errInsufficientAccessLevel = 3,
    errConfigError = 4,
    errNoUserLoggedIn = 5,
    errDatabaseError = 6
};

// A method of an object taking (AUniqueKey, AQueryID): the response id of a new CIC message and
// the request id of the query it answers. Two are equal when they name the same method of the
// same object, so an observer can take itself off the list again.
class TCICNewResponseEvent {
public:
    TCICNewResponseEvent() = default;
    template <class T, void (T::*Method)(const QString &, const QString &)>
    static TCICNewResponseEvent Of(T *object) {
        TCICNewResponseEvent e;
        e.m_object = object;
        e.m_call = &call<T, Method>;
        return e;
    }
    explicit operator bool() const { return m_call != nullptr; }
    void operator()(const QString &uniqueKey, const QString &queryId) const {
        m_call(m_object, uniqueKey, queryId);
    }
    bool operator==(const TCICNewResponseEvent &o) const {
        return m_object == o.m_object && m_call == o.m_call;
    }

private:
    template <class T, void (T::*Method)(const QString &, const QString &)>
    static void call(void *object, const QString &uniqueKey, const QString &queryId) {
        (static_cast<T *>(object)->*Method)(uniqueKey, queryId);
    }
    void *m_object = nullptr;
    void (*m_call)(void *, const QString &, const QString &) = nullptr;
};

using TCICLoginCompleteEvent = std::function<void()>;

class ICicService {
public:
    virtual ~ICicService() = default;
    // The login name given to the last Login (empty after Logout).
    virtual QString GetLoginName() const = 0;
    // Starts a sign-in; it completes later through the login-complete callback.
    virtual void Login(const QString &UserName, const QString &Password, const QString &State) = 0;
    // Signs out of the CIC facade and forgets the remembered login name.
    virtual void Logout() = 0;
    virtual bool GetResponse(const QString &AUniqueKey, QDateTime &ADateTime, QString &APerNo,
                             QString &AQueryID, QString &AHeader, QString &ABody) = 0;
    virtual TKvxDLLErrorCode GetLastError(QString &AErrorMessage) = 0;
    // Shows the client's message window for a request id; null when it closes without one.
    virtual std::shared_ptr<ICICMessage> SelectMessage(const QString &sKey) = 0;
    virtual void AddObserver(const TCICNewResponseEvent &Value) = 0;
    virtual void RemoveObserver(const TCICNewResponseEvent &Value) = 0;
    virtual std::shared_ptr<IResult> GetLoginResult() const = 0;
    virtual bool GetInitialized() const = 0;
    virtual bool GetIsServiceOk() const = 0;
    virtual void SetServiceIsNotOk() = 0;
    virtual void SetLoginCompleteEvent(const TCICLoginCompleteEvent &ALoginCallback) = 0;
    virtual void ClearLoginCompleteEvent() = 0;
    // Opens the client's wanted-person query window over `window`, prefilled; answers the request
    // id of the query sent, or empty text when the officer abandoned it.
    virtual QString QueryWantedByName(const QString &ALastName, const QString &AFirstName,
                                      const QString &AMiddleName, const QString &ADOB, const QString &ASex,
                                      QWidget *window) = 0;
};

// A service with nothing behind it: signs nobody in and never answers (where a window must show,
// or a holder be exercised, without the CIC services).
class TIdleCicService : public ICicService {
public:
    QString GetLoginName() const override { return {}; }
    void Login(const QString &, const QString &, const QString &) override {}
    void Logout() override {}
    bool GetResponse(const QString &, QDateTime &, QString &, QString &, QString &, QString &) override { return false; }
    TKvxDLLErrorCode GetLastError(QString &) override { return TKvxDLLErrorCode::errNoUserLoggedIn; }
    std::shared_ptr<ICICMessage> SelectMessage(const QString &) override { return nullptr; }
    void AddObserver(const TCICNewResponseEvent &) override {}
    void RemoveObserver(const TCICNewResponseEvent &) override {}
    std::shared_ptr<IResult> GetLoginResult() const override { return nullptr; }
    bool GetInitialized() const override { return false; }
    bool GetIsServiceOk() const override { return true; }
    void SetServiceIsNotOk() override {}
    void SetLoginCompleteEvent(const TCICLoginCompleteEvent &) override {}
    void ClearLoginCompleteEvent() override {}
    QString QueryWantedByName(const QString &, const QString &, const QString &, const QString &, const QString &,
                              QWidget *) override {
        return {};
    }
};

// The inmate a wanted check runs for: the booking row in use, and the signed-in login name.
struct TCicWantedSubject {
    QString LName, FName, MName, DOB, Sex;
    QString InmateUniqueKey;
    QString UserName;
};

// What start-up registers. CreateService reads the service addresses on the jail connection and
// raises when they are missing or empty; ShowCicWorkingMessage runs one wanted check (true unless
// it ended cancelled; it may raise).
struct TCicBridge {
    std::function<std::shared_ptr<ICicService>(db::Connection &jail)> CreateService;
    std::function<bool(const std::shared_ptr<ICicService> &service, const TCicWantedSubject &subject,
                       db::Connection &jail)>
        ShowCicWorkingMessage;
};
void RegisterCicBridge(TCicBridge bridge);
// The registered bridge; empty members when none is.
const TCicBridge &CicBridge();
