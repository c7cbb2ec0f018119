// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/Calibration.h"

#include <erfa.h>
#include <erfam.h>

#include <Eigen/Dense>
#include <cmath>
#include <iterator>
#include <sstream>
#include <vector>

#include "base/AnalysisErrors.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

// Maps chart pixels to the sky and back through a tangent-plane projection, fits that mapping to
// matched stars, and keeps it as text with one key to a line. PixelToSky and SkyToPixel run the
// same steps in opposite order, so a change to the turn, the mirror or the y direction in one must
// be matched in the other. FitCalibration solves for the same model and measures its misses
// through SkyToPixel. Calibrations hold degrees while ERFA works in radians: multiply by this
// constant going in, divide coming out.
constexpr double Degree = ERFA_DD2R;

// Standard coordinates on the plane touching the sky at the centre, in radians: Xi grows to the
// east, Eta to the north.
struct Plane {
    double Xi = 0.0;
    double Eta = 0.0;
};

// Both mappings call this first, since OffsetToPlane divides by the scale. The negated comparison
// also refuses NaN.
void RequireScale(const ChartCalibration& calibration) {
    if (!(calibration.Scale > 0.0) || !std::isfinite(calibration.Scale)) {
        throw CalibrationError(std::string(texts::ScaleNotPositive));
    }
}

// Chart offsets from the tangent pixel, y up, to standard coordinates.
Plane OffsetToPlane(const ChartCalibration& c, double u, double v) {
    const double angle = c.Rotation * Degree;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // Turns the offset back by the rotation, undoing the turn in SkyToPixel. The scale is in
    // pixels per radian, so the division leaves plane units.
    const double turnedU = (cosA * u + sinA * v) / c.Scale;
    const double turnedV = (-sinA * u + cosA * v) / c.Scale;
    // The mirror comes after the turn here and before it in SkyToPixel. With no rotation, a scale
    // of 1000 and east on the left, an offset of -100 pixels gives Xi = +0.1, which is east.
    return {c.EastLeft ? -turnedU : turnedU, turnedV};
}

std::string Fixed(double value, int digits) {
    return FormatNumber(value, digits);
}

}  // namespace

ChartPoint ChartCalibration::TangentPixel(const ChartSize& size) const {
    if (CentrePixel) {
        return *CentrePixel;
    }
    // Pixel coordinates count from 0 at the first pixel's centre, so a width of 101 has its middle
    // at 50 and a width of 100 at 49.5.
    return {(size.Width - 1) / 2.0, (size.Height - 1) / 2.0};
}

SkyPoint PixelToSky(const ChartCalibration& calibration, const ChartSize& size, ChartPoint pixel) {
    RequireScale(calibration);
    const ChartPoint tangent = calibration.TangentPixel(size);
    // Rows count downwards while the plane's north goes up, hence the swapped order in y.
    const Plane plane = OffsetToPlane(calibration, pixel.X - tangent.X, tangent.Y - pixel.Y);
    double ra = 0.0;
    double dec = 0.0;
    eraTpsts(plane.Xi, plane.Eta, calibration.Centre.Ra * Degree, calibration.Centre.Dec * Degree,
             &ra, &dec);
    // eraAnp brings the right ascension into 0 to 360 degrees.
    return {eraAnp(ra) / Degree, dec / Degree};
}

std::optional<ChartPoint> SkyToPixel(const ChartCalibration& calibration, const ChartSize& size,
                                     SkyPoint sky) {
    RequireScale(calibration);
    double xi = 0.0;
    double eta = 0.0;
    // A nonzero status means the place is too far from the centre to have a true image on the
    // tangent plane, so there is no pixel to give.
    if (eraTpxes(sky.Ra * Degree, sky.Dec * Degree, calibration.Centre.Ra * Degree,
                 calibration.Centre.Dec * Degree, &xi, &eta) != 0) {
        return std::nullopt;
    }
    const double angle = calibration.Rotation * Degree;
    // Mirror first, then turn and scale: the exact reverse of OffsetToPlane.
    const double mirroredXi = calibration.EastLeft ? -xi : xi;
    const double u = calibration.Scale * (std::cos(angle) * mirroredXi - std::sin(angle) * eta);
    const double v = calibration.Scale * (std::sin(angle) * mirroredXi + std::cos(angle) * eta);
    const ChartPoint tangent = calibration.TangentPixel(size);
    return ChartPoint{tangent.X + u, tangent.Y - v};
}

