// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Report.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

#include "analysis/NightTable.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "showers/Showers.h"

namespace trailvane::cli {

namespace {

// A text as the inside of a JSON string: the problem sentences hold no control characters, but
// quotes and backslashes are escaped all the same.
std::string JsonEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // In UTF-8 the bytes of a longer character never equal an ASCII one, so going byte by byte
        // cannot split Russian text. A text such as a"b becomes a\"b.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string Padded(const std::string& text, std::size_t width, bool left) {
    // Widths count characters, and the texts here are ASCII apart from the dash.
    const std::size_t length = text == "—" ? 1 : text.size();
    // The lengths are unsigned, so the comparison must come before the subtraction, or a text
    // longer than its column would ask for a huge pad. Such a text is returned whole, not cut.
    const std::string pad(length < width ? width - length : 0, ' ');
    return left ? text + pad : pad + text;
}

// Day and month are padded to two digits and the year to four, as in 05.08.2024, which fills the
// ten characters of the table's date column.
std::string Date(const MeteorRecord& record) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", record.Day, record.Month, record.Year);
    return text;
}

// What the night says of its radiant, in sentences that end their lines.
std::string RadiantText(const NightAnalysis& night) {
    // Without a solution the analysis has left its reason in Problem, and that sentence stands in
    // for the result.
    if (!night.Radiant) {
        return night.Problem + "\n";
    }
    const RadiantSolution& radiant = *night.Radiant;
    // A solution that is not significant gives only the reason, with its chance. Its coordinates
    // are withheld, and Json follows the same rule for its "radiant" member.
    if (!radiant.Significant) {
        return texts::NotDistinctWhy(radiant.P) + "\n";
    }
    return texts::ReportRadiant(DecimalText(radiant.Sky.Ra, 2), SignedText(radiant.Sky.Dec, 2),
                                DecimalText(night.RadiantPixel.X, 0),
                                DecimalText(night.RadiantPixel.Y, 0)) +
           texts::ReportError(DecimalText(radiant.Error.Major, 2),
                              DecimalText(radiant.Error.Minor, 2),
                              DecimalText(radiant.Error.Angle, 0)) +
           texts::ReportUsed(radiant.Used, night.Meteors.size()) + texts::Significance(radiant.P) +
           "\n";
}

// A radiant's chance, with the test it stood out by when it did.
std::string TestChance(const FoundRadiant& found) {
    // The cases are spelled out without a default, and None falls through to the plain chance
    // after the switch.
    switch (found.Test) {
        case RadiantTest::WholeSky:
            return texts::ChanceByTest(found.Solution.P, texts::SkyTestWord);
        case RadiantTest::Listed:
            return texts::ChanceByTest(found.Solution.P, texts::ListedTestWord);
        case RadiantTest::None:
            break;
    }
    return texts::Chance(found.Solution.P);
}

// The test a radiant stood out by, as the JSON report names it: "sky", "listed" or null.
std::string JsonTest(RadiantTest test) {
    switch (test) {
        case RadiantTest::WholeSky:
            return "\"sky\"";
        case RadiantTest::Listed:
            return "\"listed\"";
        case RadiantTest::None:
            break;
    }
    return "null";
}

// The night's radiants, strongest first, each with its name; empty without any.
std::string RadiantsText(const NightAnalysis& night) {
    if (night.Radiants.empty()) {
        return {};
    }
    std::string out(texts::ReportRadiantsHead);
    for (std::size_t k = 0; k < night.Radiants.size(); ++k) {
        const FoundRadiant& found = night.Radiants[k];
        const RadiantSolution& radiant = found.Solution;
        // A radiant matched to a shower is named by that shower's code and Russian name. Otherwise
        // the code is made from its place in the list counted from 1, so the third radiant asks
        // for number 3 even if the first two were matched.
        const std::string name = found.Match
                                     ? found.Match->Code + " (" + found.Match->RussianName + ")"
                                     : UnlistedRadiantCode(static_cast<int>(k) + 1) + " (" +
                                           std::string(texts::UnknownRadiant) + ")";
        out += texts::ReportRadiantLine(
            static_cast<int>(k) + 1, name, DecimalText(radiant.Sky.Ra, 2),
            SignedText(radiant.Sky.Dec, 2), DecimalText(radiant.Error.Major, 2), radiant.Used,
            TestChance(found), radiant.Significant);
    }
    return out;
}

