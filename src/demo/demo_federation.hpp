#pragma once
// A believable demo federation: two consecutive seasons of race databases (clubs, members,
// pigeons, races with their prize lists) and a conditions record under which a good number of
// pigeons rank in every Grupo D category and a few reach the Grupo C targets. The same seed always
// gives the same federation, byte for byte.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/conditions.hpp"
#include "demo/jet_writer.hpp"

namespace pendolia {

struct DemoOptions {
    std::uint64_t seed = 1;
    int firstSeason = 2025; // the second season is the year after
    // Replace conditions the settings already hold (else the demo is refused).
    bool force = false;
};

// The demo refused because the data folder's settings already hold conditions.
class DemoRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DemoSeason {
    int year = 0;
    std::string databaseName;     // "pal25.mdb"
    std::string descriptionName;  // "pal25.json"
    std::vector<JetTable> tables; // concurso, coldeta, socios, club (the race table layouts)
};

struct DemoFederation {
    std::vector<DemoSeason> seasons; // first season, second season
    // The conditions record, every field set but `ruta` (the folder is the caller's).
    Conditions conditions;
    // Rings that reach the Grupo C targets when judged as "Macho" / as "Hembra".
    std::vector<std::string> grupoCMales;
    std::vector<std::string> grupoCFemales;
};

DemoFederation makeDemoFederation(const DemoOptions& options = {});

// Writes every season's race database (Jet 4) and its JSON description into `folder`, created
// when missing. Throws JetWriteError or RaceJsonError naming the file that failed.
void writeDemoSeasons(const DemoFederation& demo, const std::filesystem::path& folder);

// The folder as a path text for `ruta`: absolute and ending with the separator, so that the text
// followed by "pal25.mdb" names the database.
std::string demoFolderText(const std::filesystem::path& folder);

class SettingsStore;

// The whole demo for a data folder: the seasons written to `folder`, and the conditions and the
// category D folder of `settings` pointed at them (what `pendolia-cli demo` and the first start
// of the windows do). The conditions and the folder are written in one transaction. Settings that
// already hold conditions are not replaced unless `options.force`: DemoRefused, nothing written.
DemoFederation installDemoFederation(SettingsStore& settings, const std::filesystem::path& folder,
                                     const DemoOptions& options = {});

} // namespace pendolia
