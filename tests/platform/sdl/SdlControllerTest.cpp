// Any controller SDL knows must arrive as the XInput-style record, with hot-plugging; SDL's
// virtual joystick stands in for a real one.
#include "platform/sdl/SdlController.h"
#include "platform/sdl/SdlKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives a virtual pad through SDL and reads it back through the kit, checking that values,
// presses and plugging reach the record. A test opens the kit and attaches a pad, in either order,
// and sets axes and buttons. SDL applies those values at its next joystick update, so a test runs
// an update before it reads. Reading a button also uses up its press, so the number of reads
// matters as much as their order. The last test needs no device and checks the scaling functions
// alone.
class SdlControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        // The device goes while the joystick subsystem is still running, then the kit, then the
        // test's own hold on the subsystem. After detach() the index is -1, so nothing is removed
        // twice.
        if (device >= 0)
            SDL_JoystickDetachVirtual(device);
        sdl.reset();
        if (ownJoystickInit)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    void openKit() {
        sdl = std::make_unique<SdlKit>();
        int w = 1280, h = 720;
        ASSERT_TRUE(sdl->openScreen(w, h));
    }
    // A virtual game controller as SDL makes one: 6 axes, 21 buttons, triggers released.
    void attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Kavoryn test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(device); // the handle the values are set through
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        // A trigger's raw axis runs over the whole signed range, so released is -32768; an axis
        // left at 0 would read as half pulled.
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        // SDL takes the first values a new device reports as its resting position and shows
        // them one update late; let them settle, so each test's own values arrive at once.
        for (int i = 0; i < 2; ++i) {
            // With a kit open, its own update must run so that it takes in the newly added device;
            // before openKit() there is none, and SDL is updated directly.
            if (sdl)
                ASSERT_TRUE(sdl->update());
            else
                SDL_JoystickUpdate();
        }
    }
    void detach() {
        // The handle is closed before its device disappears, and device returns to -1 so that
        // attach() can be called again in the same test.
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        SDL_JoystickDetachVirtual(device);
        device = -1;
    }
    void setAxis(SDL_GameControllerAxis axis, int value) {
        // The cast keeps 16 bits, so callers must stay within -32768 to 32767.
        SDL_JoystickSetVirtualAxis(joystick, axis, Sint16(value));
    }
    void setButton(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down);
    }

    std::unique_ptr<SdlKit> sdl;
    int device = -1;
    SDL_Joystick* joystick = nullptr;
    // Set when a test starts the joystick subsystem itself; SDL counts such starts, so TearDown
    // must give back exactly that one.
    bool ownJoystickInit = false;
};

TEST_F(SdlControllerTest, SticksTriggersAndButtonsArriveInTheRecord) {
    openKit();
    attach();
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, -20000); // pushed up
    // The x axes pass through unchanged, so even -32768 arrives whole, while SDL's downward y
    // changes sign: 32767 becomes -32767.
    setAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
    setAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767); // pulled fully down
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    setButton(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(sdl->update());
    ControllerState pad;
    ASSERT_TRUE(sdl->controllerState(0, pad));
    EXPECT_EQ(pad.thumbLX, 12000);
    EXPECT_EQ(pad.thumbLY, 20000) << "y is positive upward";
    EXPECT_EQ(pad.thumbRX, -32768);
    EXPECT_EQ(pad.thumbRY, -32767);
    EXPECT_EQ(pad.leftTrigger, 255);
    EXPECT_EQ(pad.rightTrigger, 0);
    EXPECT_TRUE(pad.a);
    EXPECT_FALSE(pad.b);
    EXPECT_FALSE(sdl->controllerState(1, pad)) << "only controller 0 exists";
}

