// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Fixtures.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "model/DataFile.h"
#include "picture/QtStrings.h"
#include "sky/BmpSize.h"

namespace trailvane::bench {

namespace {

// Uniform whole numbers in [low, high] without relying on a library distribution, so the tables are
// the same with every standard library.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    int Roll(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(m_engine() % span);
    }

private:
    std::mt19937 m_engine;
};

// Dark sky, a faint grid and scattered stars: a picture the size of a large scanned chart.
void MakeLargeChart(const QString& fileName, int width, int height) {
    QImage chart(width, height, QImage::Format_RGB32);
    chart.fill(QColor(8, 12, 40));
    const QRgb grid = qRgb(30, 40, 80);
    for (int y = 0; y < height; y += 250) {
        auto* line = reinterpret_cast<QRgb*>(chart.scanLine(y));
        std::fill(line, line + width, grid);
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(chart.scanLine(y));
        for (int x = 0; x < width; x += 250) {
            line[x] = grid;
        }
    }
    Dice dice(4000);
    for (int star = 0; star < width * 10; ++star) {
        const int level = dice.Roll(120, 255);
        chart.setPixel(dice.Roll(0, width - 1), dice.Roll(0, height - 1),
                       qRgb(level, level, level));
    }
    if (!chart.save(fileName, "BMP")) {
        throw std::runtime_error("cannot write " + fileName.toStdString());
    }
    // The benchmark is about a 24-bit file; make sure the writer produced one.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read back " + fileName.toStdString());
    }
    const QByteArray header = file.read(30);
    if (header.size() < 30 || static_cast<unsigned char>(header[28]) != 24 || header[29] != 0) {
        throw std::runtime_error(fileName.toStdString() + " is not a 24-bit BMP");
    }
}

void WriteTrails(const QString& fileName, int chartWidth, int chartHeight, std::uint32_t seed) {
    WriteDataFile(fileName.toStdString(), MakeTrails(chartWidth, chartHeight, seed), TrailCount);
}

}  // namespace

MeteorTable MakeTrails(int chartWidth, int chartHeight, std::uint32_t seed) {
    Dice dice(seed);
    const int longest = std::max(20, chartWidth / 4);
    MeteorTable table{};
    for (MeteorRecord& r : table) {
        r.StartX = dice.Roll(0, chartWidth - 1);
        r.StartY = dice.Roll(0, chartHeight - 1);
        // Never zero along either axis, so every trail takes both divisions of the hover test.
        int dx = 0;
        int dy = 0;
        while (dx == 0 || dy == 0) {
            dx = dice.Roll(-longest, longest);
            dy = dice.Roll(-longest, longest);
        }
        r.EndX = r.StartX + dx;
        r.EndY = r.StartY + dy;
        r.Month = dice.Roll(7, 8);
        r.Day = r.Month == 7 ? dice.Roll(17, 31) : dice.Roll(1, 24);
        r.Year = 2025;
    }
    return table;
}

std::string SizeName(BenchChart size) {
    switch (size) {
        case BenchChart::Designed:
            return "641x481";
        case BenchChart::Large:
            return "4000x3000";
        case BenchChart::Largest:
            return "6400x5000";
    }
    return {};
}

const BenchFiles& Files() {
    static std::unique_ptr<QTemporaryDir> folder;
    static BenchFiles files;
    if (folder) {
        return files;
    }
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    files.Folder = folder->path();
    const QString designed = QStringLiteral(TRAILVANE_BENCH_CHART);
    if (!QFile::exists(designed)) {
        throw std::runtime_error("missing chart " + designed.toStdString());
    }
    files.Charts[0] = {designed, folder->filePath(QStringLiteral("641x481.tvd")), 641, 481};
    files.Charts[1] = {folder->filePath(QStringLiteral("4000x3000.bmp")),
                       folder->filePath(QStringLiteral("4000x3000.tvd")), 4000, 3000};
    files.Charts[2] = {folder->filePath(QStringLiteral("6400x5000.bmp")),
                       folder->filePath(QStringLiteral("6400x5000.tvd")), 6400, 5000};
    for (std::size_t i = 0; i < files.Charts.size(); ++i) {
        const ChartFiles& c = files.Charts[i];
        if (i != 0) {
            MakeLargeChart(c.Chart, c.Width, c.Height);
        }
        WriteTrails(c.Data, c.Width, c.Height, static_cast<std::uint32_t>(c.Width));
    }
    return files;
}

const RealNight& PerseidNight() {
    static const RealNight night = [] {
        const QString folder = QStringLiteral(TRAILVANE_BENCH_REAL_NIGHT);
        const QString name = QStringLiteral("real-gmn-perseids-2021");
        RealNight made;
        made.Chart = folder + QStringLiteral("/") + name + QStringLiteral("-chart.bmp");
        made.Data = folder + QStringLiteral("/") + name + QStringLiteral(".tvd");
        DataFileReader reader(ToPath(made.Data));
        auto table = std::make_unique<MeteorTable>();
        std::int32_t count = 0;
        reader.ReadRecords(*table, count, {});
        made.Records.assign(table->begin(), table->begin() + count);
        made.Calibration = ReadCalibration(CalibrationPathFor(ToPath(made.Chart)));
        made.Size = ReadBmpSize(ToPath(made.Chart));
        if (made.Records.size() < 150) {
            throw std::runtime_error("the Perseid night did not load");
        }
        return made;
    }();
    return night;
}

const RealNight& PerseidSeason() {
    static const RealNight season = [] {
        const RealNight& night = PerseidNight();
        RealNight made;
        made.Calibration = night.Calibration;
        made.Size = night.Size;
        Dice dice(2021);
        auto table = std::make_unique<MeteorTable>();
        for (std::size_t i = 0; i < table->size(); ++i) {
            MeteorRecord r = night.Records[i % night.Records.size()];
            const MeteorRecord original = r;
            // The first copy as plotted, the others as another observer would plot the same trails.
            if (i >= night.Records.size()) {
                r.StartX += dice.Roll(-2, 2);
                r.StartY += dice.Roll(-2, 2);
                r.EndX += dice.Roll(-2, 2);
                r.EndY += dice.Roll(-2, 2);
                if (r.StartX == r.EndX && r.StartY == r.EndY) {
                    r.EndX = original.EndX;
                    r.EndY = original.EndY;
                }
            }
            r.Day = 1 + static_cast<std::int32_t>(i % 24);
            r.Month = 8;
            r.Year = 2021;
            (*table)[i] = r;
            made.Records.push_back(r);
        }
        const QString folder = Files().Folder;
        made.Chart = folder + QStringLiteral("/season-chart.bmp");
        made.Data = folder + QStringLiteral("/season.tvd");
        if (!QFile::copy(night.Chart, made.Chart)) {
            throw std::runtime_error("cannot copy the Perseid chart");
        }
        WriteCalibration(CalibrationPathFor(ToPath(made.Chart)), made.Calibration);
        WriteDataFile(ToPath(made.Data), *table, TrailCount);
        return made;
    }();
    return season;
}

std::vector<NumberedRecord> SeasonDays(int first, int last) {
    std::vector<NumberedRecord> kept;
    const std::vector<MeteorRecord>& records = PerseidSeason().Records;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].Day >= first && records[i].Day <= last) {
            kept.push_back({static_cast<std::int32_t>(i) + 1, records[i]});
        }
    }
    return kept;
}

}  // namespace trailvane::bench
