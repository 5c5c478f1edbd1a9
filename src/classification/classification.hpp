#pragma once
// The classification of one race: the header the window shows above the list, and the prize
// list itself. Works on rows already read from a race database, so the window, pendolia-cli and
// the tests share it.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/race_tables.hpp"

namespace pendolia {

// The rows of one race database that a classification reads.
struct RaceSource {
    std::optional<ConcursoRow> race; // the race's `concurso` row; nullopt when not in the database
    std::vector<ColdetaRow> rows;    // `coldeta` rows whose trimmed `codigo` is the trimmed code, file order
    std::vector<SocioRow> socios;
    std::vector<ClubRow> clubs;
};

// The header boxes, as texts, and the values the list, the printout and the document keep.
struct RaceHeader {
    std::string fecha;      // Text1
    std::string modalidad;  // Text2: 12 characters once the distances were read
    std::string cercano;    // Text3
    std::string clubs;      // Text4
    std::string palomas;    // Text5
    std::string porcentaje; // Label13
    std::string premios;    // Text11
    std::string codigo;     // Text6
    std::string suelta;     // Text7
    std::string ordenada;   // Text8
    std::string abcisa;     // Text9
    std::string huso;       // Text10
    std::string socios;     // Text13
    std::string tipo = "Label16"; // Label16 keeps its design caption for an unknown race type
    std::string edad = "Label18"; // likewise Label18 while the header is not filled

    std::optional<double> wpalomas; // pigeons basketed
    std::optional<double> wpalcl;   // prize quota before rounding
    std::string wnasofe;            // race type code
    std::string wadujov;            // age class code
    std::optional<double> nearest;  // the value shown in `cercano`
    std::optional<double> clubsValue, sociosValue;

    bool filled = false; // false: the header boxes stay empty
};

// One row of the prize list, under the list's columns.
struct ClassificationRow {
    std::string numero, pais, anilla, n, s1, s2, socio, club, hora, dia, distancia, velocidad, coef;
    int position = 0;
    std::optional<double> rowDistance; // `distancia` rounded half to even, as listed
};

// Everything the classification window shows after loading a race.
struct ClassificationForm {
    std::string title;                 // Label1: the federation name
    std::string raceName = "CONCURSO"; // Label2
    RaceHeader header;
    std::vector<ClassificationRow> rows;
    std::optional<std::string> message; // shown once when the form loads
    bool outputsEnabled = false;        // "&Impresora" and "&Documento"
};

// Distance class (12 characters) of an average distance in metres, rounded half to even first.
std::string distanceClass(double averageMetres);
// Name shown for a race type code ("S" -> "Social"); nullopt for any other code.
std::optional<std::string> raceTypeName(const std::string& conasofe);
// "Adultas" for "A", otherwise "Jovenes".
std::string ageClassName(const std::string& coadujov);
// Rows listed for the pigeons basketed: 20 per cent rounded half to even, at least one.
int listLength(double wpalomas);
// The list's coefficient: position x 1000 / (N x km), N = pigeons basketed up to 500; 0 when
// N or the rounded distance is not above 0.
double classificationCoefficient(int position, double wpalomas, double rowDistance);
// The clocking time as the list shows it ("120533" -> "12:05:33", "12:05:33" unchanged).
std::string clockingTime(const std::string& comprobacion);

// Header from the race's `concurso` row and its result rows (`hasLoadRows`: the rows whose
// `codigo` is exactly the code exist; without them the boxes stay empty).
RaceHeader showRaceHeader(const std::string& code, const ConcursoRow& race,
                          const std::vector<ColdetaRow>& rows, bool hasLoadRows, char decimalSign);

// Prize list: the race's rows with a clocking time, fastest first, up to the prize quota.
std::vector<ClassificationRow> showClassificationList(const std::string& code, const RaceHeader& header,
                                                      const std::vector<ColdetaRow>& rows,
                                                      const std::vector<SocioRow>& socios,
                                                      const std::vector<ClubRow>& clubs, char decimalSign);

// The whole load of the window for a race found in `source`: title and race name, the zero
// pigeons message, header and list, and whether the outputs are enabled.
ClassificationForm buildClassification(const std::string& code, const RaceSource& source,
                                       const std::string& federacion, char decimalSign);

// Text of a field as a box shows it: numbers in their shortest form with the decimal sign
// given, dates as DD/MM/YYYY[ HH:MM:SS], a time of day alone as HH:MM:SS, Null as "".
std::string shownText(const Value& value, char decimalSign);

// Member and club look-ups by trimmed key, first in key order, as the lists find them.
class MemberIndex {
public:
    explicit MemberIndex(const std::vector<SocioRow>& socios);
    // nullptr when no member has that licence (the licence is trimmed here).
    const SocioRow* find(const std::string& licence) const;

private:
    std::unordered_map<std::string, const SocioRow*> byLicence_;
};

class ClubIndex {
public:
    explicit ClubIndex(const std::vector<ClubRow>& clubs);
    const ClubRow* find(const std::string& code) const;

private:
    std::unordered_map<std::string, const ClubRow*> byCode_;
};

} // namespace pendolia
