/*
 * Runs argument lists through the parser and checks the resulting action and, for mistakes, that
 * the message quotes the offending argument. A local helper supplies the program name, so the
 * table holds just what a user would type. The help and version texts are checked separately for
 * their content.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CommandLine parse(std::vector<const char*> args) {
    // The parser expects argv's layout, with the program name first. The list is taken by value,
    // so this insertion leaves the case table unchanged.
    args.insert(args.begin(), "kavoryn");
    return CommandLine::parse(int(args.size()), args.data());
}

TEST(CommandLine, EachLineGivesItsActionAndMistakesSayWhatWasWrong) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* mistakeNames; // a part of the mistake line, or empty
    };
    using A = CommandLine::Action;
    const Case cases[] = {
        {"nothing plays", {}, A::Play, ""},
        {"long help", {"--help"}, A::Help, ""},
        {"short help", {"-h"}, A::Help, ""},
        {"version", {"--version"}, A::Version, ""},
        {"help wins over version in any order", {"--version", "--help"}, A::Help, ""},
        {"unknown option", {"--fullscreen"}, A::Mistake, "'--fullscreen'"},
        {"a stray argument", {"level1"}, A::Mistake, "'level1'"},
        {"a mistake after a good option still fails", {"--version", "-x"}, A::Mistake, "'-x'"},
        {"options are whole words", {"--help=yes"}, A::Mistake, "'--help=yes'"},
        {"an empty argument", {""}, A::Mistake, "''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action);
        // An empty string here means the row makes no claim about the message.
        if (*c.mistakeNames) {
            EXPECT_NE(line.mistake.find(c.mistakeNames), std::string::npos) << line.mistake;
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionAndTheVersionNamesTheProgram) {
    const std::string help = CommandLine::usage();
    for (const char* option : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.find(option), std::string::npos);
    }
    EXPECT_EQ(help.back(), '\n');
    // rfind with position 0 can match only at the start, so this is a prefix test; the next check
    // requires something after the prefix.
    EXPECT_EQ(CommandLine::versionLine().rfind("kavoryn ", 0), 0u) << CommandLine::versionLine();
    EXPECT_GT(CommandLine::versionLine().size(), std::string("kavoryn ").size());
}

} // namespace
