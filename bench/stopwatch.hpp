#pragma once
// How long a piece of a benchmark takes, by the steady clock.
#include <chrono>

// Runs `f` and returns the time it took in seconds.
template <typename F>
double seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same in milliseconds.
template <typename F>
double milliseconds(F&& f)
{
    return seconds(f) * 1000;
}
