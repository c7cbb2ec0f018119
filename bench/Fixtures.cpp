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
void MakeLargeChart(const QString& fileName) {
    constexpr int Width = 4000;
    constexpr int Height = 3000;
    QImage chart(Width, Height, QImage::Format_RGB32);
    chart.fill(QColor(8, 12, 40));
    const QRgb grid = qRgb(30, 40, 80);
    for (int y = 0; y < Height; y += 250) {
        auto* line = reinterpret_cast<QRgb*>(chart.scanLine(y));
        std::fill(line, line + Width, grid);
    }
    for (int y = 0; y < Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(chart.scanLine(y));
        for (int x = 0; x < Width; x += 250) {
            line[x] = grid;
        }
    }
    Dice dice(4000);
    for (int star = 0; star < 40000; ++star) {
        const int level = dice.Roll(120, 255);
        chart.setPixel(dice.Roll(0, Width - 1), dice.Roll(0, Height - 1),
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
    files.SmallChart = QStringLiteral(TRAILVANE_BENCH_CHART);
    if (!QFile::exists(files.SmallChart)) {
        throw std::runtime_error("missing chart " + files.SmallChart.toStdString());
    }
    files.SmallData = folder->filePath(QStringLiteral("small.tvd"));
    WriteTrails(files.SmallData, 641, 481, 641);
    files.LargeChart = folder->filePath(QStringLiteral("large.bmp"));
    MakeLargeChart(files.LargeChart);
    files.LargeData = folder->filePath(QStringLiteral("large.tvd"));
    WriteTrails(files.LargeData, 4000, 3000, 4000);
    return files;
}

}  // namespace trailvane::bench
