// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_cli/Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <numbers>
#include <optional>

#include "base/AnalysisErrors.h"
#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "sky/AngleText.h"

namespace trailvane::chart_cli {

namespace {

// Turns the chart program's arguments into a filled Options or a UsageError. ParseOptions looks
// for a help request first, then hands everything after the action word to Make or Fit. These let
// ReadOptions gather the raw texts into a map, and convert them only once the whole line is known
// to be well formed. CalibrationError from the coordinates and ChartError from the request check
// are turned into UsageError, so they reach the caller as command line mistakes.
constexpr double Degree = std::numbers::pi / 180.0;

constexpr std::string_view CentreRaName = "Прямое восхождение центра (--centre)";
constexpr std::string_view CentreDecName = "Склонение центра (--centre)";

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        throw UsageError(texts::OptionNotNumber(option, text));
    }
    return *value;
}

// std::from_chars skips no blanks and stops at the first character it cannot use, so comparing its
// end pointer with the text's end is what rejects "800px". A minus sign is read, so no range is
// promised to the caller.
std::optional<int> Side(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

ChartSize Size(const std::string& text) {
    // Each separator is tried at its first occurrence: "1200x800" splits at 4 into 1200 and 800.
    // "800x600x2" leaves "600x2" as the height, which Side refuses, so the loop runs out and the
    // error below is thrown.
    for (const std::string_view by : {"x", "X", "×"}) {
        const auto at = text.find(by);
        if (at == std::string::npos) {
            continue;
        }
        const auto width = Side(std::string_view(text).substr(0, at));
        // The sign × takes more than one byte in UTF-8, so the height starts by.size() bytes on,
        // not one.
        const auto height = Side(std::string_view(text).substr(at + by.size()));
        if (width && height) {
            return {*width, *height};
        }
    }
    throw UsageError(texts::SizeNotWidthByHeight(text));
}

SkyPoint Centre(const std::string& text) {
    const auto comma = text.find(',');
    // With a second comma, as in "83,5,22", there is no telling which one separates the
    // coordinates, so exactly one is required.
    if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
        throw UsageError(texts::ChartCentreNotRaDec(text));
    }
    try {
        return {ParseRightAscension(text.substr(0, comma), CentreRaName),
                ParseDeclination(text.substr(comma + 1), CentreDecName)};
    } catch (const CalibrationError& error) {
        throw UsageError(error.what());
    }
}

// Options and their values; flags without a value are stored with an empty one.
std::map<std::string, std::string> ReadOptions(std::span<const std::string> arguments,
                                               std::span<const std::string_view> withValue,
                                               std::span<const std::string_view> flags,
                                               std::optional<std::string>& positional,
                                               bool positionalAllowed) {
    std::map<std::string, std::string> values;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" counts as a positional argument, not as an option.
        if (!argument.starts_with("-") || argument == "-") {
            // At most one positional argument fits: the second is refused even where the first was
            // welcome.
            if (!positionalAllowed || positional) {
                throw UsageError(texts::ChartExtraArgument(argument));
            }
            positional = argument;
            continue;
        }
        const bool flag = std::find(flags.begin(), flags.end(), argument) != flags.end();
        if (!flag && std::find(withValue.begin(), withValue.end(), argument) == withValue.end()) {
            throw UsageError(texts::UnknownOption(argument));
        }
        if (!flag && i + 1 >= arguments.size()) {
            throw UsageError(texts::OptionWantsValue(argument));
        }
        // The ++i steps over the value just taken, and only for options that have one. The value
        // is taken as it stands, even with a leading dash. The reference argument was bound before
        // the step, so it still names the option. emplace keeps the first entry and reports false
        // for a repeat.
        if (!values.emplace(argument, flag ? std::string() : arguments[++i]).second) {
            throw UsageError(texts::OptionTwice(argument));
        }
    }
    return values;
}

// The scale at the centre in pixels per degree, given in either unit: --pixels-per-degree N, or
// --scale F in pixels per tangent unit as the calibration file and trailvane-radiant count it.
double PixelsPerDegree(const std::map<std::string, std::string>& values) {
    const auto perDegree = values.find("--pixels-per-degree");
    const auto perTangent = values.find("--scale");
    if (perDegree != values.end() && perTangent != values.end()) {
        throw UsageError(std::string(texts::ScaleTwice));
    }
    if (perDegree == values.end() && perTangent == values.end()) {
        throw UsageError(texts::ChartOptionMissing("--pixels-per-degree N или --scale F"));
    }
    // Exactly one of the two iterators is valid here, and the name comes with the text so that
    // errors quote the option the user typed.
    const auto& [option, text] = perDegree != values.end() ? *perDegree : *perTangent;
    const double value = Number(option, text);
    // Written as a negation so that NaN, which compares false with everything, is refused along
    // with zero and negatives.
    if (!(value > 0.0)) {
        throw UsageError(texts::ScaleOptionNotAboveZero(option));
    }
    // Near the centre one degree spans π/180 of a tangent unit, so --scale 1000 gives about 17.45
    // pixels per degree.
    return perDegree != values.end() ? value : value * Degree;
}

