#!/usr/bin/python3
"""/play served by kavoryn-board itself, as a player loads it:
  - the first load and a reload, their bytes over the wire (CDP's encodedDataLength): a reload
    transfers under 5 % of the first load's (the board's ETags answer 304, its files compressed);
  - the page takes only the keys the game reads: F5, F11, F12, Tab and the arrows are the browser's;
  - Exit Game offers "Play again", which starts a fresh game without a reload;
  - after one load, /play starts with the board stopped (the service worker's cache).
Prints the sizes and times, at full speed and at 2 Mbit/s with 40 ms (CDP's network emulation).
    check-page-loading.py WEB_DIR KAVORYN_BOARD"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from pagedriver import Checks, console_errors, start_browser, wait_for
from selenium.common.exceptions import NoAlertPresentException

WEB, BOARD = sys.argv[1], sys.argv[2]
checks = Checks()
check = checks.check
MENU = 'const p = window.kavorynPlay; return p && p.stage.shownTexts && p.stage.shownTexts.some(t => t.text.trim() === "Options");'


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def start_board(folder, port):
    board = subprocess.Popen([BOARD, '--db', os.path.join(folder, 'board.db'), '--listen', f'127.0.0.1:{port}',
                              '--web-root', WEB], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             env={**os.environ, 'SDL_AUDIODRIVER': 'dummy', 'SDL_VIDEODRIVER': 'dummy'})
    for _ in range(100):
        try:
            socket.create_connection(('127.0.0.1', port), 0.2).close()
            return board
        except OSError:
            time.sleep(0.1)
    raise RuntimeError('the board did not start')


def wire_bytes(driver):
    """Bytes received since the last call, and how many requests came from the network."""
    total, requests = 0, 0
    for entry in driver.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message['method'] == 'Network.loadingFinished':
            total += message['params'].get('encodedDataLength', 0)
            requests += 1
    return total, requests


def dismiss(driver):
    try:
        driver.switch_to.alert.dismiss()
    except NoAlertPresentException:
        pass


def until(driver, script, seconds):
    """Seconds until script answers true, the controller question (no pad, no touch) answered No."""
    began = time.time()
    while time.time() < began + seconds:
        dismiss(driver)
        try:
            if driver.execute_script(script):
                return time.time() - began
        except Exception:
            pass
        time.sleep(0.1)
    return None


def load(driver, url, seconds=120):
    began = time.time()
    driver.get(url)
    waited = until(driver, MENU, seconds)
    return None if waited is None else time.time() - began


def keys_kept(driver):
    # Each key's keydown sent to the page: whether the page kept it from the browser.
    return driver.execute_script('''
        const out = {};
        for (const code of ['KeyW', 'KeyA', 'KeyS', 'KeyD', 'Space', 'Escape', 'F5', 'F11', 'F12', 'Tab', 'ArrowUp', 'F1']) {
          const e = new KeyboardEvent('keydown', { code, key: code, bubbles: true, cancelable: true });
          window.dispatchEvent(e);
          window.dispatchEvent(new KeyboardEvent('keyup', { code, key: code, bubbles: true, cancelable: true }));
          out[code] = e.defaultPrevented;
        }
        return out;''')


def main():
    folder = tempfile.mkdtemp(prefix='kavoryn-loading-')
    port = free_port()
    base = f'http://127.0.0.1:{port}'
    board = start_board(folder, port)
    driver = start_browser(os.path.join(folder, 'profile'), network_log=True)
    try:
        driver.execute_cdp_cmd('Network.enable', {})
        # The measured loads go past the offline worker, so that every byte is the page's own
        # request's, counted here (the worker's fetches happen in a target of their own).
        driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
        first_time = load(driver, f'{base}/play')
        first, first_requests = wire_bytes(driver)
        check(first_time is not None, f'/play reaches its menu from the board ({first_time and round(first_time, 2)} s, '
                                      f'{first} bytes in {first_requests} requests)')
        time.sleep(1.5)  # the page tells the offline worker what to keep
        wire_bytes(driver)
        again_time = load(driver, f'{base}/play')
        again, again_requests = wire_bytes(driver)
        check(again_time is not None and again < 0.05 * first,
              f'a reload transfers under 5 % of the first load: {again} of {first} bytes ({again_requests} requests, '
              f'{again_time and round(again_time, 2)} s)')

        driver.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': False})
        kept = keys_kept(driver)
        expected = {'KeyW': True, 'KeyA': True, 'KeyS': True, 'KeyD': True, 'Space': True, 'Escape': True,
                    'F5': False, 'F11': False, 'F12': False, 'Tab': False, 'ArrowUp': False, 'F1': False}
        for code, want in expected.items():
            check(kept.get(code) == want, f'{code}: {"kept by the game" if want else "left to the browser"} '
                                          f'(defaultPrevented {kept.get(code)})')

        # Exit Game, then Play again: a fresh module from its menus, without a reload.
        first_module = driver.execute_script('window.__firstModule = window.kavorynPlay.module; return true;')
        for code in ['KeyS', 'KeyS', 'KeyS', 'Space']:
            driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyDown', 'code': code, 'key': code[-1].lower(),
                                                               'windowsVirtualKeyCode': ord(code[-1]) if code != 'Space' else 32})
            time.sleep(0.1)
            driver.execute_cdp_cmd('Input.dispatchKeyEvent', {'type': 'keyUp', 'code': code, 'key': code[-1].lower(),
                                                               'windowsVirtualKeyCode': ord(code[-1]) if code != 'Space' else 32})
            time.sleep(0.35)
        closed = wait_for(driver, 'return window.kavorynPlay.closed && !document.getElementById("again").hidden;', 10)
        check(bool(first_module) and bool(closed), 'Exit Game closes the game and offers "Play again"')
        if closed:
            driver.execute_script('document.getElementById("again").click();')
            again = until(driver, 'const p = window.kavorynPlay; return p.module !== window.__firstModule && '
                          'p.stage.shownTexts && p.stage.shownTexts.some(t => t.text.trim() === "Options") && p.frames > 10;', 30)
            check(bool(again), '"Play again" starts a fresh game at its menus without a reload')

        # The same two loads at 2 Mbit/s with 40 ms each way, in a fresh profile: for the figures.
        slow = start_browser(os.path.join(folder, 'slow'), network_log=True)
        try:
            slow.execute_cdp_cmd('Network.enable', {})
            slow.execute_cdp_cmd('Network.setBypassServiceWorker', {'bypass': True})
            slow.execute_cdp_cmd('Network.emulateNetworkConditions', {
                'offline': False, 'latency': 40, 'downloadThroughput': 2_000_000 / 8, 'uploadThroughput': 2_000_000 / 8})
            t1 = load(slow, f'{base}/play', 180)
            b1, _ = wire_bytes(slow)
            time.sleep(1.5)
            wire_bytes(slow)
            t2 = load(slow, f'{base}/play', 180)
            b2, _ = wire_bytes(slow)
            print(f'figures at 2 Mbit/s, 40 ms: first load {b1} bytes in {t1 and round(t1, 1)} s; '
                  f'reload {b2} bytes in {t2 and round(t2, 1)} s', flush=True)
        finally:
            slow.quit()

        # The board gone, /play still starts: from the offline worker's cache.
        board.terminate()
        board.wait(10)
        offline_time = load(driver, f'{base}/play', 60)
        check(offline_time is not None, f'with the board stopped, /play still reaches its menu '
                                        f'({offline_time and round(offline_time, 2)} s)')
        errors = [e for e in console_errors(driver) if 'ERR_CONNECTION_REFUSED' not in e and 'Failed to load' not in e]
        check(not errors, f'no console errors {errors}')
    finally:
        driver.quit()
        if board.poll() is None:
            board.terminate()
        shutil.rmtree(folder, ignore_errors=True)
    return checks.summary()


if __name__ == '__main__':
    sys.exit(main())
