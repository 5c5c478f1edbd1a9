#include "common/key_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace pendolia {
namespace {

KeyList listOf(const std::vector<std::string>& keys)
{
    KeyList list;
    for (const auto& key : keys) {
        list.bytes += key;
        list.end();
    }
    return list;
}

std::vector<std::string_view> viewsOf(const std::vector<std::string>& keys)
{
    return std::vector<std::string_view>(keys.begin(), keys.end());
}

std::vector<std::uint32_t> stableSorted(const std::vector<std::string>& keys)
{
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    return order;
}

// Keys that differ only past the sixteen bytes packed, by a zero byte against a missing one,
// by bytes above 0x7F, or not at all: the order is a stable sort's, for keys in one buffer and
// for keys seen where they lie.
TEST(OrderOfKeys, IsTheOrderOfAStableSortOfTheKeys)
{
    using namespace std::string_literals;
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"b", "a", "b", "a"},
        {"ab"s, "ab\0"s, "ab"s, "a"s, ""s, "\0"s, ""s},
        {"\xC3\xB1", "z", "\x7F", "\x80"},
        {"0123456789abcdefZ", "0123456789abcdefA", "0123456789abcdef", "0123456789abcdefA"},
        {"0123456789abcdeZ", "0123456789abcdeA", "0123456789abcd", "0123456789abcdeA"},
    };
    for (const auto& keys : cases) {
        SCOPED_TRACE(keys.size());
        EXPECT_EQ(orderOfKeys(listOf(keys)), stableSorted(keys));
        EXPECT_EQ(orderOfKeys(viewsOf(keys)), stableSorted(keys));
    }
}

TEST(OrderOfKeys, ManyKeysWithFewBytesAndManyTies)
{
    std::mt19937 random(11);
    for (const std::size_t length : {3u, 9u, 20u}) {
        std::vector<std::string> keys;
        for (int i = 0; i < 5000; ++i) {
            std::string key(length, '0');
            for (auto& c : key)
                c = static_cast<char>("\0\1a\xFF"[random() % 4]);
            key.resize(random() % (length + 1));
            keys.push_back(key);
        }
        SCOPED_TRACE(length);
        EXPECT_EQ(orderOfKeys(listOf(keys)), stableSorted(keys));
    }
}

} // namespace
} // namespace pendolia
