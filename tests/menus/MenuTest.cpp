// The six menus on the 1280 x 720 screen: every text with its place, colour and font, every
// picture where it belongs, the highlight that wraps and clicks, a missing picture, and menus that
// replace themselves.
#include "audio/SoundManager.h"
#include "menus/GameOverMenu.h"
#include "menus/HowMenu.h"
#include "menus/MainMenu.h"
#include "menus/OptionsMenu.h"
#include "menus/PauseMenu.h"
#include "menus/SelectMenu.h"
#include "platform/mixer/AudioChannel.h"
#include "render/Draw.h"
#include "support/KitFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Text colours with alpha in the top byte. kLight marks the highlighted item, and the highscore
// heading and its lines use it too.
constexpr std::uint32_t kGreen = 0xFF00FF00, kLight = 0xFFB4FF00;

// One expected text. The font face has no field because expectTexts() wants Tahoma for all of
// them.
struct Text {
    std::string text;
    int x, y;
    std::uint32_t argb;
    int height, weight;
};
struct Picture {
    std::string file; // under images/
    int x, y;         // top-left; see centred()
    bool centred;     // (x, y) is the centre, halves by integer division
};

using MenuMaker = std::function<std::shared_ptr<MenuState>(std::shared_ptr<SoundManager>&)>;

// Wraps a menu type in a factory, so that a table row can name the menu while the object is built
// only when its row runs, with the sound manager the fixture holds at that moment.
template <class M> MenuMaker maker() {
    return [](std::shared_ptr<SoundManager>& sound) { return std::make_shared<M>(sound); };
}

class Menus : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        enterDataFolder();
        makeSystems();
    }
    // Lets go of both systems before the base fixture is torn down. As plain members they would
    // otherwise live on until the fixture object itself is destroyed, which is after TearDown().
    void TearDown() override {
        draw.reset();
        sound.reset();
        KitFixture::TearDown();
    }
    // Called again by the missing-picture test, which needs a new pair for every folder it builds.
    void makeSystems() {
        draw = std::make_shared<Draw>(nullptr);
        sound = std::make_shared<SoundManager>();
    }
    // Draws the menu on a cleared screen and returns the texts it drew.
    std::vector<HeadlessKit::DrawnText> renderOnce(MenuState& menu) {
        // Both are cleared so that the checks see this render alone: pixels from an earlier pass
        // could hide a picture that is no longer drawn, and old texts would shift every index in
        // expectTexts(). The result is a copy, so it survives the next clear.
        std::fill(headless.screen.begin(), headless.screen.end(), 0);
        headless.texts.clear();
        menu.render(draw);
        return headless.texts;
    }
    // Every fully opaque pixel of the picture must stand on the screen with (left, top) as its
    // top-left: one pixel off and its edges no longer match.
    void expectPictureAt(const Picture& p) {
        SCOPED_TRACE(p.file);
        std::unique_ptr<std::uint8_t[]> pixels;
        int w = 0, h = 0;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next picture.
        ASSERT_TRUE(kit().loadImage("images/" + p.file, pixels, w, h));
        // The halves are cut down to whole pixels: a picture 251 wide centred on x = 640 would
        // start at 640 - 125 = 515.
        const int left = p.centred ? p.x - w / 2 : p.x;
        const int top = p.centred ? p.y - h / 2 : p.y;
        int checked = 0, wrong = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                // Pixels lie row by row with four bytes each, so the one at row r, column c starts
                // at byte (r * w + c) * 4.
                const std::uint8_t* src = &pixels[std::size_t(r * w + c) * 4];
                const int x = left + c, y = top + r;
                // Partly transparent pixels are mixed with what lies beneath, so they cannot be
                // compared with the file. The bounds tests must come before dst is formed, or a
                // picture reaching over the edge would index outside the screen.
                if (src[3] != 255 || x < 0 || y < 0 || x >= 1280 || y >= 720)
                    continue;
                const std::uint8_t* dst = &headless.screen[std::size_t(y * 1280 + x) * 4];
                ++checked;
                // Compares the three colour bytes and leaves the alpha byte out; each differing
                // pixel counts once.
                wrong += std::memcmp(src, dst, 3) != 0;
            }
        // Without this, a picture placed wholly off the screen, or one with no opaque pixel, would
        // pass with nothing compared.
        EXPECT_GT(checked, 0);
        EXPECT_EQ(wrong, 0) << "expected top-left (" << left << ", " << top << ")";
    }
    // Compares by position, so the order in which a menu draws its texts is part of what is
    // checked.
    void expectTexts(const std::vector<HeadlessKit::DrawnText>& drawn, const std::vector<Text>& expected) {
        // Fatal on purpose: the loop indexes drawn by the expected count and would run past its
        // end if fewer texts were drawn.
        ASSERT_EQ(drawn.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("\"" + expected[i].text + "\"");
            EXPECT_EQ(drawn[i].text, expected[i].text);
            EXPECT_EQ(drawn[i].x, expected[i].x);
            EXPECT_EQ(drawn[i].y, expected[i].y);
            EXPECT_EQ(drawn[i].argb, expected[i].argb);
            EXPECT_EQ(drawn[i].face, "Tahoma");
            EXPECT_EQ(drawn[i].height, expected[i].height);
            EXPECT_EQ(drawn[i].weight, expected[i].weight);
        }
    }
    // The font a render leaves behind, seen through a probe text.
    void expectEndFont() {
        // The probe is recorded with whatever font is current and lands at the back of the list.
        // It has to follow expectTexts(), and the next renderOnce() clears it away again.
        kit().drawText(0, 0, 0, "probe");
        EXPECT_EQ(headless.texts.back().height, 14);
        EXPECT_EQ(headless.texts.back().weight, 800);
    }

    std::shared_ptr<Draw> draw;
    std::shared_ptr<SoundManager> sound;
};

