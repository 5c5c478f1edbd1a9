// What pendolia-cli owes the shell it runs in: --version, a quiet stderr whatever Qt says, a
// progress line only for a person at a terminal, a bash completion that completes, and tables
// whose columns line up for a person.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QtGlobal>
#include <nlohmann/json.hpp>

#include "cli/cli.hpp"
#include "cli/progress_line.hpp"
#include "cli/qt_messages.hpp"
#include "pendolia/version.hpp"
#include "support/test_support.hpp"

namespace pendolia {
namespace {

using cli::ProgressLine;
using test::CliResult;
using test::TempDir;

std::string cliPath()
{
    const char* env = std::getenv("PENDOLIA_CLI");
    return env && *env ? env : PENDOLIA_CLI_PATH;
}

// Sets an environment variable for the programs started while it lives (unset with nullptr).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs pendolia-cli with stderr on a terminal (a pseudo-terminal of `columns` columns) and stdout
// in a file, as a person running it by hand with its output redirected.
CliResult runWithTerminalStderr(const std::vector<std::string>& args, unsigned short columns = 200)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string terminal = ::ptsname(master);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ::ioctl(master, TIOCSWINSZ, &size);
    TempDir scratch;
    const auto outPath = scratch / "out";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
        termios mode{};
        ::tcgetattr(slave, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST); // the bytes as written, no \n -> \r\n
        ::tcsetattr(slave, TCSANOW, &mode);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(slave, 2);
        ::close(master);
        std::vector<std::string> copy = args;
        std::string exe = cliPath();
        std::vector<char*> argv{exe.data()};
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    CliResult r;
    char buf[4096];
    for (;;) { // until the child's end of the terminal is closed (EIO)
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        r.err.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = test::readFile(outPath);
    return r;
}

// One demo federation for the suite.
class ConventionsCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        const CliResult r = test::runCli({"--data-dir", dataDir(), "--json", "demo", (*dir_ / "demo").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        season_ = summary["seasons"][1]["year"].get<int>();
        std::ifstream description(summary["seasons"][1]["description"].get<std::string>());
        race_ = nlohmann::json::parse(description)["concurso"][0]["cocodigo"].get<std::string>();
    }
    static void TearDownTestSuite() { delete dir_; }
    static std::string dataDir() { return (*dir_ / "data").string(); }

    static TempDir* dir_;
    static int season_;
    static std::string race_;
};

TempDir* ConventionsCommandTest::dir_ = nullptr;
int ConventionsCommandTest::season_ = 0;
std::string ConventionsCommandTest::race_;

TEST_F(ConventionsCommandTest, VersionIsTheProjectVersionOnStdout)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"},
                                                 std::vector<std::string>{"--data-dir", "/nonexistent", "--version"}}) {
        const CliResult r = test::runCli(args);
        EXPECT_EQ(r.exitCode, 0) << args.front();
        EXPECT_EQ(r.out, std::string("pendolia-cli ") + kVersion + "\n");
        EXPECT_EQ(r.err, "");
    }
    // A version of three numbers, as the package and the manual pages take it.
    EXPECT_TRUE(std::string(kVersion).find_first_not_of("0123456789.") == std::string::npos) << kVersion;
    EXPECT_EQ(std::count(kVersion, kVersion + std::strlen(kVersion), '.'), 2) << kVersion;
}

