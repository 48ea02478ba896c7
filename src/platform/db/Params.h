#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <initializer_list>

namespace db {

enum class ParamDirection { Input, Output, InputOutput, ReturnValue };

// The parameter that carries a procedure's result.
inline constexpr char kReturnValue[] = "RETURN_VALUE";

struct Param {
    QString name; // without the colon
    QVariant value;
    ParamDirection direction = ParamDirection::Input;
    int dataType = QMetaType::UnknownType; // type of a null value or an output parameter
};

// Ordered named values; names compare without regard to case.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, QVariant>> values);

    Params &set(const QString &name, const QVariant &value);
    // What a procedure answers: the value of the caller's parameter of that name, or a new
    // parameter of that direction when the caller gave none.
    Params &setOutput(const QString &name, const QVariant &value,
                      ParamDirection direction = ParamDirection::Output);
    Params &setReturnValue(const QVariant &value) {
        return setOutput(QLatin1String(kReturnValue), value, ParamDirection::ReturnValue);
    }
    QVariant value(const QString &name) const;
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    Param &add(const Param &p);
    int indexOf(const QString &name) const;
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void clear() { m_items.clear(); }
    QList<Param> &items() { return m_items; }
    const QList<Param> &items() const { return m_items; }

private:
    QList<Param> m_items;
};

} // namespace db
