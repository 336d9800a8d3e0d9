// The recorder and the player at the kit's level: whatever sequence of answers the real kit gave,
// the player hands the game back the same, call for call, and a replay cut at any point holds
// exactly the calls up to it.
#include "platform/kit/HeadlessKit.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One kit call as the game makes it, with what the real kit is set to answer.
struct Call {
    std::string name;
    // Applied to the real kit directly, behind the recorder's back, so the recorder learns of a
    // change only through the answer it passes on.
    std::function<void(HeadlessKit&)> set; // what the devices do before the call
    int kind; // 0 clock, 1 keyboard, 2 mouse, 3 controller, 4 Yes/No box, 5 OK box
};

// Both ends of the signed 16-bit stick range and a full trigger, with some buttons down and the
// rest left up, so a lost sign, a clipped value or two swapped buttons would show in the answer.
ControllerState extremePad() {
    ControllerState p;
    p.thumbLX = -32768;
    p.thumbLY = 32767;
    p.thumbRX = 32767;
    p.thumbRY = -32768;
    p.leftTrigger = 255;
    p.a = p.start = p.dpadLeft = p.y = true;
    return p;
}

// The order matters, because the kit keeps its state from one entry to the next: an "unchanged"
// entry repeats what the one before it set. Near the end the clock stands 16 short of 2^32, so 40
// more brings it to 24 in 32 bits, and the jump to 5 then runs backwards.
std::vector<Call> calls() {
    return {
        {"clock at 0", [](HeadlessKit& k) { k.setClock(0); }, 0},
        {"clock unchanged", [](HeadlessKit&) {}, 0},
        {"clock unchanged again", [](HeadlessKit&) {}, 0},
        {"clock a frame on", [](HeadlessKit& k) { k.advance(16); }, 0},
        {"box answered Yes", [](HeadlessKit& k) { k.queueAnswer(MessageAnswer::Yes); }, 4},
        {"no keys", [](HeadlessKit&) {}, 1},
        {"W and D down",
         [](HeadlessKit& k) {
             // Key codes 0x57 and 0x44 are W and D, and 0x1B further down is Escape.
             k.setKey(0x57, true);
             k.setKey(0x44, true);
         },
         1},
        {"W up, Escape down",
         [](HeadlessKit& k) {
             // One key released and another pressed between two readings, while D stays down from
             // the entry before.
             k.setKey(0x57, false);
             k.setKey(0x1B, true);
         },
         1},
        {"every key down",
         [](HeadlessKit& k) {
             for (int i = 0; i < 256; ++i)
                 k.setKey(i, true);
         },
         1},
        {"keys all up", [](HeadlessKit& k) { k.releaseAllKeys(); }, 1},
        {"mouse still", [](HeadlessKit&) {}, 2},
        {"mouse far corner, left down",
         [](HeadlessKit& k) {
             k.mouse.x = 1279;
             k.mouse.y = 719;
             k.mouse.left = true;
         },
         2},
        {"mouse back to 0, wheel down",
         [](HeadlessKit& k) {
             // The left button is not cleared here, so the position and the wheel change while it
             // stays as it was.
             k.mouse.x = 0;
             k.mouse.y = 0;
             k.mouse.wheel = -3;
         },
         2},
        {"mouse every button",
         [](HeadlessKit& k) { k.mouse.right = k.mouse.middle = k.mouse.x1 = k.mouse.x2 = true; }, 2},
        {"controller absent", [](HeadlessKit&) {}, 3},
        {"controller plugged, sticks at the limits",
         [](HeadlessKit& k) {
             k.controllerConnected = true;
             k.controller = extremePad();
         },
         3},
        {"controller unchanged", [](HeadlessKit&) {}, 3},
        {"controller sticks swing across",
         [](HeadlessKit& k) {
             k.controller.thumbLX = 32767;
             k.controller.thumbRY = 32767;
             k.controller.a = false;
         },
         3},
        {"controller unplugged", [](HeadlessKit& k) { k.controllerConnected = false; }, 3},
        {"clock wraps past 2^32", [](HeadlessKit& k) { k.setClock(0xFFFFFFF0u); }, 0},
        {"clock after the wrap", [](HeadlessKit& k) { k.advance(40); }, 0},
        {"clock jumps back", [](HeadlessKit& k) { k.setClock(5); }, 0},
        {"OK box", [](HeadlessKit&) {}, 5},
        {"box answered No", [](HeadlessKit& k) { k.queueAnswer(MessageAnswer::No); }, 4},
        {"clock a long pause on", [](HeadlessKit& k) { k.advance(3600000); }, 0},
    };
}

