// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "sky/Calibration.h"

namespace trailvane {

// The width and height of a BMP picture from its headers alone; a top-down picture (negative
// height) gives its height as a positive number. Throws FileError when the file cannot be read,
// PictureError (Russian, naming the file) when it is not a BMP picture of positive size.
ChartSize ReadBmpSize(const std::filesystem::path& file);

}  // namespace trailvane
