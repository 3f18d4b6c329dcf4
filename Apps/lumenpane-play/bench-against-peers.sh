#!/usr/bin/env bash
# lumenpane-play --fast on the 1920x1080 UYVY, planar 4:2:0 and BGRA clips and
# the 3840x2160 planar 4:2:0 clip (drawn into 1920x1080) of the peer
# baselines, in the same session as the peers' mpv cases, on the same kind
# of server (Xvfb 1920x1080x24 with GLX). Each player run follows a run of
# the frame-display benchmark's case of the same family on the same server,
# so the two interleave. Prints the peers' lines, the benchmark's and the
# player's lines in the peers' format (fps: pictures drawn per second of
# playing; CPU ms per picture drawn, the player's own count, from its first
# picture on the screen on, so start-up is left out; the server's CPU ms
# per picture; drawn/submitted), then the
# player's fps and CPU per picture as ratios of the benchmark's: each run's
# ratio to the benchmark run just before it, median and range.
# Like with like: the benchmark cases draw at the player's quality (High)
# on the path the player's display takes on this server (CPU conversion
# and blit, or the GLSL programs), read from the player's usage record of
# a first short run; every player run's record is checked against it.
#
#   Apps/lumenpane-play/bench-against-peers.sh [BUILD_DIR]
#   REPS=3 by default; SKIP_PEERS=1 leaves the mpv cases out.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${1:-${LUMENPANE_BUILD_DIR:-$root/build}}"
player="$build_dir/bin/lumenpane-play"
peers="${PEERS:-$(cd "$root/.." && pwd)/shared/bench/peers.sh}"
export REPS="${REPS:-3}"
clips="${CLIPDIR:-${XDG_CACHE_HOME:-$HOME/.cache}/lumenpane-peers/clips}"
[ -x "$player" ] || { echo "bench: build first ($player is missing)" >&2; exit 1; }

bench="$build_dir/bin/bench_frame_display"
[ -x "$bench" ] || { echo "bench: build first ($bench is missing)" >&2; exit 1; }

if [ -z "${SKIP_PEERS:-}" ]; then
  ONLY='^mpv_(default|fast)_(uyvy|yuv420p|bgra)_(1080|2160)$' "$peers" || exit 1
fi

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

# family: benchmark case (drawn at the player's quality), pixel format,
# clip size, clip file. The peers' BGRA clip is opaque, as the case's frame.
families=(
  "BM_UYVY_1080_High uyvy422 1920x1080 1080_uyvy422.raw"
  "BM_Planar420_1080_High yuv420p 1920x1080 1080_yuv420p.raw"
  "BM_BGRA_Opaque_1080_High bgra 1920x1080 1080_bgra.raw"
  "BM_Planar420_2160_into_1080_High yuv420p 3840x2160 2160_yuv420p.raw"
)
usage="$scratch/usage.jsonl"
# The path of the player's display in its last run: 1 CPU conversion, 0 GLSL.
player_path() {
  local record
  record=$(grep '"frame_display_path"' "$usage" 2>/dev/null | tail -1)
  case "$record" in
    *'"cpu_conversion","TRUE"'*) echo 1 ;;
    *'"cpu_conversion","FALSE"'*) echo 0 ;;
    *) echo "?" ;;
  esac
}
play() { # format size file
  rm -f "$usage"
  DISPLAY=":${number}" XDG_DATA_HOME="$scratch/data" "$player" --fast --usage-log "$usage" \
    --raw "${2}:${1}:30" "$clips/$3" "${@:4}" </dev/null 2>>"$scratch/player.err" | tail -1
}
read -r _ format size file <<<"${families[0]}"
play "$format" "$size" "$file" --seconds 1 >/dev/null
path=$(player_path)
case "$path" in
  1) path_name="CPU conversion and blit" ;;
  0) path_name="GLSL programs" ;;
  *) echo "bench: no frame_display_path record in the player's usage log" >&2; exit 1 ;;
esac
echo "player's path: $path_name; benchmark cases at High quality, argument /$path"
declare -A fps cpu server check bench_fps bench_cpu fps_ratio cpu_ratio
for _ in $(seq "$REPS"); do
  for family in "${families[@]}"; do
    read -r case format size file <<<"$family"
    line=$(DISPLAY=":${number}" "$bench" --benchmark_filter="^${case}/${path}/" 2>/dev/null |
      grep "^${case}/${path}/")
    bf=$(grep -o 'fps=[0-9.]*' <<<"$line" | cut -d= -f2)
    bc=$(grep -o 'cpu_ms_per_frame=[0-9.]*' <<<"$line" | cut -d= -f2)
    [ -n "$bf" ] && [ -n "$bc" ] || { echo "bench: ${case}/${path} failed" >&2; continue; }
    bench_fps[$case]+=" $bf"
    bench_cpu[$case]+=" $bc"
    x0=$(ticks "$xvfb_pid")
    out=$(play "$format" "$size" "$file")
    x1=$(ticks "$xvfb_pid")
    drawn=$(value " $out" drawn)
    [ -n "$drawn" ] || { echo "bench: lumenpane-play failed: $(tail -2 "$scratch/player.err")" >&2; continue; }
    [ "$(player_path)" = "$path" ] ||
      { echo "bench: the player's ${case#BM_} run took path $(player_path), not $path" >&2; exit 1; }
    pf=$(value " $out" fps)
    pc=$(value " $out" cpu_ms_per_frame)
    fps[$case]+=" $pf"
    cpu[$case]+=" $pc"
    fps_ratio[$case]+=" $(awk -v a="$pf" -v b="$bf" 'BEGIN{printf "%.3f", a/b}')"
    cpu_ratio[$case]+=" $(awk -v a="$pc" -v b="$bc" 'BEGIN{printf "%.3f", a/b}')"
    server[$case]+=" $(awk -v a="$x0" -v b="$x1" -v t="$tck" -v n="$drawn" 'BEGIN{printf "%.2f", (b-a)*1000/t/n}')"
    check[$case]+="$drawn/$(value " $out" submitted) "
  done
done
med() { tr ' ' '\n' <<<"$1" | grep . | median; }
range() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk 'NR==1{lo=$1} {hi=$1} END{printf "%.2f-%.2f", lo, hi}'; }
for family in "${families[@]}"; do
  read -r case format size file <<<"$family"
  printf '%-38s %9s %9s %9s\n' "frame_display_${case#BM_}/${path}" "$(med "${bench_fps[$case]}")" \
    "$(med "${bench_cpu[$case]}")" "-"
  printf '%-38s %9s %9s %9s  %s\n' "lumenpane_play_${case#BM_}" "$(med "${fps[$case]}")" \
    "$(med "${cpu[$case]}")" "$(med "${server[$case]}")" "drawn/submitted:${check[$case]% }"
done
echo "player / frame-display benchmark (${path_name}, High), each run against the benchmark run"
echo "before it, median [range] (want fps >= 0.9, cpu <= 1.1):"
for family in "${families[@]}"; do
  read -r case format size file <<<"$family"
  printf '  %-30s fps %.2fx [%s]  cpu %.2fx [%s]\n' "${case#BM_}" "$(med "${fps_ratio[$case]}")" \
    "$(range "${fps_ratio[$case]}")" "$(med "${cpu_ratio[$case]}")" "$(range "${cpu_ratio[$case]}")"
done
