// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace trailvane {

// The rows of a 32-bit picture owned by someone else: First is the top row, Stride the bytes from
// one row to the next (at least 4 * Width).
struct PixelRows {
    std::uint8_t* First = nullptr;
    std::ptrdiff_t Stride = 0;
    int Width = 0;
    int Height = 0;

    // Row y, 0 <= y < Height.
    std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(First + Stride * y); }
};

// Sets the pixels of a one-pixel solid line from (x0, y0) to (x1, y1), both ends included, to
// colour. Along the longer axis every whole step is visited; the other coordinate is the exact
// value on the line rounded halves up (towards +infinity). Only pixels on the picture are written,
// and the work is bounded by the picture's width or height however far away the ends lie.
void PlotLine(const PixelRows& rows, std::int32_t x0, std::int32_t y0, std::int32_t x1,
              std::int32_t y1, std::uint32_t colour);

}  // namespace trailvane
