// Lettering: the title's own vector letters, drawn as neon tubes (no font can give that look).
// Only the letters the title needs are defined.
#pragma once

#include "Neon.h"

#include <string>

// The path of text with letters height pixels tall, starting at (x, y) top-left.
PathFn letterPath(const std::string& text, double x, double y, double height, double spacing);
// The width letterPath would take.
double letterWidth(const std::string& text, double height, double spacing);
