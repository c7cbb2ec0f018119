// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/Files.h"
#include "base/NumberParser.h"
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
    static constexpr std::size_t FieldsPerRecord = 7;

    struct Value {
        int Line = 0;
        std::int32_t Number = 0;
        bool Valid = false;
    };

    // The next byte, or EOF at the end of the file.
    int NextByte() {
        return m_bufferPos < m_bufferEnd ? static_cast<unsigned char>(m_buffer[m_bufferPos++])
                                         : RefillAndNextByte();
    }
    int RefillAndNextByte();
    // Reads more of the file behind the unread bytes, moved to the front first; false at its end.
    bool Refill();
    // Makes at least `count` unread bytes sit together in the buffer, or all that the file has
    // left.
    void KeepAhead(std::size_t count);
    bool ReadFirstLine();
    // Takes the next record straight from the buffer when all seven values are plain (a minus at
    // most, one to ten digits, within 32 bits) and their lines end inside the buffer, which is
    // what saved files hold; false, with nothing taken, for anything else.
    bool ReadPlainRecord(std::array<std::int32_t, FieldsPerRecord>& numbers);
    // A value's characters, taken one after another by the shared number parser.
    struct ValueScan {
        NumberParser Number;
        std::size_t Count = 0;

        void Add(char c) {
            Number.Add(c);
            ++Count;
        }
    };

    // Reads the next value, false at the end of the file. A value that does not convert is quoted
    // into quote, when given: its first characters, marked when there are more.
    bool ReadValue(Value& value, std::string* quote);
    // Goes on with a value that reaches the end of the buffer, from its first characters at
    // begin; true if more of the file was read, after quoting the first characters into quote.
    bool ReadLongValue(ValueScan& scan, const char* begin, std::string* quote);
    [[noreturn]] void ThrowReadError() const;

    std::filesystem::path m_fileName;
    FileDescriptor m_file;
    bool m_atEnd = false;  // the file has no bytes beyond those in the buffer
    std::array<char, 16 * 1024> m_buffer{};
    std::size_t m_bufferPos = 0;
    std::size_t m_bufferEnd = 0;
    int m_line = 1;
    bool m_isDataFile = false;
};

}  // namespace trailvane
