// SPDX-License-Identifier: GPL-3.0-or-later
#include "showers/Showers.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "base/AnalysisErrors.h"
#include "base/NumberText.h"
#include "base/Texts.h"

namespace trailvane {

namespace detail {
extern const std::string_view ShowerText;
extern const std::string_view RadiantText;
}  // namespace detail

namespace {

constexpr double Degree = ERFA_DD2R;

// The year whose dates place the radiant positions on the Sun's longitude.
constexpr int TrackYear = 2025;

// The rotation from ICRS to the mean ecliptic and equinox of J2000, made once.
const Eigen::Matrix3d& EclipticJ2000() {
    static const Eigen::Matrix3d matrix = [] {
        double m[3][3];
        eraEcm06(ERFA_DJ00, 0.0, m);
        Eigen::Matrix3d rotation;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                rotation(i, j) = m[i][j];
            }
        }
        return rotation;
    }();
    return matrix;
}

int DayKey(CalendarDate day) {
    return day.Month * 100 + day.Day;
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// An angle in degrees brought into 0..360.
double Turn(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) {
        wrapped += 360.0;
    }
    return wrapped >= 360.0 ? 0.0 : wrapped;
}

// The fields of one line of a table, with the line's number.
struct TableLine {
    int Number = 0;
    std::vector<std::string> Fields;
};

