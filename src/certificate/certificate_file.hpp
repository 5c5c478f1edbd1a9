#pragma once
// The Grupo C certificate as a fixed-width text file ("Documento", then "Aceptar").
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.hpp"
#include "common/output_destination.hpp"
#include "common/paths.hpp"
#include "certificate/certificate.hpp"

namespace pendolia::groupc {

// One row of the Grupo C history list (texts of its columns).
struct CertificateFileHistoryRow {
    std::string concurso;
    std::string fecha;
    std::string dist;
    std::string puesto;
    std::string palomas;
    std::string coef;
};

struct CertificateFileInput {
    // The selected ranking row.
    std::string anilla;
    std::string licencia;
    std::string socio;
    std::string km;
    std::string conc;
    std::string coef; // total coefficient
    std::string sexo; // "Macho" or "Hembra"
    std::vector<CertificateFileHistoryRow> history;
    DateTime date;          // today
    std::string federacion; // extra settings (defaults in ExtraSettings)
    std::string presidente;
    std::string domicilio;
};

// The file's input from the certificate of the pigeon (groupd::certificateInput).
CertificateFileInput certificateFileInput(const groupd::CertificateInput& certificate);

// "sport C .txt" (the blank before the dot belongs to the name).
std::string certificateFileName();

// The lines of the file (UTF-8, without line ends).
std::vector<std::string> certificateFileLines(const CertificateFileInput& input);

// WriteCertificateFile: the lines above written to the folder the operator typed (see
// writeOutputFile for the folder rules and failures).
WrittenFile writeCertificateFile(const PathResolver& resolver, std::string_view typedFolder,
                                 const CertificateFileInput& input);

} // namespace pendolia::groupc
