// /watch/{id}: a board entry's replay played by the game itself, frame for frame, at its recorded
// speed; pause with the button or Space, play at half, double or four times the speed, seek with
// the slider or ten seconds either way; it ends on the entry's final frame with the verified
// score. It starts silent (a browser allows sound only after a gesture) and offers sound on.
// Without a board, ?file=replays/NAME.kvr plays a file beside the page, and a .kvr dropped on the
// page plays that file.
'use strict';

(async () => {
  const { Stage, Audio, loadModule, loadFont } = KavorynPage;
  const status = document.getElementById('status');
  const bar = document.getElementById('progress');
  const say = (text, amount) => {
    status.textContent = text;
    bar.hidden = !amount;
    if (amount) { bar.max = amount.total || 1; bar.value = amount.loaded; }
  };
  const MODES = ['Evolved', 'Deadline', 'Waves'];
  const FRAMES_PER_SECOND = 60;
  const SEEK_SLICE = 3000;  // frames run unseen per animation frame while seeking

  const file = new URLSearchParams(location.search).get('file');
  const match = /^\/watch\/([A-Za-z0-9_-]{1,64})\/?$/.exec(location.pathname);
  const id = match ? match[1] : null;

  const state = { phase: 'loading', ended: false, paused: false, speed: 1 };
  window.kavorynWatch = state;
  const pauseButton = document.getElementById('pause');
  const soundButton = document.getElementById('sound');
  const slider = document.getElementById('seek');
  const speedChoice = document.getElementById('speed');
  const download = document.getElementById('download');

  function showResult(entry, computed) {
    document.getElementById('result-who').textContent =
      entry ? `${entry.name} — ${entry.mode}` : (MODES[computed.mode] || 'Replay');
    // Laid over the held last frame, whose HUD may count explosions the game never kept: the
    // score the game kept, the one verifying computes, in the desktop watcher's words.
    const score = entry ? entry.score : computed.score;
    document.getElementById('result-score').textContent = `Final score ${score.toLocaleString('en-US')}`;
    const note = document.getElementById('result-note');
    const agrees = !entry || (entry.score === computed.score && entry.frames === computed.frames);
    note.className = agrees && !computed.diverged ? 'verified' : 'differs';
    note.textContent = agrees && !computed.diverged
      ? `Verified: replayed here to the same score in ${computed.frames} frames`
      : `This page replayed it to ${computed.score} in ${computed.frames} frames`;
    document.getElementById('result').hidden = false;
  }

  const clockText = (frames) => {
    const seconds = Math.max(0, Math.floor(frames / FRAMES_PER_SECOND));
    return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
  };

  try {
    if (!file && !id) throw new Error('no replay named: open /watch/ID, or add ?file=');
    const stage = new Stage(document.getElementById('stage'));
    const audio = new Audio();
    const page = { present: (rgba) => stage.present(rgba), text: (...a) => stage.text(...a), messageBox: () => false, audio };
    // A file named beside the page wins: the page tests and a board-less try-out use it.
    const replayUrl = file || `/api/v1/replays/${id}`;
    const [module, replay, entry, cell] = await Promise.all([
      loadModule(page, say),
      fetch(replayUrl).then((r) => { if (!r.ok) throw new Error(`the replay: ${r.status}`); return r.arrayBuffer(); }),
      !file ? fetch(`/api/v1/entries/${id}`).then((r) => (r.ok ? r.json() : null)) : Promise.resolve(null),
      loadFont(),
    ]);
    stage.useCell(cell);
    state.module = module;
    state.stage = stage;
    state.audio = audio;

    // Sound only once asked for: before any gesture the browser would refuse it, and complain.
    soundButton.addEventListener('click', () => {
      audio.resume().then(() => { soundButton.hidden = audio.context && audio.context.state === 'running'; });
    });

    let pausedAt = 0;
    const togglePause = () => {
      if (state.ended || state.phase !== 'playing') return;
      state.paused = !state.paused;
      pauseButton.textContent = state.paused ? 'Resume' : 'Pause';
      if (state.paused) { pausedAt = performance.now(); if (audio.context) audio.context.suspend(); }
      else if (audio.context) audio.context.resume();
    };
    pauseButton.addEventListener('click', togglePause);
    window.addEventListener('keydown', (event) => {
      if (event.code === 'Space' && event.target === document.body) { event.preventDefault(); togglePause(); }
    });
    document.addEventListener('visibilitychange', () => { if (document.hidden && !state.paused) togglePause(); });
    speedChoice.addEventListener('change', () => { state.speed = Number(speedChoice.value) || 1; pace.rebase = true; });

    // The pacing: each frame is shown once its recorded time has come on the page's clock, which
    // runs at the chosen speed and stands still while paused or seeking.
    const pace = { rebase: true, real: 0, recorded: 0 };

    // One replay, from its start: the bytes, its board entry (or null) and a name to save it as.
    async function watch(bytes, boardEntry, name) {
      state.phase = 'preparing';
      state.ended = false;
      state.token = (state.token || 0) + 1;
      const token = state.token;
      document.getElementById('result').hidden = true;
      audio.stopAll();
      module._kvWatchStop();
      module.FS.writeFile('/watch.kvr', new Uint8Array(bytes));
      download.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
      download.download = name;
      download.hidden = false;
      if (!module.ccall('kvWatchStart', 'number', ['string', 'string'], ['/data', '/watch.kvr'])) {
        throw new Error('the replay cannot be used: ' + module.UTF8ToString(module._kvMessage()));
      }
      state.firstFrame = module._kvWatchFirstFrame();
      state.sessionFrames = module._kvWatchSessionFrames();
      slider.max = String(Math.max(0, state.sessionFrames - state.firstFrame));
      slider.value = '0';

      // The menus before the game, unseen and unheard, a slice per animation frame.
      say('Preparing the game…');
      await new Promise((resolve) => {
        const slice = () => (module._kvWatchUnseen(600) ? requestAnimationFrame(slice) : resolve());
        slice();
      });
      if (token !== state.token) return;
      state.phase = 'playing';
      for (const control of [pauseButton, slider, speedChoice]) control.disabled = false;
      say(boardEntry ? `${boardEntry.name} — ${boardEntry.mode}` : 'Watching');
      pace.rebase = true;

      // The loop keeps going after the end, idle, so a seek back can show from there again.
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
        showResult(boardEntry, computed);
      };
      const tick = (now) => {
        if (token !== state.token) return;
        if (state.paused || state.phase !== 'playing') { pace.rebase = true; requestAnimationFrame(tick); return; }
        if (pace.rebase) {
          pace.rebase = false;
          pace.real = now;
          pace.recorded = module._kvWatchClock();
          if (!module._kvWatchFrame()) { finish(); requestAnimationFrame(tick); return; }
        }
        // At most a few frames per animation frame, so a slow machine plays slower, not in bursts.
        const due = (now - pace.real) * state.speed, most = Math.ceil(4 * state.speed);
        for (let n = 0; n < most && module._kvWatchClock() - pace.recorded <= due; n++) {
          if (!module._kvWatchFrame()) { finish(); requestAnimationFrame(tick); return; }
        }
        state.framesRun = module._kvWatchFramesRun();
        if (!state.dragging) slider.value = String(state.framesRun - state.firstFrame);
        document.getElementById('time').textContent = clockText(state.framesRun - state.firstFrame);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }

    // Seeking: the game again from its start, run unseen (as --verify runs it) to the chosen
    // frame of the game, then shown from there. Every frame before it is the recording's own.
    async function seek(gameFrame) {
      if (state.phase !== 'playing' && state.phase !== 'ended') return;
      const target = Math.max(state.firstFrame, Math.min(state.sessionFrames, state.firstFrame + Math.round(gameFrame)));
      state.phase = 'seeking';
      state.ended = false;
      document.getElementById('result').hidden = true;
      say('Seeking…');
      audio.stopAll();
      module._kvWatchSeekStart();
      await new Promise((resolve) => {
        const slice = () => (module._kvWatchSeekRun(target, SEEK_SLICE) ? requestAnimationFrame(slice) : resolve());
        slice();
      });
      state.framesRun = module._kvWatchFramesRun();
      state.hashAtSeek = module.UTF8ToString(module._kvWatchHash());
      slider.value = String(state.framesRun - state.firstFrame);
      pauseButton.disabled = false;
      say('Watching');
      state.phase = 'playing';
      pace.rebase = true;
      // At the recording's end the next frame finishes it, with its result, as watching does.
    }
    state.seek = seek;

    slider.addEventListener('input', () => { state.dragging = true; document.getElementById('time').textContent = clockText(Number(slider.value)); });
    slider.addEventListener('change', () => { state.dragging = false; seek(Number(slider.value)); });
    for (const [button, step] of [['back10', -10], ['ahead10', 10]]) {
      document.getElementById(button).addEventListener('click', () =>
        seek((state.framesRun || state.firstFrame) - state.firstFrame + step * FRAMES_PER_SECOND));
    }

    // A replay dropped on the page is watched instead, from its start.
    const stageElement = document.getElementById('stage');
    for (const type of ['dragenter', 'dragover']) document.addEventListener(type, (event) => event.preventDefault());
    document.addEventListener('drop', async (event) => {
      event.preventDefault();
      const dropped = event.dataTransfer && event.dataTransfer.files[0];
      if (!dropped) return;
      try {
        await watch(await dropped.arrayBuffer(), null, dropped.name.replace(/[^A-Za-z0-9_.-]/g, '_'));
      } catch (error) {
        state.phase = 'failed';
        say('Cannot watch: ' + error.message);
      }
    });
    stageElement.title = 'Drop a .kvr here to watch it';

    await watch(replay, entry, file ? file.split('/').pop() : `kavoryn-${id}.kvr`);
  } catch (error) {
    console.error(error);
    state.phase = 'failed';
    say('Cannot watch: ' + error.message);
  }
})();
