// pendolia-cli speaks Spanish: its help, its usage errors (exit 2 with a short hint, not the whole
// help) and, with --json, a failure as {"error": ...} on stdout.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/test_support.hpp"

namespace pendolia {
namespace {

using test::CliResult;
using test::TempDir;

// Every check on the output goes through this substring test. An empty part would always match,
// because find("") returns 0.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CliLanguage, HelpIsSpanish)
{
    // Runs the top-level help and two command helps. Each must exit 0 with the Spanish usage
    // heading and help line, and must show none of the listed English labels. " TEXT " and "
    // TEXT:" catch value placeholders left in English.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"grupo-d", "--help"}, {"classification", "--help"}}) {
        // The trace joins the first and last argument, for example "grupo-d --help", or "--help
        // --help" for the top-level case.
        SCOPED_TRACE(args.front() + " " + args.back());
        const CliResult r = test::runCli(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(has(r.out, "Uso:")) << r.out;
        EXPECT_TRUE(has(r.out, "Muestra esta ayuda")) << r.out;
        for (const char* english : {"Usage:", "Options:", "Subcommands:", "Print this help", "REQUIRED", " TEXT ", " TEXT:"})
            EXPECT_FALSE(has(r.out, english)) << english << " in\n" << r.out;
    }
    // Beyond the shared checks, the top-level help must list commands under "Órdenes:" and name
    // grupo-d. The grupo-d help must show --xlsx and mark its required option as OBLIGATORIA.
    const CliResult top = test::runCli({"--help"});
    EXPECT_TRUE(has(top.out, "Órdenes:")) << top.out;
    EXPECT_TRUE(has(top.out, "grupo-d")) << top.out;
    const CliResult grupoD = test::runCli({"grupo-d", "--help"});
    EXPECT_TRUE(has(grupoD.out, "--xlsx")) << grupoD.out;
    EXPECT_TRUE(has(grupoD.out, "OBLIGATORIA")) << grupoD.out;
}

TEST(CliLanguage, UsageErrorsExitTwoWithASpanishHint)
{
    TempDir dir;
    const std::string data = dir.path().string();
    // Each case pairs the arguments with a phrase expected on stderr and the help command the hint
    // must point to. Where the hint is only "--help", just that part is checked.
    const struct {
        std::vector<std::string> args;
        const char* message;
        const char* hint;
    } cases[] = {
        {{"--data-dir", data}, "falta la orden", "pendolia-cli --help"},
        {{"--data-dir", data, "grupo-d"}, "falta --category", "pendolia-cli grupo-d --help"},
        {{"--data-dir", data, "grupo-d", "--category", "A", "--sobra"}, "no se esperaba: --sobra",
         "pendolia-cli grupo-d --help"},
        {{"--data-dir", data, "grupo-d", "--category", "Z"}, "--category espera A, B, C, D o E, no Z",
         "pendolia-cli grupo-d --help"},
        {{"--data-dir", data, "grupo-c", "--ring", "1", "--sex", "Macha"}, "no es uno de estos",
         "pendolia-cli grupo-c --help"},
        {{"--data-dir", data, "grupo-d", "--category"}, "--category necesita un valor", "--help"},
        {{"--data-dir", data, "--today", "mañana", "grupo-d-history", "--category", "A", "--ring", "06-5"},
         "--today espera AAAA-MM-DD", "--help"},
        {{"--data-dir", data, "no-existe"}, "falta la orden", "pendolia-cli --help"},
        // Global options go before the command.
        {{"--data-dir", data, "grupo-d", "--category", "A", "--json"}, "no se esperaba: --json",
         "pendolia-cli grupo-d --help"},
    };
    // Every case must exit with status 2 and put both the message and the hint on stderr, within
    // three newlines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliResult r = test::runCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_TRUE(has(r.err, c.hint)) << r.err;
        // A short hint, not the whole help.
        EXPECT_LT(std::count(r.err.begin(), r.err.end(), '\n'), 4) << r.err;
        // Only --json puts something on stdout (the error object, tested below).
        if (std::find(c.args.begin(), c.args.end(), "--json") == c.args.end()) {
            // Stdout is checked for emptiness only when --json is absent. The last case passes
            // --json after the command, so it skips this check even though --json is rejected
            // there.
            EXPECT_TRUE(r.out.empty()) << r.out;
        }
    }
}

TEST(CliLanguage, WithJsonAFailureIsAnErrorObjectOnStdout)
{
    TempDir dir;
    const std::string data = dir.path().string();
    // Each case carries its own exit status: 1 when the job itself fails, 2 for wrong usage. Both
    // kinds must report through the same error object.
    const struct {
        std::vector<std::string> args;
        int exit;
        const char* message;
    } cases[] = {
        // The job fails: no race database for that season.
        {{"--data-dir", data, "--json", "classification", "--race", "01", "--season", "2031"}, 1, "pal31.mdb"},
        // Nothing to write yet: no build.
        {{"--data-dir", data, "--json", "write-list", "--category", "A", "--dest", data + "/"}, 1,
         "ejecute antes grupo-d"},
        // Wrong usage, --json given before or after the command's own options.
        {{"--data-dir", data, "--json", "grupo-d"}, 2, "falta --category"},
        {{"--data-dir", data, "grupo-d", "--category", "Q", "--json"}, 2, "no se esperaba: --json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliResult r = test::runCli(c.args);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        nlohmann::json out;
        // Parsing is asserted so that a failed parse stops the case before the later lines read
        // from an empty value.
        ASSERT_NO_THROW(out = nlohmann::json::parse(r.out)) << r.out;
        ASSERT_TRUE(out.is_object());
        // The object must hold exactly one key, "error", whose text contains the expected phrase.
        EXPECT_EQ(out.size(), 1u) << out.dump();
        ASSERT_TRUE(out.contains("error")) << out.dump();
        EXPECT_TRUE(has(out["error"].get<std::string>(), c.message)) << out.dump();
        // The same message on stderr, for a person.
        EXPECT_TRUE(has(r.err, out["error"].get<std::string>())) << r.err;
    }
}

} // namespace
} // namespace pendolia