// The expected look of a selectable item. The highlight test recognises items by this same height
// and weight, so a change here must be made there as well.
Text item(const std::string& text, int x, int y, bool lit) {
    return {text, x, y, lit ? kLight : kGreen, 30, 1000};
}
// The expected look of a button hint: smaller than an item and in kGreen, whatever is selected.
Text hint(const std::string& text, int x, int y) {
    return {text, x, y, kGreen, 20, 800};
}

TEST_F(Menus, EachMenuDrawsItsTextsAndPicturesWhereTheyBelong) {
    struct Case {
        const char* name;
        MenuMaker make;
        std::vector<std::string> highscores;
        std::vector<Text> texts;
        std::vector<Picture> pictures;
    };
    // Shared by the main, pause and game over menus; the other three place their hint icons
    // elsewhere and list them in full.
    const std::vector<Picture> mainFooter = {{"nav_updown.png", 480, 650, false},
                                             {"controller/facebutton_a.png", 660, 650, false}};
    // Takes the first list by value, so the footer is appended to a copy and mainFooter stays as
    // it is for the next row.
    auto with = [](std::vector<Picture> a, const std::vector<Picture>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Leading spaces belong to the expected strings, since the comparison is exact. Items and
    // their boxes step down together: in MainMenu the texts stand at y = 310, 390, 470 and 550,
    // and the box centres 18 lower at 328, 408, 488 and 568. A new menu has its first item lit, so
    // only the first box is the active picture.
    const Case cases[] = {
        {"MainMenu",
         maker<MainMenu>(),
         {},
         {item("       Play", 560, 310, true), item("    Options", 560, 390, false),
          item(" How to Play", 560, 470, false), item("  Exit Game", 560, 550, false),
          hint("Navigate", 540, 655), hint("Select", 700, 655)},
         with({{"main_menu_active.png", 640, 328, true},
               {"main_menu_nonactive.png", 640, 408, true},
               {"main_menu_nonactive.png", 640, 488, true},
               {"main_menu_nonactive.png", 640, 568, true}},
              mainFooter)},
        {"PauseMenu",
         maker<PauseMenu>(),
         {},
         {item(" Continue", 560, 310, true), item("Exit Game", 560, 390, false), hint("Navigate", 540, 655),
          hint("Select", 700, 655)},
         with({{"main_menu_active.png", 640, 328, true}, {"main_menu_nonactive.png", 640, 408, true}},
              mainFooter)},
        {"OptionsMenu",
         maker<OptionsMenu>(),
         {},
         {item("Awful Graphics", 520, 310, true), item("         Back", 520, 390, false),
          hint("Navigate", 500, 655), hint("Select", 660, 655)},
         {{"main_menu_active.png", 600, 328, true},
          {"main_menu_nonactive.png", 600, 408, true},
          {"nav_updown.png", 440, 650, false},
          {"controller/facebutton_a.png", 620, 650, false}}},
        {"GameOverMenu",
         maker<GameOverMenu>(),
         {"5000", "120 word", "0"},
         {item(" Play Again", 560, 310, true),
          item(" Main Menu", 560, 390, false),
          {"Highscores", 980, 270, kLight, 30, 1000},
          {"5000", 980, 310, kLight, 24, 800},
          {"120 word", 980, 330, kLight, 24, 800},
          {"0", 980, 350, kLight, 24, 800},
          hint("Navigate", 540, 655),
          hint("Select", 700, 655)},
         with({{"main_menu_active.png", 640, 328, true}, {"main_menu_nonactive.png", 640, 408, true}},
              mainFooter)},
        {"SelectMenu",
         maker<SelectMenu>(),
         {},
         {item("     Evolved", 315, 285, true), item("   Deadline", 815, 285, false),
          item("      Waves", 315, 505, false), item("Not Available", 815, 505, false),
          hint("Navigate", 555, 660), hint("Select", 695, 660)},
         {{"select_menu_active.png", 395, 303, true},
          {"select_menu_nonactive.png", 895, 303, true},
          {"select_menu_nonactive.png", 395, 523, true},
          {"select_menu_nonactive.png", 895, 523, true},
          {"nav_updown.png", 495, 655, false},
          {"controller/facebutton_a.png", 655, 655, false}}},
        {"HowMenu",
         maker<HowMenu>(),
         {},
         {item("     Back", 540, 650, true), hint("Select", 1060, 665)},
         {{"menu_help_control.png", 120, 130, false},
          {"main_menu_active.png", 620, 668, true},
          {"controller/facebutton_a.png", 1020, 655, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MenuState> menu = c.make(sound);
        // Only the GameOverMenu row has highscores. They must be handed over before the first
        // render, because both passes expect them.
        if (!c.highscores.empty())
            menu->setHighscores(c.highscores);
        // The first render lays out and loads; every later one draws the same.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "first render" : "second render");
            expectTexts(renderOnce(*menu), c.texts);
            for (const Picture& p : c.pictures)
                expectPictureAt(p);
            expectEndFont();
        }
        EXPECT_FALSE(headless.closed);
        EXPECT_TRUE(headless.boxes.empty());
    }
}

// Samples five points that nothing else covers. Four of them are the outermost corners, so a
// background that is shifted or falls short of an edge shows up in at least one, unless the
// colours happen to agree there.
TEST_F(Menus, TheBackgroundIsDrawnWholeFirst) {
    struct Case {
        const char* name;
        MenuMaker make;
        const char* background;
    };
    const Case cases[] = {
        {"MainMenu", maker<MainMenu>(), "main_menu_bg.png"},
        {"PauseMenu", maker<PauseMenu>(), "main_menu_bg.png"},
        {"OptionsMenu", maker<OptionsMenu>(), "main_menu_bg.png"},
        {"GameOverMenu", maker<GameOverMenu>(), "main_menu_bg.png"},
        {"SelectMenu", maker<SelectMenu>(), "select_menu_bg.png"},
        {"HowMenu", maker<HowMenu>(), "select_menu_bg.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MenuState> menu = c.make(sound);
        renderOnce(*menu);
        std::unique_ptr<std::uint8_t[]> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(kit().loadImage(std::string("images/") + c.background, pixels, w, h));
        // The corners lie outside every box and icon.
        for (auto [x, y] : {std::pair{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 20}}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            // The file is indexed with its own width and the screen with 1280, as the two rows
            // need not be equally long. Only the colour bytes are compared.
            EXPECT_EQ(std::memcmp(&pixels[std::size_t(y * w + x) * 4],
                                  &headless.screen[std::size_t(y * 1280 + x) * 4], 3),
                      0);
        }
    }
}

// Moves the selection step by step and reads the result from the drawn colours rather than from
// the menu's own state. In the first row the selection starts at 0, goes up to 3 and 2, then down
// through 3 to 0 and 1, crossing the end in both directions.
TEST_F(Menus, TheHighlightWrapsAndEveryMoveClicks) {
    struct Case {
        const char* name;
        MenuMaker make;
        // Passed to moveSelection() one at a time. A step of 0 stands for up and down held
        // together and leaves the selection where it is.
        std::vector<int> steps;
        std::vector<int> selected; // after each step
    };
    const Case cases[] = {
        {"MainMenu up from the first", maker<MainMenu>(), {-1, -1, +1, +1, +1}, {3, 2, 3, 0, 1}},
        {"MainMenu both held", maker<MainMenu>(), {0, +1, 0}, {0, 1, 1}},
        {"SelectMenu walks the grid in a line", maker<SelectMenu>(), {+1, +1, +1, +1}, {1, 2, 3, 0}},
        {"PauseMenu", maker<PauseMenu>(), {+1, +1, -1}, {1, 0, 1}},
        {"OptionsMenu", maker<OptionsMenu>(), {-1, -1}, {1, 0}},
        {"GameOverMenu", maker<GameOverMenu>(), {+1, +1}, {1, 0}},
        {"HowMenu has one item", maker<HowMenu>(), {-1, +1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MenuState> menu = c.make(sound);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Copied afresh before each move, because the channel's bytes must change every time,
            // also for a step of 0 and in HowMenu, where the selection cannot go anywhere.
            const AudioChannel before = sound->effectsChannel;
            menu->moveSelection(c.steps[i]);
            EXPECT_NE(std::memcmp(&before, &sound->effectsChannel, sizeof before), 0) << "the click";
            // The highlighted item is the one drawn in the lighter colour.
            int lit = -1, index = 0;
            // Height and weight tell items from hints. The "Highscores" heading shares the items'
            // font and is drawn in kLight, so it is skipped by its text; counted in, it would make
            // lit come out as 2 in GameOverMenu. If no item is lit, lit stays -1 and the check
            // fails.
            for (const auto& t : renderOnce(*menu))
                if (t.height == 30 && t.weight == 1000 && t.text != "Highscores") {
                    if (t.argb == kLight)
                        lit = index;
                    ++index;
                }
            EXPECT_EQ(lit, c.selected[i]);
        }
    }
}

TEST_F(Menus, AMissingPictureClosesTheKitAndDrawsNothing) {
    struct Case {
        const char* name;
        MenuMaker make;
        const char* missing; // under images/
    };
    // The SelectMenu row pins down that a picture is required even when the menu does not draw it.
    const Case cases[] = {
        {"MainMenu without its background", maker<MainMenu>(), "main_menu_bg.png"},
        {"PauseMenu without the A button", maker<PauseMenu>(), "controller/facebutton_a.png"},
        {"OptionsMenu without the plain box", maker<OptionsMenu>(), "main_menu_nonactive.png"},
        {"GameOverMenu without the up/down hint", maker<GameOverMenu>(), "nav_updown.png"},
        {"SelectMenu without the left/right hint it never draws", maker<SelectMenu>(), "nav_leftright.png"},
        {"HowMenu without the controls picture", maker<HowMenu>(), "menu_help_control.png"},
    };
    const fs::path data = KAVORYN_DATA_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own: the sounds, and every picture but the missing one.
        draw.reset();
        // The last row's systems are gone before the folder is rebuilt, and makeSystems() runs
        // only once the new one is complete, so nothing they held carries over.
        sound.reset();
        // Neither remove_all nor remove follows a symbolic link: where the name is a link, the
        // link goes and the data it points to stays.
        fs::remove_all("images");
        fs::remove("sounds");
        fs::create_directory_symlink(data / "sounds", "sounds");
        fs::create_directory("images");
        // Subfolders are made as real folders and only files are linked, so that a single file
        // such as controller/facebutton_a.png can be left out. The iterator yields a folder before
        // its contents, so the folder is there when its links are created.
        for (const auto& entry : fs::recursive_directory_iterator(data / "images")) {
            const fs::path relative = fs::relative(entry.path(), data / "images");
            if (entry.is_directory())
                fs::create_directories("images" / relative);
            else if (relative != c.missing)
                fs::create_symlink(entry.path(), "images" / relative);
        }
        // Reset for each row, or the close and the box of the row before would be counted for this
        // one.
        headless.closed = false;
        headless.boxes.clear();
        makeSystems();

        std::shared_ptr<MenuState> menu = c.make(sound);
        const auto texts = renderOnce(*menu);
        EXPECT_TRUE(headless.closed);
        EXPECT_TRUE(texts.empty());
        // renderOnce() has just zeroed the screen, so any other byte was drawn by this render.
        // That includes the background, which must not appear even when a different picture is the
        // missing one.
        EXPECT_TRUE(std::all_of(headless.screen.begin(), headless.screen.end(),
                                [](std::uint8_t b) { return b == 0; }));
        // Fatal, since boxes[0] is read next. The count also rules out a second message for the
        // same picture.
        ASSERT_EQ(headless.boxes.size(), 1u);
        EXPECT_EQ(headless.boxes[0].title, "Error Loading");
        EXPECT_EQ(headless.boxes[0].text,
                  std::string("Unable to load 'images/") + c.missing + "'. \n\n Kavoryn will now close.");
        // A stray later render must not read the missing picture.
        renderOnce(*menu);
    }
}

TEST_F(Menus, AMenuThatReplacesItselfTouchesNothingAfterwards) {
    // Only currentMenu holds the menu, as when nothing else keeps it alive: select must be done
    // with its own object once it assigns (a sanitizer build catches any later access).
    struct Case {
        const char* name;
        MenuMaker make;
        // Moves down from the first item before select() is called, so 2 in MainMenu picks the
        // third item, How to Play.
        int steps;
    };
    const Case cases[] = {
        {"MainMenu to selection", maker<MainMenu>(), 0},
        {"MainMenu to options", maker<MainMenu>(), 1},
        {"MainMenu to how to play", maker<MainMenu>(), 2},
        {"OptionsMenu back", maker<OptionsMenu>(), 1},
        {"HowMenu back", maker<HowMenu>(), 0},
        {"PauseMenu exit", maker<PauseMenu>(), 1},
        {"GameOverMenu play again", maker<GameOverMenu>(), 0},
        {"GameOverMenu main menu", maker<GameOverMenu>(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<MenuState> current = c.make(sound);
        for (int i = 0; i < c.steps; ++i)
            current->moveSelection(+1);
        // Watches the menu without keeping it alive; a second shared_ptr here would hold the old
        // menu and defeat the test.
        std::weak_ptr<MenuState> old = current;
        MenuState* raw = current.get();
        bool inMenu = true;
        // select() assigns to current, which drops the last reference while the call is still
        // running on that object. From here on raw dangles and must not be used.
        raw->select(inMenu, current, nullptr);
        EXPECT_TRUE(old.expired()) << "replaced and released";
        EXPECT_NE(current, nullptr);
        // These choices lead to another menu, so the flag set above has to come back unchanged.
        EXPECT_TRUE(inMenu);
    }
}

} // namespace