std::string Text(const NightAnalysis& night, std::span<const MeteorRow> rows) {
    std::string out;
    // The reference date is optional, and its line comes first when there is one.
    if (night.Reference) {
        char date[48];
        std::snprintf(date, sizeof date, "%02d.%02d.%04d", night.Reference->Day,
                      night.Reference->Month, night.Reference->Year);
        out += texts::ReportReference(date);
    }
    out += RadiantText(night) + RadiantsText(night);
    // Zero-length meteors are mentioned only when there are some; Json writes the count even when
    // it is 0.
    if (night.ZeroLength > 0) {
        out += texts::ReportZeroLength(night.ZeroLength);
    }
    out += texts::ReportTableHead;
    for (const MeteorRow& row : rows) {
        // A meteor without a miss distance gets a dash, so the columns after it keep their place.
        // The same is done for P below.
        const std::string miss = row.Miss ? DecimalText(*row.Miss, 2) + "°" : "—";
        // The numeric columns are padded on the left and the date and shower code on the right,
        // each to a fixed width. A change of width here has to agree with the table heading
        // written above.
        out += Padded(std::to_string(row.Slot), 4, false) + "  " +
               Padded(Date(row.Record), 10, true) + "  " +
               Padded(ShowerCodeText(row, true), 5, true) + "  " + Padded(miss, 6, false) + "  " +
               Padded(row.P ? DecimalText(*row.P, 2) : "—", 4, false) + "\n";
    }
    return out;
}

// A radiant's place, error, support and chance as the members of a JSON object, without braces.
std::string JsonRadiantFields(const RadiantSolution& radiant, ChartPoint pixel) {
    // The braces are left to the caller so that it can add members of its own: Json closes the
    // main radiant at once, but appends "shower" and "test" to the listed ones. "error" repeats
    // the ellipse's major axis.
    return "\"ra\": " + FormatNumber(radiant.Sky.Ra, 4) +
           ", \"dec\": " + FormatNumber(radiant.Sky.Dec, 4) +
           ", \"x\": " + FormatNumber(pixel.X, 1) + ", \"y\": " + FormatNumber(pixel.Y, 1) +
           ", \"error\": " + FormatNumber(radiant.Error.Major, 4) +
           ", \"ellipse\": {\"major\": " + FormatNumber(radiant.Error.Major, 4) +
           ", \"minor\": " + FormatNumber(radiant.Error.Minor, 4) +
           ", \"angle\": " + FormatNumber(radiant.Error.Angle, 1) + "}" +
           ", \"support\": " + std::to_string(radiant.Used) +
           // The chance as the test computed it, however small: the text only says "< 0,001".
           ", \"p\": " + FormatNumber(radiant.P) +
           ", \"significant\": " + (radiant.Significant ? "true" : "false");
}

