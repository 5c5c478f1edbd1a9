// write-certificate: the Grupo C certificate file of the work tables, as "Documento" / "Aceptar".
#include <memory>
#include <optional>

#include "cli/cli.hpp"
#include "cli/work_lists.hpp"
#include "groupc/certificate_file.hpp"

namespace pendolia::cli {

namespace {

struct WriteCertificateOptions {
    std::string sex;
    std::string dest;
    std::optional<std::string> season2;
};

void writeCertificate(CliEnv& env, const WriteCertificateOptions& o)
{
    Session& session = env.session();
    const std::vector<RankingRow> ranking = groupCRanking(session, o.season2);
    if (ranking.empty())
        throw CliError("nada que grabar: las tablas de trabajo no tienen ninguna paloma clasificada (ejecute antes grupo-c)");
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
                                   "Graba el archivo del certificado del Grupo C de las tablas de trabajo (ejecute antes grupo-c)");
    cmd->add_option("--sex", o->sex, "Macho o Hembra")->required()->check(CLI::IsMember({"Macho", "Hembra"}));
    cmd->add_option("--dest", o->dest,
                    "Destino como se escribe en la ventana: una carpeta (con su \\ final) o una unidad; vacío es A:")
        ->required();
    cmd->add_option("--season2", o->season2,
                    "Segunda temporada de la tabla, si se indicó a grupo-c (los socios se buscan en su base de datos; "
                    "por defecto: año2)");
    cmd->callback([&env, o] { writeCertificate(env, *o); });
});

} // namespace

} // namespace pendolia::cli
