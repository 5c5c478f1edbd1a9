// print-certificate: the printed certificate "HISTORIAL PUNTUABLE" of a ranked pigeon, as a PDF file.
#include <cctype>
#include <memory>
#include <optional>

#include "certificate/certificate.hpp"
#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "common/patterns.hpp"
#include "common/ring.hpp"
#include "groupd/group_d.hpp"
#include "render/page_renderer.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

// Every option except pdf is optional. An absent value defers to the build held in the work
// tables.
struct PrintCertificateOptions {
    std::optional<std::string> group;
    std::optional<std::string> category;
    std::optional<std::string> ring;
    std::optional<std::string> sex;
    std::string pdf;
    std::optional<std::string> season2;
};

void printCertificate(CliEnv& env, const PrintCertificateOptions& o)
{
    // Group, category, ring and sex default to the build in the work tables; a value that differs
    // from the build is refused.
    OutputRequest request;
    if (o.group)
        request.group = static_cast<char>(std::toupper(static_cast<unsigned char>(o.group->at(0))));
    if (o.category) {
        // Checked before group is overwritten: --group c together with --category is refused
        // rather than switched to D.
        if (request.group == 'C')
            throw UsageError("--category solo vale con --group d");
        if (!groupd::categoryFromText(*o.category))
            throw UsageError("--category espera A, B, C, D o E, no " + *o.category);
        request.group = 'D';
        request.category = o.category;
    }
    // A ring that normalises and trims to nothing is refused. An absent --ring stays nullopt, so
    // the ring can come from the build.
    std::optional<std::string> ring;
    if (o.ring) {
        ring = trimBlanks(normaliseRingBox(*o.ring));
        if (ring->empty())
            throw UsageError("--ring necesita un número de anilla");
    }
    request.sex = o.sex;
    request.season2 = o.season2;

    Session& session = env.session();
    std::optional<BuildRecord> record;
    {
        // The build record is read inside a ReadScope, which ends when the block closes, before
        // the slower work below.
        const WorkStore::ReadScope together(session.work());
        record = session.work().buildRecord();
    }
    // requireBuild checks the request, including ring, sex and season2, against the held record
    // and returns it.
    const BuildRecord& held = requireBuild(record, OutputRequest{request.group, request.category, ring, o.sex, o.season2});
    const bool groupD = held.group == 'D';
    if (groupD) {
        // The sex of a Grupo D pigeon is not part of its build: it is given, as the window's box.
        if (!o.sex)
            throw UsageError("--sex es obligatorio para un certificado del Grupo D (Macho o Hembra)");
        // Clearing sex keeps readBuildLists from comparing the given sex with a Grupo D build. For
        // Grupo D, the sex comes only from --sex.
        request.sex.reset();
        if (!ring) {
            // An empty held ring means the Grupo D build covers every pigeon of the category, so
            // no single pigeon can be chosen.
            if (held.ring.empty())
                throw UsageError("--ring es obligatorio: las tablas del Grupo D tienen todas las palomas de la categoría");
            ring = held.ring;
        }
    } else {
        // For Grupo C, the ring goes into the request and is checked against the build. When ring
        // is absent, the request stays without a ring and the build's pigeon is used.
        request.ring = ring;
    }
    // Only this pigeon's ranking row (with its place) and history are read, not the whole ranking.
    const std::string pigeonRing = ring ? *ring : held.ring;
    const BuildLists lists =
        readBuildLists(session, request, ListsWanted{false, pigeonRing, true}, OneRankedRow{pigeonRing});
    const BuildRecord& build = lists.build;
    const std::optional<RankingRow>& pigeon = lists.ranked;
    if (!pigeon)
        throw CliError("la paloma " + pigeonRing + " no está en la clasificación de las tablas de trabajo (" +
                       describeBuild(build) + ")");
    // Grupo D takes the sex from --sex, which is required above. Grupo C takes it from the build.
    const std::string sex = groupD ? *o.sex : build.sex;
    const PageDocument document = groupd::certificatePage(groupd::certificateInput(
        build, *pigeon, lists.history, sex, session.today(), session.settings().loadExtra()));
    const std::filesystem::path file = commandLinePath(session, o.pdf);
    // No window is needed to draw a PDF.
    ensureGuiApplication(true);
    renderToPdf(document, file);
    if (env.global.json) {
        env.printJson({{"file", file.string()}, {"pages", document.pages.size()}, {"build", buildJson(build)}});
        return;
    }
    env.out << "PDF: " << file.string() << "\n";
}

const CommandRegistrar registrar(70, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<PrintCertificateOptions>();
    auto* cmd = app.add_subcommand("print-certificate",
                                   "El certificado impreso de una paloma clasificada de las tablas de trabajo, como archivo PDF");
    cmd->add_option("--group", o->group, "d (Grupo D) o c (Grupo C) (por omisión, el de la elaboración)")
        ->check(CLI::IsMember({"d", "c"}, CLI::ignore_case));
    cmd->add_option("--category", o->category, "Categoría del Grupo D: A, B, C, D o E (por omisión, la de la elaboración)");
    cmd->add_option("--ring", o->ring,
                    "Número de anilla de la paloma clasificada (Grupo C: por omisión, la paloma de la elaboración)");
    cmd->add_option("--sex", o->sex, "Macho o Hembra (Grupo C: por omisión, el de la elaboración)")
        ->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--pdf", o->pdf, "El archivo PDF que se graba (un archivo anterior se reemplaza)")->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->callback([&env, o] { printCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
