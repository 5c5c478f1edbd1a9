// libFuzzer target: arbitrary bytes as a race database (palNN.mdb) through the reader and on to
// Grupo D, Grupo C and the race classification. See race_db_entry.hpp.
//
//     make fuzz                       # FUZZ_TIME seconds at low priority
//     build-fuzz/fuzz/race_db_fuzzer -runs=0 fuzz/corpus    # the seeds once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "race_db_entry.hpp"

namespace {

std::filesystem::path scratch;
std::unique_ptr<pendolia::WorkStore> work;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libmdb runs here, not in a child process: the fuzzer must see its crashes and its coverage.
    pendolia::setJetReading(pendolia::JetReading::InProcess);
    std::string dir = (std::filesystem::temp_directory_path() / "pendolia-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data()))
        std::abort();
    scratch = dir;
    work = std::make_unique<pendolia::WorkStore>(":memory:");
    std::atexit([] {
        work.reset();
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)pendolia::fuzzing::runRaceDbInput(data, size, scratch, work.get());
    return 0;
}
