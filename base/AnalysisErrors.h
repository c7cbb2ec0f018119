// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"

namespace trailvane {

// A chart calibration that cannot be read, is out of range, or a star fit that is refused.
class CalibrationError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// Trails from which no radiant can be found: too few, all on one line, or parallel on the chart.
class RadiantError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// A shower table that cannot be read; names the line.
class ShowerTableError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// A star designation that the catalogue does not know, or a catalogue line that cannot be read.
class StarError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

// A chart that cannot be made as asked: its scale, size, field or limiting magnitude.
class ChartError : public TrailvaneError {
public:
    using TrailvaneError::TrailvaneError;
};

}  // namespace trailvane
