#pragma once
// The faces the layouts ask for ("Arial", "Times New Roman", "Courier New") print in families of
// the same metrics, loaded from their own files (Debian's fonts-liberation2 or fonts-liberation):
// never whatever the machine's substitution rules make of the face, so that a report measures,
// wraps and prints the same on every workstation.
//
// A family whose files are missing leaves its face to the machine, and the report layer logs that
// once (category "tvx.report.fonts", a warning): the printout still comes out, laid out in
// whatever the machine substitutes.
#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

class MetricFonts {
public:
    // Folders looked in, in order: a family loads from the first that holds all of its files.
    static QStringList installedFolders();

    explicit MetricFonts(const QStringList &folders = installedFolders());
    ~MetricFonts();
    MetricFonts(const MetricFonts &) = delete;
    MetricFonts &operator=(const MetricFonts &) = delete;

    // The font an element prints in: its face replaced by the family of the same metrics (a face
    // of no layout prints in the sans family), size, weight and style kept.
    QFont map(const QFont &layoutFont) const;
    // Empty when every family was loaded from its files; otherwise what is missing and how to
    // mend it.
    QString problem() const { return m_problem; }

private:
    struct Family {
        QString name; // "Liberation Sans"
        bool loaded = false;
    };
    const Family *familyFor(const QString &face) const;
    std::vector<Family> m_families;
    std::vector<int> m_fontIds;
    QString m_problem;
};

// The process's fonts, loaded on first use (a QGuiApplication must exist); the problem, if any,
// is logged then.
const MetricFonts &metricFonts();
QFont printFont(const QFont &layoutFont);

} // namespace report
