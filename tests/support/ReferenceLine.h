// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "model/Raster.h"

namespace trailvane::support {

// The line routine the image control used before lines were stepped incrementally, kept as the
// answer PlotLine must give pixel for pixel: every pixel is worked out on its own from the whole
// line with a 128-bit division.
inline void ReferencePlotLine(const PixelRows& rows, std::int32_t x0, std::int32_t y0,
                              std::int32_t x1, std::int32_t y1, std::uint32_t colour) {
    const auto floorDiv = [](__int128 numerator, __int128 divisor) {
        __int128 q = numerator / divisor;
        if ((numerator % divisor) != 0 && numerator < 0) {
            --q;
        }
        return static_cast<std::int64_t>(q);
    };
    const std::int64_t width = rows.Width;
    const std::int64_t height = rows.Height;
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);

    std::int64_t major0 = xMajor ? x0 : y0;
    std::int64_t minor0 = xMajor ? y0 : x0;
    std::int64_t major1 = xMajor ? x1 : y1;
    std::int64_t minor1 = xMajor ? y1 : x1;
    if (major1 < major0) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const std::int64_t span = major1 - major0;
    const std::int64_t rise = minor1 - minor0;
    const std::int64_t majorLimit = xMajor ? width : height;
    const std::int64_t minorLimit = xMajor ? height : width;

    const std::int64_t first = std::max<std::int64_t>(major0, 0);
    const std::int64_t last = std::min<std::int64_t>(major1, majorLimit - 1);
    for (std::int64_t major = first; major <= last; ++major) {
        std::int64_t minor = minor0;
        if (span != 0) {
            const __int128 numerator = __int128{2} * (major - major0) * rise + span;
            minor += floorDiv(numerator, __int128{2} * span);
        }
        if (minor < 0 || minor >= minorLimit) {
            continue;
        }
        const auto px = static_cast<int>(xMajor ? major : minor);
        const auto py = static_cast<int>(xMajor ? minor : major);
        rows.Row(py)[px] = colour;
    }
}

}  // namespace trailvane::support