// Works by repetition: project the stars about a trial centre, solve for scale, turn and shift by
// least squares, move the centre to the sky place at the chart's middle, and project again. The
// projection depends on the centre, so one pass is not enough unless the first guess was right.
CalibrationFit FitCalibration(std::span<const StarMatch> stars, const ChartSize& size,
                              double maxResidual) {
    const auto count = static_cast<Eigen::Index>(stars.size());
    // Each star gives two equations for four unknowns. Two stars would fit exactly both mirrored
    // and unmirrored, so a third is needed to tell the two apart.
    if (count < 3) {
        throw CalibrationError(texts::TooFewStars(stars.size()));
    }
    // The stars must span the chart in two directions, or scale, turn and mirror are undecided.
    Eigen::MatrixXd pixels(count, 2);
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    // Adding unit vectors avoids the jump at 0° of right ascension: stars at 359° and 1° average
    // to 0°, not 180°.
    for (Eigen::Index i = 0; i < count; ++i) {
        const StarMatch& star = stars[static_cast<std::size_t>(i)];
        pixels(i, 0) = star.Pixel.X;
        pixels(i, 1) = star.Pixel.Y;
        double direction[3];
        eraS2c(star.Sky.Ra * Degree, star.Sky.Dec * Degree, direction);
        mean += Eigen::Vector3d(direction[0], direction[1], direction[2]);
    }
    const Eigen::MatrixXd centred = pixels.rowwise() - pixels.colwise().mean();
    const Eigen::JacobiSVD<Eigen::MatrixXd> spread(centred);
    // The first singular value over the root of the count is the RMS distance of the stars from
    // their mean along their longest direction, in pixels.
    const double spreadPixels = spread.singularValues()(0) / std::sqrt(static_cast<double>(count));
    if (!(spreadPixels >= 5.0)) {
        throw CalibrationError(std::string(texts::StarsTooClose));
    }
    // The spread across must be at least a twentieth of the spread along: 200 pixels one way needs
    // 10 the other.
    if (spread.singularValues()(1) < 0.05 * spread.singularValues()(0)) {
        throw CalibrationError(std::string(texts::StarsInLine));
    }
    // Directions that cancel out leave no usable direction for the first centre.
    if (mean.norm() < 1e-6) {
        throw CalibrationError(std::string(texts::StarsAllOverSky));
    }
    double centreRa = 0.0;
    double centreDec = 0.0;
    // The sum is not divided by the count, as eraC2s needs only its direction.
    eraC2s(mean.data(), &centreRa, &centreDec);

    const ChartPoint tangent = ChartCalibration{}.TangentPixel(size);
    ChartCalibration best;
    int parity = 0;  // decided on the first pass: -1 east left, +1 mirrored
    // Stops early once the centre settles; after 50 passes the last fit is used and the residual
    // check below still judges it.
    for (int pass = 0; pass < 50; ++pass) {
        std::vector<Plane> planes;
        for (const StarMatch& star : stars) {
            Plane plane;
            // A star with no image about the current centre ends the fit, since its equations
            // could not be written.
            if (eraTpxes(star.Sky.Ra * Degree, star.Sky.Dec * Degree, centreRa, centreDec,
                         &plane.Xi, &plane.Eta) != 0) {
                throw CalibrationError(std::string(texts::StarsBeyondChart));
            }
            planes.push_back(plane);
        }
        // u = a*p*xi - b*eta + tu, v = b*p*xi + a*eta + tv, with a = s cos(rot), b = s sin(rot).
        double bestError = 0.0;
        Eigen::Vector4d bestSolution;
        int bestParity = 0;
        // Both hands are tried on the first pass only. Keeping the winner stops the solution from
        // flipping between mirrored and unmirrored as the centre moves.
        for (const int p : {-1, 1}) {
            if (parity != 0 && p != parity) {
                continue;
            }
            Eigen::MatrixXd design(2 * count, 4);
            Eigen::VectorXd observed(2 * count);
            for (Eigen::Index i = 0; i < count; ++i) {
                const Plane& plane = planes[static_cast<std::size_t>(i)];
                // Each star fills two rows, u then v. The columns stand for a, b, tu and tv, the
                // order in which the solution is read below.
                design.row(2 * i) << p * plane.Xi, -plane.Eta, 1.0, 0.0;
                design.row(2 * i + 1) << plane.Eta, p * plane.Xi, 0.0, 1.0;
                observed(2 * i) = pixels(i, 0) - tangent.X;
                observed(2 * i + 1) = tangent.Y - pixels(i, 1);
            }
            const Eigen::Vector4d solution = design.colPivHouseholderQr().solve(observed);
            const double error = (design * solution - observed).squaredNorm();
            // A parity of 0 means nothing has been tried in this pass, so the first candidate is
            // taken whatever its error.
            if (bestParity == 0 || error < bestError) {
                bestError = error;
                bestSolution = solution;
                bestParity = p;
            }
        }
        parity = bestParity;
        // a and b are the scale times the cosine and sine of the rotation: 300 and 400 give a
        // scale of 500 and a rotation of about 53.13°.
        const double scale = std::hypot(bestSolution(0), bestSolution(1));
        if (!(scale > 0.0) || !std::isfinite(scale)) {
            throw CalibrationError(std::string(texts::ScaleUndecided));
        }
        // Scale, rotation and mirror must be stored before OffsetToPlane is called below, because
        // it reads them from best.
        best.Scale = scale;
        best.Rotation = std::atan2(bestSolution(1), bestSolution(0)) / Degree;
        best.EastLeft = parity < 0;
        best.Centre = {eraAnp(centreRa) / Degree, centreDec / Degree};
        // Move the tangent point to the sky place that the fit puts at the chart's middle.
        const double shiftU = bestSolution(2);
        const double shiftV = bestSolution(3);
        // The shift is in pixels; when it is this small the centre already lies at the chart's
        // middle and matches the fitted scale and turn.
        if (std::hypot(shiftU, shiftV) < 1e-9) {
            break;
        }
        // The fit puts the tangent point at (tu, tv) from the middle, so seen from the tangent
        // point the middle lies at the opposite offset.
        const Plane middle = OffsetToPlane(best, -shiftU, -shiftV);
        // The old centre is passed by value, so the new one can be written into the same
        // variables.
        eraTpsts(middle.Xi, middle.Eta, centreRa, centreDec, &centreRa, &centreDec);
        best.Centre = {eraAnp(centreRa) / Degree, centreDec / Degree};
    }

    CalibrationFit fit{best, 0.0, 0.0};
    double sum = 0.0;
    for (const StarMatch& star : stars) {
        const std::optional<ChartPoint> placed = SkyToPixel(best, size, star.Sky);
        // A star that cannot be placed counts as an infinite miss, which makes the RMS infinite
        // too and fails any finite limit.
        const double miss =
            placed ? std::hypot(placed->X - star.Pixel.X, placed->Y - star.Pixel.Y) : INFINITY;
        sum += miss * miss;
        fit.MaxResidual = std::max(fit.MaxResidual, miss);
    }
    fit.RmsResidual = std::sqrt(sum / static_cast<double>(count));
    // Only the RMS decides; the largest miss is reported to the caller but not tested. The negated
    // comparison refuses a NaN as well.
    if (!(fit.RmsResidual <= maxResidual)) {
        throw CalibrationError(
            texts::CalibrationRefused(Fixed(fit.RmsResidual, 1), Fixed(maxResidual, 1)));
    }
    return fit;
}

