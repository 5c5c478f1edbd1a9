/*
 * Checks for the outside programs and font that some tests compare against, and reads a PDF's text
 * back. missingTool keeps a per-process cache of lookUp's answers. lookUp searches PATH for the
 * required executables and, for the font, asks fc-list. pdfTextLines runs pdftotext through
 * runProgram and splits its output into lines.
 */
#include "support/tools.hpp"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace pendolia::test {

namespace {

// Searches each PATH entry for an executable of that name. An empty entry means the current
// folder, and an unset PATH falls back to /usr/bin:/bin.
bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // GCC 12 reports a false -Wrestrict inside the std::string copy inlined here (GCC bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
        if (dir.empty())
            dir = ".";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        if (::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

std::optional<std::string> lookUp(Tool tool)
{
    switch (tool) {
    case Tool::Pdftotext:
        if (!onPath("pdftotext"))
            return "pdftotext is not installed (Debian package poppler-utils)";
        return std::nullopt;
    case Tool::MdbTools:
        // mdb-tools counts as present only when all four programs are found; the first absent one
        // is named.
        for (const char* program : {"mdb-export", "mdb-tables", "mdb-ver", "mdb-schema"})
            if (!onPath(program))
                return std::string(program) + " is not installed (Debian package mdbtools)";
        return std::nullopt;
    case Tool::LiberationMono: {
        if (!onPath("fc-list"))
            return "fc-list is not installed (Debian package fontconfig), so the Liberation Mono font cannot be "
                   "looked up";
        // The font counts as present only when fc-list succeeds and its output names the family.
        const ProgramResult r = runProgram({"fc-list", "Liberation Mono", "family"});
        if (r.exitCode != 0 || r.out.find("Liberation Mono") == std::string::npos)
            return "the Liberation Mono font is not installed (Debian package fonts-liberation)";
        return std::nullopt;
    }
    }
    // Reached only for a value outside the enum.
    return "unknown tool";
}

} // namespace

std::optional<std::string> missingTool(Tool tool)
{
    // The mutex guards the shared cache when tests run on several threads. A missing tool's reason
    // is cached too, so each tool is looked up once per process either way.
    static std::mutex lock;
    static std::map<Tool, std::optional<std::string>> known;
    const std::lock_guard<std::mutex> hold(lock);
    auto it = known.find(tool);
    if (it == known.end())
        it = known.emplace(tool, lookUp(tool)).first;
    return it->second;
}

std::vector<std::string> pdfTextLines(const std::filesystem::path& pdf, double pitch)
{
    std::ostringstream fixed;
    // The pitch goes through a stream, so 6 is passed as "6" and 6.5 as "6.5".
    fixed << pitch;
    const ProgramResult r =
        runProgram({"pdftotext", "-layout", "-fixed", fixed.str(), "-enc", "UTF-8", pdf.string(), "-"});
    if (r.exitCode != 0)
        throw std::runtime_error("pdftotext " + pdf.string() + " failed: " + r.err);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = r.out.find('\n', start)) != std::string::npos; start = pos + 1) {
        std::string line = r.out.substr(start, pos - start);
        // pdftotext starts the first line of each later page with a form feed. Dropping it keeps
        // that line's columns aligned with the page.
        if (!line.empty() && line.front() == '\f')
            line.erase(0, 1);
        lines.push_back(std::move(line));
    }
    // The text after the last line break is the form feed that ends the last page.
    std::string rest = r.out.substr(start);
    if (!rest.empty() && rest.front() == '\f')
        rest.erase(0, 1);
    if (!rest.empty())
        lines.push_back(std::move(rest));
    return lines;
}

} // namespace pendolia::test
