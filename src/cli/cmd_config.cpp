// pendolia-cli config show | set FIELD=VALUE ... | import FILE.mdb: the conditions record and the
// extra settings.
#include <algorithm>
#include <cctype>
#include <ostream>

#include "cli/cli.hpp"
#include "common/number_text.hpp"
#include "common/paths.hpp"
#include "config/conditions.hpp"
#include "config/setting_rules.hpp"

namespace pendolia::cli {

namespace {

// Returns the config subcommand or creates it, so the show, set and import registrars each add
// under one parent, whichever of them runs first.
CLI::App* configCommand(CLI::App& app)
{
    for (CLI::App* sub : app.get_subcommands({})) {
        if (sub->get_name() == "config")
            return sub;
    }
    CLI::App* config = app.add_subcommand("config", "Muestra o cambia las condiciones y los ajustes");
    // One of show, set or import must follow config.
    config->require_subcommand(1);
    return config;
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
    // Drive letters are listed in the iteration order of extra.unidades.
    for (const auto& [letter, folder] : extra.unidades)
        entries.emplace_back(std::string("unidad.") + letter, folder);
    // The formula of every category, the usual one when none is chosen.
    for (char category : {'A', 'B', 'C', 'D', 'E'})
        entries.emplace_back(formulaKey(category), std::string(formulaNameInEffect(extra, category)));
    return entries;
}

void show(CliEnv& env)
{
    Session& session = env.session(StoreAccess::ReadOnly);
    // When no conditions are stored, a default-constructed record is shown.
    const Conditions conditions = session.settings().loadConditions().value_or(Conditions{});
    const ExtraSettings extra = session.settings().loadExtra();

    if (env.global.json) {
        nlohmann::json out = nlohmann::json::object();
        // Each field descriptor points to either a text member or a number member, chosen by
        // isText; an empty optional becomes JSON null.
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
            // In text mode numbers use the locale's decimal sign, unlike the JSON numbers.
            value = localiseDecimal(plainNumber(*v), decimalSign());
        }
        env.out << f.name << " = " << value << "\n";
    }
    for (const auto& [key, value] : extraEntries(extra))
        env.out << key << " = " << value << "\n";
}

void set(CliEnv& env, const std::vector<std::string>& assignments)
{
    std::vector<std::pair<std::string, std::string>> typed;
    for (const auto& assignment : assignments) {
        const auto eq = assignment.find('=');
        // Only a missing "=" or an empty name is refused; the split is at the first "=", so
        // "a=b=c" sets a to "b=c", and "ruta=" passes an empty value on.
        if (eq == std::string::npos || eq == 0)
            throw UsageError("se espera CAMPO=VALOR, no \"" + assignment + "\"");
        typed.emplace_back(assignment.substr(0, eq), assignment.substr(eq + 1));
    }
    Session& session = env.session();
    // A folder text names a folder through the drive map being written.
    const FolderExists folderExists = existingFoldersUnder(session.dataDir());
    AppliedSettings applied;
    // Read, checked, changed and written in one transaction: every value is checked before
    // anything is written, and a change another program makes meanwhile is kept.
    try {
        session.settings().update([&](StoredSettings& stored) {
            Conditions conditions = stored.conditions.value_or(Conditions{});
            applied = applySettings(conditions, stored.extra, typed, folderExists);
            // The conditions are put back only when some written name is a conditions field; extra
            // settings are changed in place through stored.extra.
            if (std::any_of(applied.written.begin(), applied.written.end(),
                            [](const std::string& name) { return findConditionField(name) != nullptr; }))
                stored.conditions = conditions;
        });
    } catch (const SettingRefused& e) {
        // applySettings refuses by throwing, which leaves the update lambda before it assigns
        // anything; the refusal becomes a CliError with status 1.
        throw CliError(std::string(e.what()) + "; no se ha grabado nada");
    }
    if (env.global.json) {
        env.printJson({{"written", applied.written}, {"notes", applied.notes}});
        return;
    }
    for (const auto& note : applied.notes)
        env.out << note << "\n";
    // The settings file is named by its absolute, normalised path.
    env.out << "Grabado en " << std::filesystem::absolute(session.settings().file()).lexically_normal().string() << ": ";
    for (std::size_t i = 0; i < applied.written.size(); ++i)
        env.out << (i ? ", " : "") << applied.written[i];
    env.out << "\n";
}

void import(CliEnv& env, const std::string& file)
{
    Session& session = env.session();
    std::error_code ec;
    // A file that exists as given is used directly; any other text goes through the drive
    // resolver. An error from exists counts as the file not existing.
    const std::filesystem::path path =
        std::filesystem::exists(file, ec) ? std::filesystem::path(file) : session.resolver().resolve(file);
    auto conditions = SettingsStore::importJet(path);
    // An empty category table yields no conditions, and nothing is saved.
    if (!conditions)
        throw CliError(file + ": la tabla categoria no tiene ningún registro");
    session.settings().saveConditions(*conditions);
    if (env.global.json)
        env.printJson({{"imported", file}});
    else
        env.out << "Importado: " << file << "\n";
}

// Orders 10 to 12 place the config commands before classification (40) in the help.
const CommandRegistrar showCommand(10, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = configCommand(app)->add_subcommand(
        "show", "Muestra cada campo de las condiciones (null si está vacío) y los demás ajustes");
    sub->callback([&env] { show(env); });
});

const CommandRegistrar setCommand(11, [](CLI::App& app, CliEnv& env) {
    CLI::App* sub = configCommand(app)->add_subcommand(
        "set", "Graba campos de las condiciones o de los ajustes: CAMPO=VALOR ... "
               "(los campos numéricos toman un número con coma o punto decimal, los porcentajes de 0 a 100, "
               "los años vacío, 0 o de 1950 a 2099; ruta y categoria* el texto tal cual; "
               "también rutad, presidente, domicilio, federacion, unidad.X, formula.A .. formula.E; "
               "un valor rechazado no graba nada)");
    auto assignments = std::make_shared<std::vector<std::string>>();
    // A required positional that takes every remaining argument, so several CAMPO=VALOR pairs can
    // follow set.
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
