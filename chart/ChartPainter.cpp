// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/ChartPainter.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <string>

#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"
#include "sky/AngleText.h"

namespace trailvane {

namespace {

struct Palette {
    QColor Sky;
    QColor Grid;
    QColor Star;
    QColor Label;
    double GridWidth = 1.0;  // chart pixels
};

// Screen: the grid stays below the contrast the dot finder weighs (EdgeShare of the stars'), so
// that it neither makes dots nor pulls their centres; the same holds for print.
Palette ColoursFor(ChartColours colours) {
    if (colours == ChartColours::Screen) {
        return {QColor(8, 12, 28), QColor(24, 34, 62), QColor(255, 255, 255), QColor(150, 170, 210),
                1.0};
    }
    return {QColor(255, 255, 255), QColor(218, 218, 230), QColor(0, 0, 0), QColor(70, 70, 70), 0.8};
}

constexpr double MillimetresPerInch = 25.4;
// The PDF's device units: fine enough that placing the chart loses nothing.
constexpr int PdfResolution = 1200;
constexpr double PageMargin = 10.0;    // millimetres on every side
constexpr double MarginText = 16.0;    // millimetres below the chart for its legend
constexpr double MarginLetters = 2.6;  // millimetres, the legend's letter height

// The largest scale below `most` with two significant digits: 5.37 mm a degree gives 5.3.
double RoundScaleDown(double most) {
    const int exponent = static_cast<int>(std::floor(std::log10(most))) - 1;
    // Dividing by a power of ten rather than multiplying by its inverse gives the double nearest
    // the decimal figure, which is then written without a tail of digits.
    if (exponent < 0) {
        const double power = std::pow(10.0, -exponent);
        return std::floor(most * power) / power;
    }
    const double power = std::pow(10.0, exponent);
    return std::floor(most / power) * power;
}

// A step of right ascension as atlases write it: "10m", "1h".
std::string RaStepText(double degrees) {
    const long minutes = std::lround(degrees * 4.0);
    return minutes < 60 ? std::to_string(minutes) + "m" : std::to_string(minutes / 60) + "h";
}

}  // namespace

void PaintChart(QPainter& painter, const ChartPlan& plan, ChartColours colours) {
    const Palette palette = ColoursFor(colours);
    const ChartSize& size = plan.Request.Size;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(0, 0, size.Width, size.Height), palette.Sky);
    painter.setClipRect(QRectF(0, 0, size.Width, size.Height));
    // Chart pixel (x, y) names the centre of the square from (x, y) to (x + 1, y + 1).
    painter.translate(0.5, 0.5);

    QPen gridPen(palette.Grid, palette.GridWidth);
    gridPen.setCapStyle(Qt::FlatCap);
    painter.setPen(gridPen);
    painter.setBrush(Qt::NoBrush);
    for (const std::vector<ChartPoint>& line : plan.Grid) {
        QPainterPath path(QPointF(line.front().X, line.front().Y));
        for (std::size_t i = 1; i < line.size(); ++i) {
            path.lineTo(line[i].X, line[i].Y);
        }
        painter.drawPath(path);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.Star);
    for (const PlannedStar& star : plan.Stars) {
        painter.drawEllipse(QPointF(star.Pixel.X, star.Pixel.Y), star.Radius, star.Radius);
    }

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(static_cast<int>(std::lround(plan.LabelPixels)));
    painter.setFont(font);
    painter.setPen(palette.Label);
    for (const PlannedLabel& label : plan.Labels) {
        painter.drawText(QPointF(label.Origin.X, label.Origin.Y),
                         QString::fromStdString(label.Text));
    }
    painter.restore();
}

QImage RenderChartPicture(const ChartPlan& plan) {
    QImage picture(plan.Request.Size.Width, plan.Request.Size.Height, QImage::Format_RGB32);
    QPainter painter(&picture);
    PaintChart(painter, plan, ChartColours::Screen);
    painter.end();
    return picture;
}

QByteArray EncodeBmp(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes a picture without transparency as 24 bits a pixel.
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
    return bytes;
}

