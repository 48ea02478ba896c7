// Test entry: a QApplication on the offscreen platform for every test program.
#include "harness/TestFailure.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Unexpected message boxes and modal windows fail the running test.
    ui::setTestFailureHandler([](const QString &m) { ADD_FAILURE() << m.toStdString(); });
    return RUN_ALL_TESTS();
}
