/*
 * Gives the lower-case field names of the four race tables as function-local statics built on
 * first call. Each list follows the member order of its row struct, so a scan's Value list maps
 * onto the struct by position.
 */
#include "data/race_tables.hpp"

namespace pendolia {

const std::vector<std::string>& concursoFieldNames()
{
    static const std::vector<std::string> names = {
        "cocodigo",  "conombre", "cofecha",  "copalomas",  "consocios", "coclubreales", "coadujov",
        "conasofe",  "cosuelta", "coordenada", "coabcisa", "cohuso",    "cociento"};
    return names;
}

const std::vector<std::string>& coldetaFieldNames()
{
    // Fifteen names for the fifteen Value members of ColdetaRow, in the same order; a new field
    // must go in at the same position in both.
    static const std::vector<std::string> names = {
        "codigo", "anilla", "socio", "club",  "distancia", "provi", "veinte", "velocidad",
        "comprobacion", "pais", "itali", "macom", "desid", "dia", "nasofe"};
    return names;
}

const std::vector<std::string>& sociosFieldNames()
{
    static const std::vector<std::string> names = {"slicencia", "snombre", "sclub", "standen", "snotanden"};
    return names;
}

const std::vector<std::string>& clubFieldNames()
{
    static const std::vector<std::string> names = {"ccodigo", "cnombrea"};
    return names;
}

} // namespace pendolia
