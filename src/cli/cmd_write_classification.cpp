// write-classification: the classification text document, as the "&Documento" button writes it.
#include <memory>

#include "classification/classification_document.hpp"
#include "classification/classification_source.hpp"
#include "cli/classification_request.hpp"
#include "cli/cli.hpp"
#include "common/checked_write.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::cli {

namespace {

// Filled by CLI11 while parsing; the request carries race, seasons and category to
// openRaceForOutput, and dest is passed on exactly as the operator typed it.
struct WriteClassificationOptions {
    ClassificationRequest request;
    std::string dest;
};

// Takes a copy of the parsed options, so whatever is done through the request reference below
// stays within this run and never reaches the object the callback shares.
void writeClassification(CliEnv& env, WriteClassificationOptions options)
{
    ClassificationRequest& request = options.request;
    Session& session = env.session();
    // The race is looked up in --season first and in --other-season when the first lacks it; the
    // opened form is what the document is written from, so nothing is written when opening fails.
    OpenedClassification opened = openRaceForOutput(session, request, "grabar");
    WrittenDocument written = writeClassificationDocument(opened.form, options.dest, session.resolver());
    // With --json the written path and message go out as one object; otherwise only the message
    // line is printed.
    if (env.global.json) {
        env.printJson({{"file", fullPathText(written.path)}, {"message", written.message}});
        return;
    }
    env.out << written.message << "\n";
}

// The options object is shared with the callback, which runs after parsing and reads the values
// CLI11 stored; env is captured by reference and must outlive the app.
const CommandRegistrar registrar(62, [](CLI::App& app, CliEnv& env) {
    auto options = std::make_shared<WriteClassificationOptions>();
    auto* cmd = app.add_subcommand("write-classification", "Graba el documento de texto de la clasificación de un concurso");
    cmd->add_option("--race", options->request.race, "Código del concurso")->required();
    cmd->add_option("--season", options->request.season, "Temporada cuya base de datos se busca primero (por ejemplo 2007)")
        ->required();
    cmd->add_option("--other-season", options->request.otherSeason,
                    "Temporada que se busca cuando la primera no tiene el concurso");
    // Accepted case-insensitively, so "e" passes the check just as "E" does.
    cmd->add_option("--category", options->request.category, "Categoría del Grupo D; D lee la carpeta de la categoría D")
        ->check(CLI::IsMember({"A", "B", "C", "D", "E"}, CLI::ignore_case));
    cmd->add_option("--dest", options->dest,
                    "Destino como se escribe en la ventana: una carpeta (con su \\ final) o una unidad; vacío es A:")
        ->required();
    cmd->callback([&env, options] { writeClassification(env, *options); });
});

} // namespace

} // namespace pendolia::cli
