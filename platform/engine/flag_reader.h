#pragma once
// A program's command line, read in one pass. Each part of the program declares its own
// flags on one reader (a switch, or a flag with a value given as "--flag VALUE" or
// "--flag=VALUE"); the reader takes them out of the arguments in order and lists them all
// for --help, so no option can be read anywhere else.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FlagReader {
public:
    // Judges a flag's value: an error text refuses it (the reader reports it as it stands).
    using Setter = std::function<std::optional<std::string>(const std::string& value)>;

    // A flag without a value.
    FlagReader& Switch(std::string name, std::string help, std::function<void()> set);
    // A flag with a value. A missing value is reported as "NAME needs NEED"; an empty one
    // ("--flag=") goes to the setter, which judges it.
    FlagReader& Value(std::string name, std::string placeholder, std::string help, Setter set,
                      std::string need = "a value");
    // A flag whose value is any non-empty text, kept in `out` (which must outlive the read);
    // an empty or missing value is "NAME needs NEED".
    FlagReader& Text(std::string name, std::string placeholder, std::string help,
                     std::optional<std::string>& out, std::string need = "a value");
    // Another spelling of the flag declared last (e.g. "-h" for "--help").
    FlagReader& Alias(std::string name);

    // Takes the declared flags out of `args` in order; false with the first error. Arguments
    // the reader does not know go to `rest` when it is given, else they are an error.
    bool Read(const std::vector<std::string>& args, std::string& error,
              std::vector<std::string>* rest = nullptr) const;

    // One line per flag, in the order declared.
    std::string Help() const;

private:
    struct Flag {
        std::vector<std::string> names;
        std::string placeholder;  // empty for a switch
        std::string help;
        std::string need;
        Setter set;
    };
    const Flag* Find(const std::string& name) const;
    std::vector<Flag> m_Flags;
};

}  // namespace engine
