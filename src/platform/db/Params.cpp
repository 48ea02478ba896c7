/*
 * Keeps named parameters in the order they were first given. set, setOutput and add look a name up
 * through indexOf before appending, so a name in another case finds the entry already there.
 */
#include "Params.h"

namespace db {

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto &v : values) set(v.first, v.second);
}

int Params::indexOf(const QString &name) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An existing entry changes only its value; its place, spelling, direction and data type stay.
Params &Params::set(const QString &name, const QVariant &value) {
    int i = indexOf(name);
    if (i < 0) m_items.append(Param{name, value});
    else m_items[i].value = value;
    return *this;
}

Params &Params::setOutput(const QString &name, const QVariant &value, ParamDirection direction) {
    // The caller's own entry keeps its direction; the argument counts only for a new one.
    if (Param *x = find(name)) {
        x->value = value;
        return *this;
    }
    Param n;
    n.name = name;
    n.value = value;
    n.direction = direction;
    m_items.append(n);
    return *this;
}

QVariant Params::value(const QString &name) const {
    int i = indexOf(name);
    return i < 0 ? QVariant() : m_items[i].value;
}

Param *Params::find(const QString &name) {
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

const Param *Params::find(const QString &name) const {
    int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[i];
}

// Replaces an existing entry whole, direction included. The returned reference holds only until
// the list next changes.
Param &Params::add(const Param &p) {
    int i = indexOf(p.name);
    if (i >= 0) {
        m_items[i] = p;
        return m_items[i];
    }
    m_items.append(p);
    return m_items.last();
}

} // namespace db
