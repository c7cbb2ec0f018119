// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/StarDots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace trailvane {

namespace {

// The least contrast a dot needs whatever the picture, in luminance steps.
constexpr int LeastContrast = 16;
// A dot stands out by at least this part of the picture's strongest contrast, which keeps faint
// grid lines, shading and scanner noise out of the dots.
constexpr double ShareOfStrongest = 0.3;
// The part of the strongest contrast below which a pixel adds nothing to a dot's centre; below
// ShareOfStrongest, above a chart's faint grid.
constexpr double EdgeShare = 0.15;
// Background noise: a dot stands out by this many standard deviations.
constexpr double NoiseDeviations = 6.0;
// Larger blots are no star dots (a legend, a filled shape, a planet's disc is fine under it).
constexpr int LargestSide = 64;
// A dot of this many pixels or fewer is too coarse for its shape to tell: a box of four pixels
// square at most will do, unless it is a short line.
constexpr int SmallDot = 9;
// Round dots: the long axis at most this many times the short one, and this much of the box
// filled (a large disc fills π/4 of it, a disc two pixels across as little as half).
constexpr double MostElongation = 1.6;
constexpr double LeastFill = 0.45;

struct Histogram {
    std::array<std::size_t, 256> Counts{};
    std::size_t Total = 0;

    // The least level that at least half the pixels are at or below.
    int Median() const {
        std::size_t seen = 0;
        for (int level = 0; level < 256; ++level) {
            seen += Counts[static_cast<std::size_t>(level)];
            if (2 * seen >= Total) {
                return level;
            }
        }
        return 255;
    }
};

// One connected group of pixels above the threshold.
struct Blob {
    std::vector<std::pair<int, int>> Pixels;  // x, y
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;

    void Add(int x, int y) {
        if (Pixels.empty()) {
            Left = Right = x;
            Top = Bottom = y;
        }
        Pixels.emplace_back(x, y);
        Left = std::min(Left, x);
        Right = std::max(Right, x);
        Top = std::min(Top, y);
        Bottom = std::max(Bottom, y);
    }

    int BoxWidth() const { return Right - Left + 1; }
    int BoxHeight() const { return Bottom - Top + 1; }

    // Whether each row and each column of the blob is one unbroken run, as in a filled disc and
    // not in letters such as "e" or "α".
    bool Convex() const {
        std::vector<int> rowCount(static_cast<std::size_t>(BoxHeight()), 0);
        std::vector<int> rowFirst(rowCount.size(), Right);
        std::vector<int> rowLast(rowCount.size(), Left);
        std::vector<int> columnCount(static_cast<std::size_t>(BoxWidth()), 0);
        std::vector<int> columnFirst(columnCount.size(), Bottom);
        std::vector<int> columnLast(columnCount.size(), Top);
        for (const auto& [x, y] : Pixels) {
            const auto row = static_cast<std::size_t>(y - Top);
            const auto column = static_cast<std::size_t>(x - Left);
            ++rowCount[row];
            rowFirst[row] = std::min(rowFirst[row], x);
            rowLast[row] = std::max(rowLast[row], x);
            ++columnCount[column];
            columnFirst[column] = std::min(columnFirst[column], y);
            columnLast[column] = std::max(columnLast[column], y);
        }
        for (std::size_t row = 0; row < rowCount.size(); ++row) {
            if (rowCount[row] != rowLast[row] - rowFirst[row] + 1) {
                return false;
            }
        }
        for (std::size_t column = 0; column < columnCount.size(); ++column) {
            if (columnCount[column] != columnLast[column] - columnFirst[column] + 1) {
                return false;
            }
        }
        return true;
    }

    bool Round() const {
        const int count = static_cast<int>(Pixels.size());
        if (BoxWidth() > LargestSide || BoxHeight() > LargestSide || !Convex()) {
            return false;
        }
        if (count <= SmallDot) {
            return BoxWidth() <= 4 && BoxHeight() <= 4 && std::abs(BoxWidth() - BoxHeight()) <= 2;
        }
        if (count < LeastFill * BoxWidth() * BoxHeight()) {
            return false;
        }
        // The spread along the blob's long and short axes, from its second moments.
        double sumX = 0.0;
        double sumY = 0.0;
        double sumXX = 0.0;
        double sumYY = 0.0;
        double sumXY = 0.0;
        for (const auto& [x, y] : Pixels) {
            sumX += x;
            sumY += y;
            sumXX += static_cast<double>(x) * x;
            sumYY += static_cast<double>(y) * y;
            sumXY += static_cast<double>(x) * y;
        }
        const double n = count;
        const double xx = sumXX / n - (sumX / n) * (sumX / n);
        const double yy = sumYY / n - (sumY / n) * (sumY / n);
        const double xy = sumXY / n - (sumX / n) * (sumY / n);
        const double half = std::sqrt((xx - yy) * (xx - yy) / 4.0 + xy * xy);
        const double longAxis = (xx + yy) / 2.0 + half;
        const double shortAxis = (xx + yy) / 2.0 - half;
        return shortAxis > 0.0 && longAxis <= MostElongation * MostElongation * shortAxis;
    }
};

}  // namespace