std::string Json(const NightAnalysis& night, std::span<const MeteorRow> rows) {
    std::string out = "{\n  \"radiant\": ";
    // Both conditions are needed for an object. In the other cases "radiant" is null and a
    // "problem" member follows it, so a reader can tell the two outcomes apart by the null.
    if (night.Radiant && night.Radiant->Significant) {
        out += "{" + JsonRadiantFields(*night.Radiant, night.RadiantPixel) + "},\n";
    } else {
        // A solution that failed the test is explained by its chance; with no solution at all the
        // analysis's own sentence is used.
        const std::string problem =
            night.Radiant ? texts::NotDistinctWhy(night.Radiant->P) : night.Problem;
        out += "null,\n  \"problem\": \"" + JsonEscaped(problem) + "\",\n";
    }
    out += "  \"radiants\": [";
    for (std::size_t k = 0; k < night.Radiants.size(); ++k) {
        const FoundRadiant& found = night.Radiants[k];
        // The comma goes before each element but the first, because JSON allows none after the
        // last.
        out += k == 0 ? "\n" : ",\n";
        out += "    {" + JsonRadiantFields(found.Solution, found.Pixel) + ", \"shower\": " +
               (found.Match ? "\"" + found.Match->Code + "\"" : std::string("null")) +
               ", \"test\": " + JsonTest(found.Test) + "}";
    }
    // An empty list closes on the line it opened on, giving "[]"; otherwise the bracket gets its
    // own line.
    out += night.Radiants.empty() ? "],\n" : "\n  ],\n";
    out += "  \"reference\": ";
    out += night.Reference ? "{\"day\": " + std::to_string(night.Reference->Day) +
                                 ", \"month\": " + std::to_string(night.Reference->Month) +
                                 ", \"year\": " + std::to_string(night.Reference->Year) + "},\n"
                           : std::string("null,\n");
    // This counts the meteors of the solution even when it was not significant, so it can be above
    // 0 while "radiant" is null. Without a solution it is 0.
    out += "  \"used\": " + std::to_string(night.Radiant ? night.Radiant->Used : 0) + ",\n";
    out += "  \"zero_length\": " + std::to_string(night.ZeroLength) + ",\n";
    out += "  \"meteors\": [";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MeteorRow& row = rows[i];
        // The row and the night's meteor are paired by index alone, so rows must have the same
        // order as night.Meteors and be no longer than it.
        const std::optional<std::size_t> radiant = night.Meteors[i].Radiant;
        out += i == 0 ? "\n" : ",\n";
        // The radiant's index counts from 0 and is written plus one: index 0 becomes 1, meaning
        // the first element of "radiants" and number 1 in the text report. A missing radiant, miss
        // or p is written as null, so each meteor has the same members.
        out += "    {\"slot\": " + std::to_string(row.Slot) +
               ", \"day\": " + std::to_string(row.Record.Day) +
               ", \"month\": " + std::to_string(row.Record.Month) +
               ", \"year\": " + std::to_string(row.Record.Year) + ", \"shower\": \"" +
               ShowerCodeText(row, true) +
               "\", \"radiant\": " + (radiant ? std::to_string(*radiant + 1) : "null") +
               ", \"miss\": " + (row.Miss ? FormatNumber(*row.Miss, 3) : std::string("null")) +
               ", \"p\": " + (row.P ? FormatNumber(*row.P, 3) : std::string("null")) + "}";
    }
    out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace

// The rows are built once and shared by the three formats. CSV is made from the rows alone, while
// JSON and text also need the night for its radiants and reference date. Text is the case left
// after the switch.
std::string FormatReport(const NightAnalysis& night, OutputFormat format) {
    const std::vector<MeteorRow> rows = MeteorRows(night, true);
    switch (format) {
        case OutputFormat::Csv:
            return MeteorCsv(rows, true);
        case OutputFormat::Json:
            return Json(night, rows);
        case OutputFormat::Text:
            break;
    }
    return Text(night, rows);
}

// Returns an empty string when there is nothing to complain of: no window was asked for, or at
// least one record falls inside it. An empty record list with a window does count as a problem.
std::string EmptyWindowProblem(std::span<const MeteorRecord> records,
                               const std::optional<DayWindow>& window) {
    // The window is tested first, and the short circuit keeps the lambda from dereferencing an
    // empty one. Only day and month are compared, so the year of a record plays no part.
    if (!window || std::any_of(records.begin(), records.end(), [&](const MeteorRecord& r) {
            return InDayRange({r.Day, r.Month}, window->From, window->To);
        })) {
        return {};
    }
    // Writes the day and month without leading zeros, so 5 August is "5.8" here but "05.08" in the
    // table's dates.
    const auto dayMonth = [](CalendarDate date) {
        return std::to_string(date.Day) + "." + std::to_string(date.Month);
    };
    return texts::NoMeteorsInRange(dayMonth(window->From), dayMonth(window->To));
}

}  // namespace trailvane::cli
