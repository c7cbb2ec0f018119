// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "analysis/Night.h"
#include "sky/Calibration.h"

namespace trailvane::cli {

enum class OutputFormat { Text, Csv, Json };

// What the command line asks for.
struct Options {
    std::filesystem::path DataFile;
    std::filesystem::path Chart;
    std::optional<std::filesystem::path> CalibrationFile;
    std::optional<ChartCalibration> TypedCalibration;  // from --centre, --scale, --rotation
    std::optional<DayWindow> Window;
    std::optional<ObservingSite> Site;  // from --site, before the calibration file's
    // --rule, --plot-error, --drift with --reference; the site is added on reading, the map
    // asked for with --map
    AnalysisSettings Settings;
    std::optional<std::filesystem::path> MapFile;  // --map: the chart with the map over it, PNG
    OutputFormat Format = OutputFormat::Text;
    bool Help = false;
};

// A command line that cannot be understood; what() is a Russian sentence.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one-line synopsis, after a usage error.
std::string Usage();
// What --help prints: the synopsis, then every option with its unit and default, and an example.
std::string Help();

// Reads the arguments after the program's name; a drift's shower code is looked up in the built-in
// table. Throws UsageError for an unknown option, a missing or malformed value, a repeated option,
// a missing or doubled calibration, or --reference without --drift.
Options ParseOptions(std::span<const std::string> arguments);

}  // namespace trailvane::cli
