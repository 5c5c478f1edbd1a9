// The layers of src/ as the build links them: each folder may include only its own headers and
// those of the folders below it. The core (everything under the windows, the printing and the
// command-line tool) includes no Qt header. A new folder needs a line in the table below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

struct Layer {
    std::set<std::string> mayInclude; // other folders of src/ (its own is always allowed)
    bool core = true;                 // core folders include no Qt header
};

using Layers = std::map<std::string, Layer>;

const Layers& pendoliaLayers()
{
    static const std::set<std::string> domain = {"common", "config", "data", "scoring", "certificate",
                                                 "groupd", "groupc", "classification", "explain"};
    static const Layers layers = [] {
        Layers l;
        l["common"] = {{}};
        l["config"] = {{"common"}};
        l["data"] = {{"common", "config"}};
        l["demo"] = {{"common", "config", "data"}};
        l["scoring"] = {{"common", "config", "data"}};
        l["certificate"] = {{"common", "config", "data", "scoring"}};
        l["groupd"] = {{"common", "config", "data", "scoring"}};
        l["groupc"] = {{"common", "config", "data", "scoring", "groupd"}};
        l["classification"] = {{"common", "config", "data"}};
        l["explain"] = {{"common", "config", "data", "scoring", "groupd", "groupc"}};
        l["render"] = {{"common"}, false};
        std::set<std::string> cli = domain;
        cli.insert({"render", "demo"});
        l["cli"] = {cli, false};
        std::set<std::string> ui = domain;
        ui.insert("render");
        l["ui"] = {ui, false};
        ui.insert("ui");
        ui.insert("demo"); // the first-start offer installs the demo federation
        l["app"] = {ui, false};
        return l;
    }();
    return layers;
}

// Every include of a source file of src/ that breaks the table, as "file: include" texts.
std::vector<std::string> layerViolations(const fs::path& srcRoot, const Layers& layers)
{
    static const std::regex projectInclude(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    static const std::regex qtInclude(R"(^\s*#\s*include\s*<(Qt[A-Za-z]*/)?Q[A-Za-z]*>)");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp")
            continue;
        const fs::path relative = fs::relative(entry.path(), srcRoot);
        const std::string folder = relative.begin()->string();
        const auto layer = layers.find(folder);
        if (layer == layers.end()) {
            found.push_back(relative.generic_string() + ": folder without a layer");
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_search(line, m, projectInclude)) {
                const std::string target = m[1];
                // "pendolia/version.hpp" is made by the build from the project version: any layer.
                if (target != folder && target != "pendolia" && !layer->second.mayInclude.contains(target))
                    found.push_back(relative.generic_string() + ": " + line);
            } else if (layer->second.core && std::regex_search(line, qtInclude)) {
                found.push_back(relative.generic_string() + ": " + line);
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(Layering, SourceTreeKeepsItsLayers)
{
    const std::vector<std::string> found = layerViolations(fs::path(PENDOLIA_SOURCE_DIR) / "src", pendoliaLayers());
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The checker itself, on a small tree: what it must find and what it must let through.
TEST(Layering, FindsWhatBreaksTheLayers)
{
    struct Case {
        const char* file;
        const char* text;
        bool breaks;
    };
    const Case cases[] = {
        {"groupd/a.hpp", "#include \"ui/grupo_d_window.hpp\"\n", true},
        {"data/b.cpp", "#include \"app/main_window.hpp\"\n", true},
        {"explain/c.cpp", "  #  include \"cli/cli.hpp\"\n", true},
        {"common/d.cpp", "#include \"data/value.hpp\"\n", true},
        {"scoring/e.cpp", "#include <QString>\n", true},
        {"classification/f.cpp", "#include <QtCore/QDate>\n", true},
        {"newfolder/g.cpp", "int g;\n", true},
        {"groupc/h.cpp", "#include \"groupd/group_d.hpp\"\n#include \"groupc/h.hpp\"\n#include <vector>\n", false},
        {"ui/i.cpp", "#include <QWidget>\n#include \"render/page_renderer.hpp\"\n", false},
        {"render/j.cpp", "#include <QPainter>\n", false},
        {"groupd/k.txt", "#include \"ui/x.hpp\"\n", false},
    };
    for (const Case& c : cases) {
        pendolia::test::TempDir dir;
        write(dir / c.file, c.text);
        const std::vector<std::string> found = layerViolations(dir.path(), pendoliaLayers());
        EXPECT_EQ(found.size(), c.breaks ? 1u : 0u) << c.file << " " << ::testing::PrintToString(found);
    }
}

} // namespace
