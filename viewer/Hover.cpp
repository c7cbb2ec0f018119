// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/Hover.h"

#include "base/Conversions.h"
#include "base/Int32.h"

namespace trailvane {

namespace {

enum class AxisResult { Any, Ratio, Miss };

struct Axis {
    AxisResult Result = AxisResult::Miss;
    std::int64_t Ratio = 0;
};

Axis AxisRatio(std::int32_t pointer, std::int32_t start, std::int32_t end) {
    const std::int64_t extent = std::int64_t{end} - start;
    const std::int64_t offset = std::int64_t{pointer} - start;
    if (extent == 0) {
        return {offset == 0 ? AxisResult::Any : AxisResult::Miss, 0};
    }
    return {AxisResult::Ratio, Round(static_cast<double>(offset) / static_cast<double>(extent))};
}

}  // namespace

bool HoverMatches(const MeteorRecord& record, std::int32_t x, std::int32_t y) {
    const Axis ax = AxisRatio(x, record.StartX, record.EndX);
    const Axis ay = AxisRatio(y, record.StartY, record.EndY);
    if (ax.Result == AxisResult::Miss || ay.Result == AxisResult::Miss) {
        return false;
    }
    if (ax.Result == AxisResult::Any || ay.Result == AxisResult::Any) {
        return true;
    }
    return ax.Ratio == ay.Ratio;
}

void HoverPass(HoverState& hover, std::span<const MeteorRecord> records, std::int32_t x,
               std::int32_t y, const HoverActions& actions) {
    for (const MeteorRecord& record : records) {
        if (HoverMatches(record, x, y)) {
            actions.Show(record);
            hover.HoverClearArmed = false;
            continue;
        }
        if (!hover.HoverClearArmed) {
            hover.HoverArmedAt = hover.HoverMoveCount;
            hover.HoverClearArmed = true;
        }
        if (WrapAdd(hover.HoverArmedAt, 3) == hover.HoverMoveCount) {
            actions.Clear();
        }
    }
}

}  // namespace trailvane
