// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sky/Calibration.h"

namespace trailvane {

// The letters of Bayer's designations, in their order.
enum class GreekLetter {
    None,
    Alpha,
    Beta,
    Gamma,
    Delta,
    Epsilon,
    Zeta,
    Eta,
    Theta,
    Iota,
    Kappa,
    Lambda,
    Mu,
    Nu,
    Xi,
    Omicron,
    Pi,
    Rho,
    Sigma,
    Tau,
    Upsilon,
    Phi,
    Chi,
    Psi,
    Omega,
};

// A star of the Yale Bright Star Catalogue.
struct Star {
    int Hr = 0;              // its number in the catalogue
    SkyPoint Sky;            // J2000
    double Magnitude = 0.0;  // V
    int Flamsteed = 0;       // 0 without a Flamsteed number
    GreekLetter Bayer = GreekLetter::None;
    int BayerIndex = 0;         // the superscript digit after the letter, 0 without one
    std::string Constellation;  // IAU abbreviation ("Per"), empty for stars without a designation
    std::string RussianName;    // empty for most stars
};

// A catalogue star where a calibration puts it on a chart.
struct ChartStar {
    const Star* Entry = nullptr;
    ChartPoint Pixel;
};

// A star catalogue with the searches the analysis page and the chart maker need.
// How much farther a star one magnitude fainter counts for a click: a click on a bright star's disc
// with a calibration a few pixels off names that star, a click on a faint dot clear of it the
// faint one.
inline constexpr double ClickPixelsPerMagnitude = 1.0;

class StarCatalogue {
public:
    explicit StarCatalogue(std::vector<Star> stars);

    // Every star, in catalogue order.
    std::span<const Star> Stars() const { return m_stars; }

    // The stars within radiusDegrees of a place and no fainter than faintestMagnitude, brightest
    // first.
    std::vector<const Star*> Near(SkyPoint place, double radiusDegrees,
                                  double faintestMagnitude) const;

    // The stars no fainter than faintestMagnitude that the calibration puts on a chart of this
    // size or within margin pixels of its edges, brightest first.
    std::vector<ChartStar> OnChart(const ChartCalibration& calibration, const ChartSize& size,
                                   double faintestMagnitude, double margin = 0.0) const;

    // The star a click at a chart pixel most likely means, among those no fainter than
    // faintestMagnitude that the calibration puts within withinPixels of it: the nearest, each
    // magnitude fainter counting as ClickPixelsPerMagnitude farther, so that the disc of a bright
    // star is not taken for a faint one hidden under it when the calibration is still rough. None
    // when no star is that near.
    std::optional<ChartStar> LikeliestOnChart(const ChartCalibration& calibration,
                                              const ChartSize& size, ChartPoint pixel,
                                              double withinPixels, double faintestMagnitude) const;

    // The star a designation names: Bayer's ("α Per", "alf Per", "alpha Per", with a digit for
    // one of several stars of that letter: "α2 Lib", "alf2 Lib", "α² Lib"), Flamsteed's ("33 Per"),
    // the catalogue number ("HR 1017"), or a Russian name ("Мирфак"), in any case. A designation
    // that several stars share names the brightest of them. Null when no star has it.
    const Star* Find(std::string_view text) const;

    // As Find, but throws StarError (Russian, naming the text) when no star has the designation.
    const Star& Identify(std::string_view text) const;

    // The star with this catalogue number, or null.
    const Star* ByHr(int hr) const;

private:
    std::vector<Star> m_stars;
    std::vector<std::size_t> m_byDec;  // indices into m_stars by increasing declination
    std::vector<double> m_decs;        // their declinations, for the binary search
    std::vector<std::size_t> m_byHr;   // indices by catalogue number
    std::vector<std::pair<std::string, std::size_t>> m_names;  // Russian names, folded, and index
};

// Reads a catalogue in the format of sky/bright-stars.txt. Throws StarError naming the line
// when a line cannot be read.
StarCatalogue ParseStarCatalogue(std::string_view text);

// The Yale Bright Star Catalogue built into the program, read once.
const StarCatalogue& BrightStars();

// A star's designation for display: "α Per", "α² Lib", "33 Per", or "HR 2671" for stars without
// one.
std::string FormatDesignation(const Star& star);

// A star's designation, its Russian name when it has one, and its magnitude with a decimal comma:
// "α Per (Мирфак), 1,8ᵐ".
std::string DescribeStar(const Star& star);

}  // namespace trailvane
