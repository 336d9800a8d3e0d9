#!/usr/bin/python3
"""The board's page in headless Chromium (Selenium, Debian's chromium-driver): the boards list
their entries in order, a player's page opens, a name written as markup shows as text and runs
nothing, and the page logs no console errors. Screenshots at 1920 wide and phone size go to
--shots for a person to look at."""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

MARKUP = "<img src=x onerror=f()>"  # 23 characters: a name, never an element


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fail(message):
    print("page test: FAILED: " + message)
    sys.exit(1)


def wait_ready(driver):
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("return document.body.dataset.ready") == "yes")


def names_in(driver, board):
    cells = driver.find_elements(By.CSS_SELECTOR, "#board-%s tbody tr td.name" % board)
    return [c.text for c in cells]


def main():
    parser = argparse.ArgumentParser()
    for option in ("--board", "--fill", "--source", "--shots"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="kavoryn-page-")
    # run-postgres.sh points this at a throw-away PostgreSQL cluster; otherwise a SQLite file.
    db = os.environ.get("KAVORYN_BOARD_TEST_DB") or os.path.join(work, "board.sqlite")
    board = None
    driver = None
    try:
        entries = [("evolved", "Zed", 9000), ("evolved", MARKUP, 7000), ("evolved", "Ann", 5000),
                   ("waves", "Ann", 300), ("deadline", "\u30a2\u30f3", 1200)]
        fill = [args.fill, db]
        for mode, name, score in entries:
            fill += ["--entry", mode, name, str(score), "3600"]
        subprocess.run(fill, check=True)

        port = free_port()
        board = subprocess.Popen([args.board, "--listen", "127.0.0.1:%d" % port, "--db", db,
                                  "--game-data", os.path.join(args.source, "data"),
                                  "--page-dir", os.path.join(args.source, "web", "board")],
                                 stdout=open(os.path.join(work, "board.log"), "w"), stderr=subprocess.STDOUT)
        base = "http://127.0.0.1:%d" % port
        for _ in range(100):
            try:
                urllib.request.urlopen(base + "/healthz", timeout=1)
                break
            except OSError:
                time.sleep(0.1)
        # One real, verified submission too: it ranks below the filled ones.
        with open(os.path.join(args.source, "tests", "replays", "evolved.kvr"), "rb") as f:
            request = urllib.request.Request(base + "/api/v1/replays", data=f.read(), method="POST",
                                             headers={"Kavoryn-Name": "Bob", "Kavoryn-Key": "k" * 40})
        answer = json.load(urllib.request.urlopen(request, timeout=120))
        if answer["score"] != 4550 or answer["rank"] != 4:
            fail("the golden game came back as %r" % answer)

        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--user-data-dir=" + os.path.join(work, "chromium"), "--window-size=1920,1080"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        driver.get(base + "/")
        wait_ready(driver)

        expected = ["Zed", MARKUP, "Ann", "Bob"]
        if names_in(driver, "evolved") != expected:
            fail("evolved board shows %r, expected %r" % (names_in(driver, "evolved"), expected))
        ranks = [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#board-evolved tbody td.rank")]
        if ranks != ["1", "2", "3", "4"]:
            fail("ranks read %r" % ranks)
        if names_in(driver, "waves") != ["Ann"] or names_in(driver, "deadline") != ["\u30a2\u30f3"]:
            fail("the other boards show %r and %r" % (names_in(driver, "waves"), names_in(driver, "deadline")))
        if driver.find_elements(By.CSS_SELECTOR, "#view img[src='x']"):
            fail("a player's name became an element")
        if len(driver.find_elements(By.CSS_SELECTOR, "#board-evolved td.verified")) != 4:
            fail("every entry should carry the verified mark")
        downloads = driver.find_elements(By.CSS_SELECTOR, "#board-evolved td.links a[download]")
        if len(downloads) != 4 or "/api/v1/replays/" not in downloads[3].get_attribute("href"):
            fail("each entry should link its replay")
        driver.save_screenshot(os.path.join(args.shots, "board-1920.png"))

        driver.find_element(By.LINK_TEXT, MARKUP).click()  # the markup name's own page
        wait_ready(driver)
        heading = driver.find_element(By.CSS_SELECTOR, "#player h2").get_attribute("textContent")
        if heading != MARKUP:  # textContent: the heading is shown in capitals
            fail("the player page's heading reads %r" % heading)
        driver.get(base + "/#player/Ann")
        wait_ready(driver)
        modes = [c.text for c in driver.find_elements(By.CSS_SELECTOR, "#player tbody td.name")]
        if modes != ["Evolved", "Waves"]:
            fail("Ann's page lists %r" % modes)
        try:
            driver.switch_to.alert
            fail("a script from a name ran: an alert is open")
        except NoAlertPresentException:
            pass
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        if errors:
            fail("console errors: %r" % errors)

        driver.set_window_size(390, 844)
        driver.get(base + "/")
        wait_ready(driver)
        driver.save_screenshot(os.path.join(args.shots, "board-phone.png"))
        width = driver.execute_script("return document.documentElement.scrollWidth")
        if width > 400:
            fail("the page is %d px wide on a 390 px phone" % width)
        print("page test: passed; screenshots in " + args.shots)
    finally:
        if driver:
            driver.quit()
        if board:
            board.terminate()
            board.wait(30)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
