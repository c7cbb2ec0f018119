// SPDX-License-Identifier: GPL-3.0-or-later
#include "radiant/RadiantMap.h"

#include <erfa.h>

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <memory>

#include "radiant/Association.h"
#include "radiant/SolverTerms.h"
#include "radiant/TrailChanges.h"

namespace trailvane {

// The cells of a map: where they lie on the chart and on the sky, and each one's ring.
struct MapGeometry {
    ChartCalibration Calibration;
    ChartSize Size;
    int Columns = 0;
    int Rows = 0;
    ChartPoint Origin;
    double Step = 0.0;
    solver::PointArrays Cells;  // each cell's middle on the sky
    std::vector<int> Inner;     // half the side of the ring's inner square, in cells
    std::vector<int> Outer;     // and of its outer one
};

struct MapMeasure {
    std::shared_ptr<const MapGeometry> Geometry;
    double EndError = 0.0;
    std::vector<SkyTrail> Trails;  // ordered by TrailKey
    std::vector<double> Sums;      // each cell's measure, before the ring is taken off
};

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

// The cells of the map for a chart and its calibration.
std::shared_ptr<const MapGeometry> MakeGeometry(const ChartCalibration& calibration,
                                                const ChartSize& size) {
    auto geometry = std::make_shared<MapGeometry>();
    geometry->Calibration = calibration;
    geometry->Size = size;
    const double width = size.Width * (1.0 + 2.0 * MapMargin);
    const double height = size.Height * (1.0 + 2.0 * MapMargin);
    geometry->Step = std::max(width, height) / MapCells;
    geometry->Columns = static_cast<int>(std::ceil(width / geometry->Step));
    geometry->Rows = static_cast<int>(std::ceil(height / geometry->Step));
    geometry->Origin = {-0.5 - MapMargin * size.Width, -0.5 - MapMargin * size.Height};
    const std::size_t cells = static_cast<std::size_t>(geometry->Columns) * geometry->Rows;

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
    std::vector<Eigen::Vector3d> directions;
    directions.reserve(cells);
    geometry->Inner.reserve(cells);
    geometry->Outer.reserve(cells);
    for (int row = 0; row < geometry->Rows; ++row) {
        for (int column = 0; column < geometry->Columns; ++column) {
            const ChartPoint centre{geometry->Origin.X + (column + 0.5) * geometry->Step,
                                    geometry->Origin.Y + (row + 0.5) * geometry->Step};
            const Eigen::Vector3d v = corner + centre.X * across + centre.Y * down;
            directions.push_back(v.normalized());
            // The ring of the search, 15-25° about the cell, as a square frame of cells as many
            // pixels wide as those degrees are there: the gnomonic plane stretches a degree by
            // 1 + r² outwards and by √(1 + r²) across, r the tangent plane's radius.
            const double cellsPerRadian =
                calibration.Scale * std::pow(v.squaredNorm(), 0.75) / geometry->Step;
            const int inner = static_cast<int>(std::lround(RingInner * cellsPerRadian));
            geometry->Inner.push_back(inner);
            geometry->Outer.push_back(
                std::max(static_cast<int>(std::lround(RingOuter * cellsPerRadian)), inner + 1));
        }
    }
    // A picture needs no more than single precision.
    geometry->Cells = solver::ToArrays(directions);
    return geometry;
}

// The map of a measure: each cell's sum less its ring's mean, no less than 0.
RadiantMap Finish(std::shared_ptr<const MapMeasure> measure) {
    const MapGeometry& geometry = *measure->Geometry;
    RadiantMap map;
    map.Columns = geometry.Columns;
    map.Rows = geometry.Rows;
    map.Origin = geometry.Origin;
    map.Step = geometry.Step;
    const std::vector<double>& measured = measure->Sums;
    std::vector<double> sums(static_cast<std::size_t>(map.Columns + 1) * (map.Rows + 1), 0.0);
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * map.Columns + column;
            const std::size_t here =
                static_cast<std::size_t>(row + 1) * (map.Columns + 1) + column + 1;
            sums[here] = measured[k] + sums[here - 1] + sums[here - map.Columns - 1] -
                         sums[here - map.Columns - 2];
        }
    }
    map.Values.assign(measured.size(), 0.0F);
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const std::size_t k = static_cast<std::size_t>(row) * map.Columns + column;
            const int inner = geometry.Inner[k];
            const int outer = geometry.Outer[k];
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
            map.Values[k] = static_cast<float>(std::max(measured[k] - ring, 0.0));
        }
    }
    map.Peak = *std::max_element(map.Values.begin(), map.Values.end());
    map.Measure = std::move(measure);
    return map;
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
                          const ChartSize& size, double endError, const RadiantMap* previous) {
    if (size.Width <= 0 || size.Height <= 0) {
        return {};
    }
    const MapMeasure* before = previous != nullptr ? previous->Measure.get() : nullptr;
    const bool sameChart = before != nullptr && before->Geometry->Calibration == calibration &&
                           before->Geometry->Size == size;
    auto measure = std::make_shared<MapMeasure>();
    measure->Geometry = sameChart ? before->Geometry : MakeGeometry(calibration, size);
    measure->EndError = endError;
    measure->Trails.assign(trails.begin(), trails.end());
    SortByKey(measure->Trails);
    const MapGeometry& geometry = *measure->Geometry;

    std::vector<const SkyTrail*> added;
    std::vector<const SkyTrail*> removed;
    const bool comparable = sameChart && before->EndError == endError;
    if (comparable) {
        CompareTrails(before->Trails, measure->Trails, removed, added);
    }
    // Taking away and adding more trails than there are would cost more than starting afresh.
    if (comparable && removed.size() + added.size() < trails.size()) {
        measure->Sums = before->Sums;
    } else {
        measure->Sums.assign(static_cast<std::size_t>(geometry.Cells.Size()), 0.0);
        added.clear();
        removed.clear();
        for (const SkyTrail& trail : measure->Trails) {
            added.push_back(&trail);
        }
    }
    solver::GainKernel kernel(geometry.Cells);
    const double endVariance = endError * endError * Degree * Degree;
    const double reach = std::cos(MaxAssociationDistance * Degree);
    Eigen::Map<Eigen::ArrayXd> sums(measure->Sums.data(),
                                    static_cast<Eigen::Index>(measure->Sums.size()));
    const auto add = [&](const std::vector<const SkyTrail*>& list, double sign) {
        for (const SkyTrail* trail : list) {
            const Prepared p = Prepare(*trail);
            if (p.Usable) {
                sums += sign * kernel.Gains(p, endVariance, reach).cast<double>();
            }
        }
    };
    add(removed, -1.0);
    add(added, 1.0);
    return Finish(std::move(measure));
}

}  // namespace trailvane
