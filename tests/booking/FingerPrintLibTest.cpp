// The outside fingerprint libraries through the stand-ins the site set-up installs: answers read by
// their low byte, missing libraries and entry points, and the submission library's configuration.
#include "SiteFixture.h"
#include "booking/utFingerPrintLib.h"
#include "foundation/config/PelorinIni.h"
#include "foundation/config/dtmSharedINI.h"
#include "harness/ScriptedResponder.h"
#include "platform/db/Connection.h"
#include "platform/libs/SharedLibrary.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FingerPrintLibTest : public tvxtest::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        settings = std::make_unique<TdtmSharedINI>();
        dtmSharedINI = settings.get();
        qputenv("TVX_FP_STANDIN_CALLS", tmp.filePath("calls.txt").toLocal8Bit());
        qputenv("TVX_FP_STANDIN_SUBMISSIONS", tmp.filePath("submissions.txt").toLocal8Bit());
    }
    // The library goes first, while the settings and variables it was loaded under still exist.
    // The environment belongs to the whole process, so the answers set inside a test are cleared
    // here too, or they would carry over into the next one.
    void TearDown() override {
        UnloadFingerPrintInterfaceDll();
        for (const char *v : {"TVX_FP_STANDIN_CALLS", "TVX_FP_STANDIN_SUBMISSIONS", "TVX_FP_STANDIN_ANSWERS",
                              "TVX_FP_STANDIN_MATCHES"})
            qunsetenv(v);
        dtmSharedINI = nullptr;
        settings.reset();
        SiteFixture::TearDown();
    }
    // A copy of an installed library under another configured name.
    void copyLibrary(const char *installed, const QString &configured) {
        // Folder and file name are joined without a separator, so GetLibPath() has to end with
        // one. QFile::copy refuses to overwrite, so the configured name must not be installed yet.
        const QString folder = GetLibPath();
        ASSERT_TRUE(QFile::copy(folder + libs::platformFileName(installed), folder + libs::platformFileName(configured)));
    }
    static QStringList lines(const QString &file) {
        QFile f(file);
        // A file that was never written gives an empty list, which lets a test check that nothing
        // was recorded. Skipping empty parts drops the piece after a final newline, so last() is
        // the latest record.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    void configure(const QString &library, const QString &agency) {
        settings->WriteStringValue("FingerPrintInterface", "FingerPrintDLLName", library);
        settings->WriteStringValue("FingerPrintInterface", "DestinationAgency", agency);
    }
    std::unique_ptr<TdtmSharedINI> settings;
    QTemporaryDir tmp;
};

TEST_P(FingerPrintLibTest, AnswersAreReadByTheirLowByte) {
    // 256 is 0x100 and 65280 is 0xFF00: both are non-zero, but their low byte is 0, so they are no
    // match. 257 is 0x101 with low byte 1, and -1 has low byte 0xFF, so both match.
    const struct {
        const char *answer;
        bool matched;
    } cases[] = {{"1", true}, {"0", false}, {"256", false}, {"257", true}, {"-1", true}, {"65280", false}};
    for (const auto &c : cases) {
        qputenv("TVX_FP_STANDIN_ANSWERS", c.answer);
        qputenv("TVX_FP_STANDIN_MATCHES", c.answer);
        EXPECT_EQ(FingerPrintsMatched(CaptureAndMatchAllPrints("KvxFpCrossMatch.dll", "P1", "B1", "0100", 10, 70, 1)),
                  c.matched)
            << c.answer;
        EXPECT_EQ(FingerPrintsMatched(MatchAllPrints("KvxFpCrossMatch.dll", "P1", "B1", "0100", 70)), c.matched)
            << c.answer;
    }
    // The arguments reach the library in their order and sizes.
    qputenv("TVX_FP_STANDIN_ANSWERS", "1");
    // 65535 is the largest unsigned 16-bit value and would come out as -1 if it were narrowed to a
    // signed one. Only the last record is compared, because the loop above has already made twelve
    // calls.
    CaptureAndMatchAllPrints("KvxFpCrossMatch.dll", "MNI0042", "24-000123", "0100", 65535, 85, 0);
    EXPECT_EQ(lines(tmp.filePath("calls.txt")).last(), "CaptureAndMatchAllPrints|MNI0042|24-000123|0100|65535|85|0");
    MatchAllPrints("KvxFpCrossMatch.dll", "MNI0042", "24-000123", "0100", 90);
    EXPECT_EQ(lines(tmp.filePath("calls.txt")).last(), "MatchAllPrints|MNI0042|24-000123|0100|90");
}

