# Front door of the build. See README.md.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release

.PHONY: deps build build-debug build-release play test bench screenshots install package clean format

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

# PREFIX=/usr/local by default; DESTDIR stages the files elsewhere.
PREFIX ?= /usr/local
install: build-release
	@cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# A Debian package of the release build, in build/package/.
package: build-release
	@cd $(RELEASE_DIR) && cpack -G DEB -B $(CURDIR)/build/package

bench: build-release
	@bash bench/run.sh $(RELEASE_DIR)

# Every screen and room in English and Japanese, into build/screenshots/en and ja.
screenshots: build-debug
	@rm -rf build/screenshots
	@bash tools/screenshots/run.sh $(DEBUG_DIR) build/screenshots

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
