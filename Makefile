# Two entry points for a new machine: `make run` and `make test` (see README.md).
BUILD_DIR ?= build
BENCH_DIR ?= build-bench
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# WERROR=ON makes every warning an error, as CI's build does (.ci/run). Left out, warnings only show, so that
# a newer compiler with warnings of its own never stops `make run` or `make test`.
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DCMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR))

.PHONY: run test test-asan fuzz bench deps build install clean

deps:
	tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR)

build: deps $(BUILD_DIR)/CMakeCache.txt
ifneq ($(WERROR),)
	cmake -S . -B $(BUILD_DIR) $(WERROR_FLAG)
endif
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
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DZORVENT_TESTS=OFF -DZORVENT_BENCH=ON $(WERROR_FLAG)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	tools/run-bench.sh $(BENCH_DIR)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; any finding fails its test.
test-asan: deps
	cmake -S . -B $(ASAN_DIR) -DZORVENT_SANITIZE=ON $(WERROR_FLAG)
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	tools/run-tests.sh $(ASAN_DIR)

# Each fuzz target for FUZZ_SECONDS, seeded from tests/data, with AddressSanitizer and
# UndefinedBehaviorSanitizer; a crash, a leak, more than 1 s (a restore: 5 s) or 512 MB for one input
# fails it. Not part of `make test`; it installs clang first, which nothing else needs.
fuzz:
	tools/install-deps.sh --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DZORVENT_FUZZ=ON -DZORVENT_TESTS=OFF $(WERROR_FLAG)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	tools/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR) $(ASAN_DIR) $(FUZZ_DIR)
