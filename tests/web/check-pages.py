#!/usr/bin/python3
"""The browser build's pages in headless Chromium (Debian's chromium and chromium-driver, through
Selenium), served on loopback by serve.py as the board serves them:
  - /watch of each golden replay reaches its last frame, and the picture canvas (the texts are on
    their own canvas above it) hashes to the hash `--verify` prints for that replay: on the
    threaded module, which the pages load when served cross-origin isolated as the board serves
    them, and on the single-thread one, which they load when served without;
  - /play reaches the main menu, Space starts a mode from the keyboard, and the game's HUD shows;
    the sounds play; the game's recording verifies on the desktop; a reload keeps the saved files;
  - no page writes an error to the console.
    check-pages.py WEB_DIR KAVORYN DATA_DIR REPLAYS_DIR [SCREENSHOT_DIR]"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from pagedriver import Checks, console_errors, serve, start_browser, wait_for
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

WEB, KAVORYN, DATA, REPLAYS = sys.argv[1:5]
SHOTS = sys.argv[5] if len(sys.argv) > 5 else None
checks = Checks()
check = checks.check


def native_line(name):
    """The desktop's --verify line for a golden replay: score N frames F hash H."""
    out = subprocess.run([KAVORYN, '--verify', os.path.join(REPLAYS, name + '.kvr')], cwd=DATA,
                         capture_output=True, text=True, env={**os.environ, 'SDL_AUDIODRIVER': 'dummy',
                                                             'SDL_VIDEODRIVER': 'dummy'}, timeout=120)
    return out.stdout.split()


def native_hash(name):
    return native_line(name)[-1]


def native_score(name):
    return int(native_line(name)[1])


# The picture canvas's pixels, back in the buffer's B,G,R,A order, hashed as the replay's screen
# hash is (replaybytes::screenHash): eight bytes a step, little-endian. The canvas gets byte 3 as
# 255 (no kit shows it), which the game's pictures hold there anyway.
HASH_CANVAS = r'''
const stage = window.kavorynWatch.stage;
const rgba = stage.pictureContext.getImageData(0, 0, 1280, 720).data;
const bytes = new Uint8Array(rgba.length);
for (let i = 0; i < rgba.length; i += 4) {
  bytes[i] = rgba[i + 2]; bytes[i + 1] = rgba[i + 1]; bytes[i + 2] = rgba[i]; bytes[i + 3] = rgba[i + 3];
}
const words = new BigUint64Array(bytes.buffer);
const mask = (1n << 64n) - 1n;
let h = 0xCBF29CE484222325n;
for (let i = 0; i < words.length; i++) {
  h ^= words[i];
  h = (h * 0x100000001B3n) & mask;
  h ^= h >> 32n;
}
return h.toString(16).padStart(16, '0');
'''


def shown_texts(driver):
    return driver.execute_script(
        'const p = window.kavorynPlay; return p && p.stage.shownTexts ? p.stage.shownTexts.map(t => t.text.trim()) : [];')


