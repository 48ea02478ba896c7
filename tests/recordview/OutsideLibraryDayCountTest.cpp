// The stand-in outside libraries read a day count as the interface defines it, on a workstation in a
// zone with daylight saving: whole days from 12/30/1899 and the time of day as the fraction.
#include "LocalZone.h"
#include "harness/ModalDriver.h"
#include "platform/libs/SharedLibrary.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

using Text = const char16_t *;
using GenerateVendorTextFile = void (*)(Text, Text, Text, Text, Text, Text, Text, Text, Text, Text, Text,
                                        Text, Text, Text, Text, Text, Text, Text, Text, Text, std::int32_t,
                                        double, double, double, double, double, bool, bool, bool);
using ShowSentenceForm = void (*)(Text, Text, Text, double, Text, bool, bool);

// In 46037.75 the whole part is January 15, 2026 and .75 of a day is 18:00. July and January lie
// on either side of the clock change, and 01:30 on November 1 falls in the hour that
// America/Chicago runs through twice. Below zero the fraction still counts forward within the day:
// -1.25 is the day before 12/30/1899 at 06:00, not 18:00 on the 28th.
const struct {
    double count;
    const char *vendorText, *sentencingText;
} kCounts[] = {
    {46204.0, "2026-07-01 00:00:00", "07/01/2026 00:00"},
    {46204.5, "2026-07-01 12:00:00", "07/01/2026 12:00"},
    {46037.75, "2026-01-15 18:00:00", "01/15/2026 18:00"},
    {46327.0 + 1.5 / 24, "2026-11-01 01:30:00", "11/01/2026 01:30"},
    {-1.25, "1899-12-29 06:00:00", "12/29/1899 06:00"},
};

} // namespace

TEST(OutsideLibraryDayCount, TheVendorAndSentencingStandInsReadCalendarDaysAndTheTimeOfDay) {
    // Declared first so that it lives through both library checks; a conversion that went by way
    // of local time could come out an hour off in this zone.
    tvxtest::LocalZone zone("America/Chicago");
    const QString folder = QStringLiteral(TVX_INDEXLIB_DIR);
    {
        libs::SharedLibrary lib;
        ASSERT_TRUE(lib.load(folder, libs::platformFileName("KvxCommissaryVendor.dll")))
            << lib.errorString().toStdString();
        auto *generate = reinterpret_cast<GenerateVendorTextFile>(lib.resolve("GenerateVendorTextFile"));
        ASSERT_NE(generate, nullptr);
        QTemporaryDir out;
        const QString path = out.path();
        // p points into path's own buffer, so path must stay alive and unchanged through the
        // calls.
        const Text p = reinterpret_cast<Text>(path.utf16()), e = u"";
        for (const auto &c : kCounts)
            generate(p, u"K", e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, 0, c.count, c.count,
                     c.count, c.count, c.count, false, false, false);
        QFile f(QDir(path).filePath(QStringLiteral("VendorInmates.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // Each call has to leave exactly one line, and this must hold before the loop uses the
        // line number as an index into kCounts.
        ASSERT_EQ(lines.size(), int(std::size(kCounts)));
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split('\t');
            ASSERT_EQ(fields.size(), 28);
            // A line has 28 fields for the 29 arguments, the folder being left out: 19 texts at 0
            // to 18, the integer at 19, the five day counts at 20 to 24, then the three flags.
            for (int d = 20; d < 25; ++d)
                EXPECT_EQ(fields[d], kCounts[i].vendorText) << kCounts[i].count;
        }
    }
    libs::SharedLibrary lib;
    ASSERT_TRUE(lib.load(folder, libs::platformFileName("SentencingVersion2.dll")))
        << lib.errorString().toStdString();
    auto *show = reinterpret_cast<ShowSentenceForm>(lib.resolve("ShowSentenceForm"));
    ASSERT_NE(show, nullptr);
    for (const auto &c : kCounts) {
        QString seen;
        ui::ModalDriver driver;
        // The step is queued before show is called, because the form is modal and its label can
        // only be read while it is open.
        driver.then("frmSentence", [&](ui::ModalWindow &w) {
            const QString t = w.find<QLabel>(QStringLiteral("lblBookTimeStamp"))->text();
            seen = QString(t.constData(), t.size()); // a copy: the library's texts go with it
            w.click("btnClose");
        });
        show(u"B1", u"M1", u"ADAMS", c.count, u"JDOE", true, false);
        driver.verify();
        EXPECT_EQ(seen, c.sentencingText) << c.count;
    }
}
