#!/usr/bin/python3
"""kavoryn-board under the attacks a hostile player can make from one machine, on loopback, each a
row of the table at the bottom, each against a board of its own so its peak memory is its own:
slow and idle clients by the hundred, header and Range floods, a burst of first submissions,
SIGTERM while slow clients hang on, pipelining, methods no route takes, the limits on headers,
the request line and connections per address. Every row is bounded in connections and seconds.
The clients come from many loopback addresses (127.0.0.0/8 is all loopback on Linux), as an
attack from many machines would.
    attack_test.py --board BOARD --source SOURCE_DIR [--only NAME] [--plain]
--plain passes the board no option it may not know (to measure an older board: every row still
runs and prints its figures, and fails where that board fails)."""
import argparse
import http.client
import os
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

MEMORY_LIMIT_MB = 256
KEY = "0123456789abcdef0123456789abcdef"  # 32 characters, made unique per use below


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def source_address(i):
    # 127.0.0.10 to 127.0.0.249: never the board's own 127.0.0.1.
    return "127.0.0.%d" % (10 + i % 240)


def connect(port, i, timeout=10):
    s = socket.socket()
    s.settimeout(timeout)
    s.bind((source_address(i), 0))
    s.connect(("127.0.0.1", port))
    return s


class Board:
    def __init__(self, args, work, extra=()):
        self.port = free_port()
        self.work = work
        db = os.path.join(work, "board-%d.sqlite" % self.port)
        command = [args.board, "--listen", "127.0.0.1:%d" % self.port, "--db", db,
                   "--game-data", os.path.join(args.source, "data"),
                   "--page-dir", os.path.join(args.source, "web", "board")]
        if not args.plain:
            command += ["--metrics-listen", "off"]
            command += list(extra)
        self.log = open(os.path.join(work, "log-%d" % self.port), "w")
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT)
        end = time.time() + 20
        while time.time() < end:
            try:
                urllib.request.urlopen("http://127.0.0.1:%d/healthz" % self.port, timeout=1).read()
                return
            except Exception:
                time.sleep(0.05)
        raise RuntimeError("the board did not start")

    def peak_mb(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024.0
        return 0.0

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(15)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def read_board(port, timeout=30):
    """An ordinary read: (status, seconds)."""
    began = time.time()
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        c.request("GET", "/api/v1/boards/evolved")
        r = c.getresponse()
        r.read()
        return r.status, time.time() - began
    except Exception:
        return None, time.time() - began
    finally:
        c.close()


def submit(port, body, name, key, timeout=60, source=0):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout, source_address=(source_address(source), 0))
    try:
        c.request("POST", "/api/v1/replays", body=body,
                  headers={"Kavoryn-Name": name, "Kavoryn-Key": key,
                           "Content-Type": "application/octet-stream"})
        r = c.getresponse()
        return r.status, r.read()
    except Exception as e:
        return None, str(e).encode()
    finally:
        c.close()


