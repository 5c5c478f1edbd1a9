/*
 * Checks the plain-text certificate file for a group C pigeon. writeCertificateFile writes the
 * file to a path resolved under a temporary data folder, and certificateFileLines gives the same
 * text as separate lines. The FileBytes test compares every byte of the file: Windows-1252 text
 * with CR LF line ends. The other tests pick single lines to check column pads, cut widths and
 * centring. input() builds one fixed certificate that each test copies and changes. The last test
 * checks that a group D certificate input, once converted, gives the same lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "certificate/certificate_file.hpp"
#include "common/paths.hpp"
#include "support/test_support.hpp"

namespace pendolia::groupc {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

// Builds n blanks, so each expected line spells out its column pads.
std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Puts CR LF after every line, the last one included, to match the line ends of the written file.
std::string crlf(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

// The owner has 35 characters, so the file shows only its first 30. The history names show both
// trimming and cutting.
CertificateFileInput input()
{
    CertificateFileInput in;
    in.anilla = "07-1234";
    in.licencia = "1234";
    in.socio = "Josefa Muñoz Peña de la Sierra Alta"; // 35 characters
    in.km = "1550";
    in.conc = "3";
    in.coef = "62.5000";
    in.sexo = "Macho";
    in.date = DateTime{2007, 6, 9};
    in.federacion = "Federacion Colombofila Marvanza";
    in.presidente = "Don Ramiro Cuesta Olmedo, Presidente de la Federación Colombofila Marvanza";
    in.domicilio = "domiciliada en calle Alameda del Pinar Nº 59 de Villaverde del Llano(Serrania)";
    // The first name has outer blanks, which are trimmed: "Valdepeñas" is 10 characters, padded
    // with 20 blanks to 30. The second name has 36 characters and is cut to the 30 of "Un concurso
    // de nombre bastante".
    in.history = {
        {"  Valdepeñas ", "05/04/06", "312", "3", "120", "25.0000"},
        {"Un concurso de nombre bastante largo", "19/03/07", "1050", "12345", "1500", "7.5"},
        {"Final", "20/05/07", "600", "12", "7", "30.0000"},
    };
    return in;
}

TEST(CertificateFile, FileBytes)
{
    // The temporary folder acts as the data root. The drive folder is created first so that
    // "C:\Archivos de Programa\" resolves inside it.
    TempDir data;
    fs::create_directories(data / "drives" / "c" / "Archivos de Programa");
    const PathResolver resolver(data.path());

    // The folder is given in Windows form with its trailing backslash, and the file name "sport C
    // .txt" is appended to it.
    const WrittenFile written = writeCertificateFile(resolver, "C:\\Archivos de Programa\\", input());

    // Accented input characters are written as single Windows-1252 bytes (ó F3, º BA, ñ F1). The
    // literal "\xF1" "as" is split because a hex escape would otherwise take the following 'a' as
    // another hex digit. The 31-character federation is centred with (95 - 31) / 2 = 32 blanks.
    const std::string expected = crlf({
        sp(95),
        sp(95),
        sp(32) + "Federacion Colombofila Marvanza",
        std::string(95, '-'),
        sp(95),
        sp(95),
        sp(10) + "Don Ramiro Cuesta Olmedo, Presidente de la Federaci\xF3n Colombofila Marvanza",
        sp(10) + "domiciliada en calle Alameda del Pinar N\xBA 59 de Villaverde del Llano(Serrania)",
        sp(90),
        sp(10) + "Hace constar que segun consta en los archivos de esta federaci\xF3n,la paloma que se",
        sp(10) + "presenta por la categoria SPORT GRUPO C cuyas se\xF1" "as se anota , tiene el siguiente",
        sp(10) + "historial deportivo :",
        sp(90),
        sp(90),
        sp(90),
        sp(10) + " ANILLA         SEXO        LICENCIA  PROPIETARIO",
        // Ring from column 11, sex from 26 ("Macho" and one blank), licence from 42, owner from 49
        // cut to 30 characters.
        sp(10) + "07-1234   " + sp(5) + "Macho " + sp(10) + "1234 " + sp(2) + "Josefa Mu\xF1oz Pe\xF1" "a de la Sierra",
        sp(90),
        sp(90),
        sp(90),
        sp(38) + "HISTORIAL PUNTUABLE",
        sp(90),
        "           Concurso                        Fecha     Distancia   Puesto  Palomas     Coeficiente ",
        // Place 3, pigeons 120, coefficient 25.0000: 9, 6 and 10 blanks.
        sp(10) + "Valdepe\xF1" "as" + sp(20) + sp(2) + "05/04/06  " + sp(3) + "312" + sp(9) + "3" + sp(6) + "120" + sp(10) + "25.0000",
        // Lengths 5 (place) and 3 (coefficient) have no pad of their own: the previous line's.
        sp(10) + "Un concurso de nombre bastante" + sp(2) + "19/03/07  " + sp(3) + "1050" + sp(9) + "12345" + sp(5) + "1500" + sp(10) + "7.5",
        sp(10) + "Final" + sp(25) + sp(2) + "20/05/07  " + sp(3) + "600" + sp(7) + "12" + sp(8) + "7" + sp(10) + "30.0000",
        sp(90),
        sp(40) + "RESUMEN",
        sp(90),
        sp(10) + "N\xBA de Concursos. 3 " + "        Suma de Km. 1550" + "  Suma de Coef. 62.500",
        sp(90),
        sp(90),
        sp(15) + "Fecha: 09/06/2007" + sp(20) + "V\xBA B\xBA El Presidente.",
    });
    EXPECT_EQ(readFile(data / "drives" / "c" / "Archivos de Programa" / "sport C .txt"), expected);
    // pathText keeps the folder exactly as it was given, while the message names the resolved file
    // in the local file system.
    EXPECT_EQ(written.pathText, "C:\\Archivos de Programa\\sport C .txt");
    EXPECT_EQ(written.message, "EL Archivo " +
                                   (data / "drives" / "c" / "Archivos de Programa" / "sport C .txt").string() +
                                   " ha sido Grabado");
}

// The first line has no earlier pad to keep: a coefficient of another length than 6 to 8 gets
// 17 - length blanks (at least one), so it ends where the longer ones end; later lines keep it.
TEST(CertificateFile, FirstCoefficientPadWithoutAnEntry)
{
    // firstCoef is the first row's coefficient; pad is the number of blanks expected before it.
    struct Case {
        std::string firstCoef;
        int pad;
    };
    // Each pad is 17 minus the length: "0.5" gives 14, "12.34" gives 12, "1" gives 16, "" gives
    // 17. The 18-character text would give -1, so it gets the minimum of 1.
    const Case cases[] = {{"0.5", 14}, {"12.34", 12}, {"1", 16}, {"", 17}, {"123456789012345678", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstCoef);
        CertificateFileInput in = input();
        // The second coefficient "1.25" has length 4, which is also outside 6 to 8, so that line
        // keeps the pad from the first line.
        in.history = {{"A", "01/01/07", "300", "1", "10", c.firstCoef}, {"B", "02/01/07", "300", "1", "10", "1.25"}};
        const auto lines = certificateFileLines(in);
        // Every column before the coefficient is the same in each case: "A" padded to 30, place
        // "1" after 9 blanks, pigeons "10" after 7.
        const std::string start = sp(10) + "A" + sp(29) + sp(2) + "01/01/07  " + sp(3) + "300" + sp(9) + "1" + sp(7) + "10";
        EXPECT_EQ(lines[23], start + sp(c.pad) + c.firstCoef);
        // Only the tail of the second line is checked: the 4 characters of "1.25" plus the pad
        // inherited from the first line.
        EXPECT_EQ(lines[24].substr(lines[24].size() - 4 - c.pad), sp(c.pad) + "1.25");
    }
    // Place and pigeons of unlisted lengths on the first line: no blanks, as written.
    CertificateFileInput in = input();
    // On a first line, a place of 5 digits and pigeons of 6 digits get no pad. The coefficient of
    // length 7 still gets its 10 blanks.
    in.history = {{"A", "01/01/07", "300", "12345", "123456", "25.0000"}};
    EXPECT_EQ(certificateFileLines(in)[23],
              sp(10) + "A" + sp(29) + sp(2) + "01/01/07  " + sp(3) + "300" + "12345" + "123456" + sp(10) + "25.0000");
}

TEST(CertificateFile, SexAndFederationWidths)
{
    CertificateFileInput in = input();
    in.sexo = "Hembra";
    // Columns 26 to 41 hold the sex padded to 16. "Hembra" takes 6 of them and "Macho " in the
    // full file takes 6 too, so the licence still starts at column 42.
    EXPECT_EQ(certificateFileLines(in)[16].substr(25, 16), "Hembra" + sp(10));
    // (95 - length) / 2, halves to the even neighbour: 30 -> 32.5 -> 32, 28 -> 33.5 -> 34.
    in.federacion = std::string(30, 'F');
    EXPECT_EQ(certificateFileLines(in)[2], sp(32) + in.federacion);
    in.federacion = std::string(28, 'F');
    EXPECT_EQ(certificateFileLines(in)[2], sp(34) + in.federacion);
    in.federacion = "Federación Colombófila Ñ"; // characters, not bytes
    // The text has 24 characters but more bytes: (95 - 24) / 2 = 35.5, which rounds to the even
    // 36.
    EXPECT_EQ(certificateFileLines(in)[2], sp(36) + in.federacion);
}

// The file made from the pigeon's certificate is the file of the same texts.
TEST(CertificateFile, FromTheCertificateOfThePigeon)
{
    const CertificateFileInput direct = input();
    // The group D input is filled field by field from the same texts.
    groupd::CertificateInput certificate;
    certificate.anilla = direct.anilla;
    certificate.licencia = direct.licencia;
    certificate.socio = direct.socio;
    certificate.km = direct.km;
    certificate.conc = direct.conc;
    certificate.coef = direct.coef;
    certificate.sexo = direct.sexo;
    certificate.date = direct.date;
    certificate.federacion = direct.federacion;
    certificate.presidente = direct.presidente;
    certificate.domicilio = direct.domicilio;
    for (const auto& h : direct.history)
        certificate.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef, "S"});
    EXPECT_EQ(certificateFileLines(certificateFileInput(certificate)), certificateFileLines(direct));
}

} // namespace
} // namespace pendolia::groupc
