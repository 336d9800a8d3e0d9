# make run      installs what playing needs, builds the game alone and starts it from data/
# make test     installs what testing needs too, builds everything and runs every test
# make check    the same build, then the quick tier alone: the GoogleTest suites and the headless checks
# make bench    builds and runs the benchmark
# make trig-check  every float input and millions of doubles of the game's trigonometry against MPFR (minutes)
# make assets   regenerates data/ (needs the generator's extra libraries)
# make install  installs the game (PREFIX=/usr/local by default; DESTDIR is honoured)
# make uninstall removes what the last make install put there
# make package  builds the .debs as Debian would (hardened; the game in /usr/games, kavoryn-board beside it) in $(BUILD)/deb/
# make dist     writes the source tarball of the last commit, $(BUILD)/kavoryn-<version>.tar.gz
# make board    builds the leaderboard server and starts one on SQLite at 127.0.0.1:8080
# make web      builds the browser module, its pages and data into $(BUILD)/web
# make bench-web  the browser build's figures in headless Chromium (size, first menu frame, frame time)
# make windows  cross-compiles the Windows game on Debian into build-windows/kavoryn.exe
# make windows-package  the portable zip and the NSIS installer in build-windows/
# make test-windows  the Windows game under Wine in a fresh prefix, held to the Linux game
BUILD ?= build
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all deps test-deps configure build game run test check bench assets install uninstall package dist clean golden-replays bench-replay trig-check board bench-board web bench-web windows windows-package test-windows


all: build

deps:
	@bash scripts/install-deps.sh

test-deps:
	@bash scripts/install-deps.sh --test

# Configured once; a later configure (make test) picks up GoogleTest when it has arrived since.
$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)

configure: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DKAVORYN_WEB_JOBS=$(JOBS)

game: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: game
	cd data && ../$(BUILD)/kavoryn

# Every tier (quick, e2e, package); JOBS reaches the package test's own build of the .debs too.
test: build
	cd $(BUILD) && JOBS=$(JOBS) ctest --output-on-failure -j $(JOBS)

check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L '^quick$$'

trig-check: configure
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn_trig_check
	$(BUILD)/kavoryn_trig_check

bench: build
	cd data && ../$(BUILD)/kavoryn_bench

assets:
	@bash scripts/install-deps.sh --assets
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn_assetgen
	$(BUILD)/kavoryn_assetgen data $(BUILD)/contact

install: game
	cmake --install $(BUILD) --prefix $(PREFIX)

# CMake keeps no uninstall rule: remove exactly the files its last install listed.
uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "Nothing to uninstall: no $(BUILD)/install_manifest.txt"; exit 1; }
	xargs -d '\n' rm -f -- < $(BUILD)/install_manifest.txt

# Its own build tree with Debian's layout and hardening flags, the game's package and the board's (packaging/build-deb.sh).
package:
	@bash scripts/install-deps.sh --package
	JOBS=$(JOBS) bash packaging/build-deb.sh $(BUILD)/deb

# The same bytes every time from the same commit (scripts/make-dist.sh).
dist:
	bash scripts/make-dist.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# Re-records the golden replays under tests/replays after an intended change in the game.
golden-replays: build
	cd $(BUILD) && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy KAVORYN_RECORD_GOLDEN=1 \
	  ./kavoryn_tests --gtest_filter=GoldenReplays.Record

# Replay figures: recording cost, allocations, --verify time on a five-minute game.
bench-replay: build
	cd data && ../$(BUILD)/kavoryn_replay_bench

# A local leaderboard: SQLite in board.sqlite beside this Makefile, the game's data from data/.
# Point the game at it with board = http://127.0.0.1:8080 in kavoryn.conf (README: Leaderboard).
BOARD_DB ?= board.sqlite
BOARD_LISTEN ?= 127.0.0.1:8080
board: deps
	@bash scripts/install-deps.sh --board
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn-board
	./$(BUILD)/kavoryn-board --listen $(BOARD_LISTEN) --db $(BOARD_DB) --game-data data

# Board figures: verifications per core, top-100 and player lookups with a million entries on
# SQLite and on a throw-away PostgreSQL cluster, and 100 kill -9s under load. Several minutes.
bench-board: build
	cd $(BUILD) && bash ../tests/board/run-postgres.sh /usr/bin/python3 ../bench/board/board_bench.py \
	  --board ./kavoryn-board --fill ./kavoryn_board_fill --source ..

# The browser build alone (the desktop's build does it too once emscripten is installed).
web:
	@bash scripts/install-deps.sh --web
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(BUILD)/wasm -DCMAKE_BUILD_TYPE=Release \
	  -DKAVORYN_WEB_OUT=$(abspath $(BUILD))/web >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(BUILD)/wasm -j $(JOBS)

bench-web: web
	/usr/bin/python3 bench/web/run-web-bench.py $(BUILD)/web

# The Windows game, cross-compiled with MinGW-w64 against SDL2 built from Debian's own sources
# (scripts/windows-deps.sh caches them by version outside the tree).
WINDOWS_BUILD ?= build-windows
windows:
	@bash scripts/install-deps.sh --windows
	JOBS=$(JOBS) bash scripts/windows-build.sh $(WINDOWS_BUILD)

windows-package: windows
	bash packaging/windows/make-packages.sh $(WINDOWS_BUILD)

# Needs the Linux game too: the Windows one must print what it prints.
test-windows: windows-package
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn kavoryn_frame_trace
	bash tests/windows/check-windows.sh $(BUILD) $(WINDOWS_BUILD)
