#include "common/at_once.hpp"

#include <exception>
#include <thread>
#include <vector>

namespace pendolia {

void eachAtOnce(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::vector<std::exception_ptr> failures(count);
    auto run = [&](std::size_t i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count);
    try {
        for (std::size_t i = 0; i + 1 < count; ++i)
            threads.emplace_back(run, i);
    } catch (...) {
        // No thread to be had: what did not start runs here, one piece after the other.
        for (std::size_t i = threads.size(); i + 1 < count; ++i)
            run(i);
    }
    if (count > 0)
        run(count - 1);
    for (auto& t : threads)
        t.join();
    for (const auto& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

} // namespace pendolia
