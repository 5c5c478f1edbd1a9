// write-classification: the classification text document, as the "&Documento" button writes it.
#include <memory>

#include "classification/classification_document.hpp"
#include "classification/classification_source.hpp"
#include "cli/classification_request.hpp"
#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"

namespace pendolia::cli {

namespace {

struct WriteClassificationOptions {
    ClassificationRequest request;
    std::string dest;
};

void writeClassification(CliEnv& env, WriteClassificationOptions options)
{
    ClassificationRequest& request = options.request;
    Session& session = env.session();
    OpenedClassification opened = openRaceForOutput(session, request, "write");
    WrittenDocument written = writeClassificationDocument(opened.form, options.dest, session.resolver());
    if (env.global.json) {
        env.printJson({{"file", written.path.string()}, {"message", written.message}});
        return;
    }
    env.out << written.message << "\n";
}

const CommandRegistrar registrar(62, [](CLI::App& app, CliEnv& env) {
    auto options = std::make_shared<WriteClassificationOptions>();
    auto* cmd = app.add_subcommand("write-classification", "Write the classification text document of a race");
    cmd->add_option("--race", options->request.race, "Race code")->required();
    cmd->add_option("--season", options->request.season, "Season whose race database is searched first (e.g. 2007)")
        ->required();
    cmd->add_option("--other-season", options->request.otherSeason,
                    "Season searched when the first does not hold the race");
    cmd->add_option("--category", options->request.category, "Grupo D category; D reads the category D folder")
        ->check(CLI::IsMember({"A", "B", "C", "D", "E"}, CLI::ignore_case));
    cmd->add_option("--dest", options->dest,
                    "Destination as typed in the window: a folder (with its final \\) or a drive; empty means A:")
        ->required();
    cmd->callback([&env, options] { writeClassification(env, *options); });
});

} // namespace

} // namespace pendolia::cli
