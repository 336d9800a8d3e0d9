// World: owns every subsystem and runs one frame of the program at a time, either a menu frame
// (while inMenu) or a game frame. Always owned by a shared pointer (runGame's), since a menu's
// select receives one to start a mode. Everything runs on the kit's one thread.
//
// Index: World.cpp (construction, startMode, startPlay, frame), WorldMenuFrame.cpp (the menu
// frame), WorldFrame.cpp (the game frame: movement, firing, trails, objects, pause, game over),
// ObjectPass.cpp (the object pass with its collisions).
#pragma once

#include "mode/Mode.h"
#include "modes/GameState.h"
#include "objects/Cull.h"

#include <cstdint>
#include <memory>

class ControlInput;
class Draw;
class MenuState;
class Player;
class SoundManager;
struct ControllerState;
struct MouseState;

class World : public std::enable_shared_from_this<World> {
  public:
    // Builds the members in declaration order (the screen opens before anything loads an image,
    // the sound table exists before the first menu plays music), then the main menu.
    World();

    // One frame: the branch is chosen once, from inMenu as it stands at the start.
    void frame();
    // Clears the objects, starts the mode with its music and hands it to draw; a value outside the
    // three starts nothing.
    void startMode(Mode mode);
    // Loads the current mode's images and puts a new player at the screen's centre, the camera on
    // it. False when an image failed to load (its box has been shown).
    bool startPlay();

    // Declaration order is construction order.
    std::shared_ptr<MenuState> currentMenu; // shown while inMenu; menus replace it through select
    std::shared_ptr<GameState> currentGame; // the mode from startMode to the next; empty at first
    std::shared_ptr<Draw> draw;             // holds its own copy of currentGame for images
    ObjectList objects;                     // player, bullets, enemies; new ones at the front
    std::shared_ptr<ControlInput> controlInput;
    EmitterList emitters;                       // trails and explosions; new ones at the back
    std::shared_ptr<SoundManager> soundManager; // every menu keeps a copy
    std::shared_ptr<Player> player;             // also in objects while alive; kept after a game over
    std::uint32_t frameTime = 0;                // ms: clock at this game frame, or at the last selection
    std::uint32_t inputLockout = 0;             // ms: menu input and firing wait until the clock passes it
    std::uint32_t previousFrameTime = 0;        // ms: frameTime of the previous game frame
    float delta = 0.0f;                         // this game frame's time step, units of 10 ms
    bool inMenu = true;                         // which branch the next frame runs
    bool plainObjectPass = false;               // true: collide on every ordered pair, the slow reference
    bool plainDrawing = false; // true: every picture written at its call on this thread, the reference

  private:
    // The menu frame.
    void menuFrame();
    void navigateMenu(const ControllerState& pad, const std::uint8_t* keys);
    void selectMenuItem(const ControllerState& pad, const std::uint8_t* keys);

    // The game frame, in the order it runs them.
    void gameFrame();
    void advanceTime();
    void fireWithMouse(const MouseState& mouse);
    void moveWithKeys(const std::uint8_t* keys);
    void pauseOnEscape(const std::uint8_t* keys);
    void useController();
    void runMode();
    void moveCameraAndGrid();
    void updateEmitters();
    void updateObjects();
    void handlePlayerDeath();
    void cullObjects();

    // Shared by the steps above.
    void fireVolley(float aim);
    void moveShipTo(float nx, float ny);
    void leaveTrail();
    void openPauseMenu();
    void endGame();
};
