// The page's side of the browser build, shared by play.html, watch.html and bench.html: loads the
// module and the game's files into its file system, shows the 1280 x 720 buffer letterboxed on a
// canvas with the texts on a second canvas above it, plays the sounds through Web Audio, and hands
// keys, the pointer and the controller to the module. Every text the game draws goes through the
// canvas's fillText, never into markup.
'use strict';

const KavorynPage = (() => {
  const BUFFER_WIDTH = 1280, BUFFER_HEIGHT = 720;
  const FONT = 'KavorynGame';

  // --- the stage: picture and texts, letterboxed ---
  class Stage {
    constructor(element) {
      this.element = element;
      this.picture = element.querySelector('canvas.picture');
      this.overlay = element.querySelector('canvas.texts');
      this.picture.width = BUFFER_WIDTH;
      this.picture.height = BUFFER_HEIGHT;
      this.pictureContext = this.picture.getContext('2d', { alpha: false });
      this.textContext = this.overlay.getContext('2d');
      this.image = this.pictureContext.createImageData(BUFFER_WIDTH, BUFFER_HEIGHT);
      this.texts = [];
      this.cell = null;      // the face's cell metrics (cellMetrics), once the font is in
      this.frames = 0;
      this.layout();
      window.addEventListener('resize', () => this.layout());
    }

    // The largest 16:9 rectangle that fits, centred. Enlarged, the picture stays sharp
    // (pixelated); made smaller (a phone), it is smoothed, since dropping rows and columns would
    // break the grid's one-pixel lines.
    layout() {
      const w = this.element.clientWidth, h = this.element.clientHeight;
      const scale = Math.min(w / BUFFER_WIDTH, h / BUFFER_HEIGHT);
      const boxWidth = Math.round(BUFFER_WIDTH * scale), boxHeight = Math.round(BUFFER_HEIGHT * scale);
      const left = Math.floor((w - boxWidth) / 2), top = Math.floor((h - boxHeight) / 2);
      for (const canvas of [this.picture, this.overlay]) {
        Object.assign(canvas.style, { left: left + 'px', top: top + 'px', width: boxWidth + 'px', height: boxHeight + 'px' });
      }
      this.picture.classList.toggle('scaled', boxWidth > BUFFER_WIDTH);
      // The texts are drawn at the screen's own resolution, so they stay smooth at any size.
      const ratio = window.devicePixelRatio || 1;
      this.overlay.width = Math.max(1, Math.round(boxWidth * ratio));
      this.overlay.height = Math.max(1, Math.round(boxHeight * ratio));
      this.textScale = (boxWidth * ratio) / BUFFER_WIDTH;
      this.drawTexts(this.shownTexts || []);
    }

    present(rgba) {
      if (this.firstPresentAt === undefined) this.firstPresentAt = performance.now(); // ms from opening
      this.image.data.set(rgba);
      this.pictureContext.putImageData(this.image, 0, 0);
      this.shownTexts = this.texts;
      this.texts = [];
      this.drawTexts(this.shownTexts);
      this.frames++;
    }

    text(x, y, argb, text, face, height, bold) {
      this.texts.push({ x, y, argb, text, height, bold });
    }

    // The face's cell as the desktop's SdlFonts opens it: a whole-pixel em that makes the Windows
    // cell (usWinAscent + usWinDescent) the height asked for, and the baseline usWinAscent of that
    // em below the text's top. The browser's own font box is the typographic one, a fifth smaller.
    useCell(cell) { this.cell = cell; this.drawTexts(this.shownTexts || []); }

    sized(height) {
      const cell = this.cell || { unitsPerEm: 2048, winAscent: 2049, winDescent: 423 }; // Tahoma's
      const em = Math.max(1, Math.round(height * cell.unitsPerEm / (cell.winAscent + cell.winDescent)));
      return { em, baseline: Math.round(cell.winAscent * em / cell.unitsPerEm), bold: Math.floor(em / 10) };
    }

    drawTexts(texts) {
      const c = this.textContext;
      c.setTransform(1, 0, 0, 1, 0, 0);
      c.clearRect(0, 0, this.overlay.width, this.overlay.height);
      c.setTransform(this.textScale, 0, 0, this.textScale, 0, 0);
      c.textBaseline = 'alphabetic';
      for (const t of texts) {
        const a = ((t.argb >>> 24) & 255) / 255, r = (t.argb >>> 16) & 255, g = (t.argb >>> 8) & 255, b = t.argb & 255;
        c.fillStyle = `rgba(${r},${g},${b},${a === 0 ? 1 : a})`;
        const { em, baseline, bold } = this.sized(t.height);
        c.font = `${em}px ${FONT}`;
        if (!t.bold) {
          c.fillText(t.text, t.x, t.y + baseline);
          continue;
        }
        // The face has no bold of its own. SDL_ttf emboldens sideways only, by about a tenth of
        // the em: the same strokes drawn side by side, where the browser's own synthetic bold also
        // thickens them upwards. (SDL_ttf's hinted advances still run a little wider on long texts.)
        for (let dx = 0; dx <= bold; dx++) c.fillText(t.text, t.x + dx, t.y + baseline);
      }
    }

    // A pointer event's place on the stage, in the stage's CSS pixels.
    stagePoint(event) {
      const r = this.element.getBoundingClientRect();
      return [Math.round(event.clientX - r.left), Math.round(event.clientY - r.top), Math.round(r.width), Math.round(r.height)];
    }
  }

  // --- sound: one gain per slot, summed, then the desktop's limiter ---
  class Audio {
    constructor() {
      this.context = null;
      this.buffers = new Map();   // sound number -> AudioBuffer, once decoded
      this.slots = new Map();     // slot -> { source, gain, sound, loop, paused, offset, started, volume }
      this.master = null;
      this.level = 1;           // the game's master volume, 0..1 (a replay's mute before its game)
      this.playerLevel = readStored('kavoryn:volume', 1); // the page's volume control, 0..1, remembered
      this.muted = readStored('kavoryn:muted', 0) === 1;  // the page's mute, remembered
      this.hidden = false;      // the tab is hidden: the context is held suspended
    }

    // What the master gain plays at: the game's level under the player's own.
    gainValue() { return this.muted ? 0 : this.level * this.playerLevel; }

    setPlayerLevel(level, muted) {
      this.playerLevel = Math.max(0, Math.min(1, level));
      this.muted = muted;
      writeStored('kavoryn:volume', this.playerLevel);
      writeStored('kavoryn:muted', muted ? 1 : 0);
      if (this.master) this.master.gain.value = this.gainValue();
    }

    // A hidden tab neither plays music nor effects; shown again, the sound carries on where it was.
    hold(hidden) {
      this.hidden = hidden;
      if (!this.context) return;
      if (hidden) this.context.suspend();
      else this.context.resume();
    }

    // Browsers start audio only after a gesture: made on the first key or click.
    async resume() {
      if (!this.context) {
        const AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return;
        this.context = new AudioContextClass({ sampleRate: 44100 });
        this.master = this.context.createGain();
        this.master.gain.value = this.gainValue();
        let output = this.master;
        try {
          await this.context.audioWorklet.addModule('audio-limiter.js');
          const limiter = new AudioWorkletNode(this.context, 'kavoryn-limiter', { outputChannelCount: [2] });
          this.master.connect(limiter);
          output = limiter;
        } catch (error) {
          console.warn('Playing without the limiter:', error.message);
        }
        output.connect(this.context.destination);
        for (const [number, bytes] of this.pending || []) this.decode(number, bytes);
        this.pending = null;
      }
      if (this.context.state === 'suspended' && !this.hidden) await this.context.resume();
    }

    load(number, bytes) {
      const copy = bytes.slice().buffer; // the module's memory may move
      if (!this.context) {
        (this.pending = this.pending || []).push([number, copy]);
        return;
      }
      this.decode(number, copy);
    }

    decode(number, bytes) {
      this.context.decodeAudioData(bytes).then((buffer) => {
        this.buffers.set(number, buffer);
        // Music asked for before sound could start (no gesture yet) comes in now, from its start.
        for (const s of this.slots.values()) {
          if (s.playing && !s.paused && !s.source && s.loop && s.sound === number) this.startSource(s);
        }
      },
        (error) => console.warn('A sound could not be decoded:', error && error.message));
    }

    slot(number) {
      let s = this.slots.get(number);
      if (!s) {
        s = { source: null, gain: null, volume: 1, playing: false, paused: false };
        this.slots.set(number, s);
      }
      return s;
    }

    play(sound, number, loop) {
      const s = this.slot(number);
      this.stop(number);
      s.playing = true;
      s.paused = false;
      s.sound = sound;
      s.loop = loop;
      s.offset = 0;
      // Without a decoded buffer the slot still plays for the mixer's bookkeeping, silently.
      s.endsAt = loop ? Infinity : performance.now() + 50;
      this.startSource(s);
    }

    startSource(s) {
      const buffer = this.buffers.get(s.sound);
      if (!this.context || !buffer) return;
      s.gain = this.context.createGain();
      s.gain.gain.value = s.volume;
      s.gain.connect(this.master);
      s.source = this.context.createBufferSource();
      s.source.buffer = buffer;
      s.source.loop = s.loop;
      s.source.connect(s.gain);
      s.started = this.context.currentTime - s.offset;
      s.source.start(0, s.offset % buffer.duration);
      s.endsAt = s.loop ? Infinity : performance.now() + (buffer.duration - s.offset) * 1000;
      const source = s.source;
      source.onended = () => { if (s.source === source && !s.paused) { s.playing = false; s.source = null; } };
    }

    playing(number) {
      const s = this.slots.get(number);
      if (!s || !s.playing) return false;
      if (!s.paused && performance.now() > s.endsAt && !s.source) s.playing = false;
      return s.playing;
    }

    paused(number) { const s = this.slots.get(number); return !!(s && s.playing && s.paused); }

    pause(number, paused) {
      const s = this.slots.get(number);
      if (!s || !s.playing || s.paused === paused) return;
      s.paused = paused;
      if (paused) {
        if (s.source && this.context) {
          s.offset = this.context.currentTime - s.started;
          const source = s.source;
          s.source = null;
          source.stop();
        }
      } else {
        this.startSource(s);
      }
    }

    volume(number, volume) {
      const s = this.slot(number);
      s.volume = volume;
      if (s.gain) s.gain.gain.value = volume;
    }

    getVolume(number) { return this.slot(number).volume; }

    stop(number) {
      const s = this.slots.get(number);
      if (!s) return;
      s.playing = false;
      s.paused = false;
      if (s.source) {
        const source = s.source;
        s.source = null;
        try { source.stop(); } catch (error) { /* never started */ }
      }
    }

    stopAll() { for (const number of this.slots.keys()) this.stop(number); }

    masterVolume(volume) {
      this.level = volume;
      if (this.master) this.master.gain.value = this.gainValue();
    }
  }

  // A number the page keeps in localStorage (a setting), or fallback when there is none.
  function readStored(key, fallback) {
    try {
      const v = Number(localStorage.getItem(key));
      return localStorage.getItem(key) !== null && Number.isFinite(v) ? v : fallback;
    } catch (error) { return fallback; }
  }
  function writeStored(key, value) {
    try { localStorage.setItem(key, String(value)); } catch (error) { /* storage refused: not kept */ }
  }

  // --- keys: KeyboardEvent.code to the virtual keys the desktop maps its scancodes to ---
  const NAMED_KEYS = {
    Enter: 0x0D, Escape: 0x1B, Backspace: 0x08, Tab: 0x09, Space: 0x20, Minus: 0xBD, Equal: 0xBB,
    BracketLeft: 0xDB, BracketRight: 0xDD, Backslash: 0xDC, Semicolon: 0xBA, Quote: 0xDE, Backquote: 0xC0,
    Comma: 0xBC, Period: 0xBE, Slash: 0xBF, IntlBackslash: 0xE2, CapsLock: 0x14, PrintScreen: 0x2C,
    ScrollLock: 0x91, Pause: 0x13, Insert: 0x2D, Home: 0x24, PageUp: 0x21, Delete: 0x2E, End: 0x23,
    PageDown: 0x22, ArrowRight: 0x27, ArrowLeft: 0x25, ArrowDown: 0x28, ArrowUp: 0x26, NumLock: 0x90,
    NumpadDivide: 0x6F, NumpadMultiply: 0x6A, NumpadSubtract: 0x6D, NumpadAdd: 0x6B, NumpadEnter: 0x0D,
    Numpad0: 0x60, NumpadDecimal: 0x6E, ContextMenu: 0x5D, ControlLeft: 0xA2, ShiftLeft: 0xA0,
    AltLeft: 0xA4, MetaLeft: 0x5B, ControlRight: 0xA3, ShiftRight: 0xA1, AltRight: 0xA5, MetaRight: 0x5C,
  };
  function virtualKey(code) {
    let m;
    if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(code))) return 0x30 + Number(m[1]);
    if ((m = /^Numpad([1-9])$/.exec(code))) return 0x60 + Number(m[1]);
    if ((m = /^F([0-9]+)$/.exec(code)) && Number(m[1]) >= 1 && Number(m[1]) <= 24) return 0x6F + Number(m[1]);
    return NAMED_KEYS[code] || 0;
  }

  // The standard gamepad's buttons, in the order the module's kvController reads its bits:
  // A B X Y, shoulders, back, start, sticks pressed, then the pad's four directions.
  const PAD_BUTTONS = [0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15];
  // touch: the touch sticks' record ({ bits, lx, ly, rx, ry }, y up), used when no pad is connected.
  function readGamepad(module, touch) {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const pad = Array.from(pads || []).find((p) => p && p.connected);
    if (!pad && touch) { module._kvController(1, touch.bits, 0, 0, touch.lx, touch.ly, touch.rx, touch.ry); return; }
    if (!pad) { module._kvController(0, 0, 0, 0, 0, 0, 0, 0); return; }
    let bits = 0;
    PAD_BUTTONS.forEach((b, i) => { if (pad.buttons[b] && pad.buttons[b].pressed) bits |= 1 << i; });
    const trigger = (b) => Math.round(255 * (pad.buttons[b] ? pad.buttons[b].value : 0));
    // Sticks: -1..1 with y down in the browser; -32768..32767 with y up in the game's record.
    const axis = (v) => Math.max(-32768, Math.min(32767, Math.round((v || 0) * 32767)));
    module._kvController(1, bits, trigger(6), trigger(7), axis(pad.axes[0]), -axis(pad.axes[1]), axis(pad.axes[2]), -axis(pad.axes[3]));
  }

  // --- the module and the game's files ---
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => { script.remove(); reject(new Error(`${src} did not load`)); };
      document.head.appendChild(script);
    });
  }

  // The module NAME.js, or its threaded twin NAME-mt.js where the page may share memory with
  // workers (served cross-origin isolated, as the board serves it): the same game, its drawing
  // spread over the computer's cores. A build without the twin falls back to the single thread.
  async function loadModule(page, onStatus, name = 'kavoryn') {
    let threaded = self.crossOriginIsolated === true;
    let src = `${name}${threaded ? '-mt' : ''}.js`;
    try {
      await loadScript(src);
    } catch (error) {
      if (!threaded) throw error;
      threaded = false;
      src = `${name}.js`;
      await loadScript(src);
    }
    const module = await KavorynModule({
      page, mainScriptUrlOrBlob: new URL(src, document.baseURI).href,
      print: (t) => console.log(t), printErr: (t) => console.warn(t),
    });
    module.threaded = threaded;
    onStatus && onStatus('Loading the game\u2019s files\u2026');
    const names = await (await fetch('data/manifest.json')).json();
    const FS = module.FS;
    FS.mkdirTree('/data/images');
    FS.mkdirTree('/data/sounds');
    const progress = new LoadProgress(onStatus);
    await Promise.all(names.map(async (name) => {
      const response = await fetch('data/' + name);
      if (!response.ok) throw new Error(`data/${name}: ${response.status}`);
      const bytes = await progress.read(response);
      const at = '/data/' + name;
      FS.mkdirTree(at.substring(0, at.lastIndexOf('/')));
      FS.writeFile(at, bytes);
    }));
    progress.done();
    return module;
  }

  // The bytes of the game's files as they arrive, for the page's progress bar: onStatus gets the
  // text and, as its second argument, { loaded, total } in bytes (total grows as answers come in).
  class LoadProgress {
    constructor(onStatus) { this.onStatus = onStatus || (() => {}); this.loaded = 0; this.total = 0; this.shownAt = 0; }

    async read(response) {
      // A compressed body's length is its packed size: the total then grows past it as it unpacks.
      this.total += Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        this.add(bytes.length);
        return bytes;
      }
      const reader = response.body.getReader(), parts = [];
      let size = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
        this.add(value.length);
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const part of parts) { bytes.set(part, at); at += part.length; }
      return bytes;
    }

    add(count) {
      this.loaded += count;
      const now = performance.now();
      if (now - this.shownAt < 100) return; // ten times a second is enough to watch
      this.shownAt = now;
      this.show();
    }

    show() {
      const mb = (bytes) => (bytes / 1048576).toFixed(1);
      const total = Math.max(this.total, this.loaded);
      this.onStatus(`Loading the game\u2019s files\u2026 ${mb(this.loaded)} of ${mb(total)} MB`, { loaded: this.loaded, total });
    }

    done() { this.show(); }
  }

  // What Windows calls a font's height, from the file's head and OS/2 tables (in font units);
  // null for anything that is not a plain TrueType/OpenType file.
  function cellMetrics(buffer) {
    const v = new DataView(buffer);
    if (v.byteLength < 12) return null;
    const version = v.getUint32(0);
    if (version !== 0x00010000 && version !== 0x4F54544F && version !== 0x74727565) return null;
    const tables = v.getUint16(4);
    let unitsPerEm = 0, winAscent = 0, winDescent = 0;
    for (let t = 0; t < tables && 12 + t * 16 + 16 <= v.byteLength; t++) {
      const record = 12 + t * 16;
      const tag = v.getUint32(record), offset = v.getUint32(record + 8), length = v.getUint32(record + 12);
      if (offset + length > v.byteLength) continue;
      if (tag === 0x68656164 && length >= 20) unitsPerEm = v.getUint16(offset + 18);
      if (tag === 0x4F532F32 && length >= 78) { winAscent = v.getUint16(offset + 74); winDescent = v.getUint16(offset + 76); }
    }
    return unitsPerEm > 0 && winAscent + winDescent > 0 ? { unitsPerEm, winAscent, winDescent } : null;
  }

  // The game's face, and its cell metrics for Stage.useCell (null when it could not load).
  async function loadFont() {
    try {
      const response = await fetch('fonts/game.ttf');
      if (!response.ok) throw new Error(`fonts/game.ttf: ${response.status}`);
      const bytes = await response.arrayBuffer();
      const face = new FontFace(FONT, bytes);
      document.fonts.add(await face.load());
      return cellMetrics(bytes);
    } catch (error) {
      console.warn('The game\u2019s font did not load; texts use the page\u2019s:', error.message);
      return null;
    }
  }

  // A message box as the page's own dialog; answers true for Yes (and OK).
  function messageBox(text, title, yesNo) {
    const line = `${title}\n\n${text}`;
    if (yesNo) return window.confirm(line);
    window.alert(line);
    return true;
  }

  // The keys the game reads (moving, choosing, pausing): only these are kept from the browser.
  // Every other key still reaches the game's keyboard state, as the desktop's does, and does
  // what the browser does with it (F5 reloads, F11 and F12, Tab, shortcuts).
  const GAME_KEYS = new Set(['KeyW', 'KeyA', 'KeyS', 'KeyD', 'Space', 'Escape']);

  // Input from the page to the module until the answered function is called (when the game closes).
  function wireInput(module, stage, audio) {
    const wiring = new AbortController();
    const on = (target, type, listener) => target.addEventListener(type, listener, { signal: wiring.signal });
    const ignore = (event) => event.ctrlKey || event.metaKey || event.altKey; // the browser's own shortcuts
    on(window, 'keydown', (event) => {
      audio.resume();
      if (ignore(event)) return;
      const key = virtualKey(event.code);
      if (!key) return;
      if (GAME_KEYS.has(event.code)) event.preventDefault();
      if (!event.repeat) module._kvKey(key, 1);
    });
    on(window, 'keyup', (event) => {
      const key = virtualKey(event.code);
      if (!key) return;
      if (GAME_KEYS.has(event.code)) event.preventDefault();
      module._kvKey(key, 0);
    });
    const pointer = (event) => {
      const [x, y, w, h] = stage.stagePoint(event);
      module._kvPointer(x, y, w, h);
    };
    const buttons = (event) => {
      // The browser's bits: 1 left, 2 right, 4 middle, 8 back, 16 forward: the module's order.
      module._kvButtons(event.buttons & 31);
    };
    // A touch is a thumbstick or a tap (touch-play.js), never the mouse: it would aim and fire too.
    const mouse = (handler) => (event) => { if (event.pointerType !== 'touch') handler(event); };
    on(stage.element, 'pointermove', mouse(pointer));
    on(stage.element, 'pointerdown', (event) => {
      audio.resume();
      event.preventDefault();
      if (event.pointerType !== 'touch') { pointer(event); buttons(event); }
    });
    on(window, 'pointerup', mouse((event) => { pointer(event); buttons(event); }));
    on(stage.element, 'contextmenu', (event) => event.preventDefault());
    on(document, 'visibilitychange', () => { module._kvActive(document.hidden ? 0 : 1); audio.hold(document.hidden); });
    on(window, 'blur', () => { for (let k = 1; k < 256; k++) module._kvKey(k, 0); });
    return () => wiring.abort();
  }

  // The page's sound controls: a volume slider and a mute button, both remembered.
  function wireSoundControls(audio, slider, muteButton) {
    const show = () => {
      slider.value = String(Math.round(audio.playerLevel * 100));
      muteButton.textContent = audio.muted ? 'Sound off' : 'Sound on';
      muteButton.setAttribute('aria-pressed', audio.muted ? 'true' : 'false');
    };
    slider.addEventListener('input', () => { audio.setPlayerLevel(Number(slider.value) / 100, audio.muted); show(); });
    muteButton.addEventListener('click', () => { audio.resume(); audio.setPlayerLevel(audio.playerLevel, !audio.muted); show(); });
    show();
  }

  // The portrait hint's button: fullscreen, then the screen held sideways where the browser lets
  // a page lock it (most phones' browsers, only while fullscreen).
  function wireLandscape(button) {
    const root = document.documentElement;
    if (!root.requestFullscreen) { button.hidden = true; return; }
    button.addEventListener('click', async () => {
      try {
        await root.requestFullscreen();
        if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('landscape');
      } catch (error) {
        console.warn('The screen stays as it is:', error.message);
      }
    });
  }

  // The fullscreen button: the whole page, where the browser allows it (not every phone does).
  function wireFullscreen(button) {
    const root = document.documentElement;
    if (!root.requestFullscreen) { button.hidden = true; return; }
    button.addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else root.requestFullscreen().catch((error) => console.warn('No fullscreen:', error.message));
    });
    document.addEventListener('fullscreenchange', () => {
      button.textContent = document.fullscreenElement ? 'Leave fullscreen' : 'Fullscreen';
    });
  }

  // The frame clock: the game's frames at 60 a second, whatever the display's rate.
  class FrameClock {
    constructor(rate) { this.period = 1000 / rate; this.next = null; }
    // How many frames are due at now (at most max, so a stall never turns into a burst).
    due(now, max) {
      if (this.next === null || now - this.next > 250) this.next = now;
      let n = 0;
      while (now >= this.next && n < max) { n++; this.next += this.period; }
      return n;
    }
    reset() { this.next = null; }
  }

  return { Stage, Audio, FrameClock, loadModule, loadFont, cellMetrics, messageBox, wireInput, wireSoundControls,
           wireFullscreen, wireLandscape, readGamepad, virtualKey,
           BUFFER_WIDTH, BUFFER_HEIGHT };
})();
