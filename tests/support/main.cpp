// Test entry: a QApplication on the offscreen platform for every test program.
#include "LiteralMnemonics.h"
#include "foundation/signin/SignInProcedures.h"
#include "harness/TestFailure.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QtMessageHandler g_qtHandler = nullptr;

// Warnings that mean a fault of ours fail the running test:
// - a report laid out in a substitute for its fonts measures as on no other machine;
// - a text or statement whose placeholders and arguments do not match shows or runs something
//   other than what was written.
void failOnFaultWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        if (context.category && qstrcmp(context.category, "tvx.report.fonts") == 0)
            ADD_FAILURE() << message.toStdString();
        else if (message.startsWith(QLatin1String("QString::arg")))
            ADD_FAILURE() << message.toStdString();
    }
    g_qtHandler(type, context, message);
}

// A modal window that nothing answers would hold its test until ctest's time-out, and say
// nothing of what it was. One left open for a minute fails the test with its title and text,
// and is closed. Scripted windows are answered long before.
void watchForForgottenWindows(QTimer &timer) {
    static QPointer<QWidget> seen;
    static QElapsedTimer since;
    QObject::connect(&timer, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal != seen) {
            seen = modal;
            since.start();
            return;
        }
        if (!modal || since.elapsed() < 60000) return;
        QString text = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) text += QStringLiteral(": ") + box->text();
        ADD_FAILURE() << "A window waited a minute for an answer nobody gave: " << modal->objectName().toStdString()
                      << " \"" << text.toStdString() << "\"";
        seen = nullptr;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer.start(1000);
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
    g_qtHandler = qInstallMessageHandler(failOnFaultWarnings);
    QTimer forgotten;
    watchForForgottenWindows(forgotten);
    // A window that shows a mnemonic's '&' as written fails the running test.
    tvxtest::failOnLiteralMnemonics();
    return RUN_ALL_TESTS();
}
