// SPDX-License-Identifier: GPL-3.0-or-later
// Starts like the program does and exits as soon as the window has been painted once; with "bare"
// it shows an empty QWidget of the same size instead. The start-up benchmark times whole runs.

#include <QApplication>
#include <cstring>
#include <memory>

#include "app/Unit1.h"
#include "bench/FirstPaint.h"
#include "platform/DesignFont.h"
#include "platform/QtInteraction.h"

int main(int argc, char* argv[]) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QApplication app(argc, argv);
    if (bare) {
        QWidget window;
        window.resize(822, 516);
        return trailvane::bench::WaitForFirstPaint(window) ? 0 : 2;
    }
    QApplication::setApplicationName(QStringLiteral("Trailvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Trailvane"));
    QApplication::setFont(trailvane::DesignFont());
    trailvane::QtInteraction ui;
    trailvane::TForm1 form(ui);
    ui.SetOwner(&form);
    return trailvane::bench::WaitForFirstPaint(form) ? 0 : 2;
}
