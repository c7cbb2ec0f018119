// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/MeteorRecord.h"
#include "showers/Showers.h"
#include "sky/Calibration.h"

namespace trailvane {

// A straight piece of the chart between two pixels.
struct ChartSegment {
    ChartPoint From;
    ChartPoint To;
};

// The backward extension of a trail towards a point: from the trail's start along the trail's own
// line, back to where the point lies across the line. Empty for a trail without length or when the
// point does not lie behind the start.
std::optional<ChartSegment> BackwardExtension(const MeteorRecord& record, ChartPoint towards);

// The outline of an ellipse on the sky (semi-axes in degrees, the major one at a position angle
// measured from north through east) as chart pixels, `points` of them round the outline; points
// the chart plane cannot show are left out. A circle is an ellipse with equal axes.
std::vector<ChartPoint> SkyEllipseOutline(const ChartCalibration& calibration,
                                          const ChartSize& size, SkyPoint centre, double semiMajor,
                                          double semiMinor, double angle, int points = 72);

// A shower active during the night, where its radiant is and how large it counts.
struct ShowerMark {
    const Shower* Source = nullptr;   // an entry of the table it was found in
    SkyPoint Radiant;                 // on the middle of the records' days
    std::optional<ChartPoint> Pixel;  // empty when the radiant lies 90° or more from the centre
    double Diameter = 0.0;  // effective diameter, degrees, for a meteor at the chart's centre
};

// The showers active on at least one of the records' days (DaysOfRecords: a run of days that may
// cross the new year), in table order, each with its radiant on the middle one of those days.
std::vector<ShowerMark> ActiveShowerMarks(std::span<const MeteorRecord> records,
                                          const ShowerTable& showers,
                                          const ChartCalibration& calibration,
                                          const ChartSize& size);

// The angle between two places on the sky, degrees.
double SkySeparation(SkyPoint a, SkyPoint b);

}  // namespace trailvane
