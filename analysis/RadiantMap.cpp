// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/RadiantMap.h"

#include <erfa.h>

#include <Eigen/Core>
#include <algorithm>
#include <cmath>

#include "analysis/Association.h"
#include "analysis/SolverTerms.h"

namespace trailvane {

namespace {

using namespace solver;

// Viridis (Stéfan van der Walt and Nathaniel Smith, released under CC0), every eighth of its 256
// colours and the last: straight lines between them stay within a unit of the full table.
constexpr std::array<Rgb, 33> ViridisTable{{
    {68, 1, 84},    {71, 13, 96},   {72, 24, 106},  {72, 35, 116},  {71, 45, 123},  {69, 55, 129},
    {66, 64, 134},  {62, 73, 137},  {59, 82, 139},  {55, 91, 141},  {51, 99, 141},  {47, 107, 142},
    {44, 114, 142}, {41, 122, 142}, {38, 130, 142}, {35, 137, 142}, {33, 145, 140}, {31, 152, 139},
    {31, 160, 136}, {34, 167, 133}, {40, 174, 128}, {50, 182, 122}, {63, 188, 115}, {78, 195, 107},
    {94, 201, 98},  {112, 207, 87}, {132, 212, 75}, {152, 216, 62}, {173, 220, 48}, {194, 223, 35},
    {216, 226, 25}, {236, 229, 27}, {253, 231, 37},
}};
// The table's entries stand at these of the full scale's 255 steps.
constexpr double TableStride = 8.0;
constexpr double ScaleSteps = 255.0;

Eigen::Vector3d UnitVector(SkyPoint sky) {
    double c[3];
    eraS2c(sky.Ra * Degree, sky.Dec * Degree, c);
    return {c[0], c[1], c[2]};
}

// A rectangle's sum over a table of running sums with a row and a column of zeros in front.
double BoxSum(const std::vector<double>& sums, int columns, int rows, int c0, int r0, int c1,
              int r1) {
    c0 = std::clamp(c0, 0, columns);
    c1 = std::clamp(c1, 0, columns);
    r0 = std::clamp(r0, 0, rows);
    r1 = std::clamp(r1, 0, rows);
    const auto at = [&](int c, int r) {
        return sums[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns + 1) +
                    static_cast<std::size_t>(c)];
    };
    return at(c1, r1) - at(c0, r1) - at(c1, r0) + at(c0, r0);
}

}  // namespace

Rgb Viridis(double value) {
    // Not a number counts as the bottom of the scale.
    const double step =
        (std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0)) * ScaleSteps / TableStride;
    const std::size_t below = std::min(static_cast<std::size_t>(step), ViridisTable.size() - 2);
    // The last entry stands 7 steps after the one before it, not 8.
    const double span =
        below + 2 == ViridisTable.size() ? (ScaleSteps - TableStride * below) / TableStride : 1.0;
    const double t = std::clamp((step - static_cast<double>(below)) / span, 0.0, 1.0);
    const Rgb& a = ViridisTable[below];
    const Rgb& b = ViridisTable[below + 1];
    const auto mix = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

MapPaint PaintOf(const RadiantMap& map, float value) {
    const double share = map.Peak > 0.0F ? std::clamp(value / map.Peak, 0.0F, 1.0F) : 0.0;
    // The square root lifts the weak traces enough to be seen while the peaks stay strongest.
    return {Viridis(share),
            static_cast<std::uint8_t>(std::lround(255.0 * MapOpacity * std::sqrt(share)))};
}

