#!/bin/bash
# Cold start of the process in paired rounds, each on a fresh data folder (loading, dynamic linking and
# start-up included). Prints each binary's median in ms with the lowest and highest.
#   bench/rounds/cold_start.sh build/default/src/app/groundworks /path/to/older/groundworks
# By default the run is headless: from starting the binary to the end of its first frame (the splash scene)
# and its exit.
# DRAWN=1: the first frame a player sees, drawn in a window and presented. Without a DISPLAY the window is
# SDL's off-screen one (a real GL context, here Mesa's llvmpipe); under xvfb-run it is an X window. Printed:
# the time to the log's "Renderer: first frame shown" (for a binary that logs it) and to the process's exit.
# DRAWN=png: the frame drawn off-screen from a headless run and saved as a PNG (what a capture costs; a player
# never pays it).
# ROUNDS=N sets the number of rounds (21).
set -u
rounds=${ROUNDS:-21}
drawn=${DRAWN:-0}
[ $# -ge 1 ] || { echo "usage: $0 GAME_BINARY..." >&2; exit 2; }
declare -A ms shown
for ((i = 0; i < rounds; i++)); do
  for b in "$@"; do
    d=$(mktemp -d)
    s=$(date +%s%N)
    case $drawn in
      1)
        if [ -n "${DISPLAY:-}" ]; then
          "$b" --data-dir "$d" --frames 1 >/dev/null 2>&1 || echo "$b failed" >&2
        else
          DISPLAY=:0 SDL_VIDEODRIVER=offscreen "$b" --data-dir "$d" --frames 1 >/dev/null 2>&1 || echo "$b failed" >&2
        fi
        ;;
      png) "$b" --headless --data-dir "$d" --frames 1 --screenshot-at "0:$d/first.png" >/dev/null 2>&1 || echo "$b failed" >&2 ;;
      *) "$b" --headless --data-dir "$d" --frames 1 >/dev/null 2>&1 || echo "$b failed" >&2 ;;
    esac
    e=$(date +%s%N)
    [ "$drawn" = png ] && [ ! -s "$d/first.png" ] && echo "$b drew no frame" >&2
    if [ "$drawn" = 1 ]; then
      # The log's clock has milliseconds; the line's time against the launch.
      line=$(grep -m1 "Renderer: first frame shown" "$d/log.txt" 2>/dev/null | cut -c1-23)
      [ -n "$line" ] && shown[$b]+="$(( $(date -d "$line" +%s%3N) * 1000 - s / 1000 )) "
    fi
    rm -rf "$d"
    ms[$b]+="$(( (e - s) / 1000 )) "
  done
done
median() {
  tr ' ' '\n' <<<"$1" | grep . | sort -n |
    awk '{a[NR] = $1} END {printf "%.1f ms [%.1f–%.1f], %d rounds", a[int((NR + 1) / 2)] / 1000, a[1] / 1000, a[NR] / 1000, NR}'
}
for b in "$@"; do
  if [ "$drawn" = 1 ]; then
    if [ -n "${shown[$b]:-}" ]; then first=$(median "${shown[$b]}"); else first="not logged"; fi
    echo "$b: first frame shown $first; to exit $(median "${ms[$b]}")"
  else
    echo "$b: $(median "${ms[$b]}")"
  fi
done
