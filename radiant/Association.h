// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "model/MeteorRecord.h"
#include "radiant/RadiantSolver.h"
#include "showers/Showers.h"

namespace trailvane {

// How a meteor is given a shower.
enum class AssociationRule {
    // Among the showers the IMO's rule allows, and the sporadic background, the likeliest.
    Likelihood,
    // The IMO's rule alone: the allowed shower with the smallest miss.
    Imo,
};

struct AssociationSettings {
    AssociationRule Rule = AssociationRule::Likelihood;
    double EndError = 1.0;               // degrees, each plotted end; see RadiantSettings
    std::optional<double> SiteLatitude;  // degrees north; without it every radiant may rise
};

// No meteor starting farther than this from a radiant is given its shower: the IMO's table of
// effective diameters ends here, and beyond it a trail's direction says too little.
inline constexpr double MaxAssociationDistance = 70.0;  // degrees

// The sporadic background as a zenithal hourly rate, against which the showers' rates are set:
// the sporadic hourly rate of a visual observer under a good sky, and the value that, on the real
// nights of the tests, gives at most one sporadic meteor in seven a shower while keeping the
// major showers' members.
inline constexpr double SporadicRate = 20.0;

// A shower's radiant is no point: its members' own radiants scatter about the listed one, which
// is itself interpolated between five-day positions.
inline constexpr double ListedRadiantSpread = 1.5;  // degrees

// A shower's zenithal hourly rate with the Sun at the given longitude: its ZHR at the maximum
// falling tenfold every ten degrees of longitude either side (a variable shower counts as 5),
// flat over the whole period for the Antihelion Source.
double ExpectedZhr(const Shower& shower, double solarLongitude);

// False when a radiant stays below the horizon of the latitude all through the night of the date
// (the Sun 6° or more below the horizon; with no such night, while the Sun is down).
bool RadiantRisesAtNight(SkyPoint radiant, double latitude, int year, int month, int day);

// The verdict on one meteor.
struct ShowerVerdict {
    const Shower* Match = nullptr;  // null for a sporadic meteor and one of an unlisted radiant
    std::optional<std::size_t> Unlisted;  // the unlisted radiant it is given, by its number
    double Miss = 0.0;                    // degrees between the backward extension and the radiant
    double P = 1.0;  // the probability of the verdict, of its shower or sporadic
};

// Gives meteors their showers, each date's radiants worked out once. Keeps a reference to the
// table.
class ShowerAssociator {
public:
    ShowerAssociator(const ShowerTable& showers, AssociationSettings settings);

    // The meteor's shower on its record's date, or sporadic. A shower can take it when the
    // shower is active on the date, its radiant (on the date, risen that night at the site) lies
    // behind the trail's start no farther than MaxAssociationDistance, and the trail's backward
    // extension passes it within half the IMO's effective diameter plus the radiant's extent.
    // Among those and the sporadic background the probability of each is its rate on the date
    // times how likely the trail's direction is from its radiant (ExtensionError and
    // DirectionLikelihood, with the radiant's own spread), the sporadic one's direction being
    // random.
    ShowerVerdict Associate(const SkyTrail& trail, const MeteorRecord& record);

    // The same, where the meteor may also come from one of the unlisted radiants: `turned` is
    // the trail as the unlisted radiants were found from it (turned for a drift, or the trail).
    ShowerVerdict Associate(const SkyTrail& trail, const MeteorRecord& record,
                            const SkyTrail& turned);

    // A radiant found in the night that no listed shower names, with its rate as a zenithal
    // hourly rate beside SporadicRate and how far its members' own radiants scatter about it
    // (degrees), in place of ListedRadiantSpread. It takes meteors as a listed point radiant
    // would, on every date; its number is the one a verdict gives.
    struct UnlistedRadiant {
        Eigen::Vector3d Direction;
        double Rate = 0.0;
        double Spread = ListedRadiantSpread;
        std::size_t Number = 0;
    };
    void SetUnlistedRadiants(std::vector<UnlistedRadiant> radiants) {
        m_unlisted = std::move(radiants);
    }

private:
    struct Candidate {
        const Shower* Source = nullptr;
        Eigen::Vector3d Direction;
        double Rate = 0.0;
    };
    std::span<const Candidate> On(int year, int month, int day);

    const ShowerTable& m_showers;
    AssociationSettings m_settings;
    std::map<std::tuple<int, int, int>, std::vector<Candidate>> m_known;
    std::vector<UnlistedRadiant> m_unlisted;
};

}  // namespace trailvane
