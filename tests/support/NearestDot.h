// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <vector>

#include "analysis/StarDots.h"

namespace trailvane::support {

// The dot nearest to a place, or none within radius pixels.
inline const StarDot* NearestDot(const std::vector<StarDot>& dots, ChartPoint place,
                                 double radius) {
    const StarDot* nearest = nullptr;
    double best = radius;
    for (const StarDot& dot : dots) {
        const double d = std::hypot(dot.Centre.X - place.X, dot.Centre.Y - place.Y);
        if (d <= best) {
            best = d;
            nearest = &dot;
        }
    }
    return nearest;
}

}  // namespace trailvane::support
