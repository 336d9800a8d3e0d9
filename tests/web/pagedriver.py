"""What the page tests share: the served build, headless Chromium through Selenium, waiting on a
page's state, and the pass/fail lines they print."""
import os
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


class Checks:
    def __init__(self):
        self.failures = []

    def check(self, ok, what):
        print(('ok   ' if ok else 'FAIL ') + what, flush=True)
        if not ok:
            self.failures.append(what)

    def summary(self):
        print(f'{len(self.failures)} failed' if self.failures else 'all passed')
        return 1 if self.failures else 0


def serve(web_dir, isolated=True):
    """serve.py on a free loopback port, as the board serves the build (or, not isolated, as a
    server without the cross-origin isolation headers would): (process, base URL)."""
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'serve.py'),
                               web_dir, '0'] + ([] if isolated else ['--not-isolated']), stdout=subprocess.PIPE, text=True)
    return server, f'http://127.0.0.1:{int(server.stdout.readline())}'


def start_browser(profile, network_log=False, autoplay=True):
    """Headless Chromium; with network_log, CDP's Network events are kept in the 'performance' log;
    without autoplay, sound needs a gesture as in a browser as shipped."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    for flag in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--no-first-run', '--mute-audio',
                 '--window-size=1400,860',
                 '--user-data-dir=' + profile]:
        options.add_argument(flag)
    if autoplay:
        options.add_argument('--autoplay-policy=no-user-gesture-required')
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', **({'performance': 'ALL'} if network_log else {})})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def console_errors(driver):
    return [e['message'] for e in driver.get_log('browser') if e['level'] == 'SEVERE']


def wait_for(driver, script, seconds):
    end = time.time() + seconds
    while time.time() < end:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.2)
    return None
