// The mechanics every mode shares: image lists, lookups, the score table and the score text.
#include "ModeTestSupport.h"

#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/WavesGame.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// One game mode with a factory, so that each test starts from a new game, and the images it should
// load in list order.
struct ModeCase {
    const char* mode;
    std::function<std::shared_ptr<GameState>()> make;
    std::vector<ExpectedImage> images;
};

// The order is relied on: AMissingImageStopsTheLoadAtThatImage picks its mode by position, 0 for
// Evolved, 1 for Deadline and 2 for Waves.
std::vector<ModeCase> allModes() {
    return {{"Evolved", [] { return std::make_shared<EvolvedGame>(); }, fullModeImages()},
            {"Deadline", [] { return std::make_shared<DeadlineGame>(); }, deadlineImages()},
            {"Waves", [] { return std::make_shared<WavesGame>(); }, fullModeImages()}};
}

} // namespace

// The Waves mode reads the kit's clock when it is made, so even these need a kit.
class ModeMechanics : public KitFixture {};

// A lookup that finds nothing gives 0, which is also the index of the first entry. The same name
// can have different indexes in different modes: enemy_purple is 10 in the full list and 9 in
// Deadline's.
TEST_F(ModeMechanics, FindAssetTakesTheFirstWholeCaseSensitiveMatch) {
    AssetList evolved, deadline;
    registerNames(evolved, fullModeImages());
    registerNames(deadline, deadlineImages());
    struct Case {
        const char* what;
        // A reference to one of the two lists above, which therefore have to be filled before the
        // table is used and outlive it.
        const AssetList& list;
        std::string name;
        int expected;
    } cases[] = {
        {"purple enemy, not the background registered under its name", evolved, "enemy_purple", 10},
        {"purple enemy in the shorter list", deadline, "enemy_purple", 9},
        {"last image", evolved, "enemy_orange", 14},
        {"image absent from the shorter list", deadline, "enemy_orange", 0},
        {"ship", evolved, "vyx", 9},
        {"file name is not the lookup name", evolved, "Vyx", 0},
        {"case differs", evolved, "Enemy_blue", 0},
        {"shorter name", evolved, "enemy_purpl", 0},
        {"longer name", evolved, "enemy_purple_", 0},
        {"empty name", evolved, "", 0},
        {"unknown name", evolved, "enemy_green", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, findAssetIn(c.list, c.name)) << "name '" << c.name << "'";
    }
}

TEST_F(ModeMechanics, GetAssetPastTheEndThrows) {
    auto game = std::make_shared<EvolvedGame>();
    registerNames(game->assets, fullModeImages());
    // Compares pointers: getAsset() hands out the very object in the list, not a copy of it.
    EXPECT_EQ(game->assets[0], game->getAsset(0));
    EXPECT_EQ("enemy_orange", game->getAsset(14)->name);
    // The full list has 15 entries, 0 to 14, so 15 is the first index past the end. A negative
    // index has to throw as well, not wrap round or read before the list.
    EXPECT_THROW(game->getAsset(15), std::out_of_range);
    EXPECT_THROW(game->getAsset(-1), std::out_of_range);
    // No images were registered here, so even index 0 is out of range.
    auto empty = std::make_shared<WavesGame>();
    EXPECT_THROW(empty->getAsset(0), std::out_of_range);
}

// Scores add up on one game, so each row checks the running total: 200 after type 2, 225 after
// type 3, 325 after type 5 and 825 after type 6. Types worth nothing, -1 among them, leave the
// total alone and still return true.
TEST_F(ModeMechanics, AddScoreFollowsTheTypeTableInEveryMode) {
    struct Case {
        int type;
        int points;
    } table[] = {{0, 0}, {1, 0}, {2, 200}, {3, 25}, {4, 0}, {5, 100}, {6, 500}, {7, 0}, {-1, 0}};
    for (auto& mode : allModes()) {
        SCOPED_TRACE(mode.mode);
        auto game = mode.make();
        int expected = 0;
        for (const auto& c : table) {
            SCOPED_TRACE("type " + std::to_string(c.type));
            EXPECT_TRUE(game->addScore(c.type));
            expected += c.points;
            EXPECT_EQ(expected, game->getScore());
        }
        game->resetScore();
        EXPECT_EQ(0, game->getScore());
    }
}

TEST_F(ModeMechanics, ScoreFilesNameTheMode) {
    EXPECT_EQ("evolvedScore", std::make_shared<EvolvedGame>()->getScoreFile());
    EXPECT_EQ("deadlineScore", std::make_shared<DeadlineGame>()->getScoreFile());
    EXPECT_EQ("wavesScore", std::make_shared<WavesGame>()->getScoreFile());
}

