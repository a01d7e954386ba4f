#include "cli/disc/title_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <numeric>
#include <thread>

#include "cli/run/interrupt.h"

namespace tamomakemenu {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(100);
// A title's sound is muxed after its pictures: the share of it they take.
constexpr double kVideoShare = 0.95;

// What the threads share: which title comes next, how far each one is, and
// the first failure.
class TitleQueue {
public:
    explicit TitleQueue(const std::vector<TitleWork>& titles) : m_titles(titles), m_frames(titles.size()), m_done(titles.size()) {
        m_order.resize(titles.size());
        std::iota(m_order.begin(), m_order.end(), size_t{0});
        // The longest first: the last to start are the shortest, and the
        // threads end close together.
        std::stable_sort(m_order.begin(), m_order.end(),
                         [&](size_t a, size_t b) { return titles[a].seconds > titles[b].seconds; });
        for (auto& frames : m_frames) frames = 0;
        for (auto& done : m_done) done = false;
    }

    // Makes titles until none is left or the work is to stop.
    void Work() {
        const auto stopRequested = [this] { return m_failed.load() || PendingInterrupt() != 0; };
        for (;;) {
            const size_t next = m_next.fetch_add(1);
            if (next >= m_order.size() || stopRequested()) break;
            const size_t index = m_order[next];
            {
                const std::lock_guard<std::mutex> lock(m_lock);
                m_started.push_back(index);
            }
            TitleJob job = m_titles[index].job;
            job.framesWritten = &m_frames[index];
            try {
                MakeTitle(job, stopRequested);
                m_done[index] = true;
            } catch (...) {
                Failed(std::current_exception());
                break;
            }
        }
        ++m_ended;
    }

    size_t Ended() const { return m_ended.load(); }

    int Percent() const {
        double total = 0, done = 0;
        for (size_t index = 0; index < m_titles.size(); ++index) {
            const TitleWork& title = m_titles[index];
            total += title.seconds;
            double share = 1;
            if (!m_done[index]) {
                const double frames = static_cast<double>(m_frames[index].load());
                share = title.expectedFrames > 0
                            ? kVideoShare * std::min(1.0, frames / static_cast<double>(title.expectedFrames))
                            : 0;
            }
            done += title.seconds * share;
        }
        return total > 0 ? static_cast<int>(std::floor(done * 100.0 / total)) : 100;
    }

    // The titles begun since the last call.
    std::vector<size_t> NewlyStarted() {
        const std::lock_guard<std::mutex> lock(m_lock);
        std::vector<size_t> started;
        started.swap(m_started);
        return started;
    }

    std::exception_ptr Failure() {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_failure;
    }

private:
    void Failed(std::exception_ptr failure) {
        const std::lock_guard<std::mutex> lock(m_lock);
        // The first failure is the one to tell: the others it stopped say
        // only that they were stopped.
        if (!m_failure) m_failure = failure;
        m_failed = true;
    }

    const std::vector<TitleWork>& m_titles;
    std::vector<size_t> m_order;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_ended{0};
    std::vector<std::atomic<int64_t>> m_frames;
    std::vector<std::atomic<bool>> m_done;
    std::atomic<bool> m_failed{false};
    std::mutex m_lock;
    std::vector<size_t> m_started;
    std::exception_ptr m_failure;
};

}  // namespace

void MakeTitles(const std::vector<TitleWork>& titles, int atOnce, const std::function<void(size_t index)>& started,
                const std::function<void(int percent)>& show) {
    TitleQueue queue(titles);
    const size_t threads = std::max<size_t>(1, std::min<size_t>(titles.size(), static_cast<size_t>(std::max(1, atOnce))));
    std::vector<std::thread> workers;
    {
        const SignalsBlocked blocked;
        try {
            for (size_t count = 0; count < threads; ++count) workers.emplace_back([&queue] { queue.Work(); });
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones it gave do the work,
            // or, given none, the failure is told.
            if (workers.empty()) throw;
        }
    }
    const auto report = [&] {
        for (const size_t index : queue.NewlyStarted()) started(index);
        show(queue.Percent());
    };
    while (queue.Ended() < workers.size()) {
        report();
        std::this_thread::sleep_for(kPollInterval);
    }
    for (auto& worker : workers) worker.join();
    report();
    if (const std::exception_ptr failure = queue.Failure()) std::rethrow_exception(failure);
}

}  // namespace tamomakemenu
