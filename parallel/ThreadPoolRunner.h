// SPDX-License-Identifier: GPL-3.0-or-later
// A ParallelRunner over Qt's own thread pool, behind a header free of Qt, so that the command
// line and the window alike hand one to the analysis.
#pragma once

#include "base/Parallel.h"

namespace trailvane {

// Runs the items on this thread and on as many of the global thread pool's threads as are free
// at the start, up to one a core in all; never waits for a thread to come free, so it may be
// called from a task of the same pool. Each item runs in the calling thread's floating-point
// environment (rounding, and the x87's precision where maths libraries use it), so that the
// answer does not depend on which thread ran an item. An item that throws stops the items not
// yet started; the first exception is thrown again here once every started item has returned.
const ParallelRunner& ThreadPoolRunner();

// For a program without a QCoreApplication (whose end does the same): on leaving the scope,
// waits for the global thread pool's work and joins its threads. Idle threads otherwise live on
// until they expire, and on Windows the process would wait for them at its end.
class ThreadPoolScope {
public:
    ThreadPoolScope() = default;
    ~ThreadPoolScope();
    ThreadPoolScope(const ThreadPoolScope&) = delete;
    ThreadPoolScope& operator=(const ThreadPoolScope&) = delete;
};

}  // namespace trailvane
