#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "common/early_writeback.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
using pendolia::test::TempDir;

namespace {

std::string contentOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Asking for the writing to disk changes nothing in the files, whether they are being written,
// appear only later or never exist, and the asking ends with the object.
TEST(EarlyWriteback, LeavesTheFilesAsTheyAreWrittenAndEndsWithItsObject)
{
    TempDir dir;
    const auto written = dir / "registro";
    const auto later = dir / "despues";
    std::string expected;
    {
        std::ofstream(written, std::ios::binary) << "inicio\n";
        expected = "inicio\n";
        const EarlyWriteback early({written, later, dir / "nunca"});
        std::ofstream out(written, std::ios::binary | std::ios::app);
        for (int i = 0; i < 200; ++i) {
            const std::string line = "fila " + std::to_string(i) + " " + std::string(5000, 'x') + "\n";
            out << line << std::flush;
            expected += line;
            if (i == 100)
                std::ofstream(later, std::ios::binary) << "aparece";
            if (i % 20 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(contentOf(written), expected);
    EXPECT_EQ(contentOf(later), "aparece");
    EXPECT_FALSE(std::filesystem::exists(dir / "nunca"));
}

} // namespace
