#pragma once

#include <cstdint>
#include <functional>

#include "model/MeteorRecord.h"
#include "model/SharedState.h"

namespace trailvane {

// Whether the pointer at (x, y) passes the hover test of one trail: the offsets from the trail's
// start, in units of its extent along x and along y, round to the same whole number. An axis
// without extent accepts any whole number when the pointer lies exactly on it, and fails otherwise.
bool HoverMatches(const MeteorRecord& record, std::int32_t x, std::int32_t y);

struct HoverActions {
    std::function<void(const MeteorRecord&)> Show;  // a trail passed: show its date now
    std::function<void()> Clear;                    // the countdown ran out: empty the readout now
};

// One handled pointer movement over slots 1..FileRecordCount of the loaded table.
void HoverPass(SharedState& state, std::int32_t x, std::int32_t y, const HoverActions& actions);

}  // namespace trailvane