// The lines of a table that hold anything but a comment ("#" to the line's end), split at "|" and
// trimmed.
std::vector<TableLine> TableLines(std::string_view text) {
    std::vector<TableLine> lines;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        line = Trim(line);
        if (line.empty()) {
            continue;
        }
        TableLine fields{lineNumber, {}};
        while (true) {
            const auto bar = line.find('|');
            fields.Fields.emplace_back(Trim(line.substr(0, bar)));
            if (bar == std::string_view::npos) {
                break;
            }
            line = line.substr(bar + 1);
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// The Sun's longitude on a position's date of the track year; day 0 is the day before the 1st.
std::optional<double> TrackLongitude(CalendarDate date) {
    if (date.Day != 0) {
        return SolarLongitude(TrackYear, date.Month, date.Day);
    }
    if (date.Month == 1) {
        return SolarLongitude(TrackYear - 1, 12, 31);
    }
    const int before = date.Month - 1;
    const bool leap = (TrackYear % 4 == 0 && TrackYear % 100 != 0) || TrackYear % 400 == 0;
    return SolarLongitude(TrackYear, before, DaysInMonth(before, leap));
}

// Puts a shower's positions in the order of its activity: by longitude, starting after the widest
// gap between one position and the next, so that a track across the new year stays whole.
void OrderTrack(std::vector<TrackPoint>& track) {
    if (track.size() < 2) {
        return;
    }
    std::sort(track.begin(), track.end(),
              [](const TrackPoint& a, const TrackPoint& b) { return a.Longitude < b.Longitude; });
    std::size_t start = 0;
    double widest = track.front().Longitude + 360.0 - track.back().Longitude;
    for (std::size_t i = 1; i < track.size(); ++i) {
        if (const double gap = track[i].Longitude - track[i - 1].Longitude; gap > widest) {
            widest = gap;
            start = i;
        }
    }
    std::rotate(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(start), track.end());
}

// The Sun's longitude at 0h TT of the date; empty for a date that is not real.
std::optional<double> ComputeSolarLongitude(int year, int month, int day) {
    const std::optional<Eigen::Vector3d> sun = SunDirection(year, month, day);
    if (!sun) {
        return std::nullopt;
    }
    const Eigen::Vector3d ecliptic = EclipticJ2000() * *sun;
    return eraAnp(std::atan2(ecliptic.y(), ecliptic.x())) / Degree;
}

}  // namespace

std::optional<Eigen::Vector3d> SunDirection(int year, int month, int day) {
    double djm0 = 0.0;
    double djm = 0.0;
    if (eraCal2jd(year, month, day, &djm0, &djm) != 0) {
        return std::nullopt;
    }
    double heliocentric[2][3];
    double barycentric[2][3];
    // A status of 1 only warns that the date is outside 1900-2100, where the series is less exact.
    eraEpv00(djm0, djm, heliocentric, barycentric);
    return Eigen::Vector3d(-heliocentric[0][0], -heliocentric[0][1], -heliocentric[0][2])
        .normalized();
}

bool InDayRange(CalendarDate day, CalendarDate from, CalendarDate to) {
    const int key = DayKey(day);
    if (DayKey(from) <= DayKey(to)) {
        return key >= DayKey(from) && key <= DayKey(to);
    }
    return key >= DayKey(from) || key <= DayKey(to);
}

std::string_view BuiltInShowerText() {
    return detail::ShowerText;
}

std::string_view BuiltInRadiantText() {
    return detail::RadiantText;
}

const ShowerTable& BuiltInShowers() {
    static const ShowerTable table = ParseShowerTable(BuiltInShowerText(), BuiltInRadiantText());
    return table;
}

ShowerTable ParseShowerTable(std::string_view text) {
    ShowerTable table;
    for (const TableLine& line : TableLines(text)) {
        const std::vector<std::string>& fields = line.Fields;
        const auto fail = [&](const std::string& why) {
            return ShowerTableError(texts::ShowerTableLine(line.Number, why));
        };
        if (fields.size() != 13) {
            throw fail(texts::FieldCount(fields.size()));
        }
        const auto number = [&](std::size_t at) {
            const std::optional<double> value = ParseNumber(fields[at]);
            if (!value) {
                throw fail(texts::NotANumber(fields[at]));
            }
            return *value;
        };
        const auto date = [&](std::size_t at) {
            const std::optional<CalendarDate> day = ParseDayMonth(fields[at]);
            if (!day) {
                throw fail(texts::NotADayMonth(fields[at]));
            }
            return *day;
        };
        Shower shower;
        shower.Code = fields[0];
        shower.Name = fields[1];
        shower.RussianName = fields[2];
        const bool codeLetters = shower.Code.size() >= 2 && shower.Code.size() <= 4 &&
                                 std::all_of(shower.Code.begin(), shower.Code.end(), [](char c) {
                                     return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                                 });
        if (!codeLetters || shower.Name.empty() || shower.RussianName.empty()) {
            throw fail(std::string(texts::BadShowerCode));
        }
        shower.ActiveFrom = date(3);
        shower.ActiveTo = date(4);
        shower.Maximum = date(5);
        shower.MaximumLongitude = number(6);
        shower.Radiant = {number(7), number(8)};
        shower.Extent = number(9);
        shower.Speed = number(10);
        shower.PopulationIndex = number(11);
        if (fields[12] != "var") {
            const double zhr = number(12);
            if (zhr < 0 || zhr > 100000 || zhr != std::floor(zhr)) {
                throw fail(std::string(texts::ZhrNotWhole));
            }
            shower.Zhr = static_cast<int>(zhr);
        }
        if (std::abs(shower.Radiant.Dec) > 90.0) {
            throw fail(std::string(texts::RadiantDecOutOfRange));
        }
        if (!(shower.Extent >= 0.0 && shower.Extent <= 90.0)) {
            throw fail(std::string(texts::ExtentOutOfRange));
        }
        table.push_back(std::move(shower));
    }
    return table;
}

ShowerTable ParseShowerTable(std::string_view text, std::string_view positions) {
    ShowerTable table = ParseShowerTable(text);
    std::map<std::string, std::size_t, std::less<>> byCode;
    for (std::size_t i = 0; i < table.size(); ++i) {
        byCode.emplace(table[i].Code, i);
    }
    std::set<std::tuple<std::size_t, int, int>> dates;
    for (const TableLine& line : TableLines(positions)) {
        const std::vector<std::string>& fields = line.Fields;
        const auto fail = [&](std::string_view why) {
            return ShowerTableError(texts::RadiantTableLine(line.Number, why));
        };
        if (fields.size() != 4) {
            throw fail(texts::RadiantFieldCount);
        }
        const auto shower = byCode.find(fields[0]);
        if (shower == byCode.end()) {
            throw fail(texts::UnknownShowerCode);
        }
        const std::optional<CalendarDate> date = ParseDayMonth(fields[1], true);
        if (!date) {
            throw fail(texts::NotADayMonth(fields[1]));
        }
        const auto number = [&](std::size_t at) {
            const std::optional<double> value = ParseNumber(fields[at]);
            if (!value) {
                throw fail(texts::NotANumber(fields[at]));
            }
            return *value;
        };
        const SkyPoint radiant{number(2), number(3)};
        if (std::abs(radiant.Dec) > 90.0) {
            throw fail(texts::RadiantDecOutOfRange);
        }
        if (!dates.emplace(shower->second, date->Day, date->Month).second) {
            throw fail(texts::RepeatedRadiantDate);
        }
        // Every day.month that passed the check above is a real date of the track year, except
        // 29 February, which lies past its end.
        const std::optional<double> longitude = TrackLongitude(*date);
        if (!longitude) {
            throw fail(texts::NotADayMonth(fields[1]));
        }
        table[shower->second].Track.push_back({*longitude, {Turn(radiant.Ra), radiant.Dec}});
    }
    for (Shower& shower : table) {
        OrderTrack(shower.Track);
    }
    return table;
}

std::optional<double> SolarLongitude(int year, int month, int day) {
    // ERFA's Earth series takes a tenth of a millisecond, and a night's dates come back at every
    // recomputation: each date is worked out once per process.
    static std::mutex guard;
    static std::map<std::tuple<int, int, int>, std::optional<double>> known;
    const auto key = std::make_tuple(year, month, day);
    {
        const std::lock_guard lock(guard);
        if (const auto it = known.find(key); it != known.end()) {
            return it->second;
        }
    }
    const std::optional<double> longitude = ComputeSolarLongitude(year, month, day);
    const std::lock_guard lock(guard);
    known.emplace(key, longitude);
    return longitude;
}

bool IsActive(const Shower& shower, CalendarDate day) {
    return InDayRange(day, shower.ActiveFrom, shower.ActiveTo);
}

SkyPoint RadiantAtLongitude(const Shower& shower, std::optional<double> longitude) {
    const std::vector<TrackPoint>& track = shower.Track;
    if (!longitude || track.empty()) {
        return shower.Radiant;
    }
    if (track.size() == 1) {
        return track.front().Radiant;
    }
    // Longitudes counted from the first position rise along the track.
    const double first = track.front().Longitude;
    const auto along = [first](const TrackPoint& point) { return Turn(point.Longitude - first); };
    double at = Turn(*longitude - first);
    const double last = along(track.back());
    if (at > last && 360.0 - at < at - last) {
        at -= 360.0;  // nearer before the first position than after the last
    }
    // The pair around the longitude, or the nearest pair beyond either end.
    const auto next = std::upper_bound(
        track.begin() + 1, track.end() - 1, at,
        [&](double value, const TrackPoint& point) { return value < along(point); });
    const TrackPoint& from = *(next - 1);
    const TrackPoint& to = *next;
    const double fraction = (at - along(from)) / (along(to) - along(from));
    const double ra =
        from.Radiant.Ra + fraction * std::remainder(to.Radiant.Ra - from.Radiant.Ra, 360.0);
    const double dec = from.Radiant.Dec + fraction * (to.Radiant.Dec - from.Radiant.Dec);
    return {Turn(ra), std::clamp(dec, -90.0, 90.0)};
}

SkyPoint RadiantOnDate(const Shower& shower, int year, int month, int day) {
    return RadiantAtLongitude(shower, SolarLongitude(year, month, day));
}

namespace {

// The IMO's effective radiant diameters: the meteor's distance from the radiant, the diameter.
constexpr std::array<std::pair<double, double>, 4> DiameterPoints{
    {{15.0, 14.0}, {30.0, 17.0}, {50.0, 20.0}, {70.0, 23.0}}};

}  // namespace

double EffectiveRadiantDiameter(double distance) {
    // Nearer than the table goes, the first step's slope carries on: a trail's direction error
    // shifts its backward extension by less at the radiant the closer the trail starts to it.
    for (std::size_t i = 1; i < DiameterPoints.size(); ++i) {
        if (distance <= DiameterPoints[i].first) {
            const auto [d0, w0] = DiameterPoints[i - 1];
            const auto [d1, w1] = DiameterPoints[i];
            return w0 + (w1 - w0) * (distance - d0) / (d1 - d0);
        }
    }
    return DiameterPoints.back().second;
}

}  // namespace trailvane
