// SPDX-License-Identifier: GPL-3.0-or-later
// The main of test programs that paint, read images or make widgets through Qt.
// gtest_discover_tests also runs it at build time, where there is no display: the offscreen
// platform serves both.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
