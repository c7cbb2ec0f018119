// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/StarCatalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <sstream>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace detail {
// Turns catalogue text into a searchable set of stars and answers what lies near a place, on a
// chart or under a clicked pixel, and which star a typed name means. ParseStarCatalogue feeds each
// line to ReadStarLine, and the StarCatalogue constructor then builds the sorted indexes that the
// lookups need. Near does the sky search, and OnChart and LikeliestOnChart project its results to
// pixels. Find compares text only after Folded has normalised it. The lookups return pointers into
// m_stars, so these are good only while the catalogue lives and its stars stay in place.
extern const std::string_view BrightStarText;
}  // namespace detail

namespace {

constexpr double Degree = std::numbers::pi / 180.0;

// How a Bayer letter is written: the Greek letter, the abbreviation of the catalogue file and of
// SIMBAD, the Yale catalogue's own abbreviation where it differs, and the full Latin name.
struct LetterNames {
    GreekLetter Letter;
    std::string_view Glyph;
    std::string_view Abbreviation;
    std::string_view Other;
    std::string_view Full;
};

// FormatDesignation indexes this table with the letter's enum value minus one, so the rows must
// keep the order of GreekLetter, with Alpha at value 1. ReadBayer compares lower-case words, so
// the spellings must be lower case too.
constexpr std::array<LetterNames, 24> Letters{{
    {GreekLetter::Alpha, "α", "alf", "alp", "alpha"},
    {GreekLetter::Beta, "β", "bet", "bet", "beta"},
    {GreekLetter::Gamma, "γ", "gam", "gam", "gamma"},
    {GreekLetter::Delta, "δ", "del", "del", "delta"},
    {GreekLetter::Epsilon, "ε", "eps", "eps", "epsilon"},
    {GreekLetter::Zeta, "ζ", "zet", "zet", "zeta"},
    {GreekLetter::Eta, "η", "eta", "eta", "eta"},
    {GreekLetter::Theta, "θ", "tet", "the", "theta"},
    {GreekLetter::Iota, "ι", "iot", "iot", "iota"},
    {GreekLetter::Kappa, "κ", "kap", "kap", "kappa"},
    {GreekLetter::Lambda, "λ", "lam", "lam", "lambda"},
    {GreekLetter::Mu, "μ", "mu", "mu", "mu"},
    {GreekLetter::Nu, "ν", "nu", "nu", "nu"},
    {GreekLetter::Xi, "ξ", "ksi", "xi", "xi"},
    {GreekLetter::Omicron, "ο", "omi", "omi", "omicron"},
    {GreekLetter::Pi, "π", "pi", "pi", "pi"},
    {GreekLetter::Rho, "ρ", "rho", "rho", "rho"},
    {GreekLetter::Sigma, "σ", "sig", "sig", "sigma"},
    {GreekLetter::Tau, "τ", "tau", "tau", "tau"},
    {GreekLetter::Upsilon, "υ", "ups", "ups", "upsilon"},
    {GreekLetter::Phi, "φ", "phi", "phi", "phi"},
    {GreekLetter::Chi, "χ", "chi", "chi", "chi"},
    {GreekLetter::Psi, "ψ", "psi", "psi", "psi"},
    {GreekLetter::Omega, "ω", "ome", "ome", "omega"},
}};

// Other code points that people type for a Greek letter or a digit, and what they stand for.
struct Variant {
    char32_t From;
    char32_t To;
};

constexpr std::array<Variant, 18> Variants{{
    {U'µ', U'μ'},
    {U'ϑ', U'θ'},
    {U'ϕ', U'φ'},
    {U'ς', U'σ'},
    {U'ϵ', U'ε'},
    {U'ϱ', U'ρ'},
    {U'ϰ', U'κ'},
    {U'¹', U'1'},
    {U'²', U'2'},
    {U'³', U'3'},
    {U'⁴', U'4'},
    {U'⁵', U'5'},
    {U'⁶', U'6'},
    {U'⁷', U'7'},
    {U'⁸', U'8'},
    {U'⁹', U'9'},
    {U'ё', U'е'},
    {U'\u00A0', U' '},
}};

// Superscript digits for display, from 0 to 9.
constexpr std::array<std::string_view, 10> Superscripts{"⁰", "¹", "²", "³", "⁴",
                                                        "⁵", "⁶", "⁷", "⁸", "⁹"};

// Decodes UTF-8; a byte that begins no well-formed sequence stands for itself, which matches no
// designation.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the sequence length. A stray continuation byte, 0x80 to 0xBF,
        // also gets 2 here but is turned down by the check on the lead below.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Masks off the length bits of the lead: 0x1F is kept for two bytes, 0x0F for three, 0x07
        // for four. For "α", bytes CE B1, the lead gives 0x0E, and the loop makes it (0x0E << 6) |
        // 0x31 = 0x3B1.
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 lie beyond
        // Unicode. The length test keeps the loop below from reading past the end of the text.
        bool wellFormed =
            lead < 0x80 || (lead >= 0xC2 && lead <= 0xF4 && i + length <= text.size());
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        out.push_back(wellFormed ? code : lead);
        // After a malformed sequence only one byte is skipped, so that a good character right
        // behind it is still read.
        i += wellFormed ? length : 1;
    }
    return out;
}

