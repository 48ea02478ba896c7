// The record view's state fingerprint submission: its action follows the setting and the rights,
// asks first, and hands the booking and person to the submission library the site configured.
#include "RecordViewFixture.h"
#include "SharedIniRows.h"
#include <QAction>
#include <QTemporaryDir>

namespace rvtest {
namespace {

// Runs the fingerprint action of an open record view and reads back what was submitted from a text
// file in a temporary directory. SetUp puts that file's path in the environment and opens the CFG
// connection through which the tests store settings; TearDown undoes both.
class FingerPrintInterfaceTest : public RecordViewFixture {
protected:
    void SetUp() override {
        RecordViewFixture::SetUp();
        cfg = site->open(QStringLiteral("CFG"));
        qputenv("TVX_FP_STANDIN_SUBMISSIONS", tmp.filePath("submissions.txt").toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("TVX_FP_STANDIN_SUBMISSIONS");
        // Closed here because the member itself would outlive the base TearDown, leaving a
        // connection opened from site still open during it.
        cfg.reset();
        RecordViewFixture::TearDown();
    }
    void setting(const char *group, const char *key, const char *value) {
        tvxtest::StoreSetting(*cfg, QLatin1String(group), QLatin1String(key), QLatin1String(value));
    }
    // One entry per non-empty line. A file that can't be opened gives an empty list, so a test can
    // ask before anything was submitted.
    QStringList submissions() {
        QFile f(tmp.filePath("submissions.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    std::unique_ptr<db::Connection> cfg;
    QTemporaryDir tmp;
};

TEST_P(FingerPrintInterfaceTest, TheSubmissionAsksFirstAndSendsTheBookingAndPerson) {
    setting("FingerPrintInterface", "FingerPrintEnabled", "TRUE");
    setting("FingerPrintInterface", "FingerPrintDLLName", "KvxFpStateSubmit.dll");
    setting("FingerPrintInterface", "DestinationAgency", "TXDPS");
    setRight("TARVEX", "FINGER_PRINT", "FA");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(select(0, "B1"));
    // Lives outside the lambda so that verify() can run once the record view has closed.
    ui::ScriptedResponder boxes;
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->UpdateActions();
        EXPECT_EQ(rv->actFingerPrintInterface->text(), QStringLiteral("Fingerprint &Interface"));
        ASSERT_TRUE(rv->actFingerPrintInterface->isEnabled());
        boxes.expect(QStringLiteral("Access Fingerprint Interface?"), ui::No);
        rv->actFingerPrintInterface->trigger();
        EXPECT_TRUE(submissions().isEmpty()) << "declined";
        boxes.expect(QStringLiteral("Access Fingerprint Interface?"), ui::Yes);
        rv->actFingerPrintInterface->trigger();
        // The whole list is compared: one entry, booking B1 and person MB1, shows that the
        // declined trigger added nothing and the accepted one submitted once.
        EXPECT_EQ(submissions(), QStringList({QStringLiteral("B1|MB1")}));
        w.click("btnCloseCancel");
    });
    boxes.verify();

    // Without the right the action stays off.
    setRight("TARVEX", "FINGER_PRINT", "XX");
    // The right changes after start(), so the access levels are refreshed before the view is
    // opened again.
    frmTvxMainMenu->RefreshAccessLevels();
    viewSelected([&](ui::ModalWindow &w) {
        TfrmTvxInmRecView *rv = recordView(w);
        rv->UpdateActions();
        EXPECT_FALSE(rv->actFingerPrintInterface->isEnabled());
        w.click("btnCloseCancel");
    });
}

INSTANTIATE_TEST_SUITE_P(Backends, FingerPrintInterfaceTest, ::testing::ValuesIn(tvxtest::backends()),
                         tvxtest::backendName);

} // namespace
} // namespace rvtest
