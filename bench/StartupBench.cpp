// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first painted window, next to a bare QWidget of the same size: once as whole
// processes (library loading, application object, window, first paint) and once inside this
// process (building and painting the window only).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "bench/Bench.h"
#include "bench/FirstPaint.h"
#include "bench/Fixtures.h"
#include "support/ScriptedInteraction.h"

extern char** environ;

namespace trailvane::bench {

namespace {

// The environment of this process with the given variables set.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return variable.compare(0, e.find('=') + 1, e, 0, e.find('=') + 1) == 0;
        });
        if (!replaced) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), extra.begin(), extra.end());
    return variables;
}

// Starts the probe and times it until its first paint; its teardown runs outside the timing.
bool TimeProbe(benchmark::State& state, const char* mode, const std::vector<std::string>& env) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return false;
    }
    std::vector<std::string> variables =
        Environment({"TRAILVANE_PROBE_FD=" + std::to_string(ends[1])});
    variables.insert(variables.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string program = TRAILVANE_STARTUP_PROBE;
    std::string argument = mode;
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const bool spawned =
        ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
    ::close(ends[1]);
    char byte = 0;
    ssize_t n = -1;
    while (spawned && (n = ::read(ends[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    state.PauseTiming();
    ::close(ends[0]);
    int status = 0;
    while (spawned && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    state.ResumeTiming();
    return spawned && n == 1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ProcessStart(benchmark::State& state, const char* mode, bool onXvfb) {
    std::vector<std::string> env;
    if (onXvfb) {
        const char* display = std::getenv("TRAILVANE_BENCH_XVFB_DISPLAY");
        if (display == nullptr) {
            state.SkipWithError(
                "no Xvfb display (TRAILVANE_BENCH_XVFB_DISPLAY; scripts/bench.sh starts one)");
            return;
        }
        env = {std::string("DISPLAY=") + display, "QT_QPA_PLATFORM=xcb"};
    }
    for (auto _ : state) {
        if (!TimeProbe(state, mode, env)) {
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

// Peak resident memory of a probe process, in kilobytes, or -1.
long ProbePeakKilobytes(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral(TRAILVANE_STARTUP_PROBE),
                QStringList{QStringLiteral("memory")} + arguments);
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const long kilobytes = probe.readAllStandardOutput().trimmed().toLong(&ok);
    return ok ? kilobytes : -1;
}

}  // namespace

void RegisterStartupBenchmarks() {
    // Whole processes take a tenth of a second or more; a fixed count keeps the run short.
    Add("startup_process_trailvane", [](benchmark::State& s) {
        ProcessStart(s, "form", false);
    })->Iterations(10);
    Add("startup_process_bare_qwidget", [](benchmark::State& s) {
        ProcessStart(s, "bare", false);
    })->Iterations(10);
    Add("startup_xvfb_trailvane", [](benchmark::State& s) {
        ProcessStart(s, "form", true);
    })->Iterations(10);
    Add("startup_xvfb_bare_qwidget", [](benchmark::State& s) {
        ProcessStart(s, "bare", true);
    })->Iterations(10);
    Add("startup_window_tform1", [](benchmark::State& s) { WindowStart(s, false); });
    Add("startup_window_bare_qwidget", [](benchmark::State& s) { WindowStart(s, true); });

    Compare("Start-up to first paint, whole process, offscreen", "startup_process_trailvane",
            "startup_process_bare_qwidget");
    Compare("Start-up to first paint, whole process, Xvfb", "startup_xvfb_trailvane",
            "startup_xvfb_bare_qwidget");
    Compare("Start-up to first paint, window only (TForm1)", "startup_window_tform1",
            "startup_window_bare_qwidget");
}

void PrintMemoryTable() {
    const ChartFiles& largest = Files().Of(BenchChart::Largest);
    const long bare = ProbePeakKilobytes({});
    const long withChart = ProbePeakKilobytes({largest.Chart, largest.Data});
    const long chartKilobytes = long{largest.Width} * largest.Height * 4 / 1024;
    const long floor = bare < 0 ? -1 : bare + 2 * chartKilobytes;
    std::printf("\n%-64s %11s   %-26s %11s %7s\n", "Peak resident memory", "Figure", "Floor",
                "Floor", "Ratio");
    std::printf("%s\n", std::string(140, '-').c_str());
    char ratio[32] = "-";
    if (withChart > 0 && floor > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2fx", static_cast<double>(withChart) / floor);
    }
    std::printf(
        "%-64s %8ld MB   %-26s %8ld MB %7s\n",
        ("Window with the " + SizeName(BenchChart::Largest) + " chart, 3 slider changes").c_str(),
        withChart / 1024, "bare window + two charts", floor / 1024, ratio);
    std::printf("    bare window: %ld MB; one chart: %ld MB\n", bare / 1024, chartKilobytes / 1024);
    std::fflush(stdout);
}

}  // namespace trailvane::bench
