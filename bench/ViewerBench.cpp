// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's two hot paths through the real window: a slider change, which reloads the chart and
// draws every trail in range, and a pointer movement, which runs the hover test over every trail.
// Each beside its floor, written as the simplest correct code that does the unavoidable work.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "bench/LoadedWindow.h"
#include "model/DataFile.h"
#include "platform/TLabel.h"
#include "viewer/DateRange.h"
#include "viewer/Hover.h"

namespace trailvane::bench {

namespace {

std::vector<MeteorRecord> TrailsInRange(const SharedState& state) {
    std::vector<MeteorRecord> drawn;
    for (const MeteorRecord& r : state.Loaded.Records()) {
        if (InRange(r, state.Range)) {
            drawn.push_back(r);
        }
    }
    return drawn;
}

void SliderChange(benchmark::State& state, BenchChart size) {
    const ChartFiles& files = Files().Of(size);
    auto window = std::make_unique<LoadedWindow>();
    const std::string failure = window->Open(files.Chart, files.Data);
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
    state.counters["trails_drawn"] =
        static_cast<double>(TrailsInRange(window->Form.State()).size());
}

// --- The floor of a slider change -----------------------------------------------------------

// Reads a whole file into a buffer kept from one call to the next.
bool ReadWholeFile(const QString& fileName, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (ok && got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        ok = n > 0;
        got += ok ? static_cast<std::size_t>(n) : 0;
    }
    return ::close(fd) == 0 && ok;
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A bottom-up 24-bit BMP into 32-bit pixels, row by row.
void Convert24(const std::vector<std::uint8_t>& file, int width, int height,
               std::vector<std::uint32_t>& pixels) {
    const std::uint8_t* data = file.data() + LittleEndian32(file.data() + 10);
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = data + rowBytes * static_cast<std::size_t>(height - 1 - y);
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, in += 3) {
            out[x] = 0xFF000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
        }
    }
}

// A one-pixel line, both ends included, stepped incrementally (Bresenham).
void Line(std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1,
          std::uint32_t colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < width && y0 >= 0 && y0 < height) {
            pixels[static_cast<std::size_t>(y0) * width + x0] = colour;
        }
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void SliderFloor(benchmark::State& state, BenchChart size) {
    const ChartFiles& files = Files().Of(size);
    std::vector<MeteorRecord> trails;
    {
        LoadedWindow window;
        const std::string failure = window.Open(files.Chart, files.Data);
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        window.Form.TrackBar1Change();
        trails = TrailsInRange(window.Form.State());
    }
    std::vector<std::uint8_t> file;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(files.Width) * files.Height);
    for (auto _ : state) {
        if (!ReadWholeFile(files.Chart, file)) {
            state.SkipWithError("cannot read the chart");
            break;
        }
        Convert24(file, files.Width, files.Height, pixels);
        for (const MeteorRecord& r : trails) {
            Line(pixels, files.Width, files.Height, r.StartX, r.StartY, r.EndX, r.EndY,
                 0xFFFFDC00u);
        }
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["trails_drawn"] = static_cast<double>(trails.size());
}

// --- Pointer movements ------------------------------------------------------------------------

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

// The handler reads the pointer from the screen and takes off the window's frame and the chart's
// place in it.
void PointAt(LoadedWindow& window, TrailPoint onChart) {
    const TForm1& form = window.Form;
    window.Ui.SetCursor(QPoint(onChart.X + form.Left() + TForm1::ChartOrigin.X,
                               onChart.Y + form.Top() + TForm1::ChartOrigin.Y));
}

struct HoverCase {
    std::unique_ptr<LoadedWindow> Window = std::make_unique<LoadedWindow>();
    TrailPoint Miss;
    std::string Failure;

    HoverCase() {
        const ChartFiles& files = Files().Of(BenchChart::Designed);
        Failure = Window->Open(files.Chart, files.Data);
        if (Failure.empty() && !FindMiss(Window->Form.State(), Miss)) {
            Failure = "every pointer position tried matches a trail";
        }
        PointAt(*Window, Miss);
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

// The hover test in a tight loop: per trail two divisions, each rounded halves to even, and a
// comparison. The benchmark's trails all have extent along both axes.
void HoverFloor(benchmark::State& state) {
    HoverCase c;
    if (!c.Failure.empty()) {
        state.SkipWithError(c.Failure.c_str());
        return;
    }
    const auto records = c.Window->Form.State().Loaded.Records();
    const std::vector<MeteorRecord> trails(records.begin(), records.end());
    const double x = c.Miss.X;
    const double y = c.Miss.Y;
    constexpr double Shift = 6755399441055744.0;  // 1.5 * 2^52: rounds to a whole number
    for (auto _ : state) {
        int matches = 0;
        for (const MeteorRecord& r : trails) {
            const double alongX = (x - r.StartX) / (static_cast<double>(r.EndX) - r.StartX);
            const double alongY = (y - r.StartY) / (static_cast<double>(r.EndY) - r.StartY);
            matches += (alongX + Shift) - Shift == (alongY + Shift) - Shift ? 1 : 0;
        }
        benchmark::DoNotOptimize(matches);
    }
}

// Every trail passes through one point of a window on the screen, so each of the 1024 matches
// repaints the readout at once, as the window does.
void DensePointerMove(benchmark::State& state) {
    constexpr TrailPoint Centre{300, 200};
    MeteorTable dense{};
    for (int i = 0; i < TrailCount; ++i) {
        const int dx = 5 + i % 90;
        const int dy = 3 + (i * 7) % 60;
        dense[static_cast<std::size_t>(i)] = {
            Centre.X - dx, Centre.Y - dy, Centre.X + dx, Centre.Y + dy, 1 + i % 28, 8, 2025};
    }
    const QString data = Files().Folder + QStringLiteral("/dense.tvd");
    WriteDataFile(data.toStdString(), dense, TrailCount);
    LoadedWindow window;
    const std::string failure = window.Open(Files().Of(BenchChart::Designed).Chart, data);
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    window.Form.show();
    QApplication::processEvents();
    PointAt(window, Centre);
    for (auto _ : state) {
        window.Form.Image2MouseMove();
    }
    if (window.Form.Label5->Caption().isEmpty()) {
        state.SkipWithError("no trail matched the pointer");
    }
}

}  // namespace

void RegisterViewerBenchmarks() {
    for (const BenchChart size : BenchCharts) {
        const std::string name = SizeName(size);
        Add("slider_change_" + name, [size](benchmark::State& s) { SliderChange(s, size); });
        Add("slider_floor_" + name, [size](benchmark::State& s) { SliderFloor(s, size); });
        Compare("Slider change, 1024 trails, " + name + " chart (TrackBar1Change)",
                "slider_change_" + name, "slider_floor_" + name);
    }
    Add("pointer_move_handler", PointerMoveHandler);
    Add("pointer_move_hover_pass", PointerMovePass);
    Add("hover_floor", HoverFloor);
    Add("pointer_move_dense_visible", DensePointerMove);

    Compare("Pointer move, 1024 trails, no match (Image2MouseMove)", "pointer_move_handler",
            "hover_floor");
    Compare("Pointer move, 1024 trails, no match (HoverPass)", "pointer_move_hover_pass",
            "hover_floor");
    Compare("Pointer move, 1024 dense trails, visible window (report only)",
            "pointer_move_dense_visible", "");
}

}  // namespace trailvane::bench
