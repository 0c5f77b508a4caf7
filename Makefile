# Front door of the build. See README.md.
JOBS ?= $(shell nproc)
DEBUG_DIR := build/debug
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz
# make fuzz: seconds each fuzz target runs (all at once); the corpus grows in $XDG_CACHE_HOME.
FUZZ_SECONDS ?= 180

.PHONY: deps build build-debug build-release build-fuzz play web play-web test ci fuzz bench screenshots install package clean format

deps:
	@bash cmake/deps.sh

build-debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The libFuzzer targets: clang with ASan and UBSan, in a build directory of their own.
build-fuzz: deps
	@if command -v clang++ >/dev/null; then \
	  cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null && \
	  cmake --build $(FUZZ_DIR) -j $(JOBS); \
	else echo "no clang++: the fuzz targets are not built and their tests are skipped"; fi

build: build-debug build-release

play: build-release
	@bash desktop/play.sh $(RELEASE_DIR)

# The web game in build/web/; play-web serves it from the game server's HTTP side (see README).
web: deps
	@bash host/web/build.sh

play-web: web build-release
	@bash host/web/play.sh $(RELEASE_DIR) build/web

test: build-debug build-fuzz
	@ctest --preset debug -j $(JOBS)

# The debug suite built with warnings as errors, in build/ci.
ci: deps build-fuzz
	@cmake --preset ci >/dev/null
	@cmake --build --preset ci -j $(JOBS)
	@ctest --preset ci -j $(JOBS)

# PREFIX=/usr/local by default; DESTDIR stages the files elsewhere.
PREFIX ?= /usr/local
install: build-release
	@cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# The Debian packages (the game, its data, the server), built with Debian's flags in build/deb/,
# into build/package/, then checked by lintian. The web game's page goes in when build/web exists.
package: deps
	@sh packaging/build-packages.sh build/deb build/package $(JOBS)

fuzz: build-fuzz
	@bash fuzz/run.sh grow $(FUZZ_DIR) $(FUZZ_SECONDS)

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
