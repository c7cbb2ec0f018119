// SPDX-License-Identifier: GPL-3.0-or-later
// The radiant map written as a picture, for callers that keep free of Qt's headers.
#pragma once

#include <filesystem>

#include "radiant/RadiantMap.h"

namespace trailvane {

// Reads the chart, lays the map over it (ChartWithMap) and writes the picture as PNG through
// ReplaceFileContents. Throws PictureError naming the chart when it cannot be read, FileError
// naming the picture when it cannot be written.
void WriteChartWithMap(const std::filesystem::path& chart, const RadiantMap& map,
                       const std::filesystem::path& picture);

}  // namespace trailvane
