#!/usr/bin/python3
"""/play's input in headless Chromium, beside check-pages.py:
  - a controller: a standard gamepad put into navigator.getGamepads before the page loads. With one
    connected the game asks no controller question; the D-pad moves a menu's selection, A chooses, the right stick fires, Start pauses the game and A carries on from the pause menu.
  - a hidden tab: another tab brought to the front hides /play (the browser's own
    visibilitychange). The game stops as the desktop's does while its window is inactive: no frame
    runs and its clock stands still, so Deadline's seconds do not count the hidden time down; shown
    again it carries on.
    check-page-input.py WEB_DIR"""
import shutil
import sys
import tempfile
import time

from pagedriver import Checks, console_errors, serve, start_browser, wait_for
from selenium.common.exceptions import UnexpectedAlertPresentException

WEB = sys.argv[1]
checks = Checks()
check = checks.check

# A standard-mapping pad the test moves through window.testPad. A press lasts a number of the
# game's frames rather than a time, so a slow machine can neither miss it nor turn one press into
# two choices (the menus take a button again 200 ms after a choice). The page reads the pad once
# per animation frame, before that animation frame's game frames.
FAKE_PAD = r'''
(() => {
  const button = (down) => ({ pressed: down, touched: down, value: down ? 1 : 0 });
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => button(false)) };
  let until = null;
  const framesRun = () => window.kavorynPlay ? window.kavorynPlay.frames : 0;
  const set = (buttons, axes) => {
    pad.buttons = Array.from({ length: 17 }, (_, b) => button(buttons.includes(b)));
    pad.axes = axes.slice();
    pad.timestamp++;
  };
  window.testPad = {
    hold(buttons, axes, frames) { set(buttons, axes); until = framesRun() + frames; },
    idle: () => until === null,
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => {
    if (until !== null && framesRun() >= until) { set([], [0, 0, 0, 0]); until = null; }
    return [pad, null, null, null];
  } });
})();
'''
BUTTON_A, BUTTON_START, DPAD_DOWN = 0, 9, 13
# The page numbers the sounds from 1 in the order the game loads them, SoundIndexes.h's order.
NAVIGATION_CLICK, FIRE = 4 + 1, 5 + 1

# Deadline's seconds left: the HUD's text in the middle of the top row.
SECONDS_LEFT = '''const t = (window.kavorynPlay.stage.shownTexts || []).find(t => t.x === 640 && t.y === 40 && /^\\d+$/.test(t.text));
return t ? Number(t.text) : null;'''


def texts(driver):
    return driver.execute_script('const p = window.kavorynPlay; return p && p.stage.shownTexts ? '
                                 'p.stage.shownTexts.map(t => t.text.trim()) : [];')


def showing(driver, text, seconds=10):
    return wait_for(driver, 'const p = window.kavorynPlay; return p && p.stage.shownTexts && '
                            f'p.stage.shownTexts.some(t => t.text.trim() === "{text}");', seconds)


def hold(driver, buttons, axes, frames=2):
    """The pad held so for at least `frames` game frames, then let go, and a pause for the menus'."""
    driver.execute_script(f'window.testPad.hold({buttons}, {axes}, {frames});')
    wait_for(driver, 'return window.testPad.idle();', 10)
    time.sleep(0.3)


def sounds(driver):
    return driver.execute_script('return window.soundsPlayed.slice();')


def controller(driver, base):
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': FAKE_PAD})
    driver.get(f'{base}/play')
    try:
        menu = showing(driver, 'Play', 30)
        asked = None
    except UnexpectedAlertPresentException as e:
        menu, asked = None, e.alert_text
    check(asked is None, f'with a controller connected the game asks no controller question ({asked!r})')
    check(bool(menu), f'/play reaches the main menu with a controller ({texts(driver)})')
    if not menu:
        return False
    # Every sound the game asks the page for, by number.
    driver.execute_script('''window.soundsPlayed = [];
        const a = window.kavorynPlay.audio, play = a.play.bind(a);
        a.play = (sound, slot, loop) => { window.soundsPlayed.push(sound); return play(sound, slot, loop); };''')
    time.sleep(0.5)
    hold(driver, [BUTTON_A], [0, 0, 0, 0])
    check(bool(showing(driver, 'Evolved')), f'A chooses Play: the modes are listed ({texts(driver)})')
    hold(driver, [DPAD_DOWN], [0, 0, 0, 0])
    check(NAVIGATION_CLICK in sounds(driver), f'the D-pad moves the selection (sounds {sounds(driver)})')
    hold(driver, [BUTTON_A], [0, 0, 0, 0])
    seconds = wait_for(driver, SECONDS_LEFT, 10)
    check(seconds is not None, f'A on the second mode starts Deadline: its seconds show ({texts(driver)})')
    before = len(sounds(driver))
    check(FIRE not in sounds(driver)[before:], 'nothing fired before the right stick moved')
    hold(driver, [], [0, 0, 1, 0], 60)
    check(FIRE in sounds(driver)[before:], f'the right stick fires (sounds {sounds(driver)[before:]})')
    hold(driver, [BUTTON_START], [0, 0, 0, 0])
    check(bool(showing(driver, 'Continue')), f'Start pauses the game ({texts(driver)})')
    hold(driver, [BUTTON_A], [0, 0, 0, 0])
    resumed = wait_for(driver, SECONDS_LEFT, 10)
    check(resumed is not None and 'Continue' not in texts(driver), f'A on Continue carries on ({texts(driver)})')
    return resumed is not None


def hidden_tab(driver):
    """In a running Deadline game: hidden for four seconds, then shown again."""
    frames, clock = 'return window.kavorynPlay.frames;', 'return window.kavorynPlay.module._kvClock();'
    page = driver.current_window_handle
    seconds_before = driver.execute_script(SECONDS_LEFT)
    frames_before, clock_before = driver.execute_script(frames), driver.execute_script(clock)
    driver.switch_to.new_window('tab')
    time.sleep(4.0)
    driver.close()
    driver.switch_to.window(page)  # chromedriver brings the tab to the front again
    frames_back, clock_back = driver.execute_script(frames), driver.execute_script(clock)
    check(driver.execute_script('return document.visibilityState;') == 'visible', 'the page is shown again')
    check(frames_back - frames_before < 60,
          f'no frames ran while the tab was hidden ({frames_before} then {frames_back} after 4 s)')
    check(clock_back - clock_before < 2000,
          f'the game\'s clock stood still while hidden ({clock_back - clock_before:.0f} ms passed for it in 4 s)')
    time.sleep(0.6)
    seconds_after = driver.execute_script(SECONDS_LEFT)
    check(seconds_before is not None and seconds_after is not None and seconds_before - seconds_after <= 2,
          f'Deadline\'s seconds went on from where they were ({seconds_before} then {seconds_after} s left)')
    moved = wait_for(driver, f'return window.kavorynPlay.frames > {frames_back + 30};', 10)
    check(bool(moved), 'shown again, the game carries on')


def main():
    server, base = serve(WEB)
    profile = tempfile.mkdtemp(prefix='kavoryn-chromium-')
    driver = None
    try:
        driver = start_browser(profile)
        if controller(driver, base):
            hidden_tab(driver)
        errors = console_errors(driver)
        check(not errors, f'/play with a controller: no console errors {errors}')
    finally:
        if driver:
            driver.quit()
        server.terminate()
        server.wait(10)
        shutil.rmtree(profile, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
