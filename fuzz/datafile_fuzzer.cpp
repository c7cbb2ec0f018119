// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the data-file reader as a file on disk, and checks every result against
// a plain model of the reading rules: which files are data files, how many records are read, where
// a bad value stops the read, and that the records written back read the same.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "fuzz/FuzzInputFile.h"
#include "model/DataFile.h"

namespace {

using trailvane::DataFileHeader;
using trailvane::DataFileReader;
using trailvane::MeteorCapacity;
using trailvane::MeteorRecord;
using trailvane::MeteorTable;
using trailvane::fuzzing::InputFile;
using trailvane::fuzzing::Require;

constexpr int FieldsPerRecord = 7;

bool IsBlank(unsigned char byte) {
    return byte <= 32;
}

// The first line, without a carriage return that stands before its line feed, equals the header.
bool ModelIsDataFile(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    std::string_view first = bytes.substr(0, end);
    if (end != std::string_view::npos && first.ends_with('\r')) {
        first.remove_suffix(1);
    }
    return first == DataFileHeader;
}

struct ModelValue {
    int Line = 0;
    std::optional<std::int32_t> Number;
    std::string_view Text;
};

std::optional<std::int32_t> ModelNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

// Every value of the file: since the rest of a value's line is skipped and blanks before a value
// run across lines, each line after the header gives the first word on it, if it has one.
std::vector<ModelValue> ModelValues(std::string_view bytes) {
    std::vector<ModelValue> values;
    std::size_t lineStart = bytes.find('\n');
    int line = 1;
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        ++line;
        const std::size_t lineEnd = bytes.find('\n', lineStart);
        const std::string_view text = bytes.substr(
            lineStart, lineEnd == std::string_view::npos ? bytes.npos : lineEnd - lineStart);
        const auto word = std::find_if(text.begin(), text.end(), [](char c) {
            return !IsBlank(static_cast<unsigned char>(c));
        });
        if (word != text.end()) {
            const auto wordEnd = std::find_if(
                word, text.end(), [](char c) { return IsBlank(static_cast<unsigned char>(c)); });
            const std::string_view token(word, wordEnd);
            values.push_back({line, ModelNumber(token), token});
        }
        lineStart = lineEnd;
    }
    return values;
}

struct ModelResult {
    std::vector<MeteorRecord> Records;  // complete records
    std::optional<int> ErrorLine;       // where a bad value stops the read
    int ErrorField = 0;                 // and which of the seven values it is
    std::string_view ErrorText;
    bool CapacityReached = false;
    std::int32_t LoadedCount = 0;
};

