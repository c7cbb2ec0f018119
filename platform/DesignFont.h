// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace trailvane {

// The design's font, or the closest installed one that fits the designed text widths.
QFont DesignFont();

}  // namespace trailvane
