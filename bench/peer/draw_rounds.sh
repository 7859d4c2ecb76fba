#!/usr/bin/env bash
# The gameplay frame drawn in a 1280x720 window here and by the peer engine (Debian's godot3, its GLES3
# renderer), on the same X server and GL driver, in paired, interleaved rounds: each round runs our frame
# on desktop OpenGL, then on OpenGL ES 3.0, then the peer's (the order reverses every other round), so a
# drift of the machine's speed hits all three alike. Prints every round, then per side the median of the
# rounds with the lowest and highest, and the per-round ratio of ours to the peer's.
#   bench/peer/draw_rounds.sh [ROUNDS] [BUILD_DIR]     (default 9 rounds, build/default)
#   PEER_LIGHTING=pixel bench/peer/draw_rounds.sh      (the peer lights per pixel, its default)
#   LP_NUM_THREADS=0 bench/peer/draw_rounds.sh         (llvmpipe draws on the calling thread: the frames'
#                                                       whole drawing work, less at the mercy of the load)
#
# Ours: bench/draw_window_bench BM_GameplayWindowFrame at high quality, the 3D pass and the buffer swap of a
# scene that stands still (no UI, no game code), each round the mean of at least 3 s of frames. The peer:
# the same scene written out by peer_scene_export (same objects, placements, triangles, camera, sun, sky
# and fog) and built by draw/peer_draw.gd, each round the mean of 300 frames after 60 of warm-up, its whole
# main loop included (which, with no scripts on the objects, is little besides drawing). The peer's GLES3
# renderer runs on a desktop OpenGL 3.3 core context here (it does not start on a driver that offers less).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
rounds="${1:-9}"
build="$(cd "${2:-$here/../../build/default}" && pwd)"
bench="$build/bench/draw_window_bench"
export_tool="$build/bench/peer_scene_export"
for b in "$bench" "$export_tool"; do
    if [ ! -x "$b" ]; then
        echo "no $b: build it first (cmake --preset default && cmake --build --preset default --target draw_window_bench peer_scene_export)"
        exit 1
    fi
done
if ! command -v godot3 > /dev/null; then
    if [ "$(id -u)" = 0 ] && command -v apt-get > /dev/null; then
        apt-get install -y --no-install-recommends godot3 > /dev/null
    else
        echo "needs Debian's godot3 (apt-get install --no-install-recommends godot3)"
        exit 1
    fi
fi
command -v xvfb-run > /dev/null || { echo "needs xvfb-run (apt-get install xvfb)"; exit 1; }
# Everything below runs on one X server of its own, so both engines get the same display and GL driver.
if [ -z "${GW_DRAW_ROUNDS_IN_XVFB:-}" ]; then
    GW_DRAW_ROUNDS_IN_XVFB=1 exec xvfb-run -a -s '-screen 0 1280x720x24' "$0" "$rounds" "$build"
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$export_tool" "$out/scene"
echo "llvmpipe threads: ${LP_NUM_THREADS:-its default (one per core)}; machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
if command -v glxinfo > /dev/null; then
    glxinfo -B | grep -E 'OpenGL (renderer|core profile version|ES profile version) string' | sed 's/^/X server: /'
fi
lighting="${PEER_LIGHTING:-vertex}"

ours() {  # es(0|1) -> ms per frame
    "$bench" --benchmark_filter="BM_GameplayWindowFrame/es:$1/high:1/stepped:0/" --benchmark_format=json 2> /dev/null |
        python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
print(b["real_time"], file=sys.stdout)
print("ours", "ES" if sys.argv[1] == "1" else "GL", b.get("label", ""), file=sys.stderr)' "$1" 2>> "$out/labels"
}
peer() {
    timeout 300 godot3 --path "$here/draw" -s peer_draw.gd "scene=$out/scene" "assets=$here/../../assets" \
        frames=300 warmup=60 rounds=1 "lighting=$lighting" 2> /dev/null > "$out/peer.txt" || true
    grep -E '^(peer (renderer|frame)|OpenGL)' "$out/peer.txt" | sed 's/^OpenGL/peer: OpenGL/' >> "$out/labels" || true
    awk '$1 == "peer" && $2 == "draw" { print $3 }' "$out/peer.txt"
}
printf '%-6s%12s%12s%12s%14s%14s\n' round "ours GL" "ours ES" peer "GL / peer" "ES / peer"
for r in $(seq 1 "$rounds"); do
    if ((r % 2 == 1)); then
        gl=$(ours 0)
        es=$(ours 1)
        p=$(peer)
    else
        p=$(peer)
        es=$(ours 1)
        gl=$(ours 0)
    fi
    [ -n "$p" ] || { echo "round $r: the peer printed no frame time" >&2; p=nan; }
    echo "$r $gl $es $p" >> "$out/rounds"
    python3 -c 'import sys; r, gl, es, p = sys.argv[1:]; gl, es, p = float(gl), float(es), float(p)
print(f"{r:<6}{gl:>12.2f}{es:>12.2f}{p:>12.2f}{gl / p:>14.2f}{es / p:>14.2f}")' "$r" "$gl" "$es" "$p"
done
echo
echo "machine load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
sort -u "$out/labels"
python3 - "$out/rounds" <<'PY'
import math, statistics, sys
rows = [list(map(float, l.split()[1:])) for l in open(sys.argv[1])]
rows = [r for r in rows if not any(math.isnan(v) for v in r)]
if not rows:
    sys.exit("no complete round")
def line(name, v):
    print(f"{name:<22}median {statistics.median(v):7.2f}   [{min(v):.2f} to {max(v):.2f}]")
print(f"ms per frame over {len(rows)} rounds:")
line("ours, desktop GL", [r[0] for r in rows])
line("ours, OpenGL ES 3.0", [r[1] for r in rows])
line("peer", [r[2] for r in rows])
line("ours GL / peer", [r[0] / r[2] for r in rows])
line("ours ES / peer", [r[1] / r[2] for r in rows])
PY
