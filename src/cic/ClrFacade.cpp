/*
 * Gives access by name to client objects whose types are known only at run time.
 * CreateClientObject looks up a registered maker and returns the object; a TFacade wraps it and
 * hands out TClrProperty objects, which ask it for a value on each read and convert that value. A
 * null value reads as the empty or zero value of the type asked for, while a value that does not
 * fit raises EClientError. The sequence and dictionary helpers copy contents into Qt containers
 * under similar rules.
 */
#include "cic/ClrFacade.h"
#include <QDateTime>
#include <QHash>
#include <limits>

// The base versions of GetProperty, SetProperty and Invoke refuse every name. Derived classes
// handle the names they know and pass the rest on to these, so an unknown member ends in an error
// that names the type.
QVariant TClientObject::GetProperty(const QString &name) const {
    throw EClientError(QStringLiteral("'%1' has no property '%2'").arg(TypeName(), name));
}

void TClientObject::SetProperty(const QString &name, const QVariant &) {
    throw EClientError(QStringLiteral("Property '%2' of '%1' cannot be written").arg(TypeName(), name));
}

QVariant TClientObject::Invoke(const QString &method, const QVariantList &) {
    throw EClientError(QStringLiteral("'%1' has no method '%2'").arg(TypeName(), method));
}

QString TClientObject::ToString() const {
    return TypeName();
}

// A null object becomes an invalid variant, not a variant holding an empty pointer.
QVariant ClrValue(const TClrObject &object) {
    return object ? QVariant::fromValue(object) : QVariant();
}

// Null stands both for a value that is no object and for a null object; a caller that must tell
// them apart has to look at the variant.
TClrObject ClrObjectOf(const QVariant &value) {
    return value.canConvert<TClrObject>() ? value.value<TClrObject>() : TClrObject();
}

QVariant TClientValueObject::GetProperty(const QString &name) const {
    const auto it = m_properties.constFind(name);
    // Only a name that was not stored raises; a stored null is returned as it is.
    if (it == m_properties.constEnd()) return TClientObject::GetProperty(name);
    return *it;
}

TClientDictionary::TClientDictionary(const QMap<QString, QString> &items) : m_items(items) {}

void TClientDictionary::Add(const QString &key, const QString &value) {
    // QMap::insert would silently replace the old value, so a repeated key is refused first.
    if (m_items.contains(key))
        throw EClientError(QStringLiteral("An item with the same key has already been added."));
    m_items.insert(key, value);
}

QVariant TClientDictionary::GetProperty(const QString &name) const {
    if (name == QLatin1String("Count")) return int(m_items.size());
    // The keys come in the map's sorted order, not the order they were added. They stay a string
    // list, a type for which EnumerateItems has a branch of its own.
    if (name == QLatin1String("Keys")) return QVariant(QStringList(m_items.keys()));
    return TClientObject::GetProperty(name);
}

// Both the name, including its case, and the number of arguments must match. "Add" with one
// argument therefore ends in the base class's error that there is no such method.
QVariant TClientDictionary::Invoke(const QString &method, const QVariantList &args) {
    if (method == QLatin1String("Clear") && args.isEmpty()) {
        Clear();
        return {};
    }
    if (method == QLatin1String("Add") && args.size() == 2) {
        Add(args[0].toString(), args[1].toString());
        return {};
    }
    if (method == QLatin1String("get_Item") && args.size() == 1) {
        const auto it = m_items.constFind(args[0].toString());
        if (it == m_items.constEnd())
            throw EClientError(QStringLiteral("The given key was not present in the dictionary."));
        return *it;
    }
    return TClientObject::Invoke(method, args);
}

// Null has several forms: an invalid variant, a variant that reports itself null, and a valid one
// holding an empty object pointer. The last needs its own test, since the variant does contain a
// value.
bool ClrIsNull(const QVariant &value) {
    if (!value.isValid() || value.isNull()) return true;
    if (value.canConvert<TClrObject>() && value.userType() == qMetaTypeId<TClrObject>())
        return !value.value<TClrObject>();
    return false;
}

// Nothing is cached, so two reads can give different values. The typed readers below therefore
// fetch once and test and convert that one copy.
QVariant TClrProperty::GetValue() const {
    return FParent->GetProperty(FName);
}

void TClrProperty::SetValue(const QVariant &value) {
    FParent->SetProperty(FName, value);
}

// Raises on every call, and the readers depend on it: the code after a failed check takes the
// value to be good.
void TClrProperty::cannotConvert(const char *to) const {
    throw EClientError(QStringLiteral("Property '%1' cannot be read as %2").arg(FName, QLatin1String(to)));
}

bool TClrProperty::GetIsNull() const {
    return ClrIsNull(GetValue());
}

