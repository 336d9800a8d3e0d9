// What the three game modes share: the asset list (load order, lookup by name and by index), the
// score table, the comma-grouped score text and the HUD lines common to every mode. Free
// functions over each mode's own members; nothing here keeps state.
#pragma once

#include "modes/GameState.h"

#include <memory>
#include <string>
#include <vector>

class Asset;
class Draw;

using AssetList = std::vector<std::shared_ptr<Asset>>;

// Which of the two image lists a mode plays with: Deadline has no orange enemies, so it leaves
// out "particle_orange" and "enemy_orange".
enum class ModeImages { WithOrange, WithoutOrange };

// Appends the blank asset (index 0) and then each image in load order, stopping at the first that
// fails; the failed one stays in the list and has already shown its "Error Loading" box.
bool loadModeAssets(AssetList& assets, ModeImages images);
// Index of the first asset with exactly this name (case matters); 0, the blank asset, when none.
int findAssetIn(const AssetList& assets, const std::string& name);
// The asset at that position; std::out_of_range past the end (a caller's mistake).
std::shared_ptr<Asset> assetAt(const AssetList& assets, int index);

// Points for removing an object of that type: 200 purple, 25 mini, 100 blue, 500 orange, else 0.
int pointsForType(int type);
// The score as "%lu" with a "," before every third digit from the right: 1234567 -> "1,234,567".
std::string scoreText(int points);

// A lost life: every team-2 object (enemies, minis, those still spawning in) leaves the list at
// once, without explosion, sound or points.
void clearEnemies(ObjectList& objects);

constexpr unsigned hudGreen = 0xFF00FF00; // every HUD text, opaque green

// The HUD lines every mode draws, in the order the modes call them.
void drawScoreLabel(const Draw& draw); // "SCORE" above the score, in the font left current
void setHudValueFont();                // "Tahoma" 30 for the values
void drawScoreValue(const Draw& draw, int points);
void setHudLabelFont(); // "Tahoma" 24, still current for the next "SCORE"
