#pragma once
// Rows of the four race tables, holding only the fields this program reads.
#include <string>
#include <vector>

#include "data/value.hpp"

namespace pendolia {

struct ConcursoRow {
    Value cocodigo, conombre, cofecha, copalomas, consocios;
    Value coclubreales, coadujov, conasofe, cosuelta, coordenada, coabcisa, cohuso, cociento;
};

struct ColdetaRow {
    Value codigo, anilla, socio, club, distancia, provi, veinte, velocidad;
    Value comprobacion, pais, itali, macom, desid, dia, nasofe;
};

struct SocioRow {
    Value slicencia, snombre, sclub, standen, snotanden;
};

struct ClubRow {
    Value ccodigo, cnombrea;
};

// Field names of each table, in the order of the structs above (lower case).
const std::vector<std::string>& concursoFieldNames();
const std::vector<std::string>& coldetaFieldNames();
const std::vector<std::string>& sociosFieldNames();
const std::vector<std::string>& clubFieldNames();

} // namespace pendolia
