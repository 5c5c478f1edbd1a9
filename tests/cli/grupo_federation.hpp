#pragma once
// A small federation of two seasons as real race databases (made with make-race-db), with the
// conditions of category A, category D and Grupo C stored in a fresh data folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.hpp"

namespace pendolia::test {

// pal06: A1, A2 and A3 (A2 and A3 flown the same day), A4 with exactly 50 pigeons.
// pal07: B1, and B2 with exactly 10 members.
// Pigeons: 06-0012 (stored with zeros; 06-12 in pal07), 06-5, 06-7, 06-8 (outside the limit),
// 06-9 (licence without a member). Rows of a race not in concurso and rows not in the prize list
// must be left out.
inline nlohmann::json grupoSeason06()
{
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "A1", "conombre": "Sevilla", "cofecha": "2006-04-05", "copalomas": 100, "consocios": 20},
        {"cocodigo": "A2", "conombre": "Cordoba", "cofecha": "2006-05-05", "copalomas": 100, "consocios": 20},
        {"cocodigo": "A3", "conombre": "Jaen", "cofecha": "2006-05-05", "copalomas": 1000, "consocios": 20},
        {"cocodigo": "A4", "conombre": "Ubeda", "cofecha": "2006-06-01", "copalomas": 50, "consocios": 20}
      ],
      "coldeta": [
        {"codigo": "A1", "anilla": "06-0012", "socio": " L1 ", "distancia": 500000, "provi": 1, "veinte": "S"},
        {"codigo": "A2", "anilla": "06-0012", "socio": "L1", "distancia": 400000, "provi": 2, "veinte": "S"},
        {"codigo": "A3", "anilla": "06-0012", "socio": "L1", "distancia": 400000, "provi": 15, "veinte": "S"},
        {"codigo": "A4", "anilla": "06-0012", "socio": "L1", "distancia": 400000, "provi": 1, "veinte": "S"},
        {"codigo": "A1", "anilla": "06-5", "socio": "L5", "distancia": 500000, "provi": 3, "veinte": "S"},
        {"codigo": "A2", "anilla": "06-5", "socio": "L5", "distancia": 400000, "provi": 4, "veinte": "S"},
        {"codigo": "A3", "anilla": "06-5", "socio": "L5", "distancia": 400000, "provi": 10, "veinte": "S"},
        {"codigo": "A1", "anilla": "06-7", "socio": "L2", "distancia": 300000, "provi": 5, "veinte": "S"},
        {"codigo": "A1", "anilla": "06-8", "socio": "L2", "distancia": 300000, "provi": 30, "veinte": "S"},
        {"codigo": "A1", "anilla": "06-9", "socio": "L9", "distancia": 900000, "provi": 2, "veinte": "S"},
        {"codigo": "ZZ", "anilla": "06-9", "socio": "L9", "distancia": 900000, "provi": 1, "veinte": "S"}
      ],
      "socios": [],
      "club": []
    })");
}

inline nlohmann::json grupoSeason07()
{
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "B1", "conombre": "Madrid", "cofecha": "2007-03-19", "copalomas": 100, "consocios": 20},
        {"cocodigo": "B2", "conombre": "Toledo", "cofecha": "2007-04-19", "copalomas": 200, "consocios": 10}
      ],
      "coldeta": [
        {"codigo": "B1", "anilla": "06-12", "socio": "L1", "distancia": 650000, "provi": 3, "veinte": "S"},
        {"codigo": "B2", "anilla": "06-12", "socio": "L1", "distancia": 650000, "provi": 1, "veinte": "S"},
        {"codigo": "B1", "anilla": "06-5", "socio": "L5", "distancia": 650000, "provi": 2, "veinte": "S"},
        {"codigo": "B1", "anilla": "06-7", "socio": "L2", "distancia": 650000, "provi": 4, "veinte": "S"},
        {"codigo": "B1", "anilla": "06-9", "socio": "L9", "distancia": 100500, "provi": 19, "veinte": "S"},
        {"codigo": "B1", "anilla": "06-9", "socio": "L9", "distancia": 650000, "provi": 1, "veinte": "N"}
      ],
      "socios": [
        {"slicencia": "L1", "snombre": "Juan Peña", "sclub": "C1"},
        {"slicencia": " L2", "snombre": "Ana", "sclub": "C2"},
        {"slicencia": "L5", "snombre": "Luis", "sclub": "C1"}
      ],
      "club": []
    })");
}

struct GrupoFederation {
    TempDir dir;
    std::string dataDir = dir.path().string();

    void makeDb(const nlohmann::json& description, const std::filesystem::path& mdb)
    {
        makeRaceDb(dir.path(), description.dump(), mdb);
    }

    CliResult cli(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data-dir", dataDir});
        return runCli(args);
    }

    nlohmann::json json(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--data-dir", dataDir, "--json"});
        CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json();
    }

    void SetUp()
    {
        // Categories A, B, C, E read `ruta`; category D its own folder `rutad`.
        for (const char* folder : {"datos", "zurita"}) {
            makeDb(grupoSeason06(), dir / folder / "pal06.mdb");
            makeDb(grupoSeason07(), dir / folder / "pal07.mdb");
        }
        CliResult r = cli({"config", "set", "ruta=" + (dir / "datos").string() + "/",
                           "rutad=" + (dir / "zurita").string() + "/", "año1=2006", "año2=2007",
                           // Category A
                           "km1=800", "ciento1=20", "concurso1=2", "concursante1=10", "palomas1=50",
                           "distancia1=100", "distancia11=1000",
                           // Category D
                           "km6=500", "ciento6=20", "conc6=9", "socio6=10", "palomas61=50", "palomas62=50",
                           "palomas63=50", "dist611=100", "dist612=600", "dist621=300", "dist622=700",
                           "dist631=0", "dist632=0",
                           // Grupo C
                           "ciento=20", "concursante=10", "palomas=50", "ckm1=1500", "ckm2=1200", "km7=60",
                           "km30=40"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
};

// The rows of a --json list as arrays of the values of the given keys.
inline std::vector<std::vector<std::string>> cells(const nlohmann::json& rows, const std::vector<std::string>& keys)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& row : rows) {
        std::vector<std::string> r;
        for (const auto& k : keys)
            r.push_back(row.at(k).get<std::string>());
        out.push_back(r);
    }
    return out;
}

} // namespace pendolia::test
