#!/usr/bin/env bash
# LP::Initialize cold (empty PoCL kernel cache and Mesa shader cache) and
# warm (the same caches again), ROUNDS times each, alternating.
#
#   Bench/initialize-cold-and-warm.sh [BUILD_DIR]     (ROUNDS=3 by default)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir="${1:-${LUMENPANE_BUILD_DIR:-$root/build}}"
bench="$build_dir/bin/bench_initialize"
[ -x "$bench" ] || { echo "bench: build first ($bench is missing)" >&2; exit 1; }
run() {
  POCL_CACHE_DIR="$1/pocl" MESA_SHADER_CACHE_DIR="$1/mesa" "$root/Tools/with-display" "$bench" \
    2>/dev/null | grep -o 'initialize_ms=[0-9.]*[kM]*\|mask=[0-9.]*' | tr '\n' ' '
}
for round in $(seq "${ROUNDS:-3}"); do
  caches="$(mktemp -d)"
  echo "round $round cold: $(run "$caches")"
  echo "round $round warm: $(run "$caches")"
  rm -rf "$caches"
done
