#!/usr/bin/env bash
# The fit of points that live in a database, from a real PostgreSQL: a
# throwaway cluster in a temporary folder, run by an unprivileged user
# (nobody, when the test runs as root), listening on a Unix socket only and
# stopped at the end whatever happens. Generated points are loaded with
# COPY into a table whose schema, table and column names need quoting (a
# dot, quotes, a semicolon, a space, a group column named as the query's
# count), with rows where x or y is NULL and a group of such rows alone;
# the query of --print-sql runs in psql and its output goes to --moments,
# whose fit must agree with --fit of the same points to 1e-9 relative, for
# the whole table and for each group of --group-by.
#
# test_sql_engine_postgresql.sh PCA_DEMO [POSTGRESQL_BIN]
set -eu

program=${1:?usage: test_sql_engine_postgresql.sh PCA_DEMO [POSTGRESQL_BIN]}
pg_bin=${2:-/usr/lib/postgresql/15/bin}
for tool in initdb pg_ctl postgres psql; do
  if [ ! -x "$pg_bin/$tool" ]; then
    echo "test_sql_engine_postgresql: $pg_bin/$tool is missing: PostgreSQL 15 is not installed" \
      "(scripts/install-deps installs it)" >&2
    exit 1
  fi
done
if [ ! -x "$program" ]; then
  echo "test_sql_engine_postgresql: no program at '$program'" >&2
  exit 1
fi
command -v python3 >/dev/null || { echo "test_sql_engine_postgresql: python3 is missing" >&2; exit 1; }

# Every wait is bounded: a server that does not start or answer fails the
# test instead of hanging it.
wait_limit=60

work=$(mktemp -d "${TMPDIR:-/tmp}/pca-demo-postgresql.XXXXXX")
data=$work/data
socket=$work/socket
started=0

# The server refuses to run as root: as root, the cluster belongs to nobody.
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$work"
  as_owner() { runuser -u nobody -- "$@"; }
else
  as_owner() { "$@"; }
fi

stop_server() {
  if [ $started -eq 1 ]; then
    started=0
    if ! as_owner timeout $wait_limit "$pg_bin/pg_ctl" -D "$data" -m immediate -w -t 30 stop >/dev/null 2>&1; then
      # pg_ctl could not stop it: end the server this test started, by its
      # process id, which it wrote on the first line of postmaster.pid.
      local pid
      pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null || true)
      case $pid in
        '' | *[!0-9]*) ;;
        *) kill -KILL "$pid" 2>/dev/null || true ;;
      esac
    fi
  fi
}
cleanup() {
  local status=$?
  stop_server
  if [ $status -ne 0 ] && [ -f "$work/server.log" ]; then
    echo "--- the server's log:" >&2
    tail -n 40 "$work/server.log" >&2 || true
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

fail() {
  echo "test_sql_engine_postgresql: $*" >&2
  exit 1
}

# The cluster: trust on the socket alone, whose folder only its owner (and
# root) can enter.
if ! as_owner timeout $wait_limit "$pg_bin/initdb" -D "$data" -U tester --auth=trust --encoding=UTF8 --locale=C \
  --no-sync >"$work/initdb.log" 2>&1; then
  cat "$work/initdb.log" >&2
  fail "initdb failed"
fi
as_owner mkdir -m 700 "$socket"
cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$socket'
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
started=1
as_owner timeout $wait_limit "$pg_bin/pg_ctl" -D "$data" -l "$work/server.log" -w -t 30 start >/dev/null \
  || fail "the server did not start"

psql_run() {
  timeout $wait_limit "$pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$socket" -p 5432 -U tester -d postgres "$@"
}

# The points: three groups, one with a comma and quotes in its name, slanted
# clouds far from the origin; all of them in all.csv, each group's in a file
# of its own, and the table's rows (group, x, y) in table.csv.
python3 - "$work" <<'EOF'
import math, random, sys
work = sys.argv[1]
r = random.Random(20270103)
groups = {"a": (1e4, -2e3, 30), "b, with a comma": (-5e5, 7e5, -60), 'c "quoted"': (0.5, 0.25, 89)}
all_rows, table = [], []
for index, (name, (cx, cy, degrees)) in enumerate(groups.items()):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    rows = []
    for i in range(4000):
        along, across = r.gauss(0, 3), r.gauss(0, 0.2)
        rows.append((cx + c * along - s * across, cy + s * along + c * across))
    with open(f"{work}/group-{index}.csv", "w") as f:
        f.write("x,y\n" + "".join(f"{x!r},{y!r}\n" for x, y in rows))
    all_rows += rows
    table += [(name, x, y) for x, y in rows]
with open(f"{work}/all.csv", "w") as f:
    f.write("x,y\n" + "".join(f"{x!r},{y!r}\n" for x, y in all_rows))
def quoted(s):
    return '"' + s.replace('"', '""') + '"'
with open(f"{work}/table.csv", "w") as f:
    f.write("".join(f"{quoted(g)},{x!r},{y!r}\n" for g, x, y in table))
with open(f"{work}/groups.txt", "w") as f:
    f.write("".join(g + "\n" for g in groups))
EOF

# Names that break a query that pastes them: a dot in the schema, quotes and
# a semicolon in the table, a space and a semicolon in the columns, and a
# group column named n as the query names its count.
table='"my.schema"."odd ""t""; name"'
psql_run -c 'CREATE SCHEMA "my.schema"' \
  -c "CREATE TABLE $table (\"n\" text, \"x value\" double precision, \"y;\"\"b\"\"\" double precision)" \
  || fail "the table could not be made"
psql_run -c "COPY $table (\"n\", \"x value\", \"y;\"\"b\"\"\") FROM STDIN WITH (FORMAT csv)" <"$work/table.csv" \
  || fail "COPY failed"
# Rows that the sums leave out, as the regr_* aggregates do: x or y NULL, and
# a group of such rows alone.
psql_run -c "INSERT INTO $table VALUES ('a', NULL, 1), ('a', 2, NULL), ('only nulls', NULL, NULL), ('only nulls', 3, NULL)" \
  || fail "INSERT failed"

# compare EXPECTED ACTUAL WHAT: the same keys, the same texts, truth values and
# nulls, numbers within 1e-9 of each other relative to the larger.
compare() {
  python3 - "$1" "$2" "$3" <<'EOF'
import json, sys
expected, actual, what = sys.argv[1], sys.argv[2], sys.argv[3]
def same(a, b, path):
    if isinstance(a, dict) and isinstance(b, dict):
        if sorted(a) != sorted(b):
            sys.exit(f"{what}: keys {sorted(a)} against {sorted(b)}")
        for k in a:
            same(a[k], b[k], path + "." + k)
    elif isinstance(a, list) and isinstance(b, list):
        if len(a) != len(b):
            sys.exit(f"{what}{path}: {a} against {b}")
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, f"{path}[{i}]")
    elif isinstance(a, bool) or isinstance(b, bool) or a is None or b is None or isinstance(a, str):
        if a != b:
            sys.exit(f"{what}{path}: {a!r} against {b!r}")
    elif abs(a - b) > 1e-9 * max(abs(a), abs(b)):
        sys.exit(f"{what}{path}: {a!r} against {b!r}, {abs(a - b) / max(abs(a), abs(b)):.3g} apart")
same(json.loads(expected), json.loads(actual), "")
EOF
}

