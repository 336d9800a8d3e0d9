/*
 * Runs ControlInput::update() against a headless kit and checks what it copies into pad, keys and
 * mouse, and what it asks when the controller is missing. Each test sets the kit's state, queues
 * the dialog answers, calls update() once per frame and then compares the input's fields and the
 * boxes the kit recorded. Answers have to be queued before the update() that opens the dialog,
 * because the dialog is answered inside that call. The player's choice is carried from frame to
 * frame in controllerWanted.
 */
#include "input/ControlInput.h"
#include "support/KitFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {
const std::string kTitle = "Controller Unplugged!";
const std::string kFirst =
    "You have unplugged your controller. Would you like to continue using a controller?";
const std::string kRetry = "Still can't detect your controller. Try again?";

// A headless kit on which the player can plug the controller back in while a dialog is open.
class PluggingKit : public HeadlessKit {
  public:
    // Reconnects only after the base class has produced the answer, so the controller is back by
    // the time the caller acts on that answer, whichever button it was.
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override {
        const MessageAnswer answer = HeadlessKit::messageBox(text, title, buttons);
        if (plugInDuringDialog)
            controllerConnected = true;
        return answer;
    }
    bool plugInDuringDialog = false;
};

class ControlInputTest : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        installKit(&kit);
    }
    // Returns the texts in the order shown and checks title and buttons on the way, so a test that
    // compares texts() covers those too. EXPECT is used because a fatal ASSERT cannot stand in a
    // function that returns a value.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& box : kit.boxes) {
            EXPECT_EQ(box.title, kTitle);
            EXPECT_EQ(box.buttons, MessageButtons::YesNo);
            t.push_back(box.text);
        }
        return t;
    }
    PluggingKit kit;
    ControlInput input;
};

TEST_F(ControlInputTest, RefreshesPadKeysAndMouseEveryFrame) {
    kit.controllerConnected = true;
    kit.controller.a = true;
    kit.controller.thumbLX = 7850;
    kit.setKey(0x57, true);
    kit.mouse.x = 300;
    kit.mouse.left = true;
    input.update();
    EXPECT_TRUE(input.pad.a);
    EXPECT_EQ(input.pad.thumbLX, 7850);
    EXPECT_EQ(input.keys[0x57], 1);
    EXPECT_EQ(input.mouse.x, 300);
    EXPECT_TRUE(input.mouse.left);

    // The second frame clears what the first one set: an update() that only added pressed keys
    // would leave keys[0x57] at 1 and the a button held.
    kit.controller.a = false;
    kit.controller.thumbRY = -8690;
    kit.setKey(0x57, false);
    kit.setKey(0x20, true);
    kit.mouse.left = false;
    input.update();
    EXPECT_FALSE(input.pad.a);
    EXPECT_EQ(input.pad.thumbRY, -8690);
    EXPECT_EQ(input.keys[0x57], 0);
    EXPECT_EQ(input.keys[0x20], 1);
    EXPECT_FALSE(input.mouse.left);
    EXPECT_TRUE(kit.boxes.empty());
    EXPECT_TRUE(input.controllerWanted);
}

TEST_F(ControlInputTest, UnpluggedControllerAsksThePlayer) {
    using A = MessageAnswer;
    struct Case {
        const char* name;
        std::vector<A> answers;
        bool plugInDuringDialog;
        std::vector<std::string> shown;
        bool wantedAfter;
    } cases[] = {
        {"No gives the controller up", {A::No}, false, {kFirst}, false},
        {"Yes with the controller back goes on silently", {A::Yes}, true, {kFirst}, true},
        {"Yes, then Yes with it still gone keeps it wanted", {A::Yes, A::Yes}, false, {kFirst, kRetry}, true},
        {"Yes, then No gives it up", {A::Yes, A::No}, false, {kFirst, kRetry}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit.boxes.clear();
        kit.controllerConnected = false;
        kit.plugInDuringDialog = c.plugInDuringDialog;
        kit.controller = ControllerState();
        // Held on the kit's controller from the start, so input.pad.start turns true only if
        // update() really read the pad after the reconnect.
        kit.controller.start = true;
        kit.mouse.y = 77;
        // A fresh input for each row: the No row leaves controllerWanted false, and with that the
        // next row would show no dialog.
        input = ControlInput();
        input.pad.thumbLY = 1234; // what the pad held before it was unplugged
        for (A a : c.answers)
            kit.queueAnswer(a);
        input.update();
        EXPECT_EQ(texts(), c.shown);
        EXPECT_EQ(input.controllerWanted, c.wantedAfter);
        EXPECT_EQ(input.mouse.y, 77) << "the frame goes on after the answers";
        if (c.plugInDuringDialog) {
            EXPECT_TRUE(input.pad.start) << "read from the controller that came back";
        } else {
            EXPECT_EQ(input.pad.thumbLY, 1234) << "kept while unplugged";
            EXPECT_FALSE(input.pad.start);
        }
    }
}

TEST_F(ControlInputTest, AfterNoTheControllerIsNeverAskedForAgain) {
    // The only answer in the queue, used up by the first frame. The box count must then stay at 1
    // through all the later frames.
    kit.queueAnswer(MessageAnswer::No);
    input.update();
    ASSERT_EQ(kit.boxes.size(), 1u);
    for (int frame = 0; frame < 5; ++frame)
        input.update();
    kit.controllerConnected = true; // plugged back in later: still not wanted
    kit.controller.dpadDown = true;
    input.update();
    // Unplugged a second time, after the pad was read again. No dialog may open, and dpadDown
    // keeps the value from the frame before.
    kit.controllerConnected = false;
    input.update();
    EXPECT_EQ(kit.boxes.size(), 1u);
    EXPECT_FALSE(input.controllerWanted);
    EXPECT_TRUE(input.pad.dpadDown) << "menus still read the pad";
}

TEST_F(ControlInputTest, YesToBothAsksAgainNextFrameUntilTheControllerReturns) {
    kit.controllerConnected = true;
    input.update();
    EXPECT_TRUE(kit.boxes.empty());
    kit.controllerConnected = false; // unplugged during play
    // Each frame without the controller asks twice, kFirst and then kRetry, so four answers last
    // exactly two frames.
    for (MessageAnswer a : {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes})
        kit.queueAnswer(a);
    input.update();
    input.update();
    EXPECT_EQ(texts(), (std::vector<std::string>{kFirst, kRetry, kFirst, kRetry}));
    kit.controllerConnected = true;
    input.update();
    EXPECT_EQ(kit.boxes.size(), 4u);
    EXPECT_TRUE(input.controllerWanted);
}
} // namespace
