// SPDX-License-Identifier: GPL-3.0-or-later
// Threads of the window's own for the analysis, below the GUI thread's priority.
#pragma once

#include <QThreadPool>
#include <memory>

#include "base/Parallel.h"

namespace trailvane {

// A thread pool for long work beside the GUI thread, one thread a core, each below the GUI
// thread's priority: the GUI thread gets a core the moment an event comes, the work every core it
// leaves. Qt's own helpers, which scale and convert pictures on the global pool while the GUI
// thread waits, are never queued behind this work. Defined beside ThreadPoolRunner().
class BackgroundPool {
public:
    BackgroundPool();
    // Waits for the work under way.
    ~BackgroundPool();
    BackgroundPool(const BackgroundPool&) = delete;
    BackgroundPool& operator=(const BackgroundPool&) = delete;

    // Where a task of the work is started (QtConcurrent::run, QThreadPool::start); the task
    // calls EnterBackground() first.
    QThreadPool& Pool() { return m_pool; }
    // Puts the calling thread below normal priority for the rest of its life, once a thread: on
    // Linux five steps nicer than it was (Qt's lower priorities mean nothing to its scheduler,
    // and its idle class would starve the work under any other load), elsewhere
    // QThread::LowPriority.
    static void EnterBackground();
    // Runs items on this pool's threads as ThreadPoolRunner() does on the global pool's.
    const ParallelRunner& Runner() const;

private:
    QThreadPool m_pool;
    std::unique_ptr<const ParallelRunner> m_runner;
};

}  // namespace trailvane
