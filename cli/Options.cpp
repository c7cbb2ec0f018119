// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane::cli {

namespace {

// Turns the analysis program's arguments into Options, or throws UsageError at the first problem
// met. ParseOptions works in two stages: one pass over the arguments stores each option's text in
// a map, then the options are taken from it group by group, checked against each other and
// converted. The data file, the chart and a calibration are mandatory and are settled before the
// optional groups. An option that was not given leaves its field in Options at the default.
constexpr double Degree = std::numbers::pi / 180.0;

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        throw UsageError(texts::OptionNotNumber(option, text));
    }
    return *value;
}

// A whole number of up to two digits, as a day or a month is written.
std::optional<int> DayOrMonthNumber(std::string_view text) {
    int value = 0;
    const auto end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, value);
    // Only the form is checked, so "0" and "99" pass and the caller has to judge the range. The
    // end pointer test refuses trailing characters, as in "5a".
    if (text.empty() || text.size() > 2 || read.ec != std::errc() || read.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// The strict reading is tried first; the rest only chooses the most helpful error, and each path
// through it throws.
CalendarDate Day(const std::string& option, const std::string& text) {
    if (const std::optional<CalendarDate> date = ParseDayMonth(text)) {
        return *date;
    }
    // Of the form ДЕНЬ.МЕСЯЦ but no day of the year: say which part is wrong.
    const auto dot = text.find('.');
    const auto day =
        dot == std::string::npos ? std::nullopt : DayOrMonthNumber(text.substr(0, dot));
    const auto month =
        dot == std::string::npos ? std::nullopt : DayOrMonthNumber(text.substr(dot + 1));
    // The month is judged before the day: "12.13" is answered with month 13, since no day can be
    // checked against a month that does not exist.
    if (day && month && (*month < 1 || *month > 12)) {
        throw UsageError(texts::OptionNoSuchMonth(option, text, *month));
    }
    // Both parts are numbers and the month exists, so the day is blamed, as for "31.2".
    if (day && month) {
        throw UsageError(texts::OptionDayNotInMonth(option, text, *day, *month));
    }
    throw UsageError(texts::OptionNotDayMonth(option, text));
}

// A drift as degrees a day "RA,DEC", or a listed shower's code.
RadiantDrift Drift(const std::string& text) {
    const std::optional<RadiantDrift> drift = ParseDrift(text, BuiltInShowers());
    if (!drift) {
        throw UsageError(texts::DriftNotUnderstood(text));
    }
    return *drift;
}

}  // namespace

std::string Usage() {
    return std::string(texts::RadiantUsage);
}

std::string Help() {
    return texts::RadiantHelp();
}

