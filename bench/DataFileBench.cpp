// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening a data file of 1024 records, next to moving the same bytes without any
// formatting or parsing.

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/Bench.h"
#include "bench/Fixtures.h"
#include "model/DataFile.h"

namespace trailvane::bench {

namespace {

struct DataFileCase {
    QTemporaryDir Folder;
    MeteorTable Table = MakeTrails(641, 481, 641);
    std::string Bytes = FormatDataFile(Table, TrailCount);
    std::string Path = Folder.filePath(QStringLiteral("night.tvd")).toStdString();
};

DataFileCase& Case() {
    static DataFileCase c;
    return c;
}

// Writes the bytes over a file that already has their size: no truncation, so the file system has
// no reason to flush early; with sync, the data is on the disk before the call returns.
bool RawWrite(const std::string& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    if (sync) {
        ok = ::fsync(fd) == 0 && ok;
    }
    return ::close(fd) == 0 && ok;
}

void WriteRecords(benchmark::State& state) {
    DataFileCase& c = Case();
    for (auto _ : state) {
        WriteDataFile(c.Path, c.Table, TrailCount);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.Bytes.size()));
}

void WriteRaw(benchmark::State& state, bool sync) {
    DataFileCase& c = Case();
    for (auto _ : state) {
        if (!RawWrite(c.Path, c.Bytes, sync)) {
            state.SkipWithError("raw write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.Bytes.size()));
}

void ReadRecords(benchmark::State& state) {
    DataFileCase& c = Case();
    if (!RawWrite(c.Path, c.Bytes, false)) {
        state.SkipWithError("cannot write the file to read");
        return;
    }
    auto table = std::make_unique<MeteorTable>();
    for (auto _ : state) {
        DataFileReader reader(c.Path);
        std::int32_t loaded = 0;
        if (!reader.IsDataFile() ||
            reader.ReadRecords(*table, loaded, {}) != DataFileReader::ReadEnd::EndOfFile ||
            loaded != TrailCount) {
            state.SkipWithError("the file did not read back as 1024 records");
            break;
        }
        benchmark::DoNotOptimize(table->data());
        benchmark::ClobberMemory();
    }
    if (*table != c.Table) {
        state.SkipWithError("the records read differ from those written");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.Bytes.size()));
}

void ReadRaw(benchmark::State& state) {
    DataFileCase& c = Case();
    if (!RawWrite(c.Path, c.Bytes, false)) {
        state.SkipWithError("cannot write the file to read");
        return;
    }
    std::vector<char> buffer(c.Bytes.size() + 1);
    for (auto _ : state) {
        std::FILE* file = std::fopen(c.Path.c_str(), "rb");
        if (file == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        if (n != c.Bytes.size()) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.Bytes.size()));
}

// Reads the whole file into buffer; false if it cannot be read or has another size.
bool ReadWhole(const std::string& path, std::vector<char>& buffer, std::size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, buffer.data(), buffer.size());
    return fd >= 0 && ::close(fd) == 0 && n == static_cast<ssize_t>(size);
}

// Reads the whole file at every step and hands its bytes after the header line to parse, which
// fills the table and returns false at a bad value.
template <typename Parse>
void ReadWholeAndParse(benchmark::State& state, const Parse& parse) {
    DataFileCase& c = Case();
    if (!RawWrite(c.Path, c.Bytes, false)) {
        state.SkipWithError("cannot write the file to read");
        return;
    }
    std::vector<char> buffer(c.Bytes.size() + 1);
    auto table = std::make_unique<MeteorTable>();
    for (auto _ : state) {
        if (!ReadWhole(c.Path, buffer, c.Bytes.size())) {
            state.SkipWithError("cannot read the file");
            break;
        }
        const char* p = buffer.data();
        const char* const end = p + c.Bytes.size();
        while (p < end && *p++ != '\n') {
        }
        if (!parse(p, end, *table)) {
            state.SkipWithError("a bad value in the file written");
            break;
        }
        benchmark::DoNotOptimize(table->data());
        benchmark::ClobberMemory();
    }
    if (*table != c.Table) {
        state.SkipWithError("the loop read other records than were written");
    }
}

// The tightest parse the file's rules allow any reader: each value is blanks, a minus at most and
// one to ten digits within 32 bits, then a blank, and the rest of its line is ignored.
bool ParseChecked(const char* p, const char* const end, MeteorTable& table) {
    bool bad = false;
    for (MeteorRecord& r : table) {
        for (std::int32_t* field :
             {&r.StartX, &r.StartY, &r.EndX, &r.EndY, &r.Day, &r.Month, &r.Year}) {
            while (p < end && static_cast<unsigned char>(*p) <= ' ') {
                ++p;
            }
            const bool negative = p < end && *p == '-';
            p += negative ? 1 : 0;
            const char* const digits = p;
            std::int64_t value = 0;
            for (; p < end && p - digits < 10 && *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + (*p - '0');
            }
            value = negative ? -value : value;
            bad = bad || p == digits || p == end || static_cast<unsigned char>(*p) > ' ' ||
                  value < INT32_MIN || value > INT32_MAX;
            *field = static_cast<std::int32_t>(value);
            while (p < end && *p++ != '\n') {
            }
        }
    }
    return !bad;
}

// The same without any check: signs and digits wherever they stand, for comparison.
bool ParseUnchecked(const char* p, const char* const end, MeteorTable& table) {
    for (MeteorRecord& r : table) {
        for (std::int32_t* field :
             {&r.StartX, &r.StartY, &r.EndX, &r.EndY, &r.Day, &r.Month, &r.Year}) {
            while (p < end && static_cast<unsigned char>(*p) <= ' ') {
                ++p;
            }
            const bool negative = p < end && *p == '-';
            p += negative ? 1 : 0;
            std::int64_t value = 0;
            for (; p < end && *p >= '0' && *p <= '9'; ++p) {
                value = value * 10 + (*p - '0');
            }
            *field = static_cast<std::int32_t>(negative ? -value : value);
        }
    }
    return true;
}

}  // namespace

void RegisterDataFileBenchmarks() {
    Add("datafile_write_1024", WriteRecords);
    Add("raw_write", [](benchmark::State& s) { WriteRaw(s, false); });
    Add("raw_write_fsync", [](benchmark::State& s) { WriteRaw(s, true); });
    Add("datafile_read_1024", ReadRecords);
    Add("raw_read", ReadRaw);
    Add("read_parse_floor", [](benchmark::State& s) { ReadWholeAndParse(s, ParseChecked); });
    Add("read_parse_unchecked", [](benchmark::State& s) { ReadWholeAndParse(s, ParseUnchecked); });

    Compare("Data file write, 1024 records (WriteDataFile)", "datafile_write_1024", "raw_write");
    Compare("  the same, floor with fsync", "datafile_write_1024", "raw_write_fsync");
    Compare("Data file read, 1024 records (DataFileReader)", "datafile_read_1024",
            "read_parse_floor");
    Compare("  the same, beside a loop that checks nothing", "datafile_read_1024",
            "read_parse_unchecked");
    Compare("  the same, floor without parsing", "datafile_read_1024", "raw_read");
}

}  // namespace trailvane::bench
