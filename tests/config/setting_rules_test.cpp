/*
 * Checks applySettings. It takes a batch of name and value pairs, checks each against its field's
 * rule and writes them into the caller's Conditions and ExtraSettings. It returns the names
 * written and any notes. A refused value or an unknown name throws SettingRefused naming the
 * field. Folder texts are checked through a FolderExists function the caller passes, so these
 * tests pass stubs instead of looking at the disk. typedNumber, the reader of typed numbers, is
 * checked on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/setting_rules.hpp"

using namespace pendolia;

namespace {

// Folders that "exist" for these tests: the texts listed, whatever the drive map.
FolderExists existing(std::vector<std::string> folders)
{
    // The stub ignores the drive map and compares the text exactly, so a folder exists only when
    // spelt exactly as listed.
    return [folders](const std::string& text, const std::map<char, std::string>&) {
        return std::find(folders.begin(), folders.end(), text) != folders.end();
    };
}

AppliedSettings apply(Conditions& c, ExtraSettings& e, const std::string& name, const std::string& value,
                      const FolderExists& folders = existing({}))
{
    // Applies a single pair. The default stub reports that no folder exists.
    return applySettings(c, e, {{name, value}}, folders);
}

} // namespace

TEST(TypedNumber, TakesDecimalCommaOrPointAndNothingElse)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Either a comma or a point may be the decimal sign, and the digits on one side of it may be
    // missing but not on both. Exponents, hex, inner spaces, a second separator and trailing
    // letters are refused. A value too large for a double, such as 400 nines, is refused as well.
    const Case cases[] = {
        {"12", 12},
        {"7,5", 7.5},
        {"7.5", 7.5},
        {" 42 ", 42},
        {"-3", -3},
        {",5", 0.5},
        {"5.", 5},
        {"abc", {}},
        {"12abc", {}},
        {"1e308", {}},
        {"19x9", {}},
        {"1.2.3", {}},
        {"1,2.3", {}},
        {"1 2", {}},
        {"", {}},
        {"-", {}},
        {".", {}},
        {"0x10", {}},
        {std::string(400, '9'), {}}, // no finite double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(typedNumber(c.text), c.value);
    }
}

// Each kind of field with a value it takes and values it refuses; the message names the field
// and the rule.
TEST(SettingRules, EachFieldKindTakesItsValuesAndRefusesOthersNamingFieldAndRule)
{
    struct Case {
        const char* field;
        const char* value;
        std::optional<double> stored; // nullopt: refused
        const char* rule = "";        // a part of the refusal's message
    };
    // An empty number stores 0. Field names match whatever their case, and messages use the
    // table's spelling. socio6 refuses a negative value. The percentage fields take 0 to 100
    // inclusive, so 100,5 and -1 are refused. Years must be whole and from 1950 to 2099, with 0
    // and empty also taken.
    const Case cases[] = {
        {"km1", "1500", 1500},
        {"km1", "12,5", 12.5},
        {"km1", "", 0},
        {"km1",
         "abc",
         {},
         "km1: \xC2\xAB"
         "abc\xC2\xBB no es un n\xC3\xBAmero"},
        {"Palomas1",
         "12abc",
         {},
         "palomas1: \xC2\xAB"
         "12abc\xC2\xBB no es un n\xC3\xBAmero"},
        {"dist611", "1e308", {}, "dist611:"},
        {"socio6", "-1", {}, "no puede ser negativo"},
        {"ciento", "100", 100},
        {"ciento3", "0", 0},
        {"km7",
         "100,5",
         {},
         "km7: \xC2\xAB"
         "100,5\xC2\xBB no es un porcentaje entre 0 y 100"},
        {"ciento6", "-1", {}, "porcentaje"},
        {"a\xC3\xB1o1", "2006", 2006},
        {"A\xC3\x91O2", "0", 0},
        {"a\xC3\xB1o2", "", 0},
        {"a\xC3\xB1o1", "1950", 1950},
        {"a\xC3\xB1o1", "2099", 2099},
        {"a\xC3\xB1o1",
         "19x9",
         {},
         "a\xC3\xB1o1: \xC2\xAB"
         "19x9\xC2\xBB no es un a\xC3\xB1o"},
        {"a\xC3\xB1o1", "1949", {}, "entre 1950 y 2099"},
        {"a\xC3\xB1o2", "2100", {}, "entre 1950 y 2099"},
        {"a\xC3\xB1o2", "2006,5", {}, "a\xC3\xB1o2:"},
        {"concurso", "207", {}, "concurso:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        Conditions conditions;
        ExtraSettings extra;
        const ConditionField* field = findConditionField(c.field);
        ASSERT_NE(field, nullptr);
        if (c.stored) {
            const AppliedSettings applied = apply(conditions, extra, c.field, c.value);
            // The number is read back through the field's member pointer, and only that field may
            // be reported as written.
            EXPECT_EQ(conditions.*(field->number), c.stored);
            EXPECT_EQ(applied.written, std::vector<std::string>{field->name});
        } else {
            try {
                apply(conditions, extra, c.field, c.value);
                ADD_FAILURE() << "accepted";
            } catch (const SettingRefused& e) {
                // The refusal names the field as the table spells it, whatever case was typed.
                EXPECT_EQ(e.field(), field->name);
                EXPECT_NE(std::string(e.what()).find(c.rule), std::string::npos) << e.what();
            }
        }
    }
}

// One refused value among several leaves the record and the settings as they were.
TEST(SettingRules, ARefusedValueLeavesEverythingToTheCaller)
{
    Conditions conditions;
    ExtraSettings extra;
    // A valid pair ahead of the refused one does not prevent the throw.
    EXPECT_THROW(applySettings(conditions, extra,
                               {{"km1", "10"},
                                {"presidente", "Do\xC3\xB1"
                                               "a In\xC3\xA9s"},
                                {"km2", "x"}},
                               existing({})),
                 SettingRefused);
    // applySettings works on the caller's copies; the store writes only when it returns.
    EXPECT_THROW(applySettings(conditions, extra, {{"kilometros", "3"}}, existing({})), SettingRefused);
    // A name that is no known field is refused with "campo desconocido"; here it is a drive
    // setting whose letter part has two letters.
    try {
        applySettings(conditions, extra, {{"unidad.CD", "/x"}}, existing({}));
        ADD_FAILURE() << "accepted";
    } catch (const SettingRefused& e) {
        EXPECT_NE(std::string(e.what()).find("campo desconocido"), std::string::npos);
    }
}

// The certificate texts fit the line they print on; longer ones would shrink the whole page.
TEST(SettingRules, CertificateTextsFitTheirLine)
{
    // Lengths count characters, not bytes: "ñ" is one.
    const std::string fits = std::string(kCertificateTextColumns - 1, 'x') + "\xC3\xB1";
    // fits is exactly kCertificateTextColumns characters but one byte longer, since ñ takes two
    // bytes. tooLong adds one character, exceeding the limit by one.
    const std::string tooLong = fits + "x";
    for (const char* field : {"presidente", "domicilio"}) {
        SCOPED_TRACE(field);
        Conditions c;
        ExtraSettings e;
        apply(c, e, field, fits);
        // The accepted text is stored unchanged in ExtraSettings.
        EXPECT_EQ(std::string(field) == "presidente" ? e.presidente : e.domicilio, fits);
        try {
            apply(c, e, field, tooLong);
            ADD_FAILURE() << "accepted";
        } catch (const SettingRefused& r) {
            EXPECT_EQ(r.field(), field);
            // The message gives both counts: for tooLong, kCertificateTextColumns + 1 against
            // kCertificateTextColumns.
            EXPECT_NE(std::string(r.what()).find("tiene " + std::to_string(kCertificateTextColumns + 1) +
                                                 " caracteres y la l\xC3\xADnea del certificado admite " +
                                                 std::to_string(kCertificateTextColumns)),
                      std::string::npos)
                << r.what();
        }
    }
    Conditions c;
    ExtraSettings e;
    // The federation name has its own limit, kFederationNameColumns. It is accepted at exactly
    // that length and refused one character past it.
    apply(c, e, "federacion", std::string(kFederationNameColumns, 'F'));
    EXPECT_THROW(apply(c, e, "federacion", std::string(kFederationNameColumns + 1, 'F')), SettingRefused);
    // The defaults fit.
    const ExtraSettings defaults;
    // The default presidente and domicilio texts must pass their own rule.
    EXPECT_NO_THROW(apply(c, e, "presidente", defaults.presidente));
    EXPECT_NO_THROW(apply(c, e, "domicilio", defaults.domicilio));
}

// A folder setting naming an existing folder without its separator gets it, and says so; any
// other folder text is stored as typed.
TEST(SettingRules, AnExistingFolderGetsItsSeparator)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;
        bool noted;
    };
    // A separator is added only to an existing folder that lacks one, and each addition comes with
    // exactly one note. The added separator follows the text's style: a backslash after a drive
    // letter or backslash path, a slash after a slash path. The letter of unidad.c is stored
    // upper-case, and an empty folder stays empty.
    const Case cases[] = {
        {"ruta", "C:\\Datos", "C:\\Datos\\", true},
        {"ruta", "C:\\Datos\\", "C:\\Datos\\", false},
        {"ruta", "C:\\Otra", "C:\\Otra", false}, // no such folder: as typed
        {"ruta", "A:", "A:\\", true},
        {"rutad", "/srv/zurita", "/srv/zurita/", true},
        {"unidad.c", "/srv/datos", "/srv/datos/", true},
        {"ruta", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.typed);
        Conditions conditions;
        ExtraSettings extra;
        const AppliedSettings applied =
            apply(conditions, extra, c.field, c.typed, existing({"C:\\Datos", "A:", "/srv/zurita", "/srv/datos"}));
        const std::string field = c.field;
        // Reads back the member each name writes: ruta in Conditions, and rutad and the drive map
        // in ExtraSettings. An unset ruta reads as "?".
        const std::string stored = field == "ruta"    ? conditions.ruta.value_or("?")
                                   : field == "rutad" ? extra.rutad
                                                      : extra.unidades.at('C');
        EXPECT_EQ(stored, c.stored);
        ASSERT_EQ(applied.notes.size(), c.noted ? 1u : 0u);
        if (c.noted) {
            // The note must quote the stored form.
            EXPECT_NE(applied.notes[0].find(std::string("se guarda como \xC2\xAB") + c.stored), std::string::npos)
                << applied.notes[0];
        }
    }
}

// A folder text of the same change goes through the drive map that change writes.
TEST(SettingRules, AFolderIsCheckedThroughTheDriveMapOfTheSameChange)
{
    Conditions conditions;
    ExtraSettings extra;
    // The check sees the drive map written by the same batch, even though unidad.C comes after
    // ruta in the list. The stub answers yes only when C maps to /srv/c.
    const FolderExists mapped = [](const std::string& text, const std::map<char, std::string>& drives) {
        return text == "C:\\Datos" && drives.count('C') && drives.at('C') == "/srv/c";
    };
    applySettings(conditions, extra, {{"ruta", "C:\\Datos"}, {"unidad.C", "/srv/c"}}, mapped);
    // ruta got its separator, so the folder was found through the new map.
    EXPECT_EQ(conditions.ruta, "C:\\Datos\\");
}
