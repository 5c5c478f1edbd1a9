// pendolia-cli config show | set FIELD=VALUE ... | import FILE.mdb: the conditions record and the
// extra settings.
#include <cctype>
#include <ostream>

#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "config/conditions.hpp"

namespace pendolia::cli {

namespace {

CLI::App* configCommand(CLI::App& app)
{
    for (CLI::App* sub : app.get_subcommands({})) {
        if (sub->get_name() == "config")
            return sub;
    }
    CLI::App* config = app.add_subcommand("config", "Muestra o cambia las condiciones y los ajustes");
    config->require_subcommand(1);
    return config;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The extra settings under their `config set` names, in a fixed order.
std::vector<std::pair<std::string, std::string>> extraEntries(const ExtraSettings& extra)
{
    std::vector<std::pair<std::string, std::string>> entries = {
        {"rutad", extra.rutad},
        {"presidente", extra.presidente},
        {"domicilio", extra.domicilio},
        {"federacion", extra.federacion},
    };
    for (const auto& [letter, folder] : extra.unidades)
        entries.emplace_back(std::string("unidad.") + letter, folder);
    // The formula of every category, the usual one when none is chosen.
    for (char category : {'A', 'B', 'C', 'D', 'E'})
        entries.emplace_back(formulaKey(category), std::string(formulaNameInEffect(extra, category)));
    return entries;
}

void show(CliEnv& env)
{
    Session& session = env.session();
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    const ExtraSettings extra = session.settings().loadExtra();

    if (env.global.json) {
        nlohmann::json out = nlohmann::json::object();
        for (const auto& f : conditionFields()) {
            if (f.isText) {
                const auto& v = conditions.*(f.text);
                out[f.name] = v ? nlohmann::json(*v) : nlohmann::json(nullptr);
            } else {
                const auto& v = conditions.*(f.number);
                out[f.name] = v ? nlohmann::json(*v) : nlohmann::json(nullptr);
            }
        }
        for (const auto& [key, value] : extraEntries(extra))
            out[key] = value;
        env.printJson(out);
        return;
    }

    for (const auto& f : conditionFields()) {
        std::string value = "null";
        if (f.isText) {
            if (const auto& v = conditions.*(f.text))
                value = *v;
        } else if (const auto& v = conditions.*(f.number)) {
            value = localiseDecimal(plainNumber(*v), decimalSign());
        }
        env.out << f.name << " = " << value << "\n";
    }
    for (const auto& [key, value] : extraEntries(extra))
        env.out << key << " = " << value << "\n";
}

void set(CliEnv& env, const std::vector<std::string>& assignments)
{
    Session& session = env.session();
    Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    ExtraSettings extra = session.settings().loadExtra();
    bool conditionsChanged = false;
    bool extraChanged = false;
    std::vector<std::string> written;

    // Every assignment is checked before anything is written.
    for (const auto& assignment : assignments) {
        const auto eq = assignment.find('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageError("se espera CAMPO=VALOR, no \"" + assignment + "\"");
        const std::string name = assignment.substr(0, eq);
        const std::string value = assignment.substr(eq + 1);

        if (const ConditionField* field = findConditionField(name)) {
            if (field->isText)
                conditions.*(field->text) = value;
            else
                conditions.*(field->number) = numberValue(value);
            conditionsChanged = true;
            written.push_back(field->name);
            continue;
        }
        const std::string key = lowerAscii(name);
        if (key == "rutad")
            extra.rutad = value;
        else if (key == "presidente")
            extra.presidente = value;
        else if (key == "domicilio")
            extra.domicilio = value;
        else if (key == "federacion")
            extra.federacion = value;
        else if (key.size() == 8 && key.compare(0, 7, "unidad.") == 0 && std::isalpha(static_cast<unsigned char>(key[7]))) {
            const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key[7])));
            // An empty folder gives the drive back its default folder.
            if (value.empty())
                extra.unidades.erase(letter);
            else
                extra.unidades[letter] = value;
            written.push_back(std::string("unidad.") + letter);
            extraChanged = true;
            continue;
        } else if (const auto category = formulaKeyCategory(key)) {
            // An empty value gives the category back its usual formula.
            const FormulaChoice choice = parseFormulaSetting(*category, value);
            if (!choice.error.empty())
                throw CliError(choice.error + "; no se ha escrito nada");
            if (choice.formula)
                extra.formulas[*category] = *choice.formula;
            else
                extra.formulas.erase(*category);
            written.push_back(formulaKey(*category));
            extraChanged = true;
            continue;
        } else {
            throw CliError("campo desconocido \"" + name + "\"; no se ha grabado nada");
        }
        extraChanged = true;
        written.push_back(key);
    }

    session.settings().save(conditionsChanged ? std::optional<Conditions>(conditions) : std::nullopt,
                            extraChanged ? std::optional<ExtraSettings>(extra) : std::nullopt);
    if (env.global.json)
        env.printJson({{"written", written}});
}

void import(CliEnv& env, const std::string& file)
{
    Session& session = env.session();
    std::error_code ec;
    const std::filesystem::path path =
        std::filesystem::exists(file, ec) ? std::filesystem::path(file) : session.resolver().resolve(file);
    auto conditions = SettingsStore::importJet(path);
    if (!conditions)
        throw CliError(file + ": la tabla categoria no tiene ningún registro");
    session.settings().saveConditions(*conditions);
    if (env.global.json)
        env.printJson({{"imported", file}});
    else
        env.out << "Importado: " << file << "\n";
}

const CommandRegistrar showCommand(10, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = configCommand(app)->add_subcommand(
        "show", "Muestra cada campo de las condiciones (null si está vacío) y los demás ajustes");
    sub->callback([&env] { show(env); });
});

const CommandRegistrar setCommand(11, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = configCommand(app)->add_subcommand(
        "set", "Graba campos de las condiciones o de los ajustes: CAMPO=VALOR ... "
               "(los campos numéricos toman el valor numérico de VALOR; ruta y categoria* el texto tal cual; "
               "también rutad, presidente, domicilio, federacion, unidad.X, formula.A .. formula.E)");
    auto assignments = std::make_shared<std::vector<std::string>>();
    sub->add_option("assignments", *assignments, "CAMPO=VALOR")->required();
    sub->callback([&env, assignments] { set(env, *assignments); });
});

const CommandRegistrar importCommand(12, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = configCommand(app)->add_subcommand(
        "import", "Copia el registro de categoria de una base de datos de ajustes Jet (Pendolia.mdb) a los ajustes");
    auto file = std::make_shared<std::string>();
    sub->add_option("file", *file, "ARCHIVO.mdb")->required();
    sub->callback([&env, file] { import(env, *file); });
});

} // namespace

} // namespace pendolia::cli
