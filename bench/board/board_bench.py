#!/usr/bin/python3
"""The board's figures, on loopback only, every part bounded in count and time. Prints figures;
asserts nothing about speed.
  1. verifications per second per core: the golden Evolved game submitted N times to a board,
     timed by the processor time of the board and its verifier processes; and per second of wall
     time with one verifier process and with one per core (at most 8);
  2. a top-100 page and a player lookup with ENTRIES stored entries on one board (filled
     directly, not verified), on SQLite and on PostgreSQL: wrk at 64 connections;
  3. accepted submissions kept across KILLS kill -9s of the board under load (SQLite);
  4. HOSTILE damaged or hostile uploads: every one answered with a JSON refusal, the board alive;
  5. VERIFIER_KILLS kill -9s of a verifier process mid-verification, and one of a whole board
     holding a job: the time until the job is verified all the same;
  6. the top-100 page at 64 connections again with SLOW slow clients held open beside the load
     (idle partial request lines and one-byte-a-second drips, from many loopback addresses,
     each replaced as soon as the board cuts it off).
Usage: board_bench.py --board B --fill F --source DIR [--entries N] [--kills N] [--verifications N]
                      [--hostile N] [--verifier-kills N] [--slow N]
                      [--skip verify,pages,kills,hostile,verifier-kills,slow] [--postgres-script run-postgres.sh]"""
import argparse
import json
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Board:
    """One kavoryn-board process on a free loopback port."""

    def __init__(self, args, db, *extra, port=None):
        self.port = port or free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        self.log = open(os.path.join(args.work, "board-%d.log" % self.port), "a")
        self.proc = subprocess.Popen(
            [args.board, "--listen", "127.0.0.1:%d" % self.port, "--db", db,
             "--game-data", os.path.join(args.source, "data"), "--page-dir", os.path.join(args.source, "web", "board"),
             "--key-burst", "100000", "--address-burst", "100000", *extra],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                urllib.request.urlopen(self.base + "/healthz", timeout=1)
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the board did not start: see " + self.log.name)

    def children(self):
        """The verifier processes this board started."""
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    fields = open("/proc/%s/stat" % entry).read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == self.proc.pid:
                    found.append(int(entry))
        return found

    def cpu_seconds(self):
        """The board's processor time and its verifiers' (they do the verifying)."""
        total = 0.0
        for pid in [self.proc.pid] + self.children():
            try:
                fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        return total

    def stop(self, kill=False):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL if kill else signal.SIGTERM)
            self.proc.wait(60)


def submit(base, body, name, key, timeout=120):
    request = urllib.request.Request(base + "/api/v1/replays", data=body, method="POST",
                                     headers={"Kavoryn-Name": name, "Kavoryn-Key": key})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as r:
            return r.status, json.load(r)
    except urllib.error.HTTPError as e:
        return e.code, json.load(e)


def golden(args):
    with open(os.path.join(args.source, "tests", "replays", "evolved.kvr"), "rb") as f:
        return f.read()


def bench_verify(args):
    db = os.path.join(args.work, "verify.sqlite")
    board = Board(args, db)
    body = golden(args)
    try:
        before, started = board.cpu_seconds(), time.time()
        for i in range(args.verifications):
            status, answer = submit(board.base, body, "pilot-%d" % i, "k%039d" % i)
            if status != 201:
                raise RuntimeError("refused: %r" % answer)
        cpu, wall = board.cpu_seconds() - before, time.time() - started
    finally:
        board.stop()
    n = args.verifications
    print("verify: %d submissions of the golden Evolved game (%d frames of play, 702 session frames)" % (n, 602))
    print("verify:   %.3f s processor time each (the board and its verifier processes, key hash and database included), "
          "%.2f verifications per second per core; %.3f s wall each" % (cpu / n, n / cpu, wall / n))


