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
