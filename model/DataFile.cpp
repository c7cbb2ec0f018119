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

constexpr int FieldsPerRecord = 7;
constexpr std::size_t ShownTextLength = 24;

bool IsBlank(int byte) {
    return byte <= 32;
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

// One value's characters: the number they make, and the start of their text for a message, without
// storing the whole text. Any failure of the number makes the value bad.
class ValueText {
public:
    void Add(char c) {
        if (m_text.size() < ShownTextLength) {
            m_text += c;
        }
        ++m_count;
        m_number.Add(c);
    }

    bool Valid() const { return m_number.Outcome() == NumberParser::Result::Number; }
    std::int32_t Number() const { return m_number.Value(); }
    std::string Text() const { return m_count > ShownTextLength ? m_text + "…" : m_text; }

private:
    NumberParser m_number;
    std::string m_text;
    std::size_t m_count = 0;
};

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
        throw FileError(texts::OpenFailed(m_fileName.string(), reason));
    };
    if (const std::string reason = NotARegularFileReason(m_fileName); !reason.empty()) {
        fail(reason);
    }
    m_file.reset(std::fopen(m_fileName.c_str(), "rb"));
    if (!m_file) {
        fail(SystemReason(errno));
    }
    m_isDataFile = ReadFirstLine();
}

void DataFileReader::Close() {
    m_file.reset();
}

void DataFileReader::ThrowReadError() const {
    throw FileError(texts::ReadFailed(m_fileName.string(), SystemReason(errno)));
}

int DataFileReader::NextByte() {
    if (m_bufferPos == m_bufferEnd) {
        if (!m_file) {
            return EOF;
        }
        m_bufferEnd = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file.get());
        m_bufferPos = 0;
        if (m_bufferEnd == 0) {
            if (std::ferror(m_file.get())) {
                ThrowReadError();
            }
            return EOF;
        }
    }
    return static_cast<unsigned char>(m_buffer[m_bufferPos++]);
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

bool DataFileReader::ReadValue(Value& value) {
    int c = NextByte();
    for (; c != EOF && IsBlank(c); c = NextByte()) {
        if (c == '\n') {
            ++m_line;
        }
    }
    if (c == EOF) {
        return false;
    }
    value.Line = m_line;
    ValueText number;
    for (; c != EOF && !IsBlank(c); c = NextByte()) {
        number.Add(static_cast<char>(c));
    }
    // The rest of the value's line is ignored.
    for (; c != EOF && c != '\n'; c = NextByte()) {
    }
    if (c == '\n') {
        ++m_line;
    }
    value.Valid = number.Valid();
    value.Number = value.Valid ? number.Number() : 0;
    value.BadText = value.Valid ? std::string() : number.Text();
    return true;
}

DataFileReader::ReadEnd DataFileReader::ReadRecords(MeteorTable& table, std::int32_t& loadedCount,
                                                    const Visitor& visitor) {
    for (;;) {
        // A record's values are gathered before it is handed out, so that blank content or a
        // record cut short at the end of the file can be told apart from a record.
        std::array<Value, FieldsPerRecord> values{};
        int count = 0;
        while (count < FieldsPerRecord && ReadValue(values[static_cast<std::size_t>(count)])) {
            ++count;
        }
        const bool cutShort = count < FieldsPerRecord;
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
        loadedCount = std::max(loadedCount, 0) + 1;
        MeteorRecord& slot = table[static_cast<std::size_t>(loadedCount - 1)];
        for (int field = 0; field < FieldsPerRecord; ++field) {
            const Value& v = values[static_cast<std::size_t>(field)];
            if (!v.Valid) {
                throw InvalidFormatError(texts::BadValue(m_fileName.string(), v.Line, v.BadText),
                                         v.Line);
            }
            Field(slot, field) = v.Number;
            if (field == 3 && visitor.OnCoordinates) {
                visitor.OnCoordinates(slot);
            }
        }
        if (visitor.OnRecord) {
            visitor.OnRecord(slot);
        }
    }
}

}  // namespace trailvane
