// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/ChartPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <span>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

constexpr double Degree = std::numbers::pi / 180.0;

// Disc radius: the faintest stars shown get the least, each magnitude brighter a step more.
constexpr double LeastRadius = 1.3;
constexpr double RadiusStep = 0.75;
constexpr double LargestRadius = 7.0;

// Grid steps to choose from, so that a handful of lines cross the chart: declination in degrees,
// right ascension in degrees of whole minutes of time (10 min, 20 min, 30 min, 1 h, 2 h, 3 h, 6 h).
constexpr std::array<double, 7> DecSteps{1.0, 2.0, 5.0, 10.0, 15.0, 20.0, 30.0};
constexpr std::array<double, 7> RaSteps{2.5, 5.0, 7.5, 15.0, 30.0, 45.0, 90.0};
constexpr double GridLinesAcross = 6.0;
// Grid lines are drawn as straight pieces of about this many pixels.
constexpr double GridPiece = 8.0;

// Labels: their letter height, how much room a letter takes across, and the gap to discs.
constexpr double LabelPixels = 11.0;
constexpr double LetterWidth = 0.62;
constexpr double LabelGap = 3.0;

struct Box {
    double Left = 0.0;
    double Top = 0.0;
    double Right = 0.0;
    double Bottom = 0.0;

    bool Overlaps(const Box& other) const {
        return Left < other.Right && other.Left < Right && Top < other.Bottom && other.Top < Bottom;
    }
};

double CornerAngle(const ChartRequest& request, double scale) {
    const double halfDiagonal = std::hypot(request.Size.Width - 1, request.Size.Height - 1) / 2.0;
    return std::atan(halfDiagonal / scale) / Degree;
}

double Separation(SkyPoint a, SkyPoint b) {
    const double cosine =
        std::sin(a.Dec * Degree) * std::sin(b.Dec * Degree) +
        std::cos(a.Dec * Degree) * std::cos(b.Dec * Degree) * std::cos((a.Ra - b.Ra) * Degree);
    return std::acos(std::clamp(cosine, -1.0, 1.0)) / Degree;
}

double StepFor(std::span<const double> steps, double span) {
    for (const double step : steps) {
        if (step >= span / GridLinesAcross) {
            return step;
        }
    }
    return steps.back();
}

// Sky places along a line, as chart pixels, cut into pieces where the line leaves the part of
// the sky the chart shows.
class GridTracer {
public:
    GridTracer(const ChartPlan& plan, double reach) : m_plan(plan), m_reach(reach) {}

    void Add(SkyPoint sky) {
        const std::optional<ChartPoint> pixel =
            Separation(sky, m_plan.Calibration.Centre) <= m_reach
                ? SkyToPixel(m_plan.Calibration, m_plan.Request.Size, sky)
                : std::nullopt;
        if (pixel) {
            m_piece.push_back(*pixel);
        } else {
            End();
        }
    }

    void End() {
        if (m_piece.size() >= 2) {
            m_lines.push_back(std::move(m_piece));
        }
        m_piece.clear();
    }

    std::vector<std::vector<ChartPoint>> Take() {
        End();
        return std::move(m_lines);
    }

private:
    const ChartPlan& m_plan;
    double m_reach;
    std::vector<ChartPoint> m_piece;
    std::vector<std::vector<ChartPoint>> m_lines;
};

