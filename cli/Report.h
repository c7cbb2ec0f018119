// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>

#include "analysis/Night.h"
#include "cli/Options.h"

namespace trailvane::cli {

// The night's radiant and meteors as text for people (Russian), CSV (one line a meteor after a
// header) or JSON (format in the README).
std::string FormatReport(const NightAnalysis& night, OutputFormat format);

// Why there is no radiant, when the date window holds no meteor of the file at all: that, rather
// than the count of usable trails it leads to. Empty when the window holds a meteor, or there is
// none.
std::string EmptyWindowProblem(std::span<const MeteorRecord> records,
                               const std::optional<DayWindow>& window);

}  // namespace trailvane::cli
