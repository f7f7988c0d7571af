#include <gtest/gtest.h>

#include <QApplication>

#include "skin/WindowFont.h"

// Widget tests of the main window need an application object and the window font.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    return RUN_ALL_TESTS();
}
