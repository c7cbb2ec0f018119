// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DataFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/NumberParser.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

constexpr std::size_t ShownTextLength = 24;
// More than a saved record takes, at most ten digits, a minus and a line end for each value.
constexpr std::size_t PlainRecordLength = 128;

bool IsBlank(int byte) {
    return byte <= 32;
}

bool IsBlank(char c) {
    return IsBlank(static_cast<unsigned char>(c));
}

// The largest magnitude a 32-bit number with that sign has.
constexpr std::uint64_t Int32Magnitude(bool minus) {
    return (std::uint64_t{1} << 31) - (minus ? 0 : 1);
}

void AppendLine(std::string& out, std::int32_t value) {
    out += std::to_string(value);
    out += "\r\n";
}

std::int32_t& Field(MeteorRecord& record, int index) {
    switch (index) {
        case 0:
            return record.StartX;
        case 1:
            return record.StartY;
        case 2:
            return record.EndX;
        case 3:
            return record.EndY;
        case 4:
            return record.Day;
        case 5:
            return record.Month;
        default:
            return record.Year;
    }
}

}  // namespace

std::string FormatDataFile(const MeteorTable& table, std::int32_t count) {
    std::string out(DataFileHeader);
    out += "\r\n";
    const int records = std::clamp(count, 0, MeteorCapacity);
    for (int i = 0; i < records; ++i) {
        const MeteorRecord& r = table[static_cast<std::size_t>(i)];
        for (const std::int32_t value :
             {r.StartX, r.StartY, r.EndX, r.EndY, r.Day, r.Month, r.Year}) {
            AppendLine(out, value);
        }
    }
    return out;
}

void WriteDataFile(const std::filesystem::path& fileName, const MeteorTable& table,
                   std::int32_t count) {
    ReplaceFileContents(fileName, FormatDataFile(table, count));
}

DataFileReader::DataFileReader(std::filesystem::path fileName) : m_fileName(std::move(fileName)) {
    const auto fail = [this](const std::string& reason) {
        throw FileError(texts::OpenFailed(PathText(m_fileName), reason));
    };
    OpenedForReading opened = OpenForReading(m_fileName);
    if (!opened.Reason.empty()) {
        fail(opened.Reason);
    }
    m_file = std::move(opened.File);
    m_isDataFile = ReadFirstLine();
}

void DataFileReader::Close() {
    m_file.Reset();
    m_atEnd = true;
}

void DataFileReader::ThrowReadError() const {
    throw FileError(texts::ReadFailed(PathText(m_fileName), SystemReason(errno)));
}

bool DataFileReader::Refill() {
    if (m_atEnd) {
        return false;
    }
    std::memmove(m_buffer.data(), m_buffer.data() + m_bufferPos, m_bufferEnd - m_bufferPos);
    m_bufferEnd -= m_bufferPos;
    m_bufferPos = 0;
    const std::ptrdiff_t n =
        ReadFromFile(m_file.Get(), m_buffer.data() + m_bufferEnd, m_buffer.size() - m_bufferEnd);
    if (n < 0) {
        ThrowReadError();
    }
    if (n == 0) {
        m_atEnd = true;
        return false;
    }
    m_bufferEnd += static_cast<std::size_t>(n);
    return true;
}

int DataFileReader::RefillAndNextByte() {
    return Refill() ? static_cast<unsigned char>(m_buffer[m_bufferPos++]) : EOF;
}

void DataFileReader::KeepAhead(std::size_t count) {
    while (m_bufferEnd - m_bufferPos < count && Refill()) {
    }
}

bool DataFileReader::ReadFirstLine() {
    // Only as much as can still equal the header is read: a chart has no early line end.
    std::string start;
    for (int c = NextByte(); c != EOF; c = NextByte()) {
        if (c == '\n') {
            ++m_line;
            if (!start.empty() && start.back() == '\r') {
                start.pop_back();
            }
            return start == DataFileHeader;
        }
        start += static_cast<char>(c);
        if (start.size() > DataFileHeader.size() + 1) {
            return false;
        }
    }
    return start == DataFileHeader;
}

bool DataFileReader::ReadValue(Value& value, std::string* quote) {
    // Blanks before the value.
    for (;;) {
        if (m_bufferPos == m_bufferEnd && !Refill()) {
            return false;
        }
        const char* p = m_buffer.data() + m_bufferPos;
        const char* const end = m_buffer.data() + m_bufferEnd;
        int lines = 0;
        for (; p < end && IsBlank(*p); ++p) {
            lines += *p == '\n' ? 1 : 0;
        }
        m_line += lines;
        m_bufferPos = static_cast<std::size_t>(p - m_buffer.data());
        if (p < end) {
            break;
        }
    }
    value.Line = m_line;
    // The value's first characters stay together in the buffer, to be quoted if it is bad.
    if (m_bufferEnd - m_bufferPos <= ShownTextLength) {
        KeepAhead(ShownTextLength + 1);
    }
    const char* const begin = m_buffer.data() + m_bufferPos;
    const char* p = begin;
    const char* const end = m_buffer.data() + m_bufferEnd;
    // Plain records are read by ReadPlainRecord: here each character goes through the parser.
    ValueScan scan;
    for (; p < end && !IsBlank(*p); ++p) {
        scan.Add(*p);
    }
    m_bufferPos = static_cast<std::size_t>(p - m_buffer.data());
    const bool moved = p == end && ReadLongValue(scan, begin, quote);
    const std::size_t count = scan.Count;
    value.Valid = scan.Number.Outcome() == NumberParser::Result::Number;
    value.Number = scan.Number.Value();
    if (!value.Valid && quote != nullptr) {
        if (!moved) {
            quote->assign(begin, std::min(count, ShownTextLength));
        }
        if (count > ShownTextLength) {
            *quote += "…";
        }
    }
    // The rest of the value's line is ignored; usually no more than its line end.
    for (;;) {
        if (m_bufferPos == m_bufferEnd && !Refill()) {
            return true;
        }
        if (m_buffer[m_bufferPos++] == '\n') {
            ++m_line;
            return true;
        }
    }
}

