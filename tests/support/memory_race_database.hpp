#pragma once
// A race database held in memory: the tables as rows, no file. It also records what the last
// coldeta scan asked for, so that a test can check what a reader reads.
#include <functional>
#include <string>
#include <vector>

#include "data/race_database.hpp"

namespace pendolia::test {

class MemoryRaceDatabase final : public RaceDatabase {
public:
    explicit MemoryRaceDatabase(std::string shownPath = "C:\\Datos\\pal07.mdb") : RaceDatabase(std::move(shownPath)) {}

    std::vector<ConcursoRow> races;
    std::vector<ColdetaRow> rows;
    std::vector<SocioRow> members;
    std::vector<ClubRow> clubList;

    ColdetaFields askedFields = ColdetaFields::Classification;
    std::vector<std::string> askedRequired;

    std::vector<ConcursoRow> concurso(const std::vector<std::string>&) override { return races; }
    std::vector<SocioRow> socios(const std::vector<std::string>&) override { return members; }
    std::vector<ClubRow> clubs(const std::vector<std::string>&) override { return clubList; }
    void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                     const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        askedFields = fields;
        askedRequired = required;
        for (ColdetaRow r : rows)
            if (!keep || keep(r))
                row(std::move(r));
    }
};

} // namespace pendolia::test
