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

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "parallel/BackgroundPool.h"

namespace trailvane {

namespace {

#ifdef __linux__
// How much nicer than the GUI thread the background threads run: a third of its weight, so that
// it takes a core from them the moment it wakes, while they still outweigh niced batch work.
constexpr int BackgroundNiceness = 5;
constexpr int MaxNiceness = 19;
#endif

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
    // Runs on the pool's threads, which must outlive the runner; each of them calls `enter`, when
    // given, before its first item.
    explicit PoolRunner(QThreadPool& pool, void (*enter)() = nullptr)
        : m_pool(pool), m_enter(enter) {}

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
        // Only threads free now: one queued behind a busy pool would leave this call waiting.
        while (started < helpers && m_pool.tryStart([&] {
            if (m_enter != nullptr) {
                m_enter();
            }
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

private:
    QThreadPool& m_pool;
    void (*m_enter)();
};

}  // namespace

const ParallelRunner& ThreadPoolRunner() {
    static const PoolRunner runner(*QThreadPool::globalInstance());
    return runner;
}

BackgroundPool::BackgroundPool()
    : m_runner(std::make_unique<PoolRunner>(m_pool, &BackgroundPool::EnterBackground)) {}

void BackgroundPool::EnterBackground() {
    thread_local bool lowered = false;
    if (lowered) {
        return;
    }
    lowered = true;
#ifdef __linux__
    // Qt's priorities below normal mean nothing to Linux's scheduler; a thread's own nice value
    // does. Counted from the thread's own, so a program started under nice goes lower still.
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, thread);
    if (errno == 0) {
        setpriority(PRIO_PROCESS, thread, std::min(own + BackgroundNiceness, MaxNiceness));
    }
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

BackgroundPool::~BackgroundPool() {
    m_pool.waitForDone();
}

const ParallelRunner& BackgroundPool::Runner() const {
    return *m_runner;
}

ThreadPoolScope::~ThreadPoolScope() {
    QThreadPool::globalInstance()->waitForDone();
}

}  // namespace trailvane