// What one call answered, in a form that compares whole.
std::string answer(Kit& kit, int kind) {
    // Takes any Kit, so the same code questions the recorder during the live run and the player
    // afterwards, and the two strings can be compared directly.
    switch (kind) {
    case 0:
        return std::to_string(kit.clock());
    case 1: {
        std::uint8_t keys[kKeyCount];
        kit.keyboardState(keys);
        // The length is given because most key bytes may be zero, and a string built from the
        // pointer alone would stop at the first.
        return std::string(reinterpret_cast<char*>(keys), kKeyCount);
    }
    case 2: {
        MouseState m;
        kit.mouseState(m);
        return std::to_string(m.x) + "," + std::to_string(m.y) + "," + std::to_string(m.wheel) + "," +
               std::to_string(m.left) + std::to_string(m.right) + std::to_string(m.middle) +
               std::to_string(m.x1) + std::to_string(m.x2);
    }
    case 3: {
        ControllerState p;
        // The preset makes an untouched stick visible: an absent controller gives "absent,1234",
        // and a player that cleared the state would give "absent,0" instead.
        p.thumbLX = 1234; // left alone when not connected
        const bool connected = kit.controllerState(0, p);
        std::string s = connected ? "connected" : "absent";
        for (int v : {p.thumbLX, p.thumbLY, p.thumbRX, p.thumbRY, p.leftTrigger, p.rightTrigger})
            s += "," + std::to_string(v);
        for (bool b : {p.dpadUp, p.dpadDown, p.dpadLeft, p.dpadRight, p.start, p.back, p.leftThumb,
                       p.rightThumb, p.leftShoulder, p.rightShoulder, p.a, p.b, p.x, p.y})
            s += b ? "1" : "0";
        return s;
    }
    default:
        return std::to_string(
            int(kit.messageBox("text", "title", kind == 4 ? MessageButtons::YesNo : MessageButtons::Ok)));
    }
}

} // namespace

TEST(ReplayRoundTrip, PlayerAnswersEveryCallAsTheRealKitDid) {
    const std::vector<Call> script = calls();
    // Cut after every call: a replay of any prefix must replay exactly that prefix.
    for (std::size_t cut = 1; cut <= script.size(); ++cut) {
        SCOPED_TRACE("cut after call " + std::to_string(cut) + " (" + script[cut - 1].name + ")");
        // A new kit and recorder for each cut, so no device state or recorded call carries over
        // from the last one.
        HeadlessKit real;
        int w = 8, h = 8;
        real.openScreen(w, h);
        ReplayRecorder recorder(real);
        std::vector<std::string> live;
        ReplayRecorder::Mark mark;
        for (std::size_t i = 0; i < script.size(); ++i) {
            // The recording spans three updates, at the first clock reading, the first mouse
            // reading and the clock after its wrap. The playback loop below makes none of its own.
            if (i == 0 || i == 10 || i == 20) {
                ASSERT_TRUE(recorder.update());
            }
            script[i].set(real);
            live.push_back(answer(recorder, script[i].kind));
            // Recording goes on to the end of the script after the mark is taken. With a cut of 3,
            // all 25 calls are recorded, and the replay must still hold just the first three.
            if (i + 1 == cut)
                mark = recorder.mark();
        }
        ReplayFile file = recorder.replay(mark, 1, Mode::Evolved, 0, 0);
        std::string error;
        ReplayFile decoded;
        // Going through bytes and back puts the file format under the same test. The pointer and
        // the size come from two separate encode calls, so both must give the same bytes.
        ASSERT_TRUE(ReplayFile::decode(file.encode().data(), file.encode().size(), decoded, error)) << error;

        // Nothing is set on this second kit, no clock, keys, mouse or queued answers, so matching
        // answers have to come from the replay.
        HeadlessKit screen;
        screen.openScreen(w, h);
        ReplayPlayer player(screen, decoded);
        for (std::size_t i = 0; i < cut; ++i) {
            SCOPED_TRACE(script[i].name);
            EXPECT_EQ(answer(player, script[i].kind), live[i]);
        }
        EXPECT_TRUE(player.divergence().empty()) << player.divergence();
        // A reading more than was recorded is noticed.
        answer(player, cut % 2 == 0 ? 0 : 2);
        // The extra reading is a clock after an even cut and a mouse after an odd one, so running
        // past the end is tried with both kinds. Its answer is dropped; what counts is that the
        // player reports it.
        EXPECT_FALSE(player.divergence().empty());
    }
}
