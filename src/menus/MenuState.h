// MenuState: one menu screen. World holds the current one and, while it is in a menu, feeds it
// the controls (moveSelection, select) and lets it draw itself (render) every frame. A menu acts
// only through what select receives; after assigning currentMenu it touches nothing of its own,
// since that assignment may have destroyed it. Held by shared pointers of the concrete menu type.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Draw;
class SoundManager;
class World;

class MenuState {
  public:
    // Keeps its own copy of the World's SoundManager pointer.
    explicit MenuState(std::shared_ptr<SoundManager>& soundManager);

    // Lays the menu out and loads its art on the first call, then draws it.
    virtual void render(std::shared_ptr<Draw>& draw) = 0;
    // -1 up, +1 down, 0 when both are held; wraps, and always clicks.
    virtual void moveSelection(int step) = 0;
    // Carries out the highlighted item: may replace currentMenu (possibly this menu), clear inMenu
    // to start or resume play, start a mode through world, or close the kit.
    virtual void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu,
                        std::shared_ptr<World> world) = 0;
    // Only the game-over screen keeps the lines.
    virtual void setHighscores(std::vector<std::string> lines);

  protected:
    // Each menu is destroyed through a pointer of its own type, so the base needs no virtual one.
    ~MenuState() = default;
    std::shared_ptr<SoundManager> getSoundManager() const { return soundManager; }

  private:
    std::shared_ptr<SoundManager> soundManager; // shared with World; passed on to every menu made here
};
