// SPDX-License-Identifier: GPL-3.0-or-later
// The runner over Qt's thread pool: every item once, the caller's floating-point environment on
// every thread, and an item's exception handed back to the caller; the window's own pool runs
// every item once too, on threads below the caller's priority.

#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <QThread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "parallel/BackgroundPool.h"
#include "parallel/ThreadPoolRunner.h"

namespace trailvane {
namespace {

TEST(ThreadPoolRunner, CallsEveryItemOnce) {
    for (const std::size_t count : {0U, 1U, 2U, 7U, 1000U}) {
        SCOPED_TRACE(count);
        std::vector<std::atomic<int>> calls(count);
        ThreadPoolRunner().ForEach(count, [&](std::size_t i) { ++calls[i]; });
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(calls[i].load(), 1) << "item " << i;
        }
    }
}

// Holds the first items until another thread has taken one, so that the pool's threads work too.
class TwoThreadsMeet {
public:
    void Arrive() {
        std::unique_lock lock(m_mutex);
        m_threads.insert(std::this_thread::get_id());
        m_changed.notify_all();
        // A pool with no free thread leaves the caller alone: wait a bounded time for a second.
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_threads.size() > 1; });
    }
    std::size_t Threads() {
        const std::lock_guard lock(m_mutex);
        return m_threads.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::thread::id> m_threads;
};

// The pool's threads were made before the caller chose another rounding; each item must still
// round as the caller does, or the same night would give other last bits on other threads.
TEST(ThreadPoolRunner, RunsEveryItemInTheCallersRounding) {
    if (std::thread::hardware_concurrency() < 2) {
        GTEST_SKIP() << "one core: the runner uses no other thread";
    }
    ThreadPoolRunner().ForEach(8, [](std::size_t) {});
    const int before = std::fegetround();
    ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
    TwoThreadsMeet meeting;
    std::atomic<int> otherRounding{0};
    ThreadPoolRunner().ForEach(64, [&](std::size_t) {
        meeting.Arrive();
        if (std::fegetround() != FE_UPWARD) {
            ++otherRounding;
        }
    });
    std::fesetround(before);
    EXPECT_GT(meeting.Threads(), 1U);
    EXPECT_EQ(otherRounding.load(), 0);
    // The pool's threads get their own environment back afterwards.
    std::atomic<int> upward{0};
    ThreadPoolRunner().ForEach(64, [&](std::size_t) {
        if (std::fegetround() == FE_UPWARD) {
            ++upward;
        }
    });
    EXPECT_EQ(upward.load(), 0);
}

TEST(ThreadPoolRunner, HandsAnItemsExceptionToTheCaller) {
    // So many items that the other threads cannot run through them all while item 3's exception
    // unwinds (ten thousand could: a first exception's unwinding takes longer than that, and a
    // loaded machine may pause its thread besides).
    constexpr std::size_t Items = 100'000'000;
    std::atomic<std::size_t> calls{0};
    EXPECT_THROW(ThreadPoolRunner().ForEach(Items,
                                            [&](std::size_t i) {
                                                ++calls;
                                                if (i == 3) {
                                                    throw std::runtime_error("item 3");
                                                }
                                            }),
                 std::runtime_error);
    // The items not yet started when item 3 failed are left out.
    EXPECT_LT(calls.load(), Items);
    // And the runner works again afterwards.
    std::atomic<int> again{0};
    ThreadPoolRunner().ForEach(50, [&](std::size_t) { ++again; });
    EXPECT_EQ(again.load(), 50);
}

// The calling thread's priority as its system ranks it, higher for a thread served first.
int ThreadPriority() {
#ifdef __linux__
    return -getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
#else
    return static_cast<int>(QThread::currentThread()->priority());
#endif
}

TEST(BackgroundPool, RunsEveryItemOnceBelowTheCallersPriority) {
    BackgroundPool background;
    std::vector<std::atomic<int>> calls(1000);
    background.Runner().ForEach(calls.size(), [&](std::size_t i) { ++calls[i]; });
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].load(), 1) << "item " << i;
    }
    // A task of the work itself, as the window starts one, goes below the caller's priority: on a
    // pool of its own, whose threads have run nothing yet.
#ifdef __linux__
    if (getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) >= 19) {
        GTEST_SKIP() << "started at the lowest priority: nothing is lower";
    }
#endif
    BackgroundPool fresh;
    std::atomic<bool> lower{false};
    fresh.Pool().start([&] {
        const int before = ThreadPriority();
        BackgroundPool::EnterBackground();
        lower = ThreadPriority() < before;
    });
    fresh.Pool().waitForDone();
    EXPECT_TRUE(lower.load());
}

}  // namespace
}  // namespace trailvane
