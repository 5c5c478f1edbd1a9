#include "common/small_sort.hpp"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace pendolia {
namespace {

// Every length around the point where the shifting gives way to std::stable_sort, with few keys
// (many ties) and with many: the order is the one std::stable_sort gives, ties included.
TEST(StableSortSmall, GivesTheOrderOfAStableSortTiesIncluded)
{
    std::mt19937 random(7);
    auto byKey = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
    for (int keys : {2, 5, 1000}) {
        for (int length = 0; length <= 40; ++length) {
            SCOPED_TRACE("keys " + std::to_string(keys) + ", length " + std::to_string(length));
            std::vector<std::pair<int, int>> items;
            for (int i = 0; i < length; ++i)
                items.emplace_back(static_cast<int>(random() % keys), i); // second: the place before sorting
            auto expected = items;
            std::stable_sort(expected.begin(), expected.end(), byKey);
            stableSortSmall(items.begin(), items.end(), byKey);
            EXPECT_EQ(items, expected);
        }
    }
}

} // namespace
} // namespace pendolia