PrintedChart RenderChartPdf(const ChartPlan& plan, Paper paper) {
    const ChartSize& size = plan.Request.Size;
    PrintedChart printed;
    QBuffer buffer(&printed.Pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Trailvane"));
    writer.setTitle(QStringLiteral("Trailvane"));
    writer.setResolution(PdfResolution);
    const QPageLayout layout(
        QPageSize(paper == Paper::A4 ? QPageSize::A4 : QPageSize::A3),
        size.Width > size.Height ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(PageMargin, PageMargin, PageMargin, PageMargin), QPageLayout::Millimeter);
    writer.setPageLayout(layout);

    const QRectF page = layout.paintRect(QPageLayout::Millimeter);
    const double across = page.width() / size.Width;
    const double down = (page.height() - MarginText) / size.Height;
    printed.MillimetresPerDegree =
        RoundScaleDown(std::min(across, down) * plan.Request.PixelsPerDegree);
    const double millimetresPerPixel = printed.MillimetresPerDegree / plan.Request.PixelsPerDegree;
    const double unitsPerMillimetre = PdfResolution / MillimetresPerInch;
    const double chartWidth = millimetresPerPixel * size.Width;
    const double chartHeight = millimetresPerPixel * size.Height;

    QPainter painter(&writer);
    // The painter's origin is the corner of the page's printable area, in device units.
    const double left = (page.width() - chartWidth) / 2.0;
    painter.save();
    painter.translate(left * unitsPerMillimetre, 0.0);
    painter.scale(millimetresPerPixel * unitsPerMillimetre,
                  millimetresPerPixel * unitsPerMillimetre);
    PaintChart(painter, plan, ChartColours::Print);
    painter.setPen(QPen(Qt::black, 0.3 / millimetresPerPixel));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(0, 0, size.Width, size.Height));
    painter.restore();

    const std::string margin = texts::ChartMargin(
        FormatRightAscension(plan.Request.Centre.Ra), FormatDeclination(plan.Request.Centre.Dec),
        DecimalText(printed.MillimetresPerDegree, -1),
        DecimalText(plan.Request.LimitingMagnitude, 1), RaStepText(plan.RaStep),
        FormatNumber(plan.DecStep, 0));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(static_cast<int>(std::lround(MarginLetters * unitsPerMillimetre)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF legend(left * unitsPerMillimetre, (chartHeight + 3.0) * unitsPerMillimetre,
                        chartWidth * unitsPerMillimetre, (MarginText - 3.0) * unitsPerMillimetre);
    painter.drawText(legend, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(margin));
    painter.end();
    return printed;
}

WrittenChart WriteChart(const ChartPlan& plan, Paper paper, const std::filesystem::path& name) {
    std::filesystem::path base = name;
    const std::string extension = PathText(base.extension());
    if (extension == ".bmp" || extension == ".cal" || extension == ".pdf") {
        base.replace_extension();
    }
    const auto with = [&](const char* ending) {
        std::filesystem::path file = base;
        file += ending;
        return file;
    };
    WrittenChart written{with(".bmp"), with(".cal"), with(".pdf"), 0.0};
    const QByteArray bmp = EncodeBmp(RenderChartPicture(plan));
    ReplaceFileContents(written.Bmp,
                        std::string_view(bmp.constData(), static_cast<std::size_t>(bmp.size())));
    WriteCalibration(written.Calibration, plan.Calibration);
    const PrintedChart printed = RenderChartPdf(plan, paper);
    ReplaceFileContents(
        written.Pdf,
        std::string_view(printed.Pdf.constData(), static_cast<std::size_t>(printed.Pdf.size())));
    written.MillimetresPerDegree = printed.MillimetresPerDegree;
    return written;
}

std::vector<std::uint8_t> Luminance(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(grey.width()) * static_cast<std::size_t>(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        bytes.insert(bytes.end(), row, row + grey.width());
    }
    return bytes;
}

std::vector<StarDot> FindStarDots(const QImage& picture) {
    return FindStarDots(picture.width(), picture.height(), Luminance(picture));
}

}  // namespace trailvane
