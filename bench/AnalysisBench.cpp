// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis page's work after a slider step on the viewer page: the trails in the new range
// handed over, the radiant and showers found again and the table refilled; and that with the chart
// painted as well. Both are set beside the viewer's own redraw for the same step.

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "analysis_ui/AnalysisPage.h"
#include "analysis_ui/ChartView.h"
#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "bench/LoadedWindow.h"
#include "model/DataFile.h"
#include "picture/QtStrings.h"
#include "sky/Calibration.h"
#include "viewer/DateRange.h"

namespace trailvane::bench {

namespace {

constexpr int ChartWidth = 641;
constexpr int ChartHeight = 481;

// A busy Perseid night on the sample chart: three trails in four fly from the radiant's pixel
// with a pixel of plotting error, the rest in any direction; all between 11 and 13 August 2025.
MeteorTable ConvergingTrails() {
    std::mt19937 engine(1024);
    const auto roll = [&engine](int low, int high) {
        return low + static_cast<int>(engine() % static_cast<unsigned>(high - low + 1));
    };
    constexpr double RadiantX = 288.0;
    constexpr double RadiantY = 177.0;
    MeteorTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        MeteorRecord& r = table[i];
        do {
            r.StartX = roll(0, ChartWidth - 1);
            r.StartY = roll(0, ChartHeight - 1);
            double angle = std::atan2(r.StartY - RadiantY, r.StartX - RadiantX);
            if (i % 4 == 3) {
                angle = roll(0, 359) * std::numbers::pi / 180.0;
            }
            const int length = roll(15, 90);
            r.EndX =
                r.StartX + static_cast<int>(std::lround(length * std::cos(angle))) + roll(-1, 1);
            r.EndY =
                r.StartY + static_cast<int>(std::lround(length * std::sin(angle))) + roll(-1, 1);
        } while (std::hypot(r.StartX - RadiantX, r.StartY - RadiantY) < 20.0 || r.EndX < 0 ||
                 r.EndY < 0 || r.EndX >= ChartWidth || r.EndY >= ChartHeight);
        r.Day = roll(11, 13);
        r.Month = 8;
        r.Year = 2025;
    }
    return table;
}

// The window with the sample chart, calibrated beside it, and the night opened on the viewer page.
struct AnalysedWindow {
    QTemporaryDir Folder;
    LoadedWindow Window;

    // Returns an empty string on success, otherwise what went wrong.
    std::string Open() {
        const QString chart = Folder.filePath(QStringLiteral("chart.bmp"));
        const QString data = Folder.filePath(QStringLiteral("night.tvd"));
        if (!Folder.isValid() || !QFile::copy(Files().Of(BenchChart::Designed).Chart, chart)) {
            return "cannot copy the chart";
        }
        ChartCalibration calibration;
        calibration.Centre = {40.0, 50.0};
        calibration.Scale = 430.0;
        WriteCalibration(CalibrationPathFor(ToPath(chart)), calibration);
        WriteDataFile(ToPath(data), ConvergingTrails(), TrailCount);
        return Window.Open(chart, data);
    }
};

// Lets the page's worker finish and hand its result over, as the event loop does.
void AwaitAnalysis(const AnalysisPage& page) {
    while (page.IsBusy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// What a slider step costs. `Whole`: until the analysis, significance included, is shown;
// `GuiThread`: only what the GUI thread does before it is free for the next event.
enum class StepPart { Whole, Painted, GuiThread };

void AnalysisAfterSliderStep(benchmark::State& state, StepPart part) {
    auto window = std::make_unique<AnalysedWindow>();
    if (const std::string failure = window->Open(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    TForm1& form = window->Window.Form;
    AnalysisPage& page = *form.AnalysisPage1;
    for (auto _ : state) {
        // The hand-over of a slider step: the records of the range the viewer has just drawn.
        form.RefreshAnalysis(RecordsInRange(form.State().Loaded.Records(), form.State().Range));
        page.Recompute();
        if (part == StepPart::GuiThread) {
            state.PauseTiming();
            AwaitAnalysis(page);
            state.ResumeTiming();
            continue;
        }
        AwaitAnalysis(page);
        if (part == StepPart::Painted) {
            const QImage picture = RenderNight(page.Chart->Scene());
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
    const AnalysisResult& result = page.Session().Result();
    if (!result.Radiant || result.Rows.size() != static_cast<std::size_t>(TrailCount)) {
        state.SkipWithError("the 1024 trails did not give a radiant");
        return;
    }
    state.counters["trails"] = static_cast<double>(result.Rows.size());
    state.counters["radiant_used"] = result.Radiant->Used;
}

}  // namespace

void RegisterAnalysisBenchmarks() {
    Add("analysis_after_slider_641x481",
        [](benchmark::State& s) { AnalysisAfterSliderStep(s, StepPart::Whole); });
    Add("analysis_painted_641x481",
        [](benchmark::State& s) { AnalysisAfterSliderStep(s, StepPart::Painted); });
    // The timed share is a thousandth of each step: a fixed count keeps the run short.
    Add("analysis_gui_thread_641x481", [](benchmark::State& s) {
        AnalysisAfterSliderStep(s, StepPart::GuiThread);
    })->Iterations(5);
    Compare("Analysis after a slider step, 1024 trails, 641x481 (Recompute)",
            "analysis_after_slider_641x481", "slider_change_641x481");
    Compare("Analysis after a slider step and its chart painted, 641x481",
            "analysis_painted_641x481", "slider_change_641x481");
    Compare("Analysis after a slider step, GUI thread only (the rest runs beside it)",
            "analysis_gui_thread_641x481", "slider_change_641x481");
}

}  // namespace trailvane::bench
