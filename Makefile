# make build (or make): the programs, the demo workspace and the manual pages,
#   nothing else: no suite, fuzz replay or tool.
# make run: build, then start Tolvane in the demo workspace build/demo/ (made
# when missing: the virtual cartridge as 7800CTRL.EXE, a few generated ROMs);
# make run DIR=path starts it in that directory instead. It installs only what
# building and running need (DEBIAN_DEPS).
# make test: build, and the suites, fuzz replays and tools (target tests), then
#   run every test through CTest (installing TEST_DEPS first): the unit suites first,
#   then the end-to-end suite (label e2e). CTEST_FLAGS go to both runs,
#   E2E_CTEST_FLAGS to the end-to-end run alone (CI retries it there).
# make test-clang: build everything with clang as well, warnings as errors, and
#   run the unit suites of that build.
# make fuzz: build the libFuzzer targets of fuzz/ with clang, ASan and UBSan, and
#   run each for FUZZ_SECONDS (make fuzz FUZZ_SECONDS=600 for a long run by hand).
# make golden: draw the golden screens of tests/e2e/golden/ anew (review with git diff).
# make bench: build, then print the performance figures of the real program
#   (BENCH_FLAGS=--quick for a short run; TOLVANE_BENCH_FOLDERS=dir keeps its folders).
# make install [PREFIX=/usr/local] [DESTDIR=...]: build, then install by CMake's rules,
#   the programs stripped as in the package.
# make package [MAINTAINER="Name <address>"]: build, then a Debian package in $(BUILD);
#   the maintainer is DEBFULLNAME and DEBEMAIL where they are set, as Debian's
#   own tools take them, else the Tolvane developers.
BUILD ?= build
# The build runs make again through CMake: no "Entering directory" lines.
MAKEFLAGS += --no-print-directory
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_FLAGS ?=
E2E_CTEST_FLAGS ?=
PREFIX ?= /usr/local
DIR ?=
MAINTAINER ?= $(if $(DEBEMAIL),$(if $(DEBFULLNAME),$(DEBFULLNAME) <$(DEBEMAIL)>,$(DEBEMAIL)))
# What building and running the programs needs (make build, make run): the
# compiler, the libraries, the terminal descriptions of ncurses-term, and nasm,
# which assembles the DOS launcher a DOS transfer tool starts through.
DEBIAN_DEPS := cmake make g++ pkg-config libncurses-dev ncurses-term libmd-dev zlib1g-dev nlohmann-json3-dev nasm
# What the suites link beside them, the tools that read a terminal back too (make bench, make fuzz).
TEST_LIBRARY_DEPS := libvterm-dev libgtest-dev libgmock-dev
# make test installs the rest of what the suites use: the manual page's check,
# the package and its check, the example's assembler, strace's fault
# injection, the emulator the ROM detector is measured against, and Debian's
# dosbox, which runs the tests' DOS programs.
TEST_DEPS := $(TEST_LIBRARY_DEPS) groff-base dpkg-dev file lintian dasm strace stella dosbox
# make package: dpkg-shlibdeps names the libraries the package needs.
PACKAGE_DEPS := dpkg-dev

# Only make fuzz needs clang and its fuzzer runtime.
FUZZ_DEPS := clang libclang-rt-dev
# The bench's peers: measured beside the program when installed, left out with a line when not.
# COMMAND:PACKAGE where the package's name is not its command's.
BENCH_DEPS := dialog mc vim less entr inotifywait:inotify-tools
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*.cpp)))

CLANG_BUILD ?= build-clang

.PHONY: all deps build build-tests run run-dir test test-clang golden bench install package fuzz fuzz-build clean

all: build

# Only where dpkg and apt are can the packages be checked and installed by name;
# elsewhere (another distribution) CMake's REQUIRED checks name what is missing.
deps:
	@if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then \
	  echo "No dpkg or apt here: not checking packages; CMake names any library it cannot find."; \
	  exit 0; \
	fi; \
	missing=""; \
	for p in $(DEBIAN_DEPS); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq$$missing; \
	  else \
	    echo "Missing build dependencies. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; \
	    exit 1; \
	  fi; \
	fi

