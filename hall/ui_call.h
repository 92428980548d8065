#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Hall {

// Runs `work` on the thread of `context` (the UI thread) and waits for its result, for at most
// `timeout` and only while `stopping` is unset: a busy or stopping UI thread never holds a
// server thread for long. Work that has not started when the wait ends is not done at all.
template <typename T>
std::optional<T> callOnThreadOf(QObject *context, std::function<T()> work,
                                std::chrono::milliseconds timeout,
                                const std::atomic<bool> &stopping)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool abandoned = false;
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    QMetaObject::invokeMethod(
        context,
        [shared, work = std::move(work)] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->abandoned)
                    return;
            }
            T value = work();
            std::lock_guard lock(shared->mutex);
            shared->result = std::move(value);
            shared->done.notify_all();
        },
        Qt::QueuedConnection);

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(shared->mutex);
    while (!shared->result) {
        if (stopping || std::chrono::steady_clock::now() >= deadline) {
            shared->abandoned = true;
            return std::nullopt;
        }
        shared->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return shared->result;
}

} // namespace Hall
