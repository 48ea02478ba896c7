/*
 * Holds an INI file as an ordered list of lines, parsed once on construction and written back by
 * save. Each line keeps its original text beside a lower-case section and key, so lookups ignore
 * case while comments, spacing and order survive a rewrite. Values are found by a linear search in
 * which the first match wins. Changes stay in memory until save is called.
 */
#include "IniFile.h"
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace cfg {

// A file that cannot be opened leaves the list empty, so reads give their defaults. Splitting
// yields an empty piece after the final newline; trailing empty lines are dropped so that repeated
// saves do not lengthen the file.
IniFile::IniFile(const QString &path) : m_path(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    m_exists = true;
    QString section;
    const QString all = QString::fromUtf8(f.readAll());
    for (QString raw : all.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        Line l{raw, section, {}, {}};
        const QString t = raw.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            l.section = section;
        } else if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#')) {
            const int eq = int(t.indexOf('='));
            // The first equals sign splits the line: "a=b=c" gives key a and value "b=c". A line
            // such as "=x" has no key and is kept as plain text.
            if (eq > 0) {
                l.key = t.left(eq).trimmed().toLower();
                l.value = t.mid(eq + 1).trimmed();
            }
        }
        m_lines.append(l);
    }
    while (!m_lines.isEmpty() && m_lines.last().text.isEmpty()) m_lines.removeLast();
}

int IniFile::find(const QString &section, const QString &key) const {
    const QString s = section.toLower(), k = key.toLower();
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].key.isEmpty() && m_lines[i].section == s && m_lines[i].key == k) return i;
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const {
    const int i = find(section, key);
    return i < 0 ? def : m_lines[i].value;
}

// "$1F" and "0x1F" both read as 31. A bare "$" or a number beyond the range of int fails the
// conversion and gives the default.
int IniFile::readInteger(const QString &section, const QString &key, int def) const {
    const int i = find(section, key);
    if (i < 0) return def;
    bool ok = false;
    QString v = m_lines[i].value;
    int n = 0;
    if (v.startsWith('$')) n = v.mid(1).toInt(&ok, 16);
    else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) n = v.mid(2).toInt(&ok, 16);
    else n = v.toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const { return find(section, key) >= 0; }

bool IniFile::sectionExists(const QString &section) const {
    const QString s = section.toLower();
    for (const Line &l : m_lines)
        if (l.section == s) return true;
    return false;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line &l : m_lines) {
        const QString t = l.text.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) out << t.mid(1, t.size() - 2).trimmed();
    }
    return out;
}

QStringList IniFile::keys(const QString &section) const {
    QStringList out;
    const QString s = section.toLower();
    for (const Line &l : m_lines)
        if (l.section == s && !l.key.isEmpty()) out << l.text.trimmed().section('=', 0, 0).trimmed();
    return out;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    const int i = find(section, key);
    const QString text = key + '=' + value;
    if (i >= 0) {
        m_lines[i].text = text;
        m_lines[i].value = value;
        return;
    }
    const QString s = section.toLower();
    int last = -1;
    for (int j = 0; j < m_lines.size(); ++j)
        if (m_lines[j].section == s) last = j;
    // A new key goes before the blank lines that end its section: with "[a]", "x=1", an empty line
    // and "[b]", last moves from index 2 to 1 and the key is inserted at 2.
    if (last < 0) {
        if (!m_lines.isEmpty()) m_lines.append(Line{QString(), m_lines.last().section, {}, {}});
        m_lines.append(Line{'[' + section + ']', s, {}, {}});
        last = int(m_lines.size()) - 1;
    } else {
        while (last > 0 && m_lines[last].text.trimmed().isEmpty() && m_lines[last - 1].section == s) --last;
    }
    m_lines.insert(last + 1, Line{text, s, key.toLower(), value});
}

void IniFile::deleteKey(const QString &section, const QString &key) {
    const int i = find(section, key);
    if (i >= 0) m_lines.removeAt(i);
}

bool IniFile::save() const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves the old file as it was.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QByteArray out;
    for (const Line &l : m_lines) out += l.text.toUtf8() + '\n';
    if (f.write(out) != out.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace cfg