// Tries a Boolean, then a whole number, then the two words. So 2 and "1" give true, "0" gives
// false, " TRUE " is trimmed and lowered to true, and "yes" raises.
bool TClrProperty::GetAsBoolean() const {
    const QVariant v = GetValue();
    if (ClrIsNull(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (ok) return n != 0;
    const QString s = v.toString().trimmed().toLower();
    if (s == QLatin1String("true")) return true;
    if (s == QLatin1String("false")) return false;
    cannotConvert("Boolean");
}

TClrObject TClrProperty::GetAsClrObject() const {
    const QVariant v = GetValue();
    if (ClrIsNull(v)) return {};
    // The stored type must be exactly TClrObject; no conversion is tried.
    if (v.userType() != qMetaTypeId<TClrObject>()) cannotConvert("an object");
    return v.value<TClrObject>();
}

QDateTime TClrProperty::GetAsDateTime() const {
    const QVariant v = GetValue();
    if (ClrIsNull(v)) return {};
    // Text is read as ISO format, with or without milliseconds; other types use the variant's own
    // conversion. A null value has already returned an invalid QDateTime, which callers must
    // expect.
    QDateTime d = v.typeId() == QMetaType::QString ? QDateTime::fromString(v.toString(), Qt::ISODateWithMs)
                                                   : v.toDateTime();
    if (!d.isValid()) cannotConvert("a date and time");
    return d;
}

double TClrProperty::GetAsFloat() const {
    const QVariant v = GetValue();
    // Null and a real zero look the same to the caller here and in GetAsInteger; GetIsNull tells
    // them apart.
    if (ClrIsNull(v)) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) cannotConvert("a floating number");
    return d;
}

qint32 TClrProperty::GetAsInteger() const {
    const QVariant v = GetValue();
    if (ClrIsNull(v)) return 0;
    bool ok = false;
    // Read in 64 bits so that the range can be checked before narrowing: 2147483647 passes, while
    // 2147483648 raises instead of wrapping to a negative number.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        cannotConvert("a 32-bit integer");
    return qint32(n);
}

QString TClrProperty::GetAsString() const {
    const QVariant v = GetValue();
    if (ClrIsNull(v)) return {};
    // An object supplies its own text, which is the type name unless its class overrides ToString.
    if (v.userType() == qMetaTypeId<TClrObject>()) return v.value<TClrObject>()->ToString();
    if (!v.canConvert<QString>()) cannotConvert("text");
    return v.toString();
}

namespace {
// Created on first use, so types can be registered during static initialisation in whatever order
// the files are initialised.
QHash<QString, TClientTypeMaker> &clientTypes() {
    static QHash<QString, TClientTypeMaker> types;
    return types;
}
} // namespace

void RegisterClientType(const QString &typeName, TClientTypeMaker maker) {
    // A second registration under the same name replaces the first maker.
    clientTypes().insert(typeName, std::move(maker));
}

TClrObject CreateClientObject(const QString &typeName, const QVariantList &args) {
    const auto it = clientTypes().constFind(typeName);
    if (it == clientTypes().constEnd())
        throw EClientError(QStringLiteral("Could not load type '%1'").arg(typeName));
    TClrObject o = (*it)(args);
    // A maker may return null; raising here means that callers get an object or an exception.
    if (!o) throw EClientError(QStringLiteral("Could not create an object of type '%1'").arg(typeName));
    return o;
}

TFacade::TFacade(TClrObject object) : FClrObject(std::move(object)) {
    // Keeps the wrapped object non-null, which ToString relies on when it uses the pointer
    // unchecked. The constructor taking a type name passes through here as well.
    if (!FClrObject) throw EClientError(QStringLiteral("No object to wrap"));
}

TFacade::TFacade(const QString &ATypeName, const QVariantList &Args)
    : TFacade(CreateClientObject(ATypeName, Args)) {}

// Does not look the name up, so a name the object does not know raises when the property is read
// or written.
std::shared_ptr<IClrProperty> TFacade::GetProp(const QString &AName) const {
    return std::make_shared<TClrProperty>(FClrObject, AName);
}

QString TFacade::ToString() const {
    return FClrObject->ToString();
}

void TFacade::LoadDictionary(QMap<QString, QString> &target, const TClrObject &object) {
    // Emptied before the type is checked, so a null object or one that is no dictionary leaves an
    // empty map instead of old entries.
    target.clear();
    const auto *d = dynamic_cast<const TClientDictionary *>(object.get());
    if (!d) return;
    for (auto it = d->Items().cbegin(); it != d->Items().cend(); ++it) {
        if (target.contains(it.key()))
            throw EClientError(QStringLiteral("An item with the same key has already been added."));
        target.insert(it.key(), it.value());
    }
}

// Accepts a variant list or a string list. Anything else yields no items and no error: a single
// text "abc" is not treated as a sequence, and null counts as empty.
void TFacade::EnumerateItems(const QVariant &sequence, const std::function<void(const QVariant &)> &item) {
    if (ClrIsNull(sequence) || sequence.typeId() != QMetaType::QVariantList) {
        if (sequence.typeId() == QMetaType::QStringList)
            for (const QString &s : sequence.toStringList())
                item(s);
        return;
    }
    for (const QVariant &v : sequence.toList())
        item(v);
}

void TFacade::LoadStringsFromEnumerable(const QVariant &sequence, QStringList &list) {
    list.clear();
    EnumerateItems(sequence, [&list](const QVariant &v) {
        const TClrObject o = ClrObjectOf(v);
        // Objects give their ToString text and other values the variant's text, so a list of 5 and
        // "A" becomes "5" and "A". A null element still adds an entry, which keeps the positions
        // in step with the sequence.
        list << (o ? o->ToString() : v.toString());
    });
}
