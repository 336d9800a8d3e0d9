// The rule for a player's name on a board, checked before anything is sent: valid UTF-8, 1 to 24
// characters once spaces at either end are trimmed, printable in any script, no control,
// line-breaking or invisible formatting characters (which could also split an HTTP header). The
// board checks again; this one only spares a round trip and keeps headers whole.
#pragma once

#include <string>

// The name trimmed of spaces at both ends, when it is acceptable; else empty, with reason set
// to one line saying why.
std::string acceptablePlayerName(const std::string& name, std::string& reason);
