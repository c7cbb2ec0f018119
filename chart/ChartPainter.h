// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sky/ChartPlan.h"
#include "sky/StarDots.h"

class QPainter;

namespace trailvane {

// The two faces of a made chart: light stars on a dark sky for the screen, where trails are drawn
// in white, and dark stars on white paper for printing.
enum class ChartColours { Screen, Print };

// Draws a plan with a painter whose units are chart pixels, pixel (0, 0) covering the square from
// (0, 0) to (1, 1): the sky, the grid, the discs and the labels.
void PaintChart(QPainter& painter, const ChartPlan& plan, ChartColours colours);

// The chart as a picture of its size, in screen colours.
QImage RenderChartPicture(const ChartPlan& plan);

// A picture as a 24-bit BMP file's bytes, as the entry page reads charts.
QByteArray EncodeBmp(const QImage& picture);

// A chart laid out on a page for printing at a true scale.
struct PrintedChart {
    QByteArray Pdf;
    double MillimetresPerDegree = 0.0;  // at the centre, the figure stated in the margin
};

// The chart in print colours on one page of the paper, turned to suit the chart's shape, as large
// as fits with a round scale in millimetres per degree, with the centre, scale, limiting magnitude
// and grid steps in the margin below it. Written by Qt's own PDF writer.
PrintedChart RenderChartPdf(const ChartPlan& plan, Paper paper);

// The files of a made chart.
struct WrittenChart {
    std::filesystem::path Bmp;
    std::filesystem::path Calibration;
    std::filesystem::path Pdf;
    double MillimetresPerDegree = 0.0;
};

// The three files of a chart named `name` (an extension .bmp, .cal or .pdf is replaced, any other
// kept): NAME.bmp for marking trails, NAME.cal its exact calibration, NAME.pdf for printing. Each
// file is replaced whole (ReplaceFileContents). Throws FileError naming a file that cannot be
// written.
WrittenChart WriteChart(const ChartPlan& plan, Paper paper, const std::filesystem::path& name);

// One luminance byte a pixel, row after row from the top, by Qt's conversion to grey; for
// FindStarDots.
std::vector<std::uint8_t> Luminance(const QImage& picture);

// The star dots of a picture (FindStarDots on its luminance).
std::vector<StarDot> FindStarDots(const QImage& picture);

}  // namespace trailvane
