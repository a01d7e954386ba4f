#include "menu/task_pool.h"

#include <exception>
#include <utility>

namespace tamo {

TaskPool::TaskPool(unsigned workers, Task task) : m_task(std::move(task)) {
    m_threads.reserve(workers);
    for (unsigned index = 0; index < workers; ++index) {
        // A thread the system refuses, or whose start runs out of memory, is
        // done without; an exception leaving here would destroy the threads
        // already started while they run, which ends the process.
        try {
            m_threads.emplace_back([this] { WorkerLoop(); });
        } catch (const std::exception&) {
            break;
        }
    }
}

TaskPool::~TaskPool() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void TaskPool::Start(unsigned count) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_count = count;
        m_next = 0;
    }
    m_workReady.notify_all();
}

void TaskPool::Finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_next < m_count) RunNext(lock);
    m_batchDone.wait(lock, [this] { return m_running == 0; });
}

void TaskPool::RunNext(std::unique_lock<std::mutex>& lock) {
    const unsigned index = m_next++;
    ++m_running;
    lock.unlock();
    m_task(index);
    lock.lock();
    if (--m_running == 0 && m_next >= m_count) m_batchDone.notify_all();
}

void TaskPool::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_workReady.wait(lock, [this] { return m_quit || m_next < m_count; });
        if (m_quit) return;
        RunNext(lock);
    }
}

}  // namespace tamo
