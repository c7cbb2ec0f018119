// SPDX-License-Identifier: GPL-3.0-or-later
// Starts like the program does and stops as soon as the window has been painted once; with "bare"
// it shows an empty QWidget of the same size instead. When TRAILVANE_PROBE_FD names an open file
// descriptor, one byte is written to it at the first paint, so the start-up benchmark can time the
// start without the process's teardown.
//
// With "memory" it prints its peak resident memory in kilobytes after the first paint; with
// "memory CHART DATA" after opening the chart and the trails on the viewer page and moving the
// first slider three times.

#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "bench/FirstPaint.h"
#include "platform/DesignFont.h"
#include "platform/QtInteraction.h"
#include "support/ScriptedInteraction.h"

namespace {

void SignalFirstPaint() {
    if (const char* fd = std::getenv("TRAILVANE_PROBE_FD")) {
        const char byte = 'p';
        if (::write(std::atoi(fd), &byte, 1) != 1) {
            std::perror("TRAILVANE_PROBE_FD");
        }
    }
}

long PeakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

int Memory(int argc, char* argv[]) {
    trailvane::support::ScriptedInteraction ui;
    trailvane::TForm1 form(ui);
    if (!trailvane::bench::WaitForFirstPaint(form)) {
        return 2;
    }
    if (argc >= 4) {
        ui.QueueFile(QString::fromLocal8Bit(argv[2]));
        form.Button4Click();
        ui.QueueFile(QString::fromLocal8Bit(argv[3]));
        ui.QueueColor(QColor(255, 220, 0));
        form.Button4Click();
        for (int i = 0; i < 3; ++i) {
            form.TrackBar1Change();
        }
        QApplication::processEvents();
        if (!ui.Errors.isEmpty() || !ui.Messages.isEmpty()) {
            return 3;
        }
    }
    std::printf("%ld\n", PeakKilobytes());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc > 1 ? argv[1] : "";
    QApplication app(argc, argv);
    if (mode == "bare") {
        QWidget window;
        window.resize(822, 516);
        const bool painted = trailvane::bench::WaitForFirstPaint(window);
        SignalFirstPaint();
        return painted ? 0 : 2;
    }
    QApplication::setApplicationName(QStringLiteral("Trailvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Trailvane"));
    QApplication::setFont(trailvane::DesignFont());
    if (mode == "memory") {
        return Memory(argc, argv);
    }
    trailvane::QtInteraction ui;
    trailvane::TForm1 form(ui);
    ui.SetOwner(&form);
    const bool painted = trailvane::bench::WaitForFirstPaint(form);
    SignalFirstPaint();
    return painted ? 0 : 2;
}
