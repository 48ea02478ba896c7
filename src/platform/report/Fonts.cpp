#include "Fonts.h"
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <algorithm>

Q_LOGGING_CATEGORY(lcReportFonts, "tvx.report.fonts")

namespace report {

namespace {

struct FamilyFiles {
    const char *name;     // the family the files must declare
    const char *fileStem; // LiberationSans -> LiberationSans-Regular.ttf ...
};
// Sans first: it is also what a face of no layout prints in.
const FamilyFiles kFamilies[] = {
    {"Liberation Sans", "LiberationSans"},
    {"Liberation Serif", "LiberationSerif"},
    {"Liberation Mono", "LiberationMono"},
};
const char *const kStyles[] = {"Regular", "Bold", "Italic", "BoldItalic"};

// The faces of the layouts (and their older names), by the family that has their metrics.
struct Face {
    const char *face;
    int family; // index in kFamilies
};
const Face kFaces[] = {
    {"Arial", 0}, {"Helvetica", 0}, {"Liberation Sans", 0},          //
    {"Times New Roman", 1}, {"Times", 1}, {"Liberation Serif", 1},   //
    {"Courier New", 2}, {"Courier", 2}, {"Liberation Mono", 2},       //
};

QStringList stylePaths(const QString &folder, const char *stem) {
    QStringList out;
    for (const char *style : kStyles)
        out << QDir(folder).filePath(QStringLiteral("%1-%2.ttf").arg(QLatin1String(stem), QLatin1String(style)));
    return out;
}

} // namespace

QStringList MetricFonts::installedFolders() {
    // fonts-liberation2, then the older fonts-liberation: both are metric-compatible.
    return {QStringLiteral("/usr/share/fonts/truetype/liberation2"),
            QStringLiteral("/usr/share/fonts/truetype/liberation")};
}

MetricFonts::MetricFonts(const QStringList &folders) {
    QStringList missing;
    for (const FamilyFiles &f : kFamilies) {
        Family family{QLatin1String(f.name), false};
        for (const QString &folder : folders) {
            const QStringList paths = stylePaths(folder, f.fileStem);
            if (!std::all_of(paths.begin(), paths.end(), [](const QString &p) { return QFileInfo(p).isFile(); }))
                continue;
            // Every file must declare the family: a file of that name holding another face would
            // be a substitute again.
            std::vector<int> ids;
            bool ok = true;
            for (const QString &p : paths) {
                const int id = QFontDatabase::addApplicationFont(p);
                if (id >= 0) ids.push_back(id);
                if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(family.name)) {
                    ok = false;
                    break;
                }
            }
            if (ok) ok = QFontInfo(QFont(family.name)).family() == family.name;
            if (ok) {
                family.loaded = true;
                m_fontIds.insert(m_fontIds.end(), ids.begin(), ids.end());
                break;
            }
            for (int id : ids) QFontDatabase::removeApplicationFont(id);
        }
        if (!family.loaded) missing << family.name;
        m_families.push_back(family);
    }
    if (!missing.isEmpty())
        m_problem = QStringLiteral("Report fonts missing from %1 (Debian package fonts-liberation2): %2. Reports "
                                   "print in what this machine substitutes, and measure differently than on "
                                   "other workstations")
                        .arg(folders.join(QStringLiteral(" and ")), missing.join(QStringLiteral(", ")));
}

MetricFonts::~MetricFonts() {
    for (int id : m_fontIds) QFontDatabase::removeApplicationFont(id);
}

const MetricFonts::Family *MetricFonts::familyFor(const QString &face) const {
    for (const Face &f : kFaces)
        if (face.compare(QLatin1String(f.face), Qt::CaseInsensitive) == 0) return &m_families[size_t(f.family)];
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (!told.contains(face)) {
        told.insert(face);
        qCInfo(lcReportFonts, "Report font \"%s\" is none of the layouts' faces: it prints in %s", qPrintable(face),
               qPrintable(m_families.front().name));
    }
    return &m_families.front();
}

QFont MetricFonts::map(const QFont &layoutFont) const {
    const Family *family = familyFor(layoutFont.family());
    if (!family->loaded) return layoutFont;
    QFont f = layoutFont;
    f.setFamilies({family->name});
    // Outlines unhinted: glyph widths are the font's own at every resolution and whatever the
    // workstation's hinting settings, as on paper.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const MetricFonts &metricFonts() {
    static const MetricFonts *fonts = [] {
        // Left for the process: its fonts stay registered while any report may be drawn.
        auto *loaded = new MetricFonts();
        if (!loaded->problem().isEmpty()) qCWarning(lcReportFonts, "%s", qPrintable(loaded->problem()));
        return loaded;
    }();
    return *fonts;
}

QFont printFont(const QFont &layoutFont) { return metricFonts().map(layoutFont); }

} // namespace report
