#!/bin/sh
# Times the fit of big point files against the floors: `cat FILE >
# /dev/null`, the multithreaded from_chars reader (floor_reader) and the
# streamed fit (pca_demo --fit when it is built, else stream_fit_bench),
# three runs each, wall seconds and peak resident memory from
# /usr/bin/time. The files (10^6, 10^7 and 10^8 rows, about 0.04, 0.4 and
# 4 GB) are made in DIR by make_points and removed at the end unless KEEP
# is set.
#
#     bench/big_files.sh DIR [BUILD]        (BUILD defaults to build)
set -eu
dir=${1:?usage: bench/big_files.sh DIR [BUILD]}
build=${2:-build}
bench=$build/bench
fit="$build/pca_demo --fit"
[ -x "$build/pca_demo" ] || fit="$bench/stream_fit_bench"
mkdir -p "$dir"

run() { # label command...
    label=$1
    shift
    for i in 1 2 3; do
        /usr/bin/time -f "$label	%e s	%M KB" "$@" > /dev/null 2>> "$dir/time.log" || true
        tail -n 1 "$dir/time.log"
    done
}

for n in 1000000 10000000 100000000; do
    file=$dir/points_$n.csv
    [ -s "$file" ] || "$bench/make_points" "$n" "$file"
    echo "== $n rows, $(wc -c < "$file") bytes"
    cat "$file" > /dev/null # into the page cache
    run cat sh -c "cat '$file' > /dev/null"
    run floor "$bench/floor_reader" "$file"
    # shellcheck disable=SC2086
    run fit $fit "$file"
    [ -n "${KEEP:-}" ] || rm -f "$file"
done
rm -f "$dir/time.log"
