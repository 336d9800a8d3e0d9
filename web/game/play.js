// /play: the game from its menus in the page, every game recorded as on the desktop. The working
// folder's own files (score files, lastGame.kvr, the modes' bests) are kept in the browser's
// storage, so high scores survive a reload; a best can be sent to the board that served the page.
'use strict';

(async () => {
  const { Stage, Audio, FrameClock, loadModule, loadFont, messageBox, wireInput, wireSoundControls, wireFullscreen,
          wireLandscape, readGamepad } = KavorynPage;
  const status = document.getElementById('status');
  const bar = document.getElementById('progress');
  // A status line, and while the files load, how far: { loaded, total } in bytes.
  const say = (text, amount) => {
    status.textContent = text;
    bar.hidden = !amount;
    if (amount) { bar.max = amount.total || 1; bar.value = amount.loaded; }
  };
  const FOLDER = '/play';
  const STORE = 'kavoryn:file:';     // localStorage key prefix: one entry per saved file, base64
  const MOST_STORED = 1 << 20;       // bytes: a file bigger than this stays in the session only

  // --- the saved files ---
  const savedTimes = new Map();
  const toBase64 = (bytes) => { let s = ''; for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000)); return btoa(s); };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  // Names the game writes are plain; anything else in the storage is not ours to restore.
  const plainName = (name) => /^[A-Za-z0-9_.-]{1,64}$/.test(name) && name !== '.' && name !== '..';

  function restoreFiles(FS) {
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (!key.startsWith(STORE)) continue;
      const name = key.substring(STORE.length);
      if (!plainName(name)) continue;
      try { FS.writeFile(`${FOLDER}/${name}`, fromBase64(localStorage.getItem(key))); } catch (error) { /* damaged: skipped */ }
    }
    for (const name of FS.readdir(FOLDER)) {
      const stat = FS.lstat(`${FOLDER}/${name}`);
      if (FS.isFile(stat.mode)) savedTimes.set(name, stat.mtime.getTime());
    }
  }

  function saveFiles(FS) {
    for (const name of FS.readdir(FOLDER)) {
      if (!plainName(name)) continue;
      const at = `${FOLDER}/${name}`;
      const stat = FS.lstat(at);
      if (!FS.isFile(stat.mode) || stat.size > MOST_STORED) continue;
      const time = stat.mtime.getTime();
      if (savedTimes.get(name) === time) continue;
      try {
        localStorage.setItem(STORE + name, toBase64(FS.readFile(at)));
        savedTimes.set(name, time);
      } catch (error) {
        console.warn(`${name} could not be kept in the browser's storage:`, error.message);
        savedTimes.set(name, time);
      }
    }
    document.getElementById('download').disabled = !savedTimes.has('lastGame.kvr');
  }

  function download(FS, name) {
    const blob = new Blob([FS.readFile(`${FOLDER}/${name}`)], { type: 'application/octet-stream' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // --- submitting bests to the board that served the page ---
  function playerKey() {
    let key = localStorage.getItem('kavoryn:key');
    if (!/^[0-9a-f]{64}$/.test(key || '')) {
      const bytes = crypto.getRandomValues(new Uint8Array(32));
      key = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
      localStorage.setItem('kavoryn:key', key);
    }
    return key;
  }

  async function submitBests(FS, name) {
    const results = [];
    for (const file of ['evolvedBest.kvr', 'deadlineBest.kvr', 'wavesBest.kvr']) {
      let bytes;
      try { bytes = FS.readFile(`${FOLDER}/${file}`); } catch (error) { continue; }
      const response = await fetch('/api/v1/replays', {
        method: 'POST',
        headers: { 'Content-Type': 'application/octet-stream', // A header carries bytes: the name's UTF-8, as the desktop game sends it.
                   'Kavoryn-Name': unescape(encodeURIComponent(name)),
                   'Kavoryn-Key': playerKey() },
        body: bytes,
      });
      let answer = {};
      try { answer = await response.json(); } catch (error) { /* not JSON */ }
      results.push(response.ok ? `${answer.mode}: ${answer.score}, rank ${answer.rank}`
                               : `${file}: refused (${answer.error || response.status})`);
      if (response.ok && Number.isSafeInteger(answer.id)) {
        const mode = String(answer.mode);
        shared.splice(0, shared.length, ...shared.filter((s) => s.mode !== mode), { mode, id: answer.id });
      }
    }
    showShares(shared);
    return results.length ? results.join('; ') : 'no bests yet';
  }

  // After a submission, a link to watch each accepted game: /watch/ID, to share.
  const shared = [];
  function showShares(list) {
    const place = document.getElementById('shares');
    place.replaceChildren();
    for (const { mode, id } of list) {
      const link = document.createElement('a');
      link.href = `/watch/${encodeURIComponent(String(id))}`;
      link.textContent = `Watch ${mode}`; // the mode's name as the board gave it, as text
      link.target = '_blank';
      place.appendChild(link);
    }
    place.hidden = !list.length;
  }

  const stage = new Stage(document.getElementById('stage'));
  const audio = new Audio();
  const clock = new FrameClock(60);
  let dialogMs = 0;
  let FS = null;            // the running module's file system (a new one for each game session)
  const page = {
    present: (rgba) => stage.present(rgba),
    text: (...args) => stage.text(...args),
    messageBox: (text, title, yesNo) => {
      const began = performance.now();
      const answer = messageBox(text, title, yesNo);
      dialogMs += performance.now() - began; // for start-up figures: the player's time, not ours
      clock.reset();
      return answer;
    },
    audio,
  };
  const playAgain = document.getElementById('again');
  const touch = new KavorynTouch.TouchPlay(stage, document.getElementById('pause-touch'), () => 0);

  function wireBar() {
    wireSoundControls(audio, document.getElementById('volume'), document.getElementById('mute'));
    wireFullscreen(document.getElementById('fullscreen'));
    wireLandscape(document.getElementById('landscape'));
    document.getElementById('download').addEventListener('click', () => FS && download(FS, 'lastGame.kvr'));
    const form = document.getElementById('submit');
    const nameField = document.getElementById('name');
    nameField.value = localStorage.getItem('kavoryn:name') || '';
    form.hidden = false;
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const name = nameField.value.trim();
      if (!name) { say('Give a name first'); return; }
      if (!FS) return;
      localStorage.setItem('kavoryn:name', name);
      say('Submitting…');
      try { say(await submitBests(FS, name)); } catch (error) { say('The board cannot be reached'); }
    });
    // Typing a name is not playing.
    for (const type of ['keydown', 'keyup']) nameField.addEventListener(type, (event) => event.stopPropagation());
    // A module once closed stays closed: playing again is a fresh one, the saved files restored.
    playAgain.addEventListener('click', () => {
      playAgain.hidden = true;
      session().catch(failed);
    });
  }

  // One game session: a fresh module from its menus until the player exits the game.
  async function session() {
    say('Loading…');
    const module = await loadModule(page, say);
    FS = module.FS;
    FS.mkdir(FOLDER);
    restoreFiles(FS);
    FS.symlink('/data/images', `${FOLDER}/images`);
    FS.symlink('/data/sounds', `${FOLDER}/sounds`);
    const unwire = wireInput(module, stage, audio);
    // A touch player is a controller player: with the sticks' record in before the game's first
    // look, it asks no controller question, as with a pad plugged in.
    const frameCount = () => (window.kavorynPlay && window.kavorynPlay.module === module ? window.kavorynPlay.frames : 0);
    touch.framesRun = frameCount;
    readGamepad(module, touch.record());
    if (!module.ccall('kvPlayStart', 'number', ['string'], [FOLDER])) throw new Error(module.UTF8ToString(module._kvMessage()));
    saveFiles(FS);
    say(touch.inUse ? 'Left thumb moves, right thumb aims and fires; tap a menu item to choose it'
                      : 'W A S D move, the mouse aims and fires, Space chooses, Escape pauses');
    const sessionFs = FS;
    window.kavorynPlay = { module, stage, audio, touch, frames: 0, closed: false, dialogMs: () => dialogMs };
    const state = window.kavorynPlay;
    let framesSinceSave = 0;
    clock.reset();
    const tick = (now) => {
      if (document.hidden) { clock.reset(); requestAnimationFrame(tick); return; }
      readGamepad(module, touch.record());
      const due = clock.due(now, 4);
      for (let i = 0; i < due; i++) {
        if (!module._kvPlayFrame()) {
          saveFiles(sessionFs);
          unwire();
          audio.stopAll();
          state.closed = true;
          say('The game has closed.');
          playAgain.hidden = false;
          return;
        }
        state.frames++;
        // Score files and replays are written when a game ends: kept within a second of it.
        if (++framesSinceSave >= 60) { framesSinceSave = 0; saveFiles(sessionFs); }
      }
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }

  function failed(error) {
    console.error(error);
    say('The game could not start: ' + error.message);
  }

  // Once the game runs, the files it took are kept by the service worker, so /play starts
  // without the network next time. Where there is none (no HTTPS, an old browser) nothing changes.
  async function keepForOffline() {
    if (!navigator.serviceWorker) return;
    try {
      const registration = await navigator.serviceWorker.register('/web/offline.js', { scope: '/' });
      const worker = registration.active || registration.waiting || registration.installing;
      const used = [location.origin + '/play', ...performance.getEntriesByType('resource').map((e) => e.name)];
      const send = (w) => w.postMessage({ keep: used });
      if (worker && worker.state === 'activated') send(worker);
      else if (worker) worker.addEventListener('statechange', () => { if (worker.state === 'activated') send(worker); });
    } catch (error) {
      console.warn('Playing offline is not available:', error.message);
    }
  }

  try {
    wireBar();
    const [cell] = await Promise.all([loadFont(), session()]);
    stage.useCell(cell);
    window.addEventListener('pagehide', () => FS && saveFiles(FS));
    keepForOffline();
  } catch (error) {
    failed(error);
  }
})();
