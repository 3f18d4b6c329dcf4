#!/usr/bin/env bash
# The CPU conversion path against the best peer of each family (SDL2's
# OpenGL renderer on this machine; ../shared/bench/peers.sh) and against the
# library's own GLSL path, in interleaved pairs in one session: for each
# round and family, the peer's case, then bench_frame_display's case on the
# CPU path (/1) and on the GLSL path (/0); four surfaces at once after one
# surface, both through the asynchronous API (bench_async_surfaces). The
# 2160 -> 1080 peer scales linearly (SDL_RENDER_SCALE_QUALITY=linear), as the
# frame display does. Prints each pair's figures and ratios, then per
# comparison the median ratio and range.
#
#   Bench/cpu-conversion-against-peers.sh [BUILD_DIR]     (ROUNDS=3 by default)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-${LUMENPANE_BUILD_DIR:-$root/build}}"
bench="$build_dir/bin/bench_frame_display"
# ../shared beside the repository, or beside the folder of worktrees.
peers="${PEERS:-}"
for candidate in "$root/../shared/bench/peers.sh" "$root/../../shared/bench/peers.sh"; do
  [ -z "$peers" ] && [ -x "$candidate" ] && peers="$(cd "$(dirname "$candidate")" && pwd)/peers.sh"
done
[ -n "$peers" ] || { echo "bench: no ../shared/bench/peers.sh (set PEERS)" >&2; exit 1; }
rounds="${ROUNDS:-3}"
async="$build_dir/bin/bench_async_surfaces"
[ -x "$bench" ] && [ -x "$async" ] || { echo "bench: build first ($bench is missing)" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# family: peer case, its environment, our benchmark
families=(
  "uyvy_1080|sdl_uyvy_1080||BM_UYVY_1080"
  "planar420_1080|sdl_iyuv_1080||BM_Planar420_1080"
  "bgra_1080|sdl_argb_1080||BM_BGRA_Opaque_1080"
  "planar420_2160_to_1080|sdl_iyuv_2160|SDL_RENDER_SCALE_QUALITY=linear|BM_Planar420_2160_into_1080"
)

# "fps cpu_ms" of one peer case.
peer() {
  local case=$1 env=$2
  env $env ONLY="^${case}\$" REPS=1 "$peers" 2>/dev/null | awk -v c="$case" '$1 == c {print $2, $3}'
}
# "fps cpu_ms" of one case and argument of a benchmark program (the frame
# display's by default).
ours() {
  "$root/Tools/with-display" "${3:-$bench}" --benchmark_filter="^$1/$2/" --benchmark_min_time=2 \
    2>/dev/null | awk '/^BM_/ {for (i = 1; i <= NF; ++i) {
      if ($i ~ /^fps=/) {sub("fps=", "", $i); sub("/s", "", $i); f = $i}
      if ($i ~ /^cpu_ms_per_frame=/) {sub("cpu_ms_per_frame=", "", $i); c = $i}}
      print f, c}'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "nan"}'; }

printf '%-26s %5s %-10s %9s %9s  %s\n' "#family" "round" "who" "fps" "cpu_ms" "ratios"
for round in $(seq "$rounds"); do
  for entry in "${families[@]}"; do
    IFS='|' read -r family case env benchmark <<<"$entry"
    read -r pf pc <<<"$(peer "$case" "$env")"
    read -r cf cc <<<"$(ours "$benchmark" 1)"
    read -r sf sc <<<"$(ours "$benchmark" 0)"
    printf '%-26s %5s %-10s %9s %9s\n' "$family" "$round" "$case" "$pf" "$pc"
    printf '%-26s %5s %-10s %9s %9s\n' "$family" "$round" "lp_glsl" "$sf" "$sc"
    printf '%-26s %5s %-10s %9s %9s  fps/peer=%s fps/glsl=%s cpu/peer=%s\n' "$family" "$round" \
      "lp_cpu" "$cf" "$cc" "$(ratio "$cf" "$pf")" "$(ratio "$cf" "$sf")" "$(ratio "$cc" "$pc")"
    echo "$family fps/peer $(ratio "$cf" "$pf")" >>"$scratch/ratios"
    echo "$family fps/glsl $(ratio "$cf" "$sf")" >>"$scratch/ratios"
    echo "$family cpu/peer $(ratio "$cc" "$pc")" >>"$scratch/ratios"
  done
  for benchmark in BM_AsyncUYVY_1080 BM_AsyncPlanar420_1080; do
    read -r of oc <<<"$(ours "$benchmark" 1 "$async")"
    read -r ff fc <<<"$(ours "$benchmark" 4 "$async")"
    printf '%-26s %5s %-10s %9s %9s  four/one=%s\n' "four_surfaces_$benchmark" "$round" "lp_cpu" \
      "$ff" "$fc" "$(ratio "$ff" "$of")"
    echo "four_surfaces_$benchmark four/one $(ratio "$ff" "$of")" >>"$scratch/ratios"
  done
done
echo
echo "#comparison                       median  range"
sort -k1,1 -k2,2 -k3,3g "$scratch/ratios" | awk '
  function flush() { if (n) { m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2;
    printf "%-32s %-10s %6.2f  %.2f-%.2f\n", key1, key2, m, v[1], v[n] } n = 0 }
  {k = $1 " " $2; if (k != last) {flush(); last = k; key1 = $1; key2 = $2} v[++n] = $3}
  END {flush()}'