// Appends one code point as UTF-8, the reverse of Decode: U+03B1 becomes 0xC0 | 0x0E = CE and 0x80
// | 0x31 = B1.
void Encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Covers the Latin, Russian and Greek capitals, whose small letters lie 0x20 higher. U+03A2 is an
// unassigned gap in the Greek capitals, and "Ё" stands outside the Russian run, so it is mapped by
// itself. Other code points come back unchanged.
char32_t Lower(char32_t code) {
    if ((code >= U'A' && code <= U'Z') || (code >= U'А' && code <= U'Я') ||
        (code >= U'Α' && code <= U'Ω' && code != 0x03A2)) {
        return code + 0x20;
    }
    if (code == U'Ё') {
        return U'ё';
    }
    return code;
}

// The text as designations are compared: lower case, "ё" as "е", superscript digits as digits,
// one blank between words and none around them.
std::string Folded(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char32_t code : Decode(text)) {
        // Lowering must come before the variants, which list small letters only: "Ё" becomes "ё"
        // here and "е" in the loop. No replacement is itself listed as a variant, so going on
        // through the table after a match changes nothing more.
        code = Lower(code);
        for (const Variant& variant : Variants) {
            if (variant.From == code) {
                code = variant.To;
            }
        }
        if (code == U' ' || code == U'\t') {
            // A blank is only remembered here and written when a further character follows. That
            // drops leading and trailing blanks and joins a run into one.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out.push_back(' ');
            blank = false;
        }
        Encode(code, out);
    }
    return out;
}

// Splits at single blanks, as Folded leaves them; two in a row would give an empty word. The words
// are views into the caller's text, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        words.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return words;
}

// Accepts a text only if it is a number from end to end: "61" gives 61, while "61a", "-5", an
// empty text or a value too large for int give nothing.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

// A Bayer letter in any of its spellings, lower case, with an optional digit after it.
struct BayerPart {
    GreekLetter Letter = GreekLetter::None;
    int Index = 0;
};

std::optional<BayerPart> ReadBayer(std::string_view word) {
    BayerPart part;
    // The digit is taken off before the spellings are compared: "alf2" is Alpha with index 2, and
    // "alf" is Alpha with index 0, meaning none given. A lone "2" leaves an empty word, which
    // matches no letter.
    if (!word.empty() && word.back() >= '1' && word.back() <= '9') {
        part.Index = word.back() - '0';
        word.remove_suffix(1);
    }
    for (const LetterNames& names : Letters) {
        if (word == names.Glyph || word == names.Abbreviation || word == names.Other ||
            word == names.Full) {
            part.Letter = names.Letter;
            return part;
        }
    }
    return std::nullopt;
}

// Whether a constellation's abbreviation, in ASCII letters, reads as the folded word.
bool SameLetters(std::string_view abbreviation, std::string_view folded) {
    return !abbreviation.empty() &&
           std::equal(abbreviation.begin(), abbreviation.end(), folded.begin(), folded.end(),
                      [](char a, char b) {
                          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
                      });
}

