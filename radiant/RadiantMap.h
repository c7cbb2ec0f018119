// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "radiant/RadiantSolver.h"
#include "sky/Calibration.h"

namespace trailvane {

// A colour of 8-bit sRGB channels.
struct Rgb {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    bool operator==(const Rgb&) const = default;
};

// The viridis colour scale (perceptually uniform, readable in grey and by colour-blind eyes) at a
// value from 0 (dark violet) to 1 (yellow); values outside are held at the ends, and not a number
// is 0.
Rgb Viridis(double value);

// The map reaches this share of the chart's width and height beyond each of its edges.
inline constexpr double MapMargin = 0.5;
// Cells along the map's longer side.
inline constexpr int MapCells = 96;
// The opacity of the map's strongest cell over the chart, from 0 to 1: the chart stays readable
// beneath it.
inline constexpr double MapOpacity = 0.75;

// What a map was made of (its geometry, its trails and their summed measure before the ring is
// taken off), so that a map of nearly the same trails is made by adding and taking away only the
// trails that changed. Opaque outside RadiantMap.cpp.
struct MapMeasure;

// The trails traced back over the sky around the chart: a grid of square cells on the chart's
// plane, from beyond its top-left corner to beyond its bottom-right one, each cell holding how
// much the trails' backward extensions crowd at its middle against the sky 15-25° around.
struct RadiantMap {
    int Columns = 0;
    int Rows = 0;
    ChartPoint Origin;          // chart pixel at the top-left corner of the first cell
    double Step = 0.0;          // a cell's side in chart pixels
    std::vector<float> Values;  // row by row from the top, each at least 0
    float Peak = 0.0F;          // the largest value; 0 for an empty map
    // What it was made of, shared by its copies; null for an empty map.
    std::shared_ptr<const MapMeasure> Measure;

    bool Empty() const { return Values.empty(); }
    // The value of a cell inside the grid.
    float At(int column, int row) const {
        return Values[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) +
                      static_cast<std::size_t>(column)];
    }
    // The chart pixel at the middle of a cell.
    ChartPoint CellCentre(int column, int row) const {
        return {Origin.X + (column + 0.5) * Step, Origin.Y + (row + 0.5) * Step};
    }
};

// How a cell of the map is painted over the chart: its colour on the viridis scale from 0 to the
// map's peak, and an opacity that grows with it, so that where no trails crowd the chart shows.
struct MapPaint {
    Rgb Colour;
    std::uint8_t Alpha = 0;  // 0 transparent, 255 opaque
};

MapPaint PaintOf(const RadiantMap& map, float value);

// The map's value at a chart pixel, straight-line between the middles of the four nearest cells;
// beyond the outer cells' middles the nearest edge's value. 0 for an empty map.
float MapValueAt(const RadiantMap& map, ChartPoint pixel);

// The map of the trails for the chart through its calibration (for a chart without one, a
// nominal calibration puts the map on the chart's own plane). A cell's measure is the one the
// radiant search uses: each trail adds how much likelier the mixture of a quarter of trails from
// the cell's middle makes its direction (DirectionLikelihood with the plotting error endError in
// degrees and the members' spread), so a trail spreads along its backward great circle behind its
// start, as wide as its direction is known there; no farther than MaxAssociationDistance from its
// start, where the association would take it for no radiant. Each cell's value is that measure
// less its mean 15-25° around, as the search sets a peak against its ring, and no less than 0.
// Given the map of an earlier range of trails for the same chart, calibration and plotting error
// (a slider step), only the trails that came or went are worked out again: the answer is the same
// to float rounding, at the cost of the change rather than of every trail.
RadiantMap MakeRadiantMap(std::span<const SkyTrail> trails, const ChartCalibration& calibration,
                          const ChartSize& size, double endError,
                          const RadiantMap* previous = nullptr);

}  // namespace trailvane
