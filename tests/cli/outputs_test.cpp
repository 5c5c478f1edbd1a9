// pendolia-cli write-list, write-certificate and print-certificate end to end: work tables made
// by grupo-d / grupo-c on real race databases, files and PDF checked as written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "cli/grupo_federation.hpp"
#include "support/guards.hpp"
#include "support/tools.hpp"

namespace pendolia {
namespace {

namespace fs = std::filesystem;
using test::readFile;

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::vector<std::string> crlfLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(bytes.substr(start, pos - start));
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    return lines;
}

// Column (from 1, characters) of `word` in the first line holding `marker` (and the word).
int columnIn(const std::vector<std::string>& lines, const std::string& marker, const std::string& word)
{
    for (const auto& line : lines) {
        if (line.find(marker) == std::string::npos)
            continue;
        const auto pos = line.find(word);
        if (pos == std::string::npos)
            continue;
        int col = 1;
        for (std::size_t i = 0; i < pos; ++i)
            col += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return col;
    }
    return -1;
}

class OutputCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists show numbers with the locale's decimal sign: Spanish here, so the files and
        // pages carry decimal commas.
        lcAll.emplace("LC_ALL", "es_ES.UTF-8");
        fed.SetUp();
        ASSERT_FALSE(HasFatalFailure());
        fs::create_directories(fed.dir / "drives" / "c");
    }
    test::CliResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--today", "2007-06-09"});
        return fed.cli(args);
    }

    std::optional<test::EnvVar> lcAll; // restored when the test ends, whatever happens
    test::GrupoFederation fed;
};

