/*
 * Row builders for the classification tests. race, result, member and club each fill one row type
 * with fixed defaults. raceWithRows combines them into a RaceSource with a single member, L1, and
 * a single club, C1.
 */
#pragma once
// Small race fixtures for the classification tests.
#include <string>

#include "classification/classification.hpp"

namespace pendolia::test {

// Fixed values: 12/05/2007, 14 members, 3 clubs, release at 07:30 and fixed coordinates. The name
// carries outer blanks so trimming can be seen.
inline ConcursoRow race(const std::string& code, double copalomas, const std::string& conasofe = "S")
{
    ConcursoRow r;
    r.cocodigo = code;
    r.conombre = "  Carrera de Prueba ";
    r.cofecha = DateTime{2007, 5, 12};
    r.copalomas = copalomas;
    r.consocios = 14.0;
    r.coclubreales = 3.0;
    r.coadujov = "A";
    r.conasofe = conasofe;
    r.cosuelta = "07:30";
    r.coordenada = 4612345.678;
    r.coabcisa = 412345.5;
    r.cohuso = "30";
    return r;
}

// Defaults: clocked at "12:00:00", member L1, club C1, country " E " with blanks, marks D, M and
// I, day 1.
inline ColdetaRow result(const std::string& code, const std::string& anilla, double distancia, double velocidad,
                         Value comprobacion = "12:00:00", const std::string& socio = "L1")
{
    ColdetaRow r;
    r.codigo = code;
    r.anilla = anilla;
    r.socio = socio;
    r.club = "C1";
    r.distancia = distancia;
    r.velocidad = velocidad;
    r.comprobacion = std::move(comprobacion);
    r.pais = " E ";
    r.desid = "D";
    r.macom = "M";
    r.itali = "I";
    r.dia = 1.0;
    r.nasofe = "S";
    return r;
}

// standen and notanden default to empty Values. Tests set them to choose which name is printed.
inline SocioRow member(const std::string& licence, const std::string& name, const std::string& club = "C1",
                       Value standen = "", Value notanden = "")
{
    SocioRow s;
    s.slicencia = licence;
    s.snombre = name;
    s.sclub = club;
    s.standen = std::move(standen);
    s.snotanden = std::move(notanden);
    return s;
}

inline ClubRow club(const std::string& code, const std::string& name)
{
    ClubRow c;
    c.ccodigo = code;
    c.cnombrea = name;
    return c;
}

// A race with `count` clocked rows at falling speeds, all at `distance` metres.
inline RaceSource raceWithRows(const std::string& code, double copalomas, int count, double distance = 300000,
                               const std::string& type = "S")
{
    RaceSource s;
    s.race = race(code, copalomas, type);
    // Ring numbers count up from 07-1000 while speeds fall from 1500 by one per row. Each row's
    // type is set to the given type, so the list order matches the ring order.
    for (int i = 0; i < count; ++i) {
        auto r = result(code, "07-" + std::to_string(1000 + i), distance, 1500.0 - i);
        r.nasofe = type;
        s.rows.push_back(r);
    }
    s.socios = {member("L1", "Juan Pérez")};
    s.clubs = {club("C1", "Club Uno")};
    return s;
}

} // namespace pendolia::test
