// make-race-db on a season of 1,000,000 coldeta rows: the time and the peak memory (maximum
// resident set size) of pendolia-cli, which reads the description a row at a time and writes the
// database page by page; it must stay within 512 MiB. The description is made here, one row per
// line as the program writes descriptions.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef PENDOLIA_CLI_PATH
// Default command, replaced at build time. It is started with execv, which does not search PATH,
// so a bare name is resolved against the working directory.
#define PENDOLIA_CLI_PATH "pendolia-cli"
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 1'000'000;

// Writes the JSON by hand as one object of four arrays. Each element goes on its own line after
// ",\n  ", and the first element has no comma. The 30 race codes 2510 to 2539 are the same ones
// the rows' codigo values cycle through.
void writeDescription(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "{\n\"concurso\": [";
    for (int r = 0; r < 30; ++r)
        out << (r ? ",\n  " : "\n  ") << R"({"cocodigo": "25)" << 10 + r << R"(", "conombre": "Suelta )" << r
            << R"(", "cofecha": "2025-04-)" << 10 + r % 18 << R"(", "copalomas": 3000, "consocios": 400})";
    out << "\n],\n\"coldeta\": [";
    // The ".5" and ".25" are appended as literal text, so both numbers are fractional. Row 7 gets
    // distancia 100007.5 and velocidad 1007.25, and every row's macom is null.
    for (int i = 0; i < kRows; ++i)
        out << (i ? ",\n  " : "\n  ") << R"({"codigo": "25)" << 10 + i % 30 << R"(", "anilla": ")" << 20 + i % 6 << "-"
            << 100000 + i << R"(", "socio": ")" << 1000 + i % 400 << R"(", "club": ")" << 10 + i % 20
            << R"(", "distancia": )" << 100000 + i % 5000 << R"(.5, "provi": )" << i % 2000 + 1 << R"(, "veinte": ")"
            << (i % 5 == 0 ? "S" : "N") << R"(", "velocidad": )" << 1000 + i % 997 << R"(.25, "comprobacion": ")"
            << (i % 2 ? "09:30:15" : "093015")
            << R"(", "pais": "E", "itali": "", "macom": null, "dia": 1, "nasofe": "F"})";
    out << "\n],\n\"socios\": [";
    for (int m = 0; m < 400; ++m)
        out << (m ? ",\n  " : "\n  ") << R"({"slicencia": ")" << 1000 + m << R"(", "snombre": "Socio )" << m
            << R"(", "sclub": ")" << 10 + m % 20 << "\"}";
    out << "\n],\n\"club\": [";
    for (int c = 0; c < 20; ++c)
        out << (c ? ",\n  " : "\n  ") << R"({"ccodigo": ")" << 10 + c << R"(", "cnombrea": "Club )" << c << "\"}";
    out << "\n]\n}\n";
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("pendolia-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path json = dir / "pal25.json";
    writeDescription(json);
    std::printf("make-race-db, %d coldeta rows (%.0f MB of JSON)\n", kRows,
                static_cast<double>(fs::file_size(json)) / 1e6);
    // An empty string means the default Jet 4, and "--jet3" adds that flag. Both runs write to the
    // same output path.
    for (const char* version : {"", "--jet3"}) {
        const std::string mdb = (dir / "pal25.mdb").string();
        std::vector<std::string> args{PENDOLIA_CLI_PATH, "make-race-db", "--from", json.string(), "--out", mdb};
        if (*version)
            args.emplace_back(version);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto start = std::chrono::steady_clock::now();
        std::fflush(stdout); // the child must not print what is still buffered here
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Exit code 126 when the redirect fails and 127 when exec fails. The check below
            // treats both as a failure.
            if (!std::freopen("/dev/null", "w", stdout))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        // The measured time includes the fork and exec.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Any abnormal or non-zero exit removes the scratch directory and ends with 1, skipping
        // the remaining version.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("  %s: pendolia-cli failed\n", *version ? "Jet 3" : "Jet 4");
            fs::remove_all(dir);
            return 1;
        }
        const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        // Going over 512 MiB is only flagged with " OVER" in the output; the exit status stays 0.
        std::printf("  %s: %.2f s, peak %.0f MiB (limit 512 MiB)%s, %.0f MB written\n", *version ? "Jet 3" : "Jet 4",
                    seconds, peakMiB, peakMiB > 512 ? " OVER" : "", static_cast<double>(fs::file_size(mdb)) / 1e6);
    }
    fs::remove_all(dir);
    return 0;
}
