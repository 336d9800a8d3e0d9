// The test kit must be exactly as observable and deterministic as the tests rely on.
#include "support/KitFixture.h"

using HeadlessKitTest = KitFixture;

// Sets the scripted side of the kit through `headless` and reads the effect through `kit()`, the
// interface the program uses, and also the other way round for what the kit records. Time, input,
// box answers and screen failure come from the test, so nothing depends on the machine it runs on.
// The screen must be opened before `update` can succeed, and `update` is also what ends a frame
// and publishes its texts.
TEST_F(HeadlessKitTest, ClockMovesOnlyWhenTheTestMovesIt) {
    int w = 1280, h = 720;
    ASSERT_TRUE(kit().openScreen(w, h));
    EXPECT_EQ(kit().clock(), 0u);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(kit().update());
    EXPECT_EQ(kit().clock(), 0u);
    headless.advance(16);
    EXPECT_EQ(kit().clock(), 16u);
    // This is 16 below the wrap, so advancing by 32 passes zero and stops at 16.
    headless.setClock(0xFFFFFFF0u);
    headless.advance(0x20); // wraps like the unsigned 32-bit clock it stands for
    EXPECT_EQ(kit().clock(), 0x10u);
}

TEST_F(HeadlessKitTest, InputReadIsWhatTheTestSet) {
    headless.setKey(0x57, true);
    headless.setKey(0x20, true);
    // The array starts uninitialised and the loop below checks every entry, so `keyboardState` has
    // to write the released keys as 0 too.
    std::uint8_t keys[kKeyCount];
    kit().keyboardState(keys);
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_EQ(keys[k], (k == 0x57 || k == 0x20) ? 1 : 0) << k;
    headless.releaseAllKeys();
    kit().keyboardState(keys);
    EXPECT_EQ(keys[0x57], 0);

    headless.mouse.x = 1279;
    headless.mouse.y = 5;
    headless.mouse.left = true;
    MouseState mouse;
    kit().mouseState(mouse);
    EXPECT_EQ(mouse.x, 1279);
    EXPECT_EQ(mouse.y, 5);
    EXPECT_TRUE(mouse.left);
    EXPECT_FALSE(mouse.right);

    ControllerState pad;
    // A marker value: it must survive the failed read and be replaced by the successful one.
    pad.thumbLX = 1234;
    EXPECT_FALSE(kit().controllerState(0, pad));
    EXPECT_EQ(pad.thumbLX, 1234) << "an unplugged controller leaves the record as it was";
    headless.controllerConnected = true;
    headless.controller.a = true;
    headless.controller.thumbLY = -32768;
    EXPECT_TRUE(kit().controllerState(0, pad));
    EXPECT_TRUE(pad.a);
    EXPECT_EQ(pad.thumbLY, -32768);
    // The marker 1234 is gone, although the test set no `thumbLX` on the kit: a successful read
    // fills in the untouched fields as well.
    EXPECT_EQ(pad.thumbLX, 0);
    EXPECT_FALSE(kit().controllerState(1, pad)) << "only controller 0 exists";
}

TEST_F(HeadlessKitTest, QueuedAnswersComeBackInOrderAndEveryBoxIsRecorded) {
    headless.queueAnswer(MessageAnswer::Yes);
    headless.queueAnswer(MessageAnswer::No);
    EXPECT_EQ(kit().messageBox("first?", "One", MessageButtons::YesNo), MessageAnswer::Yes);
    EXPECT_EQ(kit().messageBox("second?", "Two", MessageButtons::YesNo), MessageAnswer::No);
    // Nothing queued: the answer nobody gave is No, and an OK box is OK.
    EXPECT_EQ(kit().messageBox("third?", "Three", MessageButtons::YesNo), MessageAnswer::No);
    EXPECT_EQ(kit().messageBox("missing.png", "Error", MessageButtons::Ok), MessageAnswer::Ok);
    // Four boxes are recorded though only two answers were queued. The assertion stops the test
    // before the indexing below could run past the end.
    ASSERT_EQ(headless.boxes.size(), 4u);
    EXPECT_EQ(headless.boxes[0].title, "One");
    EXPECT_EQ(headless.boxes[0].text, "first?");
    EXPECT_EQ(headless.boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(headless.boxes[0].answer, MessageAnswer::Yes);
    EXPECT_EQ(headless.boxes[1].answer, MessageAnswer::No);
    EXPECT_EQ(headless.boxes[3].title, "Error");
    EXPECT_EQ(headless.boxes[3].text, "missing.png");
    EXPECT_EQ(headless.boxes[3].buttons, MessageButtons::Ok);
}

TEST_F(HeadlessKitTest, TextsAreRecordedWithTheFontInForceAndLastOneFrame) {
    int w = 1280, h = 720;
    ASSERT_TRUE(kit().openScreen(w, h));
    kit().setFont("Tahoma", 20, 400);
    kit().drawText(10, 20, 0xFF00FF00, "Score: 100");
    kit().setFont("Tahoma", 30, 700);
    kit().drawText(30, 40, 0xFFB4FF00, "Play");
    ASSERT_TRUE(kit().update());
    ASSERT_EQ(headless.lastFrameTexts.size(), 2u);
    // This refers to an element inside the kit's own list, so it is read before the next `update`
    // replaces that list.
    const auto& score = headless.lastFrameTexts[0];
    EXPECT_EQ(score.text, "Score: 100");
    EXPECT_EQ(score.x, 10);
    EXPECT_EQ(score.y, 20);
    EXPECT_EQ(score.argb, 0xFF00FF00u);
    EXPECT_EQ(score.face, "Tahoma");
    EXPECT_EQ(score.height, 20);
    EXPECT_EQ(score.weight, 400);
    // The first text kept 20 and 400 although the font changed before the frame ended: the font is
    // taken when the text is drawn, not at `update`.
    EXPECT_EQ(headless.lastFrameTexts[1].height, 30);
    EXPECT_EQ(headless.lastFrameTexts[1].weight, 700);
    ASSERT_TRUE(kit().update());
    EXPECT_TRUE(headless.lastFrameTexts.empty()) << "a text shows only in the frame it was drawn in";
}

TEST_F(HeadlessKitTest, UpdateIsFalseWithoutAScreenAndAfterClose) {
    EXPECT_FALSE(kit().update()) << "no screen yet";
    EXPECT_EQ(kit().screenBuffer(), nullptr);
    int w = 1280, h = 720;
    ASSERT_TRUE(kit().openScreen(w, h));
    ASSERT_NE(kit().screenBuffer(), nullptr);
    // Four bytes for each pixel, with no padding between rows: 3,686,400 in all.
    EXPECT_EQ(headless.screen.size(), std::size_t(1280) * 720 * 4);
    EXPECT_TRUE(kit().update());
    kit().close();
    EXPECT_FALSE(kit().update());
    EXPECT_FALSE(kit().update()) << "and stays false";
    EXPECT_TRUE(headless.closed);
}

TEST_F(HeadlessKitTest, OpenScreenFailsWhenTold) {
    // Has to be set before `openScreen`, which is the call that consults it. The kit then behaves
    // as if no screen had ever been asked for: no buffer, and `update` is false.
    headless.failOpenScreen = true;
    int w = 1280, h = 720;
    EXPECT_FALSE(kit().openScreen(w, h));
    EXPECT_EQ(kit().screenBuffer(), nullptr);
    EXPECT_FALSE(kit().update());
}
