#!/usr/bin/env bash
# Runs the size sweeps here and on the peer engine (Debian's godot3-server) in the same round and prints,
# per workload and size, the medians of 9 rounds (nanoseconds per object) and how many times cheaper ours is.
#   bench/peer/run.sh [BUILD_DIR]        (default build/default; build sweep_bench there first)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build/default}"
sweep="$build/bench/sweep_bench"
if [ ! -x "$sweep" ]; then
    echo "no $sweep: build it first (cmake --preset default && cmake --build --preset default --target sweep_bench)"
    exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$sweep" --benchmark_repetitions=9 --benchmark_report_aggregates_only=true --benchmark_format=json \
    --benchmark_filter='BM_(BehavioursWithRoutines|BareLoop|TransformsRotateRead|UiObjectsFrame|StaticCollidersRays|SceneLoad|SceneTeardown)/' \
    > "$out/ours.json"
if command -v godot3-server > /dev/null; then
    for w in behaviours ui rays transforms load teardown; do
        sizes="100 1000 10000 100000"
        # The peer's scene building slows down sharply past 10,000 siblings' worth of nodes.
        case $w in load | teardown) sizes="100 1000 10000" ;; esac
        for n in $sizes; do
            timeout 600 godot3-server --path "$here" --fixed-fps 60 -s peer_bench.gd "workload=$w" "n=$n" 2> /dev/null |
                grep '^peer ' >> "$out/peer.txt" || echo "peer $w $n failed" >&2
        done
    done
else
    echo "godot3-server is not installed (apt-get install godot3-server): showing our side only"
fi
touch "$out/peer.txt"
python3 - "$out/ours.json" "$out/peer.txt" <<'PY'
import json, statistics, sys
names = {"BehavioursWithRoutines": "behaviours", "UiObjectsFrame": "ui", "StaticCollidersRays": "rays",
         "TransformsRotateRead": "transforms", "SceneLoad": "load", "SceneTeardown": "teardown", "BareLoop": "floor"}
ours = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    base, n = b["run_name"].split("/")[0][3:], int(b["run_name"].split("/")[1])
    if base in names:
        ours[(names[base], n)] = b["per_object"] * 1e9
peer = {}
for line in open(sys.argv[2]):
    _, w, n, ns = line.split()
    peer.setdefault((w, int(n)), []).append(float(ns))
print(f"{'workload':<12}{'n':>8}{'ours ns/obj':>14}{'peer ns/obj':>14}{'ours cheaper':>14}{'vs floor':>10}")
for w in ["behaviours", "transforms", "ui", "rays", "load", "teardown"]:
    for n in [100, 1000, 10000, 30000, 100000]:
        if (w, n) not in ours:
            continue
        o = ours[(w, n)]
        p = statistics.median(peer[(w, n)]) if (w, n) in peer else None
        ratio = f"{p / o:.1f}x" if p else "-"
        floor = f"{o / ours[('floor', n)]:.1f}x" if w == "behaviours" and ("floor", n) in ours else ""
        print(f"{w:<12}{n:>8}{o:>14.1f}{(f'{p:.1f}' if p else '-'):>14}{ratio:>14}{floor:>10}")
PY