# A build shows what it compiles and links; one with nothing to do shows
# nothing (CMake's "Built target" line for each target is left out).
QUIET_BUILT := { grep --line-buffered -v '^\[ *[0-9]*%\] Built target ' || true; }
build build-tests bench: SHELL := /bin/bash
build build-tests bench: .SHELLFLAGS := -o pipefail -c
build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) | $(QUIET_BUILT)

# What the tests need beside the programs: every suite, fuzz replay and tool.
build-tests: DEBIAN_DEPS += $(TEST_DEPS)
build-tests: build
	@cmake --build $(BUILD) -j $(JOBS) --target tests | $(QUIET_BUILT)

# A DIR that is no directory is said before anything is built.
run-dir:
	@if [ -n "$(strip $(DIR))" ] && [ ! -d "$(DIR)" ]; then \
	  echo "make run: DIR=$(DIR) is no directory: give the one that holds 7800CTRL.EXE and TOLVANE.CFG"; \
	  exit 1; \
	fi

run: run-dir build
ifeq ($(strip $(DIR)),)
	@"$(abspath $(BUILD))/tools/demo_workspace" "$(abspath $(BUILD))/demo" "$(abspath $(BUILD))/tolvane-cart"
	@cd "$(abspath $(BUILD))/demo" && "$(abspath $(BUILD))/tolvane"
else
	@cd "$(DIR)" && "$(abspath $(BUILD))/tolvane"
endif

# Both runs go ahead whatever the first one found, and either failing fails make.
test: build-tests
	@status=0; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE '^e2e$$' $(CTEST_FLAGS) || status=1; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^e2e$$' $(CTEST_FLAGS) $(E2E_CTEST_FLAGS) || status=1; \
	exit $$status

# The golden screens of tests/e2e/golden/ drawn anew from the program; review them with git diff.
golden: build-tests
	@TOLVANE_UPDATE_GOLDEN=1 ctest --test-dir $(BUILD) -R '^GoldenScreens[.]' --output-on-failure >/dev/null || \
	  { echo "the golden screens could not be drawn: run ctest -R GoldenScreens"; exit 1; }
	@git status --short -- tests/e2e/golden

bench: DEBIAN_DEPS += $(TEST_LIBRARY_DEPS)
bench: build
	@missing=""; \
	for p in $(BENCH_DEPS); do command -v $${p%%:*} >/dev/null 2>&1 || missing="$$missing $${p#*:}"; done; \
	if [ -n "$$missing" ] && [ "$$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then \
	  echo "Installing the bench's peers:$$missing"; \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq$$missing >/dev/null || true; \
	elif [ -n "$$missing" ]; then \
	  echo "The bench leaves out the peers that are not installed:$$missing"; \
	fi
	@cmake --build $(BUILD) -j $(JOBS) --target bench | $(QUIET_BUILT)
	@"$(abspath $(BUILD))/tools/bench" $(BENCH_FLAGS)

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

package: DEBIAN_DEPS += $(PACKAGE_DEPS)
package: build
	@cd $(BUILD) && cpack -G DEB $(if $(strip $(MAINTAINER)),-D "CPACK_PACKAGE_CONTACT=$(MAINTAINER)")

test-clang: DEBIAN_DEPS += clang $(TEST_DEPS)
test-clang: deps
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-Werror >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS) --target all tests
	@ctest --test-dir $(CLANG_BUILD) --output-on-failure -j $(JOBS) -LE '^e2e$$' $(CTEST_FLAGS)

fuzz-build: DEBIAN_DEPS += $(FUZZ_DEPS) $(TEST_LIBRARY_DEPS)
fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

# Each target starts from its seeds in fuzz/corpus/NAME and keeps what it finds
# in $(FUZZ_BUILD)/corpus/NAME; a crash leaves its input in $(FUZZ_BUILD)/crashes.
fuzz: fuzz-build
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$t; \
	  log=$(FUZZ_BUILD)/$$t.log; \
	  if $(FUZZ_BUILD)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	       -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/crashes/$$t- \
	       $(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t >$$log 2>&1; then \
	    echo "fuzz $$t: $$(grep -a -E '^#[0-9]+.*DONE' $$log | tail -1)"; \
	  else \
	    tail -60 $$log; echo "fuzz $$t: FAILED (input in $(FUZZ_BUILD)/crashes)"; exit 1; \
	  fi; \
	done

clean:
	rm -rf $(BUILD) build-asan $(CLANG_BUILD) $(FUZZ_BUILD)
