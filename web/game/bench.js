// bench.html: the frame time of the browser build on the desktop benchmark's crowded scene
// (2,000 enemies, the ship moving and firing), split where the time goes: the game's update, the
// drawing (the frame less the update), the module's swizzle, and the page's showing of it (the
// canvas upload and a HUD's worth of texts). Results in window.kavorynBench and the status bar.
'use strict';

(async () => {
  const { Stage, loadModule } = KavorynPage;
  const status = document.getElementById('status');
  try {
    const stage = new Stage(document.getElementById('stage'));
    const page = { present: () => {}, text: () => {}, messageBox: () => false };
    const module = await loadModule(page, (t) => { status.textContent = t; }, 'kavoryn-bench');
    status.textContent = 'Measuring…';
    // A warm-up first: the browser compiles the module's busy functions again, optimised, on its
    // own threads while they run, which the figures are not meant to include.
    for (let i = 0; i < 3; i++) {
      module._kvBenchGameFrameNs(2000, 21);
      await new Promise((r) => setTimeout(r, 200));
    }
    const results = {};
    for (const enemies of [50, 2000]) {
      const runs = enemies > 1000 ? 41 : 61;
      results[`gameFrameMs${enemies}`] = module._kvBenchGameFrameNs(enemies, runs) / 1e6;
      results[`gameLogicMs${enemies}`] = module._kvBenchGameLogicNs(enemies, runs) / 1e6;
      results[`drawingMs${enemies}`] = results[`gameFrameMs${enemies}`] - results[`gameLogicMs${enemies}`];
    }
    // The swizzle alone (the page's present a stub), then with the real stage and the texts a
    // game frame's HUD asks for.
    results.swizzleMs = module._kvBenchShowNs(61) / 1e6;
    page.present = (rgba) => {
      for (let i = 0; i < 8; i++) stage.text(20 + 150 * i, 20, 0xFF00FF00, 'SCORE 12,345', 'Tahoma', 24, false);
      stage.present(rgba);
    };
    results.showMs = module._kvBenchShowNs(61) / 1e6;
    results.uploadAndTextsMs = results.showMs - results.swizzleMs;
    results.frameMs2000 = results.gameFrameMs2000 + results.showMs;
    results.threaded = module.threaded;
    window.kavorynBench = results;
    status.textContent = Object.entries(results).map(([k, v]) => `${k} ${typeof v === 'number' ? v.toFixed(2) : v}`).join(' · ');
  } catch (error) {
    console.error(error);
    status.textContent = 'The benchmark failed: ' + error.message;
    window.kavorynBench = { error: error.message };
  }
})();
