// Every file of the fuzzer's corpus (fuzz/corpus: seeds made by our writer and inputs the fuzzer
// kept) and every damaged file it found (fuzz/damaged) goes once through the fuzzer's own entry
// point, read the way the program reads race databases. None may crash the program: each one
// reads, or gives a RaceDbError that names the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/race_db_entry.hpp"
#include "support/test_support.hpp"

using namespace pendolia;
namespace fs = std::filesystem;

namespace {

const fs::path kFuzzDir = fs::path(PENDOLIA_SOURCE_DIR) / "fuzz";

std::vector<fs::path> filesIn(const fs::path& dir)
{
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.' && e.path().extension() != ".md")
                files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

fuzzing::RaceDbOutcome replay(const fs::path& input)
{
    const std::string bytes = test::readFile(input);
    test::TempDir dir;
    WorkStore work(dir / "grupod.db");
    return fuzzing::runRaceDbInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), dir.path(),
                                   &work);
}

} // namespace

// The seeds are sound seasons: they read whole and rank pigeons.
TEST(CorpusReplay, TheWriterSeedsReadAndRank)
{
    int seeds = 0;
    for (const auto& file : filesIn(kFuzzDir / "corpus")) {
        if (file.filename().string().rfind("season-", 0) != 0)
            continue;
        ++seeds;
        SCOPED_TRACE(file.filename().string());
        const auto outcome = replay(file);
        EXPECT_TRUE(outcome.opened);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.prizeRows, 3u);
        EXPECT_GT(outcome.rankedPigeons, 0u);
    }
    EXPECT_EQ(seeds, 2) << "the Jet 3 and Jet 4 seeds are missing from " << (kFuzzDir / "corpus");
}

TEST(CorpusReplay, EveryCorpusFileReadsOrGivesAMessageNamingTheFile)
{
    const auto files = filesIn(kFuzzDir / "corpus");
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto outcome = replay(file);
        if (!outcome.error.empty()) {
            EXPECT_NE(outcome.error.find("C:\\Datos\\pal07.mdb"), std::string::npos) << outcome.error;
        }
    }
}

// Files that crashed or hung libmdb, or our code, when read in the program's own process, each
// with its fate: read (the damaged part as Null) or refused with a message naming the file. A file
// added to fuzz/damaged needs its line here.
TEST(CorpusReplay, DamagedFilesHaveTheirDocumentedFate)
{
    struct Fate {
        const char* file;
        bool reads;         // else a message naming the file
        const char* detail; // what the message must also say ("" when the file reads)
    };
    const Fate fates[] = {
        // Besides the row whose field lies outside its page, concurso's usage map names page 5
        // (coldeta's definition) and coldeta's points past the end of the file: refused on the
        // first, before that row is reached.
        {"field-outside-page.mdb", false, "la página 5 de la tabla concurso no es una de sus páginas de datos"},
        // The seeds with coldeta's only data page (page 6) spoilt: zeroed, marked as another kind
        // of page, or claimed by another table (concurso). Its rows are lost, never read as a
        // season without them.
        {"coldeta-page-zeroed.mdb", false, "la página 6 de la tabla coldeta no es una de sus páginas de datos"},
        {"coldeta-page-of-another-kind.mdb", false, "la página 6 de la tabla coldeta no es una de sus páginas de datos"},
        {"coldeta-page-of-another-table.mdb", false, "la página 6 de la tabla coldeta no es una de sus páginas de datos"},
    };
    const auto files = filesIn(kFuzzDir / "damaged");
    ASSERT_FALSE(files.empty()) << "no damaged files in " << (kFuzzDir / "damaged");
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto* fate = std::find_if(std::begin(fates), std::end(fates),
                                        [&](const Fate& f) { return file.filename() == f.file; });
        ASSERT_NE(fate, std::end(fates)) << "no documented fate for " << file;
        const auto outcome = replay(file);
        if (fate->reads) {
            EXPECT_TRUE(outcome.opened);
            EXPECT_EQ(outcome.error, "");
        } else {
            EXPECT_NE(outcome.error.find("la base de datos C:\\Datos\\pal07.mdb está dañada: " + std::string(fate->detail)),
                      std::string::npos)
                << outcome.error;
        }
    }
}