// Qt says a great deal on stderr when its logging is turned on (and some of it unasked: a missing
// XDG_RUNTIME_DIR); none of it reaches the operator unless asked for.
TEST_F(ConventionsCommandTest, QtMessagesStayOffStderr)
{
    TempDir out;
    const ScopedEnv noRuntimeDir("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv chatty("QT_LOGGING_RULES", "qt.*=true");
    const std::vector<std::string> args = {"--data-dir", dataDir(), "print-classification", "--race", race_,
                                           "--season", std::to_string(season_), "--pdf", (out / "c.pdf").string()};
    {
        const CliResult quiet = test::runCli(args);
        EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
        EXPECT_EQ(quiet.err, "");
        EXPECT_TRUE(std::filesystem::exists(out / "c.pdf"));
    }
    {
        // The same run with every message let through shows that Qt did speak.
        const ScopedEnv everything("PENDOLIA_QT_MESSAGES", "1");
        const CliResult loud = test::runCli(args);
        EXPECT_EQ(loud.exitCode, 0) << loud.err;
        EXPECT_NE(loud.err.find("pendolia-cli: "), std::string::npos);
    }
}

TEST(QtMessageFilter, OnlyCriticalMessagesReachTheOperator)
{
    std::ostringstream err;
    cli::installQtMessageFilter(err);
    struct Case {
        const char* name;
        void (*emit)();
        std::string expected;
    };
    const Case cases[] = {
        {"debug", [] { qDebug("depuración"); }, ""},
        {"info", [] { qInfo("información"); }, ""},
        {"warning", [] { qWarning("QStandardPaths: XDG_RUNTIME_DIR not set"); }, ""},
        {"critical", [] { qCritical("no se puede abrir la impresora"); },
         "pendolia-cli: no se puede abrir la impresora\n"},
    };
    for (const Case& c : cases) {
        err.str("");
        c.emit();
        EXPECT_EQ(err.str(), c.expected) << c.name;
    }
    qInstallMessageHandler(nullptr);
}

// --- The progress line ----------------------------------------------------------------------

struct FakeClock {
    std::chrono::steady_clock::time_point now{};
    ProgressLine::Clock clock()
    {
        return [this] { return now; };
    }
};

TEST(ProgressLine, RewritesOneLineAtMostOncePerIntervalAndErasesItAtTheEnd)
{
    using std::chrono::milliseconds;
    std::ostringstream err;
    FakeClock time;
    {
        ProgressLine line(err, 80, milliseconds(100), time.clock());
        line.show({"Leyendo pal07.mdb", 0, 0});
        line.show({{}, 0, 0, true}); // a reader's heartbeat: nothing new to show
        time.now += milliseconds(30);
        line.show({"Leyendo pal07.mdb", 4096, 0}); // too soon: left out
        time.now += milliseconds(80);
        line.show({"Leyendo pal07.mdb", 8192, 0});
        line.show({"Leyendo pal08.mdb", 0, 0}); // a new stage shows at once
        line.show({"Escribiendo", 3, 4});
        line.finish();
        line.finish(); // nothing left to erase
    }
    EXPECT_EQ(err.str(), "\rLeyendo pal07.mdb\x1b[K"
                         "\rLeyendo pal07.mdb: 8192\x1b[K"
                         "\rLeyendo pal08.mdb\x1b[K"
                         "\rEscribiendo: 3 de 4\x1b[K"
                         "\r\x1b[K");
}

TEST(ProgressLine, CutToTheTerminalWithoutSplittingACharacter)
{
    struct Case {
        std::size_t width;
        const char* stage;
        const char* shown;
    };
    const Case cases[] = {
        {10, "Leyendo pal07.mdb", "Leyendo p"},     // one column stays free
        {12, "Año ñandú único", "Año ñandú ú"},    // 11 characters, not 11 bytes
        {80, "Grabando las tablas de trabajo", "Grabando las tablas de trabajo"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        {
            ProgressLine line(err, c.width);
            line.show({c.stage, 0, 0});
        }
        EXPECT_EQ(err.str(), std::string("\r") + c.shown + "\x1b[K\r\x1b[K") << c.stage;
    }
}

TEST(ProgressLine, WrittenOnlyWhileSomeoneListens)
{
    std::vector<std::string> heard;
    reportProgress("nadie escucha");
    {
        const ProgressListener outer([&](const ProgressStep& s) { heard.push_back("fuera: " + std::string(s.stage)); });
        EXPECT_TRUE(progressWanted());
        {
            const ProgressListener inner([&](const ProgressStep& s) { heard.push_back("dentro: " + std::string(s.stage)); });
            reportProgress("uno");
        }
        reportProgress("dos");
    }
    EXPECT_FALSE(progressWanted());
    reportProgress("tres");
    EXPECT_EQ(heard, (std::vector<std::string>{"dentro: uno", "fuera: dos"}));
}

// End to end: a Grupo D build at a terminal shows its stages on stderr and leaves a clean line;
// stdout is what it is without a terminal. With --json, or without a terminal, stderr stays empty.
TEST_F(ConventionsCommandTest, ProgressLineOnlyAtATerminalAndNeverWithJson)
{
    const std::vector<std::string> build = {"--data-dir", dataDir(), "grupo-d", "--category", "A"};
    const CliResult plain = test::runCli(build);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "");

    const CliResult atTerminal = runWithTerminalStderr(build);
    ASSERT_EQ(atTerminal.exitCode, 0) << atTerminal.err;
    EXPECT_EQ(atTerminal.out, plain.out);
    EXPECT_NE(atTerminal.err.find("\rLeyendo "), std::string::npos) << atTerminal.err;
    EXPECT_NE(atTerminal.err.find("\rGrabando las tablas de trabajo\x1b[K"), std::string::npos) << atTerminal.err;
    ASSERT_GE(atTerminal.err.size(), 4u);
    EXPECT_EQ(atTerminal.err.substr(atTerminal.err.size() - 4), "\r\x1b[K") << "the line is not erased at the end";

    std::vector<std::string> json = build;
    json.insert(json.begin() + 2, "--json");
    const CliResult jsonAtTerminal = runWithTerminalStderr(json);
    ASSERT_EQ(jsonAtTerminal.exitCode, 0) << jsonAtTerminal.err;
    EXPECT_EQ(jsonAtTerminal.err, "");
    EXPECT_TRUE(nlohmann::json::parse(jsonAtTerminal.out).contains("ranking")) << jsonAtTerminal.out;
}

// --- bash completion ------------------------------------------------------------------------

// What the completion script offers for the words typed after "pendolia-cli" (the last one is
// the word being completed).
std::vector<std::string> completions(const std::string& script, const std::vector<std::string>& words)
{
    TempDir dir;
    test::writeFile(dir / "completion", script);
    std::string command = "source '" + (dir / "completion").string() + "'; COMP_WORDS=(pendolia-cli";
    for (const auto& w : words)
        command += " '" + w + "'";
    command += "); COMP_CWORD=" + std::to_string(words.size()) +
               "; COMPREPLY=(); _pendolia_cli 2>/dev/null; printf '%s\\n' \"${COMPREPLY[@]}\"";
    test::writeFile(dir / "run.sh", command);
    std::string out;
    const std::string shell = "bash '" + (dir / "run.sh").string() + "'";
    if (FILE* p = ::popen(shell.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    std::vector<std::string> lines;
    std::istringstream s(out);
    for (std::string line; std::getline(s, line);)
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(BashCompletion, CompletesCommandsOptionsAndTheirValues)
{
    const CliResult r = test::runCli({"--bash-completion"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& script = r.out;
    using V = std::vector<std::string>;
    struct Case {
        V words;
        V expected;
    };
    const Case cases[] = {
        {{"gr"}, {"grupo-c", "grupo-d", "grupo-d-history"}},
        {{"config", ""}, {"import", "set", "show"}},
        {{"grupo-d", "--s"}, {"--season1", "--season2"}},
        {{"grupo-d", "--category", ""}, {"A", "B", "C", "D", "E"}},
        {{"grupo-c", "--sex", "H"}, {"Hembra"}},
        {{"print-certificate", "--group", ""}, {"c", "d"}},
        // Global options before the command, with their values, are stepped over.
        {{"--data-dir", "grupo-d", "--json", "grupo-c", "--r"}, {"--ring"}},
        {{"--today", "2008-01-01", "--j"}, {"--json"}},
        {{"--v"}, {"--version"}},
        // A value is not taken for a command: "grupo-d" here is the category's value.
        {{"write-list", "--category", "grupo-d", "--d"}, {"--dest"}},
    };
    for (const Case& c : cases) {
        std::string typed;
        for (const auto& w : c.words)
            typed += w + " ";
        EXPECT_EQ(completions(script, c.words), c.expected) << "pendolia-cli " << typed;
    }
}

// Columns are as wide as their longest cell in characters (not bytes), two blanks apart; the last
// column is not padded, no line ends in blanks, and a row short of cells leaves them empty.
TEST(CliTables, ColumnsLineUpByCharacters)
{
    const std::string table = cli::textTable({"Anilla", "Socio", "Coef"},
                                             {{"07-1", "Peñafiel Ñúñez", "12.5000"}, {"07-10", "Ana", ""}, {"07-2"}});
    EXPECT_EQ(table, "Anilla  Socio           Coef\n"
                     "07-1    Peñafiel Ñúñez  12.5000\n"
                     "07-10   Ana\n"
                     "07-2\n");
}

} // namespace
} // namespace pendolia