// Swaps the last extension, "sky.bmp" giving "sky.cal", so charts in one folder that differ only
// in extension share a calibration file.
std::filesystem::path CalibrationPathFor(const std::filesystem::path& chart) {
    std::filesystem::path file = chart;
    file.replace_extension(".cal");
    return file;
}

// Writes the keys that ParseCalibration reads, so a key added or renamed here must change there
// too. The pixel and site lines appear only when those values are set.
std::string FormatCalibration(const ChartCalibration& calibration) {
    std::string text(texts::CalibrationFileComment);
    text += "centre " + FormatNumber(calibration.Centre.Ra) + " " +
            FormatNumber(calibration.Centre.Dec) + "\n";
    text += "scale " + FormatNumber(calibration.Scale) + "\n";
    text += "rotation " + FormatNumber(calibration.Rotation) + "\n";
    if (calibration.CentrePixel) {
        text += "pixel " + FormatNumber(calibration.CentrePixel->X) + " " +
                FormatNumber(calibration.CentrePixel->Y) + "\n";
    }
    text += std::string("east ") + (calibration.EastLeft ? "left" : "right") + "\n";
    if (calibration.Site) {
        text += "site " + FormatNumber(calibration.Site->Latitude);
        if (calibration.Site->Longitude) {
            text += " " + FormatNumber(*calibration.Site->Longitude);
        }
        text += "\n";
    }
    return text;
}

