# `make` builds; `make run` and `make test` also install what is missing first.
BUILD    ?= build
SANBUILD ?= build-sanitize
TSANBUILD ?= build-tsan
FUZZBUILD ?= build-fuzz
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX   ?= /usr/local

.PHONY: all build program deps configure run test check-sanitize check-tsan check-format tidy screenshot bench bench-big fuzz install uninstall package clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and the copy of its help pages beside it, not the tests,
# the benchmarks or the fuzz targets.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target pca_demo

# Without a display the program could not open its window: say so in one
# line and fail, before anything is installed or built. ARGS go to the
# program (make run ARGS=points.csv).
run:
	$(if $(DISPLAY)$(WAYLAND_DISPLAY),,$(error make run needs a display: DISPLAY and WAYLAND_DISPLAY are unset (make screenshot works without one)))
	@scripts/install-deps
	@$(MAKE) --no-print-directory program
	$(abspath $(BUILD))/pca_demo $(ARGS)

test: deps
	@$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer: any report, leaks included, fails the run.
# Reports from libraries that are not ours are listed in tests/sanitize/.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

check-sanitize: deps
	cmake -S . -B $(SANBUILD) -DVELK_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The unit and widget tests built with ThreadSanitizer: the drawing threads
# must share nothing unsynchronised. CI runs it once.
check-tsan: deps
	cmake -S . -B $(TSANBUILD) -DVELK_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSANBUILD) -j $(JOBS)
	cd $(TSANBUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$(CURDIR)/tests/sanitize/tsan.supp ctest --output-on-failure -j $(JOBS) -LE window

# The C++ files against .clang-format: lists what clang-format would change
# and fails if anything (scripts/check-format --apply rewrites them).
check-format: deps
	scripts/check-format

# clang-tidy's function size and complexity checks (.clang-tidy) over the
# project's sources, with the compile commands of $(BUILD); any finding
# fails the run. The compiler's own warnings are the build's business (clang
# reads -Wshadow more widely than g++), so they do not stop it here.
TIDY_FOLDERS = kernel|pointfile|canvas|navigation|help_viewer|app|tests|bench
tidy: deps
	@$(MAKE) --no-print-directory build
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet -extra-arg=-Wno-error '^$(CURDIR)/($(TIDY_FOLDERS))/'

# A picture of the program where there is no display: runs it in Xvfb,
# generates points and saves the main window as $(BUILD)/screenshot.png, then
# with the fit panel open as $(BUILD)/screenshot-fit-panel.png.
screenshot: deps
	@$(MAKE) --no-print-directory program
	/usr/bin/python3 tests/window/window_test.py --program $(BUILD)/pca_demo --source . --out $(BUILD) \
	  --screenshot $(BUILD)/screenshot.png

# The translations (translations/pca_demo_*.ts) brought up to date with the
# sources by lupdate; lists the texts left to translate.
.PHONY: translations
translations: deps
	scripts/update-translations

bench: build
	./$(BUILD)/bench/pca_bench

# The fit of point files of 10^6, 10^7 and 10^8 rows (about 4 GB at the
# largest, made in BIGDIR and removed after) timed beside cat and a
# multithreaded reader of the bare numbers.
bench-big: build
	bench/big_files.sh $${BIGDIR:-/tmp/bigfiles} $(BUILD)

# The fuzz targets of the point file reader, of the moments reader and of
# the help window's page check, built with clang and libFuzzer in build
# directories of their own; scripts/fuzz SECONDS (the first two) and
# scripts/fuzz-help SECONDS run them.
fuzz: deps
	cmake -S pointfile/fuzz -B $(FUZZBUILD) -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZBUILD) -j $(JOBS)
	cmake -S app/fuzz -B $(FUZZBUILD)/moments -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZBUILD)/moments -j $(JOBS)
	cmake -S help_viewer/fuzz -B $(FUZZBUILD)/help -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZBUILD)/help -j $(JOBS)

# Installs under $(PREFIX) (the command is pca-demo), below $(DESTDIR) when
# that is set, as packagers use it. $(BUILD)/installed-files.txt lists the
# files where they went, $(DESTDIR) included; make uninstall removes them.
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	sed 's|^|$(DESTDIR)|' $(BUILD)/install_manifest.txt > $(BUILD)/installed-files.txt

uninstall:
	DESTDIR= scripts/uninstall $(BUILD)/installed-files.txt

# The Debian package, in $(BUILD): sudo apt install ./$(BUILD)/pca-demo_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SANBUILD) $(TSANBUILD) $(FUZZBUILD)
