# make run  : install the packages, build in release, start the search program
# make test : install the packages, build with sanitizers and without, run every test in both
# make test-tsan: the thread-heavy folders' tests under ThreadSanitizer, by hand (not in CI)
# make bench: indexing and search speed beside Recoll on a corpus of this machine's docs
# make install PREFIX=P: build in release and install below P (default /usr/local)
JOBS ?= $(shell nproc)

.PHONY: run test test-tsan bench deps build build-test build-plain install clean

deps:
	./scripts/install-deps

build: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRX_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS)

run: build
	@if [ -x build/release/bin/trovarex ]; then \
		exec build/release/bin/trovarex; \
	else \
		echo "trovarex is not built yet. Programs that exist:"; \
		ls build/release/bin 2>/dev/null || echo "  (none)"; \
	fi

PREFIX ?= /usr/local
install: build
	cmake --install build/release --prefix "$(PREFIX)"

# Line tables are all a sanitizer's report needs; full debug information takes a sixth
# longer to compile (DEBUG_INFO=-g for a debugger). The screenshot and gallery programs
# are built by the plain tree.
DEBUG_INFO ?= -g1
build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRX_SANITIZE=ON -DTRX_BUILD_TESTS=ON \
		-DCMAKE_CXX_FLAGS_DEBUG=$(DEBUG_INFO) -DCMAKE_C_FLAGS_DEBUG=$(DEBUG_INFO) -DTRX_BUILD_TOOLS=OFF
	cmake --build build/test -j $(JOBS)

# The same tests without sanitizers, with the real allocator (some faults show only
# there): release optimisation with assertions kept (no -DNDEBUG).
build-plain: deps
	cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
		-DCMAKE_C_FLAGS_RELEASE=-O2 -DTRX_BUILD_TESTS=ON -DTRX_BUILD_TOOLS=ON
	cmake --build build/plain -j $(JOBS)

# A few thread and process tests can miss a deadline on a badly overloaded machine:
# each failing test gets one more run; the summary names every test that needed it.
# The plain tree is built (at a lower priority) while the sanitizer build's tests run,
# which leave much of the machine idle while they wait on timers and child processes.
test: build-test
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		QT_QPA_PLATFORM=offscreen \
		./scripts/run-tests -j $(JOBS) --meanwhile "nice -n 10 $(MAKE) --no-print-directory build-plain" \
		build/test build/plain

# The tests of the thread-heavy folders under ThreadSanitizer, with the reports counted per
# folder (the logs stay in build/tsan/tsan-logs). Qt and CLucene are not instrumented:
# tests/tsan.supp names what of theirs is suppressed and why, tests/common/tsanlocks.cpp
# what of their ordering is made visible. Run by hand, not in CI. The morphology plug-in is
# built for the search program's end-to-end test. Last count (TSAN_JOBS=8): no report in
# any folder.
TSAN_FOLDERS = skin gui search indexing mail ipc agent
TSAN_JOBS ?= 3
test-tsan: deps
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRX_TSAN=ON -DTRX_BUILD_TESTS=ON
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp exitcode=0" cmake --build build/tsan -j $(TSAN_JOBS) \
		--target $(foreach f,$(TSAN_FOLDERS),tests/$(f)/all) trovarex trovarexagent faultmail trovarex-pipe wendrin
	./scripts/tsan-tests -j $(TSAN_JOBS) build/tsan $(TSAN_FOLDERS)

# Installs Recoll and builds the release itself; never part of make test.
bench: deps
	./scripts/bench

clean:
	rm -rf build
