# Front door of the build. See README.md.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release

.PHONY: deps build build-debug build-release play test bench clean format

deps:
	@bash cmake/deps.sh

build-debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

build: build-debug build-release

play: build-release
	@bash desktop/play.sh $(RELEASE_DIR)

test: build-debug
	@cd $(DEBUG_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build-release
	@bash bench/run.sh $(RELEASE_DIR)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
