// Writes the fuzzer's seed corpus with our Jet writer: small seasons in Jet 3 and Jet 4 whose rows
// reach the branches of the chain (prize rows, Null fields, races missing from concurso, texts
// outside ASCII, dates with a time of day).
//
//     build-fuzz/fuzz/seed_maker fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/jet_writer.hpp"

using namespace pendolia;

namespace {

JetValue t(const char* s) { return std::string(s); }

std::vector<JetTable> season(bool small)
{
    JetTable concurso{"concurso",
                      {{"cocodigo", JetType::Text, 6},
                       {"conombre", JetType::Text, 20},
                       {"cofecha", JetType::DateTime},
                       {"copalomas", JetType::LongInteger},
                       {"consocios", JetType::LongInteger},
                       {"coclubreales", JetType::LongInteger},
                       {"coadujov", JetType::Text, 1},
                       {"conasofe", JetType::Text, 1},
                       {"cosuelta", JetType::Text, 8},
                       {"coordenada", JetType::Double},
                       {"coabcisa", JetType::Double},
                       {"cohuso", JetType::Integer},
                       {"cociento", JetType::Double}},
                      {{t("V01"), t("Peñíscola"), DateTime{2007, 4, 14, 8, 15, 0}, 100.0, 12.0, 3.0, t("A"), t("S"),
                        t("08:15:00"), 39.45, -0.32, 30.0, 20.0},
                       {t("V02"), JetValue{}, DateTime{2007, 5, 1}, 6000.0, 40.0, JetValue{}, t("J"), t("F"),
                        JetValue{}, JetValue{}, JetValue{}, JetValue{}, JetValue{}}}};
    JetTable coldeta{"coldeta",
                     {{"codigo", JetType::Text, 6},
                      {"anilla", JetType::Text, 12},
                      {"socio", JetType::Text, 6},
                      {"club", JetType::Text, 4},
                      {"distancia", JetType::Double},
                      {"provi", JetType::LongInteger},
                      {"veinte", JetType::Text, 1},
                      {"velocidad", JetType::Double},
                      {"comprobacion", JetType::Text, 8},
                      {"pais", JetType::Text, 2},
                      {"itali", JetType::Text, 2},
                      {"macom", JetType::Text, 2},
                      {"desid", JetType::Text, 2},
                      {"dia", JetType::LongInteger},
                      {"nasofe", JetType::Text, 1}},
                     {{t("V01"), t("07-0012345"), t("0042"), t("C1"), 312500.0, 1.0, t("S"), 1234.5, t("120533"),
                       t("E"), t("x"), t("M"), t("D"), 1.0, t("S")},
                      {t("V01"), t("07-777"), t(""), JetValue{}, 313500.0, 19.0, t("S"), 1100.0, t("12:10:00"),
                       JetValue{}, JetValue{}, JetValue{}, JetValue{}, 2.0, JetValue{}},
                      {t("V02"), t("07-0012345"), JetValue{}, t("C2"), JetValue{}, 30.0, t("S"), JetValue{},
                       JetValue{}, JetValue{}, JetValue{}, JetValue{}, JetValue{}, JetValue{}, JetValue{}},
                      {t("V09"), t("07-1012345"), t("0042"), t("C1"), 200000.0, 2.0, t("N"), 900.0, t(""), t("E"),
                       JetValue{}, JetValue{}, JetValue{}, 1.0, t("S")}}};
    JetTable socios{"socios",
                    {{"slicencia", JetType::Text, 6},
                     {"snombre", JetType::Text, 20},
                     {"sclub", JetType::Text, 4},
                     {"standen", JetType::Text, 2},
                     {"snotanden", JetType::Text, 2}},
                    {{t("0042"), t("José Ñúñez"), t("C1"), t("s"), t("1")}, {t(""), JetValue{}, t("C2"), JetValue{}, JetValue{}}}};
    JetTable club{"club", {{"ccodigo", JetType::Text, 4}, {"cnombrea", JetType::Text, 20}}, {{t("C1"), t("Club €")}}};
    if (small)
        return {concurso, coldeta};
    return {concurso, coldeta, socios, club};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_maker DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    writeJetDatabase(dir / "season-jet4.mdb", JetVersion::Jet4, season(false));
    writeJetDatabase(dir / "season-jet3.mdb", JetVersion::Jet3, season(false));
    writeJetDatabase(dir / "races-only-jet4.mdb", JetVersion::Jet4, season(true));
    writeJetDatabase(dir / "races-only-jet3.mdb", JetVersion::Jet3, season(true));
    return 0;
}
