// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "model/MeteorRecord.h"

namespace trailvane {

// Whether the pointer at (x, y) passes the hover test of one trail: the offsets from the trail's
// start, in units of its extent along x and along y, round to the same whole number. An axis
// without extent accepts any whole number when the pointer lies exactly on it, and fails otherwise.
bool HoverMatches(const MeteorRecord& record, std::int32_t x, std::int32_t y);

// The hover readout's countdown: pointer movements handled, and when the clearing was armed.
struct HoverState {
    std::int32_t HoverMoveCount = 0;
    bool HoverClearArmed = false;
    std::int32_t HoverArmedAt = 0;
};

struct HoverActions {
    std::function<void(const MeteorRecord&)> Show;  // a trail passed: show its date now
    std::function<void()> Clear;                    // the countdown ran out: empty the readout now
};

// One handled pointer movement at (x, y) over the records, in slot order: every match is shown,
// and the countdown in `hover` (whose move count the caller has already advanced) clears the
// readout on the third movement after the last match.
void HoverPass(HoverState& hover, std::span<const MeteorRecord> records, std::int32_t x,
               std::int32_t y, const HoverActions& actions);

}  // namespace trailvane
