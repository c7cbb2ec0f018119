// SPDX-License-Identifier: GPL-3.0-or-later
#include "sky/AngleText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace {

// A mark after a number that says which part of a sexagesimal angle it is: 0 for hours or
// degrees, 1 for minutes, 2 for seconds.
struct UnitMark {
    // UTF-8 bytes compared with the start of the remaining text, so a mark may be several bytes
    // long and is consumed by its own size.
    std::string_view Text;
    // Also the index into Parts::Values, which is how ReadParts checks that a mark belongs to the
    // number before it.
    int Place = 0;
};

// Longer marks first, so that two apostrophes are read as seconds rather than minutes.
constexpr std::array<UnitMark, 9> HourMarks{
    {{"h", 0}, {"ч", 0}, {"ʰ", 0}, {"m", 1}, {"м", 1}, {"ᵐ", 1}, {"s", 2}, {"с", 2}, {"ˢ", 2}}};
// Seconds have no letter here: "49d51m40" is read with its last mark left out, while "49d51m40s"
// is malformed.
constexpr std::array<UnitMark, 10> DegreeMarks{{{"''", 2},
                                                {"°", 0},
                                                {"º", 0},
                                                {"d", 0},
                                                {"'", 1},
                                                {"′", 1},
                                                {"’", 1},
                                                {"m", 1},
                                                {"\"", 2},
                                                {"″", 2}}};

// How the parts read so far were divided. The first divider settles it, and the two kinds never
// mix within one angle.
enum class Separator { None, Colon, Marks };

// Malformed ends the reading at once; SixtyOrMore is set only once the whole text has been read,
// so the callers can give a different message for each.
enum class Fault { None, Malformed, SixtyOrMore };

// The parts of a sexagesimal angle read from text without its sign.
struct Parts {
    // Parts that were not typed stay zero, so Sexagesimal can add up all three whatever the count.
    std::array<double, 3> Values{};
    int Count = 0;
    Fault Problem = Fault::None;
};

// Only spaces and tabs count; a line break stays in the text and makes the angle malformed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and lives no longer than that text does.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A number with a point or a comma before its decimals, and no sign.
std::optional<double> UnsignedNumber(std::string_view text) {
    // TakeSign has already removed one sign from a declination, so refusing another here keeps
    // "--5" from being read as a number.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    std::string number(text);
    // A comma is a decimal mark, not a thousands separator: "1,234" goes to ParseNumber as
    // "1.234".
    std::replace(number.begin(), number.end(), ',', '.');
    return ParseNumber(number);
}

// Each turn reads a number and then its colon or mark, until the text runs out. "3h24.3m" gives 3
// with place 0, then 24.3 with place 1, hence the values 3, 24.3, 0 and a count of 2.
template <std::size_t N>
Parts ReadParts(std::string_view text, const std::array<UnitMark, N>& marks) {
    Parts parts;
    Separator separator = Separator::None;
    bool lastHasMark = false;
    bool lastIsWhole = true;
    while (true) {
        text = Trimmed(text);
        // Reached with no text at all or after a closing mark; a number that ends the text leaves
        // the loop further down.
        if (text.empty()) {
            break;
        }
        // Earlier parts are whole numbers; only the last may carry decimals.
        if (parts.Count == 3 || !lastIsWhole) {
            return {{}, 0, Fault::Malformed};
        }
        // With no other character left the search gives npos, which min turns into the length of
        // the text.
        const std::size_t digits = std::min(text.find_first_not_of("0123456789.,"), text.size());
        const std::optional<double> value = UnsignedNumber(text.substr(0, digits));
        if (!value) {
            return {{}, 0, Fault::Malformed};
        }
        // Checked on the next turn: in "3.5h24m" the 24 meets a part that is not whole, and the
        // angle is malformed.
        lastIsWhole = text.substr(0, digits).find_first_of(".,") == std::string_view::npos;
        text = Trimmed(text.substr(digits));
        const int place = parts.Count;
        parts.Values[static_cast<std::size_t>(place)] = *value;
        ++parts.Count;
        // Must be cleared for each number, or the mark of an earlier part would count for the last
        // one.
        lastHasMark = false;
        if (text.empty()) {
            break;
        }
        if (text.front() == ':') {
            // "3h24:19" ends here; the opposite mixture, "3:24m", is caught by the test on marks
            // below.
            if (separator == Separator::Marks) {
                return {{}, 0, Fault::Malformed};
            }
            separator = Separator::Colon;
            text.remove_prefix(1);
            // A colon always has a part after it.
            if (Trimmed(text).empty()) {
                return {{}, 0, Fault::Malformed};
            }
            continue;
        }
        const auto mark = std::find_if(marks.begin(), marks.end(),
                                       [&](const UnitMark& m) { return text.starts_with(m.Text); });
        // The place must equal the number of parts read before, so none can be skipped or swapped:
        // "24m" and "3h19s" are both malformed. Blanks alone do not divide parts either, since "3
        // 24" finds no mark after the 3.
        if (mark == marks.end() || mark->Place != place || separator == Separator::Colon) {
            return {{}, 0, Fault::Malformed};
        }
        separator = Separator::Marks;
        lastHasMark = true;
        text.remove_prefix(mark->Text.size());
    }
    // A lone number without a mark is a plain number, read elsewhere; one after marks may leave
    // out its own ("49°51").
    if (parts.Count == 0 || (parts.Count == 1 && !lastHasMark)) {
        return {{}, 0, Fault::Malformed};
    }
    // The first part is left out because its limit differs: the callers hold hours below 24 and
    // degrees to 90.
    for (int i = 1; i < parts.Count; ++i) {
        if (parts.Values[static_cast<std::size_t>(i)] >= 60.0) {
            parts.Problem = Fault::SixtyOrMore;
        }
    }
    return parts;
}

