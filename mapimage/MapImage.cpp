// SPDX-License-Identifier: GPL-3.0-or-later
#include "mapimage/MapImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <string_view>

#include "base/Files.h"
#include "mapimage/MapPicture.h"
#include "picture/ChartPicture.h"

namespace trailvane {

namespace {

QRgb Mixed(QRgb under, MapPaint paint) {
    const auto mix = [&](int below, int above) {
        return (below * (255 - paint.Alpha) + above * paint.Alpha + 127) / 255;
    };
    return qRgb(mix(qRed(under), paint.Colour.R), mix(qGreen(under), paint.Colour.G),
                mix(qBlue(under), paint.Colour.B));
}

}  // namespace

QImage MapCellsImage(const RadiantMap& map) {
    QImage cells(map.Columns, map.Rows, QImage::Format_ARGB32);
    for (int row = 0; row < map.Rows; ++row) {
        for (int column = 0; column < map.Columns; ++column) {
            const MapPaint paint = PaintOf(map, map.At(column, row));
            cells.setPixel(column, row,
                           qRgba(paint.Colour.R, paint.Colour.G, paint.Colour.B, paint.Alpha));
        }
    }
    return cells;
}

QRectF MapArea(const RadiantMap& map) {
    return {map.Origin.X, map.Origin.Y, map.Columns * map.Step, map.Rows * map.Step};
}

QImage ChartWithMap(const QImage& chart, const RadiantMap& map) {
    QImage picture = chart.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[x] = Mixed(
                line[x],
                PaintOf(map, MapValueAt(map, {static_cast<double>(x), static_cast<double>(y)})));
        }
    }
    const int left = picture.width() - ScaleBarMargin - ScaleBarWidth;
    const int top = picture.height() - ScaleBarMargin - ScaleBarHeight;
    if (left < 1 || top < 1) {
        return picture;
    }
    for (int y = top - 1; y <= top + ScaleBarHeight; ++y) {
        for (int x = left - 1; x <= left + ScaleBarWidth; ++x) {
            const bool frame =
                y < top || y == top + ScaleBarHeight || x < left || x == left + ScaleBarWidth;
            const Rgb colour = Viridis(static_cast<double>(x - left) / (ScaleBarWidth - 1));
            picture.setPixel(x, y, frame ? qRgb(0, 0, 0) : qRgb(colour.R, colour.G, colour.B));
        }
    }
    return picture;
}

void WriteChartWithMap(const std::filesystem::path& chart, const RadiantMap& map,
                       const std::filesystem::path& picture) {
    const QImage read = ReadChartPicture(chart);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartWithMap(read, map).save(&buffer, "PNG");
    ReplaceFileContents(
        picture, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace trailvane
