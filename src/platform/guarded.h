#pragma once

#include <mutex>
#include <utility>

// A value shared with worker threads; every access holds its lock.
template <class T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T initial) : value(std::move(initial)) {}
    T get() const {
        std::lock_guard<std::mutex> lock(mutex);
        return value;
    }
    void set(T v) {
        std::lock_guard<std::mutex> lock(mutex);
        value = std::move(v);
    }
    // Runs f on the value under the lock and returns what f returns.
    template <class F>
    auto with(F&& f) {
        std::lock_guard<std::mutex> lock(mutex);
        return f(value);
    }
    template <class F>
    auto with(F&& f) const {
        std::lock_guard<std::mutex> lock(mutex);
        return f(value);
    }

private:
    mutable std::mutex mutex;
    T value{};
};

// A two-dimensional text array with inclusive bounds 0..lastRow and 0..lastColumn; a bound of
// -1 leaves it empty.
