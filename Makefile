# Entry points. Every target installs what is missing first, so each works on
# a fresh Debian 12 machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
CMAKE_ARGS ?=

.PHONY: all deps build asan test unit-test asan-test demo e2e bench fuzz fuzz-short install clean

all: build

deps:
	@scripts/install-deps

# The benchmarks have a build of their own (make bench), so the everyday build
# and CI skip compiling them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRAVELNOOK_BENCH=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAVELNOOK_SANITIZE=ON -DRAVELNOOK_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

unit-test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test: asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

test: unit-test asan-test e2e fuzz-short

demo: build
	@scripts/demo $(BUILD)

e2e: build
	@scripts/e2e $(BUILD)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DRAVELNOOK_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@scripts/bench build-bench

fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz $${FUZZ_SECONDS:-600}

fuzz-short: deps
	@JOBS=$(JOBS) scripts/fuzz $${FUZZ_SECONDS:-60}

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
