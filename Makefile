# Thin wrapper over CMake and npm: the two set-up commands are `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps test-deps configure build run test package

# Packages: `make run` installs what building and starting the program needs,
# `make test` adds the test tools.
deps:
	@./scripts/install-deps run

test-deps:
	@./scripts/install-deps test

# Configured once; Ninja configures again by itself when a CMake file changes.
configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

# Everything, the tests too: their discovery runs them on a display of their own.
build: test-deps configure
	@cmake --build $(BUILD)

# Only the program and what it is made of, not the tests.
run: configure
	@cmake --build $(BUILD) --target marzelis
	$(BUILD)/marzelis

test: test-deps build
	@BUILD=$(BUILD) ./scripts/run-tests

# The Debian package of the installed tree: $(BUILD)/marzelis_<version>_<arch>.deb
package: test-deps build
	@cmake --build $(BUILD) --target package

# Start-up, request serving, memory and page weight side by side with a bare
# web view; prints the table (raw results in $(BUILD)/bench). Not part of `make test`.
.PHONY: bench
bench: test-deps configure
	@cmake --build $(BUILD) -j2 --target bench

# valgrind memcheck of the display-free unit test programs; summaries printed,
# logs in $(BUILD)/memcheck. Not part of `make test`.
.PHONY: check-memory
check-memory: test-deps build
	@BUILD=$(BUILD) ./scripts/check-memory

# The long fuzz run: every target of fuzz/ for FUZZ_SECONDS (10 minutes) each,
# in build-fuzz, one figures line per target; `make test` runs them for 20 s.
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz: test-deps
	@./fuzz/run-fuzzers $(FUZZ_SECONDS)