TEST_F(OutputCommandsTest, WriteListOfTheGrupoDRanking)
{
    ASSERT_EQ(run({"grupo-d", "--category", "A"}).exitCode, 0);
    test::CliResult r = run({"write-list", "--category", "A", "--dest", "C:\\Listas\\"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path list = fed.dir / "drives" / "c" / "Listas" / "sport DCategoria A.txt";
    EXPECT_EQ(r.out, "EL Archivo " + list.string() + " ha sido Grabado\n");

    const std::string bytes = readFile(list);
    const auto lines = crlfLines(bytes);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], sp(26) + "Listado de Palomas del Grupo D  Categoria A");
    // Coefficients cut to six characters; a licence without a member: blank name, no club.
    EXPECT_EQ(lines[7], "  1       06-12          L1     Juan Pe\xF1" "a" + sp(21) + "   C1     900      2      195,00");
    EXPECT_EQ(lines[8], "  2       06-5           L5     Luis" + sp(26) + "   C1     1050     2      190,50");
    EXPECT_EQ(lines[9], "  3       06-7           L2     Ana" + sp(27) + "   C2     950      2      165,00");
    EXPECT_EQ(lines[10], "  4       06-9           L9     " + sp(30) + "   " + sp(4) + "   900      1      95,000");

    // --json: the file as written on this system and the message. The folder without its
    // trailing separator is the same folder.
    fs::remove(list);
    r = run({"--json", "write-list", "--category", "A", "--dest", "C:\\Listas"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out.at("file"), list.string());
    EXPECT_EQ(out.at("message"), "EL Archivo " + list.string() + " ha sido Grabado");
    EXPECT_EQ(readFile(list), bytes);
}

TEST_F(OutputCommandsTest, WriteListFailures)
{
    // No build yet: nothing to list.
    test::CliResult r = run({"write-list", "--category", "A", "--dest", "C:\\"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("grupo-d"), std::string::npos) << r.err;

    ASSERT_EQ(run({"grupo-d", "--category", "A"}).exitCode, 0);
    EXPECT_EQ(run({"write-list", "--category", "F", "--dest", "C:\\"}).exitCode, 2);
    EXPECT_EQ(run({"write-list", "--category", "A"}).exitCode, 2);
    // A fresh data folder has its diskette stand-in, so the default destination works.
    r = run({"write-list", "--category", "A", "--dest", ""});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(fed.dir / "drives" / "a" / "sport DCategoria A.txt"));
    // A drive mapped to a folder that is not there is a drive without medium, named in the message.
    ASSERT_EQ(run({"config", "set", "unidad.A=" + (fed.dir / "usb").string()}).exitCode, 0);
    r = run({"write-list", "--category", "A", "--dest", "A:\\"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("A:"), std::string::npos) << r.err;
}

TEST_F(OutputCommandsTest, WriteCertificateOfTheGrupoCPigeon)
{
    ASSERT_EQ(run({"grupo-c", "--ring", "06-5", "--sex", "Macho"}).exitCode, 0);
    test::CliResult r = run({"write-certificate", "--sex", "Macho", "--dest", "C:\\Certificados\\"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "EL Archivo " + (fed.dir / "drives" / "c" / "Certificados" / "sport C .txt").string() +
                         " ha sido Grabado\n");

    const auto lines = crlfLines(readFile(fed.dir / "drives" / "c" / "Certificados" / "sport C .txt"));
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[2], sp(32) + "Federacion Colombofila Marvanza");
    EXPECT_EQ(lines[16], sp(10) + "06-5      " + sp(5) + "Macho " + sp(10) + "L5   " + sp(2) + "Luis" + sp(26));
    EXPECT_EQ(lines[23], sp(10) + "Sevilla" + sp(23) + sp(2) + "05/04/06  " + sp(3) + "500" + sp(9) + "3" + sp(6) + "100" + sp(10) + "30,0000");
    EXPECT_EQ(lines[24], sp(10) + "Jaen" + sp(26) + sp(2) + "05/05/06  " + sp(3) + "400" + sp(7) + "10" + sp(5) + "1000" + sp(10) + "10,0000");
    EXPECT_EQ(lines[25], sp(10) + "Madrid" + sp(24) + sp(2) + "19/03/07  " + sp(3) + "650" + sp(9) + "2" + sp(6) + "100" + sp(10) + "20,0000");
    EXPECT_EQ(lines[29], sp(10) + "N\xBA de Concursos. 3         Suma de Km. 1550  Suma de Coef. 60,000");
    EXPECT_EQ(lines[32], sp(15) + "Fecha: 09/06/2007" + sp(20) + "V\xBA B\xBA El Presidente.");

    // The certificate texts are settings.
    ASSERT_EQ(fed.cli({"config", "set", "federacion=Federación Sur"}).exitCode, 0);
    ASSERT_EQ(run({"grupo-c", "--ring", "06-5", "--sex", "Hembra"}).exitCode, 0);
    ASSERT_EQ(run({"write-certificate", "--sex", "Hembra", "--dest", "C:\\Certificados\\"}).exitCode, 0);
    const auto again = crlfLines(readFile(fed.dir / "drives" / "c" / "Certificados" / "sport C .txt"));
    EXPECT_EQ(again[2], sp(40) + "Federaci\xF3n Sur"); // (95 - 14) / 2 = 40.5, halves to even
    EXPECT_EQ(again[16].substr(25, 6), "Hembra");

    EXPECT_EQ(run({"write-certificate", "--sex", "Gallo", "--dest", "C:\\"}).exitCode, 2);
}

// Owners come from the second season of the build: --season2 names it when the build had one.
TEST_F(OutputCommandsTest, OwnersFromTheSeasonOfTheBuild)
{
    ASSERT_EQ(fed.cli({"config", "set", "km30=0"}).exitCode, 0);
    ASSERT_EQ(run({"grupo-c", "--ring", "06-5", "--sex", "Macho", "--season2", "0"}).exitCode, 0);
    ASSERT_EQ(run({"write-certificate", "--sex", "Macho", "--dest", "C:\\", "--season2", "0"}).exitCode, 0);
    // pal06 has no members: the name is a blank.
    const auto lines = crlfLines(readFile(fed.dir / "drives" / "c" / "sport C .txt"));
    EXPECT_EQ(lines[16], sp(10) + "06-5      " + sp(5) + "Macho " + sp(10) + "L5   " + sp(2) + sp(30));
}

TEST_F(OutputCommandsTest, PrintCertificateColumnsOnThePdf)
{
    SKIP_WITHOUT_TOOL(test::Tool::Pdftotext);
    ASSERT_EQ(run({"grupo-d", "--category", "A"}).exitCode, 0);
    const fs::path pdf = fed.dir / "cert.pdf";
    test::CliResult r = run({"print-certificate", "--group", "d", "--category", "A", "--ring", "06-0012",
                             "--sex", "Macho", "--pdf", pdf.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = test::pdfTextLines(pdf);
    ASSERT_FALSE(lines.empty());

    // The page starts a quarter inch (3 cells) in: layout column n is paper column n + 3.
    EXPECT_EQ(columnIn(lines, "Presidente", "Don Ramiro"), 14);
    EXPECT_EQ(columnIn(lines, "señas", "SPORT GRUPO D1"), 14 + 26);
    EXPECT_EQ(columnIn(lines, "HISTORIAL PUNTUABLE", "HISTORIAL"), 39);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Concurso"), 15);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Fecha"), 37);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Distancia"), 47);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Puesto"), 57);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Palomas"), 65);
    EXPECT_EQ(columnIn(lines, "Coeficiente", "Coeficiente"), 77);
    // History rows: name from 11, date from 33, distance from 46, then the pads by length.
    EXPECT_EQ(columnIn(lines, "Sevilla", "Sevilla"), 14);
    EXPECT_EQ(columnIn(lines, "Sevilla", "05/04/06"), 36);
    EXPECT_EQ(columnIn(lines, "Sevilla", "500"), 49);
    EXPECT_EQ(columnIn(lines, "Sevilla", "100,0000"), 79);
    EXPECT_EQ(columnIn(lines, "Cordoba", "95,0000"), 80);
    EXPECT_EQ(columnIn(lines, "Madrid", "90,0000"), 80);
    // The identity line is 12 point: 10 blanks are 12 cells of 10 point.
    EXPECT_EQ(columnIn(lines, "Macho", "06-12"), 16);
    EXPECT_EQ(columnIn(lines, "Macho", "Macho"), 34);
    // Every history row is summed, the one marked "S" too: 100 + 95 + 90.
    EXPECT_NE(columnIn(lines, "Suma de Coef.", "Suma de Coef. 285"), -1);
    EXPECT_NE(columnIn(lines, "Fecha:", "Fecha: 09/06/2007"), -1);
}

