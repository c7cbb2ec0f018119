// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the calibration parser as the text of a calibration file, and checks
// every result against a plain model of the reading rules: which line is refused and with what
// message, or which calibration is read; a calibration read is in range and reads back the same
// from the text it is written as.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "fuzz/FuzzInputFile.h"
#include "sky/Calibration.h"

namespace {

using trailvane::CalibrationError;
using trailvane::ChartCalibration;
using trailvane::ChartPoint;
using trailvane::ObservingSite;
using trailvane::ParseNumber;
using trailvane::fuzzing::Require;
namespace texts = trailvane::texts;

const std::string SourceName = "fuzz.cal";

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past
// U+10FFFF.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// The blanks that part words in the "C" locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The lines of the text as std::getline gives them: a last line without a line end counts, an
// empty one after the last line end does not.
std::vector<std::string_view> ModelLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The words of a line before any '#'.
std::vector<std::string_view> ModelWords(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// What the parser must do with a text: read this calibration, or refuse it with this message.
struct ModelResult {
    std::optional<ChartCalibration> Calibration;
    std::string Message;
};

// Why a line is refused; empty when it is read, and then `calibration` holds its value.
std::string ModelLine(const std::vector<std::string_view>& words, ChartCalibration& calibration,
                      bool& hasCentre, bool& hasScale) {
    const std::string_view key = words.front();
    std::vector<double> values;
    // The words after the key as numbers: from `least` to `most` of them, each a number.
    const auto numbers = [&](std::size_t least, std::size_t most) -> std::string {
        const std::size_t count = words.size() - 1;
        if (count < least || count > most) {
            return texts::NumbersWanted(key, least);
        }
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::optional<double> value = ParseNumber(words[i]);
            if (!value) {
                return texts::NotANumber(words[i]);
            }
            values.push_back(*value);
        }
        return {};
    };
    if (key == "centre") {
        if (std::string why = numbers(2, 2); !why.empty()) {
            return why;
        }
        if (values[1] < -90.0 || values[1] > 90.0) {
            return std::string(texts::CentreDecOutOfRange);
        }
        calibration.Centre = {values[0], values[1]};
        hasCentre = true;
    } else if (key == "scale") {
        if (std::string why = numbers(1, 1); !why.empty()) {
            return why;
        }
        if (!(values[0] > 0.0)) {
            return std::string(texts::ScaleNotAboveZero);
        }
        calibration.Scale = values[0];
        hasScale = true;
    } else if (key == "rotation") {
        if (std::string why = numbers(1, 1); !why.empty()) {
            return why;
        }
        calibration.Rotation = values[0];
    } else if (key == "pixel") {
        if (std::string why = numbers(2, 2); !why.empty()) {
            return why;
        }
        calibration.CentrePixel = ChartPoint{values[0], values[1]};
    } else if (key == "east") {
        if (words.size() != 2 || (words[1] != "left" && words[1] != "right")) {
            return std::string(texts::EastLeftOrRight);
        }
        calibration.EastLeft = words[1] == "left";
    } else if (key == "site") {
        if (std::string why = numbers(1, 2); !why.empty()) {
            return why;
        }
        ObservingSite site{values[0], std::nullopt};
        if (values.size() == 2) {
            site.Longitude = values[1];
        }
        if (site.Latitude < -90.0 || site.Latitude > 90.0 ||
            (site.Longitude && (*site.Longitude < -180.0 || *site.Longitude > 180.0))) {
            return std::string(texts::SiteOutOfRangeLine);
        }
        calibration.Site = site;
    } else {
        return texts::UnknownKey(key);
    }
    return {};
}

// Lines are read in order, a later value replacing an earlier one; the first line refused stops
// the read, and a text read to its end needs a centre and a scale.
ModelResult ModelParse(std::string_view text) {
    ChartCalibration calibration;
    bool hasCentre = false;
    bool hasScale = false;
    const std::vector<std::string_view> lines = ModelLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string_view> words = ModelWords(lines[i]);
        if (words.empty()) {
            continue;
        }
        const std::string why = ModelLine(words, calibration, hasCentre, hasScale);
        if (!why.empty()) {
            return {std::nullopt,
                    texts::CalibrationLine(SourceName, static_cast<int>(i + 1), why)};
        }
    }
    if (!hasCentre || !hasScale) {
        return {std::nullopt, texts::CalibrationIncomplete(SourceName, hasCentre)};
    }
    return {calibration, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ModelResult expected = ModelParse(text);

    // Any exception but CalibrationError escapes and is reported as a finding.
    std::optional<ChartCalibration> calibration;
    try {
        calibration = trailvane::ParseCalibration(text, SourceName);
    } catch (const CalibrationError& error) {
        const std::string_view message = error.what();
        Require(!message.empty(), "a refusal has a message");
        Require(IsUtf8(message), "a refusal's message is UTF-8 whatever the text");
        Require(!expected.Calibration, "only a faulty text is refused");
        // what() gives a C string, so a message that quotes a NUL byte of the text ends there.
        const std::string_view wanted(expected.Message.c_str());
        if (message != wanted) {
            std::fprintf(stderr, "message: %s\nwanted:  %s\n", error.what(), wanted.data());
        }
        Require(message == wanted,
                "a refusal names the first faulty line and its fault, or what is missing");
        return 0;
    }

    Require(expected.Calibration.has_value(), "a faulty text is refused");
    Require(*calibration == *expected.Calibration, "the calibration read is the text's");
    Require(calibration->Scale > 0.0 && std::isfinite(calibration->Scale),
            "a scale read is positive and finite");
    Require(std::abs(calibration->Centre.Dec) <= 90.0, "a centre read is on the sky");

    // What is read back from the calibration as written is exactly what was read.
    const std::string written = trailvane::FormatCalibration(*calibration);
    Require(IsUtf8(written), "a written calibration is UTF-8");
    std::optional<ChartCalibration> again;
    try {
        again = trailvane::ParseCalibration(written, SourceName);
    } catch (const CalibrationError& error) {
        std::fprintf(stderr, "%s\n--- written:\n%s---\n", error.what(), written.c_str());
        Require(false, "a written calibration is read back");
    }
    Require(*again == *calibration, "a written calibration reads back the same");
    return 0;
}
