// pendolia-cli explain, end to end through Jet files: the reasons, the verdict against the
// ranking of grupo-d, and the work tables left alone.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/classification_race_dbs.hpp"

namespace pendolia {
namespace {

using test::CliResult;
using test::TempDir;

// 2006: A1 (100 pigeons), A2 (50 pigeons: not above the minimum).
// 2007: B1 and B2 on the same day, B3 with 10 members (not above the minimum).
// 06-1 also has a result of a race X9 that is not in `concurso`; 06-2 is stored as 06-0002.
nlohmann::json season06()
{
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "A1", "conombre": "Alcala", "cofecha": "2006-05-06", "copalomas": 100, "consocios": 20},
        {"cocodigo": "A2", "conombre": "Baeza", "cofecha": "2006-05-13", "copalomas": 50, "consocios": 20}
      ],
      "coldeta": [
        {"codigo": "A1", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 2, "veinte": "S"},
        {"codigo": "A1", "anilla": "06-0002", "socio": "L2", "distancia": 400000, "provi": 1, "veinte": "S"},
        {"codigo": "A2", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 1, "veinte": "S"}
      ],
      "socios": [{"slicencia": "L1", "snombre": "Ana Peña", "sclub": "01"}],
      "club": [{"ccodigo": "01", "cnombrea": "Alameda"}]
    })");
}

// 2007: B1 and B2 share 2007-05-05 with 100 pigeons each, so only the one where the ring has the
// better coefficient counts. B3 has 10 members, and X9 appears only in coldeta. 06-0002 races only
// in B1.
nlohmann::json season07()
{
    return nlohmann::json::parse(R"({
      "concurso": [
        {"cocodigo": "B1", "conombre": "Daimiel", "cofecha": "2007-05-05", "copalomas": 100, "consocios": 20},
        {"cocodigo": "B2", "conombre": "Ecija", "cofecha": "2007-05-05", "copalomas": 100, "consocios": 20},
        {"cocodigo": "B3", "conombre": "Fuentes", "cofecha": "2007-05-12", "copalomas": 200, "consocios": 10}
      ],
      "coldeta": [
        {"codigo": "B1", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 3, "veinte": "S"},
        {"codigo": "B2", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 10, "veinte": "S"},
        {"codigo": "B3", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 1, "veinte": "S"},
        {"codigo": "X9", "anilla": "06-1", "socio": "L1", "distancia": 350000, "provi": 1, "veinte": "S"},
        {"codigo": "B1", "anilla": "06-0002", "socio": "L2", "distancia": 350000, "provi": 1, "veinte": "S"}
      ],
      "socios": [{"slicencia": "L1", "snombre": "Ana Peña", "sclub": "01"}],
      "club": [{"ccodigo": "01", "cnombrea": "Alameda"}]
    })");
}

// Builds a federation of two Jet files in dir/datos and writes the settings that point at them.
// dataDir and ruta are initialised from dir, which works only because dir is declared first.
struct ExplainFederation {
    TempDir dir;
    std::string dataDir = dir.path().string();
    std::filesystem::path ruta = dir / "datos";

