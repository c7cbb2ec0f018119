// SPDX-License-Identifier: GPL-3.0-or-later
// Draws lines given by arbitrary bytes with the incremental line routine and with the routine it
// replaced, on pictures of arbitrary small sizes, and requires the same pixels from both.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzInputFile.h"
#include "model/Raster.h"
#include "support/ReferenceLine.h"

namespace {

using trailvane::PixelRows;
using trailvane::fuzzing::Require;

// Reads the input front to back; past its end every read gives zero.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) {
            w = w << 8 | Byte();
        }
        return w;
    }

    // A coordinate: mostly near the picture, sometimes anywhere in 32 bits or near its ends.
    std::int32_t Coordinate(int extent) {
        const std::uint8_t kind = Byte();
        const std::uint32_t raw = Word();
        switch (kind % 4) {
            case 0:
                return static_cast<std::int32_t>(raw);
            case 1:
                return static_cast<std::int32_t>(raw % 64) +
                       (kind & 0x80 ? INT32_MIN : INT32_MAX - 63);
            default:
                return static_cast<std::int32_t>(raw % static_cast<std::uint32_t>(3 * extent + 8)) -
                       extent - 4;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const int width = 1 + in.Byte() % 80;
    const int height = 1 + in.Byte() % 80;
    const int stride = width + in.Byte() % 3;
    std::vector<std::uint32_t> stepped(static_cast<std::size_t>(stride * height), 0);
    std::vector<std::uint32_t> reference(stepped);
    const auto rows = [&](std::vector<std::uint32_t>& pixels) {
        return PixelRows{reinterpret_cast<std::uint8_t*>(pixels.data()),
                         static_cast<std::ptrdiff_t>(stride * sizeof(std::uint32_t)), width,
                         height};
    };
    for (std::uint32_t colour = 1; !in.Empty() && colour < 64; ++colour) {
        const std::int32_t x0 = in.Coordinate(width);
        const std::int32_t y0 = in.Coordinate(height);
        const std::int32_t x1 = in.Coordinate(width);
        const std::int32_t y1 = in.Coordinate(height);
        trailvane::PlotLine(rows(stepped), x0, y0, x1, y1, colour);
        trailvane::support::ReferencePlotLine(rows(reference), x0, y0, x1, y1, colour);
        Require(stepped == reference, "the stepped line sets the pixels of the reference line");
    }
    return 0;
}
