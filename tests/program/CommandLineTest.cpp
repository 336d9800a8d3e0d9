/*
 * Checks how a command line becomes an action with its values, or a mistake with a message. The
 * tests are mostly tables: a row's arguments go through the local parse(), which puts a program
 * name in front, and the result is compared field by field. Which fields are compared depends on
 * the action, since a mistake is judged by its message and not by leftover values. The last test
 * looks at the help text and the version line instead.
 */
#include "program/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the list by value because it inserts into it. The first entry stands in the place of
// argv[0], which the parser must skip. Unlike the argv of main, the array has no null pointer at
// its end, so the parser has to go by the count.
CommandLine parse(std::vector<const char*> args) {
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
    // These rows set the ranking: help beats version whatever the order, and a mistake beats a
    // good option before it. An unknown word is quoted in the message, so even an empty argument
    // shows up, as ''.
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
        // Rows that expect no mistake leave this empty and check the action alone.
        if (*c.mistakeNames) {
            EXPECT_NE(line.mistake.find(c.mistakeNames), std::string::npos) << line.mistake;
        }
    }
}

TEST(CommandLine, ReplayOptionsTakeOneFileOnce) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* file;
    };
    using A = CommandLine::Action;
    // An option that needs a file takes the next argument unread, so "--verify --help" verifies a
    // file called --help, while a third argument --help is an option again. Replay, verify and
    // submit exclude each other, and a repeat is refused even with the same file.
    const Case cases[] = {
        {"replay", {"--replay", "run.kvr"}, A::Replay, "run.kvr"},
        {"verify", {"--verify", "best.kvr"}, A::Verify, "best.kvr"},
        {"a file that looks like an option is still the file", {"--verify", "--help"}, A::Verify, "--help"},
        {"help wins over a replay", {"--replay", "a.kvr", "--help"}, A::Help, ""},
        {"no file", {"--verify"}, A::Mistake, ""},
        {"an empty file name", {"--replay", ""}, A::Mistake, ""},
        {"both options", {"--replay", "a.kvr", "--verify", "b.kvr"}, A::Mistake, ""},
        {"one option twice", {"--verify", "a.kvr", "--verify", "a.kvr"}, A::Mistake, ""},
        {"submit", {"--submit", "best.kvr"}, A::Submit, "best.kvr"},
        {"submit and verify", {"--verify", "a.kvr", "--submit", "a.kvr"}, A::Mistake, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action) << line.mistake;
        // The file is compared just for the actions that use it. The help row names a.kvr on its
        // line, yet its empty file field is not a claim that the parser dropped the name.
        if (c.action == A::Replay || c.action == A::Verify || c.action == A::Submit) {
            EXPECT_EQ(line.file, c.file);
        }
        // The wording is left open here; it is enough that the user is told something.
        if (c.action == A::Mistake) {
            EXPECT_FALSE(line.mistake.empty());
        }
    }
}

TEST(CommandLine, GlowIsOnOrOffForOneRunAndOtherwiseTheSetting) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        CommandLine::Action action;
        CommandLine::Glow glow;
    };
    using A = CommandLine::Action;
    using G = CommandLine::Glow;
    // Unlike the file options, --glow may be repeated and the later value counts. Its values are
    // matched with case, so "ON" is a mistake. Setting means the line did not say, which differs
    // from an explicit off.
    const Case cases[] = {
        {"not named: the settings file decides", {}, A::Play, G::Setting},
        {"on", {"--glow", "on"}, A::Play, G::On},
        {"off", {"--glow", "off"}, A::Play, G::Off},
        {"the last one given wins", {"--glow", "on", "--glow", "off"}, A::Play, G::Off},
        {"with a replay", {"--replay", "a.kvr", "--glow", "on"}, A::Replay, G::On},
        {"only the two words", {"--glow", "ON"}, A::Mistake, G::Setting},
        {"not a switch alone", {"--glow"}, A::Mistake, G::Setting},
        {"no value", {"--glow", ""}, A::Mistake, G::Setting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action) << line.mistake;
        // In the mistake rows G::Setting merely fills the column and is not compared; what counts
        // there is that the message names --glow.
        if (c.action != A::Mistake) {
            EXPECT_EQ(line.glow, c.glow);
        } else {
            EXPECT_NE(line.mistake.find("--glow"), std::string::npos) << line.mistake;
        }
    }
}

// --board and --name only change where and under which name --submit sends; alone they would
// silently do nothing.
TEST(CommandLine, BoardAndNameGoWithSubmitOnly) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* board;
        const char* player;
        // The parts tell three mistakes apart: "--submit" for an option without its submission,
        // "twice" for a repeat, and "--board needs" for a value that is empty or absent.
        const char* mistakeNames;
    };
    using A = CommandLine::Action;
    // The options may come on either side of --submit, so whether they fit can be decided only
    // once the whole line is read. An empty board or name in the result means that none was given.
    const Case cases[] = {
        {"both, either side of the file",
         {"--board", "http://127.0.0.1:8080", "--submit", "a.kvr", "--name", "Ann Lee"},
         A::Submit,
         "http://127.0.0.1:8080",
         "Ann Lee",
         ""},
        {"neither: the settings decide", {"--submit", "a.kvr"}, A::Submit, "", "", ""},
        {"a board without a submission", {"--board", "http://b"}, A::Mistake, "", "", "--submit"},
        {"a name while verifying", {"--verify", "a.kvr", "--name", "Ann"}, A::Mistake, "", "", "--submit"},
        {"a name given twice",
         {"--submit", "a.kvr", "--name", "A", "--name", "B"},
         A::Mistake,
         "",
         "",
         "twice"},
        {"an empty board", {"--submit", "a.kvr", "--board", ""}, A::Mistake, "", "", "--board needs"},
        {"a board with no value at the end",
         {"--submit", "a.kvr", "--board"},
         A::Mistake,
         "",
         "",
         "--board needs"},
        {"help still wins", {"--name", "Ann", "--help"}, A::Help, "", "Ann", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = parse(c.args);
        EXPECT_EQ(line.action, c.action) << line.mistake;
        if (c.action == A::Mistake) {
            EXPECT_NE(line.mistake.find(c.mistakeNames), std::string::npos) << line.mistake;
            // After a mistake the board and name are not part of the result, so they are not
            // compared.
            continue;
        }
        // The help row checks that a name without --submit is no mistake once help is asked, and
        // that the name read before it is still kept.
        EXPECT_EQ(line.board, c.board);
        EXPECT_EQ(line.name, c.player);
    }
}

TEST(CommandLine, HelpListsEveryOptionAndTheVersionNamesTheProgram) {
    const std::string help = CommandLine::usage();
    // Besides the options, the help has to mention the two file names and the F10 key, so renaming
    // one of them in the program means changing the help and this list.
    for (const char* option : {"--help", "-h", "--version", "--replay", "--verify", "--submit", "--board",
                               "--name", "lastGame.kvr", "--glow on|off", "F10", "kavoryn.conf"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(help.find(option), std::string::npos);
    }
    // The text ends its own last line, so whoever prints it need not add a line break.
    EXPECT_EQ(help.back(), '\n');
    // rfind with position 0 can match only at the very start, which makes this a test for the
    // prefix. The next check asks that something follows it.
    EXPECT_EQ(CommandLine::versionLine().rfind("kavoryn ", 0), 0u) << CommandLine::versionLine();
    EXPECT_GT(CommandLine::versionLine().size(), std::string("kavoryn ").size());
}

} // namespace
