#pragma once
// INI files with the platform's usual semantics: sections and keys compare without regard to
// case, a missing file, section or key gives the caller's default, and writes keep the file's
// other lines and order.
#include <QString>
#include <QStringList>

namespace cfg {

class IniFile {
public:
    explicit IniFile(const QString &path); // reads the file if it exists
    QString path() const { return m_path; }
    bool exists() const { return m_exists; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // Integers: a value that is not a number gives the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Booleans read as integers: 0 false, any other number true, anything else the default.
    bool readBool(const QString &section, const QString &key, bool def) const;
    bool valueExists(const QString &section, const QString &key) const;
    bool sectionExists(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value) { writeString(section, key, QString::number(value)); }
    void writeBool(const QString &section, const QString &key, bool value) { writeString(section, key, value ? "1" : "0"); }
    void deleteKey(const QString &section, const QString &key);
    // Writes the file; answers false (and leaves the old file) when it cannot be written.
    bool save() const;

private:
    struct Line {
        QString text;
        QString section; // lower case section the line belongs to
        QString key;     // lower case key, empty for other lines
        QString value;
    };
    int find(const QString &section, const QString &key) const;
    QString m_path;
    bool m_exists = false;
    QList<Line> m_lines;
};

} // namespace cfg
