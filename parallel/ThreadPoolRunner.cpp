// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/ThreadPoolRunner.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

namespace trailvane {

namespace {

class PoolRunner final : public ParallelRunner {
public:
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) const override {
        std::atomic<std::size_t> next{0};
        // Each thread takes the next item until none is left, so a slow item holds up no other.
        const auto work = [&] {
            for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                body(i);
            }
        };
        QSemaphore done;
        int started = 0;
        const auto helpers = static_cast<int>(std::min<std::size_t>(
            count - 1, static_cast<std::size_t>(std::max(QThread::idealThreadCount() - 1, 0))));
        QThreadPool* pool = QThreadPool::globalInstance();
        // Only threads free now: one queued behind a busy pool would leave this call waiting.
        while (started < helpers && pool->tryStart([&] {
            work();
            done.release();
        })) {
            ++started;
        }
        work();
        done.acquire(started);
    }
};

}  // namespace

const ParallelRunner& ThreadPoolRunner() {
    static const PoolRunner runner;
    return runner;
}

}  // namespace trailvane
