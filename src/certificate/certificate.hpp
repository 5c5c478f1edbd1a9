#pragma once
// The printed certificate "HISTORIAL PUNTUABLE" of a ranked pigeon, as a page of the page model.
// Grupo D builds it with the phrase of the chosen category, Grupo C with its fixed phrase; both
// from the texts their lists show.
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.hpp"
#include "common/page_model.hpp"
#include "config/conditions.hpp"
#include "data/build_record.hpp"
#include "scoring/listing.hpp"

namespace pendolia::groupd {

// One row of the history list (texts of its columns).
struct CertificateHistoryRow {
    std::string concurso;
    std::string fecha;
    std::string dist;
    std::string puesto;
    std::string palomas;
    std::string coef; // "0.0000" with the decimal sign the list shows
    std::string q;    // "S" for a result that does not count (listed and summed all the same)
};

struct CertificateInput {
    // The selected ranking row.
    std::string anilla;
    std::string licencia;
    std::string socio;
    std::string km;
    std::string conc;
    std::string sexo; // "Macho" or "Hembra"
    std::vector<CertificateHistoryRow> history;
    std::string categoryPhrase; // groupDCategoryPhrase() or groupCCategoryPhrase()
    DateTime date;              // today
    std::string presidente;     // extra settings (defaults in ExtraSettings)
    std::string domicilio;
    std::string coef;           // the ranking row's total coefficient (the certificate file prints it)
    std::string federacion;     // extra settings (the certificate file's heading)
};

// The certificate of a ranked pigeon, from its ranking row, its history list and the sex chosen,
// under the category phrase of the build that ranked it (the Grupo D category, or Grupo C),
// dated `date`, with the federation's texts of the settings. The windows and the command line
// all build the printed certificate and the certificate file from this.
CertificateInput certificateInput(const BuildRecord& build, const scoring::RankingRow& pigeon,
                                  const std::vector<scoring::HistoryRow>& history, std::string sex, DateTime date,
                                  const ExtraSettings& texts);

// "presenta por la categoria SPORT GRUPO D1 cuyas señas se anota , tiene el siguiente" for
// category A, ... D5 for E; throws std::invalid_argument for another letter.
std::string groupDCategoryPhrase(char category);
// "presenta por la categoria SPORT GRUPO C cuyas señas se anota , tiene el siguiente".
std::string groupCCategoryPhrase();

// A coefficient text of the history list read in the number format of the list (decimalSign
// as the decimal sign; a "." is read as one too).
double readListNumber(std::string_view text, char decimalSign);

// The sum of the coefficients of every history row, and its text as the summary prints it: a
// plain number (no fixed decimals) with the given decimal sign. The sum is taken to 15
// significant digits so that adding 4-decimal values shows no binary noise.
double coefficientSum(const std::vector<CertificateHistoryRow>& rows, char decimalSign);
std::string coefficientSumText(double sum, char decimalSign);

// The page. Numbers of the history are read, and the sum written, with pendolia::decimalSign().
PageDocument certificatePage(const CertificateInput& input);

} // namespace pendolia::groupd
