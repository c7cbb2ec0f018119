// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening a data file of 1024 records, next to moving the same bytes without any
// formatting or parsing.

#include <fcntl.h>
#include <unistd.h>

#include <QTemporaryDir>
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

}  // namespace

void RegisterDataFileBenchmarks() {
    Add("datafile_write_1024", WriteRecords);
    Add("raw_write", [](benchmark::State& s) { WriteRaw(s, false); });
    Add("raw_write_fsync", [](benchmark::State& s) { WriteRaw(s, true); });
    Add("datafile_read_1024", ReadRecords);
    Add("raw_read", ReadRaw);

    Compare("Data file write, 1024 records (WriteDataFile)", "datafile_write_1024", "raw_write");
    Compare("  the same, floor with fsync", "datafile_write_1024", "raw_write_fsync");
    Compare("Data file read, 1024 records (DataFileReader)", "datafile_read_1024", "raw_read");
}

}  // namespace trailvane::bench