ModelResult ModelRead(const std::vector<ModelValue>& values) {
    ModelResult result;
    std::size_t next = 0;
    while (next < values.size()) {
        const std::size_t remaining = values.size() - next;
        if (result.LoadedCount == MeteorCapacity) {
            result.CapacityReached = remaining >= FieldsPerRecord;
            break;
        }
        const auto end = values.begin() + static_cast<std::ptrdiff_t>(next);
        if (remaining < FieldsPerRecord && std::all_of(end, values.end(), [](const ModelValue& v) {
                return v.Number.has_value();
            })) {
            break;  // a record cut short by the end of the file is no record
        }
        ++result.LoadedCount;
        std::int32_t fields[FieldsPerRecord] = {};
        for (int field = 0; field < FieldsPerRecord; ++field) {
            const ModelValue& v = values[next++];
            if (!v.Number) {
                result.ErrorLine = v.Line;
                result.ErrorField = field;
                result.ErrorText = v.Text;
                return result;
            }
            fields[field] = *v.Number;
        }
        result.Records.push_back(
            {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    }
    return result;
}

struct Observed {
    std::vector<MeteorRecord> Coordinates;
    std::vector<MeteorRecord> Records;
};

DataFileReader::Visitor Recording(Observed& observed) {
    return {
        .OnCoordinates = [&observed](const MeteorRecord& r) { observed.Coordinates.push_back(r); },
        .OnRecord = [&observed](const MeteorRecord& r) { observed.Records.push_back(r); },
    };
}

bool SameRecords(const MeteorTable& table, const std::vector<MeteorRecord>& records) {
    return std::equal(records.begin(), records.end(), table.begin());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const InputFile input("input.tvd");
    // Like the viewer's table, it keeps the records of earlier files above the new count.
    static MeteorTable table{};

    input.Write(data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    DataFileReader reader(input.Path());
    Require(reader.IsDataFile() == ModelIsDataFile(bytes), "the header line decides a data file");
    if (!reader.IsDataFile()) {
        return 0;
    }

    const ModelResult expected = ModelRead(ModelValues(bytes));
    const MeteorTable before = table;
    std::int32_t loadedCount = 0;
    Observed observed;
    std::optional<DataFileReader::ReadEnd> end;
    try {
        end = reader.ReadRecords(table, loadedCount, Recording(observed));
    } catch (const trailvane::InvalidFormatError& error) {
        const std::string_view message = error.what();
        Require(expected.ErrorLine == error.Line(), "a bad value is reported on its own line");
        Require(message.find(input.Path().string()) != std::string_view::npos,
                "the error names the file");
        // The start of the bad value is shown, as much of it as a short message holds; bytes that
        // are not UTF-8 show as the replacement character, so the plain ASCII start is compared.
        std::string_view start = expected.ErrorText.substr(0, 16);
        start = start.substr(
            0, static_cast<std::size_t>(
                   std::find_if(
                       start.begin(), start.end(),
                       [](char c) { return c == '\0' || static_cast<unsigned char>(c) >= 0x80; }) -
                   start.begin()));
        const std::string shown = "«" + std::string(start);
        Require(message.find(shown) != std::string_view::npos, "the error shows the bad value");
        Require(message.size() < input.Path().string().size() + 400,
                "the error message stays short whatever the value");
    }
    if (end) {
        Require(!expected.ErrorLine, "a bad value stops the read");
        Require((*end == DataFileReader::ReadEnd::CapacityReached) == expected.CapacityReached,
                "a file is cut only when it holds more records than the table");
    }

    Require(loadedCount == expected.LoadedCount, "the count of records read");
    Require(observed.Records == expected.Records, "each complete record is handed out once");
    Require(SameRecords(table, expected.Records), "the records fill the table from slot 1");
    const bool failedAfterCoordinates = expected.ErrorLine && expected.ErrorField >= 4;
    Require(
        observed.Coordinates.size() == expected.Records.size() + (failedAfterCoordinates ? 1 : 0),
        "each record's coordinates are handed out once, before its date");
    for (std::size_t i = 0; i < observed.Records.size(); ++i) {
        const MeteorRecord& a = observed.Coordinates[i];
        const MeteorRecord& b = observed.Records[i];
        Require(
            a.StartX == b.StartX && a.StartY == b.StartY && a.EndX == b.EndX && a.EndY == b.EndY,
            "the coordinates handed out are the record's");
    }
    Require(std::equal(table.begin() + std::max(loadedCount, 0), table.end(),
                       before.begin() + std::max(loadedCount, 0)),
            "slots above the count are not touched");

    // What is read back from the records as written is exactly what was read.
    if (end) {
        const auto again = input.Sibling("again.tvd");
        const std::string written = trailvane::FormatDataFile(table, loadedCount);
        InputFile::WriteTo(again, written.data(), written.size());
        DataFileReader rereader(again);
        MeteorTable copy{};
        std::int32_t count = 0;
        Observed ignored;
        Require(rereader.IsDataFile(), "a written file is a data file");
        Require(rereader.ReadRecords(copy, count, Recording(ignored)) ==
                    DataFileReader::ReadEnd::EndOfFile,
                "a written file is read to its end");
        Require(
            count == loadedCount && std::equal(copy.begin(), copy.begin() + count, table.begin()),
            "a written file reads back the same records");
    }
    return 0;
}
