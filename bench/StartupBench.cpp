// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted window, next to a bare QWidget of the same size: once as whole
// processes (library loading, application object, window, first paint) and once inside this
// process (building and painting the window only).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "bench/Bench.h"
#include "bench/FirstPaint.h"
#include "support/ScriptedInteraction.h"

extern char** environ;

namespace trailvane::bench {

namespace {

bool RunProbe(const char* mode) {
    std::string program = TRAILVANE_STARTUP_PROBE;
    std::string argument = mode;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessStart(benchmark::State& state, const char* mode) {
    for (auto _ : state) {
        if (!RunProbe(mode)) {
            state.SkipWithError("the start-up probe failed");
            break;
        }
    }
}

void WindowStart(benchmark::State& state, bool bare) {
    trailvane::support::ScriptedInteraction ui;
    for (auto _ : state) {
        std::unique_ptr<QWidget> window;
        if (bare) {
            window = std::make_unique<QWidget>();
            window->resize(822, 516);
        } else {
            window = std::make_unique<TForm1>(ui);
        }
        const bool painted = WaitForFirstPaint(*window);
        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("the window was never painted");
            break;
        }
    }
}

}  // namespace

void RegisterStartupBenchmarks() {
    // Whole processes take a tenth of a second or more; a fixed count keeps the run short.
    Add("startup_process_trailvane", [](benchmark::State& s) {
        ProcessStart(s, "form");
    })->Iterations(10);
    Add("startup_process_bare_qwidget", [](benchmark::State& s) {
        ProcessStart(s, "bare");
    })->Iterations(10);
    Add("startup_window_tform1", [](benchmark::State& s) { WindowStart(s, false); });
    Add("startup_window_bare_qwidget", [](benchmark::State& s) { WindowStart(s, true); });

    Compare("Start-up to first paint, whole process", "startup_process_trailvane",
            "startup_process_bare_qwidget");
    Compare("Start-up to first paint, window only (TForm1)", "startup_window_tform1",
            "startup_window_bare_qwidget");
}

}  // namespace trailvane::bench
