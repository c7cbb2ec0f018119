// SPDX-License-Identifier: GPL-3.0-or-later
// Runs every benchmark, then prints each figure next to its floor and their ratio.

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "bench/Bench.h"
#include "platform/DesignFont.h"

namespace trailvane::bench {

namespace {

// Main registers the benchmarks, runs them through a CollectingReporter and then prints the table.
// Compare fills one shared list of rows, while the reporter gathers times and errors under each
// benchmark's name; PrintTable joins the two by that name. So the names given to Add and Compare
// must match exactly, and the table can only be printed once the run is over. A failed benchmark
// lets the others go on and shows up in the exit code.
std::vector<Comparison>& ComparisonList() {
    // Built on the first call, so Compare can add rows without depending on the order in which
    // static objects are set up.
    static std::vector<Comparison> list;
    return list;
}

// Shows every run as usual and keeps each benchmark's time per iteration: the median, least and
// greatest when repetitions were asked for, otherwise the mean of its runs.
class CollectingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        // This reporter takes the place of the library's console output, so without the base call
        // no run would be shown while the benchmarks work.
        benchmark::ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            // The bare function name leaves out suffixes the library adds for settings such as a
            // fixed iteration count or real time, so it equals the name passed to Add.
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                // A later error under the same name replaces the earlier one. The failed run adds
                // nothing to the times.
                m_errors[name] = run.error_message;
                continue;
            }
            // Guards the division below against a run that completed no iterations.
            if (run.iterations <= 0) {
                continue;
            }
            // The accumulated time is in seconds whatever unit the console shows, so 0.5 s over
            // 1000 iterations gives 0.0005 s.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Aggregate) {
                // "median" is one of the library's own statistics; "min" and "max" exist only
                // because Add registers them under these very names.
                if (run.aggregate_name == "median") {
                    m_median[name] = seconds;
                } else if (run.aggregate_name == "min") {
                    m_least[name] = seconds;
                } else if (run.aggregate_name == "max") {
                    m_greatest[name] = seconds;
                }
            } else {
                // Single repetitions land here too, but Seconds prefers the median whenever there
                // is one.
                m_sum[name] += seconds;
                m_count[name] += 1;
            }
        }
    }

    // Seconds per iteration, or a negative number when there is no figure.
    double Seconds(const std::string& name) const {
        if (const auto it = m_median.find(name); it != m_median.end()) {
            return it->second;
        }
        if (const auto it = m_count.find(name); it != m_count.end() && it->second > 0) {
            return m_sum.at(name) / it->second;
        }
        return -1.0;
    }

    // The spread of the repetitions, (greatest - least) / median, as text; "-" without repetitions.
    std::string Spread(const std::string& name) const {
        const auto least = m_least.find(name);
        const auto greatest = m_greatest.find(name);
        const double median = Seconds(name);
        // Least and greatest come only from aggregates, so a plain mean from Seconds never gets a
        // spread. The median test also keeps the division below from dividing by zero.
        if (least == m_least.end() || greatest == m_greatest.end() || median <= 0) {
            return "-";
        }
        char text[32];
        // With a least of 9 ms, a greatest of 12 ms and a median of 10 ms this gives "30%".
        std::snprintf(text, sizeof text, "%.0f%%",
                      100.0 * (greatest->second - least->second) / median);
        return text;
    }

    const std::map<std::string, std::string>& Failures() const { return m_errors; }

    // An empty string means that no error was recorded, which is how PrintTable tells a failed
    // benchmark from one that was not run.
    std::string Error(const std::string& name) const {
        const auto it = m_errors.find(name);
        return it == m_errors.end() ? std::string() : it->second;
    }

private:
    std::map<std::string, double> m_median;
    std::map<std::string, double> m_least;
    std::map<std::string, double> m_greatest;
    std::map<std::string, double> m_sum;
    std::map<std::string, int> m_count;
    std::map<std::string, std::string> m_errors;
};

// Picks the unit by size: 0.00025 s prints as "250.00 us", and exactly 0.001 s as "1.00 ms". The
// negative value that Seconds returns for a missing figure becomes "-".
std::string Duration(double seconds) {
    if (seconds < 0) {
        return "-";
    }
    char text[32];
    if (seconds < 1e-6) {
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    } else if (seconds < 1e-3) {
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    }
    return text;
}