void PlanGrid(ChartPlan& plan) {
    const ChartRequest& request = plan.Request;
    const double ppd = request.PixelsPerDegree;
    plan.DecStep = StepFor(DecSteps, request.Size.Height / ppd);
    const double squeeze = std::max(std::cos(request.Centre.Dec * Degree), 0.1);
    plan.RaStep = StepFor(RaSteps, request.Size.Width / ppd / squeeze);
    // Every place within this distance of the centre may be on the chart.
    const double reach = CornerAngle(request, plan.Calibration.Scale) + 2.0;
    const double piece = std::clamp(GridPiece / ppd, 0.01, 1.0);
    GridTracer tracer(plan, reach);
    // Lines of right ascension stop at the last circle of declination before each pole, where
    // they would all run together.
    const double lastDec = 90.0 - plan.DecStep;
    for (double ra = 0.0; ra < 360.0 - 1e-9; ra += plan.RaStep) {
        for (double dec = -lastDec; dec <= lastDec + 1e-9; dec += piece) {
            tracer.Add({ra, std::min(dec, lastDec)});
        }
        tracer.End();
    }
    for (double dec = -lastDec; dec <= lastDec + 1e-9; dec += plan.DecStep) {
        const double raPiece = std::min(piece / std::cos(dec * Degree), 5.0);
        for (double ra = 0.0; ra <= 360.0; ra += raPiece) {
            tracer.Add({std::min(ra, 360.0), dec});
        }
        tracer.End();
    }
    plan.Grid = tracer.Take();
}

// How many code points a text has, for its width.
std::size_t Letters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A star's disc with the gap a label keeps from it, and its magnitude: a label may cover the disc
// of a much fainter star when it has no other room.
struct DiscBox {
    Box Area;
    double Magnitude = 0.0;
};

// Where a label may stand beside a star, nearest first: right, left, above and below on the
// diagonals and straight, then the same a half and a whole letter height farther out.
std::vector<ChartPoint> LabelOrigins(ChartPoint star, double radius, double width) {
    std::vector<ChartPoint> origins;
    for (const double farther : {0.0, 0.5 * LabelPixels, 1.0 * LabelPixels}) {
        const double r = radius + LabelGap + 1.0 + farther;
        const double x = star.X;
        const double y = star.Y;
        const double d = r * 0.7;
        for (const ChartPoint origin :
             {ChartPoint{x + r, y + 0.35 * LabelPixels},
              ChartPoint{x - r - width, y + 0.35 * LabelPixels}, ChartPoint{x + d, y - d},
              ChartPoint{x + d, y + d + 0.8 * LabelPixels}, ChartPoint{x - d - width, y - d},
              ChartPoint{x - d - width, y + d + 0.8 * LabelPixels},
              ChartPoint{x - width / 2.0, y - r},
              ChartPoint{x - width / 2.0, y + r + 0.8 * LabelPixels}}) {
            origins.push_back(origin);
        }
    }
    return origins;
}

void PlanLabels(ChartPlan& plan) {
    const ChartSize& size = plan.Request.Size;
    plan.LabelPixels = LabelPixels;
    const auto most = static_cast<std::size_t>(
        std::clamp(static_cast<double>(size.Width) * size.Height / 25000.0, 6.0, 80.0));
    std::vector<DiscBox> discs;
    for (const PlannedStar& star : plan.Stars) {
        discs.push_back(
            {{star.Pixel.X - star.Radius - LabelGap, star.Pixel.Y - star.Radius - LabelGap,
              star.Pixel.X + star.Radius + LabelGap, star.Pixel.Y + star.Radius + LabelGap},
             star.Entry->Magnitude});
    }
    std::vector<Box> taken;
    // Stars are kept faintest first; labels go to the brightest, as atlases name them.
    for (auto star = plan.Stars.rbegin(); star != plan.Stars.rend() && plan.Labels.size() < most;
         ++star) {
        const Star& entry = *star->Entry;
        if (entry.Bayer == GreekLetter::None && entry.Flamsteed == 0) {
            continue;
        }
        const std::string text = FormatDesignation(entry);
        const double width = LetterWidth * LabelPixels * static_cast<double>(Letters(text));
        const std::vector<ChartPoint> origins = LabelOrigins(star->Pixel, star->Radius, width);
        // First where the label covers no disc; failing that, where it covers only discs of
        // stars two magnitudes fainter: a bright star's name matters more than a faint dot.
        for (const double faintestBlocking :
             {std::numeric_limits<double>::infinity(), entry.Magnitude + 2.0}) {
            const auto fits = [&](const ChartPoint& origin) {
                const Box box{origin.X - 1.0, origin.Y - 0.85 * LabelPixels - 1.0,
                              origin.X + width + 1.0, origin.Y + 0.25 * LabelPixels + 1.0};
                const bool inside = box.Left >= 0 && box.Top >= 0 && box.Right <= size.Width - 1 &&
                                    box.Bottom <= size.Height - 1;
                const auto blocks = [&](const DiscBox& disc) {
                    return disc.Magnitude < faintestBlocking && box.Overlaps(disc.Area);
                };
                const auto overlaps = [&](const Box& other) { return box.Overlaps(other); };
                return inside && std::none_of(discs.begin(), discs.end(), blocks) &&
                       std::none_of(taken.begin(), taken.end(), overlaps);
            };
            const auto found = std::find_if(origins.begin(), origins.end(), fits);
            if (found != origins.end()) {
                plan.Labels.push_back({*found, text});
                taken.push_back({found->X - 1.0, found->Y - 0.85 * LabelPixels - 1.0,
                                 found->X + width + 1.0, found->Y + 0.25 * LabelPixels + 1.0});
                break;
            }
        }
    }
}

}  // namespace

