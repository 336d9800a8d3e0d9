// Mode: the three ways to play, named once for the game, its replays and the board. The numbers
// are the select menu's items in order, the replay header's mode byte and the board's database
// column, so they never change; kModeCount sizes what is kept per mode.
#pragma once

#include <optional>
#include <string>

enum class Mode : unsigned char {
    Evolved = 0,
    Deadline = 1,
    Waves = 2,
};

constexpr int kModeCount = 3;
constexpr Mode kModes[kModeCount] = {Mode::Evolved, Mode::Deadline, Mode::Waves};

constexpr int modeNumber(Mode mode) {
    return static_cast<int>(mode);
}

// The mode numbered number; nothing for any other number (a damaged replay, a menu's last item).
constexpr std::optional<Mode> modeFromNumber(int number) {
    if (number < 0 || number >= kModeCount)
        return std::nullopt;
    return static_cast<Mode>(number);
}

// Its name in files, messages and the board's addresses: "evolved", "deadline", "waves"; "unknown"
// for a value outside the three.
constexpr const char* modeName(Mode mode) {
    switch (mode) {
    case Mode::Evolved:
        return "evolved";
    case Mode::Deadline:
        return "deadline";
    case Mode::Waves:
        return "waves";
    }
    return "unknown";
}

// The mode of that name, exactly as modeName gives it; nothing for any other text.
inline std::optional<Mode> modeFromName(const std::string& name) {
    for (Mode mode : kModes)
        if (name == modeName(mode))
            return mode;
    return std::nullopt;
}
