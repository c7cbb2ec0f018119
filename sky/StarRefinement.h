// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <vector>

#include "sky/Calibration.h"
#include "sky/StarCatalogue.h"
#include "sky/StarDots.h"

namespace trailvane {

// A calibration refined over the star dots of a chart.
struct StarRefinement {
    CalibrationFit Fit;              // the refined calibration and its residuals in pixels
    std::vector<StarMatch> Matches;  // the catalogue stars used, at the centres of their dots
};

inline constexpr double DefaultMaxRefinedResidual = 1.5;  // pixels, root mean square
// Fewer matched stars than this decide nothing that three typed ones did not.
inline constexpr std::size_t LeastRefinedStars = 8;

// Refines a rough calibration (from three or more stars, a few degrees and per cent off) over the
// star dots found in the chart: puts the catalogue's stars on the chart, finds the shift, turn and
// stretch that brings the brightest onto the brightest dots, then matches ever more stars to their
// nearest dot with a shrinking tolerance and fits centre, scale, rotation and mirror sense to all
// of them (FitCalibration, tangent point at the chart's middle). The rough calibration's site is
// kept. Throws CalibrationError (Russian, with the reason) when the picture has too few star dots,
// too few stars match, or the root-mean-square residual is above maxResidual.
StarRefinement RefineCalibration(const ChartCalibration& rough, std::span<const StarDot> dots,
                                 const StarCatalogue& catalogue, const ChartSize& size,
                                 double maxResidual = DefaultMaxRefinedResidual);

}  // namespace trailvane
