// classification: the race header and the prize list, as the classification window shows them.
#include <memory>

#include "classification/classification_source.hpp"
#include "cli/classification_request.hpp"
#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "common/patterns.hpp"
#include "groupd/list_columns.hpp"

namespace pendolia::cli {

namespace {

// JSON keys of a row, matched by position to rowCells; S1 and S2 stay distinct because a repeated
// key would overwrite the earlier value in a JSON object.
const std::vector<std::string> kRowKeys = {"Nº",   "Pais", "Anilla", "N",         "S1",      "S2",  "Socio",
                                           "Club", "Hora", "Dia",    "Distancia", "Mts/min", "Coef"};
// Headings of the text table, matched by position to rowCells; both S columns are shown as "S"
// there.
const std::vector<std::string> kRowHeadings = {"Nº",   "Pais", "Anilla", "N",         "S",       "S",   "Socio",
                                               "Club", "Hora", "Dia",    "Distancia", "Mts/min", "Coef"};

// The order of these thirteen cells must match kRowKeys and kRowHeadings, which are read by index.
std::vector<std::string> rowCells(const ClassificationRow& r)
{
    return {r.numero, r.pais, r.anilla, r.n, r.s1, r.s2, r.socio, r.club, r.hora, r.dia, r.distancia,
            r.velocidad, r.coef};
}

// Header fields and rows under fixed keys; a missing message becomes JSON null, so the "message"
// key is always present.
nlohmann::json toJson(const ClassificationForm& form)
{
    const RaceHeader& h = form.header;
    nlohmann::json header = {
        {"Fecha", h.fecha},       {"Modalidad", h.modalidad}, {"Cercano", h.cercano},   {"Clubs", h.clubs},
        {"Palomas", h.palomas},   {"Porcentaje", h.porcentaje}, {"Premios", h.premios}, {"Codigo", h.codigo},
        {"Suelta", h.suelta},     {"Ordenada", h.ordenada},   {"Abcisa", h.abcisa},     {"Huso", h.huso},
        {"Socios", h.socios},     {"Tipo", h.tipo},           {"Edad", h.edad},         {"Nombre", form.raceName},
    };
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& r : form.rows) {
        nlohmann::json row = nlohmann::json::object();
        auto cells = rowCells(r);
        for (std::size_t i = 0; i < kRowKeys.size(); ++i)
            row[kRowKeys[i]] = cells[i];
        rows.push_back(std::move(row));
    }
    return {{"header", header},
            {"rows", rows},
            {"message", form.message ? nlohmann::json(*form.message) : nlohmann::json(nullptr)}};
}

std::string headerText(const ClassificationForm& form)
{
    const RaceHeader& h = form.header;
    // A left label padded to 23 and its value to 24, then an optional right label padded to 12 and
    // its value; trailing blanks are stripped, so a line without a right pair does not end in
    // padding.
    auto pair = [](const std::string& leftLabel, const std::string& left, const std::string& rightLabel,
                   const std::string& right) {
        std::string line = fixedWidth(leftLabel, 23) + fixedWidth(left, 24);
        if (!rightLabel.empty())
            line += fixedWidth(rightLabel, 12) + right;
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\n";
    };
    std::string text = form.title + "\n" + form.raceName + "\n\n";
    text += pair("Fecha :", h.fecha, "Codigo :", h.codigo);
    text += pair("Modalidad :", h.modalidad, "H. Suelta :", h.suelta);
    text += pair("Palomar mas Cercano :", h.cercano, "Ordenada :", h.ordenada);
    text += pair("Club Participantes :", h.clubs, "Abcisa :", h.abcisa);
    // Shown only when a percentage exists: "10" and "25" give "10 %  = 25".
    std::string quota = h.porcentaje.empty() ? std::string() : h.porcentaje + " %  = " + h.premios;
    text += pair("Palomas Encestadas", h.palomas, "Huso :", h.huso);
    text += pair("Premios", quota, "", "");
    text += pair("Socios Participantes :", h.socios, "", "");
    text += pair("Tipo", h.tipo, "Edad", h.edad);
    return text;
}

void runClassification(CliEnv& env, ClassificationRequest request, const ExportTargets& exports)
{
    Session& session = env.session(StoreAccess::ReadOnly);
    // Other programs read --json numbers with a decimal point whatever the locale.
    const char sign = env.global.json ? '.' : decimalSign();
    OpenedClassification opened = openRequestedRace(session, request, sign);
    const ClassificationForm& form = opened.form;
    // The export rows are built even without --csv or --xlsx, because the text table below reuses
    // them.
    ExportTable table{"Clasificación " + trimBlanks(request.race), classificationColumns(), {}, sign};
    for (const auto& r : form.rows)
        table.rows.push_back(rowCells(r));
    // Exports come before any printing, so a write that throws stops the command before the
    // listing appears.
    writeExports(env, exports, table);
    if (env.global.json) {
        env.printJson(toJson(form));
        return;
    }
    env.out << headerText(form) << "\n";
    // An empty list prints no table, not even its headings.
    if (!form.rows.empty()) {
        env.out << textTable(kRowHeadings, table.rows);
    }
    if (form.message)
        env.out << trimBlanks(*form.message) << "\n";
}

const CommandRegistrar registrar(40, [](CLI::App& app, CliEnv& env) {
    // Shared pointers keep the option targets alive after this setup returns: CLI11 writes into
    // them during parsing, and the callback reads them afterwards.
    auto request = std::make_shared<ClassificationRequest>();
    auto* cmd = app.add_subcommand("classification",
                                   "Cabecera del concurso y lista de la clasificación, como las muestra la ventana de clasificación");
    cmd->add_option("--race", request->race, "Código del concurso")->required();
    cmd->add_option("--season", request->season, "Temporada cuya base de datos se busca primero (por ejemplo 2007)")
        ->required();
    cmd->add_option("--other-season", request->otherSeason, "Temporada que se busca cuando la primera no tiene el concurso");
    cmd->add_option("--category", request->category, "Categoría del Grupo D; D lee la carpeta de la categoría D")
        ->check(CLI::IsMember({"A", "B", "C", "D", "E"}, CLI::ignore_case));
    auto exports = std::make_shared<ExportTargets>();
    addExportOptions(cmd, *exports, "la lista de la clasificación");
    cmd->callback([&env, request, exports] { runClassification(env, *request, *exports); });
});

} // namespace

} // namespace pendolia::cli