// Each figure beside its floor: medians of the repetitions, their spread (range over median) and
// the ratio of the medians. A row whose figure was not run (a filter left it out) is not printed;
// a floor left out leaves its figure alone. Returns false when a benchmark failed to measure: its
// row names the reason instead of a figure.
bool PrintTable(const CollectingReporter& results) {
    std::printf("\n%-64s %11s %7s   %-30s %11s %7s %7s\n", "Measurement", "Median", "Spread",
                "Floor", "Median", "Spread", "Ratio");
    std::printf("%s\n", std::string(144, '-').c_str());
    // Starts from the failures of the whole run, so a failed benchmark that has no row in the
    // table still makes the result false.
    bool measured = results.Failures().empty();
    for (const Comparison& c : Comparisons()) {
        const double figure = results.Seconds(c.Figure);
        const double floor = c.Floor.empty() ? -1.0 : results.Seconds(c.Floor);
        const std::string figureError = results.Error(c.Figure);
        const std::string floorError = c.Floor.empty() ? std::string() : results.Error(c.Floor);
        if (figure <= 0 && figureError.empty()) {
            continue;
        }
        // Tested before any figure is printed: some repetitions may have succeeded and left a
        // time, but one error is enough to withhold the row.
        if (!figureError.empty() || !floorError.empty()) {
            std::printf("%-64s FAILED TO MEASURE\n", c.Title.c_str());
            for (const auto& [name, error] :
                 {std::pair{c.Figure, figureError}, std::pair{c.Floor, floorError}}) {
                if (!error.empty()) {
                    std::printf("    %s: %s\n", name.c_str(), error.c_str());
                }
            }
            measured = false;
            continue;
        }
        // Covers both a row without a floor and a floor that was not run, and keeps zero out of
        // the ratio's divisor.
        if (floor <= 0) {
            std::printf("%-64s %11s %7s\n", c.Title.c_str(), Duration(figure).c_str(),
                        results.Spread(c.Figure).c_str());
            continue;
        }
        char ratio[32];
        // A figure of 3 ms over a floor of 2 ms prints as "1.50x"; above 1 the operation is slower
        // than its floor.
        std::snprintf(ratio, sizeof ratio, "%.2fx", figure / floor);
        std::printf("%-64s %11s %7s   %-30s %11s %7s %7s\n", c.Title.c_str(),
                    Duration(figure).c_str(), results.Spread(c.Figure).c_str(), c.Floor.c_str(),
                    Duration(floor).c_str(), results.Spread(c.Floor).c_str(), ratio);
    }
    // Lists each failed name once more, including those that no row mentions.
    for (const auto& [name, error] : results.Failures()) {
        std::printf("FAILED: %s: %s\n", name.c_str(), error.c_str());
    }
    std::fflush(stdout);
    return measured;
}

// Needs at least one value, as does Greatest: the end iterator of an empty vector must not be
// dereferenced.
double Least(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

double Greatest(const std::vector<double>& values) {
    return *std::max_element(values.begin(), values.end());
}

}  // namespace

// The body is moved into the closure because it runs later, in RunSpecifiedBenchmarks. An
// exception from it becomes that benchmark's error instead of ending the whole program. The
// returned pointer lets the caller add settings, such as Iterations(5) for the GUI thread
// benchmark.
benchmark::internal::Benchmark* Add(const std::string& name,
                                    std::function<void(benchmark::State&)> body) {
    return benchmark::RegisterBenchmark(name.c_str(),
                                        [body = std::move(body)](benchmark::State& state) {
                                            try {
                                                body(state);
                                            } catch (const std::exception& error) {
                                                state.SkipWithError(error.what());
                                            }
                                        })
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond)
        ->ComputeStatistics("min", Least)
        ->ComputeStatistics("max", Greatest);
}

// Rows are printed in the order of these calls. The names are not checked here: a figure that was
// never registered looks like one that was not run, and its row is left out.
void Compare(std::string title, std::string figure, std::string floor) {
    ComparisonList().push_back({std::move(title), std::move(figure), std::move(floor)});
}

const std::vector<Comparison>& Comparisons() {
    return ComparisonList();
}

}  // namespace trailvane::bench

int main(int argc, char* argv[]) {
    // The window benchmarks need no screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt picks its platform while this object is built, so the variable has to be set before it.
    // The 0 passed to setenv keeps a platform the caller has already chosen.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trailvane"));
    QApplication::setFont(trailvane::DesignFont());

    // Qt has by now taken its own options out of argv and this call takes out the benchmark ones,
    // so whatever is left is unknown to both and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Registering only stores the benchmarks, so it must come before the run; the same calls also
    // add the rows of the table.
    trailvane::bench::RegisterDataFileBenchmarks();
    trailvane::bench::RegisterViewerBenchmarks();
    trailvane::bench::RegisterAnalysisBenchmarks();
    trailvane::bench::RegisterStartupBenchmarks();
    trailvane::bench::RegisterRadiantBenchmarks();
    trailvane::bench::RegisterProcessBenchmarks();

    trailvane::bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The result is kept rather than acted on at once, so the memory table is still printed after
    // a failure.
    const bool measured = trailvane::bench::PrintTable(reporter);
    trailvane::bench::PrintMemoryTable();
    benchmark::Shutdown();
    // A non-zero exit code lets a calling script notice the failure without reading the table.
    if (!measured) {
        std::fprintf(stderr, "trailvane_bench: a benchmark failed to measure (see FAILED above)\n");
        return 1;
    }
    return 0;
}
