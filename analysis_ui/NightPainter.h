// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis/AnalysisSession.h"

class QPainter;

namespace trailvane {

// A catalogue star where the chart's calibration puts it.
struct CatalogueMark {
    ChartPoint Pixel;
    double Magnitude = 0.0;
    QString Label;  // its designation, empty for all but the brightest few
};

// Everything drawn on the analysis chart. The pointers are owned by the page and outlive a paint.
struct NightScene {
    const QImage* Chart = nullptr;
    QColor Background = Qt::black;  // the chart's average colour, which extensions fade into
    const AnalysisResult* Result = nullptr;
    bool Extensions = true;             // the member trails' backward extensions
    bool ShowerRadiants = true;         // the active showers' radiants and their circles
    int SelectedRow = -1;               // a row of Result->Rows, highlighted; -1 for none
    std::vector<ChartPoint> Stars;      // stars matched for a calibration fit
    std::optional<ChartPoint> NewStar;  // a star clicked whose place is still being typed
    const QImage* MapCells = nullptr;   // the radiant map's cells, laid over the chart at MapRect
    QRectF MapRect;                     // in chart pixels, beyond the chart's edges
    int SelectedRadiant = -1;  // an index of Result->Radiants whose members stand out; -1 for none
    std::vector<CatalogueMark> Catalogue;  // brightest first; empty when not shown
};

// Whether a row's meteor is given the radiant at this index of the result's radiants: the listed
// shower that names it, or the unlisted radiant itself.
bool IsMemberOf(const AnalysisResult& result, std::size_t radiant, const MeteorRow& row);

// Where the chart lies on a device: device = (pixel + 0.5) * Zoom - Offset, so a chart pixel's
// centre lands on the centre of the device pixels it covers at a whole zoom.
struct ChartPlacement {
    double Zoom = 1.0;
    QPointF Offset;

    QPointF ToDevice(ChartPoint pixel) const;
    ChartPoint ToChart(QPointF device) const;
};

// Trail colours: the sporadic grey, the highlight of a selected trail, the colour of the meteors
// a radiant was found from on a chart without a calibration.
inline const QColor SporadicColour(150, 150, 160);
inline const QColor SelectedColour(255, 255, 255);
inline const QColor ConvergingColour(255, 170, 40);

// Colours by the code of the shower column (a shower's IMO code or an unlisted radiant's).
using ShowerColourMap = std::map<std::string, QColor>;

// The colour of each shower and unlisted radiant in the legend: the palette in the legend's order
// (the largest first), so the showers on the chart always differ.
ShowerColourMap ShowerColours(const AnalysisResult& result);

// The colour a row's trail is drawn in.
QColor TrailColour(const AnalysisResult& result, const ShowerColourMap& colours,
                   const MeteorRow& row);

// Draws the scene: the chart, the trails with arrowheads at their ends, the extensions, the
// showers' radiants, the radiant with its error ellipse and its place, the stars. Lines are one
// device pixel wide at every zoom. The legend is not part of it: the page shows it beside the
// chart, the saved picture in its corner.
void PaintNight(QPainter& painter, const NightScene& scene, const ChartPlacement& placement);

// One line of the legend: a shower present, the sporadic meteors, or on a chart without a
// calibration the trails that converge and the others.
struct LegendLine {
    QColor Colour;
    QString Code;  // the IMO code, SporadicCode, or empty without a calibration
    QString Name;
    int Count = 0;
};

// The legend's lines in the order of the result's legend: the largest shower first.
std::vector<LegendLine> LegendLines(const AnalysisResult& result);

// Draws the legend (code, Russian name and count of each shower present) with its top-left
// corner at the device point.
void PaintLegend(QPainter& painter, const NightScene& scene, QPointF corner);

// The radiant map's scale with its values: "0" at the left end of the viridis bar, the map's peak
// (one decimal, a decimal comma) at the right, the bar ScaleBarWidth by ScaleBarHeight framed in
// the text's colour. Its size at this font, and the scale drawn with its top-left corner at the
// device point.
QSizeF MapScaleSize(const QFont& font, float peak);
void PaintMapScale(QPainter& painter, QPointF corner, float peak, const QColor& text);

// The average colour of a picture, sampled on a grid.
QColor AverageColour(const QImage& picture);

// The scene at the chart's own size, legend in the top-left corner and, with the radiant map, its
// scale in the bottom-right one, as saved to a picture.
QImage RenderNight(const NightScene& scene);

// The row whose trail passes within `reach` device pixels of the device point, the nearest one;
// -1 when none does.
int TrailNear(const NightScene& scene, const ChartPlacement& placement, QPointF device,
              double reach);

}  // namespace trailvane
