/*
 * Turns the arguments into one CommandLine by looking each up in kOptions and calling that row's
 * function, which writes its choice into the object being built. Errors travel in that same
 * object: whoever finds one sets Action::Mistake with its text, and parse returns at the first. A
 * rule that needs the whole line, --board and --name going with --submit, is checked after the
 * loop, so --board may come before --submit. The help text is built from the same table.
 */
#include "program/CommandLine.h"

#include <algorithm>
#include <cstring>

#ifndef KAVORYN_VERSION
// Stands in when the build defines no version; versionLine() then gives "kavoryn unknown".
#define KAVORYN_VERSION "unknown"
#endif

namespace {

// A non-null value does two jobs: it makes parse consume the next argument, and its text is the
// placeholder shown in --help and in the "--replay needs FILE" message.
struct Option {
    const char* name;     // "--help"
    const char* shortcut; // "-h", or null
    const char* value;    // what follows it ("FILE"), or null when it takes none
    const char* help;     // one line for --help
    void (*apply)(CommandLine& line, const char* value); // value is null when it takes none
};

// Help and version win over playing whatever else is on the line, as with most tools.
void askForHelp(CommandLine& line, const char*) {
    line.action = CommandLine::Action::Help;
}
void askForVersion(CommandLine& line, const char*) {
    // Help outranks Version in either order: "--version --help" and "--help --version" both end as
    // Help.
    if (line.action != CommandLine::Action::Help)
        line.action = CommandLine::Action::Version;
}

// One replay per run: a second --replay, --verify or --submit is a mistake rather than a silent choice.
void chooseReplay(CommandLine& line, CommandLine::Action action, const char* option, const char* file) {
    if (line.action == CommandLine::Action::Replay || line.action == CommandLine::Action::Verify ||
        line.action == CommandLine::Action::Submit) {
        line.action = CommandLine::Action::Mistake;
        line.mistake = "give one of --replay, --verify and --submit, once";
        return;
    }
    // An argument can be there and still be empty, as in --replay "", which the argument count in
    // parse does not catch.
    if (*file == '\0') {
        line.action = CommandLine::Action::Mistake;
        line.mistake = std::string(option) + " needs a replay FILE";
        return;
    }
    line.file = file;
    // Only the starting action gives way. After --help the file is stored, but Help stands.
    if (line.action == CommandLine::Action::Play)
        line.action = action;
}
void askForReplay(CommandLine& line, const char* file) {
    chooseReplay(line, CommandLine::Action::Replay, "--replay", file);
}
void askForVerify(CommandLine& line, const char* file) {
    chooseReplay(line, CommandLine::Action::Verify, "--verify", file);
}
void askForSubmit(CommandLine& line, const char* file) {
    chooseReplay(line, CommandLine::Action::Submit, "--submit", file);
}
// The settings hold both; these override them for one submission.
void setOnce(CommandLine& line, std::string& field, const char* option, const char* what, const char* value) {
    // An empty field means "not given yet", so an empty value has to be refused, or a repeat after
    // it would go unnoticed. "--name A --name B" gives "--name given twice"; --board "" gives
    // "--board needs a URL".
    if (!field.empty() || *value == '\0') {
        line.action = CommandLine::Action::Mistake;
        line.mistake = std::string(option) + (field.empty() ? " needs " + std::string(what) : " given twice");
        return;
    }
    field = value;
}
void chooseBoard(CommandLine& line, const char* url) {
    setOnce(line, line.board, "--board", "a URL", url);
}
void chooseName(CommandLine& line, const char* name) {
    setOnce(line, line.name, "--name", "a NAME", name);
}

// Unlike the replay options, this one may be repeated and the last one wins: "--glow on --glow
// off" ends as Off. The match is exact, so "ON" is a mistake.
void chooseGlow(CommandLine& line, const char* value) {
    if (std::strcmp(value, "on") == 0)
        line.glow = CommandLine::Glow::On;
    else if (std::strcmp(value, "off") == 0)
        line.glow = CommandLine::Glow::Off;
    else {
        line.action = CommandLine::Action::Mistake;
        line.mistake = std::string("--glow takes on or off, not '") + value + "'";
    }
}

// Rows appear in --help in this order. Help text that runs over several lines indents the later
// ones by 24 spaces, to meet the column that usage() pads the names to.
const Option kOptions[] = {
    {"--help", "-h", nullptr, "show this help and exit", askForHelp},
    {"--version", nullptr, nullptr, "show the version and exit", askForVersion},
    {"--replay", nullptr, "FILE", "watch a recorded game (.kvr) at its real speed; Escape ends it",
     askForReplay},
    {"--verify", nullptr, "FILE",
     "replay headless as fast as possible, print 'score N frames F hash H';\n"
     "                        exit 0 when that is the recorded result, 1 when it\n"
     "                        differs, 2 when the file cannot be used",
     askForVerify},
    {"--glow", nullptr, "on|off",
     "light bleeding from the bright lines, for this run; F10 turns it on\n"
     "                        and off while playing and remembers it in\n"
     "                        ~/.config/kavoryn/kavoryn.conf (glow = on|off)",
     chooseGlow},
    {"--submit", nullptr, "FILE",
     "send a recorded game to a board, which replays it, and print the score\n"
     "                        and rank it gives; exit 0 accepted, 1 refused, 2 a bad\n"
     "                        file or command line, 3 the board unreachable",
     askForSubmit},
    {"--board", nullptr, "URL", "with --submit: the board's address (else board in kavoryn.conf)",
     chooseBoard},
    {"--name", nullptr, "NAME", "with --submit: your name on the board (else name in kavoryn.conf)",
     chooseName},
};

// Compares whole strings, so the "--replay=FILE" form and shortened names are not found. Null
// means no such option.
const Option* findOption(const char* arg) {
    for (const Option& option : kOptions)
        if (std::strcmp(arg, option.name) == 0 || (option.shortcut && std::strcmp(arg, option.shortcut) == 0))
            return &option;
    return nullptr;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const Option* option = findOption(arg);
        if (!option) {
            line.action = Action::Mistake;
            line.mistake = arg[0] == '-' ? std::string("unknown option '") + arg + "'"
                                         : std::string("unexpected argument '") + arg + "'";
            return line;
        }
        // Checked before apply runs, so the read of argv[++i] below stays within argc and the
        // handlers that take a value never get null.
        if (option->value && i + 1 >= argc) {
            line.action = Action::Mistake;
            line.mistake = std::string(option->name) + " needs " + option->value;
            return line;
        }
        // The increment consumes the value, so the loop does not look it up as an option. It is
        // taken as it stands, even when it starts with a dash.
        option->apply(line, option->value ? argv[++i] : nullptr);
        if (line.action == Action::Mistake)
            return line;
    }
    // Help and Version count as fitting, so "--board URL --help" still prints the help instead of
    // a complaint.
    const bool forSubmit =
        line.action == Action::Submit || line.action == Action::Help || line.action == Action::Version;
    if ((!line.board.empty() || !line.name.empty()) && !forSubmit) {
        line.action = Action::Mistake;
        line.mistake = "--board and --name go with --submit";
    }
    return line;
}