TEST_F(SdlControllerTest, EachButtonLandsInItsOwnField) {
    openKit();
    attach();
    struct Case {
        const char* name;
        SDL_GameControllerButton button;
        // A pointer to member lets one loop check each button against its own field and against
        // all the others.
        bool ControllerState::*field;
    };
    const Case cases[] = {
        {"A", SDL_CONTROLLER_BUTTON_A, &ControllerState::a},
        {"B", SDL_CONTROLLER_BUTTON_B, &ControllerState::b},
        {"X", SDL_CONTROLLER_BUTTON_X, &ControllerState::x},
        {"Y", SDL_CONTROLLER_BUTTON_Y, &ControllerState::y},
        {"Back", SDL_CONTROLLER_BUTTON_BACK, &ControllerState::back},
        {"Start", SDL_CONTROLLER_BUTTON_START, &ControllerState::start},
        {"Left stick", SDL_CONTROLLER_BUTTON_LEFTSTICK, &ControllerState::leftThumb},
        {"Right stick", SDL_CONTROLLER_BUTTON_RIGHTSTICK, &ControllerState::rightThumb},
        {"Left shoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, &ControllerState::leftShoulder},
        {"Right shoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &ControllerState::rightShoulder},
        {"D-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, &ControllerState::dpadUp},
        {"D-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, &ControllerState::dpadDown},
        {"D-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, &ControllerState::dpadLeft},
        {"D-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &ControllerState::dpadRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setButton(c.button, true);
        ASSERT_TRUE(sdl->update());
        ControllerState pad;
        ASSERT_TRUE(sdl->controllerState(0, pad));
        // Exactly one field may be set per press, so two swapped buttons fail here, and so does
        // one button that sets two fields.
        for (const Case& other : cases)
            EXPECT_EQ(pad.*(other.field), other.button == c.button) << other.name;
        setButton(c.button, false);
        ASSERT_TRUE(sdl->update());
        ASSERT_TRUE(sdl->controllerState(0, pad)); // the press was read: no longer down
        EXPECT_FALSE(pad.*(c.field));
    }
}

// Press and release each get an update before the first read. The press must be kept until that
// read, although the button is already up, and be gone at the second.
TEST_F(SdlControllerTest, AButtonTappedBetweenReadsCountsOnce) {
    openKit();
    attach();
    setButton(SDL_CONTROLLER_BUTTON_START, true);
    ASSERT_TRUE(sdl->update());
    setButton(SDL_CONTROLLER_BUTTON_START, false);
    ASSERT_TRUE(sdl->update());
    ControllerState pad;
    ASSERT_TRUE(sdl->controllerState(0, pad));
    EXPECT_TRUE(pad.start);
    ASSERT_TRUE(sdl->controllerState(0, pad));
    EXPECT_FALSE(pad.start);
}

TEST_F(SdlControllerTest, UnpluggedControllerLeavesTheRecordAndPluggingInAgainIsSeen) {
    openKit();
    ControllerState pad;
    // A marker value: a read that returns false must not write to the record, not even zeros.
    pad.thumbLX = 4321;
    EXPECT_FALSE(sdl->controllerState(0, pad)) << "none plugged in yet";
    EXPECT_EQ(pad.thumbLX, 4321);

    attach();
    // So small a value arriving as exactly 100 shows that no dead zone is applied on the way.
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, 100);
    ASSERT_TRUE(sdl->update());
    ASSERT_TRUE(sdl->controllerState(0, pad)) << "plugged in while running";
    EXPECT_EQ(pad.thumbLX, 100);

    // Neither value matches what the pad last reported (100, not pressed), so any write to the
    // record would show.
    pad.thumbLX = 999;
    pad.a = true;
    detach();
    // No update runs between detach() and this read, so the kit has to notice the loss at the read
    // itself. The read after the next update covers the state once SDL's removal event has been
    // handled.
    EXPECT_FALSE(sdl->controllerState(0, pad)) << "unplugged, even before the removal event";
    EXPECT_EQ(pad.thumbLX, 999);
    ASSERT_TRUE(sdl->update());
    EXPECT_FALSE(sdl->controllerState(0, pad));
    EXPECT_EQ(pad.thumbLX, 999);
    EXPECT_TRUE(pad.a) << "the record is left exactly as it was";

    attach();
    // A successful read must replace both markers: 999 becomes -200, and a, left true above,
    // becomes false.
    setAxis(SDL_CONTROLLER_AXIS_LEFTX, -200);
    ASSERT_TRUE(sdl->update());
    ASSERT_TRUE(sdl->controllerState(0, pad)) << "plugged in again";
    EXPECT_EQ(pad.thumbLX, -200);
    EXPECT_FALSE(pad.a);
}

TEST_F(SdlControllerTest, AControllerPluggedInAtTheStartIsSeenOnTheFirstFrame) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    // Set after the assertion, so a failed start is not undone in TearDown.
    ownJoystickInit = true;
    attach();
    setAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
    // Applies the stick value before the kit exists. No kit update follows, so opening the kit
    // must be enough to find the pad and make its current position readable.
    SDL_JoystickUpdate();
    openKit();
    ControllerState pad;
    ASSERT_TRUE(sdl->controllerState(0, pad)) << "before any frame update";
    EXPECT_EQ(pad.thumbLY, -32767);
}

TEST(SdlControllerScaling, TriggersSpanZeroTo255AndStickYTurnsOverWithoutOverflow) {
    struct Case {
        int axis, trigger, stickY;
    };
    // For positive axes the triggers match axis / 128 rounded down: 128 gives 1, 16383 gives 127,
    // 32767 gives 255. Negative axes give 0. For the stick, negating -32768 would give 32768, one
    // more than 16 bits hold, so 32767 is expected.
    const Case cases[] = {
        {0, 0, 0}, {32767, 255, -32767}, {-32768, 0, 32767}, {128, 1, -128}, {16383, 127, -16383}, {-1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("axis " + std::to_string(c.axis));
        EXPECT_EQ(triggerFromAxis(c.axis), c.trigger);
        EXPECT_EQ(stickYFromAxis(c.axis), c.stickY);
    }
}

} // namespace