// Keys may come in any order, and a repeated key replaces the earlier value. Centre and scale are
// required; other keys left out keep the defaults of ChartCalibration.
ChartCalibration ParseCalibration(const std::string& text, const std::string& sourceName) {
    ChartCalibration calibration;
    bool hasCentre = false;
    bool hasScale = false;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Makes the error with the current line number; the caller throws it.
        const auto fail = [&](const std::string& why) -> CalibrationError {
            return CalibrationError(texts::CalibrationLine(sourceName, lineNumber, why));
        };
        // Cutting at the hash leaves a pure comment line without fields, so it is skipped like a
        // blank one but still counted.
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};
        if (fields.empty()) {
            continue;
        }
        const std::string key = fields.front();
        // Reads the numbers after the key and refuses too few or too many. The key itself is one
        // of the fields, hence the + 1: "site" asks for one with one optional, so two or three
        // fields pass.
        const auto numbers = [&](std::size_t wanted, std::size_t optional = 0) {
            if (fields.size() < wanted + 1 || fields.size() > wanted + optional + 1) {
                throw fail(texts::NumbersWanted(key, wanted));
            }
            std::vector<double> values;
            for (std::size_t i = 1; i < fields.size(); ++i) {
                const std::optional<double> value = ParseNumber(fields[i]);
                if (!value) {
                    throw fail(texts::NotANumber(fields[i]));
                }
                values.push_back(*value);
            }
            return values;
        };
        if (key == "centre") {
            const auto values = numbers(2);
            if (values[1] < -90.0 || values[1] > 90.0) {
                throw fail(std::string(texts::CentreDecOutOfRange));
            }
            calibration.Centre = {values[0], values[1]};
            hasCentre = true;
        } else if (key == "scale") {
            const double scale = numbers(1)[0];
            if (!(scale > 0.0)) {
                throw fail(std::string(texts::ScaleNotAboveZero));
            }
            calibration.Scale = scale;
            hasScale = true;
        } else if (key == "rotation") {
            calibration.Rotation = numbers(1)[0];
        } else if (key == "pixel") {
            const auto values = numbers(2);
            calibration.CentrePixel = ChartPoint{values[0], values[1]};
        } else if (key == "east") {
            // The value is a word rather than a number, so the count is checked here instead of
            // through numbers.
            if (fields.size() != 2 || (fields[1] != "left" && fields[1] != "right")) {
                throw fail(std::string(texts::EastLeftOrRight));
            }
            calibration.EastLeft = fields[1] == "left";
        } else if (key == "site") {
            // Latitude first, then a longitude that may be left out and then stays empty.
            const auto values = numbers(1, 1);
            ObservingSite site{values[0], std::nullopt};
            if (values.size() > 1) {
                site.Longitude = values[1];
            }
            if (std::abs(site.Latitude) > 90.0 ||
                (site.Longitude && std::abs(*site.Longitude) > 180.0)) {
                throw fail(std::string(texts::SiteOutOfRangeLine));
            }
            calibration.Site = site;
        } else {
            // An unknown key is an error, so a misspelt one cannot quietly leave its default in
            // place.
            throw fail(texts::UnknownKey(key));
        }
    }
    if (!hasCentre || !hasScale) {
        // hasCentre tells the message which key is missing: when it is true, the scale is the one
        // not found.
        throw CalibrationError(texts::CalibrationIncomplete(sourceName, hasCentre));
    }
    return calibration;
}

ChartCalibration ReadCalibration(const std::filesystem::path& file) {
    // The path goes along as the source name, so an error names the file as well as the line.
    return ParseCalibration(ReadFileContents(file), PathText(file));
}

void WriteCalibration(const std::filesystem::path& file, const ChartCalibration& calibration) {
    // The whole text is built before the file is touched.
    ReplaceFileContents(file, FormatCalibration(calibration));
}

}  // namespace trailvane
