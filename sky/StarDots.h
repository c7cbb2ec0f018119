// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sky/Calibration.h"

namespace trailvane {

// A round dot of a chart picture that may be a star.
struct StarDot {
    ChartPoint Centre;  // weighted by contrast, to a fraction of a pixel
    double Flux = 0.0;  // summed contrast above the background, in luminance steps
    int Pixels = 0;     // pixels that stand out from the background
};

// The star dots of a chart picture given as one luminance byte a pixel, row after row from the
// top: light dots on a dark chart or dark dots on a light one, whichever the background (the
// picture's most common level) calls for. Lines, letters and blots are left out by their shape;
// dots touching the picture's edge are left out since their centre is unknown. Brightest (largest
// flux) first. An empty picture, or luminance of another size than width x height, gives none.
std::vector<StarDot> FindStarDots(int width, int height, std::span<const std::uint8_t> luminance);

// The dot whose centre lies nearest to a place, within radius pixels; null when none does.
const StarDot* NearestStarDot(std::span<const StarDot> dots, ChartPoint place, double radius);

}  // namespace trailvane
