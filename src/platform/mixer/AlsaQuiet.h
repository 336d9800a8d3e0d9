// AlsaQuiet: keeps libasound's own error lines off standard error while the audio device is
// probed. On a machine without a sound card ALSA prints eight or more "cannot find card" lines
// before SDL falls back, on every start; the fallback is expected, and the audio layer says in
// one line of its own what it did. Only for the scope of the probe: ALSA errors later, while
// sound plays, are real and stay visible. Does nothing where libasound is not installed.
#pragma once

class AlsaQuiet {
  public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;

  private:
    void* library = nullptr; // dlopen handle of libasound, held while the handler is installed
};
