# make run  : install the packages, build in release, start the search program
# make test : install the packages, build with sanitizers and without, run every test in both
# make bench: indexing and search speed beside Recoll on a corpus of this machine's docs
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build build-test build-plain clean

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

build-test: deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRX_SANITIZE=ON -DTRX_BUILD_TESTS=ON
	cmake --build build/test -j $(JOBS)

# The same tests without sanitizers, with the real allocator (some faults show only
# there): release optimisation with assertions kept (no -DNDEBUG).
build-plain: deps
	cmake -S . -B build/plain -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
		-DCMAKE_C_FLAGS_RELEASE=-O2 -DTRX_BUILD_TESTS=ON
	cmake --build build/plain -j $(JOBS)

# A few thread and process tests can miss a deadline on a badly overloaded machine:
# each failing test gets one more run; the summary names every test that needed it.
test: build-test build-plain
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		QT_QPA_PLATFORM=offscreen \
		./scripts/run-tests -j $(JOBS) build/test build/plain

# Installs Recoll and builds the release itself; never part of make test.
bench: deps
	./scripts/bench

clean:
	rm -rf build