def watch(driver, base, name, threaded):
    """/watch of one golden replay to its end, on the threaded module or the single-thread one."""
    expected = native_hash(name)
    driver.get(f'{base}/watch/{name}?file=replays/{name}.kvr')
    if name == 'evolved':
        # Pause holds the picture where it is; Resume carries on from there.
        playing = wait_for(driver, 'const w = window.kavorynWatch; return w && w.phase === "playing" && w.framesRun > w.firstFrame;', 60)
        driver.find_element('id', 'pause').click()
        # The module's own count, not the page's copy of it.
        count = 'return window.kavorynWatch.module._kvWatchFramesRun();'
        held = driver.execute_script(count)
        time.sleep(1.0)
        still = driver.execute_script(count)
        driver.find_element('id', 'pause').click()
        moved = wait_for(driver, f'return window.kavorynWatch.module._kvWatchFramesRun() > {still} || '
                                 'window.kavorynWatch.ended;', 10)
        check(bool(playing) and held == still and bool(moved),
              f'pausing holds the replay ({held} then {still} frames) and resuming moves it on')
    ended = wait_for(driver, 'const w = window.kavorynWatch; return w && (w.ended || w.phase === "failed") && w.phase;', 90)
    which = 'threaded' if threaded else 'single-thread'
    check(ended == 'ended', f'watching {name} on the {which} module reaches its last frame (phase {ended})')
    loaded = driver.execute_script('const w = window.kavorynWatch; return w && w.module && w.module.threaded;')
    check(loaded == threaded, f'{name}: the page chose the {which} module (threaded: {loaded})')
    if ended != 'ended':
        return
    state = driver.execute_script('const w = window.kavorynWatch; return [w.hash, w.framesRun, w.sessionFrames, w.diverged];')
    check(state[0] == expected, f'{name}: the module\'s buffer hashes to {expected} (got {state[0]})')
    check(state[1] == state[2] and not state[3], f'{name}: every recorded frame ran as recorded ({state[1]} of {state[2]})')
    # The end holds: no frame runs past the recording's last, and its HUD stays. (Where the
    # ship's death ends the game, that HUD counts the death frame's cull, which the
    # verified score, taken as the frame began, does not.)
    last = 'const w = window.kavorynWatch; return [w.module._kvWatchFramesRun(), w.stage.frames, ' \
           'w.stage.shownTexts.map(t => t.text)];'
    at_end = driver.execute_script(last)
    time.sleep(1.0)
    later = driver.execute_script(last)
    check(at_end == later and at_end[0] == state[2],
          f'{name}: nothing runs or shows past the last recorded frame ({at_end[:2]} then {later[:2]})')
    score = native_score(name)
    banner = f'Final score {score:,}'
    said = driver.find_element('id', 'result-score').text
    check(said == banner, f'{name}: the held frame says "{banner}", the verified score (says "{said}")')
    picture = driver.execute_script(HASH_CANVAS)
    check(picture == expected, f'{name}: the canvas picture hashes to {expected} (got {picture})')
    shown = driver.find_element('id', 'result').is_displayed()
    check(shown, f'{name}: the verified score is shown at the end')
    if SHOTS:
        driver.save_screenshot(os.path.join(SHOTS, f'watch-{name}{"" if threaded else "-single-thread"}.png'))
    errors = console_errors(driver)
    check(not errors, f'watching {name}: no console errors {errors}')


