// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "analysis/NumberText.h"

namespace trailvane::cli {

namespace {

constexpr std::array<int, 12> DaysInMonth{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

double Number(const std::string& option, const std::string& text) {
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
        throw UsageError("Значение «" + text + "» параметра " + option + " не является числом.");
    }
    return *value;
}

DayMonth Day(const std::string& option, const std::string& text) {
    const auto dot = text.find('.');
    const std::optional<double> day = ParseNumber(text.substr(0, dot));
    const std::optional<double> month =
        dot == std::string::npos ? std::nullopt : ParseNumber(text.substr(dot + 1));
    if (!day || !month || *day != std::floor(*day) || *month != std::floor(*month) || *month < 1 ||
        *month > 12 || *day < 1 || *day > DaysInMonth[static_cast<std::size_t>(*month) - 1]) {
        throw UsageError("Значение «" + text + "» параметра " + option +
                         " не является датой вида ДЕНЬ.МЕСЯЦ, например 11.8.");
    }
    return {static_cast<int>(*day), static_cast<int>(*month)};
}

}  // namespace

std::string Usage() {
    return "Использование: trailvane-radiant ДАННЫЕ.tvd --chart КАРТА.bmp (--calibration ФАЙЛ | "
           "--centre ПВ,СКЛ --scale F [--rotation ГРАД]) [--from Д.М --to Д.М] "
           "[--format text|csv|json]";
}

Options ParseOptions(std::span<const std::string> arguments) {
    Options options;
    std::map<std::string, std::string> values;
    std::optional<std::string> dataFile;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            options.Help = true;
            return options;
        }
        if (!argument.starts_with("-") || argument == "-") {
            if (dataFile) {
                throw UsageError("Лишний аргумент «" + argument + "»: файл данных уже указан.");
            }
            dataFile = argument;
            continue;
        }
        static const std::array<std::string, 8> Known{"--chart", "--calibration", "--centre",
                                                      "--scale", "--rotation",    "--from",
                                                      "--to",    "--format"};
        if (std::find(Known.begin(), Known.end(), argument) == Known.end()) {
            throw UsageError("Неизвестный параметр «" + argument + "».");
        }
        if (i + 1 >= arguments.size()) {
            throw UsageError("После параметра " + argument + " нужно значение.");
        }
        if (!values.emplace(argument, arguments[++i]).second) {
            throw UsageError("Параметр " + argument + " указан дважды.");
        }
    }
    if (!dataFile) {
        throw UsageError("Не указан файл данных.");
    }
    options.DataFile = *dataFile;
    const auto take = [&](const std::string& option) -> std::optional<std::string> {
        const auto it = values.find(option);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const auto chart = take("--chart");
    if (!chart) {
        throw UsageError("Не указана карта: нужен параметр --chart КАРТА.bmp.");
    }
    options.Chart = *chart;

    const auto calibration = take("--calibration");
    const auto centre = take("--centre");
    const auto scale = take("--scale");
    const auto rotation = take("--rotation");
    if (calibration && (centre || scale || rotation)) {
        throw UsageError("Калибровка указана дважды: либо --calibration, либо --centre и --scale.");
    }
    if (calibration) {
        options.CalibrationFile = *calibration;
    } else if (centre && scale) {
        ChartCalibration typed;
        const auto comma = centre->find(',');
        if (comma == std::string::npos) {
            throw UsageError("Значение «" + *centre +
                             "» параметра --centre должно быть вида ПВ,СКЛ в градусах, "
                             "например 40,50.");
        }
        typed.Centre = {Number("--centre", centre->substr(0, comma)),
                        Number("--centre", centre->substr(comma + 1))};
        if (std::abs(typed.Centre.Dec) > 90.0) {
            throw UsageError("Склонение центра карты должно быть от -90 до 90 градусов.");
        }
        typed.Scale = Number("--scale", *scale);
        if (!(typed.Scale > 0.0)) {
            throw UsageError("Масштаб --scale должен быть больше нуля.");
        }
        typed.Rotation = rotation ? Number("--rotation", *rotation) : 0.0;
        options.TypedCalibration = typed;
    } else {
        throw UsageError(
            "Не указана калибровка карты: нужен --calibration ФАЙЛ или --centre "
            "ПВ,СКЛ вместе с --scale F.");
    }

    const auto from = take("--from");
    const auto to = take("--to");
    if (from.has_value() != to.has_value()) {
        throw UsageError("Параметры --from и --to указываются вместе.");
    }
    if (from) {
        options.Window = DayWindow{Day("--from", *from), Day("--to", *to)};
    }
    if (const auto format = take("--format")) {
        if (*format == "text") {
            options.Format = OutputFormat::Text;
        } else if (*format == "csv") {
            options.Format = OutputFormat::Csv;
        } else if (*format == "json") {
            options.Format = OutputFormat::Json;
        } else {
            throw UsageError("Неизвестный формат «" + *format + "»: допустимы text, csv и json.");
        }
    }
    return options;
}

}  // namespace trailvane::cli