bool DataFileReader::ReadLongValue(ValueScan& scan, const char* begin, std::string* quote) {
    // The first characters are quoted before the buffer moves on.
    if (quote != nullptr) {
        quote->assign(begin, std::min(scan.Count, ShownTextLength));
    }
    bool moved = false;
    while (Refill()) {
        moved = true;
        for (; m_bufferPos < m_bufferEnd; ++m_bufferPos) {
            const auto byte = static_cast<unsigned char>(m_buffer[m_bufferPos]);
            if (IsBlank(byte)) {
                return true;
            }
            scan.Add(static_cast<char>(byte));
        }
    }
    if (!moved && quote != nullptr) {
        quote->clear();
    }
    return moved;
}

bool DataFileReader::ReadPlainRecord(std::array<std::int32_t, FieldsPerRecord>& numbers) {
    if (m_bufferEnd - m_bufferPos < PlainRecordLength) {
        KeepAhead(PlainRecordLength);
    }
    const char* p = m_buffer.data() + m_bufferPos;
    const char* const end = m_buffer.data() + m_bufferEnd;
    int lines = 0;
    for (std::int32_t& number : numbers) {
        for (; p < end && IsBlank(*p); ++p) {
            lines += *p == '\n' ? 1 : 0;
        }
        const bool minus = p < end && *p == '-';
        const char* const digits = p + (minus ? 1 : 0);
        p = digits;
        // Unsigned arithmetic wraps safely on a long run of digits, refused by its length.
        std::uint64_t magnitude = 0;
        for (; p < end; ++p) {
            const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (p == digits || p - digits > 10 || p == end || !IsBlank(*p) ||
            magnitude > Int32Magnitude(minus)) {
            return false;
        }
        const auto m = static_cast<std::int64_t>(magnitude);
        number = static_cast<std::int32_t>(minus ? -m : m);
        // The rest of the value's line is ignored, as on the general path.
        while (p < end && *p != '\n') {
            ++p;
        }
        if (p == end) {
            return false;
        }
        ++p;
        ++lines;
    }
    m_bufferPos = static_cast<std::size_t>(p - m_buffer.data());
    m_line += lines;
    return true;
}

namespace {

// Hands a record's values to its slot in file order, with the visitor's calls between them;
// valueAt(field) gives each value or throws.
template <typename ValueAt>
void HandOut(MeteorRecord& slot, const DataFileReader::Visitor& visitor, int fields,
             const ValueAt& valueAt) {
    for (int field = 0; field < fields; ++field) {
        Field(slot, field) = valueAt(field);
        if (field == 3 && visitor.OnCoordinates) {
            visitor.OnCoordinates(slot);
        }
    }
    if (visitor.OnRecord) {
        visitor.OnRecord(slot);
    }
}

}  // namespace

DataFileReader::ReadEnd DataFileReader::ReadRecords(MeteorTable& table, std::int32_t& loadedCount,
                                                    const Visitor& visitor) {
    constexpr int fields = static_cast<int>(FieldsPerRecord);
    const auto nextSlot = [&]() -> MeteorRecord& {
        loadedCount = std::max(loadedCount, 0) + 1;
        return table[static_cast<std::size_t>(loadedCount - 1)];
    };
    for (;;) {
        // Saved files take the short way; anything unusual is read value by value below.
        std::array<std::int32_t, FieldsPerRecord> numbers{};
        if (loadedCount < MeteorCapacity && ReadPlainRecord(numbers)) {
            HandOut(nextSlot(), visitor, fields,
                    [&](int field) { return numbers[static_cast<std::size_t>(field)]; });
            continue;
        }
        // A record's values are gathered before it is handed out, so that blank content or a
        // record cut short at the end of the file can be told apart from a record.
        std::array<Value, FieldsPerRecord> values{};
        std::string quoted;  // the first bad value of the record
        int count = 0;
        while (count < fields && ReadValue(values[static_cast<std::size_t>(count)],
                                           quoted.empty() ? &quoted : nullptr)) {
            ++count;
        }
        const bool cutShort = count < fields;
        if (count == 0) {
            Close();
            return ReadEnd::EndOfFile;
        }
        if (loadedCount >= MeteorCapacity) {
            Close();
            return cutShort ? ReadEnd::EndOfFile : ReadEnd::CapacityReached;
        }
        // A record cut short is not a record, unless it holds a bad value, reported where it
        // stands.
        if (cutShort && std::all_of(values.begin(), values.begin() + count,
                                    [](const Value& v) { return v.Valid; })) {
            Close();
            return ReadEnd::EndOfFile;
        }
        HandOut(nextSlot(), visitor, fields, [&](int field) {
            const Value& v = values[static_cast<std::size_t>(field)];
            if (!v.Valid) {
                throw InvalidFormatError(texts::BadValue(PathText(m_fileName), v.Line, quoted),
                                         v.Line);
            }
            return v.Number;
        });
    }
}

}  // namespace trailvane
