// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's two hot paths through the real window: a slider change, which reloads the chart and
// draws every trail in range, and a pointer movement, which runs the hover test over every trail.

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <memory>

#include "app/Unit1.h"
#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "platform/TLabel.h"
#include "support/ScriptedInteraction.h"
#include "viewer/DateRange.h"
#include "viewer/Hover.h"

namespace trailvane::bench {

namespace {

using trailvane::support::ScriptedInteraction;

// A window with a chart and 1024 trails opened on the viewer page, as a user would: the chart
// through Button4, then the data file through Button4 with a colour chosen.
struct LoadedWindow {
    ScriptedInteraction Ui;
    TForm1 Form{Ui};

    // Returns an empty string on success, otherwise what went wrong.
    std::string Open(const QString& chart, const QString& data) {
        Ui.QueueFile(chart);
        Form.Button4Click();
        Ui.QueueFile(data);
        Ui.QueueColor(QColor(255, 220, 0));
        Form.Button4Click();
        if (!Ui.Errors.isEmpty() || !Ui.Messages.isEmpty()) {
            return "opening showed a box: " + (Ui.Errors + Ui.Messages).join(" / ").toStdString();
        }
        if (Form.State().Loaded.ChartPath.empty() ||
            Form.State().Loaded.FileRecordCount != TrailCount) {
            return "the chart or the 1024 trails did not load";
        }
        return {};
    }
};

int TrailsInRange(const SharedState& state) {
    int drawn = 0;
    for (const MeteorRecord& r : state.Loaded.Records()) {
        drawn += InRange(r, state.Range) ? 1 : 0;
    }
    return drawn;
}

void SliderChange(benchmark::State& state, bool large) {
    const BenchFiles& files = Files();
    auto window = std::make_unique<LoadedWindow>();
    const std::string failure = window->Open(large ? files.LargeChart : files.SmallChart,
                                             large ? files.LargeData : files.SmallData);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state) {
        window->Form.TrackBar1Change();
    }
    if (!window->Ui.Messages.isEmpty() || !window->Ui.Errors.isEmpty()) {
        state.SkipWithError("the slider change showed a box");
        return;
    }
    state.counters["trails_drawn"] = TrailsInRange(window->Form.State());
}

void DecodeChart(benchmark::State& state, bool large) {
    const BenchFiles& files = Files();
    const QString chart = large ? files.LargeChart : files.SmallChart;
    for (auto _ : state) {
        QImageReader reader(chart, "bmp");
        QImage image;
        if (!reader.read(&image)) {
            state.SkipWithError("the chart did not decode");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

bool MatchesAny(const SharedState& s, TrailPoint pointer) {
    return std::ranges::any_of(s.Loaded.Records(), [pointer](const MeteorRecord& r) {
        return HoverMatches(r, pointer.X, pointer.Y);
    });
}

// A pointer position that passes the hover test of no trail: on the chart if there is one,
// otherwise beside it (1024 trails of realistic length can cover a small chart entirely).
bool FindMiss(const SharedState& s, TrailPoint& miss) {
    for (int y = 0; y < 481; y += 3) {
        for (int x = 0; x < 641; x += 3) {
            if (!MatchesAny(s, {x, y})) {
                miss = {x, y};
                return true;
            }
        }
    }
    for (const TrailPoint beside : {TrailPoint{320, -4000}, TrailPoint{-4000, 240},
                                    TrailPoint{320, 4480}, TrailPoint{4640, 240}}) {
        if (!MatchesAny(s, beside)) {
            miss = beside;
            return true;
        }
    }
    return false;
}

struct HoverCase {
    std::unique_ptr<LoadedWindow> Window = std::make_unique<LoadedWindow>();
    TrailPoint Miss;
    std::string Failure;

    HoverCase() {
        Failure = Window->Open(Files().SmallChart, Files().SmallData);
        if (Failure.empty() && !FindMiss(Window->Form.State(), Miss)) {
            Failure = "every pointer position tried matches a trail";
        }
        // The handler reads the pointer from the screen and takes off the window's frame and the
        // chart's place in it.
        const TForm1& form = Window->Form;
        Window->Ui.SetCursor(QPoint(Miss.X + form.Left() + TForm1::ChartOrigin.X,
                                    Miss.Y + form.Top() + TForm1::ChartOrigin.Y));
    }
};

// After a miss, the readout is emptied on the third movement; the steady state comes after that.
void SettleHover(LoadedWindow& window) {
    for (int i = 0; i < 8; ++i) {
        window.Form.Image2MouseMove();
    }
}

void PointerMoveHandler(benchmark::State& state) {
    HoverCase c;
    if (!c.Failure.empty()) {
        state.SkipWithError(c.Failure.c_str());
        return;
    }
    SettleHover(*c.Window);
    for (auto _ : state) {
        c.Window->Form.Image2MouseMove();
    }
    if (!c.Window->Form.Label5->Caption().isEmpty()) {
        state.SkipWithError("a trail matched the pointer");
    }
    state.counters["pointer_x"] = c.Miss.X;
    state.counters["pointer_y"] = c.Miss.Y;
}

void PointerMovePass(benchmark::State& state) {
    HoverCase c;
    if (!c.Failure.empty()) {
        state.SkipWithError(c.Failure.c_str());
        return;
    }
    SettleHover(*c.Window);
    SharedState& s = c.Window->Form.State();
    int shown = 0;
    const HoverActions actions{
        .Show = [&shown](const MeteorRecord&) { ++shown; },
        .Clear = [] {},
    };
    for (auto _ : state) {
        HoverPass(s.Hover, s.Loaded.Records(), c.Miss.X, c.Miss.Y, actions);
    }
    if (shown != 0) {
        state.SkipWithError("a trail matched the pointer");
    }
}

// The two divisions per trail that the hover test cannot avoid, and nothing else.
void BareDivisions(benchmark::State& state) {
    HoverCase c;
    if (!c.Failure.empty()) {
        state.SkipWithError(c.Failure.c_str());
        return;
    }
    const SharedState& s = c.Window->Form.State();
    const double x = c.Miss.X;
    const double y = c.Miss.Y;
    for (auto _ : state) {
        for (int i = 0; i < TrailCount; ++i) {
            const MeteorRecord& r = s.Loaded.LoadedTable[static_cast<std::size_t>(i)];
            double alongX = (x - r.StartX) / static_cast<double>(r.EndX - r.StartX);
            double alongY = (y - r.StartY) / static_cast<double>(r.EndY - r.StartY);
            benchmark::DoNotOptimize(alongX);
            benchmark::DoNotOptimize(alongY);
        }
    }
    state.counters["divisions"] = 2.0 * TrailCount;
}

}  // namespace

void RegisterViewerBenchmarks() {
    Add("slider_change_641x481", [](benchmark::State& s) { SliderChange(s, false); });
    Add("decode_bmp_641x481", [](benchmark::State& s) { DecodeChart(s, false); });
    Add("slider_change_4000x3000", [](benchmark::State& s) { SliderChange(s, true); });
    Add("decode_bmp_4000x3000", [](benchmark::State& s) { DecodeChart(s, true); });
    Add("pointer_move_handler", PointerMoveHandler);
    Add("pointer_move_hover_pass", PointerMovePass);
    Add("bare_2048_divisions", BareDivisions);

    Compare("Slider change, 1024 trails, 641x481 chart (TrackBar1Change)", "slider_change_641x481",
            "decode_bmp_641x481");
    Compare("Slider change, 1024 trails, 4000x3000 chart (TrackBar1Change)",
            "slider_change_4000x3000", "decode_bmp_4000x3000");
    Compare("Pointer move, 1024 trails, no match (Image2MouseMove)", "pointer_move_handler",
            "bare_2048_divisions");
    Compare("Pointer move, 1024 trails, no match (HoverPass)", "pointer_move_hover_pass",
            "bare_2048_divisions");
}

}  // namespace trailvane::bench
