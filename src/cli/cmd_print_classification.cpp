// print-classification: the printed classification of a race, as a PDF file.
#include <memory>

#include "classification/classification_page.hpp"
#include "classification/classification_source.hpp"
#include "cli/classification_request.hpp"
#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "render/page_renderer.hpp"

namespace pendolia::cli {

namespace {

// The request fields are filled by CLI11. The PDF path is required.
struct PrintClassificationOptions {
    ClassificationRequest request;
    std::string pdf;
};

// options is taken by value, so the non-const request handed to openRaceForOutput is this call's
// own copy, not the registered options object.
void printClassification(CliEnv& env, PrintClassificationOptions options)
{
    ClassificationRequest& request = options.request;
    Session& session = env.session();
    OpenedClassification opened = openRaceForOutput(session, request, "imprimir");
    // decimalSign() sets the decimal mark used in the printed numbers.
    PageDocument document = classificationPage(opened.form, opened.source, decimalSign());
    const std::filesystem::path file = commandLinePath(session, options.pdf);
    renderToPdf(document, file);
    if (env.global.json) {
        env.printJson({{"file", file.string()}, {"pages", document.pages.size()}});
        return;
    }
    // Exactly one page reads "pagina"; any other count reads "paginas".
    env.out << "PDF: " << file.string() << " (" << document.pages.size()
            << (document.pages.size() == 1 ? " pagina" : " paginas") << ")\n";
}

const CommandRegistrar registrar(72, [](CLI::App& app, CliEnv& env) {
    auto options = std::make_shared<PrintClassificationOptions>();
    auto* cmd = app.add_subcommand("print-classification", "La clasificación impresa de un concurso, como archivo PDF");
    cmd->add_option("--race", options->request.race, "Código del concurso")->required();
    cmd->add_option("--season", options->request.season, "Temporada cuya base de datos se busca primero (por ejemplo 2007)")
        ->required();
    cmd->add_option("--other-season", options->request.otherSeason,
                    "Temporada que se busca cuando la primera no tiene el concurso");
    // The check accepts any case but does not transform, so the category keeps the case it was
    // typed in.
    cmd->add_option("--category", options->request.category, "Categoría del Grupo D; D lee la carpeta de la categoría D")
        ->check(CLI::IsMember({"A", "B", "C", "D", "E"}, CLI::ignore_case));
    cmd->add_option("--pdf", options->pdf, "El archivo PDF que se graba (un archivo anterior se reemplaza)")->required();
    cmd->callback([&env, options] { printClassification(env, *options); });
});

} // namespace

} // namespace pendolia::cli
