// The module's calls into the page (WebKit.cpp, WebAudioCalls.h), linked in as an emscripten
// JavaScript library. Each forwards to Module.page, which the page sets before starting the game;
// without a page (node verifying) they do nothing and answer as a silent, windowless kit would.
mergeInto(LibraryManager.library, {
  kvPagePresent: function (rgba, width, height) {
    if (Module.page) Module.page.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  kvPageText: function (x, y, argb, text, face, height, bold) {
    if (Module.page) Module.page.text(x, y, argb >>> 0, UTF8ToString(text), UTF8ToString(face), height, bold !== 0);
  },
  kvPageMessageBox: function (text, title, yesNo) {
    if (!Module.page) return 0;
    return Module.page.messageBox(UTF8ToString(text), UTF8ToString(title), yesNo !== 0) ? 1 : 0;
  },
  kvAudioOpen: function () { return Module.page && Module.page.audio ? 1 : 0; },
  kvAudioLoad__deps: ['$FS'],
  kvAudioLoad: function (path) {
    // Numbered here even without a page, so that loading answers as it does with one.
    Module.soundCount = (Module.soundCount || 0) + 1;
    if (Module.page && Module.page.audio) {
      var name = UTF8ToString(path);
      Module.page.audio.load(Module.soundCount, FS.readFile(name));
    }
    return Module.soundCount;
  },
  kvAudioPlay: function (sound, slot, loop) { if (Module.page && Module.page.audio) Module.page.audio.play(sound, slot, loop !== 0); },
  kvAudioPlaying: function (slot) { return Module.page && Module.page.audio && Module.page.audio.playing(slot) ? 1 : 0; },
  kvAudioPause: function (slot, paused) { if (Module.page && Module.page.audio) Module.page.audio.pause(slot, paused !== 0); },
  kvAudioPaused: function (slot) { return Module.page && Module.page.audio && Module.page.audio.paused(slot) ? 1 : 0; },
  kvAudioVolume: function (slot, volume) { if (Module.page && Module.page.audio) Module.page.audio.volume(slot, volume); },
  kvAudioGetVolume: function (slot) { return Module.page && Module.page.audio ? Module.page.audio.getVolume(slot) : 0; },
  kvAudioStop: function (slot) { if (Module.page && Module.page.audio) Module.page.audio.stop(slot); },
  kvAudioStopAll: function () { if (Module.page && Module.page.audio) Module.page.audio.stopAll(); },
  kvAudioMasterVolume: function (volume) { if (Module.page && Module.page.audio) Module.page.audio.masterVolume(volume); },
});