TEST_P(FingerPrintLibTest, AMissingCaptureLibraryAnswersZeroSilentlyAndAMissingEntryRaises) {
    ui::ScriptedResponder boxes;
    EXPECT_EQ(CaptureAndMatchAllPrints("NoReader.dll", "P1", "B1", "0100", 10, 70, 1), 0);
    EXPECT_EQ(MatchAllPrints("NoReader.dll", "P1", "B1", "0100", 70), 0);
    EXPECT_TRUE(boxes.shown().isEmpty());

    // The submission library has neither entry point.
    const QString path = GetLibPath() + libs::platformFileName("KvxFpStateSubmit.dll");
    // One pass per function, each with its own try block, so an exception from the first does not
    // skip the second.
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                CaptureAndMatchAllPrints("KvxFpStateSubmit.dll", "P1", "B1", "0100", 10, 70, 1);
            else
                MatchAllPrints("KvxFpStateSubmit.dll", "P1", "B1", "0100", 70);
            ADD_FAILURE() << "a missing entry point raises";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Error loading " + path);
        }
    }
    EXPECT_TRUE(lines(tmp.filePath("calls.txt")).isEmpty());
}

TEST_P(FingerPrintLibTest, SubmissionNeedsItsConfigurationAndSendsTrimmedNumbers) {
    ui::ScriptedResponder boxes;
    boxes.expect(ui::BoxIcon::Warning,
                 "Invalid configuration, System does not know which Fingerprint Dll to load.\r\n"
                 "Please contact your system administrator.");
    EXPECT_FALSE(LoadFingerPrintInterfaceDll("B1", "P1"));
    // With nothing configured the library name is checked first; the agency box appears only once
    // a library is named.
    EXPECT_TRUE(LoadedFingerPrintInterfaceDll().isEmpty()) << "no library loaded";

    configure("KvxFpStateSubmit.dll", "");
    boxes.expect(ui::BoxIcon::Warning,
                 "Invalid configuration, System does not know the destination agency. \r\n"
                 "Usually the destination agency is the State agency we are submitting to.\r\n"
                 "Please contact your system administrator.");
    EXPECT_FALSE(LoadFingerPrintInterfaceDll("B1", "P1"));
    boxes.verify();

    configure("KvxFpStateSubmit.dll", "TXDPS");
    EXPECT_TRUE(LoadFingerPrintInterfaceDll("  24-000123 ", " MNI0042  "));
    // shown() counts over the whole test, so 2 means just the two refusals above.
    EXPECT_EQ(boxes.shown().size(), 2) << "no box for a submission";
    EXPECT_EQ(lines(tmp.filePath("submissions.txt")), QStringList({"24-000123|MNI0042"}));
    const QString first = LoadedFingerPrintInterfaceDll();
    EXPECT_TRUE(first.endsWith(libs::platformFileName("KvxFpStateSubmit.dll")));

    // Another configured library replaces the first.
    copyLibrary("KvxFpStateSubmit.dll", "StateAfis.dll");
    configure("StateAfis.dll", "TXDPS");
    EXPECT_TRUE(LoadFingerPrintInterfaceDll("B2", "P2"));
    EXPECT_TRUE(LoadedFingerPrintInterfaceDll().endsWith(libs::platformFileName("StateAfis.dll")));
    // One record from the first library and one for B2 from its replacement.
    EXPECT_EQ(lines(tmp.filePath("submissions.txt")).size(), 2);
}

TEST_P(FingerPrintLibTest, AMissingSubmissionLibraryOrEntryIsReportedAndNothingStaysLoaded) {
    const QString folder = GetLibPath();
    ui::ScriptedResponder boxes;
    configure("Missing.dll", "TXDPS");
    boxes.expect(ui::BoxIcon::Warning, "Dll " + folder + "Missing.dllCould not be found");
    EXPECT_FALSE(LoadFingerPrintInterfaceDll("B1", "P1"));
    boxes.verify();

    configure("KvxFpCrossMatch.dll", "TXDPS"); // loads, but has no submission entry
    // Three boxes for one failed load: the missing entry point, the version advice, then the same
    // text as for a missing file.
    boxes.expectContaining("GetProcAddress() failed to find Address of procedure ProcessFingerPrint in "
                           "KvxFpCrossMatch.dll");
    boxes.expect(ui::BoxIcon::Warning,
                 "Tarvex.Exe and the FingerPrint DLL may not be compatible versions.\r\n"
                 "Contact your manager of Information Systems, or \r\nPelorin technical support.");
    boxes.expect(ui::BoxIcon::Warning, "Dll " + folder + "KvxFpCrossMatch.dllCould not be found");
    EXPECT_FALSE(LoadFingerPrintInterfaceDll("B1", "P1"));
    boxes.verify();
    // The library did load, so an empty name here shows that it was let go again after the entry
    // point was not found.
    EXPECT_TRUE(LoadedFingerPrintInterfaceDll().isEmpty());
    EXPECT_TRUE(lines(tmp.filePath("submissions.txt")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, FingerPrintLibTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