double Sexagesimal(const Parts& parts) {
    return parts.Values[0] + parts.Values[1] / 60.0 + parts.Values[2] / 3600.0;
}

// The sign at the start of the text, if any, and the text after it.
struct Signed {
    // Kept apart from the number because a leading zero cannot carry a sign: "-0:30" is read as
    // 0.5 and negated at the end.
    bool Negative = false;
    bool HasSign = false;
    std::string_view Rest;
};

// Takes one sign at most. The typographic minus is longer than one byte, so the cut goes by the
// length of the sign found.
Signed TakeSign(std::string_view text) {
    for (const std::string_view minus : {"-", "−"}) {
        if (text.starts_with(minus)) {
            return {true, true, Trimmed(text.substr(minus.size()))};
        }
    }
    if (text.starts_with('+')) {
        return {false, true, Trimmed(text.substr(1))};
    }
    return {false, false, text};
}

// Builds the error and leaves the throw to the caller, as OutOfRange does.
CalibrationError Refused(std::string_view field, std::string_view text, std::string_view wanted) {
    return CalibrationError(texts::FieldRefused(field, text, wanted));
}

CalibrationError OutOfRange(std::string_view field, std::string_view text, std::string_view why) {
    return CalibrationError(texts::FieldOutOfRange(field, text, why));
}

}  // namespace

double ParseRightAscension(std::string_view text, std::string_view field) {
    const std::string_view typed = Trimmed(text);
    if (typed.empty()) {
        throw CalibrationError(texts::FieldNotGiven(field, texts::WantRaAngle));
    }
    // The plain reading comes first, so "3.5" means degrees, not hours. 360 itself is accepted and
    // returned unchanged.
    if (const std::optional<double> degrees = UnsignedNumber(typed)) {
        if (*degrees > 360.0) {
            throw OutOfRange(field, typed, texts::RaDegreesBeyond360);
        }
        return *degrees;
    }
    // A signed value ends up here too and is malformed, since no part may begin with a sign.
    const Parts parts = ReadParts(typed, HourMarks);
    if (parts.Problem == Fault::Malformed) {
        throw Refused(field, typed, texts::WantRaAngle);
    }
    if (parts.Problem == Fault::SixtyOrMore) {
        throw OutOfRange(field, typed, texts::MinutesBeyond60);
    }
    const double hours = Sexagesimal(parts);
    if (hours >= 24.0) {
        throw OutOfRange(field, typed, texts::HoursBeyond24);
    }
    // An hour is 15°: "3h24.3m" is 3.405 hours, or 51.075°.
    return hours * 15.0;
}

// The sign is taken off first, the size is read and checked without it, and the sign is put back
// last.
double ParseDeclination(std::string_view text, std::string_view field) {
    const std::string_view typed = Trimmed(text);
    if (typed.empty()) {
        throw CalibrationError(texts::FieldNotGiven(field, texts::WantDecAngle));
    }
    const Signed sign = TakeSign(typed);
    double degrees = 0.0;
    if (const std::optional<double> plain = UnsignedNumber(sign.Rest)) {
        degrees = *plain;
    } else {
        const Parts parts = ReadParts(sign.Rest, DegreeMarks);
        if (parts.Problem == Fault::Malformed) {
            throw Refused(field, typed, texts::WantDecAngle);
        }
        if (parts.Problem == Fault::SixtyOrMore) {
            throw OutOfRange(field, typed, texts::MinutesBeyond60);
        }
        degrees = Sexagesimal(parts);
    }
    // The size has no sign yet, so one test guards both poles; exactly 90 passes.
    if (degrees > 90.0) {
        throw OutOfRange(field, typed, texts::DecBeyond90);
    }
    return sign.Negative ? -degrees : degrees;
}

// The inner fmod and the added 360 bring negative angles into the circle: -15 becomes 345. The
// last remainder turns a value rounded up to 24 hours back to 0, as with 359.99°, which gives
// 14400 tenths. For 51.075° the tenths are 2043: 3 hours and 243 tenths, "3h24,3m".
std::string FormatRightAscension(double degrees) {
    // Whole tenths of a minute of time, so that 59.96 minutes carries into the next hour.
    const long tenths =
        std::lround(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) * 4.0 * 10.0) % (24 * 600);
    std::string minutes = FormatNumber((tenths % 600) / 10.0, 1);
    std::replace(minutes.begin(), minutes.end(), '.', ',');
    // Fewer than 100 tenths is under ten minutes, which needs a leading zero.
    return std::to_string(tenths / 600) + "h" + (tenths % 600 < 100 ? "0" : "") + minutes + "m";
}

// Rounding to whole minutes comes before the split into degrees, so 49.999° becomes 3000 minutes
// and reads 50°00′, not 49°60′.
std::string FormatDeclination(double degrees) {
    const long minutes = std::lround(std::abs(degrees) * 60.0);
    // An angle that rounds to zero gets a plus: -0.005° is 0.3 of a minute and reads +0°00′.
    const bool negative = degrees < 0.0 && minutes != 0;
    std::string text = negative ? "-" : "+";
    text += std::to_string(minutes / 60) + "°";
    const long rest = minutes % 60;
    text += (rest < 10 ? "0" : "") + std::to_string(rest) + "′";
    return text;
}

}  // namespace trailvane
