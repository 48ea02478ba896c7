// The layouts' faces print in families of the same metrics, loaded from their files, whatever
// else the machine has installed; a missing family is said, not silently substituted.
#include "platform/report/Devices.h"
#include "platform/report/Engine.h"
#include "platform/report/Fonts.h"
#include "platform/report/Report.h"
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct FaceCase {
    const char *face;
    bool bold, italic;
    const char *family;
    double emWidth; // the width of kSample in the original face, in thousandths of an em
};
const char *const kSample = "Booking No 0123456789";
// The widths of the originals' published metrics (Arial's are Helvetica's).
const FaceCase kFaces[] = {
    {"Arial", false, false, "Liberation Sans", 11007},
    {"Arial", true, false, "Liberation Sans", 11449},
    {"Arial", false, true, "Liberation Sans", 11007},
    {"Times New Roman", false, false, "Liberation Serif", 10167},
    {"Courier New", false, false, "Liberation Mono", 12600},
    {"Courier New", true, false, "Liberation Mono", 12600},
};

QImage device1200() {
    QImage i(8, 8, QImage::Format_RGB32);
    const int dpm = qRound(1200 / 0.0254);
    i.setDotsPerMeterX(dpm);
    i.setDotsPerMeterY(dpm);
    return i;
}

QString familyFile(const QString &folderWithFonts, const QString &stem, const char *style) {
    return QDir(folderWithFonts).filePath(QStringLiteral("%1-%2.ttf").arg(stem, QLatin1String(style)));
}

QString installedFolder() {
    for (const QString &f : report::MetricFonts::installedFolders())
        if (QFile::exists(familyFile(f, QStringLiteral("LiberationSans"), "Regular"))) return f;
    return {};
}

} // namespace

// Each face prints in its family, in its weight and style, as wide as the original face: a
// report wraps and fills its columns as it would with the originals.
TEST(ReportFonts, TheLayoutsFacesPrintInFamiliesOfTheirMetrics) {
    ASSERT_EQ(report::metricFonts().problem(), QString());
    QImage dev = device1200();
    for (const FaceCase &c : kFaces) {
        SCOPED_TRACE(std::string(c.face) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
        QFont layout(QLatin1String(c.face), 8, c.bold ? QFont::Bold : QFont::Normal, c.italic);
        const QFont f = report::printFont(layout);
        const QFontInfo info(f);
        EXPECT_EQ(info.family(), QLatin1String(c.family));
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(info.italic(), c.italic);
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 8);
        // Pixels at 1200 dpi; the font is sized in whole pixels (133 for 133.3).
        const double expected = c.emWidth / 1000.0 * 8 / 72 * 1200;
        EXPECT_NEAR(QFontMetricsF(f, &dev).horizontalAdvance(QLatin1String(kSample)), expected, expected * 0.005);
    }
    // A face of no layout prints in the sans family rather than in a substitute.
    EXPECT_EQ(QFontInfo(report::printFont(QFont(QStringLiteral("Tahoma"), 9))).family(), "Liberation Sans");
}

// The engine lays out and the PDF carries the families, not the machine's substitutes.
TEST(ReportFonts, GeneratedPagesAndPdfUseTheFamilies) {
    report::Report r;
    r.detail.height = 20;
    r.detail.addLabel("lblSans", {0, 0, 80, 5}, "Sans");
    r.detail.addLabel("lblSerif", {0, 5, 80, 5}, "Serif")->font = QFont("Times New Roman", 10);
    auto *mono = r.detail.addLabel("lblMono", {0, 10, 80, 5}, "Mono");
    mono->font = QFont("Courier New", 10, QFont::Bold);
    const report::Document doc = report::generate(r);
    ASSERT_EQ(doc.pages.size(), 1u);
    std::map<QString, QString> families;
    for (const report::DrawItem &item : doc.pages[0].items) families[item.element] = QFontInfo(item.font).family();
    EXPECT_EQ(families["lblSans"], "Liberation Sans");
    EXPECT_EQ(families["lblSerif"], "Liberation Serif");
    EXPECT_EQ(families["lblMono"], "Liberation Mono");

    if (QStandardPaths::findExecutable("pdffonts").isEmpty()) GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("fonts.pdf");
    ASSERT_TRUE(report::writePdf(doc, pdf));
    QProcess p;
    p.start("pdffonts", {pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString listed = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *embedded : {"LiberationSans", "LiberationSerif", "LiberationMono-Bold"})
        EXPECT_TRUE(listed.contains(QLatin1String(embedded))) << embedded << "\n" << listed.toStdString();
    EXPECT_EQ(listed.count(QStringLiteral("Liberation")), 3) << listed.toStdString();
}

// A family whose files are missing, or whose file holds another face, is not used: its faces
// stay as the layout named them and the problem names the family and the package.
TEST(ReportFonts, AMissingOrFalseFamilyIsNamedAndLeavesItsFace) {
    const QString installed = installedFolder();
    ASSERT_FALSE(installed.isEmpty()) << "fonts-liberation2 is not installed";
    QTemporaryDir empty, mixed;
    {
        const report::MetricFonts none({empty.path()});
        EXPECT_TRUE(none.problem().contains("): Liberation Sans, Liberation Serif, Liberation Mono.")) << none.problem().toStdString();
        const QFont arial("Arial", 8);
        EXPECT_EQ(none.map(arial), arial);
    }
    // Serif and mono are real; the files named as the sans family hold the mono family.
    for (const char *style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
        for (const char *stem : {"LiberationSerif", "LiberationMono"})
            ASSERT_TRUE(QFile::copy(familyFile(installed, stem, style), familyFile(mixed.path(), stem, style)));
        ASSERT_TRUE(QFile::copy(familyFile(installed, "LiberationMono", style),
                                familyFile(mixed.path(), "LiberationSans", style)));
    }
    const report::MetricFonts partial({mixed.path()});
    EXPECT_TRUE(partial.problem().contains("fonts-liberation2): Liberation Sans. Reports")) << partial.problem().toStdString();
    EXPECT_EQ(partial.map(QFont("Arial", 8)).family(), "Arial");
    EXPECT_EQ(partial.map(QFont("Times New Roman", 8)).family(), "Liberation Serif");
    EXPECT_EQ(partial.map(QFont("Courier New", 8)).family(), "Liberation Mono");
}