// The unit vector towards a place. The dot product of two of these is the cosine of the angle
// between them, which needs no special case at 0°/360° of right ascension or at the poles.
std::array<double, 3> Direction(SkyPoint sky) {
    const double ra = sky.Ra * Degree;
    const double dec = sky.Dec * Degree;
    return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

// A smaller magnitude is a brighter star. Equal magnitudes are ordered by HR number, so results do
// not depend on the order of the catalogue.
bool Brighter(const Star* a, const Star* b) {
    return a->Magnitude < b->Magnitude || (a->Magnitude == b->Magnitude && a->Hr < b->Hr);
}

// Reads the blank-separated fields HR number, right ascension, declination, magnitude, Flamsteed
// number, Bayer letter, constellation and Russian name, with "-" for an absent value in the last
// four. Any bad field throws StarError with the line number. The Bayer field is not folded, so it
// must already be in lower case.
Star ReadStarLine(std::string_view line, int lineNumber) {
    // Only builds the error; each caller has to throw it.
    const auto fail = [&](const std::string& why) {
        return StarError(texts::StarCatalogueLine(lineNumber, why));
    };
    std::istringstream words{std::string(line)};
    std::vector<std::string> fields{std::istream_iterator<std::string>(words),
                                    std::istream_iterator<std::string>()};
    if (fields.size() < 8) {
        throw fail(std::string(texts::StarFieldCount));
    }
    const auto number = [&](const std::string& text) {
        const std::optional<double> value = ParseNumber(text);
        if (!value) {
            throw fail(texts::NotANumber(text));
        }
        return *value;
    };
    const auto whole = [&](const std::string& text) {
        const std::optional<int> value = WholeNumber(text);
        if (!value) {
            throw fail(texts::NotANumber(text));
        }
        return *value;
    };
    Star star;
    star.Hr = whole(fields[0]);
    star.Sky = {number(fields[1]), number(fields[2])};
    if (star.Sky.Ra < 0.0 || star.Sky.Ra >= 360.0 || std::abs(star.Sky.Dec) > 90.0) {
        throw fail(std::string(texts::StarPlaceOutOfRange));
    }
    star.Magnitude = number(fields[3]);
    if (fields[4] != "-") {
        star.Flamsteed = whole(fields[4]);
    }
    if (fields[5] != "-") {
        const std::optional<BayerPart> bayer = ReadBayer(fields[5]);
        if (!bayer) {
            throw fail(texts::UnknownBayerLetter(fields[5]));
        }
        star.Bayer = bayer->Letter;
        star.BayerIndex = bayer->Index;
    }
    if (fields[6] != "-") {
        star.Constellation = fields[6];
    }
    if (fields[7] != "-") {
        star.RussianName = fields[7];
        // Splitting at blanks broke up a name of several words, so the remaining fields are joined
        // to it again with one blank between them.
        for (std::size_t i = 8; i < fields.size(); ++i) {
            star.RussianName += " " + fields[i];
        }
    }
    return star;
}

}  // namespace

StarCatalogue::StarCatalogue(std::vector<Star> stars) : m_stars(std::move(stars)) {
    // The indexes hold positions in m_stars rather than pointers, so they stay right when the
    // catalogue is copied or moved. The stars must not be reordered after this.
    m_byDec.resize(m_stars.size());
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        m_byDec[i] = i;
    }
    m_byHr = m_byDec;
    std::sort(m_byDec.begin(), m_byDec.end(), [&](std::size_t a, std::size_t b) {
        return m_stars[a].Sky.Dec < m_stars[b].Sky.Dec;
    });
    std::sort(m_byHr.begin(), m_byHr.end(),
              [&](std::size_t a, std::size_t b) { return m_stars[a].Hr < m_stars[b].Hr; });
    // Runs parallel to m_byDec, so a position found in m_decs by binary search is also the
    // position of that star's index in m_byDec. It must be filled after the sort.
    for (const std::size_t i : m_byDec) {
        m_decs.push_back(m_stars[i].Sky.Dec);
    }
    // Names are folded once here, and Find folds what was typed, so the two can be compared
    // directly. Stars without a name are left out.
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        if (!m_stars[i].RussianName.empty()) {
            m_names.emplace_back(Folded(m_stars[i].RussianName), i);
        }
    }
}

std::vector<const Star*> StarCatalogue::Near(SkyPoint place, double radiusDegrees,
                                             double faintestMagnitude) const {
    std::vector<const Star*> found;
    // Written as a negation so that NaN is turned down along with negative radii.
    if (!(radiusDegrees >= 0.0)) {
        return found;
    }
    // Only stars within the radius in declination can be within it on the sky.
    const auto first = std::lower_bound(m_decs.begin(), m_decs.end(), place.Dec - radiusDegrees);
    const auto last = std::upper_bound(m_decs.begin(), m_decs.end(), place.Dec + radiusDegrees);
    const std::array<double, 3> centre = Direction(place);
    // The cosine falls as the angle grows, so a star is within the radius when its dot product is
    // at least this: for 60° that is 0.5. Beyond 180° the cosine would rise again and shut stars
    // out, hence the cap.
    const double least = std::cos(std::min(radiusDegrees, 180.0) * Degree);
    for (auto it = first; it != last; ++it) {
        const Star& star = m_stars[m_byDec[static_cast<std::size_t>(it - m_decs.begin())]];
        if (star.Magnitude > faintestMagnitude) {
            continue;
        }
        const std::array<double, 3> d = Direction(star.Sky);
        if (d[0] * centre[0] + d[1] * centre[1] + d[2] * centre[2] >= least) {
            found.push_back(&star);
        }
    }
    // Brightest first. PlanChart walks the result of OnChart backwards to get the faintest first,
    // and LikeliestOnChart settles equal scores by this order.
    std::sort(found.begin(), found.end(), Brighter);
    return found;
}

