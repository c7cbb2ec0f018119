// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "analysis/Night.h"
#include "cli/Options.h"

namespace trailvane::cli {

// The night's radiant and meteors as text for people (Russian), CSV (one line a meteor after a
// header) or JSON (format in the README).
std::string FormatReport(const NightAnalysis& night, OutputFormat format);

}  // namespace trailvane::cli
