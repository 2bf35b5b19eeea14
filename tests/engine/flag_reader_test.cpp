/*
 * Checks a command-line reader in which flags are declared first, with a callback or a variable to
 * receive the value, and argument lists are read afterwards. Read returns false and fills an error
 * text when an argument is wrong. Declared holds a typical set of flags, and a fresh one is made
 * where values from an earlier read would blur the result.
 */
#include "platform/engine/flag_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using engine::FlagReader;

namespace {

// The callbacks capture this, so an instance has to stay where it was built; the tests create it
// in place and do not copy it.
struct Declared {
    bool quiet = false;
    std::optional<std::string> name;
    FlagReader flags;

    Declared() {
        flags.Switch("--quiet", "say less", [this] { quiet = true; }).Alias("-q");
        // The callback returns an error text to refuse a value, or nullopt to accept it. The last
        // argument completes the message for a missing value: "--name needs a name".
        flags.Value(
            "--name", "TEXT", "who",
            [this](const std::string& v) -> std::optional<std::string> {
                if (v == "nobody") return "--name refuses nobody";
                name = v;
                return std::nullopt;
            },
            "a name");
    }
};

TEST(FlagReader, TakesBothValueFormsSwitchesAndAliases) {
    // A value may follow as its own argument or after an equals sign, and -q must act exactly like
    // --quiet.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--name", "ann", "-q"},
                                                                  {"--name=ann", "--quiet"}}) {
        Declared d;
        std::string error;
        ASSERT_TRUE(d.flags.Read(args, error)) << error;
        EXPECT_EQ(d.name, "ann");
        EXPECT_TRUE(d.quiet);
    }
}

TEST(FlagReader, LeavesUnknownArgumentsInOrderOrRefusesThem) {
    Declared d;
    std::string error;
    std::vector<std::string> rest;
    // With a list to put them in, unknown arguments are collected in order and reading goes on;
    // "x" is missing from it because --name consumed it. Without the list, as in the next call,
    // the first unknown argument is an error.
    ASSERT_TRUE(d.flags.Read({"map", "--name", "x", "--other=1", "-v"}, error, &rest));
    EXPECT_EQ(rest, (std::vector<std::string>{"map", "--other=1", "-v"}));
    EXPECT_FALSE(d.flags.Read({"--other"}, error));
    EXPECT_EQ(error, "unknown argument \"--other\"");
}

TEST(FlagReader, ErrorsNameTheFlag) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--name"}, "--name needs a name"},
        {{"--name", "nobody"}, "--name refuses nobody"},
        {{"--quiet=yes"}, "--quiet takes no value"},
    };
    for (const auto& [args, message] : cases) {
        Declared d;
        std::string error;
        EXPECT_FALSE(d.flags.Read(args, error)) << args[0];
        EXPECT_EQ(error, message);
    }
}

TEST(FlagReader, TextFlagsKeepAnyNonEmptyValue) {
    std::optional<std::string> dir;
    FlagReader flags;
    flags.Text("--dir", "DIR", "where", dir, "a folder");
    std::string error;
    // The blank inside the value is kept, since the text arrives as one argument.
    ASSERT_TRUE(flags.Read({"--dir=/srv/a b"}, error)) << error;
    EXPECT_EQ(dir, "/srv/a b");
    // An empty value after the equals sign counts as missing and gives the same message as no
    // value at all.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--dir="}, {"--dir"}}) {
        EXPECT_FALSE(flags.Read(args, error));
        EXPECT_EQ(error, "--dir needs a folder");
    }
}

TEST(FlagReader, HelpListsEveryFlagInOrder) {
    Declared d;
    const std::string help = d.flags.Help();
    // Flags appear in the order of their declaration, an alias follows its flag after a comma, and
    // a flag with a value shows its placeholder.
    EXPECT_EQ(help,
              "  --quiet, -q  say less\n"
              "  --name TEXT  who\n");
}

}  // namespace
