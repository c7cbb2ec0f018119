// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/BmpReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/Files.h"

namespace trailvane {

namespace {

constexpr std::int64_t FileHeaderBytes = 14;
constexpr std::int64_t OldInfoBytes = 12;  // the first OS/2 header: 16-bit sides
constexpr std::int64_t InfoBytes = 40;
constexpr std::int64_t Os2InfoBytes = 64;
constexpr std::int64_t V4InfoBytes = 108;
constexpr std::int64_t V5InfoBytes = 124;

enum class Compression : std::uint32_t { None = 0, Rle8 = 1, Rle4 = 2, BitFields = 3 };

// Rows are read in pieces of about this size, small enough to stay in the processor's cache.
constexpr std::int64_t ChunkBytes = 256 * 1024;

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::int64_t I32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(U32(b, at));
}

std::int64_t I16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(U16(b, at));
}

bool AcceptedDepthAndCompression(int bits, std::uint32_t compression) {
    const bool depth =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    switch (static_cast<Compression>(compression)) {
        case Compression::None:
            return depth;
        case Compression::Rle4:
            return bits == 4;
        case Compression::Rle8:
            return bits == 8;
        case Compression::BitFields:
            return bits == 16 || bits == 32;
    }
    return false;
}

bool FullInfo(std::int64_t infoBytes) {
    return infoBytes == InfoBytes || infoBytes == Os2InfoBytes || infoBytes == V4InfoBytes ||
           infoBytes == V5InfoBytes;
}

}  // namespace

std::optional<BmpSides> ReadBmpSides(std::span<const std::uint8_t> head) {
    if (head.size() < FileHeaderBytes + 4 || head[0] != 'B' || head[1] != 'M') {
        return std::nullopt;
    }
    const std::int64_t infoBytes = I32(head, 14);
    const bool fullInfo = FullInfo(infoBytes);
    // Any other size is read as the first OS/2 header.
    const std::int64_t readBytes = FileHeaderBytes + (fullInfo ? infoBytes : OldInfoBytes);
    if (head.size() < static_cast<std::size_t>(readBytes)) {
        return std::nullopt;
    }
    return fullInfo ? BmpSides{I32(head, 18), I32(head, 22)}
                    : BmpSides{I16(head, 18), I16(head, 20)};
}

std::optional<BmpLayout> ReadBmpLayout(std::span<const std::uint8_t> head) {
    const std::optional<BmpSides> sides = ReadBmpSides(head);
    if (!sides) {
        return std::nullopt;
    }
    const std::int64_t dataOffset = I32(head, 10);
    const std::int64_t infoBytes = I32(head, 14);
    const bool fullInfo = FullInfo(infoBytes);

    BmpLayout layout;
    std::uint32_t compression = 0;
    std::int64_t coloursUsed = 0;
    layout.Width = sides->Width;
    const std::int64_t height = sides->Height;
    int planes = 0;
    if (fullInfo) {
        planes = U16(head, 26);
        layout.BitsPerPixel = U16(head, 28);
        compression = U32(head, 30);
        coloursUsed = U32(head, 46);
    } else {
        planes = U16(head, 22);
        layout.BitsPerPixel = U16(head, 24);
    }
    const int bits = layout.BitsPerPixel;
    if (planes != 1 || !AcceptedDepthAndCompression(bits, compression) || layout.Width <= 0 ||
        height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    layout.Height = height < 0 ? -height : height;
    layout.TopDown = height < 0;

    // Bit masks after a short information header, then the palette of pictures below 16 bits.
    std::int64_t headersEnd = FileHeaderBytes + infoBytes;
    const bool bitFields = static_cast<Compression>(compression) == Compression::BitFields;
    if (bitFields && infoBytes < V4InfoBytes) {
        headersEnd += 12;
    }
    if (bits < 16) {
        const std::int64_t colours = coloursUsed != 0 ? coloursUsed : std::int64_t{1} << bits;
        if (colours > 256) {
            return std::nullopt;
        }
        headersEnd += colours * (infoBytes == OldInfoBytes ? 3 : 4);
    }
    // The rows start where the file header says, unless that lies within the headers.
    layout.DataStart = std::max(dataOffset, headersEnd);

    const bool compressed = static_cast<Compression>(compression) == Compression::Rle4 ||
                            static_cast<Compression>(compression) == Compression::Rle8;
    // Headers of other sizes are not read as written, so no size follows from them.
    if (!compressed && (fullInfo || infoBytes == OldInfoBytes)) {
        layout.Uncompressed = true;
        const auto rowBytes = static_cast<unsigned __int128>((layout.Width * bits + 31) / 32 * 4);
        const unsigned __int128 end =
            static_cast<unsigned __int128>(layout.DataStart) + rowBytes * layout.Height;
        layout.DataEnd = static_cast<std::int64_t>(
            std::min<unsigned __int128>(end, std::numeric_limits<std::int64_t>::max()));
    } else {
        layout.DataStart = 0;
    }
    layout.Dedicated = layout.Uncompressed && infoBytes == InfoBytes &&
                       static_cast<Compression>(compression) == Compression::None &&
                       (bits == 24 || bits == 32);
    return layout;
}

void ConvertBmpRows(const BmpLayout& layout, const std::uint8_t* stored, std::int64_t firstRow,
                    std::int64_t count, const PixelRows& rows) {
    const int width = rows.Width;
    const std::int64_t rowBytes = (layout.Width * layout.BitsPerPixel + 31) / 32 * 4;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t storedRow = firstRow + i;
        const auto y = static_cast<int>(layout.TopDown ? storedRow : layout.Height - 1 - storedRow);
        std::uint32_t* out = rows.Row(y);
        const std::uint8_t* in = stored + i * rowBytes;
        if (layout.BitsPerPixel == 24) {
            for (int x = 0; x < width; ++x, in += 3) {
                out[x] =
                    0xFF000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
            }
        } else {
            for (int x = 0; x < width; ++x, in += 4) {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, in, sizeof pixel);
                out[x] = 0xFF000000u | pixel;
            }
        }
    }
}

BmpRowReader::Result BmpRowReader::Read(int fd, const BmpLayout& layout, const PixelRows& rows) {
    const std::int64_t rowBytes = (layout.Width * layout.BitsPerPixel + 31) / 32 * 4;
    const std::int64_t rowsPerChunk = std::max<std::int64_t>(1, ChunkBytes / rowBytes);
    m_chunk.resize(static_cast<std::size_t>(std::min(rowsPerChunk, layout.Height) * rowBytes));
    for (std::int64_t row = 0; row < layout.Height; row += rowsPerChunk) {
        const std::int64_t count = std::min(rowsPerChunk, layout.Height - row);
        const std::int64_t wanted = count * rowBytes;
        const std::int64_t at = layout.DataStart + row * rowBytes;
        std::int64_t got = 0;
        while (got < wanted) {
            const std::ptrdiff_t n =
                ReadFromFileAt(fd, reinterpret_cast<char*>(m_chunk.data()) + got,
                               static_cast<std::size_t>(wanted - got), at + got);
            if (n < 0) {
                m_readError = errno;
                return Result::ReadFailed;
            }
            if (n == 0) {
                return Result::CutShort;
            }
            got += n;
        }
        ConvertBmpRows(layout, m_chunk.data(), row, count, rows);
    }
    return Result::Decoded;
}

}  // namespace trailvane
