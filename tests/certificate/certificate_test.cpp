/*
 * Checks the group D certificate page. certificatePage lays a CertificateInput out as one page of
 * text lines, and each line carries a point size and bold steps. coefficientSum and
 * coefficientSumText add the history's coefficient texts and print the total in a given decimal
 * sign. The fixture pins the decimal sign to a comma so the results do not depend on the machine's
 * locale. Further tests cover the category phrase chosen for each letter, and how certificateInput
 * assembles the input from a ranking row, history rows, a build record and the federation texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certificate/certificate.hpp"
#include "common/number_text.hpp"
#include "support/guards.hpp"

namespace pendolia::groupd {
namespace {

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Flattens the lines of every page into plain strings, dropping sizes and bold, so the layout can
// be compared as text.
std::vector<std::string> plainLines(const PageDocument& doc)
{
    std::vector<std::string> out;
    for (const auto& page : doc.pages)
        for (const auto& line : page.lines)
            out.push_back(line.plainText());
    return out;
}

class CertificateTest : public ::testing::Test {
protected:
    // Spanish numbers: a decimal comma, whatever the locale.
    pendolia::test::PinnedDecimalSign decimalSign_{','};

    // Each history row has seven fields, the last being a mark. The first name carries outer
    // blanks, the second row is marked "S", and coefficients use the comma.
    static CertificateInput input()
    {
        CertificateInput in;
        in.anilla = "07-1234";
        in.licencia = "1234";
        in.socio = "José Muñoz Peña de la Sierra";
        in.km = "1962";
        in.conc = "3";
        in.sexo = "Macho";
        in.categoryPhrase = groupDCategoryPhrase('A');
        in.date = DateTime{2007, 6, 9};
        in.presidente = "Don Ramiro Cuesta Olmedo, Presidente de la Federación Colombofila Marvanza";
        in.domicilio = "domiciliada en calle Alameda del Pinar Nº 59 de Villaverde del Llano(Serrania)";
        in.history = {
            {"  Valdepeñas  ", "05/04/06", "312", "12", "120", "12,3456", ""},
            {"Un concurso de nombre largo", "19/03/07", "1050", "12345", "1500", "250,0000", "S"},
            {"Final", "20/05/07", "600", "1234", "7", "0,5", ""},
        };
        return in;
    }
};

TEST_F(CertificateTest, PageLinesSizesAndBold)
{
    const PageDocument doc = certificatePage(input());
    // Every check below assumes a single page.
    ASSERT_EQ(doc.pages.size(), 1u);
    const auto& lines = doc.pages[0].lines;
    // The page cuts the owner and the race names to 20 characters, where the file cut them to 30.
    // Coefficient pads: "12,3456" (7 characters) gets 10 blanks, "250,0000" (8) gets 9, and "0,5"
    // (3) has no entry of its own, so it keeps 9. The sum is 12.3456 + 250 + 0.5 = 262.8456.
    const std::vector<std::string> expected = {
        "", "", "", "", "",
        sp(10) + "Don Ramiro Cuesta Olmedo, Presidente de la Federación Colombofila Marvanza",
        sp(10) + "domiciliada en calle Alameda del Pinar Nº 59 de Villaverde del Llano(Serrania)",
        "",
        sp(10) + "Hace constar que segun consta en los archivos de esta federación,la paloma que se",
        sp(10) + "presenta por la categoria SPORT GRUPO D1 cuyas señas se anota , tiene el siguiente",
        sp(10) + "historial deportivo :",
        "", "",
        sp(10) + " ANILLA         SEXO        LICENCIA  PROPIETARIO",
        sp(10) + "07-1234   " + sp(5) + "Macho     " + sp(5) + "1234 " + sp(2) + "José Muñoz Peña de l",
        "", "", "",
        sp(35) + "HISTORIAL PUNTUABLE",
        "",
        "           Concurso              Fecha     Distancia Puesto  Palomas     Coeficiente ",
        // Pads by the length of the next figure; a length without an entry keeps the last pad.
        sp(10) + "Valdepeñas          " + sp(2) + "05/04/06  " + sp(3) + "312" + sp(7) + "12" + sp(6) + "120" + sp(10) + "12,3456",
        sp(10) + "Un concurso de nombr" + sp(2) + "19/03/07  " + sp(3) + "1050" + sp(7) + "12345" + sp(5) + "1500" + sp(9) + "250,0000",
        sp(10) + "Final               " + sp(2) + "20/05/07  " + sp(3) + "600" + sp(5) + "1234" + sp(8) + "7" + sp(9) + "0,5",
        "",
        sp(40) + "RESUMEN",
        "",
        // Every history row is summed, the one marked "S" too.
        sp(10) + "Nº de Concursos. 3        Suma de Km. 1962  Suma de Coef. 262,8456",
        "", "",
        sp(10) + "Fecha: 09/06/2007                    Vº Bº El Presidente.",
    };
    EXPECT_EQ(plainLines(doc), expected);

    // 10 point, the identity heading at 12, the pigeon's data bold at 12, then 10 again.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        const double size = (i == 13 || i == 14) ? 12 : 10;
        EXPECT_EQ(lines[i].pointSize, size);
        for (const auto& step : lines[i].steps) {
            EXPECT_EQ(step.pointSize, size);
            EXPECT_EQ(step.bold, i == 14);
        }
    }
}

TEST_F(CertificateTest, WithoutHistoryTheDataLineIsLeftOutAndThePageStaysAt12)
{
    CertificateInput in = input();
    in.history.clear();
    const PageDocument doc = certificatePage(in);
    const auto lines = plainLines(doc);
    // 27 lines instead of 31: the 3 history rows and the data line are gone. This moves the race
    // heading up from index 20 to 19.
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[13], sp(10) + " ANILLA         SEXO        LICENCIA  PROPIETARIO");
    EXPECT_EQ(lines[14], "");
    EXPECT_EQ(lines[19], "           Concurso              Fecha     Distancia Puesto  Palomas     Coeficiente ");
    // With no rows the sum prints as a bare "0".
    EXPECT_EQ(lines[23], sp(10) + "Nº de Concursos. 3        Suma de Km. 1962  Suma de Coef. 0");
    // Without the data line, every line from the identity heading onward stays at 12 points and
    // none is bold.
    for (std::size_t i = 13; i < doc.pages[0].lines.size(); ++i) {
        EXPECT_EQ(doc.pages[0].lines[i].pointSize, 12) << i;
        for (const auto& step : doc.pages[0].lines[i].steps)
            EXPECT_FALSE(step.bold);
    }
}

TEST_F(CertificateTest, FirstRowWithUnlistedLengthsHasNoPads)
{
    CertificateInput in = input();
    // Place 12345, pigeons 123456 and coefficient "1,5" are all lengths without a pad, so on a
    // first row they follow each other with no blanks. Only the name "X" is padded to 20.
    in.history = {{"X", "01/01/07", "300", "12345", "123456", "1,5", ""}};
    const auto lines = plainLines(certificatePage(in));
    EXPECT_EQ(lines[21], sp(10) + "X" + sp(19) + sp(2) + "01/01/07  " + sp(3) + "300" + "12345" + "123456" + "1,5");
}

TEST_F(CertificateTest, CategoryPhrases)
{
    // Here 'A', 'C' and 'E' give D1, D3 and D5, lower case is accepted, and 'F' throws
    // std::invalid_argument.
    EXPECT_EQ(groupDCategoryPhrase('E'),
              "presenta por la categoria SPORT GRUPO D5 cuyas señas se anota , tiene el siguiente");
    EXPECT_EQ(groupDCategoryPhrase('c'),
              "presenta por la categoria SPORT GRUPO D3 cuyas señas se anota , tiene el siguiente");
    EXPECT_THROW(groupDCategoryPhrase('F'), std::invalid_argument);
    CertificateInput in = input();
    in.categoryPhrase = groupCCategoryPhrase();
    EXPECT_EQ(plainLines(certificatePage(in))[9],
              sp(10) + "presenta por la categoria SPORT GRUPO C cuyas señas se anota , tiene el siguiente");
}

// The list shows coefficients with the locale's decimal sign; the sum is read and written in it.
TEST_F(CertificateTest, CoefficientSumFollowsTheDecimalSign)
{
    const std::vector<CertificateHistoryRow> rows = {
        {"", "", "", "", "", "0,1000", ""}, {"", "", "", "", "", "0,2000", ""}, {"", "", "", "", "", "12,3456", ""}};
    // 0.1 + 0.2 is not 0.3 in binary; the printed sum must not show it.
    EXPECT_EQ(coefficientSumText(coefficientSum(rows, ','), ','), "12,6456");
    // Trailing zeros are dropped: 0.3 prints as "0,3" and 20.0000 as "20".
    EXPECT_EQ(coefficientSumText(coefficientSum({{"", "", "", "", "", "0,1000", ""}, {"", "", "", "", "", "0,2000", ""}}, ','), ','), "0,3");
    EXPECT_EQ(coefficientSumText(coefficientSum({{"", "", "", "", "", "20,0000", ""}}, ','), ','), "20");

    // Pins the point for the rest of this test. The history's commas are then rewritten as points
    // so the texts match that sign.
    const pendolia::test::PinnedDecimalSign point('.');
    CertificateInput in = input();
    for (auto& row : in.history)
        for (char& c : row.coef)
            if (c == ',')
                c = '.';
    EXPECT_EQ(plainLines(certificatePage(in))[27], sp(10) + "Nº de Concursos. 3        Suma de Km. 1962  Suma de Coef. 262.8456");
}

// The certificate of a ranked pigeon comes from its ranking row, its history and the build:
// each history column lands in its own place and the phrase names the build's group and category.
TEST(CertificateInputTest, FromTheRankingRowTheHistoryAndTheBuild)
{
    // Of this row, the ring "06-5", licence, owner, km, race count and coefficient are checked
    // below. "2" and "C1" are not compared.
    const scoring::RankingRow pigeon{"2", "06-5", "L5", "Luis", "C1", "1550", "3", "60,0000"};
    // History rows have nine fields. The second row's fields are checked below in their new order.
    const std::vector<scoring::HistoryRow> history = {
        {"0601", "Sevilla", "05/04/06", "100", "20", "3", "500", "30,0000", ""},
        {"0602", "Jaen", "05/05/06", "1000", "20", "10", "400", "10,0000", "S"}};
    ExtraSettings texts;
    texts.presidente = "P";
    texts.domicilio = "D";
    texts.federacion = "F";
    struct Case {
        char group;
        std::string category;
        std::string phrase;
    };
    // Group D takes its phrase from the build's category letter. Group C, with an empty category,
    // takes the fixed group C phrase.
    const Case cases[] = {{'D', "A", groupDCategoryPhrase('A')},
                          {'D', "C", "presenta por la categoria SPORT GRUPO D3 cuyas señas se anota , tiene el siguiente"},
                          {'D', "E", groupDCategoryPhrase('E')},
                          {'C', "", groupCCategoryPhrase()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.group) + c.category);
        BuildRecord build;
        build.group = c.group;
        build.category = c.category;
        // The sex and the date come from the arguments, and the three texts come from the extra
        // settings.
        const CertificateInput in = certificateInput(build, pigeon, history, "Hembra", DateTime{2007, 6, 9}, texts);
        EXPECT_EQ(in.categoryPhrase, c.phrase);
        EXPECT_EQ(in.anilla, "06-5");
        EXPECT_EQ(in.licencia, "L5");
        EXPECT_EQ(in.socio, "Luis");
        EXPECT_EQ(in.km, "1550");
        EXPECT_EQ(in.conc, "3");
        EXPECT_EQ(in.coef, "60,0000");
        EXPECT_EQ(in.sexo, "Hembra");
        EXPECT_EQ(in.date, (DateTime{2007, 6, 9}));
        EXPECT_EQ(in.presidente, "P");
        EXPECT_EQ(in.domicilio, "D");
        EXPECT_EQ(in.federacion, "F");
        ASSERT_EQ(in.history.size(), 2u);
        const CertificateHistoryRow& h = in.history[1];
        // The certificate row takes the name, date, the seventh field as distance, the sixth as
        // place, the fourth as pigeons, the coefficient and the mark. The first and fifth fields
        // are not among the compared values.
        EXPECT_EQ((std::vector<std::string>{h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef, h.q}),
                  (std::vector<std::string>{"Jaen", "05/05/06", "400", "10", "1000", "10,0000", "S"}));
    }
}

} // namespace
} // namespace pendolia::groupd
