#!/bin/bash
# The built-in player's whole run (all six missions, --seed 1, headless, a fresh data folder each time) in
# paired rounds: each round runs every binary given once, in turn. Prints each binary's game seconds per
# wall second, the median of the rounds with the lowest and highest.
#   bench/rounds/autopilot.sh build/default/src/app/groundworks /path/to/older/groundworks
# ROUNDS=N sets the number of rounds (9).
set -u
rounds=${ROUNDS:-9}
[ $# -ge 1 ] || { echo "usage: $0 GAME_BINARY..." >&2; exit 2; }
declare -A ratio
for ((i = 0; i < rounds; i++)); do
  for b in "$@"; do
    d=$(mktemp -d)
    s=$(date +%s%N)
    last=$("$b" --headless --autopilot --seed 1 --data-dir "$d" 2>/dev/null | tail -1)
    e=$(date +%s%N)
    rm -rf "$d"
    game=$(sed -n 's/.*missions completed in \([0-9.]*\) s of game time.*/\1/p' <<<"$last")
    [ -n "$game" ] || { echo "$b: no summary line ($last)" >&2; exit 1; }
    ratio[$b]+="$(awk -v g="$game" -v s="$s" -v e="$e" 'BEGIN {printf "%.0f", g / ((e - s) / 1e9)}') "
  done
done
for b in "$@"; do
  tr ' ' '\n' <<<"${ratio[$b]}" | grep . | sort -n |
    awk -v b="$b" '{a[NR] = $1} END {printf "%s: %d× real time [%d–%d], %d rounds\n", b, a[int((NR + 1) / 2)], a[1], a[NR], NR}'
done
