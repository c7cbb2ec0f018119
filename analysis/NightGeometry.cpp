// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/NightGeometry.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "showers/NightDays.h"

namespace trailvane {

namespace {

// Converts between chart pixels and places on the sky for drawing over a night's chart: trails
// carried back towards a point, ellipses projected from the sky, and the active showers with their
// radiants placed on the chart. Angles come in and go out in degrees, while the ERFA calls work in
// radians, so each call converts on the way in and out. Nothing is kept between calls.
constexpr double Degree = ERFA_DD2R;

}  // namespace

std::optional<ChartSegment> BackwardExtension(const MeteorRecord& record, ChartPoint towards) {
    const double dx = record.StartX - static_cast<double>(record.EndX);
    const double dy = record.StartY - static_cast<double>(record.EndY);
    const double length = std::hypot(dx, dy);
    // A zero length would be the divisor of the projection below.
    if (length == 0.0) {
        return std::nullopt;
    }
    // Distance behind the start, along the line from the end through the start.
    const double behind =
        ((towards.X - record.StartX) * dx + (towards.Y - record.StartY) * dy) / length;
    // Written as a negation so that a NaN projection is turned away as well. With a start at (10,
    // 0), an end at (4, 0) and a target at (20, 5), the projection is 10 and the segment runs from
    // (10, 0) to (20, 0).
    if (!(behind > 0.0)) {
        return std::nullopt;
    }
    const ChartPoint start{static_cast<double>(record.StartX), static_cast<double>(record.StartY)};
    return ChartSegment{start, {start.X + dx / length * behind, start.Y + dy / length * behind}};
}

std::vector<ChartPoint> SkyEllipseOutline(const ChartCalibration& calibration,
                                          const ChartSize& size, SkyPoint centre, double semiMajor,
                                          double semiMinor, double angle, int points) {
    std::vector<ChartPoint> outline;
    // A negative count would turn into a huge unsigned size, so it reserves nothing and the loop
    // does not run.
    outline.reserve(static_cast<std::size_t>(std::max(points, 0)));
    const double pa = angle * Degree;
    for (int i = 0; i < points; ++i) {
        const double t = 2.0 * ERFA_DPI * i / points;
        // Offsets towards east and north, degrees.
        const double east =
            semiMajor * std::cos(t) * std::sin(pa) + semiMinor * std::sin(t) * std::cos(pa);
        const double north =
            semiMajor * std::cos(t) * std::cos(pa) - semiMinor * std::sin(t) * std::sin(pa);
        const double distance = std::hypot(east, north) * Degree;
        // The tangent plane reaches only directions less than 90° from its centre; beyond that the
        // tangent below changes sign and would put the point on the opposite side.
        if (distance >= ERFA_DPI / 2.0) {
            continue;
        }
        const double direction = std::atan2(east, north);
        double ra = 0.0;
        double dec = 0.0;
        eraTpsts(std::tan(distance) * std::sin(direction), std::tan(distance) * std::cos(direction),
                 centre.Ra * Degree, centre.Dec * Degree, &ra, &dec);
        if (const auto pixel = SkyToPixel(calibration, size, {ra / Degree, dec / Degree})) {
            outline.push_back(*pixel);
        }
    }
    return outline;
}

double SkySeparation(SkyPoint a, SkyPoint b) {
    return eraSeps(a.Ra * Degree, a.Dec * Degree, b.Ra * Degree, b.Dec * Degree) / Degree;
}

std::vector<ShowerMark> ActiveShowerMarks(std::span<const MeteorRecord> records,
                                          const ShowerTable& showers,
                                          const ChartCalibration& calibration,
                                          const ChartSize& size) {
    const std::optional<RecordDays> days = DaysOfRecords(records);
    if (!days) {
        return {};
    }
    // Pixel centres stand at whole coordinates, so a chart 101 pixels wide has its middle at 50,
    // not 50.5.
    const SkyPoint chartCentre =
        PixelToSky(calibration, size, {(size.Width - 1) / 2.0, (size.Height - 1) / 2.0});

    std::vector<ShowerMark> marks;
    for (const Shower& shower : showers) {
        const bool active = std::any_of(days->Days.begin(), days->Days.end(),
                                        [&](CalendarDate day) { return IsActive(shower, day); });
        if (!active) {
            continue;
        }
        ShowerMark mark;
        // The mark borrows the table's entry, so the table must outlive the marks.
        mark.Source = &shower;
        mark.Radiant =
            RadiantOnDate(shower, days->MiddleYear, days->Middle.Month, days->Middle.Day);
        mark.Pixel = SkyToPixel(calibration, size, mark.Radiant);
        mark.Diameter = EffectiveRadiantDiameter(SkySeparation(mark.Radiant, chartCentre));
        marks.push_back(mark);
    }
    return marks;
}

}  // namespace trailvane
