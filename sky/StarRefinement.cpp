// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/StarRefinement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

// A picture with fewer dots than this shows no stars to refine against.
constexpr std::size_t LeastDots = 8;
// The brightest stars and dots from which the first shift, turn and stretch is guessed.
constexpr std::size_t GuessStars = 20;
constexpr std::size_t GuessDots = 30;
// The dots that the guessed places of the brightest stars are scored against: enough to hold the
// brightest stars' dots, few enough that a wrong guess rarely lands on one.
constexpr std::size_t ScoreDots = 50;
// How far the rough calibration's scale may be off, by this factor either way. Its turn may be
// anything: near a pole a centre two degrees off turns the chart by tens of degrees.
constexpr double MostStretch = 1.25;
// The least tolerance of a match, in pixels.
constexpr double LeastTolerance = 1.5;

double Distance(ChartPoint a, ChartPoint b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// Dots sorted into square cells, for the nearest dot to a place.
class DotGrid {
public:
    DotGrid(std::span<const StarDot> dots, std::size_t count, const ChartSize& size, double cell)
        : m_dots(dots.first(std::min(count, dots.size()))),
          m_cell(cell),
          m_columns(static_cast<int>(size.Width / cell) + 1),
          m_rows(static_cast<int>(size.Height / cell) + 1),
          m_cells(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows)) {
        for (std::size_t i = 0; i < m_dots.size(); ++i) {
            if (const auto at = Cell(m_dots[i].Centre)) {
                m_cells[*at].push_back(i);
            }
        }
    }

    struct Nearest {
        std::size_t Dot = 0;
        double Distance = std::numeric_limits<double>::infinity();
        double Second = std::numeric_limits<double>::infinity();  // the next nearest dot
    };

    // The nearest dot within radius of a place, and how far the next nearest is; none when no dot
    // is within the radius.
    std::optional<Nearest> Find(ChartPoint place, double radius) const {
        Nearest nearest;
        const int reach = static_cast<int>(std::ceil(radius / m_cell));
        const int column = static_cast<int>(std::floor(place.X / m_cell));
        const int row = static_cast<int>(std::floor(place.Y / m_cell));
        for (int r = std::max(row - reach, 0); r <= std::min(row + reach, m_rows - 1); ++r) {
            for (int c = std::max(column - reach, 0); c <= std::min(column + reach, m_columns - 1);
                 ++c) {
                for (const std::size_t i : m_cells[Index(c, r)]) {
                    const double d = Distance(place, m_dots[i].Centre);
                    if (d < nearest.Distance) {
                        nearest.Second = nearest.Distance;
                        nearest = {i, d, nearest.Second};
                    } else if (d < nearest.Second) {
                        nearest.Second = d;
                    }
                }
            }
        }
        if (!(nearest.Distance <= radius)) {
            return std::nullopt;
        }
        return nearest;
    }

private:
    std::size_t Index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(column);
    }

    std::optional<std::size_t> Cell(ChartPoint place) const {
        const int column = static_cast<int>(std::floor(place.X / m_cell));
        const int row = static_cast<int>(std::floor(place.Y / m_cell));
        if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) {
            return std::nullopt;
        }
        return Index(column, row);
    }

    std::span<const StarDot> m_dots;
    double m_cell;
    int m_columns;
    int m_rows;
    std::vector<std::vector<std::size_t>> m_cells;
};

// A shift, turn and stretch of chart pixels: p -> To + Factor * turned(p - From).
struct Similarity {
    ChartPoint From;
    ChartPoint To;
    double Factor = 1.0;
    double Cos = 1.0;
    double Sin = 0.0;

    ChartPoint operator()(ChartPoint p) const {
        const double u = p.X - From.X;
        const double v = p.Y - From.Y;
        return {To.X + Factor * (Cos * u - Sin * v), To.Y + Factor * (Sin * u + Cos * v)};
    }
};

// How many of the places land within tolerance of a dot, and how far they land in all.
struct Score {
    std::size_t Hits = 0;
    double Misses = 0.0;

    bool operator>(const Score& other) const {
        return Hits > other.Hits || (Hits == other.Hits && Misses < other.Misses);
    }
};

Score ScorePlaces(const std::vector<ChartPoint>& places, const Similarity& move,
                  const DotGrid& grid, double tolerance) {
    Score score;
    for (const ChartPoint& place : places) {
        if (const auto nearest = grid.Find(move(place), tolerance)) {
            ++score.Hits;
            score.Misses += nearest->Distance;
        }
    }
    return score;
}

