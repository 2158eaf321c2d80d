# Entry points. Every target installs what is missing first, so each works on
# a fresh Debian 12 machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# Where file-manager modules go: prefix (under PREFIX) or system (the file
# managers' own folders, the only ones they load from).
MODULE_DIRS ?= prefix
# Every file manager's module is asked for, so a missing one stops the build
# (scripts/install-deps installs all four).
MODULES    := -DRAVELNOOK_NAUTILUS=ON -DRAVELNOOK_NEMO=ON -DRAVELNOOK_CAJA=ON -DRAVELNOOK_THUNAR=ON
export DESTDIR
CMAKE_ARGS ?=

.PHONY: all deps build asan test unit-test asan-test demo e2e bench fuzz fuzz-short install uninstall deb package-test clean

all: build

deps:
	@scripts/install-deps

# The benchmarks have a build of their own (make bench), so the everyday build
# and CI skip compiling them.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DRAVELNOOK_BENCH=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DRAVELNOOK_MODULE_DIRS=$(MODULE_DIRS) $(MODULES) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DRAVELNOOK_SANITIZE=ON -DRAVELNOOK_BENCH=OFF $(MODULES) $(CMAKE_ARGS)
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

# install puts what `make build` built into PREFIX (DESTDIR honoured) and never
# builds: run `make build` as yourself first, then `sudo make install`.
# Without PREFIX on the command line, the prefix the build was configured with.
GIVEN_PREFIX = $(if $(filter command line environment,$(origin PREFIX)),$(PREFIX))
CONFIGURED_PREFIX = $(shell sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' $(BUILD)/CMakeCache.txt 2>/dev/null)

install:
	@scripts/install $(BUILD) $(GIVEN_PREFIX)

uninstall:
	@scripts/uninstall $(or $(GIVEN_PREFIX),$(CONFIGURED_PREFIX),$(PREFIX))

# Debian packages in build/deb/, from a clean copy of the tree.
deb: deps
	@scripts/build-deb $(BUILD)/deb

# The packages on a fresh Debian 12 root file system: apt install, use, purge.
package-test: deb
	@scripts/package-test $(BUILD)/deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz
