# Thin wrapper over CMake and npm: the two set-up commands are `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The one date that every step of the build writes where it writes a date:
# as given, else the last commit's time (packaging/source-date-epoch).
SOURCE_DATE_EPOCH := $(shell packaging/source-date-epoch)
ifeq ($(SOURCE_DATE_EPOCH),)
$(error packaging/source-date-epoch gave no date)
endif
export SOURCE_DATE_EPOCH

.PHONY: deps package-deps test-deps configure configure-tests build run test package

# Packages: `make run` and `make build` install what building and starting the
# program needs, `make package` adds the package tools, `make test` the test
# tools and libraries.
deps:
	@./scripts/install-deps run

package-deps:
	@./scripts/install-deps package

test-deps:
	@./scripts/install-deps test

# Configured once, the tests off; Ninja configures again by itself when a
# CMake file changes.
configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

# The same build folder with the tests on, once their tools are there.
configure-tests: test-deps
	@grep -qx 'BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt 2>/dev/null || \
	  cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DBUILD_TESTING=ON >/dev/null

# The program, its page and the files it installs with; the tests as well in a
# build folder that `make test` has turned them on in.
build: configure
	@cmake --build $(BUILD)

# Only the program and what it is made of.
run: configure
	@cmake --build $(BUILD) --target marzelis
	$(BUILD)/marzelis

test: configure-tests
	@cmake --build $(BUILD)
	@BUILD=$(BUILD) ./scripts/run-tests

# The Debian package of the installed tree: $(BUILD)/marzelis_<version>_<arch>.deb
# cpack gives the package's own members (debian-binary, control.tar.gz,
# data.tar.gz) the mode that its umask leaves them: packed under 022, they
# are rw-r--r-- whoever packs.
package: package-deps configure
	@umask 022 && cmake --build $(BUILD) --target package

# Start-up, request serving, memory, idle cost and page weight side by side
# with a bare web view; prints the tables (raw results in $(BUILD)/bench). Not
# part of `make test`.
.PHONY: bench
bench: configure-tests
	@cmake --build $(BUILD) -j2 --target bench

# valgrind memcheck of the display-free unit test programs; summaries printed,
# logs in $(BUILD)/memcheck. Not part of `make test`.
.PHONY: check-memory
check-memory: configure-tests
	@cmake --build $(BUILD)
	@BUILD=$(BUILD) ./scripts/check-memory

# The long fuzz run: every target of fuzz/ for FUZZ_SECONDS (10 minutes) each,
# in build-fuzz, one figures line per target; `make test` runs them for 20 s.
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz: test-deps
	@./fuzz/run-fuzzers $(FUZZ_SECONDS)
