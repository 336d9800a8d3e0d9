# make run    installs what is missing, builds a Release and starts the game
# make test   installs what is missing, builds and runs every test
# make bench  builds and runs the benchmark
# make assets regenerates data/ (needs the generator's extra libraries)
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps build run test bench assets clean golden-replays bench-replay

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd data && ../$(BUILD)/kavoryn

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cd data && ../$(BUILD)/kavoryn_bench

assets:
	@bash scripts/install-deps.sh --assets
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target kavoryn_assetgen
	$(BUILD)/kavoryn_assetgen data $(BUILD)/contact

clean:
	rm -rf $(BUILD)

# Re-records the golden replays under tests/replays after an intended change in the game.
golden-replays: build
	cd $(BUILD) && SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy KAVORYN_RECORD_GOLDEN=1 \
	  ./kavoryn_tests --gtest_filter=GoldenReplays.Record

# Replay figures: recording cost, allocations, --verify time on a five-minute game.
bench-replay: build
	cd data && ../$(BUILD)/kavoryn_replay_bench
