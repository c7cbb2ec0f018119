// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Raster.h"

#include <algorithm>
#include <utility>

namespace trailvane {

namespace {

// Floor of a / b for b > 0; a may need more than 64 bits.
std::int64_t FloorDiv(__int128 a, __int128 b) {
    __int128 q = a / b;
    if (a % b != 0 && a < 0) {
        --q;
    }
    return static_cast<std::int64_t>(q);
}

}  // namespace

void PlotLine(const PixelRows& rows, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, std::uint32_t colour) {
    if (rows.Width <= 0 || rows.Height <= 0) {
        return;
    }
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);

    // Walk the longer axis upwards.
    std::int64_t major0 = xMajor ? x0 : y0;
    std::int64_t minor0 = xMajor ? y0 : x0;
    std::int64_t major1 = xMajor ? x1 : y1;
    std::int64_t minor1 = xMajor ? y1 : x1;
    if (major1 < major0) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    const std::int64_t span = major1 - major0;  // 0 .. 2^32 - 1
    const std::int64_t rise = minor1 - minor0;  // |rise| <= span
    const std::int64_t majorLimit = xMajor ? rows.Width : rows.Height;
    const std::int64_t minorLimit = xMajor ? rows.Height : rows.Width;
    const std::int64_t first = std::max<std::int64_t>(major0, 0);
    const std::int64_t last = std::min<std::int64_t>(major1, majorLimit - 1);
    if (first > last) {
        return;
    }

    // minor(t) = minor0 + floor((2 t rise + span) / (2 span)) at t = major - major0, kept as a
    // quotient and a remainder in [0, 2 span) that one step of t moves by 2 rise / (2 span): since
    // |rise| <= span that is -1, 0 or 1 whole steps plus a remainder, no division needed.
    const std::int64_t divisor = 2 * span;  // 0 only for a single point, which takes no step
    std::int64_t minor = minor0;
    std::int64_t remainder = 0;
    std::int64_t stepWhole = 0;
    std::int64_t stepRest = 0;
    if (span != 0) {
        const __int128 numerator = __int128{2} * (first - major0) * rise + span;
        const std::int64_t whole = FloorDiv(numerator, divisor);
        minor += whole;
        remainder = static_cast<std::int64_t>(numerator - __int128{whole} * divisor);
        stepWhole = rise == span ? 1 : (rise < 0 ? -1 : 0);
        stepRest = 2 * rise - stepWhole * divisor;  // in [0, divisor)
    }

    const auto put = [&rows, colour](std::int64_t x, std::int64_t y) {
        rows.Row(static_cast<int>(y))[x] = colour;
    };
    for (std::int64_t major = first;; ++major) {
        if (minor >= 0 && minor < minorLimit) {
            if (xMajor) {
                put(major, minor);
            } else {
                put(minor, major);
            }
        }
        if (major == last) {
            break;
        }
        minor += stepWhole;
        remainder += stepRest;
        if (remainder >= divisor) {
            remainder -= divisor;
            ++minor;
        }
    }
}

}  // namespace trailvane
