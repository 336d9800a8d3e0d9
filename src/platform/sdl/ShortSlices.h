// ShortSlices: asks the kernel to give the calling thread, and the threads it starts from then
// on, short turns on the processor. A frame's work comes in bursts of about a millisecond that
// must start on time; where the scheduler takes a thread's requested slice into account (Linux
// 6.12 and later), a short one lets the game's threads take the processor from a busy program as
// soon as they wake, instead of waiting for that program's turn to end. Anything else keeps the
// default, and nothing else about the thread's scheduling changes.
#pragma once

namespace shortSlices {
// Called on the game's thread before it starts others. False where the kernel refused.
bool request();
} // namespace shortSlices
