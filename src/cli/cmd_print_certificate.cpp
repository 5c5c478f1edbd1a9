// print-certificate: the printed certificate "HISTORIAL PUNTUABLE" of a ranked pigeon, as a PDF file.
#include <memory>
#include <optional>

#include "certificate/certificate.hpp"
#include "cli/cli.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "groupc/ranking.hpp"
#include "groupd/group_d.hpp"
#include "groupd/ranking.hpp"
#include "render/page_renderer.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

struct PrintCertificateOptions {
    std::string group;
    std::optional<std::string> category;
    std::string ring;
    std::string sex;
    std::string pdf;
    std::optional<std::string> season2;
};

void printCertificate(CliEnv& env, const PrintCertificateOptions& o)
{
    const bool groupD = o.group == "d";
    std::optional<groupd::Category> category;
    if (groupD) {
        if (!o.category)
            throw UsageError("--group d needs --category");
        category = groupd::categoryFromText(*o.category);
        if (!category)
            throw UsageError("--category expects A, B, C, D or E, not " + *o.category);
    } else if (o.category) {
        throw UsageError("--category belongs to --group d");
    }
    const std::string ring = trimBlanks(normaliseRingBox(o.ring));
    if (ring.empty())
        throw UsageError("--ring needs a ring number");

    Session& session = env.session();
    const std::vector<RankingRow> ranking = groupD ? groupd::groupDRanking(session, *category, o.season2)
                                                   : groupc::groupCRanking(session, o.season2);
    const RankingRow* pigeon = findRanked(ranking, ring);
    if (!pigeon)
        throw CliError("the pigeon " + ring + " is not in the ranking of the work tables (run grupo-" +
                       (groupD ? "d" : "c") + " first)");
    const auto scoring = session.work().scoringRowsOf(pigeon->anilla);
    const ExtraSettings extra = session.settings().loadExtra();
    const auto history = groupD ? groupd::pigeonHistory(scoring, groupd::formulaInEffect(extra, *category), pigeon->anilla)
                                : historyRows(scoring, pigeon->anilla, HistoryOrder::DateOnly);

    groupd::CertificateInput in;
    in.anilla = pigeon->anilla;
    in.licencia = pigeon->licencia;
    in.socio = pigeon->socio;
    in.km = pigeon->km;
    in.conc = pigeon->conc;
    in.sexo = o.sex;
    for (const auto& h : history)
        in.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef, h.q});
    in.categoryPhrase = groupD ? groupd::groupDCategoryPhrase(groupd::categoryLetter(*category))
                               : groupd::groupCCategoryPhrase();
    in.date = session.today();
    in.presidente = extra.presidente;
    in.domicilio = extra.domicilio;

    const PageDocument document = groupd::certificatePage(in);
    const std::filesystem::path file = session.resolver().resolve(o.pdf);
    // No window is needed to draw a PDF.
    ensureGuiApplication(true);
    renderToPdf(document, file);
    if (env.global.json) {
        env.printJson({{"file", file.string()}, {"pages", document.pages.size()}});
        return;
    }
    env.out << "PDF: " << file.string() << "\n";
}

const CommandRegistrar registrar(70, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<PrintCertificateOptions>();
    auto* cmd = app.add_subcommand("print-certificate",
                                   "The printed certificate of a ranked pigeon of the work tables, as a PDF file");
    cmd->add_option("--group", o->group, "d (Grupo D) or c (Grupo C)")
        ->required()
        ->check(CLI::IsMember({"d", "c"}, CLI::ignore_case));
    cmd->add_option("--category", o->category, "Grupo D category A, B, C, D or E");
    cmd->add_option("--ring", o->ring, "Ring number of the ranked pigeon")->required();
    cmd->add_option("--sex", o->sex, "Macho or Hembra")->required()->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--pdf", o->pdf, "The PDF file to write (an earlier file is replaced)")->required();
    cmd->add_option("--season2", o->season2,
                    "Second season of the build, when it was given one (owners are looked up in its database; "
                    "default: año2)");
    cmd->callback([&env, o] { printCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