std::vector<ChartStar> StarCatalogue::OnChart(const ChartCalibration& calibration,
                                              const ChartSize& size, double faintestMagnitude,
                                              double margin) const {
    // The tangent point need not be the middle of the chart, nor even on it, so all four corners
    // are measured. The margin widens the chart on each side, which lets PlanChart keep stars
    // whose disc reaches in from beyond the edge.
    const ChartPoint tangent = calibration.TangentPixel(size);
    const double left = -margin;
    const double top = -margin;
    const double right = size.Width - 1 + margin;
    const double bottom = size.Height - 1 + margin;
    double farthest = 0.0;
    for (const double x : {left, right}) {
        for (const double y : {top, bottom}) {
            farthest = std::max(farthest, std::hypot(x - tangent.X, y - tangent.Y));
        }
    }
    // The corner farthest from the tangent point is the farthest place the chart shows.
    const double radius = std::atan(farthest / calibration.Scale) / Degree;
    std::vector<ChartStar> onChart;
    // The radius describes a circle around the whole rectangle, so Near also returns stars beyond
    // the sides; the pixel test below removes them. The small addition only widens the search
    // against rounding.
    for (const Star* star : Near(calibration.Centre, radius + 1e-6, faintestMagnitude)) {
        const std::optional<ChartPoint> pixel = SkyToPixel(calibration, size, star->Sky);
        if (pixel && pixel->X >= left && pixel->X <= right && pixel->Y >= top &&
            pixel->Y <= bottom) {
            onChart.push_back({star, *pixel});
        }
    }
    return onChart;
}

std::optional<ChartStar> StarCatalogue::LikeliestOnChart(const ChartCalibration& calibration,
                                                         const ChartSize& size, ChartPoint pixel,
                                                         double withinPixels,
                                                         double faintestMagnitude) const {
    // A gnomonic chart is stretched away from its centre and nowhere shrunk, so a place within
    // withinPixels on the chart lies within that many pixels' worth of the centre's scale.
    const double radius = std::atan(withinPixels / calibration.Scale) / Degree;
    std::optional<ChartStar> likeliest;
    double best = std::numeric_limits<double>::infinity();
    for (const Star* star :
         Near(PixelToSky(calibration, size, pixel), radius + 1e-6, faintestMagnitude)) {
        const std::optional<ChartPoint> place = SkyToPixel(calibration, size, star->Sky);
        if (!place) {
            continue;
        }
        const double distance = std::hypot(place->X - pixel.X, place->Y - pixel.Y);
        // Lower is better, and each magnitude counts as ClickPixelsPerMagnitude pixels: of two
        // stars one magnitude apart, the brighter wins until it is that much farther from the
        // pixel. With equal scores the first one stays, which is the brighter.
        const double score = distance + ClickPixelsPerMagnitude * star->Magnitude;
        if (distance <= withinPixels && score < best) {
            best = score;
            likeliest = ChartStar{star, *place};
        }
    }
    return likeliest;
}

// Binary search in m_byHr. lower_bound gives the first star whose number is not below hr, so the
// number has to be compared again; null when there is none.
const Star* StarCatalogue::ByHr(int hr) const {
    const auto it =
        std::lower_bound(m_byHr.begin(), m_byHr.end(), hr,
                         [&](std::size_t i, int value) { return m_stars[i].Hr < value; });
    return it != m_byHr.end() && m_stars[*it].Hr == hr ? &m_stars[*it] : nullptr;
}

