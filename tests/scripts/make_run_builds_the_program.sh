#!/usr/bin/env bash
# make run, in a build folder of its own, builds the program and the copy of
# its help pages beside it, and nothing else (no tests, no benchmarks), then
# starts the program with ARGS.
#   make_run_builds_the_program.sh SOURCE_DIR
set -eu
source=$1
tmp=$(mktemp -d /tmp/pca-demo-make-run-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Not the jobserver of a make that runs the tests.
unset MAKEFLAGS MFLAGS MAKELEVEL
build=$tmp/build
out=$(make -C "$source" --no-print-directory run BUILD="$build" DISPLAY=:none ARGS=--version 2>&1) ||
  { echo "$out"; fail "make run failed"; }
echo "$out" | tail -1 | grep -qx 'pca_demo [0-9.]*' || { echo "$out"; fail "make run did not start the program with ARGS"; }
[ -x "$build/pca_demo" ] || fail "make run built no pca_demo"
[ -f "$build/help/index.html" ] || fail "make run put no help pages beside the program"
extra=$(find "$build" -type f -perm -u+x \( -name 'tests_*' -o -name 'pca_bench' -o -name 'picture_to_ppm' -o -name 'fuzz_*' \) -printf '%P\n')
[ -z "$extra" ] || fail "make run built more than the program: $extra"
echo "make run built only pca_demo and its help, and started it"
