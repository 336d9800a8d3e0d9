#!/usr/bin/python3
"""Figures of the browser build (make bench-web), in headless Chromium on loopback:
  - the module and its loader, compressed with gzip -9 (and the threaded module's);
  - the first menu frame of /play, in ms from the page opening (the controller question's time
    on screen taken out: it waits for the player);
  - bench.html's frame time on a 2,000-enemy scene (and 50), the game frame and the showing;
each page served cross-origin isolated as the board serves it (the threaded module) and without.
    run-web-bench.py WEB_DIR [RUNS]"""
import gzip
import os
import statistics
import sys
import tempfile
import time
import shutil

from selenium import webdriver  # noqa: E402
from selenium.common.exceptions import UnexpectedAlertPresentException  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

# The page tests' server, as the board serves the build.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
from pagedriver import serve  # noqa: E402

WEB = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--no-first-run', '--mute-audio',
                 '--window-size=1400,860', '--user-data-dir=' + profile]:
        options.add_argument(flag)
    # The controller question is answered No by the driver itself, at once.
    options.set_capability('unhandledPromptBehavior', 'dismiss and notify')
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def wait_for(driver, script, seconds):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = driver.execute_script(script)
        except UnexpectedAlertPresentException:  # the driver answered the dialog: look again
            continue
        if value:
            return value
        time.sleep(0.05)
    return None


def module_size(names):
    size = 0
    for name in names:
        with open(os.path.join(WEB, name), 'rb') as f:
            raw = f.read()
        packed = len(gzip.compress(raw, 9))
        size += packed
        print(f'{name}: {len(raw)} bytes, {packed} gzip -9')
    return size


def first_menu_frames(base):
    firsts = []
    for run in range(RUNS):
        profile = tempfile.mkdtemp(prefix='kavoryn-bench-')
        driver = browser(profile)
        try:
            driver.get(f'{base}/play')
            got = wait_for(driver, 'const p = window.kavorynPlay; return p && p.stage.firstPresentAt !== undefined && '
                                   '[p.stage.firstPresentAt, p.dialogMs()];', 30)
            if got:
                firsts.append(got[0] - got[1])
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
    return firsts


def bench_page(base, label):
    profile = tempfile.mkdtemp(prefix='kavoryn-bench-')
    driver = browser(profile)
    try:
        driver.get(f'{base}/web/bench.html')
        results = wait_for(driver, 'return window.kavorynBench;', 300)
        for key, value in (results or {}).items():
            print(f'bench.html {label} {key}: {value:.2f}' if isinstance(value, float)
                  else f'bench.html {label} {key}: {value}')
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    size = module_size(['kavoryn.js', 'kavoryn.wasm'])
    print(f'module and loader: {size} bytes gzip -9 ({size / 1e6:.2f} MB)')
    threaded = ['kavoryn-mt.js', 'kavoryn-mt.wasm', 'kavoryn-mt.worker.js']
    if all(os.path.exists(os.path.join(WEB, name)) for name in threaded):
        size = module_size(threaded)
        print(f'threaded module and loaders: {size} bytes gzip -9 ({size / 1e6:.2f} MB)')

    # Cross-origin isolated, as the board serves the pages (the threaded module), then without
    # (the single-thread one).
    for isolated, label in [(True, 'threaded'), (False, 'single-thread')]:
        server, base = serve(WEB, isolated)
        try:
            firsts = first_menu_frames(base)
            if firsts:
                print(f'/play first menu frame, {label}: median {statistics.median(firsts):.0f} ms from opening '
                      f'(runs: {", ".join(f"{v:.0f}" for v in firsts)})')
            bench_page(base, label)
        finally:
            server.terminate()
            server.wait(10)


if __name__ == '__main__':
    main()
