#!/usr/bin/env bash
# Runs the size sweeps here and on the peer engine (Debian's godot3-server) in paired, interleaved rounds:
# each round measures one workload and size on our side and then on the peer's (the order alternates from
# round to round), so a drift of the machine's speed hits both sides alike. Each side's round is the mean
# per frame (or per pass) of that round; the table shows, per workload and size, the median of the rounds
# on each side with its spread, and the median of the per-round ratios.
#   bench/peer/run.sh [BUILD_DIR]        (default build/default; build sweep_bench there first)
#   ROUNDS=9 WORKLOADS="plain behaviours" SIZES="100 1000" bench/peer/run.sh
#
# Workloads: plain (N nodes with an empty per-frame hook), behaviours (the same plus one in ten running a
# routine, half of them woken every frame: on the peer they wait on one tree-wide signal, whose cost there
# grows with the number of waiters), transforms, ui, rays, load, teardown; "floor" is our bare loop of one
# virtual call per object, for scale.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/default}"
sweep="$build/bench/sweep_bench"
if [ ! -x "$sweep" ]; then
    echo "no $sweep: build it first (cmake --preset default && cmake --build --preset default --target sweep_bench)"
    exit 1
fi
rounds=${ROUNDS:-9}
workloads=${WORKLOADS:-"plain behaviours transforms ui rays load teardown"}
peer=1
if ! command -v godot3-server > /dev/null; then
    echo "godot3-server is not installed (apt-get install godot3-server): showing our side only"
    peer=0
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
declare -A bench=([plain]=PlainBehaviours [behaviours]=BehavioursWithRoutines [transforms]=TransformsRotateRead
    [ui]=UiObjectsFrame [rays]=StaticCollidersRays [load]=SceneLoad [teardown]=SceneTeardown [floor]=BareLoop)

ours() { # workload n
    "$sweep" --benchmark_filter="^BM_${bench[$1]}/$2(/real_time)?\$" --benchmark_min_time=0.2 --benchmark_format=json 2> /dev/null |
        python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"]; print("ours", sys.argv[1], sys.argv[2], b[0]["per_object"] * 1e9)' "$1" "$2" \
        >> "$out/rounds.txt"
}
theirs() { # workload n
    [ "$peer" = 1 ] || return 0
    timeout 600 godot3-server --path "$here" --fixed-fps 60 -s peer_bench.gd "workload=$1" "n=$2" rounds=1 2> /dev/null |
        grep '^peer ' >> "$out/rounds.txt" || echo "peer $1 $2 failed" >&2
}

for ((r = 0; r < rounds; r++)); do
    for w in $workloads floor; do
        sizes=${SIZES:-"100 1000 10000 100000"}
        # The peer's scene building slows down sharply past 10,000 siblings' worth of nodes.
        case $w in load | teardown) sizes=${SIZES:-"100 1000 10000"} ;; esac
        for n in $sizes; do
            if [ "$w" = floor ]; then
                ours "$w" "$n"
            elif ((r % 2 == 0)); then
                ours "$w" "$n"
                theirs "$w" "$n"
            else
                theirs "$w" "$n"
                ours "$w" "$n"
            fi
        done
    done
    echo "round $((r + 1)) of $rounds done" >&2
done

python3 - "$out/rounds.txt" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    side, w, n, ns = line.split()
    runs.setdefault((side, w, int(n)), []).append(float(ns))
def spread(v):
    return f"{statistics.median(v):.1f} [{min(v):.1f}-{max(v):.1f}]"
print(f"{'workload':<12}{'n':>8}{'rounds':>8}{'ours ns/obj':>26}{'peer ns/obj':>26}{'peer/ours (paired)':>26}")
for w in ["plain", "behaviours", "transforms", "ui", "rays", "load", "teardown", "floor"]:
    for n in sorted({k[2] for k in runs if k[1] == w}):
        o = runs.get(("ours", w, n), [])
        p = runs.get(("peer", w, n), [])
        ratios = [b / a for a, b in zip(o, p)]
        r = f"{statistics.median(ratios):.1f}x [{min(ratios):.1f}-{max(ratios):.1f}]" if ratios else "-"
        print(f"{w:<12}{n:>8}{len(o):>8}{spread(o):>26}{(spread(p) if p else '-'):>26}{r:>26}")
PY