def bench_verifier_kills(args):
    """kill -9 of a verifier process mid-verification, then of a whole board holding a job: the
    time until the job is verified all the same."""
    db = os.path.join(args.work, "verifier-kills.sqlite")
    body = golden(args)
    board = Board(args, db, "--verifiers", "1")
    after_kill = []
    try:
        for i in range(args.verifier_kills):
            answer = {}
            t = threading.Thread(target=lambda: answer.update(r=submit(board.base, body, "kv-%d" % i, "v%039d" % i)))
            t.start()
            time.sleep(0.15)  # the job is with the verifier by now, a third of the way through
            victims = board.children()
            killed = time.time()
            for pid in victims:
                os.kill(pid, signal.SIGKILL)
            t.join(180)
            if answer.get("r", (0,))[0] != 201:
                raise RuntimeError("after the kill: %r" % (answer.get("r"),))
            after_kill.append(time.time() - killed)
    finally:
        board.stop()
    with open(board.log.name) as log:
        mid_job = log.read().count("killed by signal 9 (attempt")
    after_kill.sort()
    print("verifier-kills: %d kill -9s of the verifier (%d of them holding the job): job answered 201 after "
          "median %.2f s, max %.2f s" % (len(after_kill), mid_job, after_kill[len(after_kill) // 2], after_kill[-1]))

    dying = Board(args, db, "--verifiers", "1")
    other = Board(args, db, "--verifiers", "1")
    try:
        # The first board takes the job (its verifier is busy with it) and dies with it.
        for pid in other.children():
            os.kill(pid, signal.SIGSTOP)  # until then, keep the other board's verifier out of the race
        def doomed():
            try:
                submit(dying.base, body, "orphan", "o" * 40, timeout=30)
            except OSError:
                pass  # its board is killed before it can answer
        t = threading.Thread(target=doomed)
        t.start()
        time.sleep(0.15)
        dying.stop(kill=True)
        killed = time.time()
        for pid in other.children():
            os.kill(pid, signal.SIGCONT)
        t.join(60)
        took = None
        while time.time() - killed < 60:
            try:
                with urllib.request.urlopen(other.base + "/api/v1/players/orphan", timeout=5) as r:
                    if json.load(r)["bests"]:
                        took = time.time() - killed
                        break
            except urllib.error.HTTPError:
                pass
            time.sleep(0.05)
    finally:
        other.stop()
    print("verifier-kills: a board killed holding a job: verified by another board %s after the kill"
          % ("%.2f s" % took if took is not None else "not within 60 s"))


def bench_verify_parallel(args):
    """Verifications per second of wall time with one verifier process and with one per core (at
    most 8), 4 submitting clients per verifier."""
    body = golden(args)
    cores = len(os.sched_getaffinity(0))
    for verifiers in sorted({1, min(8, cores)}):
        board = Board(args, os.path.join(args.work, "parallel-%d.sqlite" % verifiers), "--verifiers", str(verifiers),
                      "--queue-limit", "1000")
        n = 6 * verifiers
        failures = []
        try:
            started = time.time()
            def send(i):
                status, answer = submit(board.base, body, "par-%d" % i, "p%039d" % i)
                if status != 201:
                    failures.append(answer)
            threads = [threading.Thread(target=send, args=(i,)) for i in range(n)]
            for t in threads:
                t.start()
            for t in threads:
                t.join(300)
            wall = time.time() - started
        finally:
            board.stop()
        print("verify-parallel: %d verifier process%s: %d submissions in %.2f s, %.2f verifications per second%s"
              % (verifiers, "" if verifiers == 1 else "es", n, wall, n / wall,
                 "" if not failures else ", %d refused: %r" % (len(failures), failures[0])))


def wrk(url, seconds, script=None):
    command = ["wrk", "-t2", "-c64", "-d%ds" % seconds, "--latency", "--timeout", "5s"]
    if script:
        command += ["-s", script]
    out = subprocess.run(command + [url], capture_output=True, text=True, timeout=seconds + 60).stdout
    rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    lat = {}
    for pct in ("50", "99"):
        m = re.search(r"\s%s%%\s+([\d.]+)(us|ms|s)\b" % pct, out)
        scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[m.group(2)]
        lat[pct] = float(m.group(1)) * scale
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    return rps, lat["50"], lat["99"], int(errors.group(1)) if errors else 0


def bench_pages(args, label, db):
    started = time.time()
    subprocess.run([args.fill, db, str(args.entries), "--one-mode"], check=True, stdout=subprocess.DEVNULL)
    print("pages[%s]: %d entries on the Evolved board, filled in %.0f s" % (label, args.entries, time.time() - started))
    if db.startswith("postgres"):
        # After a million inserts autovacuum would otherwise run during the measurement.
        subprocess.run(["psql", "-q", "-d", db, "-c", "VACUUM ANALYZE"], check=True)
    board = Board(args, db, "--verifiers", "0")
    lua = os.path.join(args.work, "players.lua")
    with open(lua, "w") as f:
        f.write('math.randomseed(7)\nrequest = function()\n'
                '  return wrk.format("GET", "/api/v1/players/pilot-" .. math.random(0, %d))\nend\n' % (args.entries - 1))
    try:
        for what, url, script in (("top-100 page", board.base + "/api/v1/boards/evolved?limit=100", None),
                                  ("player lookup", board.base + "/", lua)):
            before = board.cpu_seconds()
            rps, p50, p99, bad = wrk(url, args.seconds, script)
            print("pages[%s]: %-13s %8.0f requests/s  p50 %6.2f ms  p99 %6.2f ms  non-2xx %d  (board cpu %.0f%% of a core)"
                  % (label, what, rps, p50, p99, bad, 100 * (board.cpu_seconds() - before) / args.seconds))
    finally:
        board.stop()


def bench_kills(args):
    db = os.path.join(args.work, "kills.sqlite")
    body = golden(args)
    port = free_port()
    accepted, lock, stop = [], threading.Lock(), threading.Event()

    def sender(n):
        i = 0
        while not stop.is_set():
            i += 1
            try:
                status, answer = submit("http://127.0.0.1:%d" % port, body, "killer-%d" % n, "k%039d" % n, timeout=30)
                if status == 201:
                    with lock:
                        accepted.append(answer["id"])
            except Exception:  # the board died mid-answer (that is the test): try again
                time.sleep(0.05)

    threads = [threading.Thread(target=sender, args=(n,)) for n in range(args.senders)]
    board = Board(args, db, port=port)
    for t in threads:
        t.start()
    started = time.time()
    try:
        for k in range(args.kills):
            # Kill at a random moment once this board has answered at least one 201 (or after
            # 20 s): replays left queued by killed requests are verified first after a restart,
            # and a fixed cadence would kill every board before it answers anyone.
            with lock:
                seen = len(accepted)
            waited = time.time()
            while time.time() - waited < 20:
                with lock:
                    if len(accepted) > seen:
                        break
                time.sleep(0.05)
            time.sleep(random.uniform(0.0, 1.0))
            board.stop(kill=True)
            board = Board(args, db, port=port)
    finally:
        stop.set()
        for t in threads:
            t.join(60)
    lost = [i for i in accepted
            if urllib.request.urlopen(board.base + "/api/v1/entries/%d" % i, timeout=10).status != 200]
    board.stop()
    print("kills: %d kill -9s in %.0f s under %d submitting clients: %d submissions answered 201, %d of them lost"
          % (args.kills, time.time() - started, args.senders, len(accepted), len(lost)))


def hostile_bodies(good, rng):
    """Damaged and hostile uploads that never reach verification (each is refused before it)."""
    import zlib

    def reseal(b):
        b = bytearray(b)
        b[-4:] = (zlib.crc32(bytes(b[:-4])) & 0xFFFFFFFF).to_bytes(4, "little")
        return bytes(b)

    kind = rng.randrange(8)
    key = "h%039d" % rng.randrange(10 ** 6)
    name = "hostile-%d" % rng.randrange(10 ** 6)
    if kind == 0:  # bytes flipped, checksum left as it was
        b = bytearray(good)
        for _ in range(rng.randrange(1, 8)):
            b[rng.randrange(len(b))] ^= 1 << rng.randrange(8)
        return bytes(b), name, key
    if kind == 1:  # cut anywhere
        return good[:rng.randrange(len(good))], name, key
    if kind == 2:  # random bytes
        return bytes(rng.randrange(256) for _ in range(rng.randrange(2000))), name, key
    if kind == 3:  # a header field out of range, checksum recomputed
        b = bytearray(good)
        at, value = rng.choice([(6, 7), (7, 1), (12, 0), (16, 0xFFFFFFFF), (20, 0xFFFFFFF0), (24, 0x7FFFFFFF)])
        if value > 255:
            b[at:at + 4] = value.to_bytes(4, "little")
        else:
            b[at] = value
        return reseal(b), name, key
    if kind == 4:  # not from the program's start, or too long, checksum recomputed
        b = bytearray(good)
        if rng.random() < 0.5:
            b[8:12] = rng.randrange(2, 2 ** 32).to_bytes(4, "little")
        else:
            e = 432001 + rng.randrange(10 ** 6)
            b[12:16] = e.to_bytes(4, "little")
            b[16:20] = (e - 601).to_bytes(4, "little")
        return reseal(b), name, key
    if kind == 5:  # names that must be refused
        bad = rng.choice(["", "   ", "x" * 25, "a\u200bb", "a\u202eb", "\ufeffa", "a\x07b", "a\u2028b"])
        return good, bad, key
    if kind == 6:  # keys that must be refused
        return good, name, rng.choice(["", "short", "k" * 129, "k" * 20 + " " + "k" * 20])
    return b"\0" * (1024 * 1024 + rng.randrange(1, 4096)), name, key  # over 1 MiB


def bench_hostile(args):
    import http.client
    db = os.path.join(args.work, "hostile.sqlite")
    board = Board(args, db)
    good = golden(args)
    rng = random.Random(11)
    statuses, bad_answers = {}, 0
    connection = http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
    started = time.time()
    try:
        for _ in range(args.hostile):
            body, name, key = hostile_bodies(good, rng)
            headers = {"Kavoryn-Name": name.encode("utf-8").decode("latin-1"), "Kavoryn-Key": key}
            try:
                connection.request("POST", "/api/v1/replays", body=body, headers=headers)
            except ValueError:  # http.client will not send a control character in a header
                statuses["unsendable"] = statuses.get("unsendable", 0) + 1
                continue
            except (OSError, http.client.HTTPException):
                connection.close()
                connection = http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
                statuses["closed"] = statuses.get("closed", 0) + 1
                continue
            try:
                response = connection.getresponse()
                text = response.read()
            except (OSError, http.client.HTTPException):
                connection.close()  # the board may close a connection after a refusal: open another
                connection = http.client.HTTPConnection("127.0.0.1", board.port, timeout=30)
                statuses["closed"] = statuses.get("closed", 0) + 1
                continue
            statuses[response.status] = statuses.get(response.status, 0) + 1
            try:
                if "error" not in json.loads(text) or response.status < 400:
                    bad_answers += 1
            except ValueError:
                bad_answers += 1
        alive = board.proc.poll() is None and urllib.request.urlopen(board.base + "/healthz", timeout=5).status == 200
    finally:
        board.stop()
    print("hostile: %d damaged or hostile uploads in %.0f s: answers %s; %d not a JSON refusal; board %s"
          % (args.hostile, time.time() - started, dict(sorted(statuses.items(), key=str)), bad_answers,
             "alive (0 crashes)" if alive else "DOWN"))


class SlowCrowd:
    """COUNT slow clients kept open: half idle after a partial request line, half dripping a
    header byte a second; one the board closes is opened again."""

    def __init__(self, port, count):
        self.port, self.count, self.stopped = port, count, threading.Event()
        self.sockets = [None] * count
        self.reopened = 0
        self.thread = threading.Thread(target=self.keep, daemon=True)
        self.thread.start()

    def open(self, i):
        s = socket.socket()
        s.settimeout(2)
        s.bind(("127.0.0.%d" % (10 + i % 240), 0))
        s.connect(("127.0.0.1", self.port))
        s.sendall(b"GET /api/v1/boards/evolved HTTP/1.1\r\nHo")
        return s

    def keep(self):
        while not self.stopped.is_set():
            for i in range(self.count):
                s = self.sockets[i]
                try:
                    if s is None:
                        self.sockets[i] = self.open(i)
                        continue
                    if i % 2:
                        s.send(b"s")
                except OSError:
                    s.close()
                    self.sockets[i] = None
                    self.reopened += 1
            self.stopped.wait(1.0)

    def open_now(self):
        return sum(1 for s in self.sockets if s is not None)

    def close(self):
        self.stopped.set()
        self.thread.join()
        for s in self.sockets:
            if s:
                s.close()


def bench_slow(args):
    db = os.path.join(args.work, "slow.sqlite")
    subprocess.run([args.fill, db, "10000", "--one-mode"], check=True, stdout=subprocess.DEVNULL)
    board = Board(args, db, "--verifiers", "0")
    url = board.base + "/api/v1/boards/evolved?limit=100"
    try:
        rps, p50, p99, bad = wrk(url, args.seconds)
        print("slow[none]:    top-100 page %8.0f requests/s  p50 %6.2f ms  p99 %6.2f ms  non-2xx %d" % (rps, p50, p99, bad))
        crowd = SlowCrowd(board.port, args.slow)
        try:
            time.sleep(3)
            held = crowd.open_now()
            rps, p50, p99, bad = wrk(url, args.seconds)
            print("slow[%d open]: top-100 page %8.0f requests/s  p50 %6.2f ms  p99 %6.2f ms  non-2xx %d"
                  "  (%d slow clients at the start, %d cut off and reopened)"
                  % (args.slow, rps, p50, p99, bad, held, crowd.reopened))
        finally:
            crowd.close()
    except Exception as e:
        print("slow[%d open]: failed: %r" % (args.slow, e))
    finally:
        board.stop()


def main():
    parser = argparse.ArgumentParser()
    for option in ("--board", "--fill", "--source"):
        parser.add_argument(option, required=True)
    parser.add_argument("--entries", type=int, default=1000000)
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--verifications", type=int, default=20)
    parser.add_argument("--verifier-kills", type=int, default=10)
    parser.add_argument("--seconds", type=int, default=15)
    parser.add_argument("--hostile", type=int, default=10000)
    parser.add_argument("--senders", type=int, default=3)
    parser.add_argument("--slow", type=int, default=512)
    parser.add_argument("--skip", default="")
    parser.add_argument("--keep", action="store_true", help="keep the work folder (logs, databases)")
    parser.add_argument("--postgres-url", default="")
    args = parser.parse_args()
    args.work = tempfile.mkdtemp(prefix="kavoryn-board-bench-")
    skip = args.skip.split(",")
    try:
        if "verify" not in skip:
            bench_verify(args)
            bench_verify_parallel(args)
        if "pages" not in skip:
            bench_pages(args, "sqlite", os.path.join(args.work, "pages.sqlite"))
            url = args.postgres_url or os.environ.get("KAVORYN_BOARD_TEST_DB", "")
            if url:
                bench_pages(args, "postgresql", url)
            else:
                print("pages[postgresql]: skipped (run through tests/board/run-postgres.sh)")
        if "kills" not in skip:
            bench_kills(args)
        if "verifier-kills" not in skip:
            bench_verifier_kills(args)
        if "hostile" not in skip:
            bench_hostile(args)
        if "slow" not in skip:
            bench_slow(args)
    finally:
        if not args.keep:
            shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
