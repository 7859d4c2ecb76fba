#!/usr/bin/env bash
# The 500-object scene load here and on the peer engine (Debian's godot3-server), in paired rounds: each
# round runs ours from the JSON file, ours from its scene cache, then the peer with its scene in its text
# form, then in its binary form, so all four see the same state of the machine. Each side includes reading
# the file, parsing it and building the objects (ours: bench/scene_load_bench BM_LoadGenerated500Objects and
# BM_LoadGenerated500ObjectsCached, which also reads and hashes the JSON file to check the cache is of it;
# the peer: peer_bench.gd file_load_*). Each run reports the median of its repetitions; the script prints
# every round, then per side the median of the rounds and their spread (lowest to highest), and how many
# times faster than each side ours is.
#   bench/peer/load_rounds.sh [ROUNDS] [BUILD_DIR]     (default 9 rounds, build/default)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds="${1:-9}"
build="${2:-$here/../../build/default}"
bench="$build/bench/scene_load_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build it first (cmake --preset default && cmake --build --preset default --target scene_load_bench)"
    exit 1
fi
command -v godot3-server > /dev/null || { echo "needs godot3-server (apt-get install godot3-server)"; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
peer_ms() {  # median of the peer's rounds, in ms per load of its 501 objects
    timeout 300 godot3-server --path "$here" --fixed-fps 60 -s peer_bench.gd "workload=$1" n=501 2> /dev/null |
        awk '$1 == "peer" { print $4 * 501 / 1e6 }' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ours_ms() {  # median of our repetitions, in ms per load
    "$bench" --benchmark_filter="$1" --benchmark_repetitions=9 \
        --benchmark_report_aggregates_only=true --benchmark_format=json 2> /dev/null |
        python3 -c 'import json,sys; print([b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name")=="median"][0])'
}
echo "round, ms per load: ours (JSON), ours (scene cache), peer text, peer binary"
for r in $(seq 1 "$rounds"); do
    ours=$(ours_ms 'BM_LoadGenerated500Objects$')
    cached=$(ours_ms 'BM_LoadGenerated500ObjectsCached$')
    text=$(peer_ms file_load_text)
    binary=$(peer_ms file_load_binary)
    echo "$r $ours $cached $text $binary" | tee -a "$out/rounds"
done
python3 - "$out/rounds" <<'PY'
import statistics, sys
rows = [list(map(float, l.split()[1:])) for l in open(sys.argv[1])]
cols = list(zip(*rows))
names = ["ours (JSON file)", "ours (scene cache)", "peer, text form", "peer, binary form"]
print(f"{'side':<20}{'median ms':>11}{'spread ms':>20}")
for name, c in zip(names, cols):
    print(f"{name:<20}{statistics.median(c):>11.3f}{f'{min(c):.3f} to {max(c):.3f}':>20}")
for o in (0, 1):
    for p in (2, 3):
        rs = [row[p] / row[o] for row in rows]
        print(f"per round, {names[o]} faster than the {names[p][6:]}: median {statistics.median(rs):.2f}x, "
              f"{min(rs):.2f}x to {max(rs):.2f}x")
PY
