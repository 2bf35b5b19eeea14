/*
 * Reads command-line arguments against flags declared through chained calls. Switch, Value and
 * Text all store the same kind of record, and Read finds the record for each argument and passes
 * the value to its setter. Setters run during the pass, so those ahead of an error have already
 * taken effect when Read returns false. Help prints the same records, so declare everything before
 * calling either.
 */
#include "platform/engine/flag_reader.h"

#include <algorithm>
#include <utility>

namespace engine {

FlagReader& FlagReader::Switch(std::string name, std::string help, std::function<void()> set) {
    Flag f;
    f.names.push_back(std::move(name));
    f.help = std::move(help);
    // Wraps the plain callback as a setter that ignores its value and cannot refuse.
    f.set = [set = std::move(set)](const std::string&) -> std::optional<std::string> {
        set();
        return std::nullopt;
    };
    m_Flags.push_back(std::move(f));
    return *this;
}

FlagReader& FlagReader::Value(std::string name, std::string placeholder, std::string help,
                              Setter set, std::string need) {
    Flag f;
    f.names.push_back(std::move(name));
    // An empty placeholder is what marks a switch, so a flag with a value must be given some text
    // here.
    f.placeholder = placeholder.empty() ? "VALUE" : std::move(placeholder);
    f.help = std::move(help);
    f.need = std::move(need);
    f.set = std::move(set);
    m_Flags.push_back(std::move(f));
    return *this;
}

FlagReader& FlagReader::Text(std::string name, std::string placeholder, std::string help,
                             std::optional<std::string>& out, std::string need) {
    // The error text is composed now because name and need are moved away below. The setter holds
    // a reference to out, not a copy.
    Setter set = [&out, error = name + " needs " +
                                need](const std::string& v) -> std::optional<std::string> {
        if (v.empty()) return error;
        out = v;
        return std::nullopt;
    };
    return Value(std::move(name), std::move(placeholder), std::move(help), std::move(set),
                 std::move(need));
}

FlagReader& FlagReader::Alias(std::string name) {
    if (!m_Flags.empty()) m_Flags.back().names.push_back(std::move(name));
    return *this;
}

const FlagReader::Flag* FlagReader::Find(const std::string& name) const {
    // If two flags share a name, the one declared first wins.
    for (const Flag& f : m_Flags)
        if (std::find(f.names.begin(), f.names.end(), name) != f.names.end()) return &f;
    return nullptr;
}

bool FlagReader::Read(const std::vector<std::string>& args, std::string& error,
                      std::vector<std::string>* rest) const {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments that begin with "--" are split, at their first "=": "--out=a=b" gives
        // name "--out" and value "a=b", while "-o=a" is looked up whole.
        const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = eq == std::string::npos ? arg : arg.substr(0, eq);
        const Flag* flag = Find(name);
        if (!flag) {
            if (!rest) {
                error = "unknown argument \"" + arg + "\"";
                return false;
            }
            rest->push_back(arg);
            continue;
        }
        std::string value;
        if (flag->placeholder.empty()) {
            if (eq != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
        } else if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, so "--out --help" stores "--help" as
            // the value and steps past it.
            value = args[++i];
        } else {
            error = name + " needs " + flag->need;
            return false;
        }
        if (auto why = flag->set(value)) {
            error = *why;
            return false;
        }
    }
    return true;
}

std::string FlagReader::Help() const {
    std::vector<std::pair<std::string, const std::string*>> lines;
    // The widest left column must be known before any line can be padded. With a width of 12, a
    // 5-character entry gets 9 spaces, two of them the gap between columns.
    std::size_t width = 0;
    for (const Flag& f : m_Flags) {
        std::string left;
        for (const std::string& n : f.names) left += (left.empty() ? "" : ", ") + n;
        if (!f.placeholder.empty()) left += " " + f.placeholder;
        width = std::max(width, left.size());
        lines.emplace_back(std::move(left), &f.help);
    }
    std::string out;
    for (const auto& [left, help] : lines)
        out += "  " + left + std::string(width - left.size() + 2, ' ') + *help + "\n";
    return out;
}

}  // namespace engine