std::vector<StarDot> FindStarDots(int width, int height, std::span<const std::uint8_t> luminance) {
    std::vector<StarDot> dots;
    if (width <= 0 || height <= 0 ||
        luminance.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return dots;
    }
    Histogram levels;
    for (const std::uint8_t level : luminance) {
        ++levels.Counts[level];
    }
    levels.Total = luminance.size();
    const int background = levels.Median();
    // A dark chart shows its stars light, a light chart dark.
    const bool lightDots = background < 128;
    const auto contrast = [&](std::uint8_t level) {
        return lightDots ? level - background : background - level;
    };
    Histogram deviations;
    int strongest = 0;
    for (int level = 0; level < 256; ++level) {
        const std::size_t count = levels.Counts[static_cast<std::size_t>(level)];
        deviations.Counts[static_cast<std::size_t>(std::abs(level - background))] += count;
        if (count > 0) {
            strongest = std::max(strongest, contrast(static_cast<std::uint8_t>(level)));
        }
    }
    deviations.Total = levels.Total;
    // The median absolute deviation of Gaussian noise is 0.6745 of its standard deviation.
    const double noise = deviations.Median() / 0.6745;
    const double threshold = std::max({static_cast<double>(LeastContrast), NoiseDeviations * noise,
                                       ShareOfStrongest * strongest});
    if (strongest < threshold) {
        return dots;
    }

    const auto w = static_cast<std::size_t>(width);
    const auto at = [&](int x, int y) {
        return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x);
    };
    // Contrast above the floor weighs a pixel in the dot's centre, so that the faint rim an
    // antialiased dot leaves below the threshold counts too and the faint grid under it does not.
    const double floor = EdgeShare * strongest;
    std::vector<std::uint8_t> seen(luminance.size(), 0);
    std::vector<std::size_t> pending;
    std::vector<std::uint8_t> around;
    for (std::size_t start = 0; start < luminance.size(); ++start) {
        if (seen[start] != 0 || contrast(luminance[start]) < threshold) {
            continue;
        }
        Blob blob;
        seen[start] = 1;
        pending.assign(1, start);
        while (!pending.empty()) {
            const std::size_t here = pending.back();
            pending.pop_back();
            const int x = static_cast<int>(here % w);
            const int y = static_cast<int>(here / w);
            blob.Add(x, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
                        continue;
                    }
                    const std::size_t next = at(nx, ny);
                    if (seen[next] == 0 && contrast(luminance[next]) >= threshold) {
                        seen[next] = 1;
                        pending.push_back(next);
                    }
                }
            }
        }
        const bool atEdge =
            blob.Left == 0 || blob.Top == 0 || blob.Right == width - 1 || blob.Bottom == height - 1;
        if (atEdge || !blob.Round()) {
            continue;
        }
        // The blob and the pixels around it, which lie below the threshold: were one above it, it
        // would belong to the blob.
        const int boxWidth = blob.BoxWidth() + 2;
        around.assign(static_cast<std::size_t>(boxWidth * (blob.BoxHeight() + 2)), 0);
        StarDot dot;
        for (const auto& [x, y] : blob.Pixels) {
            dot.Flux += contrast(luminance[at(x, y)]);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    around[static_cast<std::size_t>((y + dy - blob.Top + 1) * boxWidth + x + dx -
                                                    blob.Left + 1)] = 1;
                }
            }
        }
        double weight = 0.0;
        double weightX = 0.0;
        double weightY = 0.0;
        for (int y = blob.Top - 1; y <= blob.Bottom + 1; ++y) {
            for (int x = blob.Left - 1; x <= blob.Right + 1; ++x) {
                if (around[static_cast<std::size_t>((y - blob.Top + 1) * boxWidth + x - blob.Left +
                                                    1)] == 0) {
                    continue;
                }
                const double above = std::max(0.0, contrast(luminance[at(x, y)]) - floor);
                weight += above;
                weightX += above * x;
                weightY += above * y;
            }
        }
        dot.Centre = {weightX / weight, weightY / weight};
        dot.Pixels = static_cast<int>(blob.Pixels.size());
        dots.push_back(dot);
    }
    std::stable_sort(dots.begin(), dots.end(),
                     [](const StarDot& a, const StarDot& b) { return a.Flux > b.Flux; });
    return dots;
}

const StarDot* NearestStarDot(std::span<const StarDot> dots, ChartPoint place, double radius) {
    const StarDot* nearest = nullptr;
    double best = radius;
    for (const StarDot& dot : dots) {
        const double miss = std::hypot(dot.Centre.X - place.X, dot.Centre.Y - place.Y);
        if (miss <= best) {
            best = miss;
            nearest = &dot;
        }
    }
    return nearest;
}

}  // namespace trailvane
