/*
 * Checks how the game picks the folder it runs in: the start folder if it has both images and
 * sounds, otherwise a per-user folder whose data entries are links to an installed copy. Each test
 * arranges a small file tree and a set of places, then calls prepare() and inspects the folder,
 * the links and the messages. enter() comes after a successful prepare(), as it changes the
 * process's working folder to the chosen one.
 */
#include "platform/files/UserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Every case in its own temporary root: a start folder, an installed data folder, a home.
class UserFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "kavoryn-folder-XXXXXX").string();
        root = mkdtemp(templ.data());
        fs::create_directories(root / "start");
        fs::create_directories(root / "usr/share/kavoryn/images");
        fs::create_directories(root / "usr/share/kavoryn/sounds");
        places.start = root / "start";
        // The first candidate does not exist, so a correct choice has to skip it and take the
        // second.
        places.installed = {root / "missing/share/kavoryn", root / "usr/share/kavoryn"};
        // Neither this folder nor the home is created here, so prepare() has to make the whole
        // path when it needs one.
        places.xdgDataHome = (root / "xdg").string();
        places.home = (root / "home").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Everything under a folder, so a test can say nothing was written there.
    static std::vector<fs::path> contents(const fs::path& folder) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            found.push_back(entry.path());
        return found;
    }
    void expectLinkedData(const fs::path& folder) {
        for (const char* name : {"images", "sounds"}) {
            SCOPED_TRACE(name);
            // is_symlink looks at the entry itself, so a copied folder would fail even with the
            // right contents. The link's stored target is then compared, not just what it leads
            // to.
            ASSERT_TRUE(fs::is_symlink(folder / name));
            EXPECT_EQ(fs::read_symlink(folder / name), root / "usr/share/kavoryn" / name);
        }
    }

    fs::path root;
    UserFolder::Places places;
};

TEST_F(UserFolderTest, AFolderWithItsOwnDataIsKeptAndNothingIsWritten) {
    fs::create_directories(root / "start/images");
    fs::create_directory_symlink(root / "usr/share/kavoryn/sounds", root / "start/sounds"); // links count
    // The places are complete before the object is built, and prepare() runs before folder() is
    // read.
    UserFolder folder(places);
    ASSERT_TRUE(folder.prepare());
    EXPECT_EQ(folder.folder(), places.start);
    // An existing data folder must win before any per-user path is created, even though an
    // installed copy is available.
    EXPECT_FALSE(fs::exists(root / "xdg"));
    EXPECT_EQ(contents(places.start).size(), 2u) << "only the two folders it started with";
}

