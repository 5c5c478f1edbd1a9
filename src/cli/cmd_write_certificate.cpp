// write-certificate: the Grupo C certificate file of the work tables, as "Documento" / "Aceptar".
#include <memory>
#include <optional>

#include "certificate/certificate_file.hpp"
#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "certificate/certificate.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

struct WriteCertificateOptions {
    std::optional<std::string> sex;
    std::string dest;
    std::optional<std::string> season2;
};

void writeCertificate(CliEnv& env, const WriteCertificateOptions& o)
{
    Session& session = env.session();
    // The pigeon and sex of the Grupo C build in the work tables; another sex is refused.
    // Only the first ranking row is read, not the whole ranking.
    const BuildLists lists = readBuildLists(session, OutputRequest{'C', std::nullopt, std::nullopt, o.sex, o.season2},
                                            ListsWanted{false, std::nullopt, true}, OneRankedRow{});
    if (!lists.ranked)
        throw CliError("nada que grabar: las tablas de trabajo no tienen ninguna paloma clasificada (ejecute antes grupo-c)");
    // After a build the window has its first ranking row selected and that pigeon's history.
    const groupd::CertificateInput certificate = groupd::certificateInput(
        lists.build, *lists.ranked, lists.history, lists.build.sex, session.today(), session.settings().loadExtra());

    const WrittenFile written =
        groupc::writeCertificateFile(session.resolver(), o.dest, groupc::certificateFileInput(certificate));
    if (env.global.json) {
        env.printJson(
            {{"file", fullPathText(written.file)}, {"message", written.message}, {"build", buildJson(lists.build)}});
        return;
    }
    env.out << written.message << "\n";
}

const CommandRegistrar registrar(61, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<WriteCertificateOptions>();
    auto* cmd = app.add_subcommand("write-certificate",
                                   "Graba el archivo del certificado del Grupo C de las tablas de trabajo (ejecute antes grupo-c)");
    cmd->add_option("--sex", o->sex, "Macho o Hembra (por omisión, el de la elaboración; otro distinto se rechaza)")
        ->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--dest", o->dest,
                    "Destino como se escribe en la ventana: una carpeta (con su \\ final) o una unidad; vacío es A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->callback([&env, o] { writeCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
