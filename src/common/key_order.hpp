#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pendolia {

// Keys made one after the other into one buffer: each key's bytes are appended to `bytes`, then
// end() closes it. No key costs an allocation of its own.
struct KeyList {
    std::string bytes;
    std::vector<std::size_t> ends; // where each key ends in `bytes`

    void end() { ends.push_back(bytes.size()); }
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t i) const
    {
        const std::size_t from = i == 0 ? 0 : ends[i - 1];
        return std::string_view(bytes).substr(from, ends[i] - from);
    }
};

// The positions of the keys in the byte order of the keys (bytes compared as unsigned, a key that
// is the start of another before it), equal keys in the order of their positions: the order a
// stable sort of the keys gives, without moving the keys.
std::vector<std::uint32_t> orderOfKeys(const KeyList& keys);
std::vector<std::uint32_t> orderOfKeys(const std::vector<std::string_view>& keys);

} // namespace pendolia