float MapValueAt(const RadiantMap& map, ChartPoint pixel) {
    if (map.Empty()) {
        return 0.0F;
    }
    const double u = std::clamp((pixel.X - map.Origin.X) / map.Step - 0.5, 0.0,
                                static_cast<double>(map.Columns - 1));
    const double v = std::clamp((pixel.Y - map.Origin.Y) / map.Step - 0.5, 0.0,
                                static_cast<double>(map.Rows - 1));
    const int c0 = std::min(static_cast<int>(u), map.Columns - 1);
    const int r0 = std::min(static_cast<int>(v), map.Rows - 1);
    const int c1 = std::min(c0 + 1, map.Columns - 1);
    const int r1 = std::min(r0 + 1, map.Rows - 1);
    const double a = u - c0;
    const double b = v - r0;
    return static_cast<float>((1.0 - b) * ((1.0 - a) * map.At(c0, r0) + a * map.At(c1, r0)) +
                              b * ((1.0 - a) * map.At(c0, r1) + a * map.At(c1, r1)));
}

RadiantMap MakeRadiantMap(std::span<const SkyTrail> trails, const ChartCalibration& calibration,
                          const ChartSize& size, double endError) {
    RadiantMap map;
    if (size.Width <= 0 || size.Height <= 0) {
        return map;
    }
    const double width = size.Width * (1.0 + 2.0 * MapMargin);
    const double height = size.Height * (1.0 + 2.0 * MapMargin);
    map.Step = std::max(width, height) / MapCells;
    map.Columns = static_cast<int>(std::ceil(width / map.Step));
    map.Rows = static_cast<int>(std::ceil(height / map.Step));
    map.Origin = {-0.5 - MapMargin * size.Width, -0.5 - MapMargin * size.Height};
    const std::size_t cells = static_cast<std::size_t>(map.Columns) * map.Rows;

    // The chart's plane is gnomonic: a pixel's direction, scaled to meet the tangent plane, is an
    // affine function of the pixel, fixed by three pixels.
    const Eigen::Vector3d tangent = UnitVector(calibration.Centre);
    const auto onPlane = [&](double x, double y) {
        const Eigen::Vector3d u = UnitVector(PixelToSky(calibration, size, {x, y}));
        return (u / u.dot(tangent)).eval();
    };
    const Eigen::Vector3d corner = onPlane(0.0, 0.0);
    const Eigen::Vector3d across = onPlane(1.0, 0.0) - corner;
    const Eigen::Vector3d down = onPlane(0.0, 1.0) - corner;
    // The cells' directions, coordinate by coordinate, in single precision: a picture needs no
    // more, and whole arrays of them are worked on four at a time.
    Eigen::ArrayXf px(cells);
    Eigen::ArrayXf py(cells);
    Eigen::ArrayXf pz(cells);
    std::vector<double> radius2(cells);  // the tangent plane's squared radius at each cell
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const ChartPoint centre = map.CellCentre(column, row);
            const Eigen::Vector3d v = corner + centre.X * across + centre.Y * down;
            const Eigen::Index k = static_cast<Eigen::Index>(row) * map.Columns + column;
            radius2[static_cast<std::size_t>(k)] = v.squaredNorm() - 1.0;
            const Eigen::Vector3d u = v.normalized();
            px(k) = static_cast<float>(u.x());
            py(k) = static_cast<float>(u.y());
            pz(k) = static_cast<float>(u.z());
        }
    }

    const float endVariance = static_cast<float>(endError * endError * Degree * Degree);
    const float spread = static_cast<float>(SpreadVariance);
    const float odds = static_cast<float>(AssumedShare / (1.0 - AssumedShare));
    const float farthest = static_cast<float>(std::cos(MaxAssociationDistance * Degree));
    Eigen::ArrayXf measure = Eigen::ArrayXf::Zero(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf cosDistance(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf sinDistance2(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf sinDistance(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf kappa(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf exponent(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf bessel(static_cast<Eigen::Index>(cells));
    Eigen::ArrayXf inner(static_cast<Eigen::Index>(cells));  // 1 where the first polynomial holds
    for (const SkyTrail& trail : trails) {
        const Prepared p = Prepare(trail);
        if (!p.Usable) {
            continue;
        }
        const auto f = [](double value) { return static_cast<float>(value); };
        cosDistance = f(p.Start.x()) * px + f(p.Start.y()) * py + f(p.Start.z()) * pz;
        sinDistance2 = (1.0F - cosDistance.square()).max(1e-12F);
        sinDistance = sinDistance2.sqrt();
        // MissVariance, as the search works it out.
        kappa = sinDistance2 /
                (endVariance *
                     ((sinDistance * f(p.CosLength) + cosDistance * f(p.SinLength)).square() +
                      sinDistance2) /
                     f(p.SinLength * p.SinLength) +
                 spread);
        exponent =
            kappa * ((f(p.Backward.x()) * px + f(p.Backward.y()) * py + f(p.Backward.z()) * pz) /
                         sinDistance -
                     1.0F);
        // ScaledBesselI0's two polynomials, each where it holds. Steps made of min and max keep
        // the arrays' work four cells at a time, which a choice of branches would break.
        const auto step = [](const auto& above) { return (above * 1e30F).min(1.0F).max(0.0F); };
        // Each polynomial's variable is held within its own range where the other holds, so that
        // the one unused stays finite and its share, 0, stays 0.
        const auto t = kappa / 3.75F;
        const auto u = t.min(1.0F).square();
        const auto v = 3.75F / kappa.max(3.75F);
        inner = step(1.0F - t);
        bessel =
            inner *
                (1.0F + u * (3.5156229F +
                             u * (3.0899424F +
                                  u * (1.2067492F +
                                       u * (0.2659732F + u * (0.0360768F + u * 0.0045813F)))))) *
                (-kappa).exp() +
            (1.0F - inner) *
                (0.39894228F +
                 v * (0.01328592F +
                      v * (0.00225319F +
                           v * (-0.00157565F +
                                v * (0.00916281F +
                                     v * (-0.02057706F +
                                          v * (0.02635537F +
                                               v * (-0.01647633F + v * 0.00392377F)))))))) /
                kappa.max(3.75F).sqrt();
        // The mixture's log-likelihood less the all-random one's: 0 where the trail says the
        // cell is no radiant of it, and beyond the association's reach.
        measure += step(cosDistance - farthest) * (1.0F + odds * exponent.exp() / bessel).log();
    }

    // The ring of the search, 15-25° about each cell, as a square frame of cells as many pixels
    // wide as those degrees are at the cell: the gnomonic plane stretches a degree by 1 + r²
    // outwards and by √(1 + r²) across, r the tangent plane's radius.
    std::vector<double> sums(static_cast<std::size_t>(map.Columns + 1) * (map.Rows + 1), 0.0);
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * map.Columns + column;
            const std::size_t here =
                static_cast<std::size_t>(row + 1) * (map.Columns + 1) + column + 1;
            sums[here] = measure(static_cast<Eigen::Index>(k)) + sums[here - 1] +
                         sums[here - map.Columns - 1] - sums[here - map.Columns - 2];
        }
    }
    map.Values.assign(cells, 0.0F);
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * map.Columns + column;
            const double cellsPerRadian =
                calibration.Scale * std::pow(1.0 + radius2[k], 0.75) / map.Step;
            const int inner = static_cast<int>(std::lround(RingInner * cellsPerRadian));
            const int outer =
                std::max(static_cast<int>(std::lround(RingOuter * cellsPerRadian)), inner + 1);
            const auto box = [&](int half) {
                return BoxSum(sums, map.Columns, map.Rows, column - half, row - half,
                              column + half + 1, row + half + 1);
            };
            const auto count = [&](int half) {
                return static_cast<double>(
                    (std::min(column + half + 1, map.Columns) - std::max(column - half, 0)) *
                    (std::min(row + half + 1, map.Rows) - std::max(row - half, 0)));
            };
            const double ringCells = count(outer) - count(inner);
            const double ring = ringCells > 0.0 ? (box(outer) - box(inner)) / ringCells : 0.0;
            map.Values[k] =
                static_cast<float>(std::max(measure(static_cast<Eigen::Index>(k)) - ring, 0.0));
        }
    }
    map.Peak = *std::max_element(map.Values.begin(), map.Values.end());
    return map;
}

}  // namespace trailvane