    ExplainFederation()
    {
        // Files are named palYY.mdb from the season's last two digits. The failure case for
        // --season2 2009 expects pal09.mdb.
        test::makeRaceDb(dir.path(), season06().dump(), ruta / "pal06.mdb");
        test::makeRaceDb(dir.path(), season07().dump(), ruta / "pal07.mdb");
        // Pigeon minimums are 50 and member minimums 10. This is why A2, with exactly 50 pigeons,
        // is reported as needing more than 50, and why km_minimo is 500.
        CliResult r = run({"config", "set", "ruta=" + ruta.string() + "/", "año1=2006", "año2=2007", "km1=500",
                           "ciento1=20", "concurso1=10", "concursante1=10", "palomas1=50", "distancia1=100",
                           "distancia11=1000", "ciento=20", "concursante=10", "palomas=50", "ckm1=1000", "ckm2=800",
                           "km7=50", "km30=50"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }

    // Prefixes --data-dir so every command uses this federation's settings. The arguments are
    // taken by value, so the caller's vector is untouched.
    CliResult run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--data-dir", dataDir});
        return test::runCli(args);
    }

    // Inserts --json before run adds its own prefix, giving "--data-dir X --json …". Stdout is
    // parsed even after a failed exit.
    nlohmann::json json(std::vector<std::string> args) const
    {
        args.insert(args.begin(), "--json");
        CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
};

// Flattens each result to "temporada codigo motivo", so a whole explanation compares as one vector
// in the order explain lists it.
std::vector<std::string> motives(const nlohmann::json& e)
{
    std::vector<std::string> out;
    for (const auto& r : e.at("results"))
        out.push_back(r.at("temporada").get<std::string>() + " " + r.at("codigo").get<std::string>() + " " +
                      r.at("motivo").get<std::string>());
    return out;
}

TEST(ExplainCommand, GroupDReasonsAndVerdictAgreeWithTheRanking)
{
    ExplainFederation fed;
    const nlohmann::json ranking = fed.json({"grupo-d", "--category", "A"});
    ASSERT_EQ(ranking.at("ranking").size(), 2u);
    EXPECT_EQ(ranking.at("ranking")[0].at("Anilla"), "06-2");
    EXPECT_EQ(ranking.at("ranking")[1].at("Anilla"), "06-1");
    // The history is captured before any explain, so it can be compared at the end.
    const std::string historyBefore = fed.run({"--json", "grupo-d-history", "--category", "A", "--ring", "06-1"}).out;

    // A ring asked for as 06-0001 is reported in its short form, 06-1.
    const nlohmann::json e = fed.json({"explain", "--group", "d", "--category", "A", "--ring", "06-0001"});
    EXPECT_EQ(e.at("anilla"), "06-1");
    // The order is not that of the coldeta rows: in 2007, X9 (no race) comes before B1, B2 and B3.
    EXPECT_EQ(motives(e), (std::vector<std::string>{"2006 A1 cuenta", "2006 A2 pocas_palomas",
                                                    "2007 X9 concurso_no_encontrado", "2007 B1 cuenta",
                                                    "2007 B2 mismo_dia_mejor", "2007 B3 pocos_socios"}));
    // Index 4 is 2007 B2. It has a date but no tramo, and its detail names the same-day race that
    // counted, with both coefficients.
    const auto& b2 = e.at("results")[4];
    EXPECT_EQ(b2.at("fecha"), "2007-05-05");
    EXPECT_TRUE(b2.at("tramo").is_null());
    EXPECT_EQ(b2.at("detalle"), "El mismo día queda el concurso B1, de mejor coeficiente (90.0000 frente a 55.0000)");
    EXPECT_EQ(e.at("results")[1].at("detalle"), "50 palomas encestadas; deben ser más de 50");
    // X9 has no row in concurso, so there is no date to report.
    EXPECT_TRUE(e.at("results")[2].at("fecha").is_null());

    const auto& v = e.at("verdict");
    EXPECT_EQ(v.at("clasificada"), true);
    EXPECT_EQ(v.at("orden"), 2);
    EXPECT_EQ(v.at("motivo"), "clasificada");
    EXPECT_EQ(v.at("concursos"), 2);
    // 700 km is A1 plus B1, at 350000 each. Coef 185 is B1's 90 plus 95 from A1, and concursos 2
    // are the two "cuenta" rows.
    EXPECT_EQ(v.at("km"), 700);
    EXPECT_EQ(v.at("coef"), 185);
    EXPECT_EQ(v.at("km_minimo"), 500);
    EXPECT_EQ(v.at("socio"), "Ana Peña");

    // The ring stored with leading zeros is the pigeon the ranking calls 06-2.
    const nlohmann::json first = fed.json({"explain", "--group", "d", "--category", "A", "--ring", "06-2"});
    EXPECT_EQ(first.at("verdict").at("orden"), 1);

    // Explaining (even another category and Grupo C) writes nothing.
    fed.json({"explain", "--group", "d", "--category", "E", "--ring", "06-1"});
    fed.json({"explain", "--group", "c", "--ring", "06-1", "--sex", "Hembra"});
    EXPECT_EQ(fed.run({"--json", "grupo-d-history", "--category", "A", "--ring", "06-1"}).out, historyBefore);
}

TEST(ExplainCommand, GroupCKilometresPerSeason)
{
    ExplainFederation fed;
    // Same six reasons as Group D, but kilometres are judged per season. A1 gives 350 in 2006 and
    // B1 350 in 2007, each below the 500 required, so the pigeon is not ranked.
    const nlohmann::json e = fed.json({"explain", "--group", "c", "--ring", "06-1", "--sex", "Macho"});
    EXPECT_EQ(motives(e), (std::vector<std::string>{"2006 A1 cuenta", "2006 A2 pocas_palomas",
                                                    "2007 X9 concurso_no_encontrado", "2007 B1 cuenta",
                                                    "2007 B2 mismo_dia_mejor", "2007 B3 pocos_socios"}));
    const auto& v = e.at("verdict");
    EXPECT_EQ(v.at("clasificada"), false);
    EXPECT_TRUE(v.at("orden").is_null());
    EXPECT_EQ(v.at("motivo"), "km_insuficientes");
    EXPECT_EQ(v.at("km_primera"), 350);
    EXPECT_EQ(v.at("requeridos_primera"), 500);
    EXPECT_EQ(v.at("km_otras"), 350);
    EXPECT_EQ(v.at("requeridos_otras"), 500);
    // What grupo-c says of the same pigeon.
    EXPECT_EQ(fed.json({"grupo-c", "--ring", "06-1", "--sex", "Macho"}).at("ranking").size(), 0u);
}

TEST(ExplainCommand, ReadableTableInSpanish)
{
    ExplainFederation fed;
    // Without --json the same explanation is a Spanish text table, and its closing line repeats
    // the verdict: place 2, 2 races, 700 km.
    CliResult r = fed.run({"explain", "--group", "d", "--category", "A", "--ring", "06-1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Grupo D1 SPORT Internacional (Categoria A), anilla 06-1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Temporada"), std::string::npos);
    EXPECT_NE(r.out.find("Mejor otro del día"), std::string::npos);
    EXPECT_NE(r.out.find("Clasificada en el puesto 2: 2 concursos, 700 km"), std::string::npos) << r.out;
}

TEST(ExplainCommand, UsageAndFailures)
{
    ExplainFederation fed;
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* err;
    };
    // Missing or invalid options exit with code 2 and name the option; a --ring of only a space
    // counts as invalid. A season file that does not exist exits with code 1 and names it.
    for (const Case& c : {Case{{"explain", "--group", "d", "--ring", "06-1"}, 2, "--category"},
                          Case{{"explain", "--group", "c", "--ring", "06-1"}, 2, "--sex"},
                          Case{{"explain", "--group", "x", "--ring", "06-1"}, 2, "--group"},
                          Case{{"explain", "--group", "d", "--category", "A", "--ring", " "}, 2, "--ring"},
                          Case{{"explain", "--group", "d", "--category", "A", "--ring", "06-1", "--season2", "2009"}, 1,
                               "pal09.mdb"}}) {
        CliResult r = fed.run(c.args);
        // c.args[2] is the --group value, printed to tell the failing cases apart.
        EXPECT_EQ(r.exitCode, c.exit) << c.args[2] << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace pendolia
