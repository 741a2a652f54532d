# Every target that builds first installs the missing packages (tools/install-packages).
# make          build into build/ (programs in build/bin)
# make check    install missing packages, then build and run every test, also under sanitizers,
#               every fuzz harness briefly, and the browser tests
# make check-unprivileged  install missing packages, then build and run the native tests as a
#               user without privileges and with a home that cannot be written (as root: as
#               nobody, in a copy of the sources under /tmp)
# make builds   build and test with g++ and with clang++ in Debug, Release and RelWithDebInfo
#               (build/ is the g++ RelWithDebInfo one, the others are in build/variants/)
# make play     install missing packages, build and start the game in a window
# make bench    install missing packages, build and run the benchmarks
# make soak     install missing packages, build and kill the programs while they save
#               (SOAK_RUNS runs per case, 1000 unless told)
# make fuzz     install missing packages, build the fuzz harnesses and run each for FUZZ_SECONDS
# make format   reformat the sources with .clang-format
# make web      install missing packages (emscripten too), build the browser version into
#               build/web
# make serve-web  serve build/web on http://127.0.0.1:$(WEB_PORT)/ to play it in a browser
# make test-web the browser tests: headless Chromium (installed when missing) on build/web
# make install  build and install into PREFIX (/usr/local unless told), under DESTDIR if given
# make deb      install missing packages and build the Debian source and binary packages with
#               dpkg-buildpackage into build/deb (as nobody, offline, when run as root)
# make deb-test build the Debian packages, check them with lintian, then install, start and
#               remove the game's in a fresh Debian 12 root (made once with debootstrap, kept
#               in build/deb-root)
# Each build tree is a preset of CMakePresets.json, named after it below; a tree is configured
# when it has no build.ninja yet or the presets changed since (build/web-build every time).

BUILD     := build
SANITIZE  := build/sanitize
FUZZ      := build/fuzz
JOBS      ?= $(shell nproc)
SOAK_RUNS ?= 1000
# make fuzz: seconds for each harness, and its workers.
FUZZ_SECONDS ?= 180
FUZZ_JOBS    ?= $(shell nproc)
WEB       := build/web
WEB_PORT  ?= 8000
PREFIX    ?= /usr/local
DESTDIR   ?=
DEB       := build/deb
SOURCES    = $(shell find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)
# make builds: the builds other than build/ (g++ RelWithDebInfo), as COMPILER-TYPE, each in a
# folder of its own, build/variants/COMPILER-TYPE, and a preset of the same name.
VARIANT    := build/variants
VARIANTS   := gcc-debug gcc-release clang-debug clang-release clang-relwithdebinfo

.PHONY: all deps configure check check-format test test-sanitize test-fuzz fuzz-build fuzz play \
        bench soak builds format clean install deb deb-deps deb-test web web-deps serve-web \
        test-web web-test-deps check-unprivileged

all: configure
	cmake --build --preset default -j $(JOBS)

deps:
	@tools/install-packages

configure: deps $(BUILD)/build.ninja

$(BUILD)/build.ninja: CMakePresets.json | deps
	cmake --preset default

$(SANITIZE)/build.ninja: CMakePresets.json | deps
	cmake --preset sanitize

check: deps
	$(MAKE) check-format test test-sanitize test-fuzz test-web

check-format: deps
	clang-format --dry-run -Werror $(SOURCES)

test: all
	ctest --preset default -j $(JOBS)

test-sanitize: $(SANITIZE)/build.ninja
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)

# The native tests once more, as a distribution's build machine runs them.
check-unprivileged: deps
	tools/check-unprivileged $(JOBS)

# The libFuzzer harnesses (clang, with the sanitizers) in a build of their own.
$(FUZZ)/build.ninja: CMakePresets.json | deps
	cmake --preset fuzz

fuzz-build: $(FUZZ)/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# A short run of every harness.
test-fuzz: fuzz-build
	ctest --preset fuzz -j $(JOBS)

# Every harness for FUZZ_SECONDS; corpora in build/fuzz/corpus, findings in build/fuzz/findings.
fuzz: deps
	$(MAKE) fuzz-build
	tools/fuzz-run $(FUZZ) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The game plays from here, where there is no data set: it reads the build's (build/share/tolvo,
# beside build/bin) and keeps the hiscore file in the player's $XDG_DATA_HOME/tolvo, which
# `make clean` leaves alone.
play: deps
	$(MAKE) all
	$(BUILD)/bin/tolvo

bench: deps all web web-test-deps
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done
	@echo "== bench/web_bench.mjs"; node bench/web_bench.mjs

soak: deps all
	$(BUILD)/bin/soak --runs $(SOAK_RUNS) --jobs $(JOBS) $(BUILD)/bin/headless $(BUILD)/data

# Every build type with both compilers, each built and tested.
builds: test $(VARIANTS:%=variant-%)

$(VARIANT)/%/build.ninja: CMakePresets.json | deps
	cmake --preset $*

# Kept though made on the way to variant-%.
.PRECIOUS: $(VARIANT)/%/build.ninja
variant-%: $(VARIANT)/%/build.ninja
	cmake --build --preset $* -j $(JOBS)
	ctest --preset $* -j $(JOBS)

# The prefix goes into the build too: the manual pages name the installed places.
install: configure
	cmake --preset default -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	cmake --build --preset default -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian packages, made from debian/ by dpkg-buildpackage in a fresh copy of the sources
# (tools/build-deb), with their tests; then what lintian says of them.
deb-deps: deps
	@tools/install-packages tools/deb-packages.txt

deb: deb-deps
	tools/build-deb $(DEB) $(JOBS)

deb-test: deb
	tools/deb-test $(DEB) build/deb-root

format: deps
	clang-format -i $(SOURCES)

clean:
	rm -rf $(BUILD)

# The browser version: emscripten builds the programs and puts the page together in build/web,
# with the native build's data files preloaded. Its tree is configured every time (a second),
# so that where it reads the data and puts the page is always the preset's.
web-deps:
	@tools/install-packages
	@tools/install-packages tools/web-packages.txt

web: web-deps
	$(MAKE) all
	cmake --preset web
	cmake --build --preset web -j $(JOBS)
	@echo "built $(WEB); make serve-web, then open http://127.0.0.1:$(WEB_PORT)/"

serve-web:
	@test -f $(WEB)/index.html || { echo "no $(WEB) yet: make web"; exit 1; }
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB) $(WEB_PORT)

# The browser tests: node scripts driving Debian's chromium through playwright-core (pinned in
# package-lock.json, which npm ci installs into node_modules; it downloads no browser). One
# file at a time, so that no two browsers share the processor.
WEB_TESTS = $(sort $(wildcard tests/web/*.test.mjs))

node_modules/.package-lock.json: package.json package-lock.json
	@command -v npm >/dev/null || tools/install-packages tools/npm-packages.txt
	PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

# Chromium and playwright-core, for the browser tests and the browser bench.
web-test-deps:
	@tools/install-packages tools/web-test-packages.txt
	$(MAKE) node_modules/.package-lock.json

test-web: web web-test-deps
	node --test --test-concurrency=1 $(WEB_TESTS)
