// SPDX-License-Identifier: GPL-3.0-or-later
// The analysis page's work after a day's step of the range on the viewer page, over a season of
// real Perseids: the trails in the new range handed over, the radiant and showers found again and
// the table refilled; and that with the chart painted as well. Both are set beside the viewer's
// own redraw for a slider step.

#include <QCoreApplication>
#include <QImage>
#include <array>
#include <memory>
#include <vector>

#include "analysis_ui/AnalysisPage.h"
#include "analysis_ui/ChartView.h"
#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "bench/LoadedWindow.h"

namespace trailvane::bench {

namespace {

// The window with the Perseid season's chart, calibrated beside it, and its 1024 trails opened on
// the viewer page.
struct AnalysedWindow {
    LoadedWindow Window;

    // Returns an empty string on success, otherwise what went wrong.
    std::string Open() {
        const RealNight& season = PerseidSeason();
        return Window.Open(season.Chart, season.Data);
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
enum class StepPart { Whole, Painted, GuiThread, FirstAnswer };

void AnalysisAfterSliderStep(benchmark::State& state, StepPart part) {
    auto window = std::make_unique<AnalysedWindow>();
    if (const std::string failure = window->Open(); !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    TForm1& form = window->Window.Form;
    AnalysisPage& page = *form.AnalysisPage1;
    // The range steps on by a day and back: days 1-12 of the season, then 2-13.
    const std::array<std::vector<NumberedRecord>, 2> ranges{SeasonDays(1, 12), SeasonDays(2, 13)};
    form.RefreshAnalysis(ranges[1]);
    AwaitAnalysis(page);
    std::size_t step = 0;
    for (auto _ : state) {
        // The hand-over of a slider step: the records of the range the viewer has just drawn.
        const std::vector<NumberedRecord>& range = ranges[step++ % 2];
        form.RefreshAnalysis(range);
        if (part == StepPart::FirstAnswer) {
            // Until the page shows this step's first answer; the whole one is awaited untimed.
            while (page.IsBusy() && !(page.Session().Result().FirstAnswer &&
                                      page.Session().Result().Rows.size() == range.size())) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            state.PauseTiming();
            AwaitAnalysis(page);
            state.ResumeTiming();
            continue;
        }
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
    if (!result.HasFoundRadiant() || result.Rows.size() != ranges[(step + 1) % 2].size()) {
        state.SkipWithError("the season's days did not give a radiant that stands out");
        return;
    }
    state.counters["trails"] = static_cast<double>(result.Rows.size());
    state.counters["radiant_used"] = result.Radiant->Used;
}

}  // namespace

void RegisterAnalysisBenchmarks() {
    Add("analysis_after_slider_season",
        [](benchmark::State& s) { AnalysisAfterSliderStep(s, StepPart::Whole); });
    Add("analysis_painted_season",
        [](benchmark::State& s) { AnalysisAfterSliderStep(s, StepPart::Painted); });
    // The timed share is a thousandth of each step: a fixed count keeps the run short.
    Add("analysis_gui_thread_season", [](benchmark::State& s) {
        AnalysisAfterSliderStep(s, StepPart::GuiThread);
    })->Iterations(5);
    Add("analysis_first_answer_season",
        [](benchmark::State& s) { AnalysisAfterSliderStep(s, StepPart::FirstAnswer); });
    Compare("First answer shown after a day's step of the season, 1200x900",
            "analysis_first_answer_season", "slider_change_641x481");
    Compare("Analysis after a day's step of the Perseid season, 12 of 24 days, 1200x900",
            "analysis_after_slider_season", "slider_change_641x481");
    Compare("Analysis after a day's step and its chart painted, 1200x900",
            "analysis_painted_season", "slider_change_641x481");
    Compare("Analysis after a day's step, GUI thread only (the rest runs beside it)",
            "analysis_gui_thread_season", "slider_change_641x481");
}

}  // namespace trailvane::bench
