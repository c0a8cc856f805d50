# Thin wrapper over CMake and npm: the two set-up commands are `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build run test package

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	$(BUILD)/marzelis

test: build
	@BUILD=$(BUILD) ./scripts/run-tests

# The Debian package of the installed tree: $(BUILD)/marzelis_<version>_<arch>.deb
package: build
	@cmake --build $(BUILD) --target package

# Start-up, request serving, memory and page weight side by side with a bare
# web view; prints the table (raw results in $(BUILD)/bench). Not part of `make test`.
.PHONY: bench
bench: configure
	@cmake --build $(BUILD) -j2 --target bench

# valgrind memcheck of the display-free unit test programs; summaries printed,
# logs in $(BUILD)/memcheck. Not part of `make test`.
.PHONY: check-memory
check-memory: build
	@BUILD=$(BUILD) ./scripts/check-memory

# The long fuzz run: every target of fuzz/ for FUZZ_SECONDS (10 minutes) each,
# in build-fuzz, one figures line per target; `make test` runs them for 20 s.
FUZZ_SECONDS ?= 600
.PHONY: fuzz
fuzz: deps
	@./fuzz/run-fuzzers $(FUZZ_SECONDS)
