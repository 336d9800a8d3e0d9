// The end-of-frame cull: takes out an object that is dead or has left the arena, scoring it,
// exploding it, sounding it and splitting a purple enemy into three minis. World owns the lists
// and calls this for every object, front to back.
#pragma once

#include "modes/GameState.h"

#include <list>
#include <memory>

class Draw;
class GameObject;
class ParticleEmitter;
class SoundManager;

using EmitterList = std::list<std::shared_ptr<ParticleEmitter>>;

// True when the object was taken out; the caller then unlinks it. New minis go to the front of
// objects, so a pass walking front to back never meets them.
bool cullObject(const std::shared_ptr<GameObject>& object, Draw& draw, GameState& game, EmitterList& emitters,
                SoundManager& soundManager, ObjectList& objects);
