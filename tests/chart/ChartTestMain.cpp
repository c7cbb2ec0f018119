// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest's main under a Qt application without a display, which painting text needs.

#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Windows' own platform needs no display, and a Windows build carries no other: Wine hands a
    // program none of the QT_ variables, so the offscreen default would stop Qt at a box there.
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#endif
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
