#!/usr/bin/python3
"""/play by touch alone in headless Chromium, as on a phone held sideways (844 x 390, touch
emulated, taps and thumbs through CDP's Input.dispatchTouchEvent):
  - no controller question is asked: a touch player is a controller player;
  - taps on the menus' items choose them (Play, then Evolved), through the game's own steps;
  - the left thumb moves the ship, the right thumb aims and fires, the pause button pauses and a
    tap on Continue carries on; left alone the ship is soon out of lives, and a tap on Main Menu
    leaves the game-over screen;
  - the game's lastGame.kvr verifies on the desktop binary;
  - the sticks are page elements, never in the game's picture; held upright, the page says to
    turn the phone.
    check-page-touch.py WEB_DIR KAVORYN DATA_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from pagedriver import Checks, console_errors, serve, start_browser, wait_for
from selenium.common.exceptions import NoAlertPresentException

WEB, KAVORYN, DATA = sys.argv[1], sys.argv[2], sys.argv[3]
checks = Checks()
check = checks.check
FIRE = 5 + 1  # the page numbers sounds from 1 in SoundIndexes.h's order

def texts(driver):
    return driver.execute_script('const p = window.kavorynPlay; return p && p.stage.shownTexts ? '
                                 'p.stage.shownTexts.map(t => t.text.trim()) : [];')


def showing(driver, text, seconds=10):
    return wait_for(driver, 'const p = window.kavorynPlay; return p && p.stage.shownTexts && '
                            f'p.stage.shownTexts.some(t => t.text.trim() === "{text}");', seconds)


def touch(driver, kind, points):
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {
        'type': kind, 'touchPoints': [{'x': x, 'y': y, 'id': i} for i, (x, y) in points]})


def item_point(driver, text):
    """Where a menu item's row is on the screen, in CSS pixels: its text's place in the buffer,
    through the picture's own box."""
    return driver.execute_script('''
        const [text] = arguments;
        const t = window.kavorynPlay.stage.shownTexts.find(t => t.text.trim() === text);
        if (!t) return null;
        const r = window.kavorynPlay.stage.picture.getBoundingClientRect(), s = r.width / 1280;
        return [r.left + (t.x + 80) * s, r.top + (t.y + 18) * s];''', text)


def tap_item(driver, text):
    at = item_point(driver, text)
    if not at:
        return False
    touch(driver, 'touchStart', [(0, at)])
    time.sleep(0.05)
    touch(driver, 'touchEnd', [])
    return True


def no_alert(driver):
    try:
        text = driver.switch_to.alert.text
        driver.switch_to.alert.dismiss()
        return text
    except NoAlertPresentException:
        return None


