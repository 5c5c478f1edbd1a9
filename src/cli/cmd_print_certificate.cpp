// print-certificate: the printed certificate "HISTORIAL PUNTUABLE" of a ranked pigeon, as a PDF file.
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "groupd/certificate.hpp"
#include "groupd/group_d.hpp"
#include "ui/render/page_renderer.hpp"

namespace pendolia::cli {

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
            throw UsageError("--group d necesita --category");
        category = groupd::categoryFromText(*o.category);
        if (!category)
            throw UsageError("--category espera A, B, C, D o E, no " + *o.category);
    } else if (o.category) {
        throw UsageError("--category solo vale con --group d");
    }
    const std::string ring = trimBlanks(normaliseRingBox(o.ring));
    if (ring.empty())
        throw UsageError("--ring necesita un número de anilla");

    Session& session = env.session();
    const std::vector<RankingRow> ranking =
        groupD ? groupDRanking(session, *category, o.season2) : groupCRanking(session, o.season2);
    const RankingRow* pigeon = findRanked(ranking, ring);
    if (!pigeon)
        throw CliError("la paloma " + ring + " no está en la clasificación de las tablas de trabajo (ejecute antes grupo-" +
                       (groupD ? "d" : "c") + ")");
    const auto scoring = session.work().scoringRowsOf(pigeon->anilla);
    const auto history = groupD ? groupd::pigeonHistory(scoring, *category, pigeon->anilla)
                                : historyRows(scoring, pigeon->anilla, HistoryOrder::DateOnly);
    const ExtraSettings extra = session.settings().loadExtra();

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
                                   "El certificado impreso de una paloma clasificada de las tablas de trabajo, como archivo PDF");
    cmd->add_option("--group", o->group, "d (Grupo D) o c (Grupo C)")
        ->required()
        ->check(CLI::IsMember({"d", "c"}, CLI::ignore_case));
    cmd->add_option("--category", o->category, "Categoría del Grupo D: A, B, C, D o E");
    cmd->add_option("--ring", o->ring, "Número de anilla de la paloma clasificada")->required();
    cmd->add_option("--sex", o->sex, "Macho o Hembra")->required()->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--pdf", o->pdf, "El archivo PDF que se graba (un archivo anterior se reemplaza)")->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada de la tabla, si se indicó (los socios se buscan en su base de datos; "
                    "por defecto: año2)");
    cmd->callback([&env, o] { printCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