Options ParseOptions(std::span<const std::string> arguments) {
    Options options;
    std::map<std::string, std::string> values;
    std::optional<std::string> dataFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Help ends the reading as soon as it is reached, but an error earlier on the line is
        // thrown first. Right after an option, --help is consumed as that option's value and never
        // tested here.
        if (argument == "--help" || argument == "-h") {
            options.Help = true;
            return options;
        }
        if (!argument.starts_with("-") || argument == "-") {
            if (dataFile) {
                throw UsageError(texts::ExtraArgument(argument));
            }
            dataFile = argument;
            continue;
        }
        // Each of these options takes a value, so there is no separate list of flags. A new option
        // must be added here before take can find it.
        static const std::array<std::string, 15> Known{
            "--chart",    "--calibration", "--centre", "--scale",     "--pixels-per-degree",
            "--rotation", "--from",        "--to",     "--format",    "--site",
            "--rule",     "--plot-error",  "--drift",  "--reference", "--map"};
        if (std::find(Known.begin(), Known.end(), argument) == Known.end()) {
            throw UsageError(texts::UnknownOption(argument));
        }
        if (i + 1 >= arguments.size()) {
            throw UsageError(texts::OptionWantsValue(argument));
        }
        // The next argument becomes the value whatever it starts with, which lets "--site
        // -33.9,18.4" through. emplace does not overwrite, so a repeated option shows as false.
        if (!values.emplace(argument, arguments[++i]).second) {
            throw UsageError(texts::OptionTwice(argument));
        }
    }
    if (!dataFile) {
        throw UsageError(std::string(texts::NoDataFile));
    }
    options.DataFile = PathFromText(*dataFile);
    // Hands out a copy of an option's text, or nothing when it was not given, so that presence and
    // value can be tested together below.
    const auto take = [&](const std::string& option) -> std::optional<std::string> {
        const auto it = values.find(option);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const auto chart = take("--chart");
    if (!chart) {
        throw UsageError(std::string(texts::NoChartOption));
    }
    options.Chart = PathFromText(*chart);

    const auto calibration = take("--calibration");
    const auto centre = take("--centre");
    const auto perTangent = take("--scale");
    const auto perDegree = take("--pixels-per-degree");
    const auto rotation = take("--rotation");
    // A calibration file excludes all four typed options, --rotation included, so the two sources
    // can never be mixed.
    if (calibration && (centre || perTangent || perDegree || rotation)) {
        throw UsageError(std::string(texts::CalibrationTwice));
    }
    if (perTangent && perDegree) {
        throw UsageError(std::string(texts::ScaleTwice));
    }
    // At most one of the two is set after the test above; which one it was still matters for the
    // unit and for the error texts.
    const auto scale = perTangent ? perTangent : perDegree;
    if (calibration) {
        options.CalibrationFile = PathFromText(*calibration);
    } else if (centre && scale) {
        ChartCalibration typed;
        const auto comma = centre->find(',');
        if (comma == std::string::npos) {
            throw UsageError(texts::CentreNotRaDec(*centre));
        }
        typed.Centre = {Number("--centre", centre->substr(0, comma)),
                        Number("--centre", centre->substr(comma + 1))};
        // Only the declination has a limit here; the right ascension is passed on as typed.
        if (std::abs(typed.Centre.Dec) > 90.0) {
            throw UsageError(std::string(texts::ChartDecOutOfRange));
        }
        const std::string option = perTangent ? "--scale" : "--pixels-per-degree";
        // For example, 10 given as pixels per degree is stored below as about 572.96 pixels per
        // tangent unit, while a --scale value is stored unchanged.
        const double value = Number(option, *scale);
        if (!(value > 0.0)) {
            throw UsageError(texts::ScaleOptionNotAboveZero(option));
        }
        // The calibration counts pixels per tangent unit: at the centre, 180/π times a degree's.
        typed.Scale = perTangent ? value : value / Degree;
        typed.Rotation = rotation ? Number("--rotation", *rotation) : 0.0;
        options.TypedCalibration = typed;
    } else {
        // This also catches half a typed calibration: a centre without a scale, a scale without a
        // centre, or --rotation alone.
        throw UsageError(std::string(texts::NoCalibration));
    }

    const auto from = take("--from");
    const auto to = take("--to");
    // Both ends or neither: this lets the next test look at from alone and still dereference to.
    if (from.has_value() != to.has_value()) {
        throw UsageError(std::string(texts::FromAndToTogether));
    }
    if (from) {
        options.Window = DayWindow{Day("--from", *from), Day("--to", *to)};
    }
    if (const auto site = take("--site")) {
        const auto comma = site->find(',');
        ObservingSite place;
        // Without a comma substr takes the whole text, so "--site 50" sets latitude 50 and leaves
        // the longitude empty.
        place.Latitude = Number("--site", site->substr(0, comma));
        if (comma != std::string::npos) {
            place.Longitude = Number("--site", site->substr(comma + 1));
        }
        // The longitude is optional and is compared only when it was given. The limits themselves,
        // 90 and 180, are accepted.
        if (std::abs(place.Latitude) > 90.0 ||
            (place.Longitude && std::abs(*place.Longitude) > 180.0)) {
            throw UsageError(texts::SiteOutOfRange(*site));
        }
        options.Site = place;
    }
    if (const auto rule = take("--rule")) {
        if (*rule == "imo") {
            options.Settings.Rule = AssociationRule::Imo;
        } else if (*rule == "likelihood") {
            options.Settings.Rule = AssociationRule::Likelihood;
        } else {
            throw UsageError(texts::UnknownRule(*rule));
        }
    }
    if (const auto plotError = take("--plot-error")) {
        options.Settings.EndError = Number("--plot-error", *plotError);
        // The accepted range is above 0 up to and including 20; the negated form also refuses NaN.
        if (!(options.Settings.EndError > 0.0 && options.Settings.EndError <= 20.0)) {
            throw UsageError(texts::PlotErrorOutOfRange(*plotError));
        }
    }
    const auto drift = take("--drift");
    const auto reference = take("--reference");
    if (reference && !drift) {
        throw UsageError(std::string(texts::ReferenceWithoutDrift));
    }
    if (drift) {
        options.Settings.Drift = Drift(*drift);
        if (reference) {
            // The reference day is stored inside the drift, so the drift has to be set first. The
            // check above ensures that a reference never comes without one.
            options.Settings.Drift->Reference = Day("--reference", *reference);
        }
    }
    if (const auto map = take("--map")) {
        std::string extension = PathText(PathFromText(*map).extension());
        // The extension is compared in lower case, so "sky.PNG" is accepted. std::tolower is
        // undefined for negative values, hence the parameter of type unsigned char.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".png") {
            throw UsageError(texts::MapNotPng(*map));
        }
        // The file name and the request to compute the map are set together: one says where it
        // goes, the other is what the analysis settings carry.
        options.MapFile = PathFromText(*map);
        options.Settings.Map = true;
    }
    if (const auto format = take("--format")) {
        if (*format == "text") {
            options.Format = OutputFormat::Text;
        } else if (*format == "csv") {
            options.Format = OutputFormat::Csv;
        } else if (*format == "json") {
            options.Format = OutputFormat::Json;
        } else {
            throw UsageError(texts::UnknownFormat(*format));
        }
    }
    return options;
}

}  // namespace trailvane::cli
