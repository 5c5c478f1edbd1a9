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
    const BuildLists lists = readBuildLists(session, OutputRequest{'C', std::nullopt, std::nullopt, o.sex, o.season2},
                                            ListsWanted{});
    if (lists.ranking.empty())
        throw CliError("nothing to write: the work tables hold no ranked pigeon (run grupo-c first)");
    // After a build the window has its first ranking row selected and that pigeon's history.
    const groupd::CertificateInput certificate =
        groupd::certificateInput(lists.build, lists.ranking.front(), lists.history, lists.build.sex, session.today(),
                                 session.settings().loadExtra());

    const WrittenFile written =
        groupc::writeCertificateFile(session.resolver(), o.dest, groupc::certificateFileInput(certificate));
    if (env.global.json) {
        env.printJson({{"file", written.file.string()}, {"message", written.message}, {"build", buildJson(lists.build)}});
        return;
    }
    env.out << written.message << "\n";
}

const CommandRegistrar registrar(61, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<WriteCertificateOptions>();
    auto* cmd = app.add_subcommand("write-certificate",
                                   "Write the Grupo C certificate file of the work tables (run grupo-c first)");
    cmd->add_option("--sex", o->sex, "Macho or Hembra (por omisión, el de la elaboración; otro distinto se rechaza)")
        ->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--dest", o->dest,
                    "Destination as typed in the window: a folder (with its final \\) or a drive; empty means A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Second season of the build (por omisión, la de la elaboración; otra distinta se rechaza)");
    cmd->callback([&env, o] { writeCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
