#include "common/key_order.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace pendolia {

namespace {

// Keys: anything with size() and operator[] giving a std::string_view.
template <class Keys>
std::vector<std::uint32_t> keyOrder(const Keys& keys)
{
    // Each key's first sixteen bytes packed into two numbers (byte order kept, missing bytes as
    // zero), sorted a byte at a time from the last (a radix sort: each pass keeps the order of
    // the one before among equal bytes, so equal packs stay in the order of their positions),
    // skipping a byte every key has alike. Keys alike in those sixteen bytes are then told apart
    // whole where they can differ: one longer than sixteen bytes, or of another length.
    struct Packed {
        std::uint64_t head, next;
        std::uint32_t at;
    };
    auto packed = [](std::string_view key, std::size_t from) {
        std::uint64_t k = 0;
        for (std::size_t i = from; i < from + 8; ++i)
            k = (k << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        return k;
    };
    const std::size_t n = keys.size();
    std::vector<Packed> items(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view key(keys[i]);
        items[i] = {packed(key, 0), packed(key, 8), static_cast<std::uint32_t>(i)};
    }
    // Byte b of a pack, 0 the last of `next`, 15 the first of `head`.
    auto byteOf = [](const Packed& p, int b) {
        return static_cast<unsigned>(b < 8 ? (p.next >> (8 * b)) & 0xFF : (p.head >> (8 * (b - 8))) & 0xFF);
    };
    std::vector<std::array<std::size_t, 256>> counts(16);
    for (auto& c : counts)
        c.fill(0);
    for (const Packed& p : items)
        for (int b = 0; b < 16; ++b)
            ++counts[static_cast<std::size_t>(b)][byteOf(p, b)];
    std::vector<Packed> passed(n);
    for (int b = 0; b < 16; ++b) {
        auto& count = counts[static_cast<std::size_t>(b)];
        if (std::find(count.begin(), count.end(), n) != count.end())
            continue; // every key has this byte alike
        std::size_t start = 0;
        for (auto& c : count) {
            const std::size_t here = c;
            c = start;
            start += here;
        }
        for (const Packed& p : items)
            passed[count[byteOf(p, b)]++] = p;
        items.swap(passed);
    }
    for (std::size_t from = 0; from < n;) {
        std::size_t to = from + 1;
        const std::size_t length = keys[items[from].at].size();
        bool whole = length <= 16;
        while (to < n && items[to].head == items[from].head && items[to].next == items[from].next) {
            whole = whole && keys[items[to].at].size() == length;
            ++to;
        }
        if (!whole) {
            std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(from),
                             items.begin() + static_cast<std::ptrdiff_t>(to),
                             [&](const Packed& a, const Packed& b) { return std::string_view(keys[a.at]) < std::string_view(keys[b.at]); });
        }
        from = to;
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = items[i].at;
    return order;
}

} // namespace

std::vector<std::uint32_t> orderOfKeys(const KeyList& keys)
{
    return keyOrder(keys);
}

std::vector<std::uint32_t> orderOfKeys(const std::vector<std::string_view>& keys)
{
    return keyOrder(keys);
}

} // namespace pendolia
