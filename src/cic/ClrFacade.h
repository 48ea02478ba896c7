#pragma once
// The object model the CIC client is reached through: every object of the client (the client
// itself, its results, queries and messages, its dictionaries) answers properties and methods by
// name, and the facades over it read and write those by name, so that the typed CIC classes keep
// the shape they had over the hosted client. Values are QVariants: text, Boolean, integers,
// floating numbers, date-times, a dictionary or another object (TClrObject), a list (a sequence),
// or null.
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

// An error of the client or of a conversion; passed to the caller unchanged.
class EClientError : public std::runtime_error {
public:
    explicit EClientError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class TClientObject {
public:
    virtual ~TClientObject() = default;
    // Raise EClientError for a name the object does not have.
    virtual QVariant GetProperty(const QString &name) const;
    virtual void SetProperty(const QString &name, const QVariant &value);
    virtual QVariant Invoke(const QString &method, const QVariantList &args);
    virtual QString ToString() const;
    virtual QString TypeName() const = 0;
};
using TClrObject = std::shared_ptr<TClientObject>;
Q_DECLARE_METATYPE(TClrObject)

// A value holding an object; null for no object.
QVariant ClrValue(const TClrObject &object);
TClrObject ClrObjectOf(const QVariant &value);

// An object whose properties are a fixed set of values: what the client hands back.
class TClientValueObject : public TClientObject {
public:
    TClientValueObject(QString typeName, QVariantMap properties)
        : m_type(std::move(typeName)), m_properties(std::move(properties)) {}
    QVariant GetProperty(const QString &name) const override;
    QString TypeName() const override { return m_type; }

private:
    QString m_type;
    QVariantMap m_properties;
};

// The client's text-to-text dictionary (the query parameters, a login's extended data, a query's
// values). Adding a key twice fails.
class TClientDictionary : public TClientObject {
public:
    TClientDictionary() = default;
    explicit TClientDictionary(const QMap<QString, QString> &items);
    void Clear() { m_items.clear(); }
    void Add(const QString &key, const QString &value);
    const QMap<QString, QString> &Items() const { return m_items; }
    QVariant GetProperty(const QString &name) const override;                  // "Count", "Keys"
    QVariant Invoke(const QString &method, const QVariantList &args) override; // "Clear", "Add", "get_Item"
    QString TypeName() const override { return QStringLiteral("Dictionary"); }

private:
    QMap<QString, QString> m_items;
};

// One named property of an object. It caches nothing: every read and write goes to the object.
class IClrProperty {
public:
    virtual ~IClrProperty() = default;
    virtual QString GetName() const = 0;
    virtual TClrObject GetParent() const = 0;
    virtual bool GetIsNull() const = 0;
    virtual bool GetAsBoolean() const = 0;
    virtual void SetAsBoolean(bool value) = 0;
    virtual TClrObject GetAsClrObject() const = 0;
    virtual void SetAsClrObject(const TClrObject &value) = 0;
    virtual QDateTime GetAsDateTime() const = 0;
    virtual void SetAsDateTime(const QDateTime &value) = 0;
    virtual double GetAsFloat() const = 0;
    virtual void SetAsFloat(double value) = 0;
    virtual qint32 GetAsInteger() const = 0;
    virtual void SetAsInteger(qint32 value) = 0;
    virtual QString GetAsString() const = 0;
    virtual void SetAsString(const QString &value) = 0;
    virtual QVariant GetValue() const = 0;
    virtual void SetValue(const QVariant &value) = 0;
};

class TClrProperty : public IClrProperty {
public:
    TClrProperty(TClrObject AParent, QString AName) : FParent(std::move(AParent)), FName(std::move(AName)) {}
    QString GetName() const override { return FName; }
    TClrObject GetParent() const override { return FParent; }
    bool GetIsNull() const override;
    bool GetAsBoolean() const override;
    void SetAsBoolean(bool value) override { SetValue(value); }
    TClrObject GetAsClrObject() const override;
    void SetAsClrObject(const TClrObject &value) override { SetValue(ClrValue(value)); }
    QDateTime GetAsDateTime() const override;
    void SetAsDateTime(const QDateTime &value) override { SetValue(value); }
    double GetAsFloat() const override;
    void SetAsFloat(double value) override { SetValue(value); }
    qint32 GetAsInteger() const override;
    void SetAsInteger(qint32 value) override { SetValue(value); }
    QString GetAsString() const override;
    void SetAsString(const QString &value) override { SetValue(value); }
    QVariant GetValue() const override;
    void SetValue(const QVariant &value) override;

private:
    [[noreturn]] void cannotConvert(const char *to) const;
    TClrObject FParent;
    QString FName;
};

// True for a null, unset or empty value.
bool ClrIsNull(const QVariant &value);

class IFacade {
public:
    virtual ~IFacade() = default;
    virtual TClrObject GetClrObject() const = 0;
    virtual std::shared_ptr<IClrProperty> GetProp(const QString &AName) const = 0;
    virtual QString ToString() const = 0;
};

// A facade over one object of the client. Descendants read their properties in their constructor.
class TFacade : public virtual IFacade {
public:
    // Raises when there is no object: a facade is over something.
    explicit TFacade(TClrObject object);
    // Creates the object of that type name with these constructor arguments from the client types
    // registered in this program (RegisterClientType).
    TFacade(const QString &ATypeName, const QVariantList &Args);
    ~TFacade() override = default;

    TClrObject ClrObject() const { return FClrObject; }
    TClrObject GetClrObject() const override { return FClrObject; }
    std::shared_ptr<IClrProperty> GetProp(const QString &AName) const override;
    QString ToString() const override;

    // The target is emptied first; an object that is not a dictionary leaves it empty. A repeated
    // key fails as the target fails on duplicates.
    static void LoadDictionary(QMap<QString, QString> &target, const TClrObject &object);
    // Calls `item` with each element of a sequence; nothing for a null or non-sequence value.
    static void EnumerateItems(const QVariant &sequence, const std::function<void(const QVariant &)> &item);
    static void LoadStringsFromEnumerable(const QVariant &sequence, QStringList &list);

protected:
    TClrObject FClrObject;
};

// The client types this program provides, by full type name (the program's own stand-in for
// loading the client's assembly and creating its objects by type name).
using TClientTypeMaker = std::function<TClrObject(const QVariantList &args)>;
void RegisterClientType(const QString &typeName, TClientTypeMaker maker);
TClrObject CreateClientObject(const QString &typeName, const QVariantList &args);
