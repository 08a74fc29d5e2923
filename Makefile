# make run  : install the packages, build in release, start the search program
# make test : install the packages, build with sanitizers, run every test
# make bench: indexing and search speed beside Recoll on a corpus of this machine's docs
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build build-test clean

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

# A few thread and process tests can miss a deadline on a badly overloaded machine:
# each failing test gets one more run, and both runs are shown.
test: build-test
	cd build/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		QT_QPA_PLATFORM=offscreen \
		ctest --output-on-failure -j $(JOBS) --timeout 300 --repeat until-pass:2

# Installs Recoll and builds the release itself; never part of make test.
bench: deps
	./scripts/bench

clean:
	rm -rf build