def main():
    server, base = serve(WEB)
    profile = tempfile.mkdtemp(prefix='kavoryn-chromium-')
    driver = None
    try:
        driver = start_browser(profile)

        # Served as the board serves them, the pages take the threaded module.
        for name in ['evolved', 'deadline', 'waves']:
            watch(driver, base, name, True)
        # Served without cross-origin isolation, the single-thread one: the same frames.
        plain_server, plain_base = serve(WEB, isolated=False)
        try:
            watch(driver, plain_base, 'waves', False)
        finally:
            plain_server.terminate()
            plain_server.wait(10)

        driver.get(f'{base}/play')
        # With no controller the game asks, as the desktop does, whether to keep using one: the
        # page's own dialog. No gives it up for the session.
        box = None
        end = time.time() + 30
        while box is None and time.time() < end:
            try:
                box = driver.switch_to.alert
            except Exception:
                time.sleep(0.1)
        check(box is not None and 'Controller' in box.text, f'the controller question is a page dialog ({box.text if box else None!r})')
        if box is not None:
            box.dismiss()
        menu = wait_for(driver, 'const p = window.kavorynPlay; return p && p.frames > 20 && p.stage.shownTexts && '
                                'p.stage.shownTexts.some(t => t.text.trim() === "Play");', 30)
        check(bool(menu), f'/play reaches the main menu (texts {shown_texts(driver)})')
        if SHOTS:
            driver.save_screenshot(os.path.join(SHOTS, 'play-menu.png'))
        # Space selects Play, then the first mode; the menus lock input for 200 ms after each.
        body = driver.find_element('tag name', 'body')
        for expected_text in ['Evolved', 'SCORE']:
            time.sleep(0.5)
            # A tap, released at once: the kit counts a key pressed since the last frame as down,
            # and a key held longer than the menus' 200 ms lockout would select twice.
            ActionChains(driver).key_down(' ').key_up(' ').perform()
            seen = wait_for(driver, 'const p = window.kavorynPlay; return p.stage.shownTexts && '
                                    f'p.stage.shownTexts.some(t => t.text.trim() === "{expected_text}");', 10)
            check(bool(seen), f'Space leads to a screen showing "{expected_text}" (texts {shown_texts(driver)})')
        # Play a little: move and fire, so the game runs with input.
        ActionChains(driver).move_to_element_with_offset(body, 100, 100).click_and_hold().key_down('d').pause(1.0) \
            .key_up('d').release().perform()
        # The keys were the gesture that lets the page's audio start: every sound decoded, the
        # mode's music on its slot.
        sound = wait_for(driver, 'const a = window.kavorynPlay.audio; return a.context && a.context.state === "running" && '
                                 'a.buffers.size === 11 && a.playing(-1) && [a.context.state, a.buffers.size];', 10)
        check(bool(sound), f'the sounds play through Web Audio ({sound})')
        running = driver.execute_script('return !window.kavorynPlay.closed && window.kavorynPlay.frames;')
        check(bool(running) and running > 60, f'the game keeps running ({running} frames)')
        if SHOTS:
            driver.save_screenshot(os.path.join(SHOTS, 'play-game.png'))

        # Left alone, the ship is soon out of lives: the game ends and its files are written.
        ended = wait_for(driver, "return window.kavorynPlay.module.FS.readdir('/play').includes('evolvedBest.kvr');", 120)
        check(bool(ended), 'a game played to its end leaves evolvedBest.kvr')
        saved = driver.execute_script('''
            const FS = window.kavorynPlay.module.FS, out = {};
            for (const name of FS.readdir('/play'))
                if (FS.isFile(FS.lstat('/play/' + name).mode)) out[name] = Array.from(FS.readFile('/play/' + name));
            return out;''')
        if ended:
            # The browser's recording is the desktop's: the desktop verifies it.
            with tempfile.NamedTemporaryFile(suffix='.kvr', delete=False) as f:
                f.write(bytes(saved['lastGame.kvr']))
            verified = subprocess.run([KAVORYN, '--verify', f.name], cwd=DATA, capture_output=True, text=True,
                                      env={**os.environ, 'SDL_AUDIODRIVER': 'dummy', 'SDL_VIDEODRIVER': 'dummy'})
            os.unlink(f.name)
            check(verified.returncode == 0, f'the desktop verifies the browser\'s lastGame.kvr ({verified.stdout.strip()} '
                                            f'{verified.stderr.strip()})')
        errors = console_errors(driver)
        check(not errors, f'/play: no console errors {errors}')

        # A reload keeps the score files and replays: from the browser's storage, byte for byte.
        driver.get(f'{base}/play')
        wait_for(driver, 'return !!window.kavorynPlay || !!document.querySelector("#status");', 10)
        try:
            WebDriverWait(driver, 20).until(expected_conditions.alert_is_present()).dismiss()
        except Exception:
            pass
        restored = wait_for(driver, '''
            if (!window.kavorynPlay) return null;
            const FS = window.kavorynPlay.module.FS, out = {};
            for (const name of FS.readdir('/play'))
                if (FS.isFile(FS.lstat('/play/' + name).mode)) out[name] = Array.from(FS.readFile('/play/' + name));
            return out;''', 20) or {}
        check(saved and saved == restored, f'after a reload the saved files are back ({sorted(restored)} of {sorted(saved)})')
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait(10)
        shutil.rmtree(profile, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
