#pragma once
// The rules every typed setting must pass before anything is stored, in one place for the
// configuration window and `pendolia-cli config set`: numbers are numbers (decimal comma or
// point), percentages lie between 0 and 100, counts and kilometres are 0 or more, seasons are
// empty/0 or a year from 1950 to 2099, the certificate texts fit the line they print on, and a
// folder text that names an existing folder gets its trailing separator. A refused value names
// the field and the rule in Spanish.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/conditions.hpp"

namespace pendolia {

// The certificate page is set in 10-point cells of a fixed-pitch font: 93 of them fit across an
// A4 sheet inside the print margins (a quarter inch each side), and the president and address
// lines start after 10 blanks. A longer text would make the printer shrink the whole page.
constexpr std::size_t kCertificatePageColumns = 93;
constexpr std::size_t kCertificateTextIndent = 10;
constexpr std::size_t kCertificateTextColumns = kCertificatePageColumns - kCertificateTextIndent;
// The federation's name is centred in the 95 columns of the certificate text file.
constexpr std::size_t kFederationNameColumns = 95;

// A value refused by its rule; the message names the field and the rule ("km1: «abc» no es un
// número"). `field` is the setting's name as stored ("km1", "año1", "presidente", "unidad.C").
class SettingRefused : public std::runtime_error {
public:
    SettingRefused(std::string field, const std::string& message)
        : std::runtime_error(message), field_(std::move(field))
    {
    }
    const std::string& field() const { return field_; }

private:
    std::string field_;
};

// The number a person typed: blanks around it allowed, an optional sign, digits with at most one
// decimal sign ("." or ","). Nothing else: no exponent, no thousands sign, no trailing text.
// nullopt when the text is no such number (or too large to hold).
std::optional<double> typedNumber(std::string_view text);

// Whether a folder setting's text names a folder that exists, given the drive map in effect
// (the one being written, when the same change also maps drives).
using FolderExists = std::function<bool(const std::string& pathText, const std::map<char, std::string>& drives)>;
// The folders on this machine, a relative folder text starting at `dataDir`.
FolderExists existingFoldersUnder(const std::filesystem::path& dataDir);

struct AppliedSettings {
    std::vector<std::string> written; // the settings' names, as stored, in the order given
    std::vector<std::string> notes;   // what was stored otherwise than typed, in Spanish
};

// Checks every (name, typed value) pair and applies them to the record and the extra settings.
// Throws SettingRefused for an unknown name or a refused value; the caller then writes nothing.
// Empty values: a number field stores 0, a drive entry or a formula goes back to its default.
AppliedSettings applySettings(Conditions& conditions, ExtraSettings& extra,
                              const std::vector<std::pair<std::string, std::string>>& assignments,
                              const FolderExists& folderExists);

} // namespace pendolia
