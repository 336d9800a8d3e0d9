// bench.html: the frame time of the browser build on the desktop benchmark's crowded scene
// (2,000 enemies, the ship moving and firing), plus what showing a frame costs the page: the
// module's swizzle and the canvas upload. Results in window.kavorynBench and the status bar.
'use strict';

(async () => {
  const { Stage, loadModule } = KavorynPage;
  const status = document.getElementById('status');
  const median = (values) => { const v = values.slice().sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
  try {
    const stage = new Stage(document.getElementById('stage'));
    const module = await loadModule({ present: () => {}, text: () => {}, messageBox: () => false }, (t) => { status.textContent = t; });
    status.textContent = 'Measuring…';
    await new Promise((r) => setTimeout(r, 50));
    const results = {};
    for (const enemies of [50, 2000]) {
      results[`gameFrameMs${enemies}`] = module._kvBenchGameFrameNs(enemies, enemies > 1000 ? 41 : 61) / 1e6;
    }
    // Showing a frame: the swizzle to R,G,B,A (WebKit::present does it in the module; here in
    // script, an upper bound) and the canvas upload with the texts' canvas redrawn.
    const bgra = new Uint8Array(1280 * 720 * 4).map((_, i) => (i * 37) & 255);
    const rgba = new Uint8Array(bgra.length);
    const swizzles = [], uploads = [];
    for (let run = 0; run < 61; run++) {
      const a = performance.now();
      for (let i = 0; i < bgra.length; i += 4) { rgba[i] = bgra[i + 2]; rgba[i + 1] = bgra[i + 1]; rgba[i + 2] = bgra[i]; rgba[i + 3] = 255; }
      const b = performance.now();
      stage.text(20, 20, 0xFF00FF00, 'SCORE', 'Tahoma', 24, false);
      stage.present(rgba);
      const c = performance.now();
      swizzles.push(b - a);
      uploads.push(c - b);
    }
    results.swizzleMs = median(swizzles);
    results.uploadMs = median(uploads);
    results.frameMs2000 = results.gameFrameMs2000 + results.swizzleMs + results.uploadMs;
    window.kavorynBench = results;
    status.textContent = Object.entries(results).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(' · ');
  } catch (error) {
    console.error(error);
    status.textContent = 'The benchmark failed: ' + error.message;
    window.kavorynBench = { error: error.message };
  }
})();
