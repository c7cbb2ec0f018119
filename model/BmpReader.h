// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/Raster.h"

namespace trailvane {

// Bytes at the start of a file that are enough for ReadBmpLayout: the file header, the largest
// information header and the bit masks that may follow it.
inline constexpr std::size_t BmpHeadBytes = 14 + 124 + 16;

// What the headers of a BMP file declare, as the picture decoder of our toolkit reads them.
struct BmpLayout {
    std::int64_t Width = 0;
    std::int64_t Height = 0;  // the number of rows, whatever their order
    bool TopDown = false;     // the first row stored is the top one
    int BitsPerPixel = 0;
    // Every row is stored in full, without compression, so the bytes the file needs follow from
    // the headers: DataEnd. Compressed pictures leave both at 0.
    bool Uncompressed = false;
    std::int64_t DataStart = 0;  // where the first stored row begins
    std::int64_t DataEnd = 0;    // the smallest file size that holds every row
    // 24 or 32 bits a pixel, no bit masks, a 40-byte information header: read by BmpRowReader.
    bool Dedicated = false;

    // The bytes of the decoded 32-bit picture; sides of up to 2^31 make at most 2^62 pixels, and
    // larger counts than any limit are all the same.
    std::int64_t PictureBytes() const {
        return std::min<std::int64_t>(Width * Height, std::int64_t{1} << 60) * 4;
    }
};

// The sides a BMP's headers declare, as our toolkit's decoder reads them: a 40-, 64-, 108- or
// 124-byte information header holds 32-bit sides, any other is read as the first OS/2 header with
// 16-bit ones; both signed. A negative height marks rows stored from the top down.
struct BmpSides {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
};

// The sides declared at the start of a file, before any check of depth, compression or the sides
// themselves: the one reading of BMP headers that every reader of charts shares. Empty when the
// bytes are too short for the header they begin or do not start with "BM".
std::optional<BmpSides> ReadBmpSides(std::span<const std::uint8_t> head);

// Reads the headers at the start of a file (up to BmpHeadBytes of it). Gives nothing when the bytes
// are no BMP headers the decoder accepts: too short, no "BM", a depth, compression or plane count
// it refuses, or no rows or columns.
std::optional<BmpLayout> ReadBmpLayout(std::span<const std::uint8_t> head);

// Reads the rows of pictures with a Dedicated layout from open files into 32-bit pictures the
// caller owns, giving exactly the pixels of our toolkit's decoder: each stored blue, green, red
// becomes 0xFFRRGGBB and a fourth byte is ignored. Keeps its working buffer from one picture to the
// next.
class BmpRowReader {
public:
    enum class Result {
        Decoded,     // every row was read and converted
        CutShort,    // the file ended before the last row
        ReadFailed,  // the system refused a read; see ReadError
    };

    // Reads every row from the file descriptor, by position, into rows, which must be Width x
    // Height of the layout. Rows not yet reached when the result is not Decoded keep what they
    // held.
    Result Read(int fd, const BmpLayout& layout, const PixelRows& rows);

    // The errno value of the latest ReadFailed.
    int ReadError() const { return m_readError; }

private:
    std::vector<std::uint8_t> m_chunk;
    int m_readError = 0;
};

// Converts stored rows, one after another in file order from stored row firstRow on, into their
// places in rows. For a Dedicated layout.
void ConvertBmpRows(const BmpLayout& layout, const std::uint8_t* stored, std::int64_t firstRow,
                    std::int64_t count, const PixelRows& rows);

}  // namespace trailvane