# The whole table, through the pipeline as the README shows it.
query=$(timeout $wait_limit "$program" --print-sql postgresql --table "$table" --x "x value" --y 'y;"b"') \
  || fail "--print-sql failed"
sums=$(psql_run -At -F, -c "$query") || fail "psql could not run the query: $query"
[ "$(printf '%s\n' "$sums" | wc -l)" -eq 1 ] || fail "one line of sums expected, not: $sums"
from_sums=$(printf '%s\n' "$sums" | timeout $wait_limit "$program" --moments - --json) || fail "--moments failed on: $sums"
from_file=$(timeout $wait_limit "$program" --fit "$work/all.csv" --json) || fail "--fit failed"
compare "$from_file" "$from_sums" "the whole table"

# One fit a group, each against --fit of that group's points; the group of
# NULL rows alone has no points.
query=$(timeout $wait_limit "$program" --print-sql postgresql --table "$table" --x "x value" --y 'y;"b"' --group-by n) \
  || fail "--print-sql --group-by failed"
psql_run -At -F, -c "$query" >"$work/group-sums.csv" || fail "psql could not run the query: $query"
timeout $wait_limit "$program" --moments - --json <"$work/group-sums.csv" >"$work/group-fits.jsonl" \
  || fail "--moments failed on: $(cat "$work/group-sums.csv")"
python3 - "$work" <<'EOF' >"$work/expected-groups.txt" || fail "the fits of the groups are not one a group"
import json, sys
work = sys.argv[1]
fits = [json.loads(line) for line in open(f"{work}/group-fits.jsonl")]
names = [line.rstrip("\n") for line in open(f"{work}/groups.txt")]
got = sorted(f["group"] for f in fits)
if got != sorted(names + ["only nulls"]):
    sys.exit(f"groups {got}")
for f in fits:
    if f["group"] == "only nulls":
        if f["n"] != 0 or f["centroid"] != [None, None]:
            sys.exit(f"the group of NULL rows: {f}")
        continue
    print(names.index(f["group"]), json.dumps(f))
EOF
while read -r index fit; do
  expected=$(timeout $wait_limit "$program" --fit "$work/group-$index.csv" --json) || fail "--fit of group $index failed"
  compare "$(printf '%s' "$expected" | python3 -c 'import json,sys; d=json.load(sys.stdin); print(json.dumps(d))')" \
    "$(printf '%s' "$fit" | python3 -c 'import json,sys; d=json.load(sys.stdin); d.pop("group"); print(json.dumps(d))')" \
    "group $index"
done <"$work/expected-groups.txt"
[ "$(wc -l <"$work/expected-groups.txt")" -eq 3 ] || fail "three groups with points expected"

echo "test_sql_engine_postgresql: the fits from PostgreSQL's sums agree with --fit"
