// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis_ui/NightPainter.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

#include "base/NumberText.h"
#include "base/Texts.h"
#include "mapimage/MapImage.h"
#include "picture/QtStrings.h"

namespace trailvane {

namespace {

// Distinct on a dark chart and on a white one, the first for the largest shower.
const std::array<QColor, 8> Palette{
    QColor(255, 170, 40), QColor(80, 200, 255),  QColor(120, 230, 90), QColor(255, 90, 200),
    QColor(240, 230, 60), QColor(170, 130, 255), QColor(255, 100, 90), QColor(60, 220, 190),
};

const QColor RadiantColour(255, 255, 255);
// Partly transparent black with two uses: the wider stroke laid under bright marks so that they
// show on a white chart, and the band behind tags.
const QColor Outline(0, 0, 0, 170);
const QColor StarColour(120, 255, 120);
const QColor CatalogueColour(255, 120, 220);

constexpr double ArrowLength = 7.0;      // device pixels
constexpr double ExtensionShare = 0.45;  // of the trail's colour in an extension's
constexpr double ArrowAngle = 0.45;      // radians either side of the trail

QPen LinePen(const QColor& colour, double width = 1.0) {
    QPen pen(colour, width);
    // A cosmetic pen keeps its width in device pixels whatever the painter's transform, so lines
    // do not thicken with zoom.
    pen.setCosmetic(true);
    // Square ends keep one-pixel lines on the raster engine's fast path.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPointF Start(const MeteorRecord& r) {
    return {static_cast<double>(r.StartX), static_cast<double>(r.StartY)};
}

QPointF End(const MeteorRecord& r) {
    return {static_cast<double>(r.EndX), static_cast<double>(r.EndY)};
}

// Takes chart pixels and returns device pixels. Lines built from it must be drawn without the
// chart's own translate and scale, or the placement would be applied twice.
QPointF Device(const ChartPlacement& placement, QPointF chart) {
    return placement.ToDevice({chart.x(), chart.y()});
}

// Two short strokes back from the end of a device line, shorter on a short trail.
void AddArrowhead(QList<QLineF>& lines, QLineF line) {
    // A trail of 20 device pixels gets strokes of 7, one of 10 gets 6, and one under about 3.3
    // gets no arrowhead, as its strokes would be shorter than 2.
    const double length = std::min(ArrowLength, line.length() * 0.6);
    if (length < 2.0) {
        return;
    }
    // The direction from the tip back towards the start, hence p1 minus p2. For a line running
    // right it is π, and the two strokes fan out to the left of the tip.
    const double back = std::atan2(line.y1() - line.y2(), line.x1() - line.x2());
    for (const double side : {-ArrowAngle, ArrowAngle}) {
        // The line is taken by value because callers pass an element of this same list, and
        // appending may reallocate the list and leave a reference dangling.
        lines << QLineF(line.p2(), line.p2() + QPointF(std::cos(back + side) * length,
                                                       std::sin(back + side) * length));
    }
}

// Lines gathered by colour, so that each colour is one pen change and one call.
using LineBatches = std::map<QRgb, QList<QLineF>>;

// Batches are drawn in the numeric order of their colour values, not in row order, so where trails
// of different colours cross, the colour decides which lies on top. The lines are already in
// device coordinates.
void DrawBatches(QPainter& painter, const LineBatches& batches) {
    for (const auto& [rgba, lines] : batches) {
        painter.setPen(LinePen(QColor::fromRgba(rgba)));
        painter.drawLines(lines);
    }
}

// The member trails' backward extensions, faint: their colour mixed into the chart's own, drawn
// solid (blending every pixel of hundreds of long lines costs more than the rest of the picture).
void PaintExtensions(QPainter& painter, const NightScene& scene, const ChartPlacement& placement,
                     const ShowerColourMap& colours) {
    // Dereferenced without a test: PaintNight gets here only after checking that there is a
    // result.
    const AnalysisResult& result = *scene.Result;
    const auto faint = [&scene](const QColor& colour) {
        const auto mix = [](int line, int chart) {
            // Mixed channel by channel: 255 over a background of 0 gives 115, and 0 over a
            // background of 255 gives 140. One background colour serves the whole chart, not the
            // pixels actually under the line.
            return static_cast<int>(
                std::lround(ExtensionShare * line + (1.0 - ExtensionShare) * chart));
        };
        const QColor& chart = scene.Background;
        return qRgb(mix(colour.red(), chart.red()), mix(colour.green(), chart.green()),
                    mix(colour.blue(), chart.blue()));
    };
    LineBatches extensions;
    for (const MeteorRow& row : result.Rows) {
        if (!row.Member) {
            continue;
        }
        if (const auto extension = BackwardExtension(row.Record, result.RadiantPixel)) {
            // Keyed by the mixed colour, so trails whose colours mix to the same value share a
            // batch. Rows for which BackwardExtension returns nothing add no line.
            extensions[faint(TrailColour(result, colours, row))]
                << QLineF(placement.ToDevice(extension->From), placement.ToDevice(extension->To));
        }
    }
    DrawBatches(painter, extensions);
}

// Keeps the order of the points and does not repeat the first at the end, since drawPolygon closes
// the outline itself.
QPolygonF DevicePolygon(const ChartPlacement& placement, const std::vector<ChartPoint>& points) {
    QPolygonF polygon;
    for (const ChartPoint& p : points) {
        polygon << placement.ToDevice(p);
    }
    return polygon;
}

// Text with a dark band behind it, so it reads on any chart.
void PaintTag(QPainter& painter, QPointF at, const QString& text, const QColor& colour) {
    // Measured with the painter's current font, so the caller's font decides the size of the tag.
    const QFontMetricsF metrics(painter.font());
    QRectF box = metrics.boundingRect(text);
    // boundingRect is relative to the text's baseline, so the box is moved to put its corner at
    // the given point. The padding comes afterwards, which makes the band start 3 pixels left of
    // that point and 1 above it.
    box.moveTopLeft(at);
    box.adjust(-3, -1, 3, 1);
    painter.fillRect(box, Outline);
    // The painter is left with this colour as its pen. Callers that go on drawing either use the
    // same colour for their marks or set their pen again.
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

// A ring around where each catalogue star should be, wider for a brighter star, so that the
// chart's own dot shows inside it when the calibration is right.
void PaintCatalogue(QPainter& painter, const NightScene& scene, const ChartPlacement& placement) {
    painter.setPen(LinePen(CatalogueColour));
    painter.setBrush(Qt::NoBrush);
    for (const CatalogueMark& star : scene.Catalogue) {
        const QPointF centre = placement.ToDevice(star.Pixel);
        // Magnitude 5 and fainter give a radius of 4, magnitude 2 gives 7, and -1 and brighter
        // give 10. These are device pixels, so the rings keep their size at any zoom.
        const double radius = 4.0 + std::clamp(5.0 - star.Magnitude, 0.0, 6.0);
        painter.drawEllipse(centre, radius, radius);
        if (!star.Label.isEmpty()) {
            PaintTag(painter, centre + QPointF(radius + 2.0, -radius - 14.0), star.Label,
                     CatalogueColour);
        }
    }
}

void PaintShowerRadiants(QPainter& painter, const NightScene& scene,
                         const ChartPlacement& placement, const ShowerColourMap& colours) {
    const AnalysisResult& result = *scene.Result;
    for (const ShowerMark& mark : result.ActiveShowers) {
        if (!mark.Pixel) {
            continue;
        }
        // The map holds codes from the legend alone, so an active shower with no entry there is
        // drawn in the sporadic colour.
        const auto found = colours.find(mark.Source->Code);
        const QColor colour = found != colours.end() ? found->second : SporadicColour;
        QPen pen = LinePen(colour);
        pen.setStyle(Qt::DashLine);
        painter.setPen(pen);
        const double radius = mark.Diameter / 2.0;
        // A circle on the sky, equal radii and no rotation, carried to the chart point by point,
        // so the projection may draw it as something other than a circle.
        const QPolygonF circle = DevicePolygon(
            placement,
            SkyEllipseOutline(result.Calibration, result.Size, mark.Radiant, radius, radius, 0.0));
        painter.drawPolygon(circle);
        const QPointF centre = placement.ToDevice(*mark.Pixel);
        // Back to a solid pen: the dashes are for the circle, and would break up a cross this
        // small.
        painter.setPen(LinePen(colour));
        painter.drawLine(centre - QPointF(4, 0), centre + QPointF(4, 0));
        painter.drawLine(centre - QPointF(0, 4), centre + QPointF(0, 4));
        // The code at the circle's lower right, clear of the radiant found from the trails.
        const QRectF bounds = circle.boundingRect();
        // At 45° the rim of a circle lies 0.354 of its diameter from the centre along both axes,
        // so 0.36 puts the tag just outside it: 36 pixels right and down for a circle 100 wide.
        // With an empty outline the tag goes beside the cross instead.
        const QPointF edge = bounds.isEmpty()
                                 ? centre + QPointF(6, 4)
                                 : centre + QPointF(bounds.width(), bounds.height()) * 0.36;
        PaintTag(painter, edge, QString::fromStdString(mark.Source->Code), colour);
    }
}

void PaintRadiant(QPainter& painter, const AnalysisResult& result,
                  const ChartPlacement& placement) {
    const QPointF centre = placement.ToDevice(result.RadiantPixel);
    const QPolygonF ellipse = DevicePolygon(placement, result.ErrorOutline);
    // Two passes over the same shapes, the wide dark one first so that the thin white one lies on
    // top. The cross leaves 3 pixels free on all four sides of the centre, so the chart shows at
    // the radiant itself.
    for (const auto& [colour, width] : {std::pair{Outline, 3.0}, std::pair{RadiantColour, 1.0}}) {
        painter.setPen(LinePen(colour, width));
        painter.drawPolygon(ellipse);
        painter.drawLine(centre - QPointF(9, 0), centre - QPointF(3, 0));
        painter.drawLine(centre + QPointF(3, 0), centre + QPointF(9, 0));
        painter.drawLine(centre - QPointF(0, 9), centre - QPointF(0, 3));
        painter.drawLine(centre + QPointF(0, 3), centre + QPointF(0, 9));
    }
    // Radiant is dereferenced only in the calibrated branch. Without a calibration there are no
    // sky coordinates to show, and the point is named simply as where the trails meet.
    const QString text = result.Calibrated
                             ? QStringLiteral("Радиант α %1°, δ %2°")
                                   .arg(FromUtf8(DecimalText(result.Radiant->Sky.Ra, 1)),
                                        FromUtf8(SignedText(result.Radiant->Sky.Dec, 1)))
                             : QStringLiteral("Точка схождения");
    PaintTag(painter, centre + QPointF(11, -22), text, RadiantColour);
}

// The radiants that stand out besides the strongest, each with its code or its number.
void PaintOtherRadiants(QPainter& painter, const AnalysisResult& result,
                        const ChartPlacement& placement) {
    // Starts at 1 because the radiant at index 0 is left to PaintRadiant.
    for (std::size_t k = 1; k < result.Radiants.size(); ++k) {
        const FoundRadiant& found = result.Radiants[k];
        if (!found.Solution.Significant) {
            continue;
        }
        const QPointF centre = placement.ToDevice(found.Pixel);
        for (const auto& [colour, width] :
             {std::pair{Outline, 3.0}, std::pair{RadiantColour, 1.0}}) {
            painter.setPen(LinePen(colour, width));
            // Diagonal strokes, so that these radiants are told apart from the upright cross of
            // the strongest one.
            painter.drawLine(centre - QPointF(7, 7), centre + QPointF(7, 7));
            painter.drawLine(centre - QPointF(7, -7), centre + QPointF(7, -7));
        }
        // A radiant without a catalogue match is numbered by its place from one: index 1 gets
        // number 2. IsMemberOf counts the same way, so the two must change together.
        const QString name = found.Match != nullptr
                                 ? QString::fromStdString(found.Match->Code)
                                 : FromUtf8(UnlistedRadiantCode(static_cast<int>(k) + 1));
        PaintTag(painter, centre + QPointF(9, -20), name, RadiantColour);
    }
}

void PaintStars(QPainter& painter, const NightScene& scene, const ChartPlacement& placement) {
    painter.setPen(LinePen(StarColour));
    for (std::size_t i = 0; i < scene.Stars.size(); ++i) {
        const QPointF centre = placement.ToDevice(scene.Stars[i]);
        painter.drawEllipse(centre, 6.0, 6.0);
        PaintTag(painter, centre + QPointF(7, -18), QString::number(i + 1), StarColour);
    }
    // The new star gets a larger, dotted ring and no number, which sets it apart from those
    // already in the list.
    if (scene.NewStar) {
        QPen pen = LinePen(StarColour);
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawEllipse(placement.ToDevice(*scene.NewStar), 8.0, 8.0);
    }
}

}  // namespace

// Whole chart coordinates are pixel centres, while device coordinates run from pixel edges, hence
// the half pixel added before scaling. At zoom 2 with no offset, chart pixel 0 covers device 0 to
// 2 and its centre maps to 1.
QPointF ChartPlacement::ToDevice(ChartPoint pixel) const {
    return {(pixel.X + 0.5) * Zoom - Offset.x(), (pixel.Y + 0.5) * Zoom - Offset.y()};
}

// The exact inverse of ToDevice: at zoom 2 with no offset, device 1 gives back chart 0. Zoom must
// not be zero. The result is not limited to the chart, so a point outside it gives coordinates
// outside it too.
ChartPoint ChartPlacement::ToChart(QPointF device) const {
    return {(device.x() + Offset.x()) / Zoom - 0.5, (device.y() + Offset.y()) / Zoom - 0.5};
}

// Colours are dealt out in legend order, and sporadic entries use none up. With more than eight
// entries the palette starts again, so the ninth shares the colour of the first. Trails, shower
// circles and legend agree because they all take their colours from this function.
ShowerColourMap ShowerColours(const AnalysisResult& result) {
    ShowerColourMap colours;
    std::size_t next = 0;
    for (const ShowerCount& count : result.Legend) {
        if (count.Source != nullptr || count.UnlistedRadiant) {
            colours[ShowerCountCode(count)] = Palette[next++ % Palette.size()];
        }
    }
    return colours;
}

// Without a calibration no shower can be named, so the one distinction is between trails that meet
// at the found radiant and the rest. With one, a row whose code has no colour in the map counts as
// sporadic.
QColor TrailColour(const AnalysisResult& result, const ShowerColourMap& colours,
                   const MeteorRow& row) {
    if (!result.Calibrated) {
        return row.Member && result.HasFoundRadiant() ? ConvergingColour : SporadicColour;
    }
    const auto found = colours.find(ShowerCodeText(row, true));
    return found != colours.end() ? found->second : SporadicColour;
}

// Paints from the bottom up: chart, probability map, catalogue rings, extensions, shower circles,
// trails, selected radiant's members, selected trail, found radiants and calibration stars. Later
// layers cover earlier ones, so moving a call changes what stays visible. The outer save and
// restore give the caller back its pen, brush and render hints. The painter should come in without
// a chart transform, because the overlays compute device coordinates themselves.
void PaintNight(QPainter& painter, const NightScene& scene, const ChartPlacement& placement) {
    painter.save();
    if (scene.Chart != nullptr) {
        painter.save();
        // Smoothed only when shrunk; at full size and above, the chart's pixels stay sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, placement.Zoom < 1.0);
        // Qt applies the last transform first, so a point is scaled and then shifted, as in
        // ToDevice. At zoom 2 and offset 10, chart edge 30 lands on 50. In the other order the
        // offset would be scaled as well.
        painter.translate(-placement.Offset);
        painter.scale(placement.Zoom, placement.Zoom);
        painter.drawImage(QPointF(0, 0), *scene.Chart);
        painter.restore();
    }
    if (scene.MapCells != nullptr && !scene.MapCells->isNull()) {
        // A cell a picture pixel, smoothed as it is stretched: the map has no edges of its own.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.translate(-placement.Offset);
        painter.scale(placement.Zoom, placement.Zoom);
        // MapRect counts from pixel centres and the painter from pixel edges; this is the same
        // half pixel that ToDevice adds, and without it the map would sit up and to the left of
        // the trails.
        painter.translate(0.5, 0.5);
        painter.drawImage(scene.MapRect, *scene.MapCells);
        painter.restore();
    }
    // Comes before the test for a result, so the rings can be shown on a chart that has not been
    // analysed.
    if (!scene.Catalogue.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        PaintCatalogue(painter, scene, placement);
    }
    if (scene.Result == nullptr) {
        // Balances the save at the top, which this early return would otherwise leave open.
        painter.restore();
        return;
    }
    const AnalysisResult& result = *scene.Result;
    const auto colours = ShowerColours(result);
    // Trails are plotted as the viewer plots them, crisp and in their exact colour; the round
    // marks are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The extensions run towards the radiant's pixel, so they need one to have been found.
    if (scene.Extensions && result.HasFoundRadiant()) {
        PaintExtensions(painter, scene, placement, colours);
    }
    if (scene.ShowerRadiants) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        PaintShowerRadiants(painter, scene, placement, colours);
        // Switched off again for the trails, which come next and are drawn crisp.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    LineBatches trails;
    for (std::size_t i = 0; i < result.Rows.size(); ++i) {
        if (static_cast<int>(i) == scene.SelectedRow) {
            continue;  // drawn last, over the others
        }
        const MeteorRow& row = result.Rows[i];
        // Creates the colour's list on first use. References into a std::map stay valid as other
        // colours are added.
        QList<QLineF>& lines = trails[TrailColour(result, colours, row).rgba()];
        lines << QLineF(Device(placement, Start(row.Record)), Device(placement, End(row.Record)));
        AddArrowhead(lines, lines.back());
    }
    DrawBatches(painter, trails);
    // A negative index means no selection, and one past the end, such as an index kept from a
    // longer result, highlights nothing.
    if (scene.SelectedRadiant >= 0 &&
        static_cast<std::size_t>(scene.SelectedRadiant) < result.Radiants.size()) {
        // The selected radiant's members, in its own colour, over the others.
        QList<QLineF> members;
        for (const MeteorRow& row : result.Rows) {
            if (IsMemberOf(result, static_cast<std::size_t>(scene.SelectedRadiant), row)) {
                members << QLineF(Device(placement, Start(row.Record)),
                                  Device(placement, End(row.Record)));
                AddArrowhead(members, members.back());
            }
        }
        // Narrower than the strokes of the selected trail below, so a single selected row still
        // stands out among the members of a selected radiant.
        for (const auto& [colour, width] :
             {std::pair{Outline, 4.0}, std::pair{SelectedColour, 2.0}}) {
            painter.setPen(LinePen(colour, width));
            painter.drawLines(members);
        }
    }
    if (scene.SelectedRow >= 0 &&
        static_cast<std::size_t>(scene.SelectedRow) < result.Rows.size()) {
        const MeteorRecord& r = result.Rows[static_cast<std::size_t>(scene.SelectedRow)].Record;
        // The list holds just the trail itself here, so front() is the line that gets the
        // arrowhead.
        QList<QLineF> lines{QLineF(Device(placement, Start(r)), Device(placement, End(r)))};
        AddArrowhead(lines, lines.front());
        for (const auto& [colour, width] :
             {std::pair{Outline, 5.0}, std::pair{SelectedColour, 3.0}}) {
            painter.setPen(LinePen(colour, width));
            painter.drawLines(lines);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (result.HasFoundRadiant()) {
        PaintRadiant(painter, result, placement);
    }
    // Called without asking for a found radiant, since it tests the significance of the radiants
    // one by one.
    PaintOtherRadiants(painter, result, placement);
    PaintStars(painter, scene, placement);
    painter.restore();
}

// A listed radiant is compared by pointer, so both matches must refer to the same catalogue
// object, not to equal copies. An unlisted one is compared by number, counted from one: index 2
// owns the rows marked 3. The index must be below the size of Radiants, as it is not checked here.
bool IsMemberOf(const AnalysisResult& result, std::size_t radiant, const MeteorRow& row) {
    const FoundRadiant& found = result.Radiants[radiant];
    return found.Match != nullptr ? row.Match == found.Match
                                  : row.UnlistedRadiant == static_cast<int>(radiant) + 1;
}

std::vector<LegendLine> LegendLines(const AnalysisResult& result) {
    std::vector<LegendLine> lines;
    if (result.Calibrated) {
        const auto colours = ShowerColours(result);
        for (const ShowerCount& count : result.Legend) {
            // Tested before the null source, as an unlisted radiant without a source would
            // otherwise be listed as sporadic. at() finds its key because ShowerColours has just
            // walked the same legend.
            if (count.UnlistedRadiant) {
                const std::string code = ShowerCountCode(count);
                lines.push_back({colours.at(code), FromUtf8(code), FromUtf8(texts::UnknownRadiant),
                                 count.Count});
            } else if (count.Source == nullptr) {
                lines.push_back({SporadicColour, FromUtf8(SporadicCode), FromUtf8(texts::Sporadic),
                                 count.Count});
            } else {
                lines.push_back({colours.at(count.Source->Code),
                                 QString::fromStdString(count.Source->Code),
                                 QString::fromStdString(count.Source->RussianName), count.Count});
            }
        }
        return lines;
    }
    const auto members = std::count_if(result.Rows.begin(), result.Rows.end(),
                                       [&](const MeteorRow& r) { return r.Member; });
    // Members count as converging only when a radiant was found, the same rule as in TrailColour.
    // Of 30 rows with 12 members, that gives 12 and 18 with a radiant, or 0 and 30 without, and a
    // line with a count of zero is left out.
    const int converging = result.HasFoundRadiant() ? static_cast<int>(members) : 0;
    const int others = static_cast<int>(result.Rows.size()) - converging;
    if (converging > 0) {
        lines.push_back({ConvergingColour, QString(), QStringLiteral("Сходятся"), converging});
    }
    if (others > 0) {
        lines.push_back({SporadicColour, QString(), QStringLiteral("Прочие"), others});
    }
    return lines;
}

void PaintLegend(QPainter& painter, const NightScene& scene, QPointF corner) {
    if (scene.Result == nullptr || scene.Result->Rows.empty()) {
        return;
    }
    const std::vector<LegendLine> lines = LegendLines(*scene.Result);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetricsF metrics(painter.font());
    // The 3 pixels are the gap between rows; the box height below takes off the one after the last
    // row.
    const double row = metrics.height() + 3;
    double codeWidth = 0;
    double nameWidth = 0;
    double countWidth = 0;
    for (const LegendLine& line : lines) {
        codeWidth = std::max(codeWidth, metrics.horizontalAdvance(line.Code));
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(line.Name));
        countWidth = std::max(countWidth, metrics.horizontalAdvance(QString::number(line.Count)));
    }
    constexpr double Pad = 6;
    constexpr double Swatch = 18;
    // Uncalibrated legends have no codes, so the gap after that column goes too.
    const double codeGap = codeWidth > 0 ? 6 : 0;
    // The sum follows the columns as drawn below: with code, name and count 30, 100 and 20 wide,
    // the box is 202. A column moved or widened in one place has to be changed in the other.
    const QRectF box(
        corner, QSizeF(Pad + Swatch + 6 + codeWidth + codeGap + nameWidth + 10 + countWidth + Pad,
                       Pad + row * static_cast<double>(lines.size()) + Pad - 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 185));
    painter.drawRoundedRect(box, 4, 4);
    double y = box.top() + Pad;
    for (const LegendLine& line : lines) {
        const double middle = y + metrics.height() / 2.0;
        const double x0 = box.left() + Pad;
        painter.setPen(LinePen(line.Colour, 2.0));
        painter.drawLine(QPointF(x0, middle), QPointF(x0 + Swatch, middle));
        const double x = x0 + Swatch + 6;
        painter.setPen(line.Colour);
        painter.drawText(QRectF(x, y, codeWidth, metrics.height()), Qt::AlignLeft, line.Code);
        painter.setPen(QColor(235, 235, 235));
        painter.drawText(QRectF(x + codeWidth + codeGap, y, nameWidth, metrics.height()),
                         Qt::AlignLeft, line.Name);
        // Aligned right in a column as wide as the widest count, so the digits line up.
        painter.drawText(
            QRectF(x + codeWidth + codeGap + nameWidth + 10, y, countWidth, metrics.height()),
            Qt::AlignRight, QString::number(line.Count));
        y += row;
    }
    painter.restore();
}

QColor AverageColour(const QImage& picture) {
    // An empty picture has no samples, and the division at the end would be by zero.
    if (picture.isNull()) {
        return Qt::black;
    }
    // A grid of about a hundred by a hundred samples is plenty for an average.
    const int stepX = std::max(1, picture.width() / 100);
    // At least 1, because a picture under 100 pixels would give a step of 0 and a loop that never
    // ends. A side of 1200 gives a step of 12, and one of 199 is read pixel by pixel.
    const int stepY = std::max(1, picture.height() / 100);
    double red = 0;
    double green = 0;
    double blue = 0;
    int count = 0;
    for (int y = 0; y < picture.height(); y += stepY) {
        for (int x = 0; x < picture.width(); x += stepX) {
            const QRgb pixel = picture.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

namespace {

// Shared by the measuring and the drawing of the scale, so the room reserved fits the text
// painted.
QString PeakText(float peak) {
    return QString::fromStdString(DecimalText(peak, 1));
}

}  // namespace

// Must add up to the layout of PaintMapScale: the zero, a gap, the bar with one pixel of frame on
// either side, a gap, and the peak. RenderNight sizes its dark box from this before anything is
// painted.
QSizeF MapScaleSize(const QFont& font, float peak) {
    const QFontMetricsF metrics(font);
    constexpr double Gap = 4;
    return {metrics.horizontalAdvance(QStringLiteral("0")) + Gap + ScaleBarWidth + 2 + Gap +
                metrics.horizontalAdvance(PeakText(peak)),
            std::max(metrics.height(), static_cast<double>(ScaleBarHeight + 2))};
}

void PaintMapScale(QPainter& painter, QPointF corner, float peak, const QColor& text) {
    painter.save();
    const QFontMetricsF metrics(painter.font());
    constexpr double Gap = 4;
    // The taller of text and framed bar, as in MapScaleSize, with both centred in it.
    const double height = std::max(metrics.height(), static_cast<double>(ScaleBarHeight + 2));
    const double zeroWidth = metrics.horizontalAdvance(QStringLiteral("0"));
    painter.setPen(text);
    painter.drawText(QRectF(corner.x(), corner.y(), zeroWidth, height), Qt::AlignVCenter,
                     QStringLiteral("0"));
    const QPointF bar(corner.x() + zeroWidth + Gap + 1,
                      corner.y() + (height - ScaleBarHeight) / 2.0);
    for (int x = 0; x < ScaleBarWidth; ++x) {
        // Divided by the width less one, so that the first column gets the colour for exactly 0
        // and the last the one for exactly 1.
        const Rgb colour = Viridis(static_cast<double>(x) / (ScaleBarWidth - 1));
        painter.fillRect(QRectF(bar.x() + x, bar.y(), 1, ScaleBarHeight),
                         QColor(colour.R, colour.G, colour.B));
    }
    painter.setPen(text);
    painter.setBrush(Qt::NoBrush);
    // Half a pixel out, so that the one-pixel frame falls on the pixels next to the bar and covers
    // none of its colours.
    painter.drawRect(QRectF(bar.x() - 0.5, bar.y() - 0.5, ScaleBarWidth + 1, ScaleBarHeight + 1));
    const QString peakText = PeakText(peak);
    painter.drawText(QRectF(bar.x() + ScaleBarWidth + 1 + Gap, corner.y(),
                            metrics.horizontalAdvance(peakText) + 1, height),
                     Qt::AlignVCenter, peakText);
    painter.restore();
}

QImage RenderNight(const NightScene& scene) {
    // Drawn on a copy of the chart itself: at its own size there is nothing to scale.
    QImage picture = scene.Chart ? scene.Chart->convertToFormat(QImage::Format_RGB32)
                                 : QImage(1, 1, QImage::Format_RGB32);
    if (!scene.Chart) {
        picture.fill(Qt::white);
    }
    // A copy of the scene without its chart: the picture already holds the chart, and PaintNight
    // would draw it a second time.
    NightScene overlay = scene;
    overlay.Chart = nullptr;
    QPainter painter(&picture);
    PaintNight(painter, overlay, {});
    PaintLegend(painter, overlay, QPointF(8, 8));
    // The scale needs both the drawn map and the result that holds its peak.
    if (overlay.MapCells != nullptr && overlay.Result != nullptr && !overlay.Result->Map.Empty()) {
        // The map's values, in a dark box like the legend's, in the opposite corner.
        constexpr double Pad = 6;
        const float peak = overlay.Result->Map.Peak;
        const QSizeF size = MapScaleSize(painter.font(), peak);
        // Placed from the lower right corner, 8 pixels in: in a picture 1200 wide, a scale 120
        // wide starts its box at 1060.
        const QRectF box(picture.width() - 8 - size.width() - 2 * Pad,
                         picture.height() - 8 - size.height() - 2 * Pad, size.width() + 2 * Pad,
                         size.height() + 2 * Pad);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 185));
        painter.drawRoundedRect(box, 4, 4);
        PaintMapScale(painter, box.topLeft() + QPointF(Pad, Pad), peak, QColor(235, 235, 235));
    }
    // The painter must let go of the picture before it is returned, since an image should not be
    // moved or copied out while still being painted on.
    painter.end();
    return picture;
}

// Returns the row of the trail closest to a device point, or -1 when none lies within reach.
// Distances are measured in device pixels, so the reach feels the same to the mouse at any zoom.
// Arrowheads and extensions do not count.
int TrailNear(const NightScene& scene, const ChartPlacement& placement, QPointF device,
              double reach) {
    if (scene.Result == nullptr) {
        return -1;
    }
    int nearest = -1;
    double best = reach;
    for (std::size_t i = 0; i < scene.Result->Rows.size(); ++i) {
        const MeteorRecord& r = scene.Result->Rows[i].Record;
        const QPointF a = Device(placement, Start(r));
        const QPointF b = Device(placement, End(r));
        const QPointF ab = b - a;
        const double lengthSquared = QPointF::dotProduct(ab, ab);
        // The nearest point as a share of the way along the trail, held between its ends. For a
        // trail from (0,0) to (10,0) and a point at (14,3), 1.4 becomes 1, and the distance is 5
        // from the end rather than 3 from the endless line. A trail of no length is treated as a
        // point, which avoids dividing by zero.
        const double t =
            lengthSquared > 0
                ? std::clamp(QPointF::dotProduct(device - a, ab) / lengthSquared, 0.0, 1.0)
                : 0.0;
        const QPointF off = device - (a + ab * t);
        const double distance = std::hypot(off.x(), off.y());
        // A distance of exactly the reach still counts, and of two equally near trails the later
        // row wins.
        if (distance <= best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

}  // namespace trailvane
