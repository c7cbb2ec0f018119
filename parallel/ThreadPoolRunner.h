// SPDX-License-Identifier: GPL-3.0-or-later
// A ParallelRunner over Qt's own thread pool, behind a header free of Qt, so that the command
// line and the window alike hand one to the analysis.
#pragma once

#include "base/Parallel.h"

namespace trailvane {

// Runs the items on this thread and on as many of the global thread pool's threads as are free
// at the start, up to one a core in all; never waits for a thread to come free, so it may be
// called from a task of the same pool.
const ParallelRunner& ThreadPoolRunner();

}  // namespace trailvane
