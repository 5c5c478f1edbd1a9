#pragma once
// A race database held in memory: the tables as rows, no file. It also records what the last
// coldeta scan asked for, so that a test can check what a reader reads.
#include <functional>
#include <string>
#include <utility>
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
    using RaceDatabase::scanColdeta;
    void scanColdeta(ColdetaFields fields, const std::vector<std::string>& required,
                     const std::vector<std::string>& keepOn, const std::function<bool(const ColdetaRow&)>& keep,
                     const std::function<void(ColdetaRow&&)>& row) override
    {
        askedFields = fields;
        askedRequired = required;
        for (ColdetaRow r : rows)
            if (!keep || keep(seenByKeep(r, keepOn)))
                row(std::move(r));
    }

private:
    // What `keep` sees of a row, as the file reader gives it: only the fields it decides on.
    static ColdetaRow seenByKeep(const ColdetaRow& r, const std::vector<std::string>& keepOn)
    {
        using R = ColdetaRow;
        static const std::vector<std::pair<std::string, Value R::*>> fields = {
            {"codigo", &R::codigo},       {"anilla", &R::anilla}, {"socio", &R::socio},   {"club", &R::club},
            {"distancia", &R::distancia}, {"provi", &R::provi},   {"veinte", &R::veinte}, {"velocidad", &R::velocidad},
            {"comprobacion", &R::comprobacion}, {"pais", &R::pais}, {"itali", &R::itali}, {"macom", &R::macom},
            {"desid", &R::desid},         {"dia", &R::dia},       {"nasofe", &R::nasofe}};
        static const std::vector<std::string> scoring{"codigo", "anilla", "socio", "distancia", "provi", "veinte"};
        ColdetaRow seen;
        for (const auto& name : keepOn.empty() ? scoring : keepOn)
            for (const auto& [field, member] : fields)
                if (field == name)
                    seen.*member = r.*member;
        return seen;
    }
};

} // namespace pendolia::test