// Groups are counted from the right: 999 gets no comma, 1000 becomes 1,000 and 12345 becomes
// 12,345. The last row is the largest value a 32-bit int can hold.
TEST_F(ModeMechanics, ScoreTextPutsACommaBeforeEveryThirdDigit) {
    struct Case {
        int points;
        const char* text;
    } cases[] = {{0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {12345, "12,345"},
                 {100000, "100,000"},
                 {999999, "999,999"},
                 {1000000, "1,000,000"},
                 {1234567, "1,234,567"},
                 {2147483647, "2,147,483,647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, scoreText(c.points));
    }
}

class ModeAssets : public KitFixture {};

TEST_F(ModeAssets, EveryModeLoadsItsListInOrderFromTheRealData) {
    enterDataFolder();
    for (auto& mode : allModes()) {
        SCOPED_TRACE(mode.mode);
        auto game = mode.make();
        // Fatal, because the entries read below exist only if the load went through.
        ASSERT_TRUE(game->loadAssets());
        for (std::size_t i = 0; i < mode.images.size(); ++i) {
            SCOPED_TRACE(mode.images[i].file);
            auto asset = game->getAsset(static_cast<int>(i));
            EXPECT_EQ(mode.images[i].name, asset->name);
            EXPECT_EQ(static_cast<int>(i), asset->index);
            // Entry 0 is the one without pixels; every image after it must have been loaded.
            EXPECT_EQ(i != 0, asset->pixels != nullptr);
            // Only the trail is cut into 32 frames of 4 x 4.
            bool trail = mode.images[i].name == "particle_trail";
            // For the images that are not cut into frames the count is 0, not 1.
            EXPECT_EQ(trail ? 32 : 0, asset->frameCount);
            if (trail) {
                EXPECT_EQ(4, asset->width);
            }
        }
        // Together with the loop this fixes the length: nothing may follow the expected images.
        EXPECT_THROW(game->getAsset(static_cast<int>(mode.images.size())), std::out_of_range);
    }
    EXPECT_TRUE(headless.boxes.empty());
    EXPECT_FALSE(headless.closed);
}

// Loading stops at the first image that fails, so the list size tells how far it came. Without
// bullet.png it is 2: entry 0 and the failed bullet. Deadline loads without enemy_orange.png,
// since that image is not in its list, and ends with all 13 entries.
TEST_F(ModeAssets, AMissingImageStopsTheLoadAtThatImage) {
    struct Case {
        const char* what;
        std::size_t modeIndex; // into allModes()
        const char* missing;   // file left out of images/
        bool loads;
        std::size_t listSize; // entries in assets afterwards
    } cases[] = {
        {"Evolved without the first image", 0, "bullet.png", false, 2},
        {"Evolved without the background", 0, "bg_parallax.png", false, 14},
        {"Evolved without the orange enemy", 0, "enemy_orange.png", false, 15},
        {"Deadline without the purple mini", 1, "enemy_purple_mini.png", false, 11},
        {"Deadline does not need the orange enemy", 1, "enemy_orange.png", true, 13},
        {"Waves without the trail", 2, "particle_trail.png", false, 7},
    };
    fs::path folder = enterEmptyFolder();
    fs::path images = fs::path(KAVORYN_DATA_DIR) / "images";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the links of the row before, not the files they point to.
        fs::remove_all(folder / "images");
        fs::create_directory(folder / "images");
        // Looks at the top level only; a subfolder of images would be linked as a whole.
        for (const auto& entry : fs::directory_iterator(images)) {
            if (entry.path().filename() != c.missing) {
                fs::create_symlink(entry.path(), folder / "images" / entry.path().filename());
            }
        }
        headless.boxes.clear();
        // A new game for each row, so the list starts empty and the size counts this load alone.
        auto game = allModes()[c.modeIndex].make();
        EXPECT_EQ(c.loads, game->loadAssets());
        // The list holds exactly listSize entries: the last one exists, the next does not.
        EXPECT_NO_THROW(game->getAsset(static_cast<int>(c.listSize) - 1));
        EXPECT_THROW(game->getAsset(static_cast<int>(c.listSize)), std::out_of_range);
        if (c.loads) {
            EXPECT_TRUE(headless.boxes.empty());
            // The checks below concern the error box and the failed entry, and a successful load
            // has neither.
            continue;
        }
        ASSERT_EQ(1u, headless.boxes.size());
        EXPECT_EQ("Error Loading", headless.boxes[0].title);
        // Looks for the path inside the message, so the wording around it is left open here.
        EXPECT_NE(std::string::npos, headless.boxes[0].text.find(std::string("images/") + c.missing));
        // The failed image keeps its place in the list, without pixels.
        auto last = game->getAsset(static_cast<int>(c.listSize) - 1);
        EXPECT_EQ(nullptr, last->pixels);
    }
}