def play_by_touch(driver, base):
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {'width': 844, 'height': 390, 'deviceScaleFactor': 1,
                                                                  'mobile': True})
    driver.execute_cdp_cmd('Emulation.setTouchEmulationEnabled', {'enabled': True, 'maxTouchPoints': 5})
    driver.get(f'{base}/play')
    menu = showing(driver, 'Play', 30)
    if menu:
        driver.execute_script('''window.soundsPlayed = [];
            const a = window.kavorynPlay.audio, play = a.play.bind(a);
            a.play = (sound, slot, loop) => { window.soundsPlayed.push(sound); return play(sound, slot, loop); };''')
    check(no_alert(driver) is None, 'a touch player is asked no controller question')
    check(bool(menu), f'/play reaches the main menu ({texts(driver)})')
    check(driver.execute_script('return !document.getElementById("pause-touch").hidden'), 'the pause button shows')

    # From the first item to the third and back down to the first, by taps alone.
    check(tap_item(driver, 'Play'), 'Play is on the screen to tap')
    check(bool(showing(driver, 'Evolved')), f'a tap on Play chooses it: the modes are listed ({texts(driver)})')
    check(tap_item(driver, 'Waves') and bool(wait_for(driver, '''return window.kavorynPlay.stage.shownTexts.some(
        t => t.text.trim() === 'Waves' && (t.argb >>> 0) === 0xFFB4FF00) || window.kavorynPlay.stage.shownTexts.some(
        t => t.text === 'SCORE');''', 10)), 'a tap on Waves walks the highlight down to it')
    started = wait_for(driver, 'return window.kavorynPlay.stage.shownTexts.some(t => t.text === "SCORE");', 10)
    check(bool(started), f'and chooses it: Waves starts, the HUD shows ({texts(driver)})')

    # The thumbs: the left one lands and pushes right, the right one lands and pushes up.
    fired_before = driver.execute_script(f'return window.soundsPlayed.filter(s => s === {FIRE}).length;')
    driver.execute_script('''
        const m = window.kavorynPlay.module, original = m._kvController;
        window.__pads = [];
        m._kvController = (...a) => { window.__pads.push(a); return original(...a); };''')
    touch(driver, 'touchStart', [(0, (150, 250)), (1, (650, 250))])
    for step in range(1, 11):
        touch(driver, "touchMove", [(0, (150 + 8 * step, 250)), (1, (650, 250 - 8 * step))])
        time.sleep(0.03)
    sticks = driver.execute_script('return Array.from(document.querySelectorAll("#stage .stick")).filter(s => !s.hidden).length')
    check(sticks == 2, f'each thumb shows its stick where it landed ({sticks} shown)')
    time.sleep(1.5)
    pads = driver.execute_script('return window.__pads.slice(-5);')
    touch(driver, 'touchEnd', [])
    check(all(p[0] == 1 and p[4] > 30000 and abs(p[5]) < 100 and abs(p[6]) < 100 and p[7] > 30000 for p in pads),
          f'the record holds the left stick full right and the right stick full up ({pads})')
    fired = driver.execute_script(f'return window.soundsPlayed.filter(s => s === {FIRE}).length;') - fired_before
    check(fired > 0, f'the right thumb fires ({fired} shots heard)')
    time.sleep(0.3)
    released = driver.execute_script('return window.__pads.slice(-1)[0];')
    check(released[4:] == [0, 0, 0, 0], f'let go, the sticks rest ({released})')

    # The pause button sends Start; a tap on Continue carries on.
    pause = driver.execute_script('const r = document.getElementById("pause-touch").getBoundingClientRect(); '
                                  'return [r.left + r.width / 2, r.top + r.height / 2];')
    touch(driver, 'touchStart', [(0, pause)])
    time.sleep(0.05)
    touch(driver, 'touchEnd', [])
    check(bool(showing(driver, 'Continue')), f'the pause button pauses the game ({texts(driver)})')
    time.sleep(0.4)
    tap_item(driver, 'Continue')
    resumed = wait_for(driver, 'return !window.kavorynPlay.stage.shownTexts.some(t => t.text.trim() === "Continue");', 10)
    check(bool(resumed), f'a tap on Continue carries on ({texts(driver)})')

    # Left alone, the ship is soon out of lives: the game ends and its files are written.
    over = showing(driver, 'Main Menu', 180)
    check(bool(over), f'the game ends on the game-over screen ({texts(driver)})')
    time.sleep(0.4)
    tap_item(driver, 'Main Menu')
    check(bool(showing(driver, 'Options', 10)), f'a tap on Main Menu goes back to it ({texts(driver)})')
    saved = driver.execute_script('''const FS = window.kavorynPlay.module.FS;
        return FS.readdir('/play').includes('lastGame.kvr') ? Array.from(FS.readFile('/play/lastGame.kvr')) : null;''')
    check(saved is not None, 'the touch game left lastGame.kvr')
    if saved:
        with tempfile.NamedTemporaryFile(suffix='.kvr', delete=False) as f:
            f.write(bytes(saved))
        verified = subprocess.run([KAVORYN, '--verify', f.name], cwd=DATA, capture_output=True, text=True,
                                  env={**os.environ, 'SDL_AUDIODRIVER': 'dummy', 'SDL_VIDEODRIVER': 'dummy'})
        os.unlink(f.name)
        check(verified.returncode == 0, f'the desktop verifies the touch game ({verified.stdout.strip()} '
                                        f'{verified.stderr.strip()})')
    check(no_alert(driver) is None, 'no dialog was left open')
    errors = console_errors(driver)
    check(not errors, f'no console errors {errors}')


def upright(driver, base):
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride', {'width': 390, 'height': 844, 'deviceScaleFactor': 1,
                                                                  'mobile': True})
    driver.get(f'{base}/play')
    showing(driver, 'Play', 30)
    hint = driver.execute_script('const e = document.getElementById("portrait-hint"); const r = e.getBoundingClientRect(); '
                                 'return getComputedStyle(e).display !== "none" && r.right <= innerWidth && r.bottom <= innerHeight;')
    check(bool(hint), 'held upright, the page says to turn the phone')


def main():
    server, base = serve(WEB)
    profile = tempfile.mkdtemp(prefix='kavoryn-touch-')
    driver = start_browser(profile)
    try:
        play_by_touch(driver, base)
        upright(driver, base)
    finally:
        driver.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
