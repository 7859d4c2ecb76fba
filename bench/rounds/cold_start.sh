#!/bin/bash
# Cold start of the process in paired rounds: from starting the binary to the end of its first frame (the
# splash scene), headless, on a fresh data folder (loading, dynamic linking, start-up and exit included).
# With DRAWN=1 the first frame is also drawn and saved (an off-screen GL context and a PNG), which is what a
# window's first frame costs on this machine's GL plus the file. Prints each binary's median in ms with the
# lowest and highest.
#   bench/rounds/cold_start.sh build/default/src/app/groundworks /path/to/older/groundworks
# ROUNDS=N sets the number of rounds (21).
set -u
rounds=${ROUNDS:-21}
[ $# -ge 1 ] || { echo "usage: $0 GAME_BINARY..." >&2; exit 2; }
declare -A ms
for ((i = 0; i < rounds; i++)); do
  for b in "$@"; do
    d=$(mktemp -d)
    shot=()
    [ "${DRAWN:-0}" = 1 ] && shot=(--screenshot-at "0:$d/first.png")
    s=$(date +%s%N)
    "$b" --headless --data-dir "$d" --frames 1 "${shot[@]}" >/dev/null 2>&1 || echo "$b failed" >&2
    e=$(date +%s%N)
    [ "${DRAWN:-0}" = 1 ] && [ ! -s "$d/first.png" ] && echo "$b drew no frame" >&2
    rm -rf "$d"
    ms[$b]+="$(( (e - s) / 1000 )) "
  done
done
for b in "$@"; do
  tr ' ' '\n' <<<"${ms[$b]}" | grep . | sort -n |
    awk -v b="$b" '{a[NR] = $1} END {printf "%s: %.1f ms [%.1f–%.1f], %d rounds\n", b, a[int((NR + 1) / 2)] / 1000, a[1] / 1000, a[NR] / 1000, NR}'
done
