#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

namespace pendolia {

// A stable sort for the short runs the chain sorts by the hundred thousand (one pigeon's results):
// a few elements are put in place by shifting, without the buffer std::stable_sort takes for
// every call; longer ranges go to std::stable_sort. Equal elements keep their order either way.
template <class It, class Less>
void stableSortSmall(It first, It last, Less less)
{
    constexpr std::ptrdiff_t kShifted = 24;
    if (std::distance(first, last) > kShifted) {
        std::stable_sort(first, last, less);
        return;
    }
    if (first == last)
        return;
    for (It i = std::next(first); i != last; ++i) {
        if (!less(*i, *std::prev(i)))
            continue; // already after everything before it
        auto moving = std::move(*i);
        It hole = i;
        do {
            *hole = std::move(*std::prev(hole));
            --hole;
        } while (hole != first && less(moving, *std::prev(hole)));
        *hole = std::move(moving);
    }
}

} // namespace pendolia
