#pragma once
// The data pages of a Jet file (as our Jet writer lays them out) and the ways a page named by a
// table's usage map can be spoiled, for the tests of damaged race databases.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pendolia::test {

inline std::size_t jetPageSize(const std::string& bytes)
{
    return bytes.size() > 0x14 && bytes[0x14] == 0 ? 2048 : 4096; // version 0 is Jet 3
}

inline std::uint32_t jetU32(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

// The data pages of each table, by the page of the table's definition (2 is the catalogue, 0
// the page that holds the usage maps).
inline std::map<std::uint32_t, std::vector<std::uint32_t>> jetDataPages(const std::string& bytes)
{
    const std::size_t size = jetPageSize(bytes);
    std::map<std::uint32_t, std::vector<std::uint32_t>> pages;
    for (std::size_t p = 1; (p + 1) * size <= bytes.size(); ++p)
        if (bytes[p * size] == 0x01 && bytes[p * size + 1] == 0x01)
            pages[jetU32(bytes, p * size + 4)].push_back(static_cast<std::uint32_t>(p));
    return pages;
}

// The data pages of the user table with the most of them (coldeta, in a season), and the
// definition page of another user table.
struct BiggestTable {
    std::vector<std::uint32_t> pages;
    std::uint32_t otherDefinition = 0;
};

inline BiggestTable jetBiggestTable(const std::string& bytes)
{
    BiggestTable out;
    std::uint32_t biggest = 0;
    const auto all = jetDataPages(bytes);
    for (const auto& [definition, pages] : all)
        if (definition > 2 && pages.size() > out.pages.size()) {
            biggest = definition;
            out.pages = pages;
        }
    for (const auto& [definition, pages] : all)
        if (definition > 2 && definition != biggest)
            out.otherDefinition = definition;
    return out;
}

enum class PageDamage {
    Zeroed,         // every byte zero, as a failed copy leaves it
    OtherKind,      // a page of another kind (a table definition's mark)
    OtherTablesData // a data page, but of another table
};

inline void spoilJetPage(std::string& bytes, std::uint32_t page, PageDamage how, std::uint32_t otherDefinition)
{
    const std::size_t size = jetPageSize(bytes);
    char* p = bytes.data() + page * size;
    switch (how) {
    case PageDamage::Zeroed:
        std::memset(p, 0, size);
        break;
    case PageDamage::OtherKind:
        p[0] = 0x02;
        break;
    case PageDamage::OtherTablesData:
        for (int i = 0; i < 4; ++i)
            p[4 + i] = static_cast<char>((otherDefinition >> (8 * i)) & 0xFF);
        break;
    }
}

} // namespace pendolia::test
