// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "analysis/NightTable.h"
#include "analysis/NumberText.h"
#include "base/Texts.h"

namespace trailvane::cli {

namespace {

// Russian writes a decimal comma.
std::string Decimal(double value, int digits) {
    std::string text = FormatNumber(value, digits);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string Signed(double value, int digits) {
    const std::string text = Decimal(value, digits);
    return text.starts_with('-') ? text : "+" + text;
}

std::string ShowerCode(const MeteorVerdict& meteor) {
    return meteor.Match ? meteor.Match->Code : "SPO";
}

std::string Padded(const std::string& text, std::size_t width, bool left) {
    // Widths count characters, and the texts here are ASCII apart from the dash.
    const std::size_t length = text == "—" ? 1 : text.size();
    const std::string pad(length < width ? width - length : 0, ' ');
    return left ? text + pad : pad + text;
}

std::string Date(const MeteorRecord& record) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", record.Day, record.Month, record.Year);
    return text;
}

std::string Text(const NightAnalysis& night) {
    const RadiantSolution& radiant = night.Radiant;
    std::string out;
    out += texts::ReportRadiant(Decimal(radiant.Sky.Ra, 2), Signed(radiant.Sky.Dec, 2),
                                Decimal(night.RadiantPixel.X, 0), Decimal(night.RadiantPixel.Y, 0));
    out += texts::ReportError(Decimal(radiant.Error.Major, 2), Decimal(radiant.Error.Minor, 2),
                              Decimal(radiant.Error.Angle, 0));
    out += texts::ReportUsed(radiant.Used, night.Meteors.size());
    if (night.ZeroLength > 0) {
        out += texts::ReportZeroLength(night.ZeroLength);
    }
    out += texts::ReportTableHead;
    for (const MeteorVerdict& meteor : night.Meteors) {
        const std::string miss = meteor.Match ? Decimal(meteor.Miss, 2) + "°" : "—";
        out += Padded(std::to_string(meteor.Slot), 4, false) + "  " +
               Padded(Date(meteor.Record), 10, true) + "  " + Padded(ShowerCode(meteor), 5, true) +
               "  " + Padded(miss, 6, false) + "\n";
    }
    return out;
}

// The page saves the same columns: the command line hands its meteors over as the page's rows.
std::string Csv(const NightAnalysis& night) {
    std::vector<MeteorRow> rows;
    rows.reserve(night.Meteors.size());
    for (const MeteorVerdict& meteor : night.Meteors) {
        MeteorRow& row = rows.emplace_back();
        row.Slot = meteor.Slot;
        row.Record = meteor.Record;
        row.Match = meteor.Match;
        row.Miss = meteor.Match ? std::optional(meteor.Miss) : std::nullopt;
    }
    return MeteorCsv(rows, true);
}

std::string Json(const NightAnalysis& night) {
    const RadiantSolution& radiant = night.Radiant;
    std::string out = "{\n  \"radiant\": {";
    out += "\"ra\": " + FormatNumber(radiant.Sky.Ra, 4);
    out += ", \"dec\": " + FormatNumber(radiant.Sky.Dec, 4);
    out += ", \"x\": " + FormatNumber(night.RadiantPixel.X, 1);
    out += ", \"y\": " + FormatNumber(night.RadiantPixel.Y, 1);
    out += ", \"error\": " + FormatNumber(radiant.Error.Major, 4);
    out += ", \"ellipse\": {\"major\": " + FormatNumber(radiant.Error.Major, 4) +
           ", \"minor\": " + FormatNumber(radiant.Error.Minor, 4) +
           ", \"angle\": " + FormatNumber(radiant.Error.Angle, 1) + "}},\n";
    out += "  \"used\": " + std::to_string(radiant.Used) + ",\n";
    out += "  \"zero_length\": " + std::to_string(night.ZeroLength) + ",\n";
    out += "  \"meteors\": [";
    for (std::size_t i = 0; i < night.Meteors.size(); ++i) {
        const MeteorVerdict& meteor = night.Meteors[i];
        out += i == 0 ? "\n" : ",\n";
        out += "    {\"slot\": " + std::to_string(meteor.Slot) +
               ", \"day\": " + std::to_string(meteor.Record.Day) +
               ", \"month\": " + std::to_string(meteor.Record.Month) +
               ", \"year\": " + std::to_string(meteor.Record.Year) + ", \"shower\": \"" +
               ShowerCode(meteor) + "\", \"miss\": " +
               (meteor.Match ? FormatNumber(meteor.Miss, 3) : std::string("null")) + "}";
    }
    out += night.Meteors.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace

std::string FormatReport(const NightAnalysis& night, OutputFormat format) {
    switch (format) {
        case OutputFormat::Csv:
            return Csv(night);
        case OutputFormat::Json:
            return Json(night);
        case OutputFormat::Text:
            break;
    }
    return Text(night);
}

}  // namespace trailvane::cli