// Tries proper names first, then HR numbers, then Flamsteed and Bayer designations with a
// constellation. Where several stars fit, the brightest is returned; null when the text is empty,
// unreadable or matches nothing.
const Star* StarCatalogue::Find(std::string_view text) const {
    const std::string folded = Folded(text);
    if (folded.empty()) {
        return nullptr;
    }
    const Star* best = nullptr;
    const auto consider = [&](const Star& star) {
        if (best == nullptr || Brighter(&star, best)) {
            best = &star;
        }
    };
    for (const auto& [name, index] : m_names) {
        if (name == folded) {
            consider(m_stars[index]);
        }
    }
    if (best != nullptr) {
        return best;
    }
    std::vector<std::string_view> words = Words(folded);
    if (words.front().starts_with("hr")) {
        // Both "hr1234" and "hr 1234" are accepted; the joined form is split so that the number is
        // words[1] either way.
        if (words.size() == 1 && words.front().size() > 2) {
            words.push_back(words.front().substr(2));
        } else if (words.front().size() != 2 || words.size() != 2) {
            return nullptr;
        }
        const std::optional<int> hr = WholeNumber(words[1]);
        return hr ? ByHr(*hr) : nullptr;
    }
    if (words.size() < 2 || words.size() > 3) {
        return nullptr;
    }
    const std::string_view constellation = words.back();
    int flamsteed = 0;
    std::optional<BayerPart> bayer;
    // The words before the constellation may be one Flamsteed number and one Bayer letter in
    // either order, as in "58 alf ori"; a second of either kind makes the text unreadable. A digit
    // is a Bayer index only when joined to its letter: the 2 in "alf 2 cen" is read as a Flamsteed
    // number.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (const std::optional<int> number = WholeNumber(words[i]);
            number && *number > 0 && flamsteed == 0) {
            flamsteed = *number;
        } else if (const std::optional<BayerPart> letter = ReadBayer(words[i]); letter && !bayer) {
            bayer = letter;
        } else {
            return nullptr;
        }
    }
    for (const Star& star : m_stars) {
        if (!SameLetters(star.Constellation, constellation)) {
            continue;
        }
        // Every part that was given must agree. A letter without an index matches any index, so
        // "alf cen" fits both α¹ and α² and the brighter is chosen, while "alf1 cen" fits only the
        // first.
        if ((flamsteed != 0 && star.Flamsteed != flamsteed) ||
            (bayer && (star.Bayer != bayer->Letter ||
                       (bayer->Index != 0 && star.BayerIndex != bayer->Index)))) {
            continue;
        }
        consider(star);
    }
    return best;
}

// For callers that need a star: throws StarError where Find would return null.
const Star& StarCatalogue::Identify(std::string_view text) const {
    const Star* star = Find(text);
    if (star == nullptr) {
        throw StarError(texts::StarNotFound(text));
    }
    return *star;
}

StarCatalogue ParseStarCatalogue(std::string_view text) {
    std::vector<Star> stars;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Blank lines and comments are counted too, so the number in an error is the line's place
        // in the text.
        ++lineNumber;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // A "#" begins a comment only in the first column; after a blank it is read as a star
        // line.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.starts_with('#')) {
            continue;
        }
        stars.push_back(ReadStarLine(line, lineNumber));
    }
    return StarCatalogue(std::move(stars));
}

const StarCatalogue& BrightStars() {
    // Parsed on the first call and kept until the program ends, so pointers to its stars stay
    // good. Initialisation of a local static is thread-safe, and if parsing throws, the next call
    // tries again.
    static const StarCatalogue catalogue = ParseStarCatalogue(detail::BrightStarText);
    return catalogue;
}

// Prefers the Bayer letter, then the Flamsteed number, then the HR number: "α² Cen", "61 Cyg", "HR
// 1234". The index must be from 0 to 9, as ReadBayer gives it, since it picks a superscript from
// the table.
std::string FormatDesignation(const Star& star) {
    if (star.Bayer != GreekLetter::None) {
        std::string text(Letters[static_cast<std::size_t>(star.Bayer) - 1].Glyph);
        if (star.BayerIndex != 0) {
            text += Superscripts[static_cast<std::size_t>(star.BayerIndex)];
        }
        return text + " " + star.Constellation;
    }
    if (star.Flamsteed != 0) {
        return std::to_string(star.Flamsteed) + " " + star.Constellation;
    }
    return "HR " + std::to_string(star.Hr);
}

std::string DescribeStar(const Star& star) {
    std::string magnitude = FormatNumber(star.Magnitude, 1);
    // The description is Russian text, where the decimal sign is a comma: "1.5" becomes "1,5".
    std::replace(magnitude.begin(), magnitude.end(), '.', ',');
    return texts::StarDescription(FormatDesignation(star), star.RussianName, magnitude);
}

}  // namespace trailvane
