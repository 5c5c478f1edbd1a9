# Pendolia: `make run` to try it on demo data, `make test` to build and run the tests.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DATA_DIR ?= $(HOME)/.local/share/pendolia
# WERROR=ON turns compiler warnings into errors (CI builds the tests that way).
WERROR ?= OFF

# Only this Makefile's own lines: no "Entering directory" from the build's make, no "Built target"
# or "Automatic MOC" for every target already up to date (what is compiled, and errors, still show).
MAKEFLAGS += --no-print-directory
SHELL := /bin/bash
.SHELLFLAGS := -eo pipefail -c
QUIET_BUILD = | { grep --line-buffered -v -E '^\[ *[0-9]+%\] (Built target|Automatic MOC for target) ' || true; }

.PHONY: deps configure build run test package bench sanitize fuzz fuzz-deps clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENDOLIA_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS) $(QUIET_BUILD)

run: build
	@scripts/run-demo "$(BUILD)" "$(DATA_DIR)"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The Debian package pendolia_<version>_<arch>.deb, in this folder (`apt install ./pendolia_*.deb`).
package: build
	@rm -f $(BUILD)/package/pendolia_*.deb
	@cd $(BUILD) && cpack -G DEB -B package >/dev/null
	@for f in $(BUILD)/package/pendolia_*.deb; do cp "$$f" . && echo "$$(basename "$$f")"; done

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@scripts/bench "$(BUILD)"

# The race-database fuzzer (clang's libFuzzer) for FUZZ_TIME seconds at low priority, one job.
# New inputs go to $(FUZZ_BUILD)/corpus, crashes to $(FUZZ_BUILD)/artifacts. MDB_SRC=<mdbtools
# source tree> fuzzes an instrumented libmdb (coverage inside libmdb) instead of the system's.
FUZZ_TIME ?= 600
FUZZ_BUILD ?= build-fuzz
MDB_SRC ?=

fuzz-deps: deps
	@dpkg-query -W -f='$${Status}\n' clang-14 libclang-rt-14-dev 2>/dev/null | grep -c "install ok installed" | grep -q 2 || \
	  { SUDO=$$( [ "$$(id -u)" -ne 0 ] && echo sudo ); $$SUDO apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev; }

fuzz: fuzz-deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPENDOLIA_GUI=OFF \
	  -DPENDOLIA_FUZZ=ON $(if $(MDB_SRC),-DPENDOLIA_FUZZ_LIBMDB_SRC=$(abspath $(MDB_SRC))) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target race_db_fuzzer
	@mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	@nice -n 19 $(FUZZ_BUILD)/fuzz/race_db_fuzzer -max_total_time=$(FUZZ_TIME) -timeout=10 -rss_limit_mb=2048 \
	  -max_len=65536 -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus fuzz/corpus

# Every test built with AddressSanitizer and UBSan; SANITIZE_GUI=OFF leaves the windows (and their
# tests) out, as CI does: their timing-bound tests run in the normal build.
SANITIZE_GUI ?= ON

sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPENDOLIA_SANITIZE=ON -DPENDOLIA_GUI=$(SANITIZE_GUI) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LSAN_OPTIONS="suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0$${LSAN_OPTIONS:+:$$LSAN_OPTIONS}" \
	  ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD) build-asan
