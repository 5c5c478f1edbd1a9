#include "cli/completion.hpp"

#include <map>
#include <sstream>
#include <vector>

namespace pendolia::cli {

namespace {

// Values offered after an option, where the option takes one of a few words.
const std::map<std::string, std::string>& valueWords()
{
    static const std::map<std::string, std::string> words = {
        {"--category", "A B C D E"},
        {"--sex", "Macho Hembra"},
        {"--group", "c d"},
    };
    return words;
}

// Options and positional arguments that name a folder rather than a file.
bool namesFolder(const std::string& name) { return name == "--data-dir" || name == "folder"; }

struct Node {
    std::string path;                 // "config set"; empty for the tool itself
    std::vector<std::string> options; // every visible option name: --long and -s
    std::vector<std::string> valued;  // those that take a value
    std::vector<std::string> commands;
    bool folderArgument = false;      // its positional argument names a folder
    bool fileArgument = false;        // it takes a positional argument (a file, or a free text)
};

bool visible(const CLI::Option* o) { return !o->get_group().empty(); }

void collect(const CLI::App& app, const std::string& path, std::vector<Node>& nodes)
{
    Node node;
    node.path = path;
    for (const CLI::Option* o : app.get_options()) {
        if (!visible(o))
            continue;
        if (o->get_positional() && o->get_lnames().empty() && o->get_snames().empty()) {
            (namesFolder(o->get_name()) ? node.folderArgument : node.fileArgument) = true;
            continue;
        }
        const bool takesValue = o->get_items_expected_min() > 0; // a flag expects none
        for (const std::string& l : o->get_lnames()) {
            node.options.push_back("--" + l);
            if (takesValue)
                node.valued.push_back("--" + l);
        }
        for (const std::string& s : o->get_snames()) {
            node.options.push_back("-" + s);
            if (takesValue)
                node.valued.push_back("-" + s);
        }
    }
    const auto subs = app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); });
    for (const CLI::App* s : subs)
        node.commands.push_back(s->get_name());
    nodes.push_back(node);
    for (const CLI::App* s : subs)
        collect(*s, path.empty() ? s->get_name() : path + " " + s->get_name(), nodes);
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

std::string alternatives(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : "|") + w;
    return out;
}

} // namespace

std::string bashCompletion(const CLI::App& app)
{
    std::vector<Node> nodes;
    collect(app, "", nodes);

    std::ostringstream s;
    s << "# bash completion for " << app.get_name() << "; made by `" << app.get_name()
      << " --bash-completion` from the commands and options the tool declares.\n\n";
    s << "_pendolia_cli()\n{\n";
    s << "    local cur=${COMP_WORDS[COMP_CWORD]} prev=\"\" cmd=\"\" i w\n";
    s << "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n";
    s << "    COMPREPLY=()\n\n";

    // Walk the words before the current one: a word after an option that takes a value is that
    // value; a command word moves one level down.
    s << "    for ((i = 1; i < COMP_CWORD; i++)); do\n";
    s << "        w=${COMP_WORDS[i]}\n";
    s << "        case \"$cmd\" in\n";
    for (const Node& n : nodes) {
        s << "        \"" << n.path << "\")\n";
        s << "            case \"$w\" in\n";
        if (!n.valued.empty())
            s << "            " << alternatives(n.valued) << ") ((i++)) ;;\n";
        for (const std::string& c : n.commands)
            s << "            " << c << ") cmd=\"" << (n.path.empty() ? c : n.path + " " + c) << "\" ;;\n";
        s << "            esac ;;\n";
    }
    s << "        esac\n";
    s << "    done\n\n";

    // The value of an option.
    s << "    case \"$prev\" in\n";
    for (const auto& [option, words] : valueWords())
        s << "    " << option << ") COMPREPLY=($(compgen -W \"" << words << "\" -- \"$cur\")); return ;;\n";
    s << "    --data-dir) compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
    s << "    esac\n";
    s << "    case \"$cmd\" in\n";
    for (const Node& n : nodes) {
        std::vector<std::string> fileValued;
        for (const std::string& v : n.valued)
            if (!valueWords().count(v) && !namesFolder(v))
                fileValued.push_back(v);
        if (fileValued.empty())
            continue;
        s << "    \"" << n.path << "\")\n";
        s << "        case \"$prev\" in\n";
        s << "        " << alternatives(fileValued)
          << ") compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
        s << "        esac ;;\n";
    }
    s << "    esac\n\n";

    // Options, commands or arguments of the command reached.
    s << "    case \"$cmd\" in\n";
    for (const Node& n : nodes) {
        s << "    \"" << n.path << "\")\n";
        s << "        if [[ $cur == -* ]]; then\n";
        s << "            COMPREPLY=($(compgen -W \"" << joined(n.options) << "\" -- \"$cur\"))\n";
        if (!n.commands.empty()) {
            s << "        else\n";
            s << "            COMPREPLY=($(compgen -W \"" << joined(n.commands) << "\" -- \"$cur\"))\n";
        } else if (n.folderArgument) {
            s << "        else\n";
            s << "            compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -d -- \"$cur\"))\n";
        } else if (n.fileArgument) {
            s << "        else\n";
            s << "            compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\"))\n";
        }
        s << "        fi ;;\n";
    }
    s << "    esac\n";
    s << "}\n\n";
    s << "complete -F _pendolia_cli " << app.get_name() << "\n";
    return s.str();
}

} // namespace pendolia::cli
