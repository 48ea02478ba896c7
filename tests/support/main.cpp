// Test entry: a QApplication on the offscreen platform for every test program.
#include "foundation/signin/SignInProcedures.h"
#include "harness/TestFailure.h"
#include <QApplication>
#include <QLoggingCategory>
#include <gtest/gtest.h>

namespace {

QtMessageHandler g_qtHandler = nullptr;

// A report laid out in a substitute for its fonts measures as on no other machine: the test that
// printed it fails instead of passing on this machine's fonts.
void failOnReportFontWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if ((type == QtWarningMsg || type == QtCriticalMsg) && context.category && qstrcmp(context.category, "tvx.report.fonts") == 0)
        ADD_FAILURE() << message.toStdString();
    g_qtHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Argon2id's least cost: the tests sign in many times, and the interactive cost made the
    // hashing most of the suite's time. The tests of the cost itself set it back.
    SetPasswordHashCost({1, 8192});
    // Unexpected message boxes and modal windows fail the running test.
    ui::setTestFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    g_qtHandler = qInstallMessageHandler(failOnReportFontWarnings);
    return RUN_ALL_TESTS();
}
