#!/usr/bin/env bash
# lumenpane-play --fast on the 1920x1080 UYVY, planar 4:2:0 and BGRA clips of
# the peer baselines, in the same session as the peers' mpv cases, on the
# same kind of server (Xvfb 1920x1080x24 with GLX). Prints the peers' lines,
# then one line per clip in their format: fps (pictures drawn per second of
# playing), CPU ms per picture drawn (the player's own count, start-up
# excluded), the server's CPU ms per picture, and drawn/submitted.
#
#   Apps/lumenpane-play/bench-against-peers.sh [BUILD_DIR]     (REPS=3 by default)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${1:-${LUMENPANE_BUILD_DIR:-$root/build}}"
player="$build_dir/bin/lumenpane-play"
peers="${PEERS:-$(cd "$root/.." && pwd)/shared/bench/peers.sh}"
export REPS="${REPS:-3}"
clips="${CLIPDIR:-${XDG_CACHE_HOME:-$HOME/.cache}/lumenpane-peers/clips}"
[ -x "$player" ] || { echo "bench: build first ($player is missing)" >&2; exit 1; }

ONLY='^mpv_(default|fast)_(uyvy|yuv420p|bgra)_1080$' "$peers" || exit 1

scratch="$(mktemp -d)"
number=90
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do number=$((number + 1)); done
Xvfb ":${number}" -screen 0 1920x1080x24 +extension GLX -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${number}" ] && break; sleep 0.1; done

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
tck=$(getconf CLK_TCK)
median() { sort -g | awk '{a[NR]=$1} END {if (NR == 0) print "nan"; else if (NR % 2) print a[(NR+1)/2]; else printf "%.2f\n", (a[NR/2]+a[NR/2+1])/2}'; }
value() { grep -o " $2=[0-9.]*" <<<"$1" | tail -1 | cut -d= -f2; }

for clip in uyvy422:1080_uyvy422.raw yuv420p:1080_yuv420p.raw bgra:1080_bgra.raw; do
  format="${clip%%:*}"; file="$clips/${clip#*:}"
  fps="" cpu="" server="" check=""
  for _ in $(seq "$REPS"); do
    x0=$(ticks "$xvfb_pid")
    out=$(DISPLAY=":${number}" XDG_DATA_HOME="$scratch/data" "$player" --fast \
      --raw "1920x1080:${format}:30" "$file" </dev/null 2>>"$scratch/player.err" | tail -1)
    x1=$(ticks "$xvfb_pid")
    drawn=$(value " $out" drawn)
    [ -n "$drawn" ] || { echo "bench: lumenpane-play failed: $(tail -2 "$scratch/player.err")" >&2; continue; }
    fps+=" $(value " $out" fps)"
    cpu+=" $(value " $out" cpu_ms_per_frame)"
    server+=" $(awk -v a="$x0" -v b="$x1" -v t="$tck" -v n="$drawn" 'BEGIN{printf "%.2f", (b-a)*1000/t/n}')"
    check+="$drawn/$(value " $out" submitted) "
  done
  printf '%-34s %9s %9s %9s  %s\n' "lumenpane_play_${format}_1080" \
    "$(tr ' ' '\n' <<<"$fps" | grep . | median)" "$(tr ' ' '\n' <<<"$cpu" | grep . | median)" \
    "$(tr ' ' '\n' <<<"$server" | grep . | median)" "drawn/submitted:${check% }"
done