ChartCalibration MadeChartCalibration(const ChartRequest& request) {
    ChartCalibration calibration;
    calibration.Centre = request.Centre;
    // A degree at the tangent point spans tan(1°) ≈ 1° of the tangent plane: one radian of the
    // plane is 180/π degrees there.
    calibration.Scale = request.PixelsPerDegree / Degree;
    calibration.Rotation = 0.0;
    calibration.EastLeft = true;
    return calibration;
}

void CheckChartRequest(const ChartRequest& request) {
    if (!(request.PixelsPerDegree > 0.0) || !std::isfinite(request.PixelsPerDegree)) {
        throw ChartError(std::string(texts::ChartScaleNotPositive));
    }
    const ChartSize& size = request.Size;
    if (size.Width < SmallestChartSide || size.Height < SmallestChartSide ||
        size.Width > LargestChartSide || size.Height > LargestChartSide) {
        throw ChartError(texts::ChartSideOutOfRange(size.Width, size.Height));
    }
    if (!(std::abs(request.Centre.Dec) <= 90.0) || !(request.Centre.Ra >= 0.0) ||
        !(request.Centre.Ra <= 360.0)) {
        throw ChartError(std::string(texts::ChartDecOutOfRange));
    }
    const double corner = CornerAngle(request, MadeChartCalibration(request).Scale);
    if (corner > WidestChartCorner) {
        throw ChartError(texts::ChartFieldTooWide(FormatNumber(corner, 0)));
    }
    if (!(request.LimitingMagnitude >= BrightestLimit &&
          request.LimitingMagnitude <= FaintestLimit)) {
        throw ChartError(std::string(texts::ChartLimitOutOfRange));
    }
}

ChartPlan PlanChart(const ChartRequest& request, const StarCatalogue& catalogue) {
    CheckChartRequest(request);
    ChartPlan plan;
    plan.Request = request;
    plan.Calibration = MadeChartCalibration(request);
    const std::vector<ChartStar> onChart =
        catalogue.OnChart(plan.Calibration, request.Size, request.LimitingMagnitude, LargestRadius);
    for (auto star = onChart.rbegin(); star != onChart.rend(); ++star) {
        const double radius = std::min(
            LargestRadius,
            LeastRadius + RadiusStep * (request.LimitingMagnitude - star->Entry->Magnitude));
        plan.Stars.push_back({star->Pixel, radius, star->Entry});
    }
    PlanGrid(plan);
    PlanLabels(plan);
    return plan;
}

std::string ChartFileName(const ChartRequest& request) {
    const auto padded = [](long value, std::size_t digits) {
        const std::string text = std::to_string(value);
        return std::string(digits > text.size() ? digits - text.size() : 0, '0') + text;
    };
    // 359.6° of right ascension is 0° again, not 360°.
    const long ra = (std::lround(request.Centre.Ra) % 360 + 360) % 360;
    const long dec = std::lround(request.Centre.Dec);
    return "chart-ra" + padded(ra, 3) + "-dec" + (dec < 0 ? "-" : "+") + padded(std::labs(dec), 2) +
           ".bmp";
}

}  // namespace trailvane
