// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/BmpSize.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Texts.h"
#include "model/BmpReader.h"

namespace trailvane {

ChartSize ReadBmpSize(const std::filesystem::path& file) {
    const std::string head = ReadFileContents(file, BmpHeadBytes);
    const std::optional<BmpSides> sides =
        ReadBmpSides(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size()));
    // A negative height marks rows stored from the top down; the picture is as tall either way.
    const std::int64_t height = sides ? (sides->Height < 0 ? -sides->Height : sides->Height) : 0;
    // Only the size is wanted, so a depth or compression the chart reader refuses does not matter.
    if (!sides || sides->Width <= 0 || height <= 0 ||
        sides->Width > std::numeric_limits<int>::max() ||
        height > std::numeric_limits<int>::max()) {
        // The particular fault matters less to the observer than that the file is no chart.
        throw PictureError(
            texts::PictureOpenFailed(PathText(file), texts::reason::NotBmpOrDamaged));
    }
    return {static_cast<int>(sides->Width), static_cast<int>(height)};
}

}  // namespace trailvane
