// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace trailvane {

// A point of the chart picture in pixels: x to the right, y down, from the top-left pixel.
struct ChartPoint {
    double X = 0.0;
    double Y = 0.0;

    bool operator==(const ChartPoint&) const = default;
};

// A place on the sky, J2000, in degrees.
struct SkyPoint {
    double Ra = 0.0;
    double Dec = 0.0;

    bool operator==(const SkyPoint&) const = default;
};

// The width and height of a chart picture in pixels.
struct ChartSize {
    int Width = 0;
    int Height = 0;

    bool operator==(const ChartSize&) const = default;
};

// Where the chart's meteors were seen from, degrees; east longitude positive.
struct ObservingSite {
    double Latitude = 0.0;
    std::optional<double> Longitude;

    bool operator==(const ObservingSite&) const = default;
};

// The gnomonic projection of a chart, and where it was observed from.
struct ChartCalibration {
    SkyPoint Centre;        // the tangent point, shown at CentrePixel
    double Scale = 0.0;     // pixels per tangent unit at the centre
    double Rotation = 0.0;  // degrees the chart's north is turned from up, towards the left
    std::optional<ChartPoint> CentrePixel;  // the chart's middle when empty
    bool EastLeft = true;                   // false for a mirrored chart, east to the right
    std::optional<ObservingSite> Site;      // makes radiants that never rise at night idle

    // The pixel of the tangent point: CentrePixel, or the middle of a chart of this size.
    ChartPoint TangentPixel(const ChartSize& size) const;

    bool operator==(const ChartCalibration&) const = default;
};

// Pixel to sky. Throws CalibrationError when the calibration's scale is not positive.
SkyPoint PixelToSky(const ChartCalibration& calibration, const ChartSize& size, ChartPoint pixel);

// Sky to pixel; empty for a place 90° or more from the tangent point, which the plane cannot show.
std::optional<ChartPoint> SkyToPixel(const ChartCalibration& calibration, const ChartSize& size,
                                     SkyPoint sky);

// A star identified on the chart: where it is drawn and where the catalogue puts it.
struct StarMatch {
    ChartPoint Pixel;
    SkyPoint Sky;
};

// A calibration fitted to stars, with how far the stars lie from where it puts them.
struct CalibrationFit {
    ChartCalibration Calibration;
    double RmsResidual = 0.0;  // pixels
    double MaxResidual = 0.0;  // pixels
};

inline constexpr double DefaultMaxFitResidual = 3.0;  // pixels, root mean square

// Fits centre, scale and rotation to three or more stars, with the tangent point at the chart's
// middle, trying both mirror senses. Throws CalibrationError (Russian) for fewer than three stars,
// stars too close together or on one line, or a root-mean-square residual above maxResidual.
CalibrationFit FitCalibration(std::span<const StarMatch> stars, const ChartSize& size,
                              double maxResidual = DefaultMaxFitResidual);

// The calibration file of a chart: its name with the extension replaced by ".cal".
std::filesystem::path CalibrationPathFor(const std::filesystem::path& chart);

// The text of a calibration file (format in the README).
std::string FormatCalibration(const ChartCalibration& calibration);

// Parses calibration text; sourceName names it in messages. Throws CalibrationError naming the
// line for an unknown key, a bad number, a missing centre or scale, or a value out of range.
ChartCalibration ParseCalibration(const std::string& text, const std::string& sourceName);

// Reads a calibration file; throws FileError when it cannot be read, CalibrationError when it is
// malformed.
ChartCalibration ReadCalibration(const std::filesystem::path& file);

// Writes a calibration file whole; throws FileError naming the file and the reason.
void WriteCalibration(const std::filesystem::path& file, const ChartCalibration& calibration);

}  // namespace trailvane
