#!/bin/bash
# The drawn gameplay frame of the real binary in a window, on the game's own site and on the ten-times town
# (scripts/construction-site --scale 10, written to a temporary folder first), in rounds that alternate the
# two. Each run opens level 0 in a 1280x720 window of a virtual X server (xvfb-run; Mesa's llvmpipe where
# there is no GPU) with --unpaced, stays on its first view for RUN_SECONDS, and the runner's own log line of
# its frame times after the first 3 s gives the run's median frame. Included: the whole frame (game code,
# physics, the 3D pass, the UI, the buffer swap). Left out: start-up and loading (the first 3 s). Prints each
# site's median of the rounds' medians with the lowest and highest.
#   bench/rounds/town_frame.sh build/default/src/app/groundworks
# QUALITY=low|high (low), NIGHT=1 for the hour 21 (every lamp lit), RUN_SECONDS=S (8), ROUNDS=N (9).
set -u
[ $# -eq 1 ] || { echo "usage: $0 GAME_BINARY" >&2; exit 2; }
game=$1
rounds=${ROUNDS:-9}
seconds=${RUN_SECONDS:-8}
quality=${QUALITY:-low}
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/scripts/construction-site" "$here/assets" --scale 10 --out "$work/town" >/dev/null || exit 1
night=()
[ "${NIGHT:-0}" = 1 ] && night=(--time-of-day 21)
declare -A ms
for ((i = 0; i < rounds; i++)); do
  for site in own town; do
    assets=$here/assets
    [ $site = town ] && assets=$work/town
    d=$(mktemp -d -p "$work")
    line=$(xvfb-run -a -s '-screen 0 1280x720x24' "$game" --data-dir "$d" --assets "$assets" --scene Gameplay \
      --quality "$quality" --unpaced --seconds "$seconds" "${night[@]}" 2>&1 | grep 'Frame times after')
    m=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' <<<"$line")
    [ -n "$m" ] || { echo "$site: no frame times logged" >&2; exit 1; }
    ms[$site]+="$m "
  done
done
for site in own town; do
  tr ' ' '\n' <<<"${ms[$site]}" | grep . | sort -g |
    awk -v s="$site" -v q="$quality" '{a[NR] = $1} END {printf "%s site, %s quality: %.2f ms [%.2f–%.2f], %d rounds\n", s, q, a[int((NR + 1) / 2)], a[1], a[NR], NR}'
done