std::string CommandLine::usage() {
    std::string text = "Usage: kavoryn [OPTION]...\n"
                       "A neon arcade shooter. Close the window to quit.\n\n"
                       "Options:\n";
    for (const Option& option : kOptions) {
        std::string names = std::string("  ") +
                            (option.shortcut ? std::string(option.shortcut) + ", " : "    ") + option.name +
                            (option.value ? std::string(" ") + option.value : "");
        // Pads to column 24, with at least two spaces before the help text. "      --submit FILE"
        // is 19 characters and gets five spaces; names longer than 22 would push their help to the
        // right.
        names.resize(std::max<std::size_t>(names.size() + 2, 24), ' ');
        text += names + option.help + "\n";
    }
    text += "\nWithout images/ and sounds/ in the current folder, the game plays from\n"
            "$XDG_DATA_HOME/kavoryn (~/.local/share/kavoryn), where it keeps its scores.\n"
            "Every game is recorded to lastGame.kvr beside the scores, and the best finished\n"
            "game of each mode to evolvedBest.kvr, deadlineBest.kvr and wavesBest.kvr.\n"
            "\nSettings: $XDG_CONFIG_HOME/kavoryn/kavoryn.conf (~/.config/kavoryn/kavoryn.conf),\n"
            "lines 'key = value': board = URL, name = NAME, submit_bests = yes|no (send each\n"
            "new best to the board by itself). Nothing is sent unless a board is set.\n";
    return text;
}

std::string CommandLine::versionLine() {
    return std::string("kavoryn ") + KAVORYN_VERSION;
}
