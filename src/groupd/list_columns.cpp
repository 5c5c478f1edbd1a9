/*
 * Builds the column lists, each a heading with a cell kind, for the ranking, a pigeon's history
 * and a race's classification. A flag adds the one optional column of the first two lists, and the
 * order here is the order the columns appear.
 */
#include "groupd/list_columns.hpp"

namespace pendolia {

std::vector<ExportColumn> rankingColumns(bool withClub)
{
    // Columns given only a heading take ExportColumn's default kind.
    std::vector<ExportColumn> c = {{"Orden", CellKind::Number}, {"Anilla"}, {"Licencia"}, {"Socio"}};
    // With withClub, "Club" sits between "Socio" and "Km", giving eight columns; without it there
    // are seven.
    if (withClub)
        c.push_back({"Club"});
    c.insert(c.end(), {{"Km", CellKind::Number}, {"Conc", CellKind::Number}, {"Coef", CellKind::Number}});
    return c;
}

std::vector<ExportColumn> historyColumns(bool withQ)
{
    std::vector<ExportColumn> c = {{"codigo"},
                                   {"Concurso"},
                                   {"Fecha", CellKind::Date},
                                   {"Palomas", CellKind::Number},
                                   {"Socios", CellKind::Number},
                                   {"Puesto", CellKind::Number},
                                   {"Dist", CellKind::Number},
                                   {"Coef", CellKind::Number}};
    // "Q" goes last, giving nine columns with it and eight without.
    if (withQ)
        c.push_back({"Q"});
    return c;
}

std::vector<ExportColumn> classificationColumns()
{
    // Thirteen columns, always in this order; only those given a kind here differ from the
    // default.
    return {{"Nº", CellKind::Number},       {"Pais"},
            {"Anilla"},                      {"N"},
            {"S1"},                          {"S2"},
            {"Socio"},                       {"Club"},
            {"Hora", CellKind::Time},        {"Dia", CellKind::Number},
            {"Distancia", CellKind::Number}, {"Mts/min", CellKind::Number},
            {"Coef", CellKind::Number}};
}

} // namespace pendolia
