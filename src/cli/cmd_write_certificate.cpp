// write-certificate: the Grupo C certificate file of the work tables, as "Documento" / "Aceptar".
#include <memory>
#include <optional>

#include "certificate/certificate_file.hpp"
#include "cli/cli.hpp"
#include "groupc/ranking.hpp"

namespace pendolia::cli {

using namespace scoring;

namespace {

struct WriteCertificateOptions {
    std::string sex;
    std::string dest;
    std::optional<std::string> season2;
};

void writeCertificate(CliEnv& env, const WriteCertificateOptions& o)
{
    Session& session = env.session();
    const std::vector<RankingRow> ranking = groupc::groupCRanking(session, o.season2);
    if (ranking.empty())
        throw CliError("nothing to write: the work tables hold no ranked pigeon (run grupo-c first)");
    // After a build the window has its first ranking row selected and that pigeon's history.
    const RankingRow& pigeon = ranking.front();
    const auto history =
        historyRows(session.work().scoringRowsOf(pigeon.anilla), pigeon.anilla, HistoryOrder::DateOnly);
    const ExtraSettings extra = session.settings().loadExtra();

    groupc::CertificateFileInput in;
    in.anilla = pigeon.anilla;
    in.licencia = pigeon.licencia;
    in.socio = pigeon.socio;
    in.km = pigeon.km;
    in.conc = pigeon.conc;
    in.coef = pigeon.coef;
    in.sexo = o.sex;
    for (const auto& h : history)
        in.history.push_back({h.concurso, h.fecha, h.dist, h.puesto, h.palomas, h.coef});
    in.date = session.today();
    in.federacion = extra.federacion;
    in.presidente = extra.presidente;
    in.domicilio = extra.domicilio;

    const WrittenFile written = groupc::writeCertificateFile(session.resolver(), o.dest, in);
    if (env.global.json) {
        env.printJson({{"file", written.file.string()}, {"message", written.message}});
        return;
    }
    env.out << written.message << "\n";
}

const CommandRegistrar registrar(61, [](CLI::App& app, CliEnv& env) {
    auto o = std::make_shared<WriteCertificateOptions>();
    auto* cmd = app.add_subcommand("write-certificate",
                                   "Write the Grupo C certificate file of the work tables (run grupo-c first)");
    cmd->add_option("--sex", o->sex, "Macho or Hembra")->required()->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--dest", o->dest,
                    "Destination as typed in the window: a folder (with its final \\) or a drive; empty means A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Second season of the build, when grupo-c was given one (owners are looked up in its database; "
                    "default: año2)");
    cmd->callback([&env, o] { writeCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
