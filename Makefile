# Plain `make` installs what is missing, configures into build/ and builds.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test test-asan fuzz soak demo debs fresh-root clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_WERROR=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DWITH_ASAN=ON -DWITH_WERROR=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (default 60), from its seed corpus under tests/fuzz/corpus.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps.sh clang libclang-rt-14-dev
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWITH_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# 32 cameras for the equivalent of ten minutes of recording at 10 frames per second.
soak: build
	@$(BUILD)/bin/camrelay_soak 6000

# The demo shows the demo: the build's lines go to a log, shown only when the build fails.
demo: configure
	@echo "== Building into $(BUILD)/ (its output in $(BUILD)/build.log)"
	@cmake --build $(BUILD) -j $(JOBS) >$(BUILD)/build.log 2>&1 || { tail -n 40 $(BUILD)/build.log; exit 1; }
	@bash scripts/demo.sh $(BUILD)

# Debian packages of the built tree into $(BUILD)/debs (debhelper, from debian/).
debs: build
	@bash scripts/make-debs.sh $(BUILD)

# make demo and make test in a fresh minimal Debian root, as on a new machine (root only).
fresh-root:
	@bash scripts/fresh-root.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
