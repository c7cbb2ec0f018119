// SPDX-License-Identifier: GPL-3.0-or-later
// The shower table against the IMO's 2025 calendar (its Tables 5 and 6, read from their text in
// tests/fixtures/imo-2025), the radiant's track through the year, the Sun's longitude, activity
// across the new year, and association against synthetic nights whose shower members are known.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "SyntheticNight.h"
#include "analysis/Night.h"
#include "base/AnalysisErrors.h"
#include "radiant/Association.h"
#include "showers/Showers.h"

namespace trailvane {
namespace {

using support::MakeNight;
using support::NightPlan;
using support::Separation;
using support::ShowerByCode;

// --- The calendar's text ---------------------------------------------------------------------

std::string CalendarText(const char* name) {
    std::ifstream in(std::filesystem::path(TRAILVANE_FIXTURES_DIR) / "imo-2025" / name,
                     std::ios::binary);
    if (!in) {
        throw std::runtime_error(std::string("no fixture ") + name);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

int MonthNumber(std::string_view name) {
    static const std::vector<std::string_view> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i]) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

// Table 5's rows by the code in parentheses: the fields after the code, with the degree signs
// gone, "283 ◦. 15" read as 283.15, the minus sign as "-", and dashes and brackets as spaces.
std::map<std::string, std::vector<std::string>> Table5Rows() {
    std::map<std::string, std::vector<std::string>> rows;
    for (const std::string& line : Lines(CalendarText("table5-working-list.txt"))) {
        const auto close = line.find(')');
        if (line.starts_with('#') || close == std::string::npos || close < 3) {
            continue;
        }
        const std::string code = line.substr(close - 3, 3);
        std::string rest = line.substr(close + 1);
        ReplaceAll(rest, " ◦. ", ".");
        ReplaceAll(rest, "◦", "");
        ReplaceAll(rest, "−", "-");
        ReplaceAll(rest, "–", " ");
        for (const char* mark : {"(", ")", ","}) {
            ReplaceAll(rest, mark, " ");
        }
        std::istringstream words(rest);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
        rows[code] = fields;
    }
    return rows;
}

// Table 6's position in a column (1 the first after the date) on a date (day 0: "Jan 0"), read
// from the text: a value is a number followed by a degree sign, and a position's column follows
// from the character its α starts at.
std::optional<SkyPoint> Table6(int month, int day, int column) {
    static const std::vector<std::string> lines =
        Lines(CalendarText("table6-radiant-positions.txt"));
    for (const std::string& line : lines) {
        if (line.size() < 4 || MonthNumber(std::string_view(line).substr(0, 3)) != month) {
            continue;
        }
        std::size_t at = line.find_first_not_of(' ', 3);
        if (at == std::string::npos || std::stoi(line.substr(at)) != day) {
            continue;
        }
        at = line.find(' ', at);
        // The values with the character (not byte) each starts at.
        std::vector<std::pair<int, double>> values;
        int character = 0;
        for (std::size_t i = 0; i < at; ++i) {
            character += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
        }
        while (at < line.size()) {
            const int start = character;
            std::size_t end = at;
            double sign = 1.0;
            if (line[end] == '+') {
                ++end;
            } else if (line.compare(end, 3, "−") == 0) {
                sign = -1.0;
                end += 3;
            }
            const std::size_t digits = end;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
                ++end;
            }
            const std::size_t degree = line.find_first_not_of(' ', end);
            if (end > digits && degree != std::string::npos && line.compare(degree, 3, "◦") == 0) {
                values.emplace_back(start, sign * std::stod(line.substr(digits, end - digits)));
            }
            const std::size_t next = std::max(end, at + 1);
            for (std::size_t i = at; i < next; ++i) {
                character += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
            }
            at = next;
        }
        EXPECT_EQ(values.size() % 2, 0u) << line;
        for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
            if ((values[i].first - 12) / 12 + 1 == column) {
                return SkyPoint{values[i].second, values[i + 1].second};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The radiant on a date of 2025 as Table 6 names it: "Jan 0" is 31 December 2024.
SkyPoint OnTableDate(const Shower& shower, int month, int day) {
    return day == 0 ? RadiantOnDate(shower, 2024, 12, 31) : RadiantOnDate(shower, 2025, month, day);
}

// --- The table ---------------------------------------------------------------------------------

TEST(ShowerTable, HoldsTheWorkingListWithUniqueCodesAndItsSource) {
    const ShowerTable& table = BuiltInShowers();
    std::set<std::string> codes;
    for (const Shower& shower : table) {
        EXPECT_TRUE(codes.insert(shower.Code).second) << shower.Code;
        EXPECT_TRUE(IsActive(shower, shower.Maximum)) << shower.Code;
        EXPECT_GE(shower.MaximumLongitude, 0.0);
        EXPECT_LT(shower.MaximumLongitude, 360.0);
        // A point radiant but for the antihelion source's area.
        EXPECT_EQ(shower.Extent, shower.Code == "ANT" ? 10.0 : 0.0) << shower.Code;
    }
    for (const char* gone : {"DLM", "GNO", "PAU"}) {
        EXPECT_EQ(codes.count(gone), 0u) << gone;
    }
    for (const std::string_view text : {BuiltInShowerText(), BuiltInRadiantText()}) {
        EXPECT_NE(text.find("International Meteor Organization"), std::string_view::npos);
        EXPECT_NE(text.find("2025 Meteor Shower Calendar, IMO INFO(3.1-24)"),
                  std::string_view::npos);
        EXPECT_NE(text.find("J. Rendtel"), std::string_view::npos);
    }
    EXPECT_EQ(ShowerByCode("PER").RussianName, "Персеиды");
    EXPECT_EQ(ShowerByCode("ANT").RussianName, "Антигелионный источник");
    EXPECT_EQ(ShowerByCode("ERI").RussianName, "η-Эриданиды");
}

TEST(ShowerTable, FollowsTable5OfTheCalendarRowByRow) {
    const std::map<std::string, std::vector<std::string>> rows = Table5Rows();
    std::set<std::string> table5Codes;
    for (const auto& [code, fields] : rows) {
        table5Codes.insert(code);
    }
    std::set<std::string> ourCodes;
    for (const Shower& shower : BuiltInShowers()) {
        ourCodes.insert(shower.Code);
    }
    EXPECT_EQ(ourCodes, table5Codes);
    for (const char* code :
         {"QUA", "PER", "GEM", "STA", "PHO", "COM", "ORI", "ANT", "JPE", "KCG", "PUP", "OCT"}) {
        EXPECT_EQ(rows.count(code), 1u) << code;
    }
    const auto date = [](const std::vector<std::string>& fields, std::size_t at) {
        return CalendarDate{std::stoi(fields[at + 1]), MonthNumber(fields[at])};
    };
    for (const auto& [code, fields] : rows) {
        SCOPED_TRACE(code);
        ASSERT_EQ(fields.size(), 12u);
        const Shower& shower = ShowerByCode(code);
        EXPECT_EQ(shower.ActiveFrom, date(fields, 0));
        EXPECT_EQ(shower.ActiveTo, date(fields, 2));
        EXPECT_EQ(shower.Speed, std::stod(fields[9]));
        EXPECT_EQ(shower.PopulationIndex, std::stod(fields[10]));
        if (fields[11] == "Var") {
            EXPECT_FALSE(shower.Zhr.has_value());
        } else {
            EXPECT_EQ(shower.Zhr, std::stoi(fields[11]));
        }
        if (code == "ANT") {
            // "March–April, late May, late June" and "see Table 6": no maximum, no one radiant.
            EXPECT_EQ(fields[4], "March");
            EXPECT_EQ(fields[6] + fields[7], "seeTable");
            continue;
        }
        EXPECT_EQ(shower.Maximum, date(fields, 4));
        EXPECT_DOUBLE_EQ(shower.MaximumLongitude, std::stod(fields[6]));
        EXPECT_EQ(shower.Radiant.Ra, std::stod(fields[7]));
        EXPECT_EQ(shower.Radiant.Dec, std::stod(fields[8]));
    }
}

TEST(ShowerTable, RefusesMalformedLinesNamingThem) {
    const std::string good =
        "PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | +58 | 0 | 59 | 2.2 | 100\n";
    const ShowerTable one = ParseShowerTable("# comment\n\n" + good);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Speed, 59.0);
    EXPECT_EQ(one[0].PopulationIndex, 2.2);
    EXPECT_EQ(one[0].Zhr, 100);
    EXPECT_TRUE(one[0].Track.empty());
    EXPECT_FALSE(ParseShowerTable(good.substr(0, good.rfind('|')) + "| var\n")[0].Zhr.has_value());
    struct Case {
        std::string Text;
        const char* Message;
    };
    const std::vector<Case> cases{
        {"# x\nPER | Perseids | Персеиды | 17.7 | 24.8\n", "строка 2: нужно 13 полей"},
        {"PER | Perseids | Персеиды | 31.6 | 24.8 | 12.8 | 140 | 48 | 58 | 0 | 59 | 2.2 | 100",
         "«31.6» не является датой"},
        {"PER | Perseids | Персеиды | 0.7 | 24.8 | 12.8 | 140 | 48 | 58 | 0 | 59 | 2.2 | 100",
         "«0.7» не является датой"},
        {"PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 4x | 58 | 0 | 59 | 2.2 | 100",
         "«4x» не является числом"},
        {"PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | 58 | 0 | 59 | r | 100",
         "«r» не является числом"},
        {"PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | 58 | -1 | 59 | 2.2 | 100",
         "строка 1: размер радианта"},
        {"P\"R | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | 58 | 0 | 59 | 2.2 | 100",
         "код потока"},
    };
    for (const Case& c : cases) {
        try {
            ParseShowerTable(c.Text);
            ADD_FAILURE() << c.Text;
        } catch (const ShowerTableError& error) {
            EXPECT_NE(std::string(error.what()).find("Таблица потоков"), std::string::npos);
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

TEST(ShowerTable, ReadsRadiantPositionsAndRefusesBadOnesNamingTheLine) {
    const std::string table =
        "QUA | Quadrantids | Квадрантиды | 28.12 | 12.1 | 3.1 | 283.15 | 230 | +49 | 0 | 41 | 2.1 "
        "| "
        "80\n"
        "PER | Perseids | Персеиды | 17.7 | 24.8 | 12.8 | 140 | 48 | +58 | 0 | 59 | 2.2 | 100\n";
    // Given out of order; the track runs across the new year from 30 December.
    const ShowerTable parsed =
        ParseShowerTable(table,
                         "# Positions\nQUA | 5.1 | 231 | +49\n\nQUA | 30.12 | 226 | +50 # comment\n"
                         "QUA | 0.1 | 228 | +50\nPER | 10.8 | 45 | +57\n");
    ASSERT_EQ(parsed.size(), 2u);
    const std::vector<TrackPoint>& quadrantids = parsed[0].Track;
    ASSERT_EQ(quadrantids.size(), 3u);
    EXPECT_EQ(quadrantids[0].Radiant.Ra, 226.0);
    EXPECT_EQ(quadrantids[1].Radiant.Ra, 228.0);
    EXPECT_EQ(quadrantids[2].Radiant.Ra, 231.0);
    EXPECT_DOUBLE_EQ(quadrantids[0].Longitude, *SolarLongitude(2025, 12, 30));
    EXPECT_DOUBLE_EQ(quadrantids[1].Longitude, *SolarLongitude(2024, 12, 31));
    EXPECT_DOUBLE_EQ(quadrantids[2].Longitude, *SolarLongitude(2025, 1, 5));
    ASSERT_EQ(parsed[1].Track.size(), 1u);

    struct Case {
        std::string Positions;
        const char* Message;
    };
    const std::vector<Case> cases{
        {"PER | 10.8 | 45 | 57\nXYZ | 10.8 | 45 | 57\n", "строка 2: потока с таким кодом нет"},
        {"PER | 10.8 | 4x | 57\n", "строка 1: «4x» не является числом"},
        {"# x\nPER | 10.8 | 45 | 5,7\n", "строка 2: «5,7» не является числом"},
        {"PER | 10.8 | 45\n", "строка 1: нужно 4 поля"},
        {"PER | 32.8 | 45 | 57\n", "«32.8» не является датой"},
        {"PER | 29.2 | 45 | 57\n", "«29.2» не является датой"},
        {"PER | 10.8 | 45 | 95\n", "склонение радианта"},
        {"PER | 10.8 | 45 | 57\nPER | 10.8 | 46 | 57\n", "строка 2: положение радианта"},
    };
    for (const Case& c : cases) {
        try {
            ParseShowerTable(table, c.Positions);
            ADD_FAILURE() << c.Positions;
        } catch (const ShowerTableError& error) {
            EXPECT_NE(std::string(error.what()).find("Таблица радиантов потоков"),
                      std::string::npos);
            EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
        }
    }
}

// --- The radiant through the year ---------------------------------------------------------------

TEST(ShowerTrack, PassesThroughTable6OfTheCalendar) {
    struct Case {
        const char* Code;
        int Month;
        int Day;  // 0 for "Jan 0"
        int Column;
        SkyPoint Expected;  // as printed, to be sure the right column is read
    };
    const std::vector<Case> cases{
        {"PER", 8, 10, 2, {45, 57}},   {"GEM", 12, 10, 2, {108, 33}}, {"ORI", 10, 20, 4, {94, 16}},
        {"ANT", 3, 20, 1, {192, -6}},  {"ANT", 12, 20, 1, {101, 23}}, {"ANT", 1, 0, 1, {112, 21}},
        {"ANT", 9, 10, 1, {0, 1}},     {"ANT", 12, 5, 1, {85, 23}},   {"QUA", 1, 0, 2, {228, 50}},
        {"QUA", 12, 30, 2, {226, 50}}, {"COM", 1, 15, 3, {185, 19}},  {"COM", 12, 5, 3, {149, 37}},
        {"STA", 11, 5, 2, {52, 15}},   {"STA", 9, 20, 2, {18, 5}},    {"NTA", 11, 25, 1, {70, 24}},
        {"URS", 12, 20, 6, {217, 76}}, {"HYD", 12, 20, 5, {134, 0}},  {"MON", 11, 30, 7, {91, 8}},
        {"KCG", 8, 5, 6, {281, 45}},   {"KCG", 8, 30, 6, {293, 62}},  {"SDA", 8, 20, 4, {356, -11}},
        {"JPE", 7, 20, 6, {356, 13}},  {"OCT", 10, 5, 6, {164, 79}},  {"DRA", 10, 10, 7, {262, 54}},
        {"PHO", 12, 10, 4, {13, -28}}, {"PUP", 11, 30, 6, {130, -44}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + " " + std::to_string(c.Day) + "." +
                     std::to_string(c.Month));
        const std::optional<SkyPoint> table = Table6(c.Month, c.Day, c.Column);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->Ra, c.Expected.Ra);
        EXPECT_EQ(table->Dec, c.Expected.Dec);
        EXPECT_LT(Separation(OnTableDate(ShowerByCode(c.Code), c.Month, c.Day), *table), 0.01);
    }
}

TEST(ShowerTrack, FollowsTheSunBetweenAndBeyondTheTablesDates) {
    // 12 August lies two fifths of the way from 10 to 15 August.
    const Shower& perseids = ShowerByCode("PER");
    const SkyPoint august10 = *Table6(8, 10, 2);
    const SkyPoint august15 = *Table6(8, 15, 2);
    const SkyPoint august12 = RadiantOnDate(perseids, 2025, 8, 12);
    EXPECT_GT(august12.Ra, august10.Ra);
    EXPECT_LT(august12.Ra, august15.Ra);
    EXPECT_GT(august12.Dec, august10.Dec);
    EXPECT_LT(august12.Dec, august15.Dec);
    EXPECT_LT(Separation(august12, {august10.Ra + 0.4 * (august15.Ra - august10.Ra),
                                    august10.Dec + 0.4 * (august15.Dec - august10.Dec)}),
              0.5);

    // Before the first and after the last position the radiant goes on along the nearest two.
    struct Beyond {
        const char* Code;
        int Month;
        int Day;
        int Column;
        int NearMonth;  // the nearest position and the one after it (or before it)
        int NearDay;
        int OtherMonth;
        int OtherDay;
    };
    const std::vector<Beyond> beyond{{"ORI", 10, 2, 4, 10, 5, 10, 10},
                                     {"NTA", 12, 10, 1, 11, 30, 11, 25},
                                     {"GEM", 12, 4, 2, 12, 5, 12, 10},
                                     {"ANT", 9, 20, 1, 9, 15, 9, 10}};
    for (const Beyond& b : beyond) {
        SCOPED_TRACE(b.Code);
        const SkyPoint near = *Table6(b.NearMonth, b.NearDay, b.Column);
        const SkyPoint other = *Table6(b.OtherMonth, b.OtherDay, b.Column);
        const double lNear = *SolarLongitude(2025, b.NearMonth, b.NearDay);
        const double lOther = *SolarLongitude(2025, b.OtherMonth, b.OtherDay);
        const double f = (*SolarLongitude(2025, b.Month, b.Day) - lNear) / (lOther - lNear);
        const SkyPoint expected{near.Ra + f * std::remainder(other.Ra - near.Ra, 360.0),
                                near.Dec + f * (other.Dec - near.Dec)};
        EXPECT_LT(Separation(RadiantOnDate(ShowerByCode(b.Code), 2025, b.Month, b.Day), expected),
                  0.01);
    }

    // A track of one position stays there; without a longitude, Table 5's radiant.
    EXPECT_LT(Separation(RadiantOnDate(ShowerByCode("DRA"), 2025, 10, 6), {262, 54}), 1e-9);
    EXPECT_LT(Separation(RadiantOnDate(ShowerByCode("OCT"), 2025, 10, 6), {164, 79}), 1e-9);
    EXPECT_EQ(RadiantAtLongitude(perseids, std::nullopt).Ra, perseids.Radiant.Ra);
    EXPECT_EQ(RadiantAtLongitude(perseids, std::nullopt).Dec, perseids.Radiant.Dec);

    // The same calendar date of another year: the Sun stands within a few hundredths of a degree.
    for (const auto& [code, month, day] : std::vector<std::tuple<const char*, int, int>>{
             {"PER", 8, 12}, {"QUA", 1, 3}, {"COM", 1, 15}, {"ANT", 6, 1}, {"GEM", 12, 14}}) {
        EXPECT_LT(Separation(RadiantOnDate(ShowerByCode(code), 2021, month, day),
                             RadiantOnDate(ShowerByCode(code), 2025, month, day)),
                  0.3)
            << code;
    }
}

TEST(ShowerTrack, EveryTrackMovesSmoothlyAndMeetsTable5AtTheMaximum) {
    // Table 6's whole degrees allow a step of 1° beyond the motion; a position read from another
    // shower's column would jump by tens of degrees. At the maximum the track lies within 1.5° of
    // Table 5's radiant, but where the calendar's two tables differ (said in showers.txt).
    const std::map<std::string, double> differing{
        {"ERI", 2.5}, {"COM", 3.0}, {"KCG", 6.0}, {"DSX", 7.5}, {"PUP", 7.5}};
    for (const Shower& shower : BuiltInShowers()) {
        SCOPED_TRACE(shower.Code);
        ASSERT_FALSE(shower.Track.empty());
        double span = 0.0;
        for (std::size_t i = 1; i < shower.Track.size(); ++i) {
            const TrackPoint& from = shower.Track[i - 1];
            const TrackPoint& to = shower.Track[i];
            const double step = std::fmod(to.Longitude - from.Longitude + 360.0, 360.0);
            EXPECT_GT(step, 0.0);
            EXPECT_LE(step, 8.5);
            span += step;
            EXPECT_LE(Separation(from.Radiant, to.Radiant), 1.5 * step + 1.0);
        }
        EXPECT_LT(span, 360.0);
        if (shower.Code != "ANT") {
            const auto allowed = differing.find(shower.Code);
            EXPECT_LT(
                Separation(RadiantAtLongitude(shower, shower.MaximumLongitude), shower.Radiant),
                allowed == differing.end() ? 1.5 : allowed->second);
        }
    }
}

// --- The Sun, dates, activity -------------------------------------------------------------------

TEST(SolarLongitude, AgreesWithTheEquinoxesAndSolsticesOf2025) {
    // Almanac instants of 2025 (UT), where the apparent longitude of date is a multiple of 90°.
    // At 0h of that day the J2000 longitude is that value, less the Sun's motion from 0h to the
    // instant, less the precession since 2000 (0.356°), plus the aberration (0.006°).
    struct Case {
        int Month;
        int Day;
        double Hours;  // of the instant after 0h of that day
        double Longitude;
        double DegreesPerDay;
    };
    const std::vector<Case> cases{{3, 20, 9.02, 0.0, 0.9856},
                                  {6, 21, 2.70, 90.0, 0.9533},
                                  {9, 22, 18.32, 180.0, 0.9856},
                                  {12, 21, 15.05, 270.0, 1.0190}};
    for (const Case& c : cases) {
        const double expected = std::fmod(
            c.Longitude - c.Hours / 24.0 * c.DegreesPerDay - 0.356 + 0.006 + 360.0, 360.0);
        const std::optional<double> longitude = SolarLongitude(2025, c.Month, c.Day);
        ASSERT_TRUE(longitude.has_value());
        EXPECT_NEAR(*longitude, expected, 0.02) << c.Month << "/" << c.Day;
    }
    EXPECT_FALSE(SolarLongitude(2025, 13, 1).has_value());
    EXPECT_FALSE(SolarLongitude(2025, 2, 30).has_value());
}

TEST(DayRange, IncludesBothEndsAndCrossesTheNewYear) {
    struct Case {
        CalendarDate Day;
        CalendarDate From;
        CalendarDate To;
        bool Inside;
    };
    const std::vector<Case> cases{
        {{11, 8}, {11, 8}, {13, 8}, true},    {{13, 8}, {11, 8}, {13, 8}, true},
        {{14, 8}, {11, 8}, {13, 8}, false},   {{10, 8}, {11, 8}, {13, 8}, false},
        {{31, 12}, {28, 12}, {12, 1}, true},  {{1, 1}, {28, 12}, {12, 1}, true},
        {{12, 1}, {28, 12}, {12, 1}, true},   {{13, 1}, {28, 12}, {12, 1}, false},
        {{27, 12}, {28, 12}, {12, 1}, false}, {{15, 6}, {28, 12}, {12, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InDayRange(c.Day, c.From, c.To), c.Inside)
            << c.Day.Day << "." << c.Day.Month << " in " << c.From.Day << "." << c.From.Month << "-"
            << c.To.Day << "." << c.To.Month;
    }
}

TEST(ShowerActivity, ShowersAndTheirRadiantsAcrossTheNewYear) {
    const Shower& quadrantids = ShowerByCode("QUA");
    EXPECT_TRUE(IsActive(quadrantids, {30, 12}));
    EXPECT_TRUE(IsActive(quadrantids, {5, 1}));
    EXPECT_FALSE(IsActive(quadrantids, {20, 1}));
    EXPECT_FALSE(IsActive(quadrantids, {20, 12}));
    EXPECT_TRUE(IsActive(ShowerByCode("COM"), {20, 1}));
    EXPECT_TRUE(IsActive(ShowerByCode("COM"), {6, 12}));
    EXPECT_FALSE(IsActive(ShowerByCode("COM"), {5, 2}));
    EXPECT_TRUE(IsActive(ShowerByCode("ANT"), {1, 1}));
    EXPECT_FALSE(IsActive(ShowerByCode("ANT"), {1, 10}));
    EXPECT_TRUE(IsActive(ShowerByCode("URS"), {22, 12}));
    EXPECT_FALSE(IsActive(ShowerByCode("URS"), {2, 1}));

    // The radiant moves on from 30 December through the year's end to 5 January.
    for (const char* code : {"QUA", "COM", "ANT"}) {
        SCOPED_TRACE(code);
        const Shower& shower = ShowerByCode(code);
        const SkyPoint december30 = RadiantOnDate(shower, 2025, 12, 30);
        const SkyPoint december31 = RadiantOnDate(shower, 2025, 12, 31);
        const SkyPoint january1 = RadiantOnDate(shower, 2026, 1, 1);
        const SkyPoint january5 = RadiantOnDate(shower, 2026, 1, 5);
        EXPECT_LT(december30.Ra, december31.Ra);
        EXPECT_LT(december31.Ra, january1.Ra);
        EXPECT_LT(january1.Ra, january5.Ra);
        const double fiveDays = Separation(january1, january5);
        EXPECT_LT(Separation(december31, january1), fiveDays / 2.0);
    }
}

// --- Association -------------------------------------------------------------------------------

TEST(EffectiveRadiantDiameter, FollowsTheImoValuesAndTheirTrendNearTheRadiant) {
    const std::vector<std::pair<double, double>> cases{
        {0.0, 11.0},  {7.5, 12.5},  {15.0, 14.0}, {22.5, 15.5}, {30.0, 17.0},
        {40.0, 18.5}, {50.0, 20.0}, {70.0, 23.0}, {90.0, 23.0}, {180.0, 23.0}};
    for (const auto& [distance, diameter] : cases) {
        EXPECT_DOUBLE_EQ(EffectiveRadiantDiameter(distance), diameter) << distance;
    }
}

// The IMO's plain rule: the allowed shower with the smallest miss.
AssociationSettings ImoRule() {
    AssociationSettings settings;
    settings.Rule = AssociationRule::Imo;
    return settings;
}

TEST(Association, FindsShowerMeteorsAndLeavesSporadicsAlone) {
    // Nights of Perseids over five days with their radiant's motion, a quarter sporadic, on the
    // sample chart turned a little.
    const Shower& perseids = ShowerByCode("PER");
    const ShowerTable onlyPerseids{perseids};
    const SkyPoint first = RadiantOnDate(perseids, 2025, 8, 10);
    const SkyPoint fifth = RadiantOnDate(perseids, 2025, 8, 14);
    int showerTotal = 0;
    int showerFound = 0;
    int sporadicTotal = 0;
    int sporadicLabelled = 0;
    ShowerAssociator imo(onlyPerseids, ImoRule());
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        NightPlan plan;
        plan.Calibration.Centre = {40.0, 50.0};
        plan.Calibration.Scale = 430.0;
        plan.Calibration.Rotation = -6.0;
        plan.FirstDay = 10;
        plan.Days = 5;
        plan.Radiant = first;
        plan.DriftRa = (fifth.Ra - first.Ra) / 4.0;
        plan.DriftDec = (fifth.Dec - first.Dec) / 4.0;
        plan.ShowerMeteors = 90;
        plan.SporadicMeteors = 30;
        plan.Seed = seed;
        for (const auto& meteor : MakeNight(plan)) {
            const MeteorRecord& record = meteor.Record;
            const SkyTrail trail = TrailOnSky(record, plan.Calibration, plan.Size);
            const bool labelled = imo.Associate(trail, record).Match != nullptr;
            if (meteor.FromShower) {
                ++showerTotal;
                showerFound += labelled ? 1 : 0;
                continue;
            }
            ++sporadicTotal;
            sporadicLabelled += labelled ? 1 : 0;
        }
    }
    const double found = static_cast<double>(showerFound) / showerTotal;
    const double labelled = static_cast<double>(sporadicLabelled) / sporadicTotal;
    RecordProperty("shower_found", std::to_string(found));
    RecordProperty("sporadic_labelled", std::to_string(labelled));
    EXPECT_GE(found, 0.90);
    // A random direction passes within half the IMO diameter of a radiant 15-40° away, behind
    // the start, about once in eight (asin(sin m / sin D) / 180°); trails that would leave the
    // chart are not drawn, which lowers that chance here to about one in ten. Sporadics that
    // start within 10° of the radiant give a third of the false labels: held at 14° there, the
    // diameter labelled 10.1% of them over 4000 nights; carrying the table's slope on gives 9.7%.
    // Many nights, so that the figure is the rule's and not the seeds'.
    EXPECT_LE(labelled, 0.10);
}

TEST(Association, NeedsTheRadiantBehindTheStartAndTheShowerActive) {
    const Shower& perseids = ShowerByCode("PER");
    const ShowerTable table{perseids};
    const Eigen::Vector3d radiant = support::Unit(RadiantOnDate(perseids, 2025, 8, 12));
    // A trail 20° from the radiant, flying away from it.
    const Eigen::Vector3d axis = radiant.unitOrthogonal();
    const auto along = [&](double degrees) {
        return (radiant * std::cos(degrees * ERFA_DD2R) + axis * std::sin(degrees * ERFA_DD2R))
            .eval();
    };
    const SkyTrail away{along(20.0), along(28.0)};
    ShowerAssociator imo(table, ImoRule());
    const auto onDate = [&](const SkyTrail& trail, int month, int day) {
        return imo.Associate(trail, MeteorRecord{0, 0, 0, 0, day, month, 2025});
    };
    const ShowerVerdict match = onDate(away, 8, 12);
    ASSERT_NE(match.Match, nullptr);
    EXPECT_EQ(match.Match->Code, "PER");
    EXPECT_NEAR(match.Miss, 0.0, 1e-6);
    EXPECT_EQ(onDate({along(28.0), along(20.0)}, 8, 12).Match, nullptr);
    EXPECT_EQ(onDate(away, 9, 12).Match, nullptr);
    // Just inside and just outside half the effective diameter at the start's distance, as the
    // IMO measures it; at the middle's 24° the diameter would be wider.
    const double half = EffectiveRadiantDiameter(20.0) / 2.0;
    // Turning the trail by t about its start, 20° from the radiant, misses it by
    // asin(sin 20° sin t).
    const auto tilted = [&](double miss) {
        const double turn = std::asin(std::sin(miss * ERFA_DD2R) / std::sin(20.0 * ERFA_DD2R));
        const Eigen::AngleAxisd rotation(turn, along(20.0));
        return SkyTrail{rotation * away.Start, rotation * away.End};
    };
    EXPECT_NE(onDate(tilted(half - 0.2), 8, 12).Match, nullptr);
    EXPECT_EQ(onDate(tilted(half + 0.2), 8, 12).Match, nullptr);

    // By likelihood the same well aimed trail is a Perseid at the maximum, almost surely; seen
    // from where the Perseids never rise, it cannot be one.
    ShowerAssociator likely(table, {});
    const ShowerVerdict atMaximum = likely.Associate(away, MeteorRecord{0, 0, 0, 0, 12, 8, 2025});
    ASSERT_NE(atMaximum.Match, nullptr);
    EXPECT_GT(atMaximum.P, 0.9);
    AssociationSettings farSouth;
    farSouth.SiteLatitude = -60.0;
    ShowerAssociator south(table, farSouth);
    EXPECT_EQ(south.Associate(away, MeteorRecord{0, 0, 0, 0, 12, 8, 2025}).Match, nullptr);
}

TEST(Association, RadiantsRiseAtNightOnlyWhereTheyCan) {
    struct Case {
        SkyPoint Radiant;
        double Latitude;
        int Month;
        bool Rises;
    };
    // Never above the horizon, above it at night, never up from the south, and up only by day: a
    // radiant in the Sun's own place in June.
    const std::array<Case, 4> cases{{{{48.0, 58.0}, -60.0, 8, false},
                                     {{48.0, 58.0}, 52.0, 8, true},
                                     {{230.0, -60.0}, 52.0, 3, false},
                                     {{81.0, 23.0}, 50.0, 6, false}}};
    for (const Case& c : cases) {
        EXPECT_EQ(RadiantRisesAtNight(c.Radiant, c.Latitude, 2025, c.Month, 12), c.Rises)
            << c.Radiant.Ra << " " << c.Radiant.Dec << " at " << c.Latitude;
    }
}

}  // namespace
}  // namespace trailvane
