#pragma once
// Independent pieces of one job (the two seasons of a build, the scans of a scoring table) run
// side by side, each on its own thread.
#include <cstddef>
#include <functional>

namespace pendolia {

// Runs work(0) … work(count - 1) at the same time, each on its own thread (the last on the calling
// one), and returns when all have ended. The pieces must touch separate data. The first failure,
// in index order, is rethrown. Progress reported by a piece on another thread reaches no listener.
void eachAtOnce(std::size_t count, const std::function<void(std::size_t)>& work);

} // namespace pendolia
