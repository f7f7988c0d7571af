// The main of the desktop tests that drive a running program from a Qt event loop of their own
// (QProcess, the event-loop waits) but show no widgets.
#include <gtest/gtest.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
