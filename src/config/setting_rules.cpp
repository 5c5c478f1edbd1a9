/*
 * Checks each typed setting against its field's rule and writes the accepted values into the
 * Conditions record and ExtraSettings. applySettings drives everything: it looks each name up
 * among the condition fields or the extra keys, turns number texts into doubles through
 * checkedNumber and typedNumber, completes folder texts through checkedFolder with the caller's
 * FolderExists test, and limits certificate texts by length. A refused value throws SettingRefused
 * with a Spanish message; texts stored otherwise than typed are reported in the notes.
 */
#include "config/setting_rules.hpp"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "common/paths.hpp"
#include "common/patterns.hpp"

namespace pendolia {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

enum class NumberRule { AtLeastZero, Percentage, Season };

NumberRule ruleOf(const std::string& field)
{
    // Percentage fields must lie in 0..100; that check comes before the sign rule.
    static const char* const percentages[] = {"ciento",  "ciento1", "ciento2", "ciento3",
                                              "ciento4", "ciento6", "km7",     "km30"};
    for (const char* p : percentages)
        if (field == p)
            return NumberRule::Percentage;
    // `concurso` is written from the first season's box.
    if (field == "a\xC3\xB1o1" || field == "a\xC3\xB1o2" || field == "concurso")
        return NumberRule::Season;
    return NumberRule::AtLeastZero;
}

std::string quote(const std::string& value)
{
    return "\xC2\xAB" + value + "\xC2\xBB"; // «value»
}

double checkedNumber(const std::string& field, const std::string& value)
{
    const NumberRule rule = ruleOf(field);
    bool blank = true;
    // Text of only spaces and tabs, the empty string included, is treated like an empty box.
    for (char c : value)
        blank = blank && isBlank(c);
    // An empty box stores 0, as it always has.
    if (blank)
        return 0;
    const std::optional<double> number = typedNumber(value);
    if (rule == NumberRule::Season) {
        // A season of 0 means no season and passes.
        if (number && *number == 0)
            return 0;
        // Whole numbers from 1950 to 2099: "1999,0" passes as 1999, while "1949" and "2000,5" are
        // refused.
        if (!number || *number != std::floor(*number) || *number < 1950 || *number > 2099)
            throw SettingRefused(field, field + ": " + quote(value) +
                                            " no es un año de cuatro cifras entre 1950 y 2099 (ni vacío o 0)");
        return *number;
    }
    if (!number)
        throw SettingRefused(field, field + ": " + quote(value) + " no es un número");
    // A percentage of "-5" gets the percentage message, not the negative one.
    if (rule == NumberRule::Percentage && (*number < 0 || *number > 100))
        throw SettingRefused(field, field + ": " + quote(value) + " no es un porcentaje entre 0 y 100");
    if (*number < 0)
        throw SettingRefused(field, field + ": " + quote(value) + " no puede ser negativo");
    // "-0" parses as negative zero; it is stored as plain 0.
    return *number == 0 ? 0.0 : *number; // no "-0"
}

// A folder text gets the separator of its kind: "\" for the operator's Windows paths, "/" for
// the folders of this system.
std::string withSeparator(const std::string& text)
{
    // A backslash anywhere, or a letter followed by a colon, marks a Windows text: "C:datos"
    // becomes "C:datos\", "carreras/2020" becomes "carreras/2020/".
    const bool windows = text.find('\\') != std::string::npos ||
                         (text.size() >= 2 && text[1] == ':' &&
                          ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')));
    return text + (windows ? '\\' : '/');
}

std::string checkedFolder(const std::string& field, const std::string& value, const std::map<char, std::string>& drives,
                          const FolderExists& folderExists, std::vector<std::string>& notes)
{
    // The value passes unchanged when empty, already ending in a separator, when no test was
    // given, or when the folder does not exist; only an existing folder without its separator gets
    // one, plus a note.
    if (value.empty() || value.back() == '\\' || value.back() == '/' || !folderExists || !folderExists(value, drives))
        return value;
    const std::string stored = withSeparator(value);
    notes.push_back(field + ": " + quote(value) + " es una carpeta; se guarda como " + quote(stored));
    return stored;
}

void checkLength(const std::string& field, const std::string& value, std::size_t most, const char* line)
{
    const std::size_t length = textLength(value);
    if (length > most)
        throw SettingRefused(field, field + ": el texto tiene " + std::to_string(length) + " caracteres y " + line +
                                        " admite " + std::to_string(most));
}

} // namespace

std::optional<double> typedNumber(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::string plain;
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        plain += text[i++];
    bool digits = false, sign = false;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            plain += c;
        } else if ((c == '.' || c == ',') && !sign) {
            sign = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    // A text with only a sign or a separator, such as "-" or ",", has no digits and gives nullopt;
    // "-,5" gives -0.5.
    if (!digits)
        return std::nullopt;
    const double value = std::strtod(plain.c_str(), nullptr);
    // strtod gives infinity for a digit string too large for a double; that counts as no number.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

AppliedSettings applySettings(Conditions& conditions, ExtraSettings& extra,
                              const std::vector<std::pair<std::string, std::string>>& assignments,
                              const FolderExists& folderExists)
{
    AppliedSettings applied;
    // Drive entries first, so that a folder text of the same change goes through the new map.
    std::vector<std::pair<ExtraKey, std::string>> others;
    // This first pass checks every name that is not a condition field, so an unknown name throws
    // before any condition field is written; it also applies the drive entries.
    for (const auto& [name, value] : assignments) {
        if (findConditionField(name))
            continue;
        const std::optional<ExtraKey> key = parseExtraKey(name);
        if (!key)
            throw SettingRefused(name, "campo desconocido " + quote(name));
        if (key->kind == ExtraKey::Kind::Unidad) {
            const std::string folder = checkedFolder(key->name(), value, extra.unidades, folderExists, applied.notes);
            setExtraValue(extra, *key, folder);
        }
    }
    // The second pass follows the given order, so written keeps it, drive names included at their
    // place.
    for (const auto& [name, value] : assignments) {
        if (const ConditionField* field = findConditionField(name)) {
            if (!field->isText)
                conditions.*(field->number) = checkedNumber(field->name, value);
            else if (field->name == "ruta")
                conditions.*(field->text) =
                    checkedFolder(field->name, value, extra.unidades, folderExists, applied.notes);
            else
                conditions.*(field->text) = value;
            applied.written.push_back(field->name);
            continue;
        }
        // Cannot be empty: the first pass already threw for every name that neither
        // findConditionField nor parseExtraKey accepts.
        const ExtraKey key = *parseExtraKey(name);
        switch (key.kind) {
        case ExtraKey::Kind::Unidad: break; // done above
        case ExtraKey::Kind::Rutad:
            // The folder test sees the drive map with this change's drive entries already in it.
            setExtraValue(extra, key, checkedFolder(key.name(), value, extra.unidades, folderExists, applied.notes));
            break;
        case ExtraKey::Kind::Presidente:
        case ExtraKey::Kind::Domicilio:
            checkLength(key.name(), value, kCertificateTextColumns, "la línea del certificado");
            setExtraValue(extra, key, value);
            break;
        case ExtraKey::Kind::Federacion:
            checkLength(key.name(), value, kFederationNameColumns, "la línea del certificado");
            setExtraValue(extra, key, value);
            break;
        case ExtraKey::Kind::Formula: {
            // Only checked here; the typed text itself goes to setExtraValue, where an empty value
            // restores the usual formula.
            const FormulaChoice choice = parseFormulaSetting(key.letter, value);
            if (!choice.error.empty())
                throw SettingRefused(key.name(), choice.error);
            setExtraValue(extra, key, value);
            break;
        }
        }
        applied.written.push_back(key.name());
    }
    return applied;
}

FolderExists existingFoldersUnder(const std::filesystem::path& dataDir)
{
    return [dataDir](const std::string& text, const std::map<char, std::string>& drives) {
        std::error_code ec;
        // The error_code overload returns false instead of throwing when the path cannot be
        // examined.
        return std::filesystem::is_directory(PathResolver(dataDir, drives).resolve(text), ec);
    };
}

} // namespace pendolia
