// SPDX-License-Identifier: GPL-3.0-or-later
// The chart with the radiant map over it, written as PNG and read back with Qt's own reader.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "mapimage/MapImage.h"
#include "mapimage/MapPicture.h"
#include "support/TempFolder.h"

namespace trailvane {
namespace {

const std::filesystem::path Sky = std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "sky";

using MapPicture = support::TempFolderTest;

TEST_F(MapPicture, WritesTheChartWithTheMapAtTheChartsSize) {
    support::NightPlan plan;
    plan.Calibration.Centre = {40.0, 50.0};
    plan.Calibration.Scale = 430.0;
    plan.Radiant = {48.2, 58.1};
    const std::vector<MeteorRecord> records = support::Records(support::MakeNight(plan));
    AnalysisSettings settings;
    settings.Map = true;
    const NightAnalysis night =
        AnalyseNight(records, plan.Calibration, plan.Size, std::nullopt, {}, settings);
    const std::filesystem::path chart = Sky / "perseids-chart.bmp";
    const std::filesystem::path& folder = Folder();
    const std::filesystem::path picture = folder / "map.png";
    WriteChartWithMap(chart, night.Map, picture);

    QImage original(QString::fromStdString(PathText(chart)));
    QImage written;
    ASSERT_TRUE(written.load(QString::fromStdString(PathText(picture)), "PNG"));
    EXPECT_EQ(written.size(), original.size());
    original = original.convertToFormat(QImage::Format_RGB32);
    // At the radiant the map is at its peak: close to viridis' yellow at the map's opacity.
    const ChartPoint radiant = SkyToPixel(plan.Calibration, plan.Size, plan.Radiant).value();
    const QRgb atRadiant = written.pixel(static_cast<int>(std::lround(radiant.X)),
                                         static_cast<int>(std::lround(radiant.Y)));
    EXPECT_GT(qRed(atRadiant), 140);
    EXPECT_GT(qGreen(atRadiant), 140);
    // Where the trails crowd no more than around, the chart shows as it was.
    int clear = 0;
    for (int y = 0; y < written.height(); y += 7) {
        for (int x = 0; x < written.width(); x += 7) {
            if (MapValueAt(night.Map, {static_cast<double>(x), static_cast<double>(y)}) == 0.0F &&
                y < written.height() - 2 * ScaleBarMargin - ScaleBarHeight) {
                ++clear;
                EXPECT_EQ(written.pixel(x, y), original.pixel(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(clear, 0);
    // The scale bar runs from viridis' violet to its yellow.
    const int barTop = written.height() - ScaleBarMargin - ScaleBarHeight;
    const int barLeft = written.width() - ScaleBarMargin - ScaleBarWidth;
    const Rgb first = Viridis(0.0);
    const Rgb last = Viridis(1.0);
    EXPECT_EQ(written.pixel(barLeft, barTop + 2), qRgb(first.R, first.G, first.B));
    EXPECT_EQ(written.pixel(barLeft + ScaleBarWidth - 1, barTop + 2), qRgb(last.R, last.G, last.B));

    // A chart that cannot be read is named; the picture written before stays.
    EXPECT_THROW(WriteChartWithMap(folder / "none.bmp", night.Map, picture), PictureError);
    EXPECT_TRUE(written.load(QString::fromStdString(PathText(picture)), "PNG"));
}

}  // namespace
}  // namespace trailvane
