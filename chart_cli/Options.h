// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "sky/ChartPlan.h"

namespace trailvane::chart_cli {

enum class Command { Help, Make, Fit };

// What the command line asks for.
struct Options {
    Command Action = Command::Help;
    // make: the chart, its paper and the name of its files.
    ChartRequest Request;
    Paper Sheet = Paper::A4;
    std::filesystem::path Out;
    // fit: the chart picture, its rough calibration, and whether to write the result beside it.
    std::filesystem::path Chart;
    std::filesystem::path CalibrationFile;
    bool Write = false;
};

// A command line that cannot be understood; what() is a Russian sentence.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The synopsis, after a usage error.
std::string Usage();
// What --help prints: the synopsis, then every option with its unit and default, and examples.
std::string Help();

// Reads the arguments after the program's name: the action, then its options. --centre takes
// right ascension and declination in degrees or as atlases print them (ParseRightAscension,
// ParseDeclination), separated by the one comma; --scale is pixels per degree at the centre.
// Throws UsageError for an unknown action or option, a missing, repeated or malformed value, or a
// chart that cannot be made as asked (CheckChartRequest).
Options ParseOptions(std::span<const std::string> arguments);

}  // namespace trailvane::chart_cli
