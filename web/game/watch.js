// /watch/{id}: a board entry's replay played by the game itself, frame for frame, at its recorded
// speed with its sound; pause with the button or Space; it ends on the entry's final frame with
// the verified score. Without a board, ?file=replays/NAME.kvr plays a file beside the page.
'use strict';

(async () => {
  const { Stage, Audio, loadModule, loadFont } = KavorynPage;
  const status = document.getElementById('status');
  const bar = document.getElementById('progress');
  // A status line, and while the files load, how far: { loaded, total } in bytes.
  const say = (text, amount) => {
    status.textContent = text;
    bar.hidden = !amount;
    if (amount) { bar.max = amount.total || 1; bar.value = amount.loaded; }
  };
  const MODES = ['Evolved', 'Deadline', 'Waves'];

  const file = new URLSearchParams(location.search).get('file');
  const match = /^\/watch\/([A-Za-z0-9_-]{1,64})\/?$/.exec(location.pathname);
  const id = match ? match[1] : null;

  const state = { phase: 'loading', ended: false, paused: false };
  window.kavorynWatch = state;

  function showResult(entry, computed) {
    document.getElementById('result-who').textContent =
      entry ? `${entry.name} — ${entry.mode}` : (MODES[computed.mode] || 'Replay');
    document.getElementById('result-score').textContent = String(entry ? entry.score : computed.score);
    const note = document.getElementById('result-note');
    const agrees = !entry || (entry.score === computed.score && entry.frames === computed.frames);
    note.className = agrees && !computed.diverged ? 'verified' : 'differs';
    note.textContent = agrees && !computed.diverged
      ? `Verified: replayed here to the same score in ${computed.frames} frames`
      : `This page replayed it to ${computed.score} in ${computed.frames} frames`;
    document.getElementById('result').hidden = false;
  }

  try {
    if (!file && !id) throw new Error('no replay named: open /watch/ID, or add ?file=');
    // A file named beside the page wins: the page tests and a board-less try-out use it.
    const replayUrl = file || `/api/v1/replays/${id}`;
    const stage = new Stage(document.getElementById('stage'));
    const audio = new Audio();
    const page = { present: (rgba) => stage.present(rgba), text: (...a) => stage.text(...a), messageBox: () => false, audio };
    const [module, replay, entry, cell] = await Promise.all([
      loadModule(page, say),
      fetch(replayUrl).then((r) => { if (!r.ok) throw new Error(`the replay: ${r.status}`); return r.arrayBuffer(); }),
      !file ? fetch(`/api/v1/entries/${id}`).then((r) => (r.ok ? r.json() : null)) : Promise.resolve(null),
      loadFont(),
    ]);
    stage.useCell(cell);
    module.FS.writeFile('/watch.kvr', new Uint8Array(replay));
    const download = document.getElementById('download');
    download.href = URL.createObjectURL(new Blob([replay], { type: 'application/octet-stream' }));
    download.download = file ? file.split('/').pop() : `kavoryn-${id}.kvr`;
    download.hidden = false;
    if (!module.ccall('kvWatchStart', 'number', ['string', 'string'], ['/data', '/watch.kvr'])) {
      throw new Error('the replay cannot be used: ' + module.UTF8ToString(module._kvMessage()));
    }
    state.module = module;
    state.stage = stage;
    state.firstFrame = module._kvWatchFirstFrame();
    state.sessionFrames = module._kvWatchSessionFrames();

    // Sound needs a gesture in most browsers: any key or click starts it, and Space pauses.
    const pauseButton = document.getElementById('pause');
    let pausedAt = 0, pausedFor = 0;
    const togglePause = () => {
      if (state.ended || state.phase !== 'playing') return;
      state.paused = !state.paused;
      pauseButton.textContent = state.paused ? 'Resume' : 'Pause';
      if (state.paused) { pausedAt = performance.now(); if (audio.context) audio.context.suspend(); }
      else { pausedFor += performance.now() - pausedAt; if (audio.context) audio.context.resume(); }
    };
    pauseButton.addEventListener('click', () => { audio.resume(); togglePause(); });
    window.addEventListener('keydown', (event) => {
      audio.resume();
      if (event.code === 'Space') { event.preventDefault(); togglePause(); }
    });
    document.getElementById('stage').addEventListener('pointerdown', () => audio.resume());
    document.addEventListener('visibilitychange', () => { if (document.hidden && !state.paused) togglePause(); });

    // Sound starts now where the browser allows it, else at the first key or click.
    audio.resume().then(() => {
      if (audio.context && audio.context.state !== 'running') say('Click or press a key for sound');
    });

    // The menus before the game, unseen and unheard, a slice per animation frame.
    say('Preparing the game…');
    state.phase = 'preparing';
    await new Promise((resolve) => {
      const slice = () => (module._kvWatchUnseen(600) ? requestAnimationFrame(slice) : resolve());
      slice();
    });

    state.phase = 'playing';
    pauseButton.disabled = false;
    say(entry ? `${entry.name} — ${entry.mode}` : 'Watching');
    let startReal = null, startRecorded = 0;
    const finish = () => {
      state.ended = true;
      state.phase = 'ended';
      pauseButton.disabled = true;
      const computed = {
        mode: module._kvWatchMode(), score: module._kvWatchScore(), frames: module._kvWatchGameFrames(), diverged: module._kvWatchDiverged() !== 0,
        hash: module.UTF8ToString(module._kvWatchHash()),
      };
      Object.assign(state, computed, { framesRun: module._kvWatchFramesRun() });
      say('The end of the recording');
      showResult(entry, computed);
    };
    const tick = (now) => {
      if (state.paused) { requestAnimationFrame(tick); return; }
      if (startReal === null) {
        if (!module._kvWatchFrame()) { finish(); return; }
        startReal = now;
        startRecorded = module._kvWatchClock();
      }
      // Each frame is shown once the time it was recorded at has come, at most a few per
      // animation frame, so a slow machine plays slower rather than in bursts.
      const elapsed = now - startReal - pausedFor;
      for (let n = 0; n < 4 && module._kvWatchClock() - startRecorded <= elapsed; n++) {
        if (!module._kvWatchFrame()) { finish(); return; }
      }
      state.framesRun = module._kvWatchFramesRun();
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  } catch (error) {
    console.error(error);
    state.phase = 'failed';
    say('Cannot watch: ' + error.message);
  }
})();
