// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/MeteorRecord.h"

namespace trailvane {

inline constexpr std::string_view DataFileHeader = "Trailvane file";

// The exact bytes of a data file holding slots 1..count of the table.
std::string FormatDataFile(const MeteorTable& table, std::int32_t count);

// Writes slots 1..count with ReplaceFileContents, so a failed save never damages an earlier file.
// Throws FileError naming the file and the reason.
void WriteDataFile(const std::filesystem::path& fileName, const MeteorTable& table,
                   std::int32_t count);

// Reads a data file: the first line on construction, the records on demand.
class DataFileReader {
public:
    enum class ReadEnd {
        EndOfFile,        // every complete record was read
        CapacityReached,  // the table is full and the file holds further records
    };

    struct Visitor {
        std::function<void(const MeteorRecord&)> OnCoordinates;  // after StartX..EndY of a record
        std::function<void(const MeteorRecord&)> OnRecord;       // after all seven values
    };

    // Opens the file and reads its first line; throws FileError if it cannot be opened or read.
    explicit DataFileReader(std::filesystem::path fileName);

    bool IsDataFile() const { return m_isDataFile; }
    void Close();

    // Fills slots from LoadedCount + 1 upwards, raising loadedCount as each record begins.
    // Throws InvalidFormatError (file and line) at a value that is not a 32-bit whole number.
    ReadEnd ReadRecords(MeteorTable& table, std::int32_t& loadedCount, const Visitor& visitor);

private:
    struct Value {
        int Line = 0;
        std::int32_t Number = 0;
        bool Valid = false;
        std::string BadText;  // start of the raw text of a value that does not convert
    };

    int NextByte();
    bool ReadFirstLine();
    bool ReadValue(Value& value);
    [[noreturn]] void ThrowReadError() const;

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::filesystem::path m_fileName;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    std::array<char, 16 * 1024> m_buffer{};
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
    int m_line = 1;
    bool m_isDataFile = false;
};

}  // namespace trailvane
