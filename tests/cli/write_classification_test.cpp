// pendolia-cli write-classification, end to end through Jet files.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/classification_race_dbs.hpp"

namespace pendolia {
namespace {

using test::ClassificationFederation;
using test::CliResult;

// Splits the bytes at each CR LF without keeping the separators. A final piece without CR LF is
// kept with a "<no CR LF>" marker so a comparison fails visibly. For example, "a\r\nb" gives {"a",
// "b<no CR LF>"}, while text ending in CR LF gives no empty last entry.
std::vector<std::string> crlfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

TEST(WriteClassificationCommand, WritesTheDocumentOfTheListedRows)
{
    ClassificationFederation fed;
    // A destination ending in "/" names a folder. The file inside it is named after the race, so
    // race 12 gives Claf12.txt.
    const std::string out = (fed.dir / "salida").string() + "/";
    CliResult r = fed.run({"--json", "write-classification", "--race", "12", "--season", "2008", "--other-season",
                           "2007", "--dest", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(r.out);
    const auto file = fed.dir / "salida" / "Claf12.txt";
    EXPECT_EQ(j.at("message"), "EL Archivo " + file.string() + " ha sido Grabado");
    EXPECT_EQ(j.at("file"), file.string());

    // 17 heading lines come before the rows, so 19 lines means exactly two classified rows.
    std::vector<std::string> lines = crlfLines(test::readFile(file));
    ASSERT_EQ(lines.size(), 17u + 2u); // the two clocked rows of the quota
    // The escapes are split into separate literals because a hex escape would otherwise swallow
    // the following letters A or S as more hex digits.
    EXPECT_EQ(lines[2], std::string(39, ' ') + "GRAN PREMIO PE\xD1" "AS");
    EXPECT_EQ(lines[10].substr(0, 26), "             N\xBA de Club : ");
    EXPECT_EQ(lines[17].substr(0, 49), "1   E  07-123456    M I JUAN PE\xD1" "A                ");
    EXPECT_EQ(lines[18].substr(0, 24), "2   ESP07-9           I ");
    for (std::size_t i = 17; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 99u);
}

TEST(WriteClassificationCommand, DisketteDriveAndLowerCaseCode)
{
    ClassificationFederation fed;
    const auto floppy = fed.dir / "floppy";
    std::filesystem::create_directory(floppy);
    // Maps drive A to the floppy folder. Both an empty --dest and "A:\\" must then write into that
    // folder.
    ASSERT_EQ(fed.run({"config", "set", "unidad.A=" + floppy.string()}).exitCode, 0);
    for (const char* dest : {"", "A:\\"}) {
        // Race "AB7" must produce the lowercase file name Clafab7.txt. Its 18 lines are the 17
        // heading lines plus one row.
        CliResult r = fed.run({"write-classification", "--race", "AB7", "--season", "2008", "--dest", dest});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "EL Archivo " + (floppy / "Clafab7.txt").string() + " ha sido Grabado\n");
        EXPECT_EQ(crlfLines(test::readFile(floppy / "Clafab7.txt")).size(), 18u);
    }
}

TEST(WriteClassificationCommand, NothingIsWrittenForARaceThatCannotBeListed)
{
    ClassificationFederation fed;
    const auto out = fed.dir / "salida";
    // For each of these races the command must exit 1 with the race named on stderr. The output
    // folder must never be created, which shows nothing is written before the race is found
    // listable.
    for (const char* race : {"Z0", "NR", "77"}) {
        CliResult r = fed.run({"write-classification", "--race", race, "--season", "2007", "--dest",
                               out.string() + "/"});
        EXPECT_EQ(r.exitCode, 1) << race;
        EXPECT_NE(r.err.find(race), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));

    // A destination that cannot be created is named.
    const std::string deep = (fed.dir / "no" / "existe").string() + "/";
    // The parent folder "no" does not exist, so the destination cannot be made. The command must
    // exit 1 and name the full path it was given.
    CliResult r = fed.run({"write-classification", "--race", "12", "--season", "2007", "--dest", deep});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(deep), std::string::npos) << r.err;
}

} // namespace
} // namespace pendolia
