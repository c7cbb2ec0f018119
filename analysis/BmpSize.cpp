// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/BmpSize.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <limits>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

std::uint32_t Unsigned(const std::array<unsigned char, 26>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

std::int32_t Signed32(const std::array<unsigned char, 26>& bytes, std::size_t at) {
    const std::uint32_t value = Unsigned(bytes, at, 4);
    return value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               ? static_cast<std::int32_t>(static_cast<std::int64_t>(value) - (1LL << 32))
               : static_cast<std::int32_t>(value);
}

}  // namespace

ChartSize ReadBmpSize(const std::filesystem::path& file) {
    const std::string refusal = NotARegularFileReason(file);
    std::ifstream in(file, std::ios::binary);
    if (!refusal.empty() || !in) {
        const std::string reason = refusal.empty() ? SystemReason(errno) : refusal;
        throw FileError(texts::OpenFailed(file.string(), reason));
    }
    // The particular fault matters less to the observer than that the file is no chart.
    const auto notBmp = [&] {
        return PictureError(
            texts::PictureOpenFailed(file.string(), texts::reason::NotBmpOrDamaged));
    };
    // File header (14 bytes), then the size of the information header and the two sides.
    std::array<unsigned char, 26> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
        throw notBmp();
    }
    if (got < 22) {
        throw notBmp();
    }
    const std::uint32_t headerSize = Unsigned(bytes, 14, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (headerSize == 12) {
        // OS/2 1.x: unsigned 16-bit sides.
        width = Unsigned(bytes, 18, 2);
        height = Unsigned(bytes, 20, 2);
    } else if (headerSize >= 16 && headerSize <= 124 && got == bytes.size()) {
        width = Signed32(bytes, 18);
        height = Signed32(bytes, 22);
    } else {
        // The file ends inside its header, or the header's size is not one of BMP's.
        throw notBmp();
    }
    // A negative height marks rows stored from the top down; the picture is as tall either way.
    height = height < 0 ? -height : height;
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max()) {
        throw notBmp();
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace trailvane