class Crowd:
    """Slow clients held open: idle partial request lines, header drips and body drips."""

    def __init__(self, port, idle=0, drips=0, uploads=0, first=0):
        self.sockets, self.dripping, self.stopped = [], set(), threading.Event()
        self.open = set()  # every client the board has not let go of
        n = first
        for _ in range(idle):
            s = connect(port, n)
            s.sendall(b"GET /api/v1/boards/evolved HTTP/1.1\r\nHo")
            self.sockets.append(s)
            n += 1
        for _ in range(drips):
            s = connect(port, n)
            s.sendall(b"GET /api/v1/boards/evolved HTTP/1.1\r\n")
            self.sockets.append(s)
            self.dripping.add(s)
            n += 1
        for i in range(uploads):
            s = connect(port, n)
            s.sendall(("POST /api/v1/replays HTTP/1.1\r\nHost: x\r\nKavoryn-Name: Slow%d\r\n"
                       "Kavoryn-Key: %s%04d\r\nContent-Type: application/octet-stream\r\n"
                       "Content-Length: 100000\r\n\r\nK" % (i, KEY, i)).encode())
            self.sockets.append(s)
            self.dripping.add(s)
            n += 1
        self.open = set(self.sockets)
        for s in self.sockets:
            s.setblocking(False)  # a look for the board's answer must not wait
        self.thread = threading.Thread(target=self.drip, daemon=True)
        self.thread.start()

    def drip(self):
        # A byte a second each; a client the board has closed is seen within 0.1 s.
        ticks = 0
        while not self.stopped.wait(0.1):
            ticks += 1
            for s in list(self.open):
                try:
                    s.recv(1, socket.MSG_PEEK)
                    self.let_go(s)  # an answer (408, 503) or the end: the board let go
                    continue
                except BlockingIOError:
                    pass
                except OSError:
                    self.let_go(s)
                    continue
                if s in self.dripping and ticks % 10 == 0:
                    try:
                        s.send(b"X")
                    except OSError:
                        self.let_go(s)

    def let_go(self, s):
        self.open.discard(s)
        self.dripping.discard(s)

    def open_count(self):
        return len(self.open)

    def close(self):
        self.stopped.set()
        self.thread.join()
        for s in self.sockets:
            s.close()


# --- the rows ---------------------------------------------------------------------------------

def slow_clients(args, work, replays):
    board = Board(args, work)
    crowd = None
    try:
        crowd = Crowd(board.port, idle=512, drips=96, uploads=96)
        time.sleep(1.5)  # every slow client has sent and dripped at least once
        status, took = read_board(board.port)
        sub, answer = submit(board.port, replays["evolved"], "Honest", KEY + "honest")
        held = crowd.open_count()
        ok = status == 200 and took < 0.2 and sub == 201 and held == 704
        return ok, "with 512 idle, 96 dripping, 96 slow uploads (%d held open): read %s in %.0f ms, submission %s" % (
            held, status, took * 1000, sub)
    finally:
        if crowd:
            crowd.close()
        board.stop()


def drip_deadline(args, work, replays):
    board = Board(args, work, ["--header-timeout", "2", "--body-timeout", "2"])
    crowd = None
    try:
        crowd = Crowd(board.port, drips=4, uploads=4)
        began = time.time()
        while crowd.open_count() and time.time() - began < 8:
            time.sleep(0.1)
        took = time.time() - began
        ok = crowd.open_count() == 0 and took < 3.5
        return ok, "clients dripping a byte a second against 2 s deadlines: cut after %.1f s (%d left)" % (
            took, crowd.open_count())
    finally:
        if crowd:
            crowd.close()
        board.stop()