Options Make(std::span<const std::string> arguments) {
    constexpr std::array<std::string_view, 7> WithValue{
        "--centre", "--pixels-per-degree", "--scale", "--size", "--limit", "--paper", "--out"};
    std::optional<std::string> none;
    // Positional arguments are not allowed for this action, so none stays empty and a stray word
    // ends in an error.
    const auto values = ReadOptions(arguments, WithValue, {}, none, false);
    // Looks up a mandatory option; shown is the form with its value that the error message prints.
    // The calls below run in order, so the first one missing is the one reported.
    const auto require = [&](const std::string& option, std::string_view shown) {
        const auto it = values.find(option);
        if (it == values.end()) {
            throw UsageError(texts::ChartOptionMissing(shown));
        }
        return it->second;
    };
    Options options;
    options.Action = Command::Make;
    options.Request.Centre = Centre(require("--centre", "--centre ПВ,СКЛ"));
    options.Request.PixelsPerDegree = PixelsPerDegree(values);
    options.Request.Size = Size(require("--size", "--size ШИРИНАxВЫСОТА"));
    options.Out = PathFromText(require("--out", "--out ИМЯ"));
    // Without --limit the request keeps the magnitude it was constructed with.
    if (const auto limit = values.find("--limit"); limit != values.end()) {
        options.Request.LimitingMagnitude = Number("--limit", limit->second);
    }
    if (const auto paper = values.find("--paper"); paper != values.end()) {
        if (paper->second == "A4" || paper->second == "a4") {
            options.Sheet = Paper::A4;
        } else if (paper->second == "A3" || paper->second == "a3") {
            options.Sheet = Paper::A3;
        } else {
            throw UsageError(texts::UnknownPaper(paper->second));
        }
    }
    // The check needs the whole request, so it comes after the last field of it is set.
    try {
        CheckChartRequest(options.Request);
    } catch (const ChartError& error) {
        throw UsageError(error.what());
    }
    return options;
}

Options Fit(std::span<const std::string> arguments) {
    constexpr std::array<std::string_view, 1> WithValue{"--calibration"};
    constexpr std::array<std::string_view, 1> Flags{"--write"};
    std::optional<std::string> chart;
    const auto values = ReadOptions(arguments, WithValue, Flags, chart, true);
    // Tested after ReadOptions, so an unknown or repeated option is reported before a missing
    // chart.
    if (!chart) {
        throw UsageError(std::string(texts::NoChartToFit));
    }
    const auto calibration = values.find("--calibration");
    if (calibration == values.end()) {
        throw UsageError(texts::ChartOptionMissing("--calibration ГРУБАЯ.cal"));
    }
    Options options;
    options.Action = Command::Fit;
    options.Chart = PathFromText(*chart);
    options.CalibrationFile = PathFromText(calibration->second);
    // A flag is stored with an empty text, so its presence in the map is what counts, not its
    // value.
    options.Write = values.contains("--write");
    return options;
}

}  // namespace

std::string Usage() {
    return std::string(texts::ChartUsage);
}

std::string Help() {
    return texts::ChartHelp();
}

Options ParseOptions(std::span<const std::string> arguments) {
    // Help wins wherever it stands, even after an unknown action or in the place of an option's
    // value. The default Options returned below already has Help as its action.
    if (std::find_if(arguments.begin(), arguments.end(), [](const std::string& a) {
            return a == "--help" || a == "-h";
        }) != arguments.end()) {
        return {};
    }
    // front() on an empty span is undefined, so this test must precede the comparisons below.
    if (arguments.empty()) {
        throw UsageError(texts::ChartCommandWanted(""));
    }
    if (arguments.front() == "make") {
        return Make(arguments.subspan(1));
    }
    if (arguments.front() == "fit") {
        return Fit(arguments.subspan(1));
    }
    throw UsageError(texts::ChartCommandWanted(arguments.front()));
}

}  // namespace trailvane::chart_cli
