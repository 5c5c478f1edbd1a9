/*
 * Builds in-memory rows for tests: `race` fills a `ConcursoRow`, `result` a prize-list `PrizeRow`,
 * and `member` a `SocioRow`. `season` gathers the race and result vectors into a `SeasonData`
 * under a database path. It passes the results through `sortPrizeRows`, so a test may list them in
 * any order.
 */
#pragma once
// Small hand-made federations in memory: races, prize-list results and members.
#include <optional>
#include <string>
#include <vector>

#include "common/date_time.hpp"
#include "data/race_tables.hpp"
#include "scoring/scoring_engine.hpp"

namespace pendolia::test {

inline ConcursoRow race(const std::string& code, const std::string& isoDate, std::optional<double> pigeons,
                        std::optional<double> members, const std::string& name = "Suelta")
{
    ConcursoRow r;
    r.cocodigo = code;
    r.conombre = name;
    // `isoDate` must be text that `parseIso` accepts, because its result is dereferenced as it
    // stands.
    r.cofecha = *DateTime::parseIso(isoDate);
    // An empty optional becomes `Value::null()` rather than zero, so a race can be given with an
    // unknown pigeon or member count.
    r.copalomas = pigeons ? Value(*pigeons) : Value::null();
    r.consocios = members ? Value(*members) : Value::null();
    return r;
}

inline scoring::PrizeRow result(const std::string& ring, const std::string& code, std::optional<double> place,
                       std::optional<double> metres, const std::string& licence = "L1")
{
    scoring::PrizeRow p;
    p.anilla = ring;
    p.codigo = code;
    p.socio = licence;
    p.provi = place;
    // Distances are in metres here: the tests pass 300000 for a 300 km result.
    p.distancia = metres;
    return p;
}

inline scoring::SeasonData season(std::vector<ConcursoRow> races, std::vector<scoring::PrizeRow> rows,
                         const std::string& path = "pal07.mdb")
{
    scoring::SeasonData s;
    s.dbPath = path;
    s.races = std::move(races);
    s.prizeRows = std::move(rows);
    // The sort runs on the moved-in rows, so the season holds them in `sortPrizeRows` order and
    // not in the order the test wrote them.
    sortPrizeRows(s.prizeRows);
    return s;
}

inline SocioRow member(const std::string& licence, const std::string& name, const std::string& club = "")
{
    SocioRow m;
    m.slicencia = licence;
    m.snombre = name;
    m.sclub = club;
    return m;
}

} // namespace pendolia::test