TEST_F(UserFolderTest, WithoutDataThePerUserFolderLinksTheFirstInstalledCopy) {
    struct Case {
        const char* name;
        std::string xdg;   // XDG_DATA_HOME
        fs::path expected; // under root
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", (root / "xdg").string(), "xdg/kavoryn"},
        {"unset: the home's .local/share", "", "home/.local/share/kavoryn"},
        {"relative: ignored", "relative/data", "home/.local/share/kavoryn"},
    };
    fs::create_directories(root / "start/images"); // half a data folder is none
    // The cases share one root, and the last two expect the same folder. The third therefore also
    // runs over a folder already linked by the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        places.xdgDataHome = c.xdg;
        UserFolder folder(places);
        ASSERT_TRUE(folder.prepare()) << folder.error();
        EXPECT_EQ(folder.folder(), root / c.expected);
        expectLinkedData(root / c.expected);
        // The mask keeps only the permission bits, which must be exactly 0700: full access for the
        // owner and none for group or others.
        EXPECT_EQ(fs::status(root / c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_TRUE(folder.note().empty());
        EXPECT_EQ(contents(places.start), std::vector<fs::path>{root / "start/images"}) << "start left alone";
    }
}

TEST_F(UserFolderTest, StaleLinksAreRetargetedAndThePlayersOwnFoldersKept) {
    const fs::path own = root / "xdg/kavoryn";
    fs::create_directories(own / "sounds");
    std::ofstream(own / "sounds/mine.ogg") << "x";
    std::ofstream(own / "evolvedScore.txt") << "1200\n";
    // This link's target was never created, so it dangles. A check that follows links would report
    // nothing there, though the name is taken and the link must be replaced.
    fs::create_directory_symlink(root / "old/share/kavoryn/images", own / "images");
    UserFolder folder(places);
    ASSERT_TRUE(folder.prepare()) << folder.error();
    EXPECT_EQ(fs::read_symlink(own / "images"), root / "usr/share/kavoryn/images");
    // symlink_status does not follow links, so this proves that sounds is still a real folder and
    // not a link to the installed one.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(own / "sounds")));
    EXPECT_TRUE(fs::exists(own / "sounds/mine.ogg"));
    EXPECT_TRUE(fs::exists(own / "evolvedScore.txt"));
    // No entry under this temporary name may remain once the link has been retargeted.
    EXPECT_FALSE(fs::exists(own / ".images.new"));

    UserFolder again(places); // a second start changes nothing
    ASSERT_TRUE(again.prepare()) << again.error();
    EXPECT_EQ(fs::read_symlink(own / "images"), root / "usr/share/kavoryn/images");
}

TEST_F(UserFolderTest, FailuresAndMissingDataAreReportedWithoutWritingAnywhere) {
    struct Case {
        const char* name;
        // Runs after the case's fresh root exists. The lambdas read root and places when called,
        // not when the table is built, so they act on the new folder.
        std::function<void()> arrange;
        bool prepared;
        // Kept relative because the root changes with every case; it is joined to the current one
        // only when compared.
        fs::path folder;     // under root, when prepared
        const char* message; // in error() when not prepared, in note() when prepared
    };
    const Case cases[] = {
        {"no installed copy: stays, with a hint", [&] { places.installed = {root / "missing"}; }, true,
         "start", "no images/ and sounds/"},
        {"no installed copy, but data the player put in the per-user folder",
         [&] {
             places.installed = {root / "missing"};
             fs::create_directories(root / "xdg/kavoryn/images");
             fs::create_directories(root / "xdg/kavoryn/sounds");
         },
         true, "xdg/kavoryn", ""},
        {"no absolute home",
         [&] {
             places.xdgDataHome = "";
             places.home = "";
         },
         false, "", "HOME"},
        {"a file where the per-user folder goes",
         [&] {
             fs::create_directories(root / "xdg");
             std::ofstream(root / "xdg/kavoryn") << "x";
         },
         false, "", "xdg/kavoryn"},
        {"a file where a link goes",
         [&] {
             fs::create_directories(root / "xdg/kavoryn");
             std::ofstream(root / "xdg/kavoryn/images") << "x";
         },
         false, "", "images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp assigns every field of places again, so one case's changes do not reach the next.
        // The framework's own TearDown later removes the last root.
        TearDown(); // each case from a fresh root
        SetUp();
        c.arrange();
        UserFolder folder(places);
        ASSERT_EQ(folder.prepare(), c.prepared) << folder.error();
        // A prepared folder may still carry a note, so success and failure take their text from
        // different calls. An empty expected message demands silence, as when the player's own
        // data makes the hint needless.
        const std::string& message = c.prepared ? folder.note() : folder.error();
        if (*c.message) {
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        } else {
            EXPECT_TRUE(message.empty()) << message;
        }
        if (c.prepared) {
            EXPECT_EQ(folder.folder(), root / c.folder);
        }
        // Holds for successes and failures alike: even when the start folder is the one chosen,
        // nothing may be put in it.
        EXPECT_TRUE(contents(places.start).empty());
    }
}

TEST_F(UserFolderTest, EnterMakesTheChosenFolderTheWorkingFolder) {
    // The working folder belongs to the whole process, so it is remembered here and restored at
    // the end, before TearDown removes the folder entered.
    const fs::path before = fs::current_path();
    UserFolder folder(places);
    ASSERT_TRUE(folder.prepare()) << folder.error();
    ASSERT_TRUE(folder.enter()) << folder.error();
    EXPECT_EQ(fs::current_path(), root / "xdg/kavoryn");
    // The relative name resolves through the new working folder and follows its link to the
    // installed images, which is how the game's relative data names find their files.
    EXPECT_TRUE(fs::is_directory("images"));
    fs::current_path(before);
}

} // namespace
