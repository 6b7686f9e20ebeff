# Two entry points for a new machine: `make run` and `make test` (see README.md).
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build install clean

deps:
	tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/Zorvent/prjZorvent

# The program's entry and icon in the user's application menu; the program runs from $(BUILD_DIR)/Zorvent.
install: build
	tools/install-desktop-entry.sh $(BUILD_DIR)/Zorvent

test: build
	tools/run-tests.sh $(BUILD_DIR)

bench:
	tools/install-deps.sh --bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DZORVENT_TESTS=OFF -DZORVENT_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	tools/run-bench.sh $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
