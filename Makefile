# make          build into build/ (programs in build/bin)
# make check    install missing packages, then build and run every test, also under sanitizers
# make play     install missing packages, build and start the game in a window
# make bench    install missing packages, build and run the benchmarks
# make soak     install missing packages, build and kill the programs while they save
#               (SOAK_RUNS runs per case, 1000 unless told)
# make format   reformat the sources with .clang-format

BUILD     := build
SANITIZE  := build/sanitize
JOBS      ?= $(shell nproc)
SOAK_RUNS ?= 1000
SOURCES    = $(shell find src tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)

.PHONY: all deps configure check check-format test test-sanitize play bench soak format clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-packages

configure:
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++

$(SANITIZE)/build.ninja:
	cmake -S . -B $(SANITIZE) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DTOLVO_SANITIZE=ON

check: deps
	$(MAKE) check-format test test-sanitize

check-format:
	clang-format --dry-run -Werror $(SOURCES)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: $(SANITIZE)/build.ninja
	cmake --build $(SANITIZE) -j $(JOBS)
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)

# The game plays in build/data, where the data files and the hiscore file live.
play: deps
	$(MAKE) all
	cd $(BUILD)/data && ../bin/tolvo

bench: deps all
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

soak: deps all
	$(BUILD)/bin/soak --runs $(SOAK_RUNS) --jobs $(JOBS) $(BUILD)/bin/headless $(BUILD)/data

format:
	clang-format -i $(SOURCES)

clean:
	rm -rf $(BUILD)
