#pragma once
// The typed facades over what the CIC client hands back (results of sign-in and sign-out, queries,
// messages), each copying the object's properties once, at construction; and the event broker
// through which an event of the client reaches a handler of the program with its sender and
// arguments already wrapped.
#include "cic/ClrFacade.h"
#include <QDateTime>

// From the property "Type".
enum TResultType : int {
    rtUnknown = 0,
    rtSuccess = 1,
    rtError = 2,
    rtCertificateNotProvided = 3,
    rtCertificateNotValid = 4,
    rtCertificateNotVerified = 5,
    rtCertificateRevoked = 6,
    rtDataSourceError = 7,
    rtDeserializationError = 8,
    rtDataLogicError = 9
};

// From the property "SubType" (its first value is spelt as the result type's error).
enum class TLoginResultType : int {
    rtError = 0,
    ltSucceeded = 1,
    ltInvalidCredentials = 2,
    ltPasswordExpired = 3,
    ltAccountLocked = 4
};

// Passed to the client as one byte; the program uses only qtQueryWantedPersonByNameAndDOB.
enum TCICQueryType : quint8 {
    qtUnknown = 0,
    qtQueryDLByName,
    qtQueryGunBySerial,
    qtQueryVehicleRegistrationByTag,
    qtQueryDLByOLN,
    qtQueryVehicleRegistrationByVIN,
    qtQueryStolenVehicleByVIN,
    qtQueryArticleBySerialNumber,
    qtQueryArticleByNCICNumber,
    qtQueryGunByNCICNumber,
    qtQueryVesselByHIN,
    qtQueryVesselByRegistrationNumber,
    qtQueryVesselByNCICNumber,
    qtQueryWantedPersonByOLN,
    qtQueryWantedPersonByNCICNumber,
    qtQueryWantedPersonByStateIDNumber,
    qtQueryWantedPersonByNameAndDOB, // 16
    qtQueryWantedPersonByNameAndCaseNumber,
    qtQueryStolenVehicleByTag,
    qtQueryStolenVehicleByNCICNumber,
    qtStolenArticleCancel,
    qtStolenArticleClear,
    qtStolenArticleEntry,
    qtStolenArticleModify,
    qtStolenBoatCancel,
    qtStolenBoatClear,
    qtStolenBoatEntry,
    qtStolenBoatModify,
    qtStolenGunCancel,
    qtStolenGunClear,
    qtStolenGunEntry,
    qtStolenGunModify,
    qtStolenVehicleCancel,
    qtStolenVehicleClear,
    qtStolenVehicleEntry,
    qtStolenVehicleModify,
    qtWantedPersonCancel,
    qtWantedPersonClear,
    qtWantedPersonEntry,
    qtWantedPersonModify // 39
};

class IEventArgs : public virtual IFacade {};

template <class V> class ISingleReturnEventArgs : public virtual IEventArgs {
public:
    virtual std::shared_ptr<V> GetValue() const = 0;
};

class IResult : public virtual IFacade {
public:
    virtual QString GetFullError() const = 0;
    virtual QString GetMessage() const = 0;
    virtual TResultType GetResultType() const = 0;
};

class ILoginResult : public virtual IResult {
public:
    virtual TLoginResultType GetSubType() const = 0;
    virtual const QMap<QString, QString> &GetExtendedData() const = 0;
};

class ILogoutResult : public virtual IResult {};

class ICICTagSet : public virtual IFacade {
public:
    virtual std::shared_ptr<IClrProperty> GetTag(const QString &AName) const = 0;
};

class ICICMessage : public virtual IFacade {
public:
    virtual QString GetRequestID() const = 0;
    virtual QString GetResponseID() const = 0;
    virtual QString GetData() const = 0;
    virtual std::shared_ptr<ICICTagSet> GetTagSet() const = 0;
    virtual QString GetRawMessageString() const = 0;
};

class ICICQuery : public virtual IFacade {
public:
    virtual QString GetMessageType() const = 0;
    virtual QString GetRequestID() const = 0;
    virtual const QMap<QString, QString> &GetRequestValues() const = 0;
    virtual QString GetSubject() const = 0;
    virtual QDateTime GetTime() const = 0;
};

class TEventArgs : public TFacade, public virtual IEventArgs {
public:
    explicit TEventArgs(TClrObject o) : TFacade(std::move(o)) {}
};

// Arguments carrying one value ("Value"): nothing when the value is null.
template <class V, class C>
class TSingleReturnEventArgs : public TEventArgs, public ISingleReturnEventArgs<V> {
public:
    explicit TSingleReturnEventArgs(TClrObject o) : TEventArgs(std::move(o)) {
        const std::shared_ptr<IClrProperty> p = GetProp(QStringLiteral("Value"));
        if (!p->GetIsNull()) FValue = std::make_shared<C>(p->GetAsClrObject());
    }
    std::shared_ptr<V> GetValue() const override { return FValue; }

private:
    std::shared_ptr<V> FValue;
};

