#!/usr/bin/python3
"""/watch's controls in headless Chromium, with sound needing a gesture as in a browser as shipped:
  - it starts silent: no audio context is made and no warning logged before a click; "Sound on" starts it;
  - seeking runs the game again unseen to the chosen frame: the picture there is the one watching
    straight through shows at that frame, forward and back, by the slider or ten seconds either way;
  - seeking to the end gives the recording's own final hash (the desktop's --verify);
  - 4x plays faster than 1x;
  - a .kvr dropped on the page is watched instead.
    check-page-watch.py WEB_DIR KAVORYN DATA_DIR REPLAYS_DIR"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time

from pagedriver import Checks, serve, start_browser, wait_for

WEB, KAVORYN, DATA, REPLAYS = sys.argv[1:5]
checks = Checks()
check = checks.check
PLAYING = 'const w = window.kavorynWatch; return w && w.phase === "playing" && w.framesRun > w.firstFrame;'


def native_hash(name):
    out = subprocess.run([KAVORYN, '--verify', os.path.join(REPLAYS, name + '.kvr')], cwd=DATA, capture_output=True,
                         text=True, env={**os.environ, 'SDL_AUDIODRIVER': 'dummy', 'SDL_VIDEODRIVER': 'dummy'}, timeout=120)
    return out.stdout.split()[-1]


def seek(driver, game_frame):
    driver.execute_script(f'window.kavorynWatch.seek({game_frame});')
    wait_for(driver, 'return window.kavorynWatch.phase === "playing";', 60)
    return driver.execute_script('const w = window.kavorynWatch; return [w.framesRun - w.firstFrame, w.hashAtSeek];')


def straight_hash(driver, game_frame):
    """The picture at a game frame when every frame is drawn: from the game's start, one by one."""
    seek(driver, 0)
    return driver.execute_script(f'''
        const w = window.kavorynWatch, m = w.module;
        while (m._kvWatchFramesRun() - w.firstFrame < {game_frame}) if (!m._kvWatchFrame()) break;
        return [m._kvWatchFramesRun() - w.firstFrame, m.UTF8ToString(m._kvWatchHash())];''')


def frames_in(driver, seconds):
    before = driver.execute_script('return window.kavorynWatch.module._kvWatchFramesRun();')
    time.sleep(seconds)
    return driver.execute_script('return window.kavorynWatch.module._kvWatchFramesRun();') - before


def main():
    server, base = serve(WEB)
    profile = tempfile.mkdtemp(prefix='kavoryn-watch-')
    driver = start_browser(profile, autoplay=False)
    try:
        driver.get(f'{base}/watch/evolved?file=replays/evolved.kvr')
        check(bool(wait_for(driver, PLAYING, 60)), 'the watch page plays')
        silent = driver.execute_script('return window.kavorynWatch.audio.context === null && '
                                       '!document.getElementById("sound").hidden;')
        warnings = [e['message'] for e in driver.get_log('browser') if 'AudioContext' in e['message']]
        check(silent and not warnings, f'it starts silent, offering sound on, with no warnings ({warnings})')
        driver.find_element('id', 'sound').click()
        running = wait_for(driver, 'const a = document.getElementById("sound"); return a.hidden;', 5)
        check(bool(running), 'a click on "Sound on" starts the sound')

        driver.execute_script('document.getElementById("pause").click();')
        # Seek far ahead, back, and by the ten-second buttons: each picture is the one drawn
        # frame by frame from the start.
        length = driver.execute_script('const w = window.kavorynWatch; return w.sessionFrames - w.firstFrame;')
        for target in [length * 2 // 3, length // 4, length // 2]:
            at, hashed = seek(driver, target)
            driver.execute_script('window.kavorynWatch.paused = true;')
            reference = straight_hash(driver, target)
            check(at == target and [at, hashed] == reference,
                  f'seeking to game frame {target} shows its picture ({at}, {hashed}; frame by frame {reference})')
        seek(driver, 0)
        steps = []
        for button in ['ahead10', 'back10']:
            driver.execute_script(f'document.getElementById("{button}").click();')
            time.sleep(0.1)
            wait_for(driver, 'return window.kavorynWatch.phase === "playing";', 30)
            steps.append(driver.execute_script('const w = window.kavorynWatch; return w.framesRun - w.firstFrame;'))
        check(steps == [min(600, length), 0], f'+10 s from the start, then -10 s (game frames {steps}, the game {length})')

        # Speeds: unpaused, at 1x and at 4x for the same time.
        driver.execute_script('document.getElementById("pause").click();')
        normal = frames_in(driver, 1.0)
        driver.execute_script('const s = document.getElementById("speed"); s.value = "4"; s.dispatchEvent(new Event("change"));')
        fast = frames_in(driver, 1.0)
        check(fast > 1.8 * normal > 0, f'4x runs faster than 1x ({fast} frames against {normal} in a second)')

        # To the end: the recording's own final picture.
        seek(driver, 10 ** 7)
        ended = wait_for(driver, 'return window.kavorynWatch.ended;', 30)
        final = driver.execute_script('return window.kavorynWatch.hash;')
        expected = native_hash('evolved')
        check(bool(ended) and final == expected, f'seeking to the end ends on the recorded hash ({final}, --verify {expected})')

        # A dropped file: Waves instead of Evolved.
        with open(os.path.join(REPLAYS, 'waves.kvr'), 'rb') as f:
            waves = base64.b64encode(f.read()).decode()
        driver.execute_script('''
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const data = new DataTransfer();
            data.items.add(new File([bytes], 'waves.kvr'));
            document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));''',
                              waves)
        dropped = wait_for(driver, 'const w = window.kavorynWatch; return w.phase === "playing" && w.module._kvWatchMode() === 2;', 60)
        check(bool(dropped), 'a dropped waves.kvr is watched instead')
        errors = [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE']
        check(not errors, f'no console errors {errors}')
    finally:
        driver.quit()
        server.terminate()
        shutil.rmtree(profile, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
