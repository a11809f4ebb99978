/*
 * Parses a desktop entry file into the keys of its [Desktop Entry] group, and splits an Exec value
 * into arguments. read_desktop_entry scans lines, tracks whether it is inside that group, trims
 * spaces around '=' and passes each value through unescape_string. split_exec then applies the
 * Exec quoting layer to a value that has already been unescaped.
 */
#include "tests/install/desktop_entry.h"

#include <fstream>

namespace install_test {
namespace {

std::string unescape_string(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // An unknown escape keeps both characters, so "\q" stays "\q", while "/a\sb\\c"
            // becomes "/a b\c".
            default:
                out += '\\';
                out += next;
        }
    }
    return out;
}

}  // namespace

std::optional<std::map<std::string, std::string>> read_desktop_entry(
    const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> entry;
    bool in_group = false;
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Each header decides whether the lines after it count, so keys under a later group
            // are dropped; found records whether the main group appeared at all.
            in_group = line == "[Desktop Entry]";
            found = found || in_group;
            continue;
        }
        const auto equals = line.find('=');
        if (!in_group || equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        // Only spaces are trimmed: "Name = Unicorn" gives key "Name" and value "Unicorn". A
        // repeated key keeps its last value.
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::size_t value_from = equals + 1;
        while (value_from < line.size() && line[value_from] == ' ')
            ++value_from;
        entry[key] = unescape_string(std::string_view(line).substr(value_from));
    }
    if (!found) return std::nullopt;
    return entry;
}

std::optional<std::vector<std::string>> split_exec(std::string_view exec) {
    std::vector<std::string> args;
    std::string current;
    bool have_arg = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (have_arg) args.push_back(current);
            current.clear();
            // have_arg, not whether current is empty, decides that an argument exists, so runs of
            // spaces add nothing while "" yields an empty argument.
            have_arg = false;
        } else if (c == '"') {
            quoted = true;
            have_arg = true;
        } else if (c == '%') {
            // "%%" gives a literal '%'; any other '%', including one at the end, rejects the whole
            // value.
            if (i + 1 >= exec.size() || exec[i + 1] != '%') return std::nullopt;
            current += '%';
            ++i;
            have_arg = true;
        } else {
            current += c;
            have_arg = true;
        }
    }
    if (quoted) return std::nullopt;
    if (have_arg) args.push_back(current);
    return args;
}

}  // namespace install_test
