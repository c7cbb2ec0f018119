// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/MeteorRecord.h"

namespace trailvane::support {

// The records a predicate keeps, with their slots counted from 1, as the window hands them on.
template <typename Keep>
std::vector<NumberedRecord> Numbered(std::span<const MeteorRecord> records, Keep keep) {
    std::vector<NumberedRecord> kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (keep(records[i])) {
            kept.push_back({static_cast<std::int32_t>(i) + 1, records[i]});
        }
    }
    return kept;
}

}  // namespace trailvane::support