// The shift, turn and stretch that brings the most of the brightest stars' rough places onto the
// brightest dots: each pair of bright stars set on each pair of bright dots whose distance the
// rough calibration's error allows.
Similarity GuessMove(const std::vector<ChartPoint>& stars, std::span<const StarDot> dots,
                     const ChartSize& size, double tolerance) {
    const DotGrid scoreGrid(dots, ScoreDots, size, tolerance);
    const std::size_t starCount = std::min(GuessStars, stars.size());
    const std::size_t dotCount = std::min(GuessDots, dots.size());
    const std::vector<ChartPoint> places(stars.begin(), stars.begin() + starCount);
    const double diagonal = std::hypot(size.Width, size.Height);
    Similarity best;
    Score bestScore = ScorePlaces(places, best, scoreGrid, tolerance);
    for (std::size_t i = 0; i < starCount; ++i) {
        for (std::size_t j = i + 1; j < starCount; ++j) {
            const double su = places[j].X - places[i].X;
            const double sv = places[j].Y - places[i].Y;
            const double starLength = std::hypot(su, sv);
            // Pairs too close together decide the turn and stretch poorly.
            if (starLength < 0.05 * diagonal) {
                continue;
            }
            for (std::size_t a = 0; a < dotCount; ++a) {
                for (std::size_t b = 0; b < dotCount; ++b) {
                    if (a == b) {
                        continue;
                    }
                    const double du = dots[b].Centre.X - dots[a].Centre.X;
                    const double dv = dots[b].Centre.Y - dots[a].Centre.Y;
                    const double factor = std::hypot(du, dv) / starLength;
                    if (factor > MostStretch || factor < 1.0 / MostStretch) {
                        continue;
                    }
                    const double turn = std::atan2(dv, du) - std::atan2(sv, su);
                    const Similarity move{places[i], dots[a].Centre, factor, std::cos(turn),
                                          std::sin(turn)};
                    const Score score = ScorePlaces(places, move, scoreGrid, tolerance);
                    if (score > bestScore) {
                        bestScore = score;
                        best = move;
                    }
                }
            }
        }
    }
    return best;
}

// Each star matched to its nearest dot within tolerance of its expected place, when no other dot
// is nearly as near; a dot that several stars reach goes to the nearest of them.
std::vector<StarMatch> MatchStars(const std::vector<const Star*>& stars,
                                  const std::vector<ChartPoint>& expected,
                                  std::span<const StarDot> dots, const DotGrid& grid,
                                  double tolerance) {
    struct Claim {
        std::size_t Star = 0;
        double Distance = std::numeric_limits<double>::infinity();
    };
    std::vector<std::optional<Claim>> claims(dots.size());
    for (std::size_t k = 0; k < stars.size(); ++k) {
        const auto nearest = grid.Find(expected[k], tolerance);
        if (!nearest || nearest->Second < 2.0 * nearest->Distance + 0.5 * LeastTolerance) {
            continue;
        }
        std::optional<Claim>& claim = claims[nearest->Dot];
        if (!claim || nearest->Distance < claim->Distance) {
            claim = Claim{k, nearest->Distance};
        }
    }
    std::vector<StarMatch> matches;
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (claims[i]) {
            matches.push_back({dots[i].Centre, stars[claims[i]->Star]->Sky});
        }
    }
    return matches;
}

// The matches a calibration puts within limit pixels of their dots.
std::vector<StarMatch> WithinResidual(const std::vector<StarMatch>& matches,
                                      const ChartCalibration& calibration, const ChartSize& size,
                                      double limit) {
    std::vector<StarMatch> kept;
    for (const StarMatch& match : matches) {
        const std::optional<ChartPoint> placed = SkyToPixel(calibration, size, match.Sky);
        if (placed && Distance(*placed, match.Pixel) <= limit) {
            kept.push_back(match);
        }
    }
    return kept;
}

double MedianResidual(const std::vector<StarMatch>& matches, const ChartCalibration& calibration,
                      const ChartSize& size) {
    std::vector<double> residuals;
    for (const StarMatch& match : matches) {
        const std::optional<ChartPoint> placed = SkyToPixel(calibration, size, match.Sky);
        residuals.push_back(placed ? Distance(*placed, match.Pixel)
                                   : std::numeric_limits<double>::infinity());
    }
    const auto middle = residuals.begin() + static_cast<std::ptrdiff_t>(residuals.size() / 2);
    std::nth_element(residuals.begin(), middle, residuals.end());
    return residuals.empty() ? 0.0 : *middle;
}

