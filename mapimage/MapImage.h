// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>

#include "radiant/RadiantMap.h"

namespace trailvane {

// The map's cells as a picture, a pixel a cell, each painted as PaintOf says (not premultiplied),
// to be drawn smoothly scaled onto MapArea over the chart.
QImage MapCellsImage(const RadiantMap& map);

// Where the map's cells lie in chart pixels: from the first cell's top-left corner to the last
// cell's bottom-right one.
QRectF MapArea(const RadiantMap& map);

// The scale bar's size in pixels, and its distance from the picture's bottom-right corner.
inline constexpr int ScaleBarWidth = 96;
inline constexpr int ScaleBarHeight = 8;
inline constexpr int ScaleBarMargin = 8;

// The chart with the map laid over it at the chart's size, each pixel mixed with the map's value
// there (MapValueAt) as PaintOf says, and a scale bar in the bottom-right corner: the viridis
// scale from no crowding on the left to the map's peak on the right, framed in black.
QImage ChartWithMap(const QImage& chart, const RadiantMap& map);

}  // namespace trailvane