TEST_F(OutputCommandsTest, PrintCertificateOfGrupoCAndFailures)
{
    SKIP_WITHOUT_TOOL(test::Tool::Pdftotext);
    ASSERT_EQ(run({"grupo-c", "--ring", "06-5", "--sex", "Hembra"}).exitCode, 0);
    const fs::path pdf = fed.dir / "certc.pdf";
    test::CliResult r = run({"--json", "print-certificate", "--group", "c", "--ring", "06-5", "--sex", "Hembra",
                             "--pdf", pdf.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out).at("file"), pdf.string());
    const auto lines = test::pdfTextLines(pdf);
    EXPECT_EQ(columnIn(lines, "señas", "SPORT GRUPO C"), 40);
    EXPECT_EQ(columnIn(lines, "Jaen", "10,0000"), 80);
    EXPECT_NE(columnIn(lines, "Suma de Coef.", "Suma de Km. 1550  Suma de Coef. 60"), -1);

    // Another pigeon than the judged one, a category with Grupo C, a folder that does not exist.
    r = run({"print-certificate", "--group", "c", "--ring", "06-7", "--sex", "Macho", "--pdf", pdf.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("grupo-c --ring 06-7"), std::string::npos) << r.err;
    EXPECT_EQ(run({"print-certificate", "--group", "c", "--category", "A", "--ring", "06-5", "--pdf", pdf.string()})
                  .exitCode,
              2);
    const fs::path nowhere = fed.dir / "no" / "c.pdf";
    r = run({"print-certificate", "--group", "c", "--ring", "06-5", "--sex", "Hembra", "--pdf", nowhere.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(nowhere.string()), std::string::npos) << r.err;
}

} // namespace
} // namespace pendolia
