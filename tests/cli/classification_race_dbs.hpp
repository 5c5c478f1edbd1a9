/*
 * Builds the two season databases that the classification tests share. season07 and season08 give
 * each season's tables as JSON. ClassificationFederation writes them as pal07.mdb and pal08.mdb
 * under a temporary folder and points the ruta setting at that folder through the CLI. Its run
 * method then sends further commands to the same data folder. A test makes one
 * ClassificationFederation and then calls run, because every run relies on the ruta that the
 * constructor stored.
 */
#pragma once
// Two seasons of race databases for the classification commands, made with make-race-db.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.hpp"

namespace pendolia::test {

// pal07: race "12" (Social, 10 pigeons: quota 2; two clocked rows and one without a time), race
// "Z0" (0 pigeons), race "NR" (no result rows). pal08: race "AB7" (Nacional, 5 pigeons).
inline nlohmann::json season07()
{
    // The rows of race 12 cover several cases: clock times written as "11:58:02", as "120533" and
    // left empty, a country padded with blanks, and licence L2 and club C2 with no row in socios
    // or club. Race Z0 has a result row even though copalomas is 0.
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "12", "conombre": "Gran Premio Peñas", "cofecha": "2007-05-12", "copalomas": 10,
         "consocios": 4, "coclubreales": 2, "coadujov": "A", "conasofe": "S", "cosuelta": "07:30",
         "coordenada": 4612345.678, "coabcisa": 412345.5, "cohuso": "30", "cociento": 20},
        {"cocodigo": "Z0", "conombre": "Suelta sin palomas", "cofecha": "2007-06-02", "copalomas": 0},
        {"cocodigo": "NR", "conombre": "Sin resultados", "cofecha": "2007-06-09", "copalomas": 30,
         "conasofe": "S"}
      ],
      "coldeta": [
        {"codigo": "12", "anilla": "07-9", "socio": "L2", "club": "C2", "distancia": 398765.2, "provi": 2,
         "veinte": "S", "velocidad": 1234.5, "comprobacion": "11:58:02", "pais": "ESP", "itali": "I",
         "macom": "", "desid": "", "dia": 2, "nasofe": "S"},
        {"codigo": "12", "anilla": "07-5", "socio": "L1", "club": "C1", "distancia": 400000, "provi": 3,
         "veinte": "S", "velocidad": 1500, "comprobacion": "", "pais": "E", "dia": 1, "nasofe": "S"},
        {"codigo": "12", "anilla": "07-123456", "socio": "L1", "club": "C1", "distancia": 412345.6,
         "provi": 1, "veinte": "S", "velocidad": 1450.1234, "comprobacion": "120533", "pais": " E ",
         "itali": "I", "macom": "M", "desid": "D", "dia": 1, "nasofe": "S"},
        {"codigo": "Z0", "anilla": "07-1", "socio": "L1", "club": "C1", "distancia": 100000,
         "velocidad": 1000, "comprobacion": "10:00:00", "nasofe": "S"}
      ],
      "socios": [
        {"slicencia": "L1", "snombre": "Juan Peña", "sclub": "C1", "standen": "", "snotanden": ""}
      ],
      "club": [
        {"ccodigo": "C1", "cnombrea": "Colombófila Sur"}
      ]
    })");
}

inline nlohmann::json season08()
{
    // Here licence L1 has standen set, so the classification expects its name from snotanden
    // instead of snombre.
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "AB7", "conombre": "nacional de fondo", "cofecha": "2008-07-05 06:15:00",
         "copalomas": 5, "consocios": 3, "coclubreales": 1, "coadujov": "J", "conasofe": "N",
         "cosuelta": "06:15", "coordenada": 1.005, "coabcisa": 2, "cohuso": "29"}
      ],
      "coldeta": [
        {"codigo": "AB7", "anilla": "08-77", "socio": "L1", "club": "C1", "distancia": 650000,
         "velocidad": 1100.25, "comprobacion": "093015", "pais": "E", "desid": "D", "macom": "M",
         "itali": "I", "dia": 1, "nasofe": "N"}
      ],
      "socios": [
        {"slicencia": "L1", "snombre": "Juan Peña", "sclub": "C1", "standen": "si",
         "snotanden": "Palomar Peña"}
      ],
      "club": [
        {"ccodigo": "C1", "cnombrea": "Colombófila Sur"}
      ]
    })");
}

// A data folder whose `ruta` holds pal07.mdb and pal08.mdb.
struct ClassificationFederation {
    // Declared first because dataDir and ruta are computed from it, and members are initialised in
    // declaration order.
    TempDir dir;
    std::string dataDir = dir.path().string();
    std::filesystem::path ruta = dir / "datos";

    ClassificationFederation()
    {
        makeRaceDb(dir.path(), season07().dump(), ruta / "pal07.mdb");
        makeRaceDb(dir.path(), season08().dump(), ruta / "pal08.mdb");
        // The setting is written through the CLI itself, into the same data folder that every
        // later run uses.
        CliResult r = runCli({"--data-dir", dataDir, "config", "set", "ruta=" + ruta.string() + "/"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }

    CliResult run(std::vector<std::string> args) const
    {
        // Prepends the data folder so every command of a test reads the ruta set by the
        // constructor. args is taken by value, so the caller's vector is left unchanged.
        args.insert(args.begin(), {"--data-dir", dataDir});
        return runCli(args);
    }
};

} // namespace pendolia::test
