// SPDX-License-Identifier: GPL-3.0-or-later
// trailvane-radiant as a user runs it, a whole process from start to exit, on the real Perseid
// night and on the Perseid season; beside the same runs of another build of it when
// TRAILVANE_BENCH_BASELINE_RADIANT names one (scripts/bench.sh --baseline-radiant), so that two
// builds are timed side by side in one run.

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <string>

#include "bench/Bench.h"
#include "bench/Fixtures.h"

namespace trailvane::bench {

namespace {

// Runs the program on the night's data file and chart, its output thrown away; fails the row
// unless it ends with status 0 (a radiant found and reported).
void RunRadiant(benchmark::State& state, const QString& program, const RealNight& night) {
    const QStringList arguments{night.Data, QStringLiteral("--chart"), night.Chart,
                                QStringLiteral("--calibration"),
                                night.Chart.chopped(4) + QStringLiteral(".cal")};
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            state.SkipWithError(("trailvane-radiant failed: " + program.toStdString()).c_str());
            break;
        }
    }
}

// Registers the night's row, beside the baseline's run when one is named.
void AddNight(const std::string& name, const std::string& title, const RealNight& (*night)()) {
    // Whole processes of a second or more: one run a repetition keeps the run short.
    Add("radiant_process_" + name, [night](benchmark::State& s) {
        RunRadiant(s, QStringLiteral(TRAILVANE_RADIANT), night());
    })->Iterations(1);
    const char* baseline = std::getenv("TRAILVANE_BENCH_BASELINE_RADIANT");
    if (baseline == nullptr || *baseline == '\0') {
        Compare(title, "radiant_process_" + name, "");
        return;
    }
    const QString other = QString::fromLocal8Bit(baseline);
    Add("radiant_process_baseline_" + name, [night, other](benchmark::State& s) {
        RunRadiant(s, other, night());
    })->Iterations(1);
    Compare(title + ", beside the baseline build", "radiant_process_" + name,
            "radiant_process_baseline_" + name);
}

}  // namespace

void RegisterProcessBenchmarks() {
    AddNight("night_182", "trailvane-radiant, real Perseid night, 182 trails", PerseidNight);
    AddNight("season_1024", "trailvane-radiant, Perseid season, 1024 trails", PerseidSeason);
}

}  // namespace trailvane::bench
