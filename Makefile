# The two set-up commands of the README, and the benchmarks.
JOBS ?= $(shell nproc)
# Most tests wait on something (their own X server, a peer, a timer), so several run per processor;
# at most 16, for the memory of the sanitizers' processes.
TEST_JOBS ?= $(shell n=$$(( $$(nproc) * 3 )); echo $$(( n > 16 ? 16 : n )))
CMAKE_GENERATE = cmake -S . -G Ninja -Wno-dev

.PHONY: all setup build run install package test test-build test-run test-run-locale fuzz bench measure clean
# A target's steps run one after the other; ninja and ctest spread their own work.
.NOTPARALLEL:

all: build

setup:
	@scripts/setup

# The optimised program is one executable with its plugins: linked statically, our libraries map no
# symbol tables of their own and only the code it runs is resident (about half the memory at start).
build: setup
	@$(CMAKE_GENERATE) -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWHARFSIDE_TESTS=OFF \
	  -DBUILD_SHARED_LIBS=OFF >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	build/release/src/app/wharfside

# Installs the optimised build under PREFIX (below DESTDIR when set, as packagers stage it).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(PREFIX)"

# The Debian package of the optimised build, in build/release (wharfside_<version>_<arch>.deb).
package: build
	cd build/release && cpack -G DEB

test: setup test-build test-run fuzz

# The sanitizers' reports need line tables only (-g1), a fraction of full debug information's cost.
test-build:
	@$(CMAKE_GENERATE) -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
	  -DWHARFSIDE_SANITIZE=ON -DWHARFSIDE_WERROR=ON -DBUILD_SHARED_LIBS=ON -DCMAKE_EXE_LINKER_FLAGS= >/dev/null
	@cmake --build build/test -j $(JOBS)

test-run:
	cd build/test && ctest --output-on-failure --timeout 600 -j $(TEST_JOBS)

# The test programs that read, write or show numbers, dates and the system's messages, run once more
# in a German session (a decimal comma, translated system messages), whose locale is made in the
# build tree where the machine has none. The programs on an X server are left out: their texts are
# the same programs' and they hold most of the suite's time.
LOCALE_TESTS ?= ^(platform|bridge|assistant|model|settings|properties|widgets_(stripe|system|shelf|folders|stacks|trash|clock|tools))[.]
# Then the programs whose tests show the folding of keys, names and codes (the case folding's own
# among them) once more in a Turkish session, where the C library folds neither "I" nor "i".
TURKISH_LOCALE_TESTS ?= ^(platform|displays|backup|widgets_pet)[.]
test-run-locale:
	@scripts/test-locales build/locales
	cd build/test && LOCPATH="$(CURDIR)/build/locales" LC_ALL= LANG=de_DE.UTF-8 \
	  ctest --output-on-failure --timeout 600 -j $(TEST_JOBS) -R '$(LOCALE_TESTS)'
	cd build/test && LOCPATH="$(CURDIR)/build/locales" LC_ALL= LANG=tr_TR.UTF-8 \
	  ctest --output-on-failure --timeout 600 -j $(TEST_JOBS) -R '$(TURKISH_LOCALE_TESTS)'

fuzz:
	@scripts/fuzz

bench: setup
	@$(CMAKE_GENERATE) -B build/bench -DCMAKE_BUILD_TYPE=Release -DWHARFSIDE_TESTS=OFF -DWHARFSIDE_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	build/bench/bench/model_bench
	build/bench/bench/dock_bench

# What the optimised program costs in the cases of the shared performance profile (scripts/measure-idle).
measure: build
	scripts/measure-idle --details

clean:
	rm -rf build
