# Pendolia: `make run` to try it on demo data, `make test` to build and run the tests.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DATA_DIR ?= $(HOME)/.local/share/pendolia

.PHONY: deps configure build run test bench sanitize clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo "$(BUILD)" "$(DATA_DIR)"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target bench_all
	@scripts/bench "$(BUILD)"

sanitize: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPENDOLIA_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD) build-asan