class TResult : public TFacade, public virtual IResult {
public:
    explicit TResult(TClrObject o);
    QString GetFullError() const override { return FFullError; }
    QString GetMessage() const override { return FMessage; }
    TResultType GetResultType() const override { return FResultType; }

private:
    QString FFullError, FMessage;
    TResultType FResultType = rtUnknown;
};

class TLoginResult : public TResult, public virtual ILoginResult {
public:
    explicit TLoginResult(TClrObject o);
    TLoginResultType GetSubType() const override { return FSubType; }
    const QMap<QString, QString> &GetExtendedData() const override { return FExtendedData; }

private:
    TLoginResultType FSubType = TLoginResultType::rtError;
    QMap<QString, QString> FExtendedData;
};

class TLogoutResult : public TResult, public virtual ILogoutResult {
public:
    explicit TLogoutResult(TClrObject o) : TResult(std::move(o)) {}
};

class TCICTagSet : public TFacade, public virtual ICICTagSet {
public:
    explicit TCICTagSet(TClrObject o) : TFacade(std::move(o)) {}
    std::shared_ptr<IClrProperty> GetTag(const QString &AName) const override { return GetProp(AName); }
};

class TCICMessage : public TFacade, public virtual ICICMessage {
public:
    explicit TCICMessage(TClrObject o);
    QString GetRequestID() const override { return FRequestID; }
    QString GetResponseID() const override { return FResponseID; }
    QString GetData() const override { return FData; }
    std::shared_ptr<ICICTagSet> GetTagSet() const override { return FTagSet; }
    QString GetRawMessageString() const override { return FRawMessageString; }

private:
    std::shared_ptr<ICICTagSet> FTagSet;
    QString FRequestID, FResponseID, FData, FRawMessageString;
};

class TCICQuery : public TFacade, public virtual ICICQuery {
public:
    explicit TCICQuery(TClrObject o);
    QString GetMessageType() const override { return FMessageType; }
    QString GetRequestID() const override { return FRequestID; }
    const QMap<QString, QString> &GetRequestValues() const override { return FRequestValues; }
    QString GetSubject() const override { return FSubject; }
    QDateTime GetTime() const override { return FTime; }

private:
    QString FMessageType, FRequestID;
    QMap<QString, QString> FRequestValues;
    QString FSubject;
    QDateTime FTime;
};

using TLoginCompleteArgs = ISingleReturnEventArgs<ILoginResult>;
using TLogoutCompleteArgs = ISingleReturnEventArgs<ILogoutResult>;
using TCICQueryArgs = ISingleReturnEventArgs<ICICQuery>;
using TCICMessageArgs = ISingleReturnEventArgs<ICICMessage>;

class ICICFacade;

// What the client calls for each event it raises on a subscribed event: (sender, arguments);
// the answer is a result code, 0 for success.
class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    virtual int Invoke(const QVariant &sender, const TClrObject &args) = 0;
};
using TClrEventHandler = std::shared_ptr<IEventHandler>;
Q_DECLARE_METATYPE(TClrEventHandler)

template <class Args>
using TEventHandler = std::function<void(ICICFacade *Sender, const std::shared_ptr<Args> &Args_)>;

template <class Args> class IEventBroker {
public:
    virtual ~IEventBroker() = default;
    virtual TEventHandler<Args> GetOnExecute() const = 0;
    virtual void SetOnExecute(TEventHandler<Args> handler) = 0;
};

// Dispatches one event of the client to OnExecute with the sender (this program's facade) and the
// arguments wrapped in `ArgsClass`. Nothing is ever reported back to the client: an error while
// wrapping or inside the handler is swallowed and the answer is success, so the client's event
// goes on.
template <class Args, class ArgsClass> class TEventBroker : public IEventHandler, public IEventBroker<Args> {
public:
    explicit TEventBroker(ICICFacade *ASenderOverride) : FSenderOverride(ASenderOverride) {}
    TEventHandler<Args> GetOnExecute() const override { return FOnExecute; }
    void SetOnExecute(TEventHandler<Args> handler) override { FOnExecute = std::move(handler); }
    int Invoke(const QVariant &, const TClrObject &args) override {
        if (!FOnExecute) return 0;
        try {
            const std::shared_ptr<Args> a = args ? std::make_shared<ArgsClass>(args) : nullptr;
            FOnExecute(FSenderOverride, a);
        } catch (...) {
        }
        return 0;
    }

private:
    TEventHandler<Args> FOnExecute;
    ICICFacade *FSenderOverride = nullptr;
};
