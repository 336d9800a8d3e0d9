#!/usr/bin/python3
"""The browser's texts where the desktop's kit puts them: for a table of the HUD's and the menus'
texts, at the fonts the game asks for, the box of the pixels drawn at least half covered by the
page's Stage (at 1:1) against the box SDL_ttf draws (kavoryn_text_boxes), within one pixel on
each side. Bold texts are held to one pixel on the left, top and bottom, and their width to 8 %:
SDL_ttf's emboldened glyphs keep hinted whole-pixel advances the canvas does not give, so long
bold texts still run a few pixels wider on the desktop.
    check-text-boxes.py WEB_DIR TEXT_BOXES_TOOL"""
import shutil
import subprocess
import sys
import tempfile

from pagedriver import Checks, console_errors, serve, start_browser

WEB, TOOL = sys.argv[1], sys.argv[2]
checks = Checks()
check = checks.check

# (height, bold, text): the HUD's values and labels (thin), the menus' items, footers and ends,
# and the game-over box (bold), with glyphs above the ascent and below the baseline among them.
CASES = [
    (30, False, '12,340'), (30, False, '3'), (24, False, 'SCORE'), (24, False, 'Lives: 3'),
    (24, False, 'Bombs: 2'), (30, True, 'Options'), (30, True, 'Play Evolved'), (30, True, 'Quit'),
    (20, True, 'Press Escape to go back'), (14, True, 'Kavoryn'), (24, True, 'Game Over'),
    (24, True, 'Jq\u00c9g'),
]
SLACK = 1  # pixels, on each side
BOLD_WIDTH_SLACK = 0.08  # of the desktop's width

# Draws each text alone at (20, 20) on a 1280 x 720 stage at one CSS pixel a pixel, and answers
# the box of its pixels whose alpha is at least half, relative to (20, 20).
MEASURE = r'''
const [cases, done] = arguments;
(async () => {
  const stage = document.createElement('div');
  Object.assign(stage.style, { position: 'fixed', left: '0', top: '0', width: '1280px', height: '720px' });
  for (const cls of ['picture', 'texts']) { const c = document.createElement('canvas'); c.className = cls; stage.appendChild(c); }
  for (const c of stage.children) c.style.position = 'absolute';
  document.body.appendChild(stage);
  const s = new KavorynPage.Stage(stage);
  s.useCell(await KavorynPage.loadFont());
  const boxes = [];
  for (const [height, bold, text] of cases) {
    s.drawTexts([{ x: 20, y: 20, argb: 0xFFFFFFFF, text, height, bold }]);
    const { width, height: h } = s.overlay;
    const pixels = s.textContext.getImageData(0, 0, width, h).data;
    let left = width, top = h, right = -1, bottom = -1;
    for (let y = 0; y < h; y++) for (let x = 0; x < width; x++) {
      if (pixels[(y * width + x) * 4 + 3] < 128) continue;
      left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
    }
    boxes.push(right < 0 ? null : [left - 20, top - 20, right + 1 - 20, bottom + 1 - 20]);
  }
  done({ boxes, ratio: window.devicePixelRatio, scale: s.textScale });
})().catch((error) => done({ error: String(error) }));
'''


def desktop_boxes():
    lines = ''.join(f'{h} {1 if bold else 0} {text}\n' for h, bold, text in CASES)
    out = subprocess.run([TOOL], input=lines, capture_output=True, text=True, check=True,
                         env={'SDL_VIDEODRIVER': 'dummy', 'SDL_AUDIODRIVER': 'dummy'}).stdout.splitlines()
    return [None if line == 'none' else [int(v) for v in line.split()] for line in out]


def main():
    desktop = desktop_boxes()
    check(len(desktop) == len(CASES), f'the desktop measured every text ({len(desktop)} of {len(CASES)})')
    server, base = serve(WEB)
    profile = tempfile.mkdtemp(prefix='kavoryn-texts-')
    driver = start_browser(profile)
    try:
        # The watch page named with no replay stops at once, its kavoryn-page.js loaded: the Stage
        # and the font are measured on a stage of their own.
        driver.get(base + '/web/watch.html')
        driver.execute_script('document.body.replaceChildren()')
        driver.set_script_timeout(30)
        result = driver.execute_async_script(MEASURE, [list(c) for c in CASES])
        check('error' not in result, f'the page measured its texts ({result.get("error", "")})')
        check(result.get('ratio') == 1 and result.get('scale') == 1, 'the stage is at one pixel a pixel')
        for (height, bold, text), mine, theirs in zip(CASES, result.get('boxes', []), desktop):
            what = f'{text!r} at {height}{" bold" if bold else ""}: browser {mine}, desktop {theirs}'
            if mine is None or theirs is None:
                check(False, what)
                continue
            sides = [0, 1, 3] if bold else [0, 1, 2, 3]
            ok = all(abs(mine[i] - theirs[i]) <= SLACK for i in sides)
            if bold:
                width, desktop_width = mine[2] - mine[0], theirs[2] - theirs[0]
                ok = ok and abs(width - desktop_width) <= max(SLACK, BOLD_WIDTH_SLACK * desktop_width)
            check(ok, what)
        # The watch page itself complains that it was named no replay: that one is expected.
        errors = [e for e in console_errors(driver) if 'no replay named' not in e]
        check(not errors, f'no console errors {errors}')
    finally:
        driver.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
