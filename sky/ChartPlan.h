// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "sky/Calibration.h"
#include "sky/StarCatalogue.h"

namespace trailvane {

// What a chart to plot on shows: where, how large, and down to which stars.
struct ChartRequest {
    SkyPoint Centre;               // J2000, degrees
    double PixelsPerDegree = 0.0;  // at the centre
    ChartSize Size;
    double LimitingMagnitude = 6.5;
};

// The paper a made chart is printed on.
enum class Paper { A4, A3 };

// The limits of a chart that can be made.
inline constexpr int LargestChartSide = 10000;     // pixels
inline constexpr int SmallestChartSide = 100;      // pixels
inline constexpr double WidestChartCorner = 70.0;  // degrees from the centre to a corner
inline constexpr double BrightestLimit = -1.0;
inline constexpr double FaintestLimit = 8.0;

// A star as the chart draws it: a filled disc, larger for brighter stars.
struct PlannedStar {
    ChartPoint Pixel;
    double Radius = 0.0;  // pixels
    const Star* Entry = nullptr;
};

// A star's designation written beside its disc.
struct PlannedLabel {
    ChartPoint Origin;  // the left end of the text's base line
    std::string Text;
};

// Everything a made chart shows, in chart pixels, for a painter to draw as it is.
struct ChartPlan {
    ChartRequest Request;
    ChartCalibration Calibration;
    std::vector<PlannedStar> Stars;  // faintest first, so that brighter discs are drawn on top
    std::vector<std::vector<ChartPoint>> Grid;  // lines of right ascension and declination
    double RaStep = 0.0;                        // degrees between grid lines of right ascension
    double DecStep = 0.0;                       // and of declination
    std::vector<PlannedLabel> Labels;
    double LabelPixels = 0.0;  // the labels' letter height
};

// The calibration of a made chart: tangent point at its middle, north up, east left, the scale
// from the pixels per degree at the centre.
ChartCalibration MadeChartCalibration(const ChartRequest& request);

// Throws ChartError (Russian) when a chart cannot be made as asked: a scale that is not positive,
// a side outside SmallestChartSide..LargestChartSide, a corner farther than WidestChartCorner from
// the centre, a declination beyond ±90° or a limiting magnitude outside BrightestLimit..
// FaintestLimit.
void CheckChartRequest(const ChartRequest& request);

// The plan of a gnomonic chart of the catalogue's stars: each star to the limiting magnitude as a
// disc whose radius grows by a fixed step a magnitude, a grid of right ascension and declination at
// steps that give a few lines across the chart, and the stars with a designation labelled brightest
// first, each label beside its disc where it covers no other label and no disc, or failing that
// none but those of stars two magnitudes fainter. Throws ChartError as CheckChartRequest.
ChartPlan PlanChart(const ChartRequest& request, const StarCatalogue& catalogue);

// A file name for the chart that says which part of the sky it shows, its centre to the whole
// degree: "chart-ra041-dec+50.bmp", "chart-ra359-dec-05.bmp".
std::string ChartFileName(const ChartRequest& request);

}  // namespace trailvane