std::string Fixed(double value) {
    std::string text = FormatNumber(value, 1);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

}  // namespace

StarRefinement RefineCalibration(const ChartCalibration& rough, std::span<const StarDot> dots,
                                 const StarCatalogue& catalogue, const ChartSize& size,
                                 double maxResidual) {
    if (dots.size() < LeastDots) {
        throw CalibrationError(texts::NoStarDots(dots.size()));
    }
    const double diagonal = std::hypot(size.Width, size.Height);
    // Stars a little beyond the edges too, since the rough calibration may put them outside.
    const std::vector<ChartStar> field =
        catalogue.OnChart(rough, size, std::numeric_limits<double>::infinity(), 0.1 * diagonal);
    // About as many stars as there are dots: the chart shows the brightest ones.
    const std::size_t used = std::min(field.size(), std::max<std::size_t>(30, 3 * dots.size() / 2));
    std::vector<const Star*> stars;
    std::vector<ChartPoint> roughPlaces;
    std::vector<ChartPoint> insidePlaces;
    for (std::size_t k = 0; k < used; ++k) {
        stars.push_back(field[k].Entry);
        roughPlaces.push_back(field[k].Pixel);
        const ChartPoint p = field[k].Pixel;
        if (p.X >= 0 && p.Y >= 0 && p.X <= size.Width - 1 && p.Y <= size.Height - 1) {
            insidePlaces.push_back(p);
        }
    }
    // Wide enough for a similarity to stand in for a rough gnomonic projection near the edges.
    double tolerance = std::max(4.0, 0.015 * diagonal);
    const Similarity move = GuessMove(insidePlaces, dots, size, tolerance);
    std::vector<ChartPoint> expected;
    for (const ChartPoint& place : roughPlaces) {
        expected.push_back(move(place));
    }

    const DotGrid grid(dots, dots.size(), size, tolerance);
    std::optional<CalibrationFit> fit;
    std::vector<StarMatch> matches;
    // The brightest stars first, then ever more, each round's fit placing the next round's stars.
    std::size_t count = std::min(stars.size(), 2 * GuessStars);
    for (int round = 0; round < 12; ++round) {
        const std::vector<const Star*> some(stars.begin(), stars.begin() + count);
        const std::vector<ChartPoint> places(expected.begin(), expected.begin() + count);
        std::vector<StarMatch> found = MatchStars(some, places, dots, grid, tolerance);
        if (found.size() < 3) {
            break;
        }
        CalibrationFit next = FitCalibration(found, size, std::numeric_limits<double>::infinity());
        // Matches far beyond the typical one are wrong stars; fit again without them.
        const double typical = MedianResidual(found, next.Calibration, size);
        std::vector<StarMatch> kept =
            WithinResidual(found, next.Calibration, size, std::max(1.0, 4.0 * typical));
        if (kept.size() < 3) {
            break;
        }
        if (kept.size() != found.size()) {
            next = FitCalibration(kept, size, std::numeric_limits<double>::infinity());
        }
        const bool settled = count == stars.size() && kept.size() == matches.size();
        fit = next;
        matches = std::move(kept);
        tolerance = std::max(LeastTolerance, std::min(tolerance, 5.0 * fit->RmsResidual));
        for (std::size_t k = 0; k < stars.size(); ++k) {
            expected[k] = SkyToPixel(fit->Calibration, size, stars[k]->Sky)
                              .value_or(ChartPoint{-diagonal, -diagonal});
        }
        if (settled) {
            break;
        }
        count = std::min(stars.size(), 2 * count);
    }
    // Stars that land close to a dot by chance: as many as the dots cover of the chart around
    // each star's place. A fit that holds matches many times more.
    const double close = std::max(2.0 * maxResidual, 2.0);
    const double chance = static_cast<double>(stars.size()) * static_cast<double>(dots.size()) *
                          std::numbers::pi * close * close /
                          (static_cast<double>(size.Width) * static_cast<double>(size.Height));
    const std::size_t closeMatches =
        fit ? WithinResidual(matches, fit->Calibration, size, close).size() : 0;
    if (closeMatches < LeastRefinedStars || static_cast<double>(closeMatches) < 3.0 * chance) {
        throw CalibrationError(texts::TooFewStarsMatched(closeMatches, dots.size()));
    }
    if (!(fit->RmsResidual <= maxResidual)) {
        throw CalibrationError(
            texts::RefinementRefused(Fixed(fit->RmsResidual), Fixed(maxResidual)));
    }
    fit->Calibration.Site = rough.Site;
    return {*fit, matches};
}

}  // namespace trailvane
