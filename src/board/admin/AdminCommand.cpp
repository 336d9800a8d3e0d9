/*
 * Runs the operator's commands against a board's database from the command line: changes to
 * entries and bans, listings, and backups. run splits the arguments into the database and the
 * remaining words and opens the store, then either makes the backup itself or hands the words to
 * runOn. runOn finds the verb in kVerbs, checks the words against its row and calls the row's
 * function with a Context holding the store and the two output streams. Results go to out and
 * complaints to err. The return value serves as an exit status: 0 for done, 1 for a command that
 * failed, 2 for one that was mistyped.
 */
#include "board/admin/AdminCommand.h"

#include "board/http/BoardClock.h"
#include "board/identity/NameKey.h"
#include "board/store/OpenBoardStore.h"
#include "mode/Mode.h"
#include "naming/PlayerNameRule.h"
#include "replay/ReplayFile.h"

#include <cstdlib>
#include <ctime>

namespace {

// The store keeps a mode as its number.
const char* modeText(int number) {
    const std::optional<Mode> mode = modeFromNumber(number);
    // A number that matches no mode still gets a word, so one odd row does not stop a listing.
    return mode ? modeName(*mode) : "unknown";
}

using Words = std::vector<std::string>;

// Names and reasons came from players or operators: control bytes are shown as \xNN, so a
// listing cannot move the terminal's cursor or forge a line.
std::string shown(const std::string& text) {
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up, as in UTF-8 names, pass the test below and
    // are kept as they are; as negative chars they would fail it.
    for (unsigned char c : text) {
        // The backslash is escaped too, which keeps the output unambiguous: an ESC byte prints as
        // \x1b, while a name that literally contains those four characters prints as \x5cx1b.
        if (c >= 0x20 && c != 0x7F && c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        // Room for the backslash, the x, two hex digits and the terminating null.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
    return out;
}

// Formats a time in milliseconds since the epoch as UTC, dropping the fraction of a second: 1500
// gives 1970-01-01 00:00:01.
std::string when(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

const char* stateName(JobStatus s) {
    return s == JobStatus::Verifying ? "verifying" : "queued";
}

// Reads a positive decimal id and refuses signs, spaces and any other character. Eighteen digits
// are at most 999999999999999999, which fits in 64 bits, so atoll cannot overflow. Leading zeros
// are accepted ("007" is 7), but "0" is refused. The id may be used only when this returns true.
bool entryId(const std::string& text, std::int64_t& id) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    id = std::atoll(text.c_str());
    return id > 0;
}

// What each command works with. It only borrows the store and the streams, which belong to runOn's
// caller.
struct Context {
    BoardStore& store;
    std::FILE* out;
    std::FILE* err;
    int fail(const std::string& why) const {
        std::fprintf(err, "kavoryn-board: %s\n", why.c_str());
        return 1;
    }
};

// Takes an entry off the boards or puts it back. The store's false means that no entry with this
// id was in the state the change starts from, so removing the same entry twice fails the second
// time.
int changeEntry(const Context& c, const Words& w, bool remove) {
    std::int64_t id = 0;
    if (!entryId(w[1], id))
        return c.fail("'" + shown(w[1]) + "' is not an entry's id");
    const bool done = remove ? c.store.removeEntry(id, w[2], BoardClock::nowMs())
                             : c.store.restoreEntry(id, w[2], BoardClock::nowMs());
    if (!done)
        return c.fail(std::string("no ") + (remove ? "accepted" : "removed") + " entry " + w[1]);
    // The id can be printed without shown here, since entryId let only digits through.
    std::fprintf(c.out, "entry %s %s\n", w[1].c_str(), remove ? "removed" : "restored");
    return 0;
}

// Bans or unbans a name. The name need not belong to a known player, so one can be banned before
// anybody uses it.
int changeBan(const Context& c, const Words& w, bool ban) {
    std::string name, why;
    if (!PlayerNameRule::accept(w[1], name, why))
        return c.fail("'" + shown(w[1]) + "' is not a name: " + why);
    // Banned by its key: every spelling that is one with the name is banned with it.
    const std::string key = NameKey::of(name).key;
    const bool done = ban ? c.store.banName(key, w[2], BoardClock::nowMs())
                          : c.store.unbanName(key, w[2], BoardClock::nowMs());
    if (!done)
        return c.fail("'" + shown(name) + "' is " + (ban ? "already banned" : "not banned"));
    std::fprintf(c.out, "'%s' %s\n", shown(name).c_str(), ban ? "banned" : "unbanned");
    return 0;
}

// A key is found through the name it owns: the operator never sees or types a key.
int changeKeyBan(const Context& c, const Words& w, bool ban) {
    std::string name, why;
    if (!PlayerNameRule::accept(w[1], name, why))
        return c.fail("'" + shown(w[1]) + "' is not a name: " + why);
    const std::optional<PlayerRecord> player = c.store.findPlayer(NameKey::of(name).key);
    if (!player)
        return c.fail("no player '" + shown(name) + "'");
    name = player->name; // as its owner spelt it, for the audit
    // A player can be on record without a key print, and then there is nothing to ban by; this has
    // to be ruled out before print goes to the store.
    if (player->keyPrint.empty())
        return c.fail("the key of '" + shown(name) +
                      "' is not known yet: it is kept from the player's next " +
                      "submission (ban the name meanwhile)");
    const std::string& print = player->keyPrint;
    const bool done = ban ? c.store.banKey(print, name, w[2], BoardClock::nowMs())
                          : c.store.unbanKey(print, name, w[2], BoardClock::nowMs());
    if (!done)
        return c.fail("the key of '" + shown(name) + "' is " + (ban ? "already banned" : "not banned"));
    std::fprintf(c.out, "the key of '%s' (%s) %s\n", shown(name).c_str(), print.c_str(),
                 ban ? "banned under every name" : "unbanned");
    return 0;
}

int listQueue(const Context& c) {
    const std::vector<QueuedJob> jobs = c.store.waitingJobs();
    std::fprintf(c.out, "%zu waiting\n", jobs.size());
    // The lease is printed only for a job being verified; for a queued one both of its pieces are
    // empty strings.
    for (const QueuedJob& j : jobs)
        std::fprintf(c.out, "%lld %s %s attempts %d submitted %s%s%s '%s'\n", static_cast<long long>(j.id),
                     stateName(j.status), modeText(j.mode), j.attempts, when(j.submitted).c_str(),
                     j.status == JobStatus::Verifying ? " lease until " : "",
                     j.status == JobStatus::Verifying ? when(j.leaseUntil).c_str() : "",
                     shown(j.name).c_str());
    return 0;
}

int listRefusals(const Context& c) {
    for (const Refusal& r : c.store.recentRefusals(50))
        std::fprintf(c.out, "%lld %s %s '%s': %s\n", static_cast<long long>(r.id), when(r.submitted).c_str(),
                     modeText(r.mode), shown(r.name).c_str(), shown(r.reason).c_str());
    return 0;
}

int listAudit(const Context& c) {
    for (const AuditRecord& a : c.store.auditTrail(50))
        std::fprintf(c.out, "%s %s %s: %s\n", when(a.at).c_str(), a.action.c_str(), shown(a.target).c_str(),
                     shown(a.reason).c_str());
    return 0;
}

// Shows what the store holds on one name: its first use, name ban, key, key ban and bests.
int showPlayer(const Context& c, const std::string& asked) {
    std::string name, why;
    if (!PlayerNameRule::accept(asked, name, why))
        return c.fail("'" + shown(asked) + "' is not a name: " + why);
    const std::string key = NameKey::of(name).key;
    const std::optional<PlayerRecord> player = c.store.findPlayer(key);
    const std::optional<std::string> ban = c.store.nameBan(key);
    if (player)
        name = player->name; // as its owner spelt it
    // A ban alone is enough to go on, because a name can be banned without a player owning it.
    // Each part below that reads the player therefore tests for one first.
    if (!player && !ban)
        return c.fail("no player '" + shown(name) + "'");
    std::fprintf(c.out, "'%s'", shown(name).c_str());
    if (player)
        std::fprintf(c.out, " first used %s", when(player->firstUsed).c_str());
    if (ban)
        std::fprintf(c.out, ", banned: %s", shown(*ban).c_str());
    std::fputc('\n', c.out);
    if (player && player->keyPrint.empty())
        std::fprintf(c.out, "  key not known yet (kept from the player's next submission)\n");
    if (player && !player->keyPrint.empty()) {
        const std::optional<std::string> keyBan = c.store.keyBan(player->keyPrint);
        std::fprintf(c.out, "  key %s%s%s\n", player->keyPrint.c_str(), keyBan ? ", banned: " : "",
                     keyBan ? shown(*keyBan).c_str() : "");
    }
    for (const RankedEntry& b : c.store.playerBests(key))
        std::fprintf(c.out, "  %s: entry %lld score %u frames %u submitted %s\n", modeText(b.entry.mode),
                     static_cast<long long>(b.entry.id), b.entry.score, b.entry.frames,
                     when(b.entry.submitted).c_str());
    return 0;
}

// One row of the command table. The word count is what allows act to index its words without
// checking, so it must cover the highest index act reads: a function using w[2] needs 3.
struct Verb {
    const char* name;
    std::size_t words; // the verb included
    int (*act)(const Context&, const Words&);
};

// Each pair of opposite verbs shares one function, told apart by the flag. The lambdas capture
// nothing, which lets them convert to the plain function pointer in Verb.
const Verb kVerbs[] = {
    {"remove", 3, [](const Context& c, const Words& w) { return changeEntry(c, w, true); }},
    {"restore", 3, [](const Context& c, const Words& w) { return changeEntry(c, w, false); }},
    {"ban", 3, [](const Context& c, const Words& w) { return changeBan(c, w, true); }},
    {"unban", 3, [](const Context& c, const Words& w) { return changeBan(c, w, false); }},
    {"ban-key", 3, [](const Context& c, const Words& w) { return changeKeyBan(c, w, true); }},
    {"unban-key", 3, [](const Context& c, const Words& w) { return changeKeyBan(c, w, false); }},
    {"queue", 1, [](const Context& c, const Words&) { return listQueue(c); }},
    {"refusals", 1, [](const Context& c, const Words&) { return listRefusals(c); }},
    {"audit", 1, [](const Context& c, const Words&) { return listAudit(c); }},
    {"player", 2, [](const Context& c, const Words& w) { return showPlayer(c, w[1]); }},
};

// For a command that was typed wrongly, as opposed to Context::fail for one that was understood
// but could not be done.
int mistake(std::FILE* err, const std::string& what) {
    std::fprintf(err, "kavoryn-board: %s\nTry 'kavoryn-board --help' for more information.\n", what.c_str());
    return 2;
}

} // namespace

// Must be true before run is called: run reads argv[1] unchecked and treats any command other than
// admin as backup.
bool AdminCommand::handles(int argc, char** argv) {
    return argc >= 2 && (std::string(argv[1]) == "admin" || std::string(argv[1]) == "backup");
}

int AdminCommand::runOn(BoardStore& store, const Words& words, std::FILE* out, std::FILE* err) {
    const Context c{store, out, err};
    for (const Verb& v : kVerbs) {
        if (words.empty() || words[0] != v.name)
            continue;
        // The count must match exactly, so a reason of several words has to be quoted: remove 12
        // bad name is four words and is refused. This also comes before the next test, which reads
        // words[2].
        if (words.size() != v.words)
            return mistake(err, std::string("admin ") + v.name + ": wrong number of words");
        // Three-word verbs are the ones that change something, and their last word is the reason;
        // an empty "" would pass the count.
        if (v.words == 3 && words[2].empty())
            return mistake(err, std::string("admin ") + v.name + " needs a reason");
        // An exception thrown during a command becomes a message and status 1 instead of leaving
        // runOn.
        try {
            return v.act(c, words);
        } catch (const std::exception& e) {
            return c.fail(e.what());
        }
    }
    return mistake(err, "unknown admin command '" + shown(words.empty() ? std::string() : words[0]) + "'");
}

int AdminCommand::run(int argc, char** argv, std::FILE* out, std::FILE* err) {
    const std::string command = argv[1];
    std::string db;
    Words words;
    // --db may stand anywhere after the command, and the last one wins. As the final argument it
    // has no value and is kept as an ordinary word. So admin --db b.sqlite ban Bob spam gives the
    // database b.sqlite and the words ban, Bob, spam.
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--db" && i + 1 < argc)
            db = argv[++i];
        else
            words.push_back(argv[i]);
    }
    if (db.empty())
        return mistake(err, command + " needs --db DB");
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(db, error);
    if (!store) {
        std::fprintf(err, "kavoryn-board: %s\n", error.c_str());
        return 1;
    }
    if (command == "admin")
        return runOn(*store, words, out, err);
    if (words.size() != 1)
        return mistake(err, "backup needs one FILE");
    if (!store->backup(words[0], error)) {
        std::fprintf(err, "kavoryn-board: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "backed up to %s\n", words[0].c_str());
    return 0;
}

// Written by hand, not built from kVerbs: a new verb needs its line here too, and the two 50s must
// follow the limits in listRefusals and listAudit.
std::string AdminCommand::usage() {
    return "\nThe operator's commands, on the database of running boards (they see each change within a "
           "second):\n"
           "  kavoryn-board admin --db DB remove ENTRY REASON    take an entry off the boards\n"
           "  kavoryn-board admin --db DB restore ENTRY REASON   put a removed entry back\n"
           "  kavoryn-board admin --db DB ban NAME REASON        refuse submissions under a name\n"
           "  kavoryn-board admin --db DB unban NAME REASON      accept them again\n"
           "  kavoryn-board admin --db DB ban-key NAME REASON    refuse the key owning NAME under any name\n"
           "  kavoryn-board admin --db DB unban-key NAME REASON  accept that key again\n"
           "  kavoryn-board admin --db DB queue                  the replays waiting or being verified\n"
           "  kavoryn-board admin --db DB refusals               the 50 latest refused replays and why\n"
           "  kavoryn-board admin --db DB player NAME            a player's bests, key and bans\n"
           "  kavoryn-board admin --db DB audit                  the operators' 50 latest changes\n"
           "  kavoryn-board backup --db DB FILE                  copy a SQLite board while it serves\n";
}
