// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel/ThreadPoolRunner.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cfenv>
#include <exception>
#include <mutex>

namespace trailvane {

namespace {

// Puts a pool thread in the caller's floating-point environment for one call, and back after.
class BorrowedEnvironment {
public:
    explicit BorrowedEnvironment(const std::fenv_t& caller) {
        std::fegetenv(&m_own);
        std::fesetenv(&caller);
    }
    ~BorrowedEnvironment() { std::fesetenv(&m_own); }
    BorrowedEnvironment(const BorrowedEnvironment&) = delete;
    BorrowedEnvironment& operator=(const BorrowedEnvironment&) = delete;

private:
    std::fenv_t m_own{};
};

class PoolRunner final : public ParallelRunner {
public:
    void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) const override {
        if (count == 0) {
            return;
        }
        std::fenv_t environment{};
        std::fegetenv(&environment);
        std::atomic<std::size_t> next{0};
        std::exception_ptr failure;
        std::mutex failureMutex;
        // Each thread takes the next item until none is left, so a slow item holds up no other.
        const auto work = [&]() noexcept {
            try {
                for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                    body(i);
                }
            } catch (...) {
                next.store(count);
                const std::lock_guard lock(failureMutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        };
        QSemaphore done;
        int started = 0;
        const auto helpers = static_cast<int>(std::min<std::size_t>(
            count - 1, static_cast<std::size_t>(std::max(QThread::idealThreadCount() - 1, 0))));
        QThreadPool* pool = QThreadPool::globalInstance();
        // Only threads free now: one queued behind a busy pool would leave this call waiting.
        while (started < helpers && pool->tryStart([&] {
            {
                const BorrowedEnvironment borrowed(environment);
                work();
            }
            done.release();
        })) {
            ++started;
        }
        work();
        done.acquire(started);
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
};

}  // namespace

const ParallelRunner& ThreadPoolRunner() {
    static const PoolRunner runner;
    return runner;
}

ThreadPoolScope::~ThreadPoolScope() {
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace trailvane
