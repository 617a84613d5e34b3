# The two set-up commands of the README, and the benchmarks.
JOBS ?= $(shell nproc)
CMAKE_GENERATE = cmake -S . -G Ninja -Wno-dev

.PHONY: all setup build run test bench clean

all: build

setup:
	@scripts/setup

build: setup
	@$(CMAKE_GENERATE) -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHARFSIDE_TESTS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	build/release/src/app/wharfside

test: setup
	@$(CMAKE_GENERATE) -B build/test -DCMAKE_BUILD_TYPE=Debug -DWHARFSIDE_SANITIZE=ON -DWHARFSIDE_WERROR=ON >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure --timeout 600 -j $(JOBS)
	@scripts/fuzz-configuration
	@scripts/fuzz-parley

bench: setup
	@$(CMAKE_GENERATE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DWHARFSIDE_TESTS=OFF -DWHARFSIDE_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	build/bench/bench/model_bench
	build/bench/bench/dock_bench

clean:
	rm -rf build
