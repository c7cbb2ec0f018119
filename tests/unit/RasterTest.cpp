// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "support/ReferenceLine.h"

namespace trailvane {
namespace {

constexpr std::uint32_t Paper = 0xFFFFFFFF;
constexpr std::uint32_t Ink = 0xFF102030;

// A picture with two spare pixels at the end of every row, so a write past a row's end shows.
struct Picture {
    Picture(int width, int height)
        : Pixels(static_cast<std::size_t>((width + 2) * height), Paper),
          Width(width),
          Height(height) {}

    PixelRows Rows() {
        return {reinterpret_cast<std::uint8_t*>(Pixels.data()),
                static_cast<std::ptrdiff_t>((Width + 2) * sizeof(std::uint32_t)), Width, Height};
    }
    std::uint32_t At(int x, int y) const {
        return Pixels[static_cast<std::size_t>(y * (Width + 2) + x)];
    }

    std::vector<std::uint32_t> Pixels;
    int Width;
    int Height;
};

struct Line {
    std::int32_t X0, Y0, X1, Y1;
};

void ExpectSameAsReference(int width, int height, const Line& line) {
    Picture stepped(width, height);
    Picture reference(width, height);
    PlotLine(stepped.Rows(), line.X0, line.Y0, line.X1, line.Y1, Ink);
    support::ReferencePlotLine(reference.Rows(), line.X0, line.Y0, line.X1, line.Y1, Ink);
    EXPECT_EQ(stepped.Pixels, reference.Pixels)
        << width << "x" << height << ": (" << line.X0 << ", " << line.Y0 << ")-(" << line.X1 << ", "
        << line.Y1 << ")";
}

TEST(RasterTest, KnownPixelsOfShortLines) {
    Picture picture(6, 4);
    // Flat: the other coordinate is rounded halves up, so y = 0.5 at x = 1 gives 1.
    PlotLine(picture.Rows(), 0, 0, 4, 2, Ink);
    for (const auto& [x, y] : {std::pair{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}) {
        EXPECT_EQ(picture.At(x, y), Ink) << x << "," << y;
    }
    EXPECT_EQ(picture.At(1, 0), Paper);
    EXPECT_EQ(picture.At(5, 2), Paper);
    // A single point, and the spare pixels past each row untouched.
    PlotLine(picture.Rows(), 5, 3, 5, 3, Ink);
    EXPECT_EQ(picture.At(5, 3), Ink);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(picture.At(6, y), Paper);
        EXPECT_EQ(picture.At(7, y), Paper);
    }
}

TEST(RasterTest, EveryShortLineAroundASmallPictureMatchesTheReference) {
    // Both ends anywhere from three pixels before to three past a 6 x 5 picture: steep, flat,
    // diagonal, both directions, single points, partly and wholly outside.
    for (std::int32_t x0 = -3; x0 <= 8; ++x0) {
        for (std::int32_t y0 = -3; y0 <= 7; ++y0) {
            for (std::int32_t x1 = -3; x1 <= 8; ++x1) {
                for (std::int32_t y1 = -3; y1 <= 7; ++y1) {
                    ExpectSameAsReference(6, 5, {x0, y0, x1, y1});
                    if (HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

TEST(RasterTest, LongAndFarLinesMatchTheReference) {
    constexpr std::int32_t Two = 2'000'000'000;
    const std::vector<Line> lines{
        {0, 0, 640, 480},
        {640, 480, 0, 0},
        {0, 480, 640, 0},
        {320, -100, 321, 900},    // steep, nearly upright, crossing the picture
        {-100, 240, 900, 241},    // flat, nearly level
        {-50, 500, 700, -20},     // both ends outside, crossing
        {700, 10, 900, 400},      // wholly to the right
        {-5000, -5000, -10, -1},  // wholly before the picture
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, INT_MIN, INT_MIN, INT_MAX},
        {INT_MIN, 240, INT_MAX, 240},
        {320, INT_MAX, 320, INT_MIN},
        {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {-Two, -Two, Two, Two},
        {Two, -Two, -Two, Two},
        {-Two, 100, Two, 101},  // the longest flat span with a rise of one
        {100, -Two, 101, Two},
        {INT_MIN, 0, INT_MAX, 480},  // the rise rounds onto rows only near the middle
        {0, INT_MIN, 640, INT_MAX},
        {-Two, 7, 3, 8},  // the half-way point lands on the picture
        {INT_MAX, 3, INT_MIN, 2},
    };
    for (const Line& line : lines) {
        for (const auto& [w, h] : {std::pair{641, 481}, {1, 1}, {2, 641}}) {
            ExpectSameAsReference(w, h, line);
        }
    }
}

TEST(RasterTest, EmptyPictureTakesNoPixels) {
    PlotLine(PixelRows{}, 0, 0, 10, 10, Ink);
}

}  // namespace
}  // namespace trailvane