def header_flood(args, work, replays):
    board = Board(args, work)
    try:
        def flood(i):
            try:
                s = connect(board.port, i, timeout=5)
                s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\n")
                line = b"X-Flood: " + b"a" * 90 + b"\r\n"
                chunk = line * 1000
                for _ in range(1500):  # 1.5 M headers, 150 MB, unless the board stops reading
                    s.sendall(chunk)
            except OSError:
                pass
        threads = [threading.Thread(target=flood, args=(i,)) for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(60)
        peak = board.peak_mb()
        status, took = read_board(board.port)
        return peak < MEMORY_LIMIT_MB and status == 200, "four GETs of 1.5 M headers: peak RSS %.0f MB" % peak
    finally:
        board.stop()


def range_flood(args, work, replays):
    web = os.path.join(work, "web-range")
    os.makedirs(web, exist_ok=True)
    for page in ("play.html", "watch.html"):
        with open(os.path.join(web, page), "w") as f:
            f.write("<!DOCTYPE html><title>%s</title>" % page)
    size = 4 << 20
    with open(os.path.join(web, "kavoryn.wasm"), "wb") as f:
        f.write(os.urandom(size))
    board = Board(args, work, ["--web-root", web] if not args.plain else [])
    if args.plain:
        board.stop()
        board = Board(args, work)
    try:
        header = "bytes=" + ",".join(["0-"] * 2000)
        results = []

        def ask():
            c = http.client.HTTPConnection("127.0.0.1", board.port, timeout=60)
            try:
                c.request("GET", "/web/kavoryn.wasm", headers={"Range": header})
                r = c.getresponse()
                got = 0
                while True:
                    chunk = r.read(1 << 20)
                    if not chunk:
                        break
                    got += len(chunk)
                results.append((r.status, got))
            except Exception:
                results.append((None, 0))
            finally:
                c.close()
        threads = [threading.Thread(target=ask) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(120)
        peak = board.peak_mb()
        most = max(got for _, got in results) if results else 0
        statuses = sorted(set(str(s) for s, _ in results))
        ok = peak < MEMORY_LIMIT_MB and most <= size and all(s in (200, 206, 416) for s, _ in results)
        return ok, "8 requests of 2,000 ranges on a 4 MiB file: %s, largest answer %.1f MB, peak RSS %.0f MB" % (
            "/".join(statuses), most / 1e6, peak)
    finally:
        board.stop()


def first_submissions(args, work, replays):
    # Nothing is verified (a queue of 0): what is measured is the key hashes of 96 new players.
    board = Board(args, work, ["--queue-limit", "0", "--address-burst", "1000"])
    try:
        results = []

        def one(i):
            status, _ = submit(board.port, replays["evolved"], "First%d" % i, KEY + "first%04d" % i, timeout=120,
                               source=i)
            results.append(status)
        threads = [threading.Thread(target=one, args=(i,)) for i in range(96)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(180)
        peak = board.peak_mb()
        answered = sum(1 for s in results if s is not None)
        ok = peak < MEMORY_LIMIT_MB and answered == 96
        return ok, "96 concurrent first submissions (Argon2id, 19 MiB each): %d answered, peak RSS %.0f MB" % (
            answered, peak)
    finally:
        board.stop()


def sigterm_under_slow(args, work, replays):
    board = Board(args, work)
    crowd = None
    try:
        crowd = Crowd(board.port, idle=256, drips=96, uploads=20)
        time.sleep(1.5)
        began = time.time()
        board.process.send_signal(signal.SIGTERM)
        try:
            code = board.process.wait(30)
        except subprocess.TimeoutExpired:
            code = None
        took = time.time() - began
        return code == 0 and took < 10, "SIGTERM with 256 idle, 96 dripping, 20 uploading: exit %s after %.1f s" % (
            code, took)
    finally:
        if crowd:
            crowd.close()
        board.stop()


def pipelined(args, work, replays):
    board = Board(args, work)
    try:
        s = connect(board.port, 0)
        paths = ["/healthz", "/api/v1/boards/waves", "/api/v1/boards/chess", "/api/v1/entries/1", "/healthz"]
        wire = "".join("GET %s HTTP/1.1\r\nHost: x\r\n\r\n" % p for p in paths[:-1])
        wire += "GET %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % paths[-1]
        s.sendall(wire.encode())
        data = b""
        end = time.time() + 10
        while time.time() < end:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        s.close()
        answers = re.split(rb"(?=HTTP/1\.1 \d{3} )", data)[1:]
        statuses = [int(a.split()[1]) for a in answers]
        expected = [200, 200, 404, 404, 200]
        in_order = (statuses == expected and b'"waves"' in answers[1] and b"no such mode" in answers[2]
                    and b"no such entry" in answers[3])
        return in_order, "five pipelined GETs answered %s" % statuses
    finally:
        board.stop()


def other_methods(args, work, replays):
    board = Board(args, work)
    try:
        answers = []
        for method, path, body in [("PUT", "/api/v1/replays", None), ("DELETE", "/api/v1/replays", None),
                                   ("OPTIONS", "/api/v1/boards/evolved", None), ("DELETE", "/healthz", None)]:
            s = connect(board.port, len(answers))
            began = time.time()
            wire = "%s %s HTTP/1.1\r\nHost: x\r\n" % (method, path)
            # PUT without a body still says how long a body it would send, as clients do.
            wire += "Content-Length: 100\r\n\r\n" if method == "PUT" else "\r\n"
            s.sendall(wire.encode())
            head = b""
            try:
                while b"\r\n\r\n" not in head:
                    chunk = s.recv(4096)
                    if not chunk:
                        break
                    head += chunk
            except socket.timeout:
                pass
            took = time.time() - began
            s.close()
            status = int(head.split()[1]) if head.startswith(b"HTTP/1.1 ") else None
            allow = b"\r\nallow:" in head.lower()
            answers.append((method, path, status, allow, took))
        ok = all(st == 405 and allow and took < 1 for _, _, st, allow, took in answers)
        return ok, "; ".join("%s %s: %s%s in %.0f ms" % (m, p, st, " with Allow" if a else "", t * 1000)
                             for m, p, st, a, t in answers)
    finally:
        board.stop()


def header_limits(args, work, replays):
    board = Board(args, work)
    try:
        cases = [("65 headers", "GET /healthz HTTP/1.1\r\n" + "".join("X-%d: y\r\n" % i for i in range(65)), 431),
                 ("a 20 KB header", "GET /healthz HTTP/1.1\r\nX-Big: " + "b" * 20000 + "\r\n", 431),
                 ("a 5,000-byte target", "GET /healthz?" + "q" * 5000 + " HTTP/1.1\r\n", 414),
                 ("64 headers", "GET /healthz HTTP/1.1\r\n" + "".join("X-%d: y\r\n" % i for i in range(63)), 200)]
        seen = []
        for i, (name, head, want) in enumerate(cases):
            s = connect(board.port, i)
            try:
                s.sendall((head + "Host: x\r\n\r\n").encode())
                answer = s.recv(4096)
            except OSError:
                answer = b""
            s.close()
            status = int(answer.split()[1]) if answer.startswith(b"HTTP/1.1 ") else None
            seen.append((name, status, want))
        return all(st == want for _, st, want in seen), ", ".join("%s: %s" % (n, st) for n, st, _ in seen)
    finally:
        board.stop()


def per_address(args, work, replays):
    board = Board(args, work, ["--max-connections-per-address", "8"])
    held = []
    try:
        for _ in range(8):
            held.append(connect(board.port, 0))
        time.sleep(0.2)
        extra = connect(board.port, 0)
        try:
            refused = extra.recv(4096)
        except OSError:
            refused = b""
        extra.close()
        status, _ = read_board(board.port)  # from 127.0.0.1: another address
        ok = refused.startswith(b"HTTP/1.1 503") and status == 200
        return ok, "a 9th connection from one address (limit 8): %s; another address: %s" % (
            refused.split(b"\r\n")[0].decode() or "closed", status)
    finally:
        for s in held:
            s.close()
        board.stop()


ROWS = [
    ("slow-clients", slow_clients),
    ("drip-deadline", drip_deadline),
    ("header-flood", header_flood),
    ("range-flood", range_flood),
    ("first-submissions", first_submissions),
    ("sigterm-under-slow-clients", sigterm_under_slow),
    ("pipelined", pipelined),
    ("other-methods", other_methods),
    ("header-limits", header_limits),
    ("connections-per-address", per_address),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--board", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--only", action="append")
    parser.add_argument("--plain", action="store_true")
    args = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(max(soft, 4096), hard), hard))
    replays = {}
    for mode in ("evolved", "deadline", "waves"):
        with open(os.path.join(args.source, "tests", "replays", mode + ".kvr"), "rb") as f:
            replays[mode] = f.read()
    work = tempfile.mkdtemp(prefix="kavoryn-attack-")
    failed = []
    try:
        for name, row in ROWS:
            if args.only and name not in args.only:
                continue
            began = time.time()
            try:
                ok, figures = row(args, work, replays)
            except Exception as e:
                ok, figures = False, "raised %r" % e
            print("%-28s %s  %s (%.1f s)" % (name, "ok    " if ok else "FAILED", figures, time.time() - began),
                  flush=True)
            if not ok:
                failed.append(name)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failed:
        print("attack test: FAILED: " + ", ".join(failed))
        return 1
    print("attack test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
